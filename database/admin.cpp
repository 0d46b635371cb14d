// velmora-admin: the ward administrator's command-line tool.
#include "Backup.h"
#include "DemoData.h"
#include "Schema.h"
#include "Users.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/PgConnection.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// Printed for --help and after every usage error.
const char *kUsage =
    "Usage: velmora-admin COMMAND TARGET [OPTIONS]\n"
    "       velmora-admin --help | --version\n"
    "\n"
    "Commands:\n"
    "  init TARGET                 Create Velmora's tables in an empty database.\n"
    "                              A database that already has tables is refused.\n"
    "                              On PostgreSQL a database that does not exist\n"
    "                              is created first (owned by the connecting role),\n"
    "                              CONNECT is taken from PUBLIC, and the role group\n"
    "                              velmora_DATABASE gets the users' rights.\n"
    "  demo TARGET --patients N    Fill a database with synthetic ward data: places,\n"
    "                              doctors, clinics, ICD-10 codes, drugs, laboratory\n"
    "                              catalogues and N patients with their stays,\n"
    "                              anamnesis texts, laboratory results, consultations,\n"
    "                              diagnostic findings, diagnoses and therapy. An empty\n"
    "                              database gets the tables first; one that already\n"
    "                              holds patients is refused. Catalogue rows already\n"
    "                              there are kept; the demo's own are numbered after\n"
    "                              them.\n"
    "  adduser TARGET NAME [--force]\n"
    "                              Add the user NAME, or give an existing one a new\n"
    "                              password, asked for twice without echo (one line\n"
    "                              from standard input when it is not a terminal).\n"
    "                              Spaces at either end of the password (and the\n"
    "                              line end of a pipe) are dropped, as the login\n"
    "                              drops them. Embedded databases keep a salted hash\n"
    "                              of it; on PostgreSQL NAME is a login role, member\n"
    "                              of the group velmora_DATABASE, and the server gets\n"
    "                              only a SCRAM-SHA-256 verifier computed here. The\n"
    "                              password of a superuser or of a role that is no\n"
    "                              user of this database is changed only with --force.\n"
    "  backup TARGET FOLDER        Back the database up into FOLDER/yyyy-mm-dd.zip\n"
    "                              (today's archive; a second backup the same day\n"
    "                              is added to it), read it back out of the archive\n"
    "                              and check it, as \"Backup [F9]\" does.\n"
    "  restore ARCHIVE TARGET      Restore the newest backup in ARCHIVE into TARGET,\n"
    "                              an empty database of the backup's kind. A database\n"
    "                              that already has tables is refused.\n"
    "\n"
    "TARGET is sqlite:PATH (the file is created when missing) or a PostgreSQL\n"
    "connection URI or key=value string, for example\n"
    "  postgresql://lekar@localhost/odeljenje\n"
    "  postgresql://lekar@/odeljenje?host=/var/run/postgresql\n"
    "\n"
    "A failure is quoted as the database layer words it: Velmora's own checks\n"
    "speak Serbian, like the program; the database server speaks its own.\n"
    "\n"
    "Exit status: 0 on success, 1 when the command failed, 2 for wrong usage.\n";

// A command outside this list is refused before TARGET is read.
const QStringList kCommands{QStringLiteral("init"), QStringLiteral("demo"), QStringLiteral("adduser"), QStringLiteral("backup"),
                             QStringLiteral("restore")};

// The tool's own refusals; what the database layer throws is quoted instead.
class Refusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A line from standard input; without echo when it is a terminal.
QString readSecret(const char *prompt)
{
    // A pipe or file gets neither a prompt nor any terminal changes.
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::fputs(prompt, stderr);
        std::fflush(stderr);
        // The settings are saved so that echo can be restored exactly once the line has been read.
        tcgetattr(STDIN_FILENO, &saved);
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    }
    std::string line;
    // getline drops the line end; at end of input the line stays empty.
    std::getline(std::cin, line);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fputs("\n", stderr);
    }
    // The bytes are read as UTF-8.
    return QString::fromStdString(line);
}

// The target database; on PostgreSQL one that does not exist yet is created
// first, from the server's maintenance database, by the same role.
std::unique_ptr<velmora::db::Connection> openOrCreate(const QString &target, QTextStream &out)
{
    using namespace velmora;
    // An SQLite target is opened with creation allowed, so a missing file is made.
    if (target.startsWith(QLatin1String("sqlite:")))
        return db::openTarget(target, true);
    try {
        return db::openTarget(target, false);
    } catch (const db::DbError &error) {
        // Only a missing database leads on to creating it; any other failure propagates.
        if (!error.isMissingDatabase())
            throw;
    }
    // Same server and credentials, with the database swapped for postgres.
    const auto maintenance = db::openTarget(target, false, QStringLiteral("postgres"));
    const QString name = db::PgConnection::targetDatabase(target);
    // The server quotes the name through format's %I, so the name reaches the statement only as a
    // bound value.
    maintenance->executeScript(
        maintenance->selectValue(QStringLiteral("SELECT format('CREATE DATABASE %I', CAST(? AS text))"), {name}).toString());
    out << "Created the database " << name << ".\n";
    // Opened again, now that the database exists.
    return db::openTarget(target, false);
}

// Exit status 2 marks wrong usage. An empty problem prints the usage text alone.
int usage(QTextStream &err, const QString &problem)
{
    if (!problem.isEmpty())
        err << "velmora-admin: " << problem << "\n\n";
    err << kUsage;
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    // --help or -h anywhere on the line wins over every other argument, and --version comes next.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        out << kUsage;
        return 0;
    }
    if (args.contains(QStringLiteral("--version"))) {
        out << "velmora-admin " << VELMORA_VERSION << "\n";
        return 0;
    }
    if (args.isEmpty())
        return usage(err, QString());
    if (!kCommands.contains(args.first()))
        return usage(err, QStringLiteral("unknown command '%1'").arg(args.first()));
    if (args.size() < 2)
        return usage(err, QStringLiteral("%1 needs a TARGET").arg(args.first()));
    const QString command = args.takeFirst();
    const QString target = args.takeFirst();

    try {
        using namespace velmora;
        // init takes nothing after TARGET.
        if (command == QLatin1String("init")) {
            if (!args.isEmpty())
                return usage(err, QStringLiteral("unexpected '%1'").arg(args.first()));
            auto connection = openOrCreate(target, out);
            database::createSchema(*connection);
            out << "Created Velmora's tables in " << connection->databaseName() << ".\n";
            return 0;
        }
        if (command == QLatin1String("demo")) {
            // -1 marks that --patients was not given, since 0 is a valid count.
            int patients = -1;
            for (int i = 0; i < args.size(); ++i) {
                // A --patients with no value after it falls to the else branch and is reported as
                // unexpected.
                if (args[i] == QLatin1String("--patients") && i + 1 < args.size()) {
                    bool ok = false;
                    patients = args[++i].toInt(&ok);
                    if (!ok || patients < 0)
                        return usage(err, QStringLiteral("--patients needs a whole number"));
                } else {
                    return usage(err, QStringLiteral("unexpected '%1'").arg(args[i]));
                }
            }
            if (patients < 0)
                return usage(err, QStringLiteral("demo needs --patients N"));
            // Creation is allowed, so a missing SQLite file or an empty database first gets the
            // tables below.
            auto connection = db::openTarget(target, true);
            if (!database::hasProgramTables(*connection))
                database::createSchema(*connection);
            // Checked after the schema exists, so a freshly created database passes.
            if (connection->selectValue(QStringLiteral("SELECT COUNT(*) FROM PACIJENT")).toLongLong() > 0)
                throw Refusal("the database already holds patients; demo data goes into one without patients");
            QElapsedTimer clock;
            clock.start();
            // A terminal shows the count in place and loses it before the
            // result; a pipe or a file gets each count as a line of its own.
            const bool terminal = isatty(STDERR_FILENO);
            bool counted = false;
            // The fixed seed makes each run with the same count give the same data.
            const auto counts = database::fillDemoData(*connection, patients, 20071, [&](int done) {
                // On a terminal "\r" rewrites the same line; otherwise each count is a line of its
                // own.
                err << (terminal ? "\r  " : "  ") << done << (terminal ? " patients" : " patients\n");
                err.flush();
                counted = true;
            });
            if (terminal && counted) {
                // Moves to the line's start and clears it, so the summary does not follow a stale
                // count.
                err << "\r\033[K";
                err.flush();
            }
            out << "Filled " << connection->databaseName() << ": " << counts.patients << " patients, " << counts.visits
                << " stays, " << counts.icd10 << " ICD-10 codes, " << counts.labValues << " laboratory results in "
                << clock.elapsed() / 1000.0 << " s.\n";
            return 0;
        }
        if (command == QLatin1String("adduser")) {
            // --force may stand anywhere; removeAll() counts and drops every copy before NAME is
            // checked.
            const bool force = args.removeAll(QStringLiteral("--force")) > 0;
            if (args.size() != 1)
                return usage(err, QStringLiteral("adduser needs a NAME"));
            const QString name = args.first();
            const QString typed = readSecret("Password: ");
            // The password is asked for a second time only on a terminal; piped input is read
            // once.
            if (isatty(STDIN_FILENO) && readSecret("Password again: ") != typed)
                throw Refusal("the two passwords differ; nothing was changed");
            // The login drops spaces at either end of what is typed: so does the password it is compared with.
            const QString password = typed.trimmed();
            if (password.isEmpty())
                throw Refusal("an empty password is not accepted");
            // Compared with the untrimmed text, so only a password that really had spaces at its
            // ends gets the warning.
            if (password != typed)
                err << "velmora-admin: spaces at either end of the password were dropped, as the login drops them\n";
            // Not created when missing: the database has to exist already.
            auto connection = db::openTarget(target, false);
            database::users::addOrReset(*connection, name, password,
                                        force ? database::users::RoleChange::AnyRole : database::users::RoleChange::VelmoraUsersOnly);
            out << "User " << name << " may now log in to " << connection->databaseName() << ".\n";
            return 0;
        }
        if (command == QLatin1String("backup")) {
            if (args.size() != 1)
                return usage(err, QStringLiteral("backup needs a FOLDER"));
            auto connection = db::openTarget(target, false);
            const QString folder = QDir(args.first()).absolutePath();
            const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
            // The working file is named after the database and the day, and the archive after the
            // day alone. Example: folder /srv/bekap and database odeljenje give
            // /srv/bekap/odeljenje_yyyy-MM-dd and /srv/bekap/yyyy-MM-dd.zip.
            const database::BackupFiles files{folder + u'/' + connection->databaseName() + u'_' + day,
                                              folder + u'/' + day + QStringLiteral(".zip")};
            QElapsedTimer clock;
            clock.start();
            database::backupDatabase(*connection, files);
            out << "Backed up " << connection->databaseName() << " into " << files.archive << " and checked it in "
                << clock.elapsed() / 1000.0 << " s.\n";
            return 0;
        }
        if (command == QLatin1String("restore")) {
            if (args.size() != 1)
                return usage(err, QStringLiteral("restore needs an ARCHIVE and a TARGET"));
            // In restore the TARGET slot holds the archive, and the database follows it.
            const QString archive = target;
            // Creation is allowed, so a missing SQLite file is made to restore into.
            auto connection = db::openTarget(args.first(), true);
            const auto restored = database::restoreNewest(archive, *connection);
            out << "Restored " << restored.entry << " (" << restored.made.toString(Qt::ISODate) << ") into "
                << connection->databaseName() << ".\n";
            return 0;
        }
        return usage(err, QString()); // not reached: every command in kCommands is handled above
    } catch (const Refusal &refusal) {
        err << "velmora-admin: " << QString::fromUtf8(refusal.what()) << "\n";
        return 1;
    } catch (const std::exception &error) {
        // Everything else is quoted with the command's name.
        err << "velmora-admin: " << command << " failed: \"" << QString::fromUtf8(error.what()) << "\"\n";
        return 1;
    }
}

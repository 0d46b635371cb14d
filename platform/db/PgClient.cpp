/*
 * Runs PostgreSQL's pg_dump and pg_restore as child processes against the database of an open
 * PgConnection. The constructor picks both programs once, from the server's major version. run()
 * then starts one of them with a cleared environment that it rebuilds from the live connection's
 * host, port, user, TLS settings and a temporary password file. It reads the program's standard
 * error line by line and turns a failed exit into a DbError. dump, restore, contents and
 * readThrough only choose the arguments and what to do with the output.
 */
#include "PgClient.h"

#include "ConnectionString.h"
#include "PgConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <libpq-fe.h>

namespace velmora::db {
namespace {

// Debian keeps every installed major version under /usr/lib/postgresql/N/bin;
// pg_dump must be at least as new as the server.
QString clientProgram(const QString &name, int serverMajor)
{
    // Collects every installed major version at or above the server's; folders whose names are not
    // numbers are skipped.
    QList<int> versions;
    for (const QString &entry : QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const int version = entry.toInt(&ok);
        if (ok && version >= serverMajor)
            versions << version;
    }
    // Ascending order makes the nearest newer version win. With a server of 14 and folders 13, 15
    // and 16 installed, 15 is tried first.
    std::sort(versions.begin(), versions.end());
    for (const int version : versions) {
        const QString path = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(version).arg(name);
        if (QFileInfo(path).isExecutable())
            return path;
    }
    // When no versioned folder has the program, the one found on PATH is used, whatever its
    // version.
    const QString onPath = QStandardPaths::findExecutable(name);
    if (onPath.isEmpty())
        throw DbError(QStringLiteral("%1 nije instaliran (paket postgresql-client)").arg(name));
    return onPath;
}

// Builds one password-file line that matches any host, port, database and user. Backslashes are
// doubled before colons are escaped, so the escapes added for colons are not doubled again: a:b\c
// becomes a\:b\\c.
QString passwordFileLine(const QString &password)
{
    QString escaped = password;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u':', QStringLiteral("\\:"));
    return QStringLiteral("*:*:*:*:") + escaped + u'\n';
}

} // namespace

PgClient::PgClient(PgConnection &connection)
    : m_connection(connection)
{
    // PQserverVersion gives major times 10000 plus minor, so 160002 gives 16.
    const int major = PQserverVersion(connection.handle()) / 10000;
    m_dump = clientProgram(QStringLiteral("pg_dump"), major);
    m_restore = clientProgram(QStringLiteral("pg_restore"), major);
}

QString PgClient::run(const QString &program, const QStringList &arguments, const std::function<void(const QString &)> &onLine) const
{
    PGconn *conn = m_connection.handle();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Connection variables from the program's own environment are removed, so only the values
    // taken from the live connection below reach the child.
    for (const char *name : {"PGSERVICE", "PGPASSWORD", "PGPASSFILE", "PGHOST", "PGHOSTADDR", "PGPORT", "PGUSER", "PGDATABASE", "PGSSLMODE",
                             "PGSSLROOTCERT", "PGSSLCERT", "PGSSLKEY"})
        environment.remove(QString::fromLatin1(name));
    // The dump travels as encrypted, and checks the server as strictly, as the program's own connection.
    if (PQconninfoOption *options = PQconninfo(conn)) {
        // Maps the libpq connection options that govern TLS to the environment variables that
        // pg_dump and pg_restore read. Only options with a non-empty value are passed on.
        static const QHash<QByteArray, QString> kTlsVariables = {{"sslmode", QStringLiteral("PGSSLMODE")},
                                                                 {"sslrootcert", QStringLiteral("PGSSLROOTCERT")},
                                                                 {"sslcert", QStringLiteral("PGSSLCERT")},
                                                                 {"sslkey", QStringLiteral("PGSSLKEY")}};
        for (const PQconninfoOption *o = options; o->keyword; ++o) {
            const QString variable = kTlsVariables.value(QByteArray(o->keyword));
            if (!variable.isEmpty() && o->val && *o->val)
                environment.insert(variable, QString::fromUtf8(o->val));
        }
        PQconninfoFree(options);
    }
    // Host, port and user come from the open connection, so the child reaches the same server as
    // the same user.
    environment.insert(QStringLiteral("PGHOST"), QString::fromUtf8(PQhost(conn)));
    environment.insert(QStringLiteral("PGPORT"), QString::fromUtf8(PQport(conn)));
    environment.insert(QStringLiteral("PGUSER"), QString::fromUtf8(PQuser(conn)));
    environment.insert(QStringLiteral("PGAPPNAME"), QStringLiteral("Velmora"));
    environment.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    // Created readable by this user only.
    QTemporaryFile passwordFile;
    const QString password = QString::fromUtf8(PQpass(conn));
    // With no password in the connection, no password file is made, and --no-password in the
    // arguments keeps the child from prompting.
    if (!password.isEmpty()) {
        if (!passwordFile.open() || passwordFile.write(passwordFileLine(password).toUtf8()) < 0 || !passwordFile.flush())
            throw DbError(QStringLiteral("privremena datoteka za %1 ne može da se napravi").arg(program));
        environment.insert(QStringLiteral("PGPASSFILE"), passwordFile.fileName());
    }

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setReadChannel(QProcess::StandardError);
    process.start(program, arguments);
    if (!process.waitForStarted(30000))
        throw DbError(QStringLiteral("%1 ne može da se pokrene: %2").arg(program, process.errorString()));
    // The child gets end of input at once and never waits on standard input.
    process.closeWriteChannel();
    // --verbose tells the progress; the program's own errors are kept for the message.
    const QString prefix = QFileInfo(program).fileName() + QStringLiteral(": ");
    QStringList errors;
    QString pending;
    // Appends what standard error has produced and hands each complete line to onLine. A line
    // counts as an error when it lacks the "program: " prefix or its text starts with error:,
    // detail:, hint: or warning:. Plain --verbose progress lines are therefore not kept.
    const auto consume = [&] {
        pending += QString::fromUtf8(process.readAllStandardError());
        for (qsizetype end = pending.indexOf(u'\n'); end >= 0; end = pending.indexOf(u'\n')) {
            const QString line = pending.left(end);
            pending.remove(0, end + 1);
            if (onLine)
                onLine(line);
            const QString text = line.startsWith(prefix) ? line.mid(prefix.size()) : QString();
            if (text.isNull() || text.startsWith(QLatin1String("error:")) || text.startsWith(QLatin1String("detail:"))
                || text.startsWith(QLatin1String("hint:")) || text.startsWith(QLatin1String("warning:")))
                errors << line;
        }
    };
    // Polls every 200 ms until the process ends, so progress lines reach onLine while the program
    // runs.
    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(200);
        consume();
    }
    consume();
    // A last line without a newline is kept as an error.
    if (!pending.isEmpty())
        errors << pending;
    // Only the last six error lines go into the message. With none, the message gives the exit
    // code.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        throw DbError(errors.isEmpty() ? prefix + QStringLiteral("završio sa greškom %1").arg(process.exitCode())
                                       : errors.mid(qMax(qsizetype(0), errors.size() - 6)).join(u'\n'));
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

void PgClient::dump(const QString &file, const std::function<void(int, int)> &progress) const
{
    // The number of user tables is the total used for progress. It is read before the dump starts.
    const int tables = m_connection
                           .selectNative(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname NOT IN ('pg_catalog', 'information_schema')"))
                           .value(0)
                           .value(0)
                           .toInt();
    int done = 0;
    // An old file at the same path is removed first, so a failed dump cannot leave it looking like
    // a new one.
    QFile::remove(file);
    try {
        run(m_dump,
            {QStringLiteral("--format=custom"), QStringLiteral("--verbose"), QStringLiteral("--no-password"), QStringLiteral("--file=") + file,
             QStringLiteral("--dbname=dbname=") + libpqQuote(m_connection.databaseName())},
            [&](const QString &line) {
                // pg_dump --verbose writes one such line per table. The count is clamped to the
                // total, so with 3 tables a fourth line still reports 3 of 3.
                if (progress && line.contains(QLatin1String(": dumping contents of table")))
                    progress(qMin(++done, tables), tables);
            });
    } catch (const DbError &) {
        QFile::remove(file);
        throw;
    }
}

void PgClient::restore(const QString &file) const
{
    // --single-transaction with --exit-on-error makes the first error roll back everything.
    // --no-owner leaves the objects to the connecting user.
    run(m_restore, {QStringLiteral("--no-owner"), QStringLiteral("--single-transaction"), QStringLiteral("--exit-on-error"),
                    QStringLiteral("--no-password"), QStringLiteral("--dbname=dbname=") + libpqQuote(m_connection.databaseName()), file});
}

QStringList PgClient::contents(const QString &file) const
{
    // pg_restore --list writes the table of contents to standard output, which run() returns;
    // blank lines are dropped.
    return run(m_restore, {QStringLiteral("--list"), file}).split(u'\n', Qt::SkipEmptyParts);
}

void PgClient::readThrough(const QString &file) const
{
    // The restore script is written to /dev/null. The whole archive is read, and a damaged part
    // fails the exit code and so raises a DbError.
    run(m_restore, {QStringLiteral("--file=/dev/null"), file});
}

} // namespace velmora::db

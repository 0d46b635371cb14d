/*
 * Runs the velmora-admin command-line tool as a separate process, once per database backend row,
 * and checks its exit codes, its messages and the database it leaves behind. admin() starts the
 * tool, feeds its standard input, waits and collects the output. In the cases here, exit code 0 is
 * success, 1 a refused or failed operation, and 2 wrong usage. The tests cover init, demo,
 * adduser, backup and restore. The PostgreSQL-only cases inspect roles, rights and the server's
 * statement log through serverLogFrom. Cases whose result is the same on both backends return
 * early on one of them.
 */
#include "database/DemoData.h"
#include "database/Users.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/PgConnection.h"
#include "support/BackupFixture.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

namespace {

// The tool's exit code and its decoded standard output and error; err stays empty when the
// channels were merged.
struct Run {
    int exitCode;
    QString out;
    QString err;
};

// The tool run with its output into pipes and `input` as its standard input;
// `merged`: both outputs into one, as `2>&1 | less` has it.
Run admin(const QStringList &arguments, const QByteArray &input = QByteArray(), bool merged = false)
{
    // QProcess buffers the input written right after start(), so the call order below works
    // without waiting for the process to start first.
    QProcess process;
    if (merged)
        process.setProcessChannelMode(QProcess::MergedChannels);
    // VELMORA_ADMIN_PATH is a compile-time macro holding the tool's path.
    process.start(QStringLiteral(VELMORA_ADMIN_PATH), arguments);
    process.write(input);
    // Closing the write channel gives the tool end-of-file, so a tool reading a password from
    // standard input does not wait for more.
    process.closeWriteChannel();
    // Allows up to two minutes, enough room for the 1000-patient demo run.
    process.waitForFinished(120000);
    // With merged channels, standard error already went into standard output, so err is left
    // empty.
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            merged ? QString() : QString::fromUtf8(process.readAllStandardError())};
}

// A libpq keyword string connecting as postgres, by default to the maintenance database postgres,
// or to the named one.
QString adminConninfo(const QString &database = QStringLiteral("postgres"))
{
    return QStringLiteral("host=%1 port=%2 user=postgres dbname=%3").arg(test::postgresHost()).arg(test::postgresPort()).arg(database);
}

// The server's log from a position on.
QByteArray serverLogFrom(qint64 position)
{
    // If the log cannot be opened, an empty array comes back, and the log check in
    // addUserSendsNoPassword fails rather than passes.
    QFile log(test::postgresFolder() + QStringLiteral("/server.log"));
    if (!log.open(QIODevice::ReadOnly))
        return QByteArray();
    // position is the file's size measured before the tool ran, so only what the server logged
    // since then is returned.
    log.seek(position);
    return log.readAll();
}

} // namespace

class tst_Admin : public QObject {
    Q_OBJECT

private slots:
    // Each test below runs once per backend row that test::addBackendRows adds.
    void initTestCase_data() { test::addBackendRows(); }

    void help()
    {
        const Run run = admin({QStringLiteral("--help")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains(QStringLiteral("init TARGET")));
        QVERIFY(run.out.contains(QStringLiteral("demo TARGET --patients N")));
        const Run version = admin({QStringLiteral("--version")});
        QCOMPARE(version.exitCode, 0);
        // VELMORA_VERSION is joined to the literal at compile time; the whole output must be
        // exactly this one line.
        QCOMPARE(version.out, QStringLiteral("velmora-admin " VELMORA_VERSION "\n"));
    }

    void wrongUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("problem");
        // The problem text must be the whole first line of standard error, after the tool's name
        // prefix; the usage text follows it.
        QTest::newRow("unknown command") << QStringList{"frobnicate", "sqlite:/tmp/x.db"} << "unknown command 'frobnicate'";
        QTest::newRow("unknown command alone") << QStringList{"frobnicate"} << "unknown command 'frobnicate'";
        QTest::newRow("no target") << QStringList{"init"} << "init needs a TARGET";
        QTest::newRow("demo without --patients") << QStringList{"demo", "sqlite:/tmp/x.db"} << "demo needs --patients N";
    }

    void wrongUsage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, problem);
        const Run run = admin(arguments);
        QCOMPARE(run.exitCode, 2);
        // Matching up to the newline makes sure the problem text is the complete first line, not
        // only its beginning.
        QVERIFY2(run.err.startsWith(QStringLiteral("velmora-admin: ") + problem + u'\n'), qPrintable(run.err));
        QVERIFY(run.err.contains(QStringLiteral("Usage: velmora-admin COMMAND TARGET")));
    }

    void initThenDemoOnAFreshDatabase()
    {
        // With false the database starts without tables: init succeeds here and only the second
        // init is refused.
        test::TestDatabase database(test::currentBackend(), false);
        const QString target = database.target();
        Run run = admin({QStringLiteral("init"), target});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The name is compared without case, so lowercase pacijent matches whatever case the
        // backend reports.
        QVERIFY(database.connection().tables().contains(QStringLiteral("pacijent"), Qt::CaseInsensitive));

        // A second init on the same database is refused with exit code 1.
        run = admin({QStringLiteral("init"), target});
        QCOMPARE(run.exitCode, 1);
        // The program's own Serbian message, quoted in the tool's English.
        QVERIFY2(run.err.startsWith(QStringLiteral("velmora-admin: init failed: \"Baza podataka ")), qPrintable(run.err));
        QVERIFY(run.err.contains(QStringLiteral("već sadrži tabele")));

        run = admin({QStringLiteral("demo"), target, QStringLiteral("--patients"), QStringLiteral("40")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // A separate connection reads what the tool's own process wrote.
        auto c = database.openAnother();
        QCOMPARE(c->selectValue(QStringLiteral("select count(*) from PACIJENT")).toInt(), 40);
        // Besides the 40 patients, the demo fills the MKB10 catalogue with at least 300 rows, more
        // than one finding per patient on average, and at least 40 visits with complaints.
        QVERIFY(c->selectValue(QStringLiteral("select count(*) from MKB10")).toInt() >= 300);
        QVERIFY(c->selectValue(QStringLiteral("select count(*) from VREDNOST_NALAZA")).toInt() > 40);
        QVERIFY(c->selectValue(QStringLiteral("select count(*) from POSETA where [Glavne tegobe] is not null")).toInt() >= 40);

        // A database that holds patients is not filled twice.
        run = admin({QStringLiteral("demo"), target, QStringLiteral("--patients"), QStringLiteral("5")});
        // Exit code 1 means the refusal leaves the 40 patients in place rather than adding 5.
        QCOMPARE(run.exitCode, 1);
    }

    // The program's first start leaves a clinic, a ward may have typed its
    // own places: the demo keeps them and numbers its own rows after them.
    void demoBesideCatalogueRows()
    {
        // Without false, the database already holds the schema, so the catalogue rows can be
        // inserted at once.
        test::TestDatabase database(test::currentBackend());
        db::Connection &c = database.connection();
        c.execute(QStringLiteral("INSERT INTO KLINIKE (ID, NAZIV, NAZIV_KLINIKE, POLIKLINIKA) VALUES (1, ?, ?, 0)"),
                  {QStringLiteral("Opšta bolnica"), QStringLiteral("Interno odeljenje")});
        c.execute(QStringLiteral("INSERT INTO GRAD (ID, MESTO) VALUES (1, ?), (7, ?)"), {QStringLiteral("Kikinda"), QStringLiteral("Senta")});
        c.execute(QStringLiteral("INSERT INTO LEKAR (ID, LEKAR) VALUES (1, ?)"), {QStringLiteral("Dr Ana Ilić")});
        const auto rows = [&c](const QString &sql) { return c.selectRows(sql); };
        // Snapshot of the ward's own towns, IDs 1 and 7, to compare after the demo.
        const QList<QVariantList> before = rows(QStringLiteral("SELECT ID, MESTO FROM GRAD ORDER BY ID"));

        const Run run = admin({QStringLiteral("demo"), database.target(), QStringLiteral("--patients"), QStringLiteral("30")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.startsWith(QStringLiteral("Filled ")) && run.out.contains(QStringLiteral(" 30 patients")), qPrintable(run.out));
        QCOMPARE(rows(QStringLiteral("SELECT ID, MESTO FROM GRAD WHERE ID <= 7 ORDER BY ID")), before);
        QCOMPARE(rows(QStringLiteral("SELECT NAZIV_KLINIKE FROM KLINIKE WHERE ID = 1")).value(0).value(0).toString(),
                 QStringLiteral("Interno odeljenje"));
        // The demo numbers its towns after the highest existing ID 7: the first is 8 and the last
        // 47, so it adds 40 towns.
        QCOMPARE(c.selectValue(QStringLiteral("SELECT MIN(ID) FROM GRAD WHERE ID > 7")).toInt(), 8);
        QCOMPARE(c.selectValue(QStringLiteral("SELECT MAX(ID) FROM GRAD")).toInt(), 47);
        // Three clinics: the ward's own clinic 1 plus two added by the demo.
        QCOMPARE(c.selectValue(QStringLiteral("SELECT COUNT(*) FROM KLINIKE")).toInt(), 3);
        // No demo patient or stay refers to the ward's own rows.
        QCOMPARE(c.selectValue(QStringLiteral("SELECT COUNT(*) FROM PACIJENT WHERE MESTO_PREBIVALISTA <= 7")).toInt(), 0);
        QCOMPARE(c.selectValue(QStringLiteral("SELECT COUNT(*) FROM POSETA WHERE KLINIKA = 1 OR NACELNIK_ODELJENJA = 1")).toInt(), 0);
        QCOMPARE(c.selectValue(QStringLiteral("SELECT COUNT(*) FROM VEZA_LEKAR_POSETA WHERE LEKAR = 1")).toInt(), 0);
        // Every visit counts among those of clinic 2, the first demo clinic after the ward's
        // clinic 1.
        QCOMPARE(c.selectValue(QStringLiteral("SELECT COUNT(*) FROM POSETA")).toInt(),
                 c.selectValue(QStringLiteral("SELECT COUNT(*) FROM POSETA WHERE KLINIKA = 2")).toInt());
    }

    // Piped, each count is a line of its own and the result a line after it.
    void demoProgressIntoAPipe()
    {
        // A plain return counts as a pass, so this case is checked once, on the embedded backend.
        if (test::currentBackend() == db::Backend::PostgreSQL)
            return; // the tool's output, the same on both backends
        QTemporaryDir dir;
        // Merged channels, as with 2>&1 into a pipe, so progress and result are seen in their real
        // order.
        const Run run = admin({QStringLiteral("demo"), QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("nova.db")),
                               QStringLiteral("--patients"), QStringLiteral("1000")},
                              QByteArray(), true);
        QVERIFY2(run.exitCode == 0, qPrintable(run.out));
        // Neither carriage returns nor escape codes: into a pipe, the progress is not redrawn in
        // place.
        QVERIFY2(!run.out.contains(u'\r') && !run.out.contains(u'\033'), qPrintable(run.out));
        const QStringList lines = run.out.split(u'\n');
        // Splitting on the newline gives the progress line, the result line, and the empty string
        // after the final newline, so one progress line is printed for 1000 patients.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("  1000 patients"));
        QVERIFY2(lines[1].startsWith(QStringLiteral("Filled ")) && lines[1].contains(QStringLiteral(": 1000 patients, ")), qPrintable(lines[1]));
        QCOMPARE(lines[2], QString());
    }

    void demoCreatesTheSchemaInAnEmptyDatabase()
    {
        // A plain return counts as a pass; the schema is made on an embedded file only.
        if (test::currentBackend() == db::Backend::PostgreSQL)
            return; // the same path as init, shown on the embedded backend
        QTemporaryDir dir;
        // The file nova.db does not exist yet, so demo must create the schema itself before
        // filling it.
        const Run run = admin({QStringLiteral("demo"), QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("nova.db")),
                               QStringLiteral("--patients"), QStringLiteral("3")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(run.out.contains(QStringLiteral("3 patients")));
    }

    // adduser gives the server only a SCRAM verifier computed here: no
    // statement the server sees (and logs, with its parameters) holds the
    // password. The password is taken as the login takes it: without spaces
    // at either end, nor the line end of a pipe.
    void addUserSendsNoPassword()
    {
        test::TestDatabase database(test::currentBackend());
        const bool pg = test::currentBackend() == db::Backend::PostgreSQL;
        // Roles on the server are shared by every database, so the name is prefixed with the test
        // database's name to stay unique.
        const QString name = pg ? database.name() + QStringLiteral("_ana") : QStringLiteral("ana");
        const QString password = QStringLiteral("Tajna lozinka 42!");
        qint64 logStart = 0;
        if (pg) {
            // log_statement 'all' on the database makes the server log every statement of the
            // tool's new connection. logStart keeps the log's size so that only the new part is
            // searched.
            database.connection().executeScript(QStringLiteral("ALTER DATABASE %1 SET log_statement = 'all'").arg(database.name()));
            logStart = QFileInfo(test::postgresFolder() + QStringLiteral("/server.log")).size();
        }
        // The password arrives on standard input with two spaces at each end and a CRLF line end;
        // the tool trims it and warns on standard error.
        const Run run = admin({QStringLiteral("adduser"), database.target(), name}, "  " + password.toUtf8() + "  \r\n");
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("spaces at either end of the password were dropped")), qPrintable(run.err));
        if (!pg) {
            // On the embedded backend, the trimmed password is the one users::verify accepts.
            QVERIFY(database::users::verify(database.connection(), name, password));
            return;
        }
        const QString verifier = database.connection().selectValue(QStringLiteral("select rolpassword from pg_authid where rolname = ?"), {name}).toString();
        // The stored value is a SCRAM-SHA-256 verifier with 4096 iterations, computed by the tool.
        QVERIFY2(verifier.startsWith(QStringLiteral("SCRAM-SHA-256$4096:")), qPrintable(verifier));
        const QByteArray log = serverLogFrom(logStart);
        // Finding the verifier in the log proves the statements were logged, so the missing
        // password text below is meaningful.
        QVERIFY2(log.contains(verifier.toUtf8()), "the statements were not logged"); // what the server saw is in the log
        QVERIFY(!log.contains("Tajna"));
        // The login's password opens the role.
        db::PgConnection asUser(QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password='%5'")
                                    .arg(test::postgresHost())
                                    .arg(test::postgresPort())
                                    .arg(database.name(), name, password));
        // KLINIKE is empty, so 0; the query succeeding shows that the user may read the table.
        QCOMPARE(asUser.selectValue(QStringLiteral("select count(*) from KLINIKE")).toInt(), 0);
        // Turns statement logging back off for this database.
        database.connection().executeScript(QStringLiteral("ALTER DATABASE %1 RESET log_statement").arg(database.name()));
    }

    // A superuser's password, or that of a role that is no user of the
    // database, is changed only on request; a name the server would cut is refused.
    void addUserRefusesOthersRoles()
    {
        if (test::currentBackend() != db::Backend::PostgreSQL)
            return; // the embedded backend has only its own users
        test::TestDatabase database(db::Backend::PostgreSQL);
        db::Connection &c = database.connection();
        const auto passwordOf = [&](const QString &role) {
            return c.selectValue(QStringLiteral("select rolpassword from pg_authid where rolname = ?"), {role});
        };
        // The postgres superuser is refused with exit code 1.
        Run run = admin({QStringLiteral("adduser"), database.target(), QStringLiteral("postgres")}, "nova\n");
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("superuser")), qPrintable(run.err));
        // An invalid QVariant is a NULL rolpassword: the superuser still has no password.
        QVERIFY(!passwordOf(QStringLiteral("postgres")).isValid()); // still without one

        const QString other = database.name() + QStringLiteral("_drugi");
        // A role made outside the tool, which the tool does not count as a user of the program.
        c.executeScript(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'stara'").arg(other));
        const QVariant before = passwordOf(other);
        run = admin({QStringLiteral("adduser"), database.target(), other}, "nova\n");
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("nije korisnik programa")), qPrintable(run.err));
        QCOMPARE(passwordOf(other), before);
        // --force overrides the refusal and replaces the role's password.
        run = admin({QStringLiteral("adduser"), database.target(), other, QStringLiteral("--force")}, "nova\n");
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(passwordOf(other) != before);
        // Now a user of the program: a new password needs no request.
        QCOMPARE(admin({QStringLiteral("adduser"), database.target(), other}, "novija\n").exitCode, 0);

        // 64 × ž is 128 bytes in UTF-8, plus the prefix: far over PostgreSQL's 63-byte name limit,
        // past which the server would cut the name.
        const QString tooLong = database.name() + QStringLiteral("_") + QString(64, u'ž');
        run = admin({QStringLiteral("adduser"), database.target(), tooLong}, "nova\n");
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("duže od 63 bajtova")), qPrintable(run.err));
        // The doubled backslash reaches SQL as \_, so LIKE matches a literal underscore; no role,
        // not even a cut one, may exist.
        QCOMPARE(c.selectValue(QStringLiteral("select count(*) from pg_roles where rolname like ?"), {database.name() + QStringLiteral("\\_ž%")}).toInt(), 0);
        // Removes the role and anything it owns, since roles outlive the test database.
        c.executeScript(QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(other));
    }

    // The rights sit on the database's group role: nobody else may connect,
    // the users change every table but the administrator's backup settings,
    // and a table made later reaches them too.
    void rightsSitOnAGroup()
    {
        if (test::currentBackend() != db::Backend::PostgreSQL)
            return; // whoever may open an embedded file may use it
        // With false, init itself creates the schema and the database's group role.
        test::TestDatabase database(db::Backend::PostgreSQL, false);
        Run run = admin({QStringLiteral("init"), database.target()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        db::Connection &c = database.connection();
        const QString stranger = database.name() + QStringLiteral("_stranac");
        const QString user = database.name() + QStringLiteral("_lekar");
        // A role created directly on the server and never given rights by the tool.
        c.executeScript(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'tajna'").arg(stranger));
        run = admin({QStringLiteral("adduser"), database.target(), user}, "tajna\n");
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const auto may = [&](const QString &role, const QString &what) {
            return c.selectValue(QStringLiteral("select has_database_privilege(?, ?, ?)"), {role, database.name(), what}).toLongLong() != 0;
        };
        QVERIFY(!may(stranger, QStringLiteral("CONNECT")));
        QVERIFY(may(user, QStringLiteral("CONNECT")));
        // adduser made the user a member of the group role that users::groupRole names.
        QCOMPARE(c.selectValue(QStringLiteral("select pg_has_role(?, ?, 'MEMBER')"), {user, database::users::groupRole(c)}).toLongLong(), 1);

        // A table of a later version, made by the tables' owner after the user.
        c.executeScript(QStringLiteral("CREATE TABLE NOVA_TABELA (ID integer PRIMARY KEY)"));
        // The tables' owner created NOVA_TABELA after the user was added; the user must still
        // reach it through the group.
        db::PgConnection asUser(QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=tajna")
                                    .arg(test::postgresHost())
                                    .arg(test::postgresPort())
                                    .arg(database.name(), user));
        QCOMPARE(asUser.execute(QStringLiteral("insert into GRAD (ID, MESTO) values (1, N'Beograd')")), 1);
        QCOMPARE(asUser.execute(QStringLiteral("insert into NOVA_TABELA (ID) values (1)")), 1);
        // The user may read _regi's single row but, as the loop shows, not change it.
        QCOMPARE(asUser.selectValue(QStringLiteral("select count(*) from _regi")).toInt(), 1);
        // Each change must throw a permission-denied error; if it succeeds, QFAIL stops the test.
        for (const QString &change : {QStringLiteral("update _regi set Bekap = '/tmp/tudje'"), QStringLiteral("delete from _regi"),
                                      QStringLiteral("insert into _regi (Bekap) values ('/tmp')")}) {
            try {
                asUser.execute(change);
                QFAIL(qPrintable(QStringLiteral("a user changed _regi: ") + change));
            } catch (const db::DbError &error) {
                QVERIFY2(error.isPermissionDenied(), qPrintable(error.message()));
            }
        }
        try {
            // Without CONNECT on the database, the stranger's connection must already fail in the
            // constructor.
            db::PgConnection asStranger(QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=tajna")
                                            .arg(test::postgresHost())
                                            .arg(test::postgresPort())
                                            .arg(database.name(), stranger));
            QFAIL("a role without the right connected");
        } catch (const db::DbError &error) {
            QVERIFY2(error.isPermissionDenied(), qPrintable(error.message()));
        }
        // Drops both roles and whatever they own, since roles outlive the database.
        c.executeScript(QStringLiteral("DROP OWNED BY %1; DROP ROLE %1; DROP OWNED BY %2; DROP ROLE %2").arg(stranger, user));
    }

    // init on a server database that does not exist makes it first.
    void initMakesAMissingDatabase()
    {
        if (test::currentBackend() != db::Backend::PostgreSQL)
            return; // an embedded database is a file, made on its own
        // The process id keeps the name apart from databases of other runs.
        const QString name = QStringLiteral("vt_admin_nova_%1").arg(QCoreApplication::applicationPid());
        const QString target = QStringLiteral("postgresql://postgres@%1:%2/%3").arg(test::postgresHost()).arg(test::postgresPort()).arg(name);
        // Opened before the tool runs, on the maintenance database, and used to drop the new
        // database afterwards.
        db::PgConnection maintenance(adminConninfo());
        const Run run = admin({QStringLiteral("init"), target});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.startsWith(QStringLiteral("Created the database %1.\n").arg(name)), qPrintable(run.out));
        {
            // Scoped so this connection closes before the database is dropped.
            db::PgConnection made(adminConninfo(name));
            QVERIFY(made.tables().contains(QStringLiteral("pacijent")));
        }
        maintenance.executeScript(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name));
        // Roles outlive a dropped database, so the role velmora_<name> is dropped as well, if it
        // exists.
        maintenance.executeScript(QStringLiteral("DROP ROLE IF EXISTS velmora_%1").arg(name));
    }

    // The backup of F9 without a window, and its way back.
    void backupAndRestore()
    {
        QTemporaryDir dir;
        test::TestDatabase source(test::currentBackend());
        // Eight demo patients give the backup content to compare after the restore.
        database::fillDemoData(source.connection(), 8);
        const QString folder = dir.filePath(QStringLiteral("nocni"));
        Run run = admin({QStringLiteral("backup"), source.target(), folder});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The archive is named by today's date in the given folder, which the tool creates.
        const QString archive = folder + u'/' + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".zip");
        QVERIFY2(run.out.contains(archive), qPrintable(run.out));
        QCOMPARE(test::archiveEntryNames(archive), QStringList{source.name() + u'_' + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))});
        // The folder holds only the archive: no other file, hidden or not, is left behind.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(archive).fileName()});

        // An empty target database for the restore.
        test::TestDatabase target(test::currentBackend(), false);
        run = admin({QStringLiteral("restore"), archive, target.target()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // After the restore, the target's tables hold exactly the source's contents.
        QCOMPARE(test::tableContents(*target.openAnother()), test::tableContents(source.connection()));

        // The second time the database holds tables: refused, nothing changed.
        run = admin({QStringLiteral("restore"), archive, target.target()});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("već sadrži tabele")), qPrintable(run.err));
        // backup without a folder and restore without a target are usage errors with exit code 2.
        QCOMPARE(admin({QStringLiteral("backup"), source.target()}).exitCode, 2);
        QCOMPARE(admin({QStringLiteral("restore"), archive}).exitCode, 2);
        // A missing archive is a failure with exit code 1, not a usage error.
        run = admin({QStringLiteral("restore"), dir.filePath(QStringLiteral("nema.zip")), target.target()});
        QCOMPARE(run.exitCode, 1);
    }
};

// The tool runs in its own process, so this test needs no GUI application object.
QTEST_GUILESS_MAIN(tst_Admin)
#include "tst_admin.moc"

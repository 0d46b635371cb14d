#include "database/DemoData.h"
#include "platform/db/ConnectionString.h"
#include "support/BackupFixture.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

namespace {

struct Run {
    int exitCode;
    QString out;
    QString err;
};

// The tool run with its output into pipes; `merged`: both into one, as `2>&1 | less` has it.
Run admin(const QStringList &arguments, bool merged = false)
{
    QProcess process;
    if (merged)
        process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(VELMORA_ADMIN_PATH), arguments);
    process.waitForFinished(120000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            merged ? QString() : QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

class tst_Admin : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() { test::addBackendRows(); }

    void help()
    {
        const Run run = admin({QStringLiteral("--help")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains(QStringLiteral("init TARGET")));
        QVERIFY(run.out.contains(QStringLiteral("demo TARGET --patients N")));
        const Run version = admin({QStringLiteral("--version")});
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out, QStringLiteral("velmora-admin " VELMORA_VERSION "\n"));
    }

    void wrongUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("problem");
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
        QVERIFY2(run.err.startsWith(QStringLiteral("velmora-admin: ") + problem + u'\n'), qPrintable(run.err));
        QVERIFY(run.err.contains(QStringLiteral("Usage: velmora-admin COMMAND TARGET")));
    }

    void initThenDemoOnAFreshDatabase()
    {
        test::TestDatabase database(test::currentBackend(), false);
        const QString target = database.target();
        Run run = admin({QStringLiteral("init"), target});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(database.connection().tables().contains(QStringLiteral("pacijent"), Qt::CaseInsensitive));

        run = admin({QStringLiteral("init"), target});
        QCOMPARE(run.exitCode, 1);
        // The program's own Serbian message, quoted in the tool's English.
        QVERIFY2(run.err.startsWith(QStringLiteral("velmora-admin: init failed: \"Baza podataka ")), qPrintable(run.err));
        QVERIFY(run.err.contains(QStringLiteral("već sadrži tabele")));

        run = admin({QStringLiteral("demo"), target, QStringLiteral("--patients"), QStringLiteral("40")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        auto c = database.openAnother();
        QCOMPARE(c->selectValue(QStringLiteral("select count(*) from PACIJENT")).toInt(), 40);
        QVERIFY(c->selectValue(QStringLiteral("select count(*) from MKB10")).toInt() >= 300);
        QVERIFY(c->selectValue(QStringLiteral("select count(*) from VREDNOST_NALAZA")).toInt() > 40);
        QVERIFY(c->selectValue(QStringLiteral("select count(*) from POSETA where [Glavne tegobe] is not null")).toInt() >= 40);

        // A database that holds patients is not filled twice.
        run = admin({QStringLiteral("demo"), target, QStringLiteral("--patients"), QStringLiteral("5")});
        QCOMPARE(run.exitCode, 1);
    }

    // The program's first start leaves a clinic, a ward may have typed its
    // own places: the demo keeps them and numbers its own rows after them.
    void demoBesideCatalogueRows()
    {
        test::TestDatabase database(test::currentBackend());
        db::Connection &c = database.connection();
        c.execute(QStringLiteral("INSERT INTO KLINIKE (ID, NAZIV, NAZIV_KLINIKE, POLIKLINIKA) VALUES (1, ?, ?, 0)"),
                  {QStringLiteral("Opšta bolnica"), QStringLiteral("Interno odeljenje")});
        c.execute(QStringLiteral("INSERT INTO GRAD (ID, MESTO) VALUES (1, ?), (7, ?)"), {QStringLiteral("Kikinda"), QStringLiteral("Senta")});
        c.execute(QStringLiteral("INSERT INTO LEKAR (ID, LEKAR) VALUES (1, ?)"), {QStringLiteral("Dr Ana Ilić")});
        const auto rows = [&c](const QString &sql) { return c.selectRows(sql); };
        const QList<QVariantList> before = rows(QStringLiteral("SELECT ID, MESTO FROM GRAD ORDER BY ID"));

        const Run run = admin({QStringLiteral("demo"), database.target(), QStringLiteral("--patients"), QStringLiteral("30")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.startsWith(QStringLiteral("Filled ")) && run.out.contains(QStringLiteral(" 30 patients")), qPrintable(run.out));
        QCOMPARE(rows(QStringLiteral("SELECT ID, MESTO FROM GRAD WHERE ID <= 7 ORDER BY ID")), before);
        QCOMPARE(rows(QStringLiteral("SELECT NAZIV_KLINIKE FROM KLINIKE WHERE ID = 1")).value(0).value(0).toString(),
                 QStringLiteral("Interno odeljenje"));
        QCOMPARE(c.selectValue(QStringLiteral("SELECT MIN(ID) FROM GRAD WHERE ID > 7")).toInt(), 8);
        QCOMPARE(c.selectValue(QStringLiteral("SELECT MAX(ID) FROM GRAD")).toInt(), 47);
        QCOMPARE(c.selectValue(QStringLiteral("SELECT COUNT(*) FROM KLINIKE")).toInt(), 3);
        // No demo patient or stay refers to the ward's own rows.
        QCOMPARE(c.selectValue(QStringLiteral("SELECT COUNT(*) FROM PACIJENT WHERE MESTO_PREBIVALISTA <= 7")).toInt(), 0);
        QCOMPARE(c.selectValue(QStringLiteral("SELECT COUNT(*) FROM POSETA WHERE KLINIKA = 1 OR NACELNIK_ODELJENJA = 1")).toInt(), 0);
        QCOMPARE(c.selectValue(QStringLiteral("SELECT COUNT(*) FROM VEZA_LEKAR_POSETA WHERE LEKAR = 1")).toInt(), 0);
        QCOMPARE(c.selectValue(QStringLiteral("SELECT COUNT(*) FROM POSETA")).toInt(),
                 c.selectValue(QStringLiteral("SELECT COUNT(*) FROM POSETA WHERE KLINIKA = 2")).toInt());
    }

    // Piped, each count is a line of its own and the result a line after it.
    void demoProgressIntoAPipe()
    {
        if (test::currentBackend() == db::Backend::PostgreSQL)
            return; // the tool's output, the same on both backends
        QTemporaryDir dir;
        const Run run = admin({QStringLiteral("demo"), QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("nova.db")),
                               QStringLiteral("--patients"), QStringLiteral("1000")},
                              true);
        QVERIFY2(run.exitCode == 0, qPrintable(run.out));
        QVERIFY2(!run.out.contains(u'\r') && !run.out.contains(u'\033'), qPrintable(run.out));
        const QStringList lines = run.out.split(u'\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("  1000 patients"));
        QVERIFY2(lines[1].startsWith(QStringLiteral("Filled ")) && lines[1].contains(QStringLiteral(": 1000 patients, ")), qPrintable(lines[1]));
        QCOMPARE(lines[2], QString());
    }

    void demoCreatesTheSchemaInAnEmptyDatabase()
    {
        if (test::currentBackend() == db::Backend::PostgreSQL)
            return; // the same path as init, shown on the embedded backend
        QTemporaryDir dir;
        const Run run = admin({QStringLiteral("demo"), QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("nova.db")),
                               QStringLiteral("--patients"), QStringLiteral("3")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(run.out.contains(QStringLiteral("3 patients")));
    }

    // The backup of F9 without a window, and its way back.
    void backupAndRestore()
    {
        QTemporaryDir dir;
        test::TestDatabase source(test::currentBackend());
        database::fillDemoData(source.connection(), 8);
        const QString folder = dir.filePath(QStringLiteral("nocni"));
        Run run = admin({QStringLiteral("backup"), source.target(), folder});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QString archive = folder + u'/' + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".zip");
        QVERIFY2(run.out.contains(archive), qPrintable(run.out));
        QCOMPARE(test::archiveEntryNames(archive), QStringList{source.name() + u'_' + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))});
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(archive).fileName()});

        test::TestDatabase target(test::currentBackend(), false);
        run = admin({QStringLiteral("restore"), archive, target.target()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(test::tableContents(*target.openAnother()), test::tableContents(source.connection()));

        // The second time the database holds tables: refused, nothing changed.
        run = admin({QStringLiteral("restore"), archive, target.target()});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("već sadrži tabele")), qPrintable(run.err));
        QCOMPARE(admin({QStringLiteral("backup"), source.target()}).exitCode, 2);
        QCOMPARE(admin({QStringLiteral("restore"), archive}).exitCode, 2);
        run = admin({QStringLiteral("restore"), dir.filePath(QStringLiteral("nema.zip")), target.target()});
        QCOMPARE(run.exitCode, 1);
    }
};

QTEST_GUILESS_MAIN(tst_Admin)
#include "tst_admin.moc"

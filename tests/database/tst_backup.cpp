/*
 * Runs the backup code against each backend row set up by initTestCase_data. It covers reading the
 * backup settings kept in _regi, deriving the dated backup file and archive names from them,
 * writing a backup with backupDatabase and reading it back with restoreNewest. Each test builds
 * its own TestDatabase and usually points its settings into a QTemporaryDir through
 * pointBackupsAt, then checks the files on disk and the rows in the databases. A BackupObserver's
 * progress and archiveWritten callbacks let a test follow the phases, or damage the archive
 * between the write and the check. Restores go into a second TestDatabase built with false and are
 * read back over openAnother.
 */
#include "database/Backup.h"
#include "database/DemoData.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/PgConnection.h"
#include "platform/office/ZipArchive.h"
#include "support/BackupFixture.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

class tst_Backup : public QObject {
    Q_OBJECT

private slots:
    // Every test slot runs once per backend row, and test::currentBackend() reads the row in
    // force.
    void initTestCase_data() { test::addBackendRows(); }

    void aNewDatabaseGetsSettingsThatWorkHere()
    {
        // On SQLite the backup folder sits beside the embedded database. On the server backend it
        // is Baze/Backup under the application's directory.
        test::TestDatabase database(test::currentBackend());
        const database::BackupSettings s = database::readBackupSettings(database.connection());
        const QString folder = test::currentBackend() == db::Backend::SQLite
                                   ? database.embeddedFolder() + QStringLiteral("/Backup")
                                   : QCoreApplication::applicationDirPath() + QStringLiteral("/Baze/Backup");
        // bekap is a prefix made of the folder, a slash, the database name and an underscore;
        // dayNames shows a date being appended to it. bekapMreza is the bare folder with no
        // trailing slash.
        QCOMPARE(s.bekap, folder + u'/' + database.name() + u'_');
        QCOMPARE(s.rar, s.bekap);
        QCOMPARE(s.bekapMreza, folder);
        // Exactly one row: the demo data adds none.
        database::fillDemoData(database.connection(), 2);
        QCOMPARE(database.connection().selectValue(QStringLiteral("select count(*) from _regi")).toInt(), 1);
    }

    void unreadableSettingsAreAnError_data()
    {
        // statement breaks the settings in one of two ways: the table is dropped, or its only row
        // is deleted. reason is a fragment that the DbError message must contain.
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no table") << "DROP TABLE _regi" << "_regi";
        QTest::newRow("no row") << "DELETE FROM _regi" << "nema nijedan red";
    }

    void unreadableSettingsAreAnError()
    {
        QFETCH(QString, statement);
        QFETCH(QString, reason);
        test::TestDatabase database(test::currentBackend());
        database.connection().execute(statement);
        try {
            database::readBackupSettings(database.connection());
            // Reached only when readBackupSettings returned instead of throwing.
            QFAIL("read");
        } catch (const db::DbError &error) {
            // error.what() becomes the failure text when the expected fragment is missing.
            QVERIFY2(error.message().contains(reason), error.what());
        }
    }

    // Worked cases for 15 March 2007. The prefix /srv/backup/Baza_ becomes
    // /srv/backup/Baza_2007-03-15, and the archive is the ISO date plus .zip inside bekapMreza,
    // with a trailing slash there not doubled. An empty expected backupFile marks settings that
    // backupFiles must refuse: a backslash path, a relative prefix and an empty archive folder.
    void dayNames_data()
    {
        QTest::addColumn<QString>("bekap");
        QTest::addColumn<QString>("bekapMreza");
        QTest::addColumn<QString>("backupFile");
        QTest::addColumn<QString>("archive");
        QTest::newRow("prefix") << "/srv/backup/Baza_" << "/srv/arhiva" << "/srv/backup/Baza_2007-03-15" << "/srv/arhiva/2007-03-15.zip";
        QTest::newRow("folder only") << "/srv/backup/" << "/srv/arhiva/" << "/srv/backup/2007-03-15" << "/srv/arhiva/2007-03-15.zip";
        QTest::newRow("windows path") << "C:\\Backup\\Baza_" << "/srv" << "" << "";
        QTest::newRow("relative") << "Baza_" << "/srv" << "" << "";
        QTest::newRow("empty folder") << "/srv/Baza_" << "" << "" << "";
    }

    void dayNames()
    {
        QFETCH(QString, bekap);
        QFETCH(QString, bekapMreza);
        QFETCH(QString, backupFile);
        QFETCH(QString, archive);
        // Naming touches no database, so the PostgreSQL row returns at once and each case runs
        // under the other backend rows.
        if (test::currentBackend() == db::Backend::PostgreSQL)
            return; // no database involved
        // The aggregate is filled as bekap, an empty QString, then bekapMreza. The expected names
        // depend only on the first and last.
        const database::BackupSettings settings{bekap, QString(), bekapMreza};
        // An empty expected name means backupFiles must throw DbError rather than return names.
        if (backupFile.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(db::DbError, database::backupFiles(settings, QDate(2007, 3, 15)));
            return;
        }
        const database::BackupFiles files = database::backupFiles(settings, QDate(2007, 3, 15));
        QCOMPARE(files.backupFile, backupFile);
        QCOMPARE(files.archive, archive);
    }

    // Full round trip. Twenty-five demo patients are backed up into nova/fascikla under the
    // temporary directory, a folder that does not exist beforehand. They are then restored into an
    // empty database and compared table by table.
    void backupThenRestoreGivesTheSameRows()
    {
        QTemporaryDir dir;
        test::TestDatabase source(test::currentBackend());
        database::fillDemoData(source.connection(), 25);
        // The settings come from pointBackupsAt. With today's date they give the backup file and
        // archive paths used throughout.
        const database::BackupFiles files =
            database::backupFiles(test::pointBackupsAt(source.connection(), dir.path() + QStringLiteral("/nova/fascikla"), QStringLiteral("Odeljenje_")),
                                  QDate::currentDate());
        // progress may report one phase many times. steps keeps each phase once, in the order
        // first seen, and percent may be -1 as well as 0 to 100.
        QList<database::BackupStep> steps;
        database::BackupObserver observer;
        observer.progress = [&](database::BackupStep step, int percent) {
            QVERIFY(percent >= -1 && percent <= 100);
            if (steps.isEmpty() || steps.last() != step)
                steps << step;
        };
        // The observer is passed by the caller, and its progress callback fills steps while the
        // backup runs.
        database::backupDatabase(source.connection(), files, observer);
        // All three phases are reported, in the order Backup, Archive, Check.
        QCOMPARE(steps, (QList<database::BackupStep>{database::BackupStep::Backup, database::BackupStep::Archive, database::BackupStep::Check}));
        // The archive holds the backup; the backup file and the check's copy are gone.
        QCOMPARE(test::archiveEntryNames(files.archive), QStringList{QFileInfo(files.backupFile).fileName()});
        QVERIFY(!QFile::exists(files.backupFile));
        // Hidden entries are listed too, so no leftover file escapes the check. The only entry
        // left beside the removed backup file is arhiva.
        QCOMPARE(QDir(QFileInfo(files.backupFile).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("arhiva")});

        // restoreNewest needs the target to be a TestDatabase built with false. The restored rows
        // are read over a fresh connection from openAnother.
        test::TestDatabase target(test::currentBackend(), false);
        const database::RestoredBackup restored = database::restoreNewest(files.archive, target.connection());
        QCOMPARE(restored.entry, QFileInfo(files.backupFile).fileName());
        auto reopened = target.openAnother();
        // expected maps each table to its rows. The two size checks keep the comparison from
        // passing on empty tables: exactly 25 patients, and more than 25 finding values.
        const QMap<QString, QStringList> expected = test::tableContents(source.connection());
        QVERIFY(expected.value(QStringLiteral("pacijent")).size() == 25);
        QVERIFY(expected.value(QStringLiteral("vrednost_nalaza")).size() > 25);
        QCOMPARE(test::tableContents(*reopened), expected);
    }

    // Both databases point at one folder, so on the same day their dated archive is one and the
    // same file. Each backup adds an entry named after its own backup file.
    void aSecondBackupTheSameDayAddsToTheArchive()
    {
        QTemporaryDir dir;
        test::TestDatabase first(test::currentBackend());
        test::TestDatabase second(test::currentBackend());
        database::fillDemoData(first.connection(), 3);
        database::fillDemoData(second.connection(), 4);
        const QDate today = QDate::currentDate();
        const auto firstFiles = database::backupFiles(test::pointBackupsAt(first.connection(), dir.path(), QStringLiteral("Prva_")), today);
        const auto secondFiles = database::backupFiles(test::pointBackupsAt(second.connection(), dir.path(), QStringLiteral("Druga_")), today);
        // Equal archive paths are the precondition for the rest of the test.
        QCOMPARE(firstFiles.archive, secondFiles.archive);

        database::backupDatabase(first.connection(), firstFiles);
        database::backupDatabase(second.connection(), secondFiles);
        // Two entries: one for the Prva_ file and one for the Druga_ file.
        QCOMPARE(test::archiveEntryNames(firstFiles.archive).size(), 2);
        // The first database changes and is backed up again: its entry is the new one.
        QTest::qWait(1100); // the archive keeps times to the second
        // The changed surname marks the second backup of the first database, so the restore below
        // shows which entry it took.
        first.connection().execute(QStringLiteral("UPDATE PACIJENT SET PREZIME = ? WHERE ID = 1"), {QStringLiteral("Drugi bekap")});
        database::backupDatabase(first.connection(), firstFiles);
        // The first database's replaced entry now lists after the second database's entry.
        QCOMPARE(test::archiveEntryNames(firstFiles.archive),
                 (QStringList{QFileInfo(secondFiles.backupFile).fileName(), QFileInfo(firstFiles.backupFile).fileName()}));

        test::TestDatabase target(test::currentBackend(), false);
        // restoreNewest takes the most recently written entry, which is the first database's
        // second backup. The restored data has the changed surname and 3 patients, not the 4 of
        // the second database.
        QCOMPARE(database::restoreNewest(firstFiles.archive, target.connection()).entry, QFileInfo(firstFiles.backupFile).fileName());
        auto reopened = target.openAnother();
        QCOMPARE(reopened->selectValue(QStringLiteral("SELECT PREZIME FROM PACIJENT WHERE ID = 1")).toString(), QStringLiteral("Drugi bekap"));
        QCOMPARE(reopened->selectValue(QStringLiteral("SELECT COUNT(*) FROM PACIJENT")).toInt(), 3);
    }

    // Two kinds of damage: bytes overwritten in the archive file itself, or a backup cut to half
    // its size and stored back so the archive stays well formed.
    void aDamagedBackupFailsTheCheck_data()
    {
        QTest::addColumn<bool>("soundArchive");
        QTest::newRow("archive damaged") << false;
        QTest::newRow("backup cut short in a sound archive") << true;
    }

    void aDamagedBackupFailsTheCheck()
    {
        QFETCH(bool, soundArchive);
        QTemporaryDir dir;
        test::TestDatabase source(test::currentBackend());
        database::fillDemoData(source.connection(), 10);
        const auto files = database::backupFiles(test::pointBackupsAt(source.connection(), dir.path(), QStringLiteral("Odeljenje_")), QDate::currentDate());
        QByteArray damaged;
        database::BackupObserver observer;
        // archiveWritten runs after the archive is written and before it is checked, so whatever
        // is changed here is what the check reads.
        observer.archiveWritten = [&](const QString &path) {
            const office::ZipArchive archive(path);
            if (soundArchive) {
                // The archive's own checks pass: only the check of the backup can tell.
                const QString name = QFileInfo(files.backupFile).fileName();
                const QString copy = dir.filePath(QStringLiteral("kopija"));
                // The entry is extracted, halved in size and added back under its own name.
                archive.extract(name, copy);
                QFile f(copy);
                QVERIFY(f.resize(f.size() / 2));
                archive.addFile(copy, name);
            } else {
                // 64 bytes of 0x55 overwrite the middle of the archive file.
                QFile f(path);
                QVERIFY(f.open(QIODevice::ReadWrite));
                f.seek(f.size() / 2);
                f.write(QByteArray(64, '\x55'));
            }
            // The archive is read after either kind of damage. damaged holds its bytes for the
            // comparison after the failure.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            damaged = f.readAll();
        };
        try {
            database::backupDatabase(source.connection(), files, observer);
            QFAIL("a damaged backup passed the check");
        } catch (const db::DbError &error) {
            // The message begins with a fixed phrase followed by the archive path, and contains a
            // fixed phrase about the archive being kept.
            QVERIFY2(error.message().startsWith(QStringLiteral("provera backup-a iz arhive ") + files.archive), error.what());
            QVERIFY2(error.message().contains(QStringLiteral("Arhiva je sačuvana radi pregleda")), error.what());
        }
        // Kept as it was for inspection, and the backup itself beside it.
        QFile archive(files.archive);
        QVERIFY(archive.open(QIODevice::ReadOnly));
        QCOMPARE(archive.readAll(), damaged);
        // Unlike a passing run, where the backup file is removed, the failed check leaves it in
        // place.
        QVERIFY(QFile::exists(files.backupFile));
    }

    // Two refused restores, each leaving its target as it was: a database that already holds a
    // row, and a database of the other backend.
    void restoreRefusesWhatItCannotDo()
    {
        QTemporaryDir dir;
        test::TestDatabase source(test::currentBackend());
        const auto files = database::backupFiles(test::pointBackupsAt(source.connection(), dir.path(), QStringLiteral("Odeljenje_")), QDate::currentDate());
        database::backupDatabase(source.connection(), files);

        // A database that holds tables keeps them.
        test::TestDatabase full(test::currentBackend());
        // One GRAD row is enough to make the database count as not empty.
        full.connection().execute(QStringLiteral("INSERT INTO GRAD (ID, MESTO) VALUES (1, ?)"), {QStringLiteral("Niš")});
        QVERIFY_THROWS_EXCEPTION(db::DbError, database::restoreNewest(files.archive, full.connection()));
        QCOMPARE(full.connection().selectValue(QStringLiteral("SELECT MESTO FROM GRAD")).toString(), QStringLiteral("Niš"));

        // A backup goes back into a database of its own backend.
        test::TestDatabase other(test::currentBackend() == db::Backend::SQLite ? db::Backend::PostgreSQL : db::Backend::SQLite, false);
        QVERIFY_THROWS_EXCEPTION(db::DbError, database::restoreNewest(files.archive, other.connection()));
        // The refused restore created no table.
        QVERIFY(other.connection().tables().isEmpty());
    }

    // Runs only on PostgreSQL. The backup is taken over a connection logged in as a separate role,
    // which may connect and read but owns nothing.
    void aServerUserWithAPassword()
    {
        if (test::currentBackend() != db::Backend::PostgreSQL)
            return; // embedded databases have no server password
        QTemporaryDir dir;
        test::TestDatabase source(db::Backend::PostgreSQL);
        database::fillDemoData(source.connection(), 3);
        const QString role = source.name() + QStringLiteral("_lekar");
        // The password holds a colon, a backslash and a quote. In the SQL literal below the quote
        // is doubled; in the connection string db::libpqQuote quotes the whole value.
        const QString password = QStringLiteral("ta:jna\\lo'zinka");
        // A backup operator: may connect (no role may by default) and read.
        source.connection().executeScript(QStringLiteral("DROP ROLE IF EXISTS %1; CREATE ROLE %1 LOGIN PASSWORD %2; "
                                                         "GRANT CONNECT ON DATABASE %3 TO %1; GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1")
                                              .arg(role, u'\'' + QString(password).replace(u'\'', QStringLiteral("''")) + u'\'', source.name()));
        {
            // asUser lives in its own block, so it is destroyed before the role is dropped below.
            db::PgConnection asUser(QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=%5")
                                        .arg(test::postgresHost())
                                        .arg(test::postgresPort())
                                        .arg(source.name(), role, db::libpqQuote(password)));
            // The settings are read over the owner's connection; only backupDatabase runs as the
            // role.
            const auto files = database::backupFiles(test::pointBackupsAt(source.connection(), dir.path(), QStringLiteral("Odeljenje_")), QDate::currentDate());
            database::backupDatabase(asUser, files);
            QCOMPARE(test::archiveEntryNames(files.archive).size(), 1);
        }
        // DROP OWNED BY also revokes the grants given above, which DROP ROLE requires before it
        // can succeed.
        source.connection().executeScript(QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(role));
    }
};

QTEST_GUILESS_MAIN(tst_Backup)
#include "tst_backup.moc"

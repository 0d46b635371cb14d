/*
 * Exercises ZipArchive on files of seeded pseudo-random text. The tests add entries with a
 * progress callback, replace an entry by name, extract entries and reject unknown names, then
 * cross-check the archive with Python's zipfile. Further tests damage the written archive, or
 * point the archive at a file that is not a zip. Both extract and addFile must then throw
 * ArchiveError and leave the file's bytes untouched. Each test works inside its own QTemporaryDir.
 */
#include "platform/office/ZipArchive.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using office::ZipArchive;

namespace {

// The same seed gives the same bytes on every run. Drawing only the nine letters a to i keeps the
// data compressible, so the first test can expect a zip smaller than its input.
QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &b : bytes)
        b = char('a' + generator.bounded(9)); // compressible, like a database
    return bytes;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    // QVERIFY in a void helper returns from the helper only; the test goes on, already marked as
    // failed.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An unreadable file reads as empty, so a later comparison with expected content fails instead
    // of the helper stopping.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList names(const ZipArchive &archive)
{
    QStringList list;
    for (const office::ArchiveEntry &entry : archive.entries())
        list << entry.name;
    return list;
}

} // namespace

class tst_ZipArchive : public QObject {
    Q_OBJECT

private slots:
    void addKeepsOtherEntriesAndReplacesItsOwn()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Velmora_2024-05-01"));
        // 3 << 20 is 3145728 bytes. The callback must end with done and total both equal to that
        // count, and done may never go down between calls.
        const QByteArray first = randomBytes(3 << 20, 1);
        writeFile(file, first);
        ZipArchive archive(dir.filePath(QStringLiteral("2024-05-01.zip")));
        qint64 lastDone = 0, lastTotal = 0;
        archive.addFile(file, QStringLiteral("Velmora_2024-05-01"), [&](qint64 done, qint64 total) {
            QVERIFY(done >= lastDone);
            lastDone = done;
            lastTotal = total;
        });
        QCOMPARE(lastDone, qint64(first.size()));
        QCOMPARE(lastTotal, qint64(first.size()));
        QVERIFY(QFile(archive.path()).size() < first.size()); // compressed

        // Another database's backup the same day joins it; a name with Serbian letters survives.
        const QByteArray other = randomBytes(5000, 2);
        writeFile(file, other);
        archive.addFile(file, QStringLiteral("Hirurgija_Čačak_2024-05-01"));
        // Entries are listed in the order they were added.
        QCOMPARE(names(archive), (QStringList{QStringLiteral("Velmora_2024-05-01"), QStringLiteral("Hirurgija_Čačak_2024-05-01")}));

        // A second backup of the first database replaces its entry.
        const QByteArray second = randomBytes(4000, 3);
        writeFile(file, second);
        // The replaced entry is checked as the last one, so a replacement is put after the other
        // entries, not in its old place. It must also carry the new size and a current timestamp.
        archive.addFile(file, QStringLiteral("Velmora_2024-05-01"));
        const QList<office::ArchiveEntry> entries = archive.entries();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.last().name, QStringLiteral("Velmora_2024-05-01"));
        QCOMPARE(entries.last().size, qint64(second.size()));
        QVERIFY(qAbs(entries.last().modified.secsTo(QDateTime::currentDateTime())) < 60);

        const QString out = dir.filePath(QStringLiteral("out"));
        // The same out path is written twice, and each read must match exactly the entry just
        // extracted.
        archive.extract(QStringLiteral("Velmora_2024-05-01"), out);
        QCOMPARE(readFile(out), second);
        archive.extract(QStringLiteral("Hirurgija_Čačak_2024-05-01"), out);
        QCOMPARE(readFile(out), other);
        // An entry name that is not in the archive throws ArchiveError.
        QVERIFY_THROWS_EXCEPTION(office::ArchiveError, archive.extract(QStringLiteral("nema"), out));
        // Nothing is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);

        // Any zip reader opens it: Python's zipfile checks every entry's CRC.
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QStringLiteral("import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                                                           "print(z.testzip(), *sorted(z.namelist()))"),
                      archive.path()});
        // testzip returns None when no entry is bad, so the expected line starts with None,
        // followed by the names in sorted order.
        QVERIFY(python.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
                 QStringLiteral("None Hirurgija_Čačak_2024-05-01 Velmora_2024-05-01"));
    }

    void damageIsFoundAndNeverSpreads_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("truncateTo");
        // Each row uses only one of the two columns; -1 marks the unused one, which the branch on
        // offset >= 0 relies on.
        QTest::newRow("bytes overwritten") << 20000 << -1;
        QTest::newRow("cut short") << -1 << 20000;
    }

    void damageIsFoundAndNeverSpreads()
    {
        QFETCH(int, offset);
        QFETCH(int, truncateTo);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("baza"));
        writeFile(file, randomBytes(200000, 4));
        ZipArchive archive(dir.filePath(QStringLiteral("a.zip")));
        archive.addFile(file, QStringLiteral("baza"));
        {
            // The QFile lives in its own scope, so the damage is written and the file closed
            // before the archive is read again.
            QFile f(archive.path());
            QVERIFY(f.open(QIODevice::ReadWrite));
            if (offset >= 0) {
                f.seek(offset);
                f.write("\xff\x00\xff\x00\xff\x00\xff\x00", 8);
            } else {
                f.resize(truncateTo);
            }
        }
        // This snapshot of the damaged bytes is compared after the failed addFile, to prove that
        // addFile wrote nothing.
        const QByteArray damaged = readFile(archive.path());
        QVERIFY_THROWS_EXCEPTION(office::ArchiveError, archive.extract(QStringLiteral("baza"), dir.filePath(QStringLiteral("out"))));
        // Adding to a damaged archive fails and leaves it as it was, for inspection.
        QVERIFY_THROWS_EXCEPTION(office::ArchiveError, archive.addFile(file, QStringLiteral("druga")));
        QCOMPARE(readFile(archive.path()), damaged);
    }

    void aFileThatIsNoArchiveIsNotOverwritten()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("2024-05-01.zip"));
        writeFile(path, "not an archive");
        writeFile(dir.filePath(QStringLiteral("baza")), "x");
        // A file without zip structure makes addFile throw rather than start a new archive over
        // it.
        QVERIFY_THROWS_EXCEPTION(office::ArchiveError, ZipArchive(path).addFile(dir.filePath(QStringLiteral("baza")), QStringLiteral("baza")));
        QCOMPARE(readFile(path), QByteArray("not an archive"));
        // A source file that does not exist also makes addFile throw ArchiveError.
        QVERIFY_THROWS_EXCEPTION(office::ArchiveError, ZipArchive(path).addFile(dir.filePath(QStringLiteral("nema")), QStringLiteral("nema")));
    }
};

QTEST_GUILESS_MAIN(tst_ZipArchive)
#include "tst_ziparchive.moc"

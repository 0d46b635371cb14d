/*
 * Backs up the program's database into a dated file, packs it into a dated zip archive, then
 * extracts and verifies that copy before deleting the unpacked file. It also restores the newest
 * entry of an archive into an empty database. Both SQLite and PostgreSQL connections are handled
 * by casting to the concrete connection type that backend() names. Target paths come either from
 * the first row of the _regi table or from defaults beside the database or program. Every failure
 * is raised as db::DbError with a message for the user.
 */
#include "Backup.h"

#include "platform/db/PgClient.h"
#include "platform/db/PgConnection.h"
#include "platform/db/SqliteConnection.h"
#include "platform/office/ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSet>
#include <QTemporaryDir>

namespace velmora::database {
namespace {

QString fullPath(const QString &value, const char *column)
{
    // Example: "  D:/Bekap/baza_ " is trimmed and accepted, while "Bekap/baza_" is relative and
    // throws, naming the _regi column.
    const QString path = value.trimmed();
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        throw db::DbError(QStringLiteral("%1 u tabeli _regi mora biti puna putanja na ovom računaru, a glasi: '%2'")
                              .arg(QString::fromLatin1(column), value));
    return path;
}

void makeFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        throw db::DbError(QStringLiteral("Folder %1 ne može da se napravi").arg(folder));
}

QSet<QString> lowerCase(const QStringList &names)
{
    // Names are folded to lower case so table names from the source and from the copy compare
    // without regard to case.
    QSet<QString> set;
    for (const QString &name : names)
        set.insert(name.toLower());
    return set;
}

// What is missing from `found`, for the message.
QString missing(const QStringList &expected, const QSet<QString> &found)
{
    QStringList absent;
    for (const QString &name : expected) {
        if (!found.contains(name.toLower()))
            absent << name;
    }
    return absent.join(QStringLiteral(", "));
}

enum class Kind { Embedded, Dump, Unknown };

Kind kindOf(const QString &file)
{
    QFile f(file);
    const QByteArray head = f.open(QIODevice::ReadOnly) ? f.read(16) : QByteArray();
    // SQLite files begin with the 16 bytes "SQLite format 3" plus its terminating NUL, which the
    // explicit length includes. PostgreSQL custom-format dumps begin with "PGDMP". A file that
    // cannot be opened yields an empty head and so Unknown.
    if (head == QByteArray("SQLite format 3", 16))
        return Kind::Embedded;
    if (head.startsWith("PGDMP"))
        return Kind::Dump;
    return Kind::Unknown;
}

// The copy out of the archive is a sound backup of `source`.
void checkCopy(const QString &copy, db::Connection &source)
{
    const QStringList tables = source.tables();
    // SQLite copies are opened and checked for integrity and for every table of the source.
    // PostgreSQL dumps are checked through the table-of-contents lines that the client lists.
    if (source.backend() == db::Backend::SQLite) {
        db::SqliteConnection opened(copy, db::SqliteConnection::OpenMode::Existing);
        const QString integrity = opened.integrityCheck();
        if (integrity != QLatin1String("ok"))
            throw db::DbError(QStringLiteral("integrity_check: ") + integrity);
        const QString absent = missing(tables, lowerCase(opened.tables()));
        if (!absent.isEmpty())
            throw db::DbError(QStringLiteral("u kopiji nema tabela %1").arg(absent));
        return;
    }
    const db::PgClient client(static_cast<db::PgConnection &>(source));
    QStringList withData;
    for (const QString &line : client.contents(copy)) {
        // "3375; 0 16390 TABLE DATA public pacijent postgres"
        const qsizetype at = line.indexOf(QLatin1String(" TABLE DATA "));
        // Lines starting with ';' are comments in the listing. For the example line, mid(at + 12)
        // gives "public pacijent postgres", and section 1 is "pacijent".
        if (!line.startsWith(u';') && at > 0)
            withData << line.mid(at + 12).section(u' ', 1, 1);
    }
    const QString absent = missing(tables, lowerCase(withData));
    if (!absent.isEmpty())
        throw db::DbError(QStringLiteral("u kopiji nema podataka tabela %1").arg(absent));
    // The full read of the dump happens only after the table check has passed.
    client.readThrough(copy);
}

} // namespace

BackupSettings readBackupSettings(db::Connection &connection)
{
    QList<db::ColumnInfo> columns;
    // Only the first row is read. The column list is returned alongside it so values can be found
    // by name rather than by position.
    const QList<QVariantList> rows = connection.selectRows(QStringLiteral("select top 1 * from _regi"), {}, &columns);
    if (rows.isEmpty())
        throw db::DbError(QStringLiteral("tabela _regi nema nijedan red sa podešavanjima backup-a"));
    const auto text = [&](const char *name) {
        for (int i = 0; i < columns.size(); ++i) {
            // Column names match without regard to case. A missing column throws instead of
            // yielding an empty setting.
            if (columns[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return rows.first().value(i).toString();
        }
        throw db::DbError(QStringLiteral("tabela _regi nema kolonu %1").arg(QLatin1String(name)));
    };
    return {text("Bekap"), text("rar"), text("BekapMreza")};
}

BackupSettings defaultBackupSettings(db::Connection &connection)
{
    // Beside the embedded database; for a server's, beside the program that
    // made the tables, or in the user's data folder when that is not writable.
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString folder = connection.backend() == db::Backend::SQLite
                               ? QFileInfo(static_cast<db::SqliteConnection &>(connection).path()).absolutePath() + QStringLiteral("/Backup")
                           : QFileInfo(programFolder).isWritable()
                               ? programFolder + QStringLiteral("/Baze/Backup")
                               : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/velmora/Backup");
    // Both file prefixes are the same, for example ".../Backup/klinika_", and the archive folder
    // is the folder itself.
    const QString prefix = folder + u'/' + connection.databaseName() + u'_';
    return {prefix, prefix, folder};
}

BackupFiles backupFiles(const BackupSettings &settings, const QDate &day)
{
    const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
    // The backup file is the prefix plus the day in yyyy-MM-dd form, with no extension. The
    // archive is "<day>.zip" in the cleaned archive folder. The rar setting is not used here.
    return {fullPath(settings.bekap, "Bekap") + date,
            QDir::cleanPath(fullPath(settings.bekapMreza, "BekapMreza")) + u'/' + date + QStringLiteral(".zip")};
}

void backupDatabase(db::Connection &database, const BackupFiles &files, const BackupObserver &observer)
{
    const auto report = [&](BackupStep step, qint64 done, qint64 total) {
        if (observer.progress)
            observer.progress(step, total > 0 ? int(done * 100 / total) : -1);
    };
    const QFileInfo backupFile(files.backupFile);
    // Both target folders are created before any file is written, so a missing folder fails before
    // the backup starts.
    makeFolder(backupFile.absolutePath());
    makeFolder(QFileInfo(files.archive).absolutePath());

    report(BackupStep::Backup, 0, 0);
    if (database.backend() == db::Backend::SQLite) {
        static_cast<db::SqliteConnection &>(database).backupTo(files.backupFile, [&](int done, int total) {
            report(BackupStep::Backup, done, total);
        });
    } else {
        db::PgClient(static_cast<db::PgConnection &>(database)).dump(files.backupFile, [&](int done, int total) {
            report(BackupStep::Backup, done, total);
        });
    }

    // Every later failure appends this sentence, because the unpacked backup file is still on disk
    // at that point.
    const QString kept = QStringLiteral("\rBackup je sačuvan u datoteci %1.").arg(files.backupFile);
    const office::ZipArchive archive(files.archive);
    try {
        report(BackupStep::Archive, 0, 0);
        archive.addFile(files.backupFile, backupFile.fileName(), [&](qint64 done, qint64 total) {
            report(BackupStep::Archive, done, total);
        });
    } catch (const std::exception &error) {
        throw db::DbError(QString::fromUtf8(error.what()) + kept);
    }
    if (observer.archiveWritten)
        observer.archiveWritten(files.archive);

    try {
        report(BackupStep::Check, 0, 0);
        // The temporary folder sits in the backup folder, not the system temp folder, and is
        // removed with its contents when place leaves scope.
        const QTemporaryDir place(backupFile.absolutePath() + QStringLiteral("/.provera-XXXXXX"));
        if (!place.isValid())
            throw db::DbError(QStringLiteral("privremeni folder u %1 ne može da se napravi").arg(backupFile.absolutePath()));
        const QString copy = place.filePath(backupFile.fileName());
        archive.extract(backupFile.fileName(), copy, [&](qint64 done, qint64 total) {
            // Doubling the total makes extraction advance only from 0 to 50 percent. The final
            // report at 1 of 1 then shows 100.
            report(BackupStep::Check, done, total * 2); // the first half of the check
        });
        checkCopy(copy, database);
    } catch (const std::exception &error) {
        throw db::DbError(QStringLiteral("provera backup-a iz arhive %1 nije uspela: %2\rArhiva je sačuvana radi pregleda.")
                              .arg(files.archive, QString::fromUtf8(error.what()))
                          + kept);
    }
    // The unpacked backup is deleted only after the archived copy has passed the check. Any
    // earlier throw leaves it in place, as the messages say.
    QFile::remove(files.backupFile);
    report(BackupStep::Check, 1, 1);
}

RestoredBackup restoreNewest(const QString &archivePath, db::Connection &target)
{
    const office::ZipArchive archive(archivePath);
    const QList<office::ArchiveEntry> entries = archive.entries();
    if (entries.isEmpty())
        throw db::DbError(QStringLiteral("arhiva %1 ne sadrži nijedan backup").arg(archivePath));
    office::ArchiveEntry newest = entries.first();
    for (const office::ArchiveEntry &entry : entries) {
        // With >=, the last of several entries sharing the newest time wins.
        if (entry.modified >= newest.modified)
            newest = entry;
    }
    // The emptiness check comes before any extraction, so a populated target is never touched.
    if (!target.tables().isEmpty())
        throw db::DbError(QStringLiteral("Baza podataka %1 već sadrži tabele; backup se vraća samo u praznu bazu.").arg(target.databaseName()));

    const QTemporaryDir place;
    const QString copy = place.filePath(QStringLiteral("backup"));
    archive.extract(newest.name, copy);
    // The kind is taken from the extracted file's first bytes, not from the entry's name. Each
    // kind must then match the target's backend.
    const Kind kind = kindOf(copy);
    if (kind == Kind::Unknown)
        throw db::DbError(QStringLiteral("%1 u arhivi %2 nije backup baze").arg(newest.name, archivePath));
    if (kind == Kind::Embedded && target.backend() != db::Backend::SQLite)
        throw db::DbError(QStringLiteral("%1 je backup ugrađene baze (SQLite); vraća se u datoteku, sqlite:PUTANJA").arg(newest.name));
    if (kind == Kind::Dump && target.backend() != db::Backend::PostgreSQL)
        throw db::DbError(QStringLiteral("%1 je backup PostgreSQL baze; vraća se u praznu bazu na PostgreSQL serveru").arg(newest.name));

    if (kind == Kind::Embedded) {
        auto &sqlite = static_cast<db::SqliteConnection &>(target);
        sqlite.restoreFrom(copy);
        // After a SQLite restore, integrity is checked on the target itself, and anything but "ok"
        // throws with the check's own text.
        const QString integrity = sqlite.integrityCheck();
        if (integrity != QLatin1String("ok"))
            throw db::DbError(QStringLiteral("integrity_check: ") + integrity);
    } else {
        db::PgClient(static_cast<db::PgConnection &>(target)).restore(copy);
    }
    return {newest.name, newest.modified};
}

} // namespace velmora::database

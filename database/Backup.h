#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

namespace velmora::database {

// The settings row of _regi, read as text.
struct BackupSettings {
    QString bekap;      // folder and name prefix of the backup file; the date is appended
    QString rar;        // the same prefix as an outside archiver once saw it; no longer needed
    QString bekapMreza; // folder of the dated archives
};

// "select top 1 * from _regi"; throws DbError when the table cannot be read
// or holds no row.
BackupSettings readBackupSettings(db::Connection &connection);

// What a new database gets, so that a backup works at once: the folder
// "Backup" beside an embedded database's file; for a server database the
// same folder under the program's data folder (Baze/ beside the executable).
BackupSettings defaultBackupSettings(db::Connection &connection);

// The day's files: Bekap + "yyyy-MM-dd", and BekapMreza + "/yyyy-MM-dd.zip".
// Throws DbError for a setting that is not a full path on this computer.
struct BackupFiles {
    QString backupFile;
    QString archive;
};
BackupFiles backupFiles(const BackupSettings &settings, const QDate &day);

enum class BackupStep { Backup, Archive, Check };

struct BackupObserver {
    // How far a step got, 0 to 100, or -1 while that is not known.
    std::function<void(BackupStep step, int percent)> progress;
    // Runs between writing the archive and reading it back (the tests damage it here).
    std::function<void(const QString &archive)> archiveWritten;
};

// Backs the database up into files.backupFile (the embedded one with the
// online backup API, a server one with pg_dump), adds that file to the dated
// archive, reads it back out of the archive into a temporary folder and
// checks it, and only then removes the backup file. The check: an embedded
// database opens, passes its integrity check and has every table; a dump is
// listed by pg_restore with every table's data and reads through to its end.
// Any failure throws DbError or ArchiveError; the archive is never removed,
// and a backup file that was made whole stays when it could not be archived
// or checked.
void backupDatabase(db::Connection &database, const BackupFiles &files, const BackupObserver &observer = {});

struct RestoredBackup {
    QString entry;
    QDateTime made;
};

// Restores the newest backup of the archive into `target`, which must hold no
// tables and be of the backup's backend. All or nothing.
RestoredBackup restoreNewest(const QString &archive, db::Connection &target);

} // namespace velmora::database

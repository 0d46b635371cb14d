#pragma once

#include "database/Backup.h"
#include "platform/db/Connection.h"

#include <QMap>
#include <QString>
#include <QStringList>

// What the backup tests share.
namespace velmora::test {

// Points the database's backup settings (_regi) at a folder of the test:
// backup files folder/prefix + date, archives in folder/arhiva.
database::BackupSettings pointBackupsAt(db::Connection &connection, const QString &folder, const QString &prefix);

// The names of an archive's entries, in their order.
QStringList archiveEntryNames(const QString &archive);

// Every table's rows as text, sorted, by table: two databases with the same
// content give the same map.
QMap<QString, QStringList> tableContents(db::Connection &connection);

} // namespace velmora::test

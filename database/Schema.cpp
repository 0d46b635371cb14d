#include "Schema.h"

#include "Backup.h"
#include "Users.h"

namespace velmora::database {

bool hasProgramTables(db::Connection &connection)
{
    return connection.tables().contains(QStringLiteral("pacijent"), Qt::CaseInsensitive);
}

void createSchema(db::Connection &connection)
{
    if (!connection.tables().isEmpty())
        throw db::DbError(QStringLiteral("Baza podataka %1 već sadrži tabele; šema se pravi samo u praznoj bazi.")
                              .arg(connection.databaseName()));
    // One transaction: a failed script leaves the database as empty as it was.
    const QString script = QString::fromUtf8(schemaScript(connection.backend()));
    // Backup settings that work on this computer, so that the first backup needs no set-up.
    const BackupSettings backup = defaultBackupSettings(connection);
    try {
        connection.executeScript(QStringLiteral("BEGIN;\n") + script);
        connection.execute(QStringLiteral("INSERT INTO _regi (Bekap, rar, BekapMreza) VALUES (?, ?, ?)"),
                           {backup.bekap, backup.rar, backup.bekapMreza});
        users::setUpRights(connection);
        connection.executeScript(QStringLiteral("COMMIT;"));
    } catch (const db::DbError &) {
        try {
            connection.executeScript(QStringLiteral("ROLLBACK"));
        } catch (const db::DbError &) {
            // no transaction was left open
        }
        throw;
    }
}

} // namespace velmora::database

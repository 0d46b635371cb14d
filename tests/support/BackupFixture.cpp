/*
 * Helpers for the backup tests, working through db::Connection and ZipArchive: they redirect the
 * backup settings in _regi, list an archive's entries, and snapshot every table's contents so two
 * databases can be compared.
 */
#include "BackupFixture.h"

#include "platform/office/ZipArchive.h"

namespace velmora::test {

database::BackupSettings pointBackupsAt(db::Connection &connection, const QString &folder, const QString &prefix)
{
    // s is built once, then written to _regi and returned, so the test holds exactly the paths the
    // database now has.
    const database::BackupSettings s{folder + u'/' + prefix, folder + u'/' + prefix, folder + QStringLiteral("/arhiva")};
    connection.execute(QStringLiteral("UPDATE _regi SET Bekap = ?, rar = ?, BekapMreza = ?"), {s.bekap, s.rar, s.bekapMreza});
    return s;
}

QStringList archiveEntryNames(const QString &archive)
{
    QStringList names;
    for (const office::ArchiveEntry &entry : office::ZipArchive(archive).entries())
        names << entry.name;
    return names;
}

QMap<QString, QStringList> tableContents(db::Connection &connection)
{
    QMap<QString, QStringList> tables;
    for (const QString &table : connection.tables()) {
        QStringList rows;
        for (const QVariantList &row : connection.selectRows(QStringLiteral("SELECT * FROM ") + connection.quoteIdentifier(table))) {
            QStringList cells;
            for (const QVariant &cell : row)
                cells << (cell.isNull() ? QStringLiteral("<null>") : cell.toString());
            // A row (1, NULL, x) becomes 1, <null> and x joined by the control character \x1f.
            rows << cells.join(u'\x1f');
        }
        // Sorting the rows and lowercasing the table names make the map independent of row order
        // and of the case the connection reports for table names.
        rows.sort();
        tables.insert(table.toLower(), rows);
    }
    return tables;
}

} // namespace velmora::test

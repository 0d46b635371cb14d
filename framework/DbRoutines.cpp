/*
 * Builds a SELECT from pieces, or calls a procedure of the shared data module, and returns one
 * value, row or flag. Statements run on the global connection. firstValue finds its result column
 * by name and takes the first row. Procedure calls go through sharedProcedure, which checks that
 * the shared module is connected. A ClosedAfter guard then closes the procedure when the helper
 * returns or throws.
 */
#include "DbRoutines.h"

#include "app/Globals.h"
#include "connection/TdmPodaci.h"
#include "database/StoredProc.h"
#include "platform/dataset/Dataset.h"
#include "platform/db/Connection.h"

namespace velmora {
namespace {

db::Connection &connection()
{
    // Throws DbError instead of using a null connection, so each helper fails with a message when
    // no connection is open.
    if (!Globals.Connection)
        throw db::DbError(QStringLiteral("Veza sa bazom podataka nije otvorena."));
    return *Globals.Connection;
}

// The named column of the first row, NULL without a row.
QVariant firstValue(const QString &sql, const db::Params &params, const QString &resultColumn)
{
    QList<db::ColumnInfo> columns;
    const QList<QVariantList> rows = connection().selectRows(sql, params, &columns);
    int index = -1;
    for (int i = 0; i < columns.size(); ++i) {
        // The name is matched case-insensitively, so "MAXA" finds maxa.
        if (columns[i].name.compare(resultColumn, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    }
    // A name absent from the result columns throws DbError with the statement attached.
    if (index < 0)
        throw db::DbError(QStringLiteral("Kolona '%1' ne postoji u rezultatu").arg(resultColumn), sql);
    // value gives an invalid QVariant when the row has fewer values than the index.
    return rows.isEmpty() ? QVariant() : rows.first().value(index);
}

// Closes a procedure of the shared module on the way out, also on an error.
struct ClosedAfter {
    database::StoredProc *procedure;
    // Runs on every exit of the enclosing scope, including an exception from open or fieldByName.
    ~ClosedAfter() { procedure->close(); }
};

// The member pointer chooses which procedure of the shared module to use; throws when the module
// is missing or not connected.
database::StoredProc *sharedProcedure(database::StoredProc *TdmPodaciZajednicke::*member)
{
    if (!dmPodaciZajednicke || !dmPodaciZajednicke->connected())
        throw db::DbError(QStringLiteral("Zajednički modul podataka nije povezan sa bazom."));
    return dmPodaciZajednicke->*member;
}

} // namespace

int NextKey(const QString &table, const QString &keyColumn, const QString &condition, const db::Params &params)
{
    // The key is cast to int so keys compare as numbers. ISNULL gives 1 for an empty match; keys
    // 1, 2 and 9 give 10.
    QString sql = QStringLiteral("SELECT ISNULL(MAX(CAST(") + keyColumn + QStringLiteral(" AS int))+1, 1) AS maxa ")
                  + QStringLiteral("FROM ") + table + QStringLiteral(" (SERIALIZABLE) ");
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    return firstValue(sql, params, QStringLiteral("maxa")).toInt();
}

QVariant SelectValue(const QString &resultColumn, const QString &selectList, const QString &table, const QString &condition,
                     const db::Params &params)
{
    QString sql = QStringLiteral("SELECT ") + selectList;
    // An empty table leaves out FROM, so selectList can be a bare expression.
    if (!table.isEmpty())
        sql += QStringLiteral(" FROM ") + table;
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    return firstValue(sql, params, resultColumn);
}

QVariantList SelectRow(const QString &selectList, const QString &table, const QString &condition, const db::Params &params)
{
    QString sql = QStringLiteral("SELECT ") + selectList + QStringLiteral(" FROM ") + table;
    if (!condition.isEmpty())
        sql += QStringLiteral("\nWHERE ") + condition;
    const QList<QVariantList> rows = connection().selectRows(sql, params);
    // Only the first row is returned; any others are dropped.
    return rows.isEmpty() ? QVariantList() : rows.first();
}

QVariantMap SelectLastRow(const QString &sql, const db::Params &params)
{
    QList<db::ColumnInfo> columns;
    const QList<QVariantList> rows = connection().selectRows(sql, params, &columns);
    QVariantMap row;
    if (rows.isEmpty())
        return row;
    // Keys are column names, so when two columns share a name, the later one's value is kept.
    for (int i = 0; i < columns.size(); ++i)
        row.insert(columns[i].name, rows.last().value(i));
    return row;
}

bool RowExists(const QString &column, const QString &table, const QString &condition, const db::Params &params)
{
    QString sql = QStringLiteral("SELECT ") + column + QStringLiteral(" AS Polje ") + QStringLiteral("FROM ") + table;
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    // Any row counts, even one whose value is NULL.
    return !connection().selectRows(sql, params).isEmpty();
}

QVariant FindValue(const QString &resultColumn, const QString &what, const QString &from, const QString &condition)
{
    database::StoredProc *spNadji = sharedProcedure(&TdmPodaciZajednicke::spNadji);
    // Closed first, in case a previous call left it open; the guard closes it again on the way
    // out.
    spNadji->close();
    const ClosedAfter closed{spNadji};
    // Each argument is cut to 100 characters.
    spNadji->setParameter(QStringLiteral("@sta"), what.left(100));
    spNadji->setParameter(QStringLiteral("@odakle"), from.left(100));
    spNadji->setParameter(QStringLiteral("@uslov"), condition.left(100));
    spNadji->open();
    return spNadji->fieldByName(resultColumn)->value();
}

bool IsRequiredColumn(const data::Dataset *dataset, const QString &columnName)
{
    for (int c = 0; c < dataset->columnCount(); ++c) {
        const db::ColumnInfo &info = dataset->columnInfo(c);
        // Matches the underlying table column, not the result name, case-insensitively; the first
        // match decides.
        if (info.baseColumn.compare(columnName, Qt::CaseInsensitive) != 0)
            continue;
        database::StoredProc *procedure = sharedProcedure(&TdmPodaciZajednicke::spVratiNotNullDefValue);
        procedure->close();
        const ClosedAfter closed{procedure};
        // The table name goes in single quotes: Table becomes 'Table'.
        procedure->setParameter(QStringLiteral("@Tabele"), u'\'' + info.baseTable + u'\'');
        procedure->setParameter(QStringLiteral("@column_name"), info.baseColumn);
        procedure->open();
        // A non-empty result marks the column as required.
        return !procedure->isEmpty();
    }
    return false;
}

} // namespace velmora

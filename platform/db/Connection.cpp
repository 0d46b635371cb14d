/*
 * Runs SQL through the backend's dialect and gathers the results. query() and execute() log the
 * statement as written, then pass its rewritten form to the native methods. selectRows() and
 * selectValue() build on query() with a VariantRows sink, which collects one QVariant list per
 * row. Table keys and columns are cached per connection under the lower-cased table name.
 */
#include "Connection.h"

#include "Dialect.h"

#include <QLoggingCategory>

// QT_LOGGING_RULES="velmora.db.sql.debug=true" logs every statement as the program wrote it.
Q_LOGGING_CATEGORY(lcStatements, "velmora.db.sql", QtWarningMsg)

namespace velmora::db {

void Connection::query(const QString &sql, const Params &params, RowSink &sink)
{
    qCDebug(lcStatements).noquote() << sql;
    // The log shows the text before rewriting, so a logged statement may differ from what the
    // backend ran.
    queryNative(dialect::rewrite(sql, backend()), params, sink);
}

qint64 Connection::execute(const QString &sql, const Params &params)
{
    qCDebug(lcStatements).noquote() << sql;
    return executeNative(dialect::rewrite(sql, backend()), params);
}

QList<QVariantList> Connection::selectRows(const QString &sql, const Params &params, QList<ColumnInfo> *columns)
{
    VariantRows result;
    query(sql, params, result);
    if (columns)
        *columns = result.columnInfo;
    return result.rows;
}

QVariant Connection::selectValue(const QString &sql, const Params &params)
{
    const QList<QVariantList> rows = selectRows(sql, params);
    // With no row, or a row with no column, the result is a null QVariant, the same as a NULL in
    // the first cell.
    return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
}

QStringList Connection::primaryKey(const QString &table)
{
    const QString key = table.toLower();
    auto it = m_primaryKeys.constFind(key);
    if (it == m_primaryKeys.constEnd())
        it = m_primaryKeys.insert(key, loadPrimaryKey(table));
    return *it;
}

QList<TableColumn> Connection::tableColumns(const QString &table)
{
    const QString key = table.toLower();
    auto it = m_columns.constFind(key);
    if (it == m_columns.constEnd()) {
        const QList<TableColumn> columns = loadTableColumns(table);
        if (columns.isEmpty())
            return columns; // a table created later is found then
        it = m_columns.insert(key, columns);
    }
    return *it;
}

QString Connection::quoteIdentifier(const QString &name) const
{
    return dialect::quoteIdentifier(name, backend());
}

// Must come before any value of a row: it sizes the row buffer, which the value methods index by
// column without a check.
void VariantRows::columns(const QList<ColumnInfo> &columns)
{
    columnInfo = columns;
    m_row.clear();
    m_row.resize(columns.size());
}

void VariantRows::nullValue(int column)
{
    m_row[column] = QVariant();
}

void VariantRows::integerValue(int column, qint64 value)
{
    m_row[column] = value;
}

void VariantRows::floatValue(int column, double value)
{
    m_row[column] = value;
}

void VariantRows::textValue(int column, std::string_view utf8)
{
    m_row[column] = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

void VariantRows::dateTimeValue(int column, qint64 storedMsecs)
{
    m_row[column] = fromStoredMsecs(storedMsecs);
}

void VariantRows::endRow()
{
    rows.append(m_row);
}

} // namespace velmora::db

/*
 * Holds a query result as column stores filled straight from the driver, and presents it as a list
 * of rows that can be walked, sorted, filtered, searched and edited, with edits written back as
 * SQL. fetch streams rows through Loader into a fresh vector of ColumnStore; adopt installs it,
 * rebuilds the fields, parses the sort and filter, and applyOrder builds m_ordered (live store
 * rows in sort order), from which applyFilter derives m_view. A position seen by callers indexes
 * m_view, whose entries are store rows; removed rows are only flagged in m_deleted, so store row
 * numbers stay stable. edit and append copy the row into m_buffer and m_original, and post sends
 * INSERT or UPDATE before writing the buffer into the store. While m_disabled is above zero,
 * signals are held back and enableControls replays a reset.
 */
#include "Dataset.h"

#include "DatasetError.h"
#include "TextFold.h"
#include "platform/db/Dialect.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace velmora::data {
namespace {

// Gives the field type for a result column that no declared field claims; Text and Unknown both
// fall through to WideString.
FieldType fieldTypeOf(const db::ColumnInfo &info)
{
    switch (info.type) {
    case db::ColumnType::Integer: return FieldType::Integer;
    case db::ColumnType::SmallInt: return FieldType::SmallInt;
    case db::ColumnType::Float: return FieldType::Float;
    case db::ColumnType::LongText: return FieldType::WideMemo;
    case db::ColumnType::DateTime: return FieldType::DateTime;
    case db::ColumnType::Boolean: return FieldType::Boolean;
    case db::ColumnType::Text:
    case db::ColumnType::Unknown: break;
    }
    return FieldType::WideString;
}

// Raised by postUpdate when the UPDATE touches no row, together with the statement and
// kRowChangedElsewhere so callers can tell this case from other errors.
const QString kLostRow = QStringLiteral(
    "Podatak nije snimljen: u međuvremenu ga je izmenila ili obrisala druga radna stanica. "
    "Vaš unos je sačuvan u prozoru; preuzmite njen podatak (F5 u prozoru za izmenu) i snimite ponovo.");

// Characters as the servers count them (code points), not UTF-16 units.
qsizetype characterCount(const QString &text)
{
    // Starts from UTF-16 units and takes one off per low surrogate, since a character outside the
    // basic plane takes a surrogate pair: "a😀" is 3 units with one low surrogate, so it counts 2.
    qsizetype count = text.size();
    for (const QChar c : text) {
        if (c.isLowSurrogate())
            --count;
    }
    return count;
}

// Loose equality for edited values: a value on either side decides the kind, so QString "5" equals
// qint64 5, and 2 equals 2.0 once a double is involved; anything else compares as a 64-bit
// integer.
bool sameValue(const QVariant &a, const QVariant &b)
{
    // An invalid value stands for NULL, and NULL equals only NULL.
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double)
        return a.toDouble() == b.toDouble();
    return a.toLongLong() == b.toLongLong();
}

// Values as parameters: flags as 0 and 1.
QVariant parameterValue(const QVariant &v)
{
    // Flags are held as integers in the stores, so a bool goes out as 1 or 0; every other value
    // passes through.
    return v.typeId() == QMetaType::Bool ? QVariant(qint64(v.toBool() ? 1 : 0)) : v;
}

} // namespace

// Fills the column stores straight from the driver.
class Dataset::Loader : public db::RowSink {
public:
    // Writes into a vector the caller owns; rows counts endRow calls and is read after fetch to
    // size m_deleted in adopt.
    explicit Loader(std::vector<ColumnStore> &columns) : m_columns(columns) {}
    size_t rows = 0;

    void columns(const QList<db::ColumnInfo> &columns) override
    {
        // One store per result column, in the driver's order, so the column numbers in the value
        // callbacks index m_columns directly.
        m_columns.clear();
        m_columns.reserve(size_t(columns.size()));
        for (const db::ColumnInfo &info : columns)
            m_columns.emplace_back(info);
    }
    // Each callback appends to its own column; the driver gives one value per column per row,
    // which keeps every store the same length.
    void nullValue(int column) override { m_columns[size_t(column)].appendNull(); }
    void integerValue(int column, qint64 value) override { m_columns[size_t(column)].appendInteger(value); }
    void floatValue(int column, double value) override { m_columns[size_t(column)].appendReal(value); }
    void textValue(int column, std::string_view utf8) override { m_columns[size_t(column)].appendText(utf8); }
    void dateTimeValue(int column, qint64 msecs) override { m_columns[size_t(column)].appendDateTime(msecs); }
    void endRow() override { ++rows; }

private:
    std::vector<ColumnStore> &m_columns;
};

Dataset::Dataset(const QString &name, QObject *parent)
    : QObject(parent)
{
    // The object name prefixes the dataset's error messages.
    setObjectName(name);
}

Dataset::~Dataset()
{
    // The Field objects are owned here and recreated by rebuildFields.
    qDeleteAll(m_fields);
}

void Dataset::declareField(const FieldDef &def)
{
    m_declared.append(def);
    // While open, a new declaration is kept but only takes effect at the next rebuildFields, on
    // close or on the next adopt.
    if (!active())
        rebuildFields();
}

void Dataset::fetch(db::RowSink &sink)
{
    if (!m_connection)
        throw DatasetError(QStringLiteral("%1: nema veze sa bazom podataka").arg(objectName()));
    // The query streams its rows into the sink; nothing in the dataset changes here.
    m_connection->query(m_commandText, m_params, sink);
}

void Dataset::open()
{
    if (active())
        return;
    // The rows are loaded into a local vector, so a failing read leaves the dataset closed and
    // untouched.
    std::vector<ColumnStore> columns;
    Loader loader(columns);
    fetch(loader);
    adopt(std::move(columns), loader.rows);
}

void Dataset::adopt(std::vector<ColumnStore> columns, size_t rows)
{
    m_columns = std::move(columns);
    // Every loaded row starts live; rows removed later are flagged here, never taken out of the
    // stores.
    m_deleted.assign(rows, 0);
    m_liveRows = rows;
    // Bumping the generation tells gotoBookmark that store row numbers from before this load mean
    // nothing now.
    ++m_generation;
    rebuildFields();
    m_state = DatasetState::Browse;
    try {
        // A sort naming a column the new result lacks closes the dataset again before the error
        // goes up, so it is never left open without an order.
        m_sortKeys = parseSort(m_sort);
    } catch (...) {
        close();
        throw;
    }
    // A filter given while the dataset was closed that cannot be read is
    // dropped: the rows are shown unfiltered, and the reason is raised after.
    std::optional<DatasetError> filterError;
    // The old filter points into the columns just replaced, so it goes before a new one is built.
    m_filter.reset();
    if (m_filtered && !m_filterText.trimmed().isEmpty()) {
        try {
            m_filter = makeFilter(m_filterText);
        } catch (const DatasetError &error) {
            filterError = error;
            // The filter switch is turned off as well, so the filter text stays for later but
            // nothing is applied.
            m_filtered = false;
        }
    }
    // applyOrder rebuilds m_ordered and, through applyFilter, m_view; the current row and the bof
    // and eof flags are set from the result.
    applyOrder();
    m_current = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    emit stateChanged(m_state);
    emitReset();
    // Raised only after the signals, so listeners already see the unfiltered rows the error leaves
    // behind.
    if (filterError)
        throw *filterError;
}

std::unique_ptr<FilterExpression> Dataset::makeFilter(const QString &text) const
{
    // The expression resolves column names through this lambda, which returns pointers into
    // m_columns or nullptr for an unknown name, so a filter belongs to the columns in place when
    // it was built.
    return std::make_unique<FilterExpression>(text, [this](const QString &name) -> const ColumnStore * {
        const int c = columnIndex(name);
        return c < 0 ? nullptr : &m_columns[size_t(c)];
    });
}

void Dataset::close()
{
    closeKeepingSort();
    // After closing, the sort goes back to the index fields: index names "Sifra;Naziv" give the
    // sort "Sifra, Naziv", and sortChanged fires only when that differs.
    const QString ordered = indexSort();
    if (m_sort != ordered) {
        m_sort = ordered;
        emit sortChanged(m_sort);
    }
}

void Dataset::closeKeepingSort()
{
    // Unlike close, the sort text stays, so requery and reopen show the new rows in the same
    // order.
    if (!active())
        return;
    m_buffer.clear();
    m_original.clear();
    m_columns.clear();
    m_deleted.clear();
    m_ordered.clear();
    m_view.clear();
    m_liveRows = 0;
    m_current = -1;
    m_bof = m_eof = true;
    m_filter.reset();
    m_state = DatasetState::Inactive;
    // With no columns left, every declared field is recreated without a result column.
    rebuildFields();
    emit stateChanged(m_state);
    emitReset();
}

void Dataset::requery()
{
    checkActive();
    // A pending edit is posted first; if the post fails, the error stops the requery before
    // anything is read.
    checkBrowseMode();
    // The rows are read before the shown ones go: a read that fails (a server
    // that does not answer) leaves the list as it was.
    std::vector<ColumnStore> columns;
    Loader loader(columns);
    fetch(loader);
    // Only now, with the new rows in hand, are the shown ones dropped and the new ones adopted.
    closeKeepingSort();
    adopt(std::move(columns), loader.rows);
}

void Dataset::reopen(const db::Params &params)
{
    // No active check: a closed dataset simply opens with the new parameters.
    checkBrowseMode();
    closeKeepingSort();
    m_params = params;
    open();
}

QString Dataset::indexSort() const
{
    return keyFieldList().join(QStringLiteral(", "));
}

void Dataset::rebuildFields()
{
    qDeleteAll(m_fields);
    m_fields.clear();
    // Marks declarations already matched, so one declaration never serves two columns of the same
    // name.
    std::vector<bool> used(m_declared.size(), false);
    for (int c = 0; c < int(m_columns.size()); ++c) {
        const db::ColumnInfo &info = m_columns[size_t(c)].info();
        FieldDef def;
        bool declared = false;
        // The first unused Data declaration whose name matches the column, ignoring case, gives
        // the field's definition.
        for (qsizetype d = 0; d < m_declared.size(); ++d) {
            if (!used[size_t(d)] && m_declared[d].kind == FieldKind::Data
                && m_declared[d].name.compare(info.name, Qt::CaseInsensitive) == 0) {
                def = m_declared[d];
                used[size_t(d)] = true;
                declared = true;
                break;
            }
        }
        if (!declared) {
            def.name = info.name;
            def.type = fieldTypeOf(info);
            def.size = info.length;
        }
        // Result fields are appended in column order, so m_fields[c] belongs to column c; flagWord
        // and displayTextAt check column() == c before relying on that.
        m_fields.append(new Field(this, def, c));
    }
    // Declared fields without a result column (calculated ones, or all of them while closed).
    for (qsizetype d = 0; d < m_declared.size(); ++d) {
        if (!used[size_t(d)])
            m_fields.append(new Field(this, m_declared[d], -1));
    }
}

int Dataset::columnIndex(const QString &name) const
{
    // Linear search, first match, ignoring case; -1 when no column has the name.
    for (int c = 0; c < int(m_columns.size()); ++c) {
        if (m_columns[size_t(c)].info().name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

Field *Dataset::findField(const QString &name) const
{
    // Searches fields, not columns, so it also finds declared fields that have no result column.
    for (Field *field : m_fields) {
        if (field->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field;
    }
    return nullptr;
}

Field *Dataset::fieldByName(const QString &name) const
{
    if (Field *field = findField(name))
        return field;
    throw DatasetError(QStringLiteral("%1: polje '%2' ne postoji").arg(objectName(), name));
}

void Dataset::checkActive() const
{
    if (!active())
        throw DatasetError(QStringLiteral("%1: tabela nije otvorena").arg(objectName()));
}

void Dataset::checkBrowseMode()
{
    // A pending edit is posted rather than dropped; if post throws, the calling move or change
    // does not happen.
    if (isEditing())
        post();
}

void Dataset::setState(DatasetState state)
{
    // stateChanged fires only on a real change of state.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void Dataset::emitReset()
{
    // While controls are disabled the reset is only noted; enableControls emits reset and
    // currentChanged when the last disable is lifted.
    if (m_disabled > 0) {
        m_pendingReset = true;
        return;
    }
    emit reset();
    emit currentChanged(m_current);
}

int Dataset::recordCount() const
{
    return int(m_view.size());
}

qint64 Dataset::storeRowAt(int position) const
{
    // Maps a shown position to its store row, or -1 for any position outside the view, including
    // -1 for no current row.
    return position >= 0 && size_t(position) < m_view.size() ? qint64(m_view[size_t(position)]) : -1;
}

void Dataset::setCurrent(int position, bool notify)
{
    const int count = recordCount();
    // Clamps into the view: with 10 rows, 15 becomes 9 and -3 becomes 0; an empty view gives -1.
    const int target = count == 0 ? -1 : std::clamp(position, 0, count - 1);
    const bool moved = target != m_current;
    m_current = target;
    // Signals only on a real move and only while controls are enabled.
    if (notify && moved && m_disabled == 0)
        emit currentChanged(m_current);
}

void Dataset::first()
{
    checkActive();
    checkBrowseMode();
    setCurrent(0);
    m_bof = true;
    // eof stays false on the first row unless the view is empty.
    m_eof = m_view.empty();
}

void Dataset::last()
{
    checkActive();
    checkBrowseMode();
    setCurrent(recordCount() - 1);
    m_eof = true;
    m_bof = m_view.empty();
}

void Dataset::next()
{
    checkActive();
    checkBrowseMode();
    // On the last row nothing moves and only eof is set: with 3 rows and current 2, 2 + 1 >= 3.
    if (m_current + 1 >= recordCount()) {
        m_eof = true;
        return;
    }
    setCurrent(m_current + 1);
    m_bof = false;
    m_eof = false;
}

void Dataset::prior()
{
    checkActive();
    checkBrowseMode();
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    // On the first row nothing moves and only bof is set, mirroring next.
    setCurrent(m_current - 1);
    m_bof = false;
    m_eof = false;
}

void Dataset::moveTo(int position)
{
    checkActive();
    // Staying on the same position returns before checkBrowseMode, so an edit in progress is not
    // posted.
    if (position == m_current)
        return;
    checkBrowseMode();
    setCurrent(position);
    // bof and eof follow from the new position alone.
    m_bof = m_current <= 0;
    m_eof = m_current >= recordCount() - 1;
}

QVariant Dataset::currentValue(int column) const
{
    if (m_current < 0 || column < 0 || column >= int(m_columns.size()))
        return QVariant();
    // While editing, the buffer answers, so unposted changes are visible; QList::value gives an
    // invalid value past its end.
    if (isEditing())
        return m_buffer.value(column);
    return m_columns[size_t(column)].value(m_view[size_t(m_current)]);
}

void Dataset::setCurrentValue(int column, const QVariant &value)
{
    if (!isEditing())
        throw DatasetError(QStringLiteral("%1: podatak nije u stanju izmene ili unosa").arg(objectName()));
    const ColumnStore &store = m_columns[size_t(column)];
    // flagWord runs before coercion, so "Da" typed into a flag becomes 1 and then converts.
    QVariant coerced = store.coerce(flagWord(column, value));
    // An empty string clears a number or date column to NULL, but in a text column it is an empty
    // text.
    const bool empty = !value.isValid() || value.isNull()
                       || (value.typeId() == QMetaType::QString && value.toString().isEmpty()
                           && store.storage() != ColumnStore::Storage::Text);
    // A small number column holds what its server type holds: the embedded
    // file would keep 70000 as a year of birth that a server refuses.
    const bool outOfRange = store.info().type == db::ColumnType::SmallInt && coerced.isValid()
                            && (coerced.toLongLong() < -32768 || coerced.toLongLong() > 32767);
    // "abc" for an integer column throws; "" or an invalid value is stored as NULL.
    if ((!coerced.isValid() && !empty) || outOfRange)
        throw DatasetError(QStringLiteral("'%1' nije ispravna vrednost za polje '%2'").arg(value.toString(), store.info().name));
    if (store.info().type == db::ColumnType::Boolean && coerced.isValid())
        coerced = coerced.toLongLong() != 0;
    m_buffer[column] = coerced;
    // The column counts as touched even when the value is unchanged; postInsert sends only touched
    // columns.
    m_changed[size_t(column)] = true;
    if (m_disabled == 0)
        emit valueChanged(m_current, column);
}

QVariant Dataset::flagWord(int column, const QVariant &value) const
{
    // A flag shown as "Da"/"Ne" (or its field's own words) takes them for 1 and
    // 0; any other number column takes no words at all.
    if (value.typeId() != QMetaType::QString || column >= m_fields.size() || m_fields[column]->column() != column)
        return value;
    const Field *f = m_fields[column];
    if (f->dataType() != FieldType::Boolean && f->displayValues().isEmpty())
        return value;
    // The first word means 1 and the second 0: with display values "Yes;No", " yes " gives 1; only
    // two words are read, and any other text passes on unchanged to coercion.
    const QStringList words = (f->displayValues().isEmpty() ? QStringLiteral("Da;Ne") : f->displayValues()).split(u';');
    const QString typed = value.toString().trimmed();
    if (typed.compare(words.value(0), Qt::CaseInsensitive) == 0)
        return qint64(1);
    if (typed.compare(words.value(1), Qt::CaseInsensitive) == 0)
        return qint64(0);
    return value;
}

QVariant Dataset::valueAt(int position, int column) const
{
    if (position < 0 || size_t(position) >= m_view.size() || column < 0 || column >= int(m_columns.size()))
        return QVariant();
    // Only the row being edited answers from the buffer; every other position reads the store.
    if (isEditing() && position == m_current)
        return m_buffer.value(column);
    return m_columns[size_t(column)].value(m_view[size_t(position)]);
}

QString Dataset::displayTextAt(int position, int column) const
{
    const QVariant v = valueAt(position, column);
    if (!v.isValid())
        return QString();
    // A field formats the value only when it belongs to this column; otherwise plain toString.
    if (column < m_fields.size() && m_fields[column]->column() == column)
        return m_fields[column]->displayText(v);
    return v.toString();
}

bool Dataset::modified() const
{
    if (!isEditing())
        return false;
    for (int c = 0; c < m_buffer.size(); ++c) {
        // sameValue makes setting a field to the value it had not count as a change.
        if (!sameValue(m_buffer[c], m_original[c]))
            return true;
    }
    return false;
}

void Dataset::append()
{
    checkActive();
    checkBrowseMode();
    // A NULL row is appended to every store; its store row is the old length of m_deleted.
    for (ColumnStore &column : m_columns)
        column.appendNull();
    const auto row = uint32_t(m_deleted.size());
    m_deleted.push_back(0);
    ++m_liveRows;
    // The new row goes to the end of both lists whatever the sort or filter, and stays there until
    // the next applyOrder.
    m_ordered.push_back(row);
    m_view.push_back(row);
    // An all-invalid buffer: every column starts as NULL, and m_original matches it.
    m_buffer = QVariantList(int(m_columns.size()));
    m_original = m_buffer;
    m_changed.assign(m_columns.size(), false);
    m_current = recordCount() - 1;
    m_bof = m_eof = false;
    setState(DatasetState::Insert);
    if (m_disabled == 0) {
        emit rowInserted(m_current);
        emit currentChanged(m_current);
    }
}

void Dataset::edit()
{
    checkActive();
    if (isEditing())
        return;
    if (isEmpty()) {
        // On an empty list, editing starts an insert instead.
        append(); // editing an empty list starts a new row
        return;
    }
    m_buffer.clear();
    // The buffer is a snapshot of the current row; m_original keeps the same values as the
    // baseline for modified, postUpdate and takeStoredRow.
    for (int c = 0; c < int(m_columns.size()); ++c)
        m_buffer.append(m_columns[size_t(c)].value(m_view[size_t(m_current)]));
    m_original = m_buffer;
    m_changed.assign(m_columns.size(), false);
    setState(DatasetState::Edit);
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    const bool inserting = m_state == DatasetState::Insert;
    m_buffer.clear();
    m_original.clear();
    if (inserting) {
        // The appended row is the store's last one: take it away again.
        const uint32_t row = uint32_t(m_deleted.size() - 1);
        for (ColumnStore &column : m_columns)
            column.popBack();
        m_deleted.pop_back();
        --m_liveRows;
        m_ordered.erase(std::remove(m_ordered.begin(), m_ordered.end(), row), m_ordered.end());
        const auto it = std::find(m_view.begin(), m_view.end(), row);
        // The position is taken before the erase, for the rowRemoved signal.
        const int position = int(it - m_view.begin());
        if (it != m_view.end())
            m_view.erase(it);
        setState(DatasetState::Browse);
        // The current row moves up when the removed row was last.
        m_current = std::min(m_current, recordCount() - 1);
        if (m_disabled == 0) {
            emit rowRemoved(position);
            emit currentChanged(m_current);
        }
        return;
    }
    // Cancelling an edit only drops the buffer: the store still holds the row as it was.
    setState(DatasetState::Browse);
    if (m_disabled == 0)
        emit rowChanged(m_current);
}

QString Dataset::updateTable() const
{
    // An explicit table name wins; otherwise the first column's base table is the one written.
    if (!m_uniqueTable.isEmpty())
        return m_uniqueTable;
    return m_columns.empty() ? QString() : m_columns.front().info().baseTable;
}

QList<int> Dataset::tableColumns(const QString &table) const
{
    QList<int> result;
    for (int c = 0; c < int(m_columns.size()); ++c) {
        const db::ColumnInfo &info = m_columns[size_t(c)].info();
        // Only columns read straight from a table column take part, so computed expressions are
        // never written or used as keys.
        if (!info.baseColumn.isEmpty() && info.baseTable.compare(table, Qt::CaseInsensitive) == 0)
            result.append(c);
    }
    return result;
}

QList<int> Dataset::keyColumns(const QString &table, bool *primary) const
{
    const QList<int> columns = tableColumns(table);
    if (primary)
        *primary = false;
    QList<int> keys;
    // Each primary key column must be among the table's columns the statement reads.
    for (const QString &key : m_connection->primaryKey(table)) {
        int found = -1;
        for (const int c : columns) {
            if (m_columns[size_t(c)].info().baseColumn.compare(key, Qt::CaseInsensitive) == 0) {
                found = c;
                break;
            }
        }
        // If one is missing, or the table has no primary key, all the table's columns identify the
        // row and primary stays false.
        if (found < 0)
            return columns; // a key column the statement does not read: every column identifies the row
        keys.append(found);
    }
    if (keys.isEmpty())
        return columns;
    if (primary)
        *primary = true;
    return keys;
}

QString Dataset::sameAs(bool primary) const
{
    // A key column is never NULL: "=" lets the server use the key's index.
    // Other columns may be, and NULL must match NULL.
    if (primary)
        return QStringLiteral(" = ?");
    // On PostgreSQL "IS NOT DISTINCT FROM" matches NULL to NULL; other backends get "IS".
    return m_connection->backend() == db::Backend::PostgreSQL ? QStringLiteral(" IS NOT DISTINCT FROM ?") : QStringLiteral(" IS ?");
}

void Dataset::post()
{
    if (!isEditing())
        return;
    for (const Field *field : std::as_const(m_fields)) {
        // A required field that has a column and holds NULL stops the post before any statement is
        // sent.
        if (field->required() && field->column() >= 0 && !m_buffer.value(field->column()).isValid())
            throw DatasetError(QStringLiteral("Polje '%1' mora imati vrednost.").arg(field->displayLabel()));
    }
    if (!m_connection)
        throw DatasetError(QStringLiteral("%1: nema veze sa bazom podataka").arg(objectName()));
    checkLengths();
    if (m_state == DatasetState::Insert)
        postInsert();
    else
        postUpdate();

    // The store is written only after the statement went through; if execute throws, the buffer
    // and edit state remain, so the post can be tried again.
    const uint32_t row = m_view[size_t(m_current)];
    // The whole buffer goes into the store row, including columns that belong to no table and were
    // not sent.
    writeRow(row, m_buffer);
    m_buffer.clear();
    m_original.clear();
    setState(DatasetState::Browse);
    if (m_disabled == 0)
        emit rowChanged(m_current);
}

void Dataset::checkLengths() const
{
    // The embedded database would keep any length; the server refuses it. Both are told the same.
    for (int c = 0; c < int(m_columns.size()); ++c) {
        const int length = m_columns[size_t(c)].info().length;
        const QVariant &value = m_buffer[c];
        // Unchanged values are skipped, so an over-long text already stored does not block saving
        // other changes.
        if (length <= 0 || value.typeId() != QMetaType::QString || sameValue(value, m_original[c]))
            continue;
        const qsizetype count = characterCount(value.toString());
        // With a length of 10, a text of 11 characters, counted as code points, is refused.
        if (count > length) {
            const Field *f = c < m_fields.size() ? m_fields[c] : nullptr;
            throw DatasetError(QStringLiteral("Polje „%1“ prima najviše %2 znakova, a uneto je %3. Podatak nije snimljen.")
                                   .arg(f ? f->displayLabel() : m_columns[size_t(c)].info().name)
                                   .arg(length)
                                   .arg(count));
        }
    }
}

void Dataset::writeRow(uint32_t row, const QVariantList &values)
{
    // A missing value, past the end of the list, is written as NULL.
    for (int c = 0; c < int(m_columns.size()); ++c)
        m_columns[size_t(c)].setValue(row, values.value(c));
}

void Dataset::postInsert()
{
    const QString table = updateTable();
    if (table.isEmpty())
        throw DatasetError(QStringLiteral("%1: nije poznata tabela u koju se upisuje").arg(objectName()));
    QStringList names;
    QStringList marks;
    db::Params params;
    for (const int c : tableColumns(table)) {
        // Only columns touched and not NULL are sent, so the server's defaults fill the rest; with
        // none at all, DEFAULT VALUES is used.
        if (!m_changed[size_t(c)] || !m_buffer[c].isValid())
            continue;
        names << m_connection->quoteIdentifier(m_columns[size_t(c)].info().baseColumn);
        marks << QStringLiteral("?");
        params << parameterValue(m_buffer[c]);
    }
    const QString target = m_connection->quoteIdentifier(table);
    const QString sql = names.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target)
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(target, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    m_connection->execute(sql, params);
}

void Dataset::postUpdate()
{
    const QString table = updateTable();
    QList<int> changed;
    for (const int c : tableColumns(table)) {
        // Only columns whose value differs from the snapshot are set; the others are left to the
        // server as they are.
        if (!sameValue(m_buffer[c], m_original[c]))
            changed.append(c);
    }
    if (changed.isEmpty())
        return;
    QStringList sets;
    QStringList where;
    db::Params setParams;
    db::Params whereParams;
    for (const int c : changed) {
        sets << m_connection->quoteIdentifier(m_columns[size_t(c)].info().baseColumn) + QStringLiteral(" = ?");
        setParams << parameterValue(m_buffer[c]);
    }
    // The row as it was read: its key, and the old values of what changed, so a
    // row another workstation changed or removed in the meantime is not overwritten.
    bool primary = false;
    const QList<int> keys = keyColumns(table, &primary);
    // Key columns match their old values; changing Naziv from "A" to "B" on the row with id 7
    // gives UPDATE t SET Naziv = ? WHERE id = ? AND Naziv IS ? with B, 7 and A.
    for (const int c : keys) {
        where << m_connection->quoteIdentifier(m_columns[size_t(c)].info().baseColumn) + sameAs(primary);
        whereParams << parameterValue(m_original[c]);
    }
    for (const int c : changed) {
        // A key column already in the WHERE list is not repeated.
        if (keys.contains(c))
            continue;
        where << m_connection->quoteIdentifier(m_columns[size_t(c)].info().baseColumn) + sameAs(false);
        whereParams << parameterValue(m_original[c]);
    }
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(m_connection->quoteIdentifier(table), sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
    // The parameters follow the placeholders: the SET values first, then the WHERE values; no row
    // updated means the row changed or went elsewhere.
    if (m_connection->execute(sql, setParams + whereParams) == 0)
        throw DatasetError(kLostRow, sql, QLatin1String(DatasetError::kRowChangedElsewhere));
}

void Dataset::deleteRecord()
{
    checkActive();
    if (m_state == DatasetState::Insert) {
        // Deleting a row still being inserted only cancels it; nothing reaches the server.
        cancel();
        return;
    }
    // A pending edit is dropped, not posted, and the row is identified by the values in the store.
    cancel();
    if (isEmpty())
        throw DatasetError(QStringLiteral("%1: nema podatka za brisanje").arg(objectName()));
    const QString table = updateTable();
    const uint32_t row = m_view[size_t(m_current)];
    QStringList where;
    db::Params params;
    bool primary = false;
    for (const int c : keyColumns(table, &primary)) {
        where << m_connection->quoteIdentifier(m_columns[size_t(c)].info().baseColumn) + sameAs(primary);
        params << parameterValue(m_columns[size_t(c)].value(row));
    }
    // No columns from the table means there is nothing to say which row to delete.
    if (where.isEmpty())
        throw DatasetError(QStringLiteral("%1: nije poznata tabela iz koje se briše").arg(objectName()));
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_connection->quoteIdentifier(table), where.join(QStringLiteral(" AND ")));
    if (m_connection->execute(sql, params) == 0)
        throw DatasetError(QStringLiteral("Podatak nije obrisan: u međuvremenu ga je izmenila ili obrisala druga radna stanica. "
                                          "Osvežite spisak (F5)."),
                           sql, QLatin1String(DatasetError::kRowChangedElsewhere));
    // The row is flagged and taken out of the view; the stores keep it, so store row numbers stay
    // valid.
    removeStoreRowFromView(row);
}

QList<int> Dataset::takeStoredRow()
{
    if (m_state != DatasetState::Edit)
        throw DatasetError(QStringLiteral("%1: podatak nije u stanju izmene").arg(objectName()));
    const QString table = updateTable();
    bool primary = false;
    const QList<int> keys = keyColumns(table, &primary);
    const QList<int> columns = tableColumns(table);
    // Without columns of the written table, there is nothing to read back.
    if (keys.isEmpty() || columns.isEmpty())
        throw DatasetError(QStringLiteral("%1: nije poznata tabela iz koje se čita").arg(objectName()));
    QStringList names;
    for (const int c : columns)
        names << m_connection->quoteIdentifier(m_columns[size_t(c)].info().baseColumn);
    QStringList where;
    db::Params params;
    for (const int c : keys) {
        where << m_connection->quoteIdentifier(m_columns[size_t(c)].info().baseColumn) + sameAs(primary);
        // The row is found by its key as it was when the edit began.
        params << parameterValue(m_original[c]);
    }
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                            .arg(names.join(QStringLiteral(", ")), m_connection->quoteIdentifier(table), where.join(QStringLiteral(" AND ")));
    const QList<QVariantList> rows = m_connection->selectRows(sql, params);
    if (rows.isEmpty())
        throw DatasetError(QStringLiteral("Podatak je u međuvremenu obrisala druga radna stanica, pa ne može da se izmeni. "
                                          "Odustanite od izmene i osvežite spisak (F5)."),
                           sql, QLatin1String(DatasetError::kRowChangedElsewhere));
    // For each table column: changed here means buffer differs from snapshot; a conflict is when
    // the server's value also differs from both, so with snapshot "A", ours "B" and server "C" the
    // column is returned, while server "B" is not a conflict.
    const QVariantList &stored = rows.first();
    QList<int> both;
    const uint32_t row = m_view[size_t(m_current)];
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const int c = columns[i];
        const ColumnStore &store = m_columns[size_t(c)];
        // The server's value is converted and flags normalized as setCurrentValue does, so
        // sameValue compares like with like.
        QVariant theirs = store.coerce(stored.value(i));
        if (store.info().type == db::ColumnType::Boolean && theirs.isValid())
            theirs = theirs.toLongLong() != 0;
        const bool changedHere = !sameValue(m_buffer[c], m_original[c]);
        if (changedHere && !sameValue(theirs, m_original[c]) && !sameValue(theirs, m_buffer[c]))
            both << c;
        if (!changedHere)
            m_buffer[c] = theirs;
        m_original[c] = theirs;
        m_columns[size_t(c)].setValue(row, theirs); // what the grid shows after a cancel
    }
    if (m_disabled == 0)
        emit rowChanged(m_current);
    return both;
}

QVariant Dataset::originalValue(int column) const
{
    // Outside an edit there is no snapshot, so the answer is invalid.
    return isEditing() ? m_original.value(column) : QVariant();
}

void Dataset::removeStoreRowFromView(uint32_t row)
{
    // The row must be in both m_ordered and m_view; both lists hold each store row at most once.
    m_deleted[row] = 1;
    --m_liveRows;
    m_ordered.erase(std::find(m_ordered.begin(), m_ordered.end(), row));
    const auto it = std::find(m_view.begin(), m_view.end(), row);
    const int position = int(it - m_view.begin());
    m_view.erase(it);
    // The current row moves up when the removed row was last.
    m_current = std::min(m_current, recordCount() - 1);
    if (m_disabled == 0) {
        emit rowRemoved(position);
        emit currentChanged(m_current);
    }
}

QStringList Dataset::keyFieldList() const
{
    QStringList names;
    // Semicolon-separated names, trimmed, with empty parts skipped.
    for (const QString &name : m_indexFieldNames.split(u';', Qt::SkipEmptyParts))
        names << name.trimmed();
    return names;
}

Bookmark Dataset::bookmark() const
{
    Bookmark b;
    // A bookmark keeps the store row and generation for a fast return, plus the index field values
    // for finding the row again after a new load.
    b.row = storeRowAt(m_current);
    b.generation = m_generation;
    if (b.row >= 0) {
        for (const QString &name : keyFieldList()) {
            const int c = columnIndex(name);
            // An index field without a column contributes an invalid value.
            b.keyValues.append(c < 0 ? QVariant() : m_columns[size_t(c)].value(size_t(b.row)));
        }
    }
    return b;
}

bool Dataset::gotoBookmark(const Bookmark &b)
{
    checkActive();
    if (!b.isValid())
        return false;
    // Same load, row not removed, and still shown: the store row is enough; a filter may hide it,
    // in which case the key search below runs.
    if (b.generation == m_generation && size_t(b.row) < m_deleted.size() && !m_deleted[size_t(b.row)]) {
        const auto it = std::find(m_view.begin(), m_view.end(), uint32_t(b.row));
        if (it != m_view.end()) {
            moveTo(int(it - m_view.begin()));
            return true;
        }
    }
    // After a requery the row is found again by its key.
    const QStringList keys = keyFieldList();
    if (keys.isEmpty() || keys.size() != b.keyValues.size())
        return false;
    // Options 0: an exact, case-sensitive match on every index field, the first in shown order.
    return locate(keys.join(u';'), b.keyValues, 0);
}

template <class Grade>
bool Dataset::moveToBestMatch(Grade &&grade, uint8_t top)
{
    // The rows shown are tried in their order, and the first of the top grade
    // ends the search: all of them when that is the store's order (give or
    // take a row inserted since), else the first few thousand, where a hit
    // typed into a sorted grid usually is.
    const size_t head = m_shownInStoreOrder ? m_view.size() : std::min(m_view.size(), size_t(4096));
    size_t best = 0;
    uint8_t bestGrade = 0;
    for (size_t pos = 0; pos < head; ++pos) {
        const uint8_t g = grade(m_view[pos]);
        if (g == top) {
            moveTo(int(pos));
            return true;
        }
        // A strict comparison keeps the earliest position among rows of the same grade.
        if (g > bestGrade) {
            bestGrade = g;
            best = pos;
        }
    }
    // When the whole view was scanned, the best grade's first position wins, or nothing matched.
    if (head == m_view.size()) {
        if (bestGrade == 0)
            return false;
        moveTo(int(best));
        return true;
    }
    // A sorted order beyond that: all rows shown are graded in store order,
    // where their data lies in sequence, and the order shown decides which
    // best match is first.
    std::vector<uint8_t> grades(m_deleted.size(), 0);
    constexpr uint8_t kShown = 0xFF;
    // When every live row is shown, the marks come from a sequential pass over m_deleted instead
    // of scattered writes through the view.
    if (m_view.size() == m_liveRows) {
        for (uint32_t row = 0; row < m_deleted.size(); ++row)
            grades[row] = m_deleted[row] ? 0 : kShown;
    } else {
        for (const uint32_t row : m_view)
            grades[row] = kShown;
    }
    // Graded in store order, where column data lies in sequence; bestGrade still holds the best
    // seen in the first pass.
    for (uint32_t row = 0; row < m_deleted.size(); ++row) {
        if (grades[row] == kShown) {
            grades[row] = grade(row);
            bestGrade = std::max(bestGrade, grades[row]);
        }
    }
    if (bestGrade == 0)
        return false;
    // The first shown position with the best grade wins, as in the first pass.
    for (size_t pos = 0; pos < m_view.size(); ++pos) {
        if (grades[m_view[pos]] == bestGrade) {
            moveTo(int(pos));
            return true;
        }
    }
    return false;
}

bool Dataset::locate(const QString &fields, const QVariantList &values, LocateOptions options)
{
    checkActive();
    std::vector<int> columns;
    for (const QString &name : fields.split(u';', Qt::SkipEmptyParts)) {
        // Each name is trimmed; an unknown name throws before anything moves.
        const int c = columnIndex(name.trimmed());
        if (c < 0)
            throw DatasetError(QStringLiteral("%1: polje '%2' ne postoji").arg(objectName(), name));
        columns.push_back(c);
    }
    if (columns.empty() || int(columns.size()) != values.size())
        throw DatasetError(QStringLiteral("%1: pretraga traži po jednu vrednost za svako polje").arg(objectName()));
    // Checked only after the arguments, so a call with bad arguments does not post a pending edit.
    checkBrowseMode();

    const bool partial = options & loPartialKey;
    const bool fold = options & loCaseInsensitive;
    // What a text is compared with; "%" in front looks anywhere in it.
    struct Needle {
        bool anywhere = false;
        std::string key;   // folded when the search folds
        std::string loose; // the key without diacritics, in Latin
    };
    const auto needle = [&](const QVariant &value) {
        QString text = value.toString();
        // "%" means anywhere only in a partial search: "%ić" then looks for "ić" in any place;
        // without partial it is part of the text.
        const bool anywhere = partial && text.startsWith(u'%');
        if (anywhere)
            text.remove(0, 1);
        const std::string typed = text.toStdString();
        return Needle{anywhere, fold ? folded(typed) : typed, fold ? loose(typed) : std::string()};
    };
    const auto matches = [partial](std::string_view value, const std::string &key, bool anywhere) {
        // Key "pet": anywhere matches "spet", partial matches "petar" by bytes at the start, and
        // otherwise only "pet" itself.
        return anywhere  ? value.find(key) != std::string_view::npos
               : partial ? value.size() >= key.size() && std::memcmp(value.data(), key.data(), key.size()) == 0
                         : value == key;
    };
    // One scratch buffer for folding, reused for every row.
    std::string buffer;

    // One text column, the usual search.
    if (columns.size() == 1 && m_columns[size_t(columns[0])].storage() == ColumnStore::Storage::Text && values[0].isValid()
        && !values[0].isNull()) {
        const ColumnStore &store = m_columns[size_t(columns[0])];
        const Needle n = needle(values[0]);
        // Nothing as typed: the same without diacritics and in either script,
        // so "djordjevic" or "ђорђевић" finds "Đorđević". Both are looked for
        // in one scan; a loose match counts only when no row matched as typed.
        const bool sameKeys = n.loose == n.key;
        // When the key is its own loose form, a text that matches as typed
        // matches loosely too (a "j" after a "d" aside, which the loose form
        // leaves out): the loose form alone sorts out most texts.
        const bool looseFirst = fold && sameKeys && !n.key.empty() && n.key[0] != 'j';
        const bool prefix = partial && !n.anywhere;
        // For a prefix search, folding can stop once enough bytes exist to compare the key.
        const size_t compared = prefix ? n.key.size() : std::string_view::npos;       // a prefix folds alone
        const size_t looseCompared = prefix ? n.loose.size() : std::string_view::npos;
        // Captured by reference, it stays set for the rest of the search, across both passes of
        // moveToBestMatch.
        bool matchedAsTyped = false;
        return moveToBestMatch([&](uint32_t row) -> uint8_t {
            // NULL never matches.
            if (store.isNull(row))
                return 0;
            const std::string_view t = store.text(row);
            // Without folding, only an exact byte match counts, and it is top grade.
            if (!fold)
                return matches(t, n.key, n.anywhere) ? 2 : 0;
            if (looseFirst) {
                // mayBeginWith is a quick rejection before any folding; a row that fails the loose
                // comparison here cannot match as typed either.
                if ((prefix && !mayBeginWith(t, n.key)) || !matches(store.looseText(row, buffer, compared), n.key, n.anywhere))
                    return 0;
                // A loose match counts as typed when the text folds as its loose form or the
                // folded text also matches; otherwise grade 1.
                return foldsAsLoose(t) || matches(store.foldedText(row, buffer, compared), n.key, n.anywhere) ? 2 : 1;
            }
            if ((!prefix || mayBeginWith(t, n.key)) && matches(store.foldedText(row, buffer, compared), n.key, n.anywhere)) {
                matchedAsTyped = true;
                return 2;
            }
            // The loose comparison is skipped once a row matched as typed, since a grade 2 already
            // beats every grade 1, and also when it would only repeat the failed comparison.
            if (matchedAsTyped || (sameKeys && foldsAsLoose(t)) || (prefix && !mayBeginWith(t, n.loose)))
                return 0;
            // A loose match alone is grade 1, below any row matched as typed.
            return matches(store.looseText(row, buffer, looseCompared), n.loose, n.anywhere) ? 1 : 0;
        }, 2);
    }

    // Several columns (a key after a requery, for one): each value is made
    // ready once, then compared in every row.
    struct Criterion {
        const ColumnStore *store = nullptr;
        bool null = false;   // the column must be NULL
        bool never = false;  // a value the column cannot hold: no row matches
        Needle text;
        double real = 0;
        qint64 integer = 0;
    };
    std::vector<Criterion> criteria;
    for (size_t i = 0; i < columns.size(); ++i) {
        Criterion c;
        c.store = &m_columns[size_t(columns[i])];
        const QVariant &wanted = values[qsizetype(i)];
        // An invalid or null value asks for NULL in that column.
        if (!wanted.isValid() || wanted.isNull()) {
            c.null = true;
        } else if (c.store->storage() == ColumnStore::Storage::Text) {
            c.text = needle(wanted);
        } else {
            // Flag words become numbers first; dates become stored milliseconds so they compare
            // with the integers the column holds.
            const QVariant v = c.store->coerce(flagWord(columns[i], wanted));
            c.never = !v.isValid();
            if (c.store->storage() == ColumnStore::Storage::Real)
                c.real = v.toDouble();
            else
                c.integer = c.store->info().type == db::ColumnType::DateTime ? db::toStoredMsecs(v.toDateTime()) : v.toLongLong();
        }
        // A value the column cannot hold means no row can match; the search ends without moving.
        if (c.never)
            return false;
        criteria.push_back(std::move(c));
    }
    return moveToBestMatch([&](uint32_t row) -> uint8_t {
        for (const Criterion &c : criteria) {
            // NULL-ness must agree both ways: a NULL row fails a value, and a value fails a NULL
            // criterion.
            if (c.store->isNull(row) != c.null)
                return 0;
            if (c.null)
                continue;
            switch (c.store->storage()) {
            case ColumnStore::Storage::Text:
                // With folding, the row's folded text is compared with the needle's folded key.
                if (!matches(fold ? c.store->foldedText(row, buffer) : c.store->text(row), c.text.key, c.text.anywhere))
                    return 0;
                break;
            case ColumnStore::Storage::Real:
                if (c.store->real(row) != c.real)
                    return 0;
                break;
            case ColumnStore::Storage::Integer:
                if (c.store->integer(row) != c.integer)
                    return 0;
                break;
            }
        }
        // Every criterion held; 1 is the top grade here, so the first match in shown order wins.
        return 1;
    }, 1);
}

std::vector<Dataset::SortKey> Dataset::parseSort(const QString &sort) const
{
    std::vector<SortKey> keys;
    // "Naziv DESC, [Datum rodjenja]" gives Naziv descending and "Datum rodjenja" ascending.
    for (const QString &part : sort.split(u',', Qt::SkipEmptyParts)) {
        QStringList words = part.trimmed().split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        bool descending = false;
        // A direction is read only after a name, so a lone word "Desc" is taken as a column name.
        if (words.size() > 1) {
            const QString direction = words.last().toUpper();
            if (direction == QLatin1String("DESC") || direction == QLatin1String("ASC")) {
                descending = direction == QLatin1String("DESC");
                words.removeLast();
            }
        }
        QString name = words.join(u' ');
        if (name.startsWith(u'[') && name.endsWith(u']'))
            name = name.mid(1, name.size() - 2);
        const int c = columnIndex(name);
        // An unknown column throws, so callers can parse before changing anything.
        if (c < 0)
            throw DatasetError(QStringLiteral("%1: ne može se sortirati po polju '%2'").arg(objectName(), name));
        keys.push_back({c, descending});
    }
    return keys;
}

bool Dataset::lessThan(uint32_t a, uint32_t b) const
{
    for (const SortKey &key : m_sortKeys) {
        const ColumnStore &store = m_columns[size_t(key.column)];
        const bool nullA = store.isNull(a);
        const bool nullB = store.isNull(b);
        int order = 0;
        if (nullA || nullB) {
            // NULL sorts below every value; descending reverses that too, putting NULLs last.
            order = nullA == nullB ? 0 : nullA ? -1 : 1; // NULL first when ascending
        } else {
            switch (store.storage()) {
            case ColumnStore::Storage::Integer: {
                const qint64 x = store.integer(a), y = store.integer(b);
                order = x < y ? -1 : x > y ? 1 : 0;
                break;
            }
            case ColumnStore::Storage::Real: {
                const double x = store.real(a), y = store.real(b);
                order = x < y ? -1 : x > y ? 1 : 0;
                break;
            }
            case ColumnStore::Storage::Text: {
                // Text compares precomputed collation ranks rather than strings.
                const uint32_t x = store.sortRank(a), y = store.sortRank(b);
                order = x < y ? -1 : x > y ? 1 : 0;
                break;
            }
            }
        }
        if (order != 0)
            return key.descending ? order > 0 : order < 0;
    }
    // A full tie is not "less"; with stable_sort equal rows keep store order.
    return false;
}

void Dataset::applyFilter()
{
    if (!m_filter) {
        m_view = m_ordered;
        return;
    }
    // Evaluated in store order, where the column data lies in sequence; the
    // sorted order then only looks the answers up.
    std::vector<uint8_t> passes(m_deleted.size(), 0);
    for (uint32_t row = 0; row < m_deleted.size(); ++row)
        passes[row] = !m_deleted[row] && m_filter->matches(row);
    m_view.clear();
    // m_view keeps the order of m_ordered, minus rows the filter refuses.
    for (const uint32_t row : m_ordered) {
        if (passes[row])
            m_view.push_back(row);
    }
}

void Dataset::applyOrder()
{
    // Rebuilt from m_deleted, so rows removed since are dropped and appended rows take their
    // sorted place.
    m_ordered.clear();
    m_ordered.reserve(m_liveRows);
    for (uint32_t row = 0; row < m_deleted.size(); ++row) {
        if (!m_deleted[row])
            m_ordered.push_back(row);
    }
    if (!m_sortKeys.empty()) {
        // Build the caches before sorting, outside the comparisons.
        for (const SortKey &key : m_sortKeys) {
            // sortRank(0) builds a text column's ranks once, so the lazy build never runs inside
            // the comparator; row 0 exists only when rows do.
            if (m_columns[size_t(key.column)].storage() == ColumnStore::Storage::Text && !m_ordered.empty())
                m_columns[size_t(key.column)].sortRank(0);
        }
        std::stable_sort(m_ordered.begin(), m_ordered.end(), [this](uint32_t a, uint32_t b) { return lessThan(a, b); });
    }
    // When the result is still in store order, moveToBestMatch can scan the whole view in one
    // pass.
    m_shownInStoreOrder = std::is_sorted(m_ordered.begin(), m_ordered.end()); // as a sort by the key often leaves it
    applyFilter();
}

void Dataset::setSort(const QString &sort)
{
    if (!active()) {
        // While closed, the text is only kept and is parsed at the next adopt.
        if (m_sort != sort.trimmed()) {
            m_sort = sort.trimmed();
            emit sortChanged(m_sort);
        }
        return;
    }
    std::vector<SortKey> keys = parseSort(sort); // throws before anything changes
    checkBrowseMode();
    // The current store row is remembered and found again at its new position, or the first row
    // when it is gone.
    const qint64 row = storeRowAt(m_current);
    const bool changed = m_sort != sort.trimmed();
    m_sort = sort.trimmed();
    m_sortKeys = std::move(keys);
    applyOrder();
    const auto it = std::find(m_view.begin(), m_view.end(), uint32_t(row));
    m_current = it == m_view.end() ? (m_view.empty() ? -1 : 0) : int(it - m_view.begin());
    emitReset();
    if (changed)
        emit sortChanged(m_sort);
}

void Dataset::setIndexFieldNames(const QString &names)
{
    QStringList parts;
    for (const QString &name : names.split(u';', Qt::SkipEmptyParts))
        parts << name.trimmed();
    // setSort may throw; the index names change only after the sort succeeded, so "a; b" yields
    // sort "a, b" and names "a;b".
    setSort(parts.join(QStringLiteral(", ")));
    m_indexFieldNames = parts.join(u';');
}

void Dataset::setFilter(const QString &filter)
{
    // While closed or unfiltered, the text is only stored, for adopt or setFiltered to apply.
    if (!active() || !m_filtered) {
        m_filterText = filter;
        return;
    }
    // A filter that cannot be read leaves the one in force, and the rows shown.
    const QString previous = m_filterText;
    m_filterText = filter;
    try {
        setFiltered(true);
    } catch (...) {
        // The previous text comes back, so filter text and rows shown still agree.
        m_filterText = previous;
        throw;
    }
}

void Dataset::setFiltered(bool filtered)
{
    if (!active()) {
        m_filtered = filtered;
        return;
    }
    std::unique_ptr<FilterExpression> expression;
    // Built before anything changes, so a filter that cannot be read throws with the dataset
    // untouched; empty text means no filter even when filtered is set.
    if (filtered && !m_filterText.trimmed().isEmpty())
        expression = makeFilter(m_filterText);
    checkBrowseMode();
    const qint64 row = storeRowAt(m_current);
    m_filtered = filtered;
    m_filter = std::move(expression);
    applyFilter(); // the order stays
    // The current row stays current while the filter lets it through.
    const auto it = std::find(m_view.begin(), m_view.end(), uint32_t(row));
    // The current row stays current if it passes; otherwise the first row, or -1 when nothing
    // passes.
    m_current = m_view.empty() ? -1 : it == m_view.end() ? 0 : int(it - m_view.begin());
    m_bof = m_current <= 0;
    m_eof = m_view.empty() || m_current == recordCount() - 1;
    emitReset();
}

void Dataset::disableControls()
{
    // A nesting counter: each disable needs its own enable.
    ++m_disabled;
}

void Dataset::enableControls()
{
    // An enable with no disable is ignored; only the last enable emits, and it emits a reset
    // unconditionally.
    if (m_disabled == 0 || --m_disabled > 0)
        return;
    m_pendingReset = false;
    emit reset();
    emit currentChanged(m_current);
}

size_t Dataset::memoryBytes() const
{
    // m_deleted is counted at one byte per slot, the two position lists at four bytes each, and
    // each column reports its own.
    size_t bytes = m_deleted.capacity() + (m_ordered.capacity() + m_view.capacity()) * sizeof(uint32_t);
    for (const ColumnStore &column : m_columns)
        bytes += column.memoryBytes();
    return bytes;
}

} // namespace velmora::data

/*
 * Ties a detail dataset to a master dataset. The detail runs the given SQL with the current values
 * of the master fields as parameters, and refreshes when the master's current row, rows, state or
 * contents change. The constructor swaps in the SQL and keeps the detail's previous command text
 * and params. The destructor restores them only if the detail still runs this link's SQL. refresh
 * remembers the last values it loaded, so repeated master signals for the same row do not reopen
 * the detail.
 */
#include "DetailLink.h"

#include "app/ErrorHandler.h"
#include "platform/dataset/Dataset.h"

namespace velmora {

DetailLink::DetailLink(data::Dataset *detail, data::Dataset *master, const QString &sql, const QStringList &masterFields,
                       QObject *parent)
    : QObject(parent)
    , m_detail(detail)
    , m_master(master)
    , m_masterFields(masterFields)
    , m_sql(sql)
    , m_savedSql(detail->commandText())
    , m_savedParams(detail->params())
{
    detail->close();
    detail->setCommandText(sql);
    const auto follow = guarded(parent, [this] { refresh(); });
    connect(master, &data::Dataset::currentChanged, this, follow);
    connect(master, &data::Dataset::reset, this, follow);
    connect(master, &data::Dataset::rowChanged, this, follow);
    connect(master, &data::Dataset::stateChanged, this, follow);
}

DetailLink::~DetailLink()
{
    // When someone else has since changed the detail's SQL, the detail is left as it is.
    if (!m_detail || m_detail->commandText() != m_sql)
        return;
    m_detail->close();
    m_detail->setCommandText(m_savedSql);
    m_detail->setParams(m_savedParams);
}

std::optional<db::Params> DetailLink::masterValues() const
{
    // No values while the master is missing, closed or empty, or inserting a new row.
    if (!m_master || !m_master->active() || m_master->isEmpty() || m_master->state() == data::DatasetState::Insert)
        return std::nullopt;
    db::Params values;
    for (const QString &name : m_masterFields) {
        const QVariant value = m_master->fieldByName(name)->value();
        if (!value.isValid())
            return std::nullopt;
        // Values follow the order of masterFields, matching the ? marks in the SQL.
        values << value;
    }
    return values;
}

void DetailLink::refresh()
{
    if (!m_detail)
        return;
    const std::optional<db::Params> values = masterValues();
    if (!values) {
        // Forgetting the values makes the same master row load again later.
        m_loaded.reset();
        m_failed = false;
        m_detail->close();
        return;
    }
    if (m_loaded == values && m_detail->commandText() == m_sql && (m_detail->active() || m_failed))
        return; // shown already, or refused already: one report per master row
    m_loaded = values;
    // m_failed is cleared only when reopen returns. If it throws, the same values are not retried
    // until the master row changes.
    m_failed = true;
    m_detail->setCommandText(m_sql);
    m_detail->reopen(*values);
    m_failed = false;
}

} // namespace velmora

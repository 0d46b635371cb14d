#pragma once

#include "platform/db/Types.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>

namespace velmora {

namespace data {
class Dataset;
}

// A detail dataset that follows its master: the values of the master's
// current row in the named fields are bound to the detail statement's "?"
// marks, and the detail is opened again whenever they change, however the
// master moved (keys, mouse, toolbar, locate, filter, sort, refresh, insert,
// delete). A master without a saved current row closes the detail, and so
// the details of the detail. The detail keeps its sort and filter.
class DetailLink : public QObject {
    Q_OBJECT
public:
    DetailLink(data::Dataset *detail, data::Dataset *master, const QString &sql, const QStringList &masterFields,
               QObject *parent = nullptr);
    // The detail gets its own statement back: other windows use it unlinked.
    ~DetailLink() override;

    data::Dataset *detail() const { return m_detail; }
    data::Dataset *master() const { return m_master; }
    // Opens the detail for the master's current row, or closes it; nothing
    // happens when it already shows that row's details.
    void refresh();

private:
    // The master row's values, when there is a saved current row.
    std::optional<db::Params> masterValues() const;

    QPointer<data::Dataset> m_detail;
    QPointer<data::Dataset> m_master;
    QStringList m_masterFields;
    QString m_sql;
    QString m_savedSql;
    db::Params m_savedParams;
    std::optional<db::Params> m_loaded; // the master values the detail was opened for
    bool m_failed = false;              // and opening it for them failed
};

} // namespace velmora

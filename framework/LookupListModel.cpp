/*
 * Serves a lookup list box from a catalogue dataset. setSource binds the dataset, key field and
 * list fields, and connects each change signal of the dataset to reload. reload resets the model
 * and turns the field names into column numbers. data reads each cell from the dataset when the
 * view asks for it, joining several list columns into one text. rowOfKey answers key searches from
 * a hash that is built lazily after each reload.
 */
#include "LookupListModel.h"

#include "platform/dataset/Dataset.h"

namespace velmora {

LookupListModel::LookupListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void LookupListModel::setSource(data::Dataset *dataset, const QString &keyField, const QStringList &listFields)
{
    // Only connections aimed at this model are cut, so other listeners of the old dataset keep
    // theirs.
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    m_keyField = keyField;
    m_listFields = listFields;
    if (dataset) {
        // A picker may add or remove catalogue rows while the dialog is open.
        connect(dataset, &data::Dataset::reset, this, &LookupListModel::reload);
        connect(dataset, &data::Dataset::stateChanged, this, &LookupListModel::reload);
        connect(dataset, &data::Dataset::rowInserted, this, &LookupListModel::reload);
        connect(dataset, &data::Dataset::rowRemoved, this, &LookupListModel::reload);
        connect(dataset, &data::Dataset::rowChanged, this, &LookupListModel::reload);
    }
    reload();
}

void LookupListModel::reload()
{
    beginResetModel();
    // The key hash describes the old rows; emptying it makes rowOfKey rebuild it on the next
    // search.
    m_rowOfKey.clear();
    m_columns.clear();
    m_keyColumn = -1;
    m_rows = 0;
    // A row being typed in a picker is not an entry of the list yet.
    if (m_dataset && m_dataset->active() && !m_dataset->isEditing()) {
        if (const data::Field *key = m_dataset->findField(m_keyField))
            m_keyColumn = key->column();
        for (const QString &name : std::as_const(m_listFields)) {
            if (const data::Field *field = m_dataset->findField(name))
                m_columns << field->column();
        }
        // Without a key column or any found list column the list stays empty, so data is never
        // asked for a row that would read column -1 or the first of no columns.
        if (m_keyColumn >= 0 && !m_columns.isEmpty())
            m_rows = m_dataset->recordCount();
    }
    endResetModel();
}

int LookupListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant LookupListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || !m_dataset)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        // With a single column its text is returned as it is, even when empty.
        if (m_columns.size() == 1)
            return m_dataset->displayTextAt(index.row(), m_columns.first());
        // An empty column leaves no bare separators behind.
        QStringList parts;
        for (const int c : m_columns) {
            // For example, the texts "Ab", "" and "Cd" give "Ab  |  Cd".
            if (QString text = m_dataset->displayTextAt(index.row(), c); !text.isEmpty())
                parts << std::move(text);
        }
        return parts.join(QStringLiteral("  |  "));
    }
    case KeyRole:
        return m_dataset->valueAt(index.row(), m_keyColumn);
    case FirstColumnRole:
        return m_dataset->displayTextAt(index.row(), m_columns.first());
    default:
        return {};
    }
}

int LookupListModel::rowOfKey(const QVariant &key) const
{
    bool ok = false;
    // Keys are compared as 64-bit integers: a value that does not convert gives -1, and so does an
    // empty list.
    const qint64 wanted = key.toLongLong(&ok);
    if (!ok || m_rows == 0)
        return -1;
    if (m_rowOfKey.isEmpty()) {
        m_rowOfKey.reserve(m_rows);
        for (int row = 0; row < m_rows; ++row)
            m_rowOfKey.insert(m_dataset->valueAt(row, m_keyColumn).toLongLong(), row);
    }
    return m_rowOfKey.value(wanted, -1);
}

} // namespace velmora

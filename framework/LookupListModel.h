#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QStringList>

namespace velmora {

namespace data {
class Dataset;
}

// The entries of a lookup's list, read from the catalogue's dataset as the
// list box asks for them: a catalogue of thousands of rows costs nothing
// until its list is opened. Several list columns show as "A  |  B".
class LookupListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole, FirstColumnRole };

    explicit LookupListModel(QObject *parent = nullptr);

    void setSource(data::Dataset *dataset, const QString &keyField, const QStringList &listFields);
    data::Dataset *dataset() const { return m_dataset; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The row whose key equals the value; -1 when there is none.
    int rowOfKey(const QVariant &key) const;

private:
    void reload();

    QPointer<data::Dataset> m_dataset;
    QString m_keyField;
    QStringList m_listFields;
    int m_keyColumn = -1;
    QList<int> m_columns;
    int m_rows = 0;
    mutable QHash<qint64, int> m_rowOfKey; // built on the first look-up after a reload
};

} // namespace velmora

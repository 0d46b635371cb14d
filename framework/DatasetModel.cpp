/*
 * Presents a dataset as a flat table for Qt views. rebuild maps each grid column's field name to a
 * dataset column index, or -1, and takes the record count. setDataset wires the dataset's signals:
 * a reset triggers rebuild, row and value changes become dataChanged on the matching cells, and
 * single inserts or removals adjust the stored row count between begin and end calls. data and
 * headerData read the dataset cell by cell through that mapping. Title colours and weights are
 * kept per grid column in two hashes, apart from the columns themselves.
 */
#include "DatasetModel.h"

#include "platform/dataset/Dataset.h"

#include <QFont>

namespace velmora {

DatasetModel::DatasetModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void DatasetModel::setDataset(data::Dataset *dataset)
{
    // Every connection from the old dataset to this model is dropped first, so its later signals
    // cannot touch the rows of the new one.
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    if (dataset) {
        connect(dataset, &data::Dataset::reset, this, &DatasetModel::rebuild);
        connect(dataset, &data::Dataset::rowChanged, this, [this](int row) {
            // The row is checked against the model's own count, not the dataset's, so a row the
            // view has not been told of is ignored; with no columns there is no cell range to
            // report.
            if (row >= 0 && row < m_rowCount && columnCount() > 0)
                emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        });
        connect(dataset, &data::Dataset::valueChanged, this, [this](int row, int datasetColumn) {
            // Several grid columns can show the same dataset column, so each one mapped to it is
            // reported as its own one-cell change.
            for (int c = 0; c < m_datasetColumns.size(); ++c) {
                if (m_datasetColumns[c] == datasetColumn && row >= 0 && row < m_rowCount)
                    emit dataChanged(index(row, c), index(row, c));
            }
        });
        // The dataset has changed already: the model's own count tells the
        // view what it had, so the view hears of one row at a time.
        connect(dataset, &data::Dataset::rowInserted, this, [this](int row) {
            // row is the position after the change: inserting at 3 of 10 rows reports row 3, and
            // the count becomes 11.
            beginInsertRows({}, row, row);
            ++m_rowCount;
            endInsertRows();
        });
        connect(dataset, &data::Dataset::rowRemoved, this, [this](int row) {
            // The count falls only between the begin and end calls, so the view sees the old count
            // while it prepares and the new one after.
            beginRemoveRows({}, row, row);
            --m_rowCount;
            endRemoveRows();
        });
    }
    // Also runs for a null dataset: every column then maps to -1 and the row count drops to 0.
    rebuild();
}

void DatasetModel::setColumns(const QList<GridColumn> &columns)
{
    m_columns = columns;
    rebuild();
}

// Resets the view in full; the mapping is built again from field names, so a field the dataset
// gains or loses after a reopen is picked up.
void DatasetModel::rebuild()
{
    beginResetModel();
    m_datasetColumns.clear();
    for (const GridColumn &column : std::as_const(m_columns)) {
        // -1 marks a grid column whose field the dataset lacks, or that has no dataset; data
        // returns nothing for its cells.
        int c = -1;
        if (m_dataset) {
            if (const data::Field *field = m_dataset->findField(column.fieldName))
                c = field->column();
        }
        m_datasetColumns.append(c);
    }
    m_rowCount = m_dataset ? m_dataset->recordCount() : 0;
    endResetModel();
}

void DatasetModel::setTitleStyle(int gridColumn, const QColor &color, bool bold)
{
    // Styles are keyed by grid column number, not by field, so after setColumns they stay with the
    // position.
    m_titleColors.insert(gridColumn, color);
    m_titleBold.insert(gridColumn, bold);
    emit headerDataChanged(Qt::Horizontal, gridColumn, gridColumn);
}

void DatasetModel::clearTitleStyles()
{
    // With nothing styled, no header signal is sent.
    if (m_titleColors.isEmpty() && m_titleBold.isEmpty())
        return;
    m_titleColors.clear();
    m_titleBold.clear();
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int DatasetModel::datasetColumn(int gridColumn) const
{
    // value with a default turns a grid column out of range, such as 7 of 5, into -1, like an
    // unmapped field.
    return m_datasetColumns.value(gridColumn, -1);
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent has no children: the table is flat.
    return parent.isValid() ? 0 : m_rowCount;
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    // IndexIsValid also checks the row and column against rowCount and columnCount.
    if (!m_dataset || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const int c = datasetColumn(index.column());
    if (c < 0)
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        QString text = m_dataset->displayTextAt(index.row(), c);
        // simplified folds line breaks and runs of spaces into single spaces, so "a\n  b" shows as
        // "a b"; the tooltip keeps the breaks.
        if (role == Qt::DisplayRole && text.contains(u'\n'))
            text = text.simplified(); // a memo shows on one line
        return text;
    }
    if (role == Qt::TextAlignmentRole) {
        const db::ColumnType type = m_dataset->columnInfo(c).type;
        // Text, long text and date-time columns keep the view's default alignment; other types are
        // right-aligned unless the field's data type is Boolean.
        const bool text = type == db::ColumnType::Text || type == db::ColumnType::LongText || type == db::ColumnType::DateTime;
        if (!text && m_dataset->fields().value(c)->dataType() != data::FieldType::Boolean)
            return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (section < 0 || section >= m_columns.size()))
        return {};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        const GridColumn &column = m_columns.at(section);
        // A non-empty title wins; otherwise the dataset's own field name, then the name as
        // configured when the field or dataset is missing.
        if (!column.title.isEmpty())
            return column.title;
        if (m_dataset) {
            if (const data::Field *field = m_dataset->findField(column.fieldName))
                return field->fieldName();
        }
        return column.fieldName;
    }
    if (orientation == Qt::Horizontal && role == Qt::ForegroundRole && m_titleColors.contains(section))
        return m_titleColors.value(section);
    // value gives false for a column never styled, so only a column set bold gets a bold font.
    if (orientation == Qt::Horizontal && role == Qt::FontRole && m_titleBold.value(section)) {
        QFont font;
        font.setBold(true);
        return font;
    }
    // Only the dataset's current row shows the marker; every other row header is empty.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return m_dataset && section == m_dataset->currentPosition() ? QStringLiteral("▶") : QString();
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace velmora

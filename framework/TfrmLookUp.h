#pragma once

#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QToolButton;

namespace velmora {

class LookupListModel;
class TDBEdit;
class TcData;

namespace data {
class Dataset;
}

// A foreign key in an edit dialog: the code of the referenced catalogue row in
// a small bound field, the row's display text in a list beside it, and a look
// button (or F2) that opens the catalogue's browse window as a picker.
class TfrmLookUp : public QWidget {
    Q_OBJECT
public:
    using PickerFactory = std::function<std::unique_ptr<TcData>()>;

    explicit TfrmLookUp(QWidget *parent, const QString &name = QStringLiteral("frmLookUp1"));

    void Configure(const QString &keyField, const QString &displayField, PickerFactory pickerClass, const QString &tableName);
    // The edited column (the code field's binding).
    void setDataField(data::Dataset *dataset, const QString &fieldName);
    // The list: a catalogue dataset, its key field and the columns shown (the first is searched).
    void setList(data::Dataset *list, const QString &keyField, const QStringList &listFields, int tag = 0);

    void Puni(const QString &code);
    void dbLookFieldExit();
    void cbLookBoxExit();
    void FrameExit();
    void sbLookClick();
    // True when the typed code is empty or names a row of the catalogue;
    // otherwise says so, empties the code and answers false.
    bool acceptTypedCode();

    // The yellow of a column that must be filled, on the code field and the list box.
    void markRequired(bool required);
    // The list box shows no entry.
    void clearEntry();
    // The list box's catalogue is read when the box is first used.
    void openList();
    void ensureList();
    void closeList();
    int listTag() const { return m_listTag; }
    // The key of the entry the list shows; invalid when none.
    QVariant listValue() const;
    QString listText() const;
    LookupListModel *listModel() const { return m_model; }
    data::Dataset *editedDataset() const;
    QString editedField() const;

    TDBEdit *dbLookField = nullptr;
    QComboBox *cbLookBox = nullptr;
    QToolButton *sbLook = nullptr;
    QString KeyField;
    QString DisplayField;
    QString TableName;
    PickerFactory PickerClass;
    QString TypedText;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusChanged(QWidget *old, QWidget *now);
    // Shows the entry of the key in the list box; a row the list does not
    // hold (a test without a group) is shown by its text all the same.
    void showEntry(const QVariant &key, const QString &text = QString());
    void setEdited(const QVariant &value);
    bool editing() const;

    LookupListModel *m_model;
    QStringList m_listFields;
    int m_listTag = 0;
    bool m_listWanted = false;
    QVariant m_shownKey; // the key the list box shows
    QString m_shownText; // and its text
    bool m_reloading = false;
};

} // namespace velmora

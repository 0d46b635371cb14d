#pragma once

#include "app/TcMain.h"

#include <QList>
#include <QStringList>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;

namespace velmora {

class TDBCheckBox;
class TDBComboBox;
class TDBEdit;
class TDBMemo;
class TfrmGrid;
class TfrmLookUp;

namespace data {
class Dataset;
}
namespace db {
class DbError;
}

// Tag bits of a control on a dialog page.
enum ControlTag {
    tagKey = 2,             // enabled and focused in insert (upper case for text), disabled in edit
    tagFocusOnEdit = 4,     // enabled and focused in edit
    tagDisabledOnEdit = 16, // disabled in edit
    tagFocusAlways = 32,    // enabled and focused in insert and edit
    tagKeepList = 128,      // on a lookup's list: its dataset stays open when the dialog closes
};

// A column of the edited row that the dialog takes from a master's current
// row when it saves: the patient of a visit, the visit of a diagnosis.
struct MasterColumn {
    QString column;
    data::Dataset *master = nullptr;
    QString masterField;
    bool numbersKey = true; // the generated key is numbered within this column's value
};

// The base of every record dialog: it edits the current row of its grid
// frame's dataset, checks the key and the required columns, posts, requeries
// and returns to the saved row. A derived dialog lays out its bound controls
// (anywhere on a page: in columns, group boxes, scroll areas) and declares
// the key it numbers and the columns it takes from master rows.
class TcDataDialog : public TcMain {
    Q_OBJECT
public:
    enum class MasterFill { OnInsert, OnEverySave };

    explicit TcDataDialog(TfrmGrid *owner);

    bool isEditDialog() const override { return true; }
    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;

    virtual void aSaveExecute();
    void aCancelExecute();
    // F5 after a save that another workstation's change refused: its row is
    // taken, this dialog's changes stay on top, and where both changed one
    // field both values are shown; then the save goes through.
    void aPreuzmiExecute();

    void PrepareControls();
    // True when the rules gave the control the focus.
    bool ApplyTagRules(QWidget *control);
    void InitLookupFrame(QWidget *control);
    void NormaliseBeforePost();
    bool CheckRequired();
    void ReportKeyProblem(const QString &keyColumn, const QString &keyLiteral);

    // On insert the key column gets NextKey of the table, numbered within the
    // master columns marked so; another workstation taking the same number at
    // the same moment makes the save take the next one, once, without a word.
    void setGeneratedKey(const QString &table, const QString &keyColumn);
    void setMasterColumns(const QList<MasterColumn> &columns, MasterFill fill = MasterFill::OnInsert);
    // A column the dialog requires beyond those the table declares NOT NULL:
    // the test of a test done, which without it is a row no list shows.
    void requireField(const QString &field) { m_requiredFields << field; }

    data::Dataset *dataset() const;
    TfrmGrid *ownerFrame() const { return m_owner; }
    // The bound controls and lookup frames of a page, in the order they were laid out.
    QList<QWidget *> examinedControls(QWidget *page) const;

    QTabWidget *pcDialog = nullptr;
    QWidget *TabSheet1 = nullptr;
    QFrame *Bevel1 = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnOdustani = nullptr;
    QPushButton *btnPreuzmi = nullptr; // shown after a refused save
    QCheckBox *cbKont = nullptr;
    QAction *aSave = nullptr;
    QAction *aCancel = nullptr;
    QAction *aPreuzmi = nullptr;
    QAction *aCut = nullptr;
    QAction *aCopy = nullptr;
    QAction *aPaste = nullptr;
    QAction *aSelectAll = nullptr;
    QMenu *pmDataDialog = nullptr;

protected:
    // Building a page: a label above each control, in order. A container is
    // a page or any widget with a box layout on it (a column, a group box).
    QWidget *addPage(const QString &caption);
    // Side-by-side columns filling the rest of the page, widths in the given proportions.
    QList<QWidget *> addColumns(QWidget *page, const QList<int> &stretches);
    TDBEdit *addEdit(QWidget *container, const QString &label, const QString &field, int tag = 0);
    TDBMemo *addMemo(QWidget *container, const QString &label, const QString &field, int tag = 0, int stretch = 1);
    TDBCheckBox *addCheckBox(QWidget *container, const QString &caption, const QString &field, int tag = 0);
    TDBComboBox *addComboBox(QWidget *container, const QString &label, const QString &field, const QStringList &items, int tag = 0);
    TfrmLookUp *addLookup(QWidget *container, const QString &label, const QString &field,
                          const QString &name = QStringLiteral("frmLookUp1"));
    // A field the dialog keeps but does not show, with its label.
    static void hideWithLabel(QWidget *control);
    // Places a control (with its label above it) in a container.
    void place(QWidget *container, QWidget *control, const QString &label, int stretch = 0);
    // What is still typed in the editors, into the row.
    void commitEditors();
    // Shows the control's page and gives it the focus.
    void focusControl(int page, QWidget *control);

private:
    bool isRequired(const QString &field) const;
    void markRequired(QWidget *control, bool required);
    QString controlField(QWidget *control) const;
    void fillMasterColumns();
    void assignGeneratedKey();
    void postRow(bool numbered);
    // A save another workstation's change refused, or a connection that broke under it: said, the input kept.
    bool reportRefusedSave(const db::DbError &error);
    // A code typed into a lookup and not found in its catalogue is said before
    // the save, which then stops, instead of reaching the table as a broken reference.
    bool checkLookupCodes();
    QStringList primaryKeyColumns(const QString &table) const;

    TfrmGrid *m_owner;
    QStringList m_requiredFields;
    QString m_keyTable;
    QString m_keyColumn;
    QList<MasterColumn> m_masterColumns;
    MasterFill m_masterFill = MasterFill::OnInsert;
};

} // namespace velmora

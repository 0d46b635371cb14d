/*
 * Builds the edit dialog for the current row of a grid frame's dataset: tab pages of data-bound
 * controls, a row of save, cancel and "Preuzmi" buttons, and text-editing actions. Each time the
 * dialog is shown, PrepareControls applies each control's tag rules, marks required fields, opens
 * lookup lists and, on insert, fills in column defaults that a stored procedure returns. Saving
 * commits what is typed in edit fields, checks lookup codes, fills master columns, numbers the
 * key, checks that the primary key is complete and not taken, and checks required fields. It then
 * posts, requeries and moves back to the saved row; with continuous entry checked it appends a new
 * row instead of closing. Every pass over the controls goes through examinedControls, so each
 * lookup frame counts once, as a single control.
 */
#include "TcDataDialog.h"

#include "DbControls.h"
#include "DbRoutines.h"
#include "TfrmGrid.h"
#include "TfrmLookUp.h"
#include "app/ErrorHandler.h"
#include "app/Globals.h"
#include "app/YUDlg.h"
#include "connection/TdmPodaci.h"
#include "database/StoredProc.h"
#include "platform/dataset/Dataset.h"
#include "platform/db/DbError.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace velmora {

// The dialog is parented to the owner frame's window. dataset() always dereferences m_owner, so
// the owner frame must exist for as long as the dialog does.
TcDataDialog::TcDataDialog(TfrmGrid *owner)
    : TcMain(owner->window())
    , m_owner(owner)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The dialog's own font is 13-pixel bold, so captions, tabs and buttons inherit it; place()
    // gives each field control its own plain font.
    QFont bold = programFont();
    bold.setPixelSize(13);
    bold.setBold(true);
    setFont(bold);

    auto *layout = new QVBoxLayout(this);
    pcDialog = new QTabWidget(this);
    pcDialog->setObjectName(QStringLiteral("pcDialog"));
    layout->addWidget(pcDialog, 1);
    // The first page always exists; derived dialogs add further pages with addPage and fill them
    // with place() or the add* helpers.
    TabSheet1 = addPage(QStringLiteral("Podaci"));
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    layout->addWidget(Bevel1);

    // Each action is added to the dialog, which owns it and through which its shortcut is
    // registered.
    const auto action = [this](const char *name, const QString &caption, const QString &hint, const QKeySequence &key) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        a->setShortcut(key);
        addAction(a);
        return a;
    };
    aSave = action("aSave", QStringLiteral("&U redu"), QString(), Qt::CTRL | Qt::Key_S);
    aCancel = action("aCancel", QStringLiteral("&Odustani"), QString(), {});
    aPreuzmi = action("aPreuzmi", QStringLiteral("&Preuzmi izmene (F5)"), QStringLiteral("Preuzmi podatak druge radne stanice, uz vaše izmene"),
                      Qt::Key_F5);
    aCut = action("aCut", QStringLiteral("&Odseci"), QStringLiteral("Odsecanje teksta"), Qt::CTRL | Qt::Key_X);
    aCopy = action("aCopy", QStringLiteral("&Kopiraj"), QStringLiteral("Kopiraj tekst"), Qt::CTRL | Qt::Key_C);
    aPaste = action("aPaste", QStringLiteral("&Spusti"), QStringLiteral("Spusti tekst"), Qt::CTRL | Qt::Key_V);
    aSelectAll = action("aSelectAll", QStringLiteral("Označi &ceo tekst"), QStringLiteral("Označi ceo tekst"), Qt::CTRL | Qt::Key_A);
    // The editing actions reach the focused editor through its own slots.
    for (QAction *a : {aCut, aCopy, aPaste, aSelectAll})
        a->setShortcutContext(Qt::WidgetShortcut);
    // These handlers act only when the focused widget is a QLineEdit; with focus on any other
    // widget, choosing the action does nothing.
    connect(aCut, &QAction::triggered, this, [] { if (auto *e = qobject_cast<QLineEdit *>(QApplication::focusWidget())) e->cut(); });
    connect(aCopy, &QAction::triggered, this, [] { if (auto *e = qobject_cast<QLineEdit *>(QApplication::focusWidget())) e->copy(); });
    connect(aPaste, &QAction::triggered, this, [] { if (auto *e = qobject_cast<QLineEdit *>(QApplication::focusWidget())) e->paste(); });
    connect(aSelectAll, &QAction::triggered, this, [] { if (auto *e = qobject_cast<QLineEdit *>(QApplication::focusWidget())) e->selectAll(); });
    pmDataDialog = new QMenu(this);
    pmDataDialog->addActions({aCut, aCopy, aPaste});
    pmDataDialog->addSeparator();
    pmDataDialog->addAction(aSelectAll);

    auto *buttons = new QHBoxLayout;
    cbKont = new QCheckBox(QStringLiteral("Kontinualan unos"), this);
    cbKont->setObjectName(QStringLiteral("cbKont"));
    buttons->addWidget(cbKont);
    buttons->addStretch(1);
    // Button captions are copied from the actions. btnOk keeps following aSave through the
    // connection at the end, because FormShow renames aSave to "Snimi" or "Izmeni".
    btnOk = new QPushButton(aSave->text(), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOdustani = new QPushButton(aCancel->text(), this);
    btnOdustani->setObjectName(QStringLiteral("btnOdustani"));
    btnOdustani->setToolTip(QStringLiteral("Odustani"));
    btnPreuzmi = new QPushButton(aPreuzmi->text(), this);
    btnPreuzmi->setObjectName(QStringLiteral("btnPreuzmi"));
    btnPreuzmi->setToolTip(aPreuzmi->toolTip());
    btnPreuzmi->setAutoDefault(false);
    // The button stays hidden until reportRefusedSave shows it after a save refused by another
    // workstation's change.
    btnPreuzmi->hide();
    buttons->addWidget(btnPreuzmi);
    for (QPushButton *b : {btnOk, btnOdustani}) {
        b->setMinimumWidth(110);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    // Clicks are routed through the actions, so a button and its shortcut (Ctrl+S, F5) run the
    // same handler.
    connect(btnOk, &QPushButton::clicked, aSave, &QAction::trigger);
    connect(btnOdustani, &QPushButton::clicked, aCancel, &QAction::trigger);
    connect(aSave, &QAction::triggered, this, guarded(this, [this] { aSaveExecute(); }));
    connect(aCancel, &QAction::triggered, this, guarded(this, [this] { aCancelExecute(); }));
    connect(btnPreuzmi, &QPushButton::clicked, aPreuzmi, &QAction::trigger);
    connect(aPreuzmi, &QAction::triggered, this, guarded(this, [this] { aPreuzmiExecute(); }));
    connect(aSave, &QAction::changed, btnOk, [this] { btnOk->setText(aSave->text()); });
}

// Every binding, check and post goes to the owner frame's dataset, read at the moment of the call.
data::Dataset *TcDataDialog::dataset() const
{
    return m_owner->dataset();
}

// A new page starts with a vertical layout that holds only a stretch, so place() inserts fields
// above it and they gather at the top of the page.
QWidget *TcDataDialog::addPage(const QString &caption)
{
    auto *page = new QWidget(pcDialog);
    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(3);
    layout->addStretch(1);
    pcDialog->addTab(page, caption);
    return page;
}

// Example: the layout holds [label, edit, stretch], count 3, and the last item is the spacer. With
// stretch 0, at = 2, so the label goes to 2, the control to 3, and the stretch stays last. With
// stretch 1, the spacer is deleted, at = count = 2, and the control is added with stretch 1 so it
// fills the room. A container without a layout gets one without a stretch.
void TcDataDialog::place(QWidget *container, QWidget *control, const QString &label, int stretch)
{
    auto *layout = qobject_cast<QBoxLayout *>(container->layout());
    if (!layout) {
        layout = new QVBoxLayout(container);
        layout->setSpacing(3);
    }
    // Single-line fields stand above a trailing stretch; a control that
    // grows takes that room itself.
    int at = layout->count();
    if (at > 0 && layout->itemAt(at - 1)->spacerItem()) {
        if (stretch > 0)
            delete layout->takeAt(at - 1);
        at = stretch > 0 ? layout->count() : at - 1;
    }
    if (!label.isEmpty()) {
        auto *l = new QLabel(label, container);
        // The buddy link lets the label's mnemonic move focus to the control; hideWithLabel also
        // finds the label through it.
        l->setBuddy(control);
        layout->insertWidget(at++, l);
    }
    layout->insertWidget(at, control, stretch);
    QFont plain = TcMain::programFont();
    plain.setPixelSize(12);
    // Each field control gets a 12-pixel plain font, whatever the dialog's font is.
    plain.setBold(false); // set, so it is not taken from the dialog's bold text
    control->setFont(plain);
}

void TcDataDialog::hideWithLabel(QWidget *control)
{
    control->hide();
    // findChildren searches the whole subtree of the control's parent, so every label there whose
    // buddy is this control is hidden, not only the one that place() made.
    for (QLabel *label : control->parentWidget()->findChildren<QLabel *>()) {
        if (label->buddy() == control)
            label->hide();
    }
}

// The page must already have a box layout, as addPage gives it. Its trailing stretch is removed,
// and the new row takes the page's spare height. Example: stretches {2, 1} give two columns, the
// first twice as wide. Each column starts with its own stretch, so place() fills it from the top.
QList<QWidget *> TcDataDialog::addColumns(QWidget *page, const QList<int> &stretches)
{
    auto *layout = qobject_cast<QBoxLayout *>(page->layout());
    const int last = layout->count() - 1;
    if (last >= 0 && layout->itemAt(last)->spacerItem())
        delete layout->takeAt(last);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    layout->addLayout(row, 1);
    QList<QWidget *> columns;
    for (const int stretch : stretches) {
        auto *column = new QWidget(page);
        auto *columnLayout = new QVBoxLayout(column);
        columnLayout->setContentsMargins(0, 0, 0, 0);
        columnLayout->setSpacing(3);
        columnLayout->addStretch(1);
        row->addWidget(column, stretch);
        columns << column;
    }
    return columns;
}

TDBEdit *TcDataDialog::addEdit(QWidget *container, const QString &label, const QString &field, int tag)
{
    auto *edit = new TDBEdit(container);
    // The object name is the prefix plus the field name without spaces, so a field "Naziv robe"
    // gives "edNazivrobe".
    edit->setObjectName(QStringLiteral("ed") + QString(field).remove(u' '));
    // The tag holds the bits that ApplyTagRules tests, such as tagKey and tagFocusOnEdit.
    edit->setTag(tag);
    edit->setDataField(dataset(), field);
    place(container, edit, label);
    return edit;
}

TDBMemo *TcDataDialog::addMemo(QWidget *container, const QString &label, const QString &field, int tag, int stretch)
{
    auto *memo = new TDBMemo(container);
    memo->setObjectName(QStringLiteral("mem") + QString(field).remove(u' '));
    memo->setTag(tag);
    memo->setDataField(dataset(), field);
    // A positive stretch makes place() drop the container's trailing stretch, and the memo takes
    // the leftover height.
    place(container, memo, label, stretch);
    return memo;
}

TDBCheckBox *TcDataDialog::addCheckBox(QWidget *container, const QString &caption, const QString &field, int tag)
{
    auto *box = new TDBCheckBox(caption, container);
    box->setObjectName(QStringLiteral("chk") + QString(field).remove(u' '));
    box->setTag(tag);
    box->setDataField(dataset(), field);
    // The box's caption serves as its label, so no separate label is placed.
    place(container, box, QString());
    return box;
}

TDBComboBox *TcDataDialog::addComboBox(QWidget *container, const QString &label, const QString &field, const QStringList &items, int tag)
{
    auto *box = new TDBComboBox(items, container);
    box->setObjectName(QStringLiteral("cb") + QString(field).remove(u' '));
    box->setTag(tag);
    box->setDataField(dataset(), field);
    place(container, box, label);
    return box;
}

TfrmLookUp *TcDataDialog::addLookup(QWidget *container, const QString &label, const QString &field, const QString &name)
{
    auto *frame = new TfrmLookUp(container, name);
    frame->setDataField(dataset(), field);
    place(container, frame, label);
    return frame;
}

// A non-empty table turns on key numbering for inserts in aSaveExecute; keyColumn is the field
// that receives the number.
void TcDataDialog::setGeneratedKey(const QString &table, const QString &keyColumn)
{
    m_keyTable = table;
    m_keyColumn = keyColumn;
}

// With MasterFill::OnEverySave the master columns are copied on every save; with any other value,
// only on insert.
void TcDataDialog::setMasterColumns(const QList<MasterColumn> &columns, MasterFill fill)
{
    m_masterColumns = columns;
    m_masterFill = fill;
}

void TcDataDialog::FormCreate()
{
    TcMain::FormCreate();
}

// The search is recursive, so controls inside column widgets are found too. The parent walk stops
// at the page; anything with a TfrmLookUp above it is skipped, so the frame stands for its inner
// editors.
QList<QWidget *> TcDataDialog::examinedControls(QWidget *page) const
{
    QList<QWidget *> controls;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        const bool examined = qobject_cast<TfrmLookUp *>(w) || dynamic_cast<DbBinding *>(w);
        if (!examined)
            continue;
        // The code field of a lookup frame is the frame's, not a control of its own.
        bool insideLookup = false;
        for (QWidget *p = w->parentWidget(); p && p != page; p = p->parentWidget())
            insideLookup = insideLookup || qobject_cast<TfrmLookUp *>(p);
        if (!insideLookup)
            controls << w;
    }
    return controls;
}

// A lookup frame reports the field it edits, and a bound control its data field. Any other widget
// gives an empty name.
QString TcDataDialog::controlField(QWidget *control) const
{
    if (auto *lookup = qobject_cast<TfrmLookUp *>(control))
        return lookup->editedField();
    if (auto *binding = dynamic_cast<DbBinding *>(control))
        return binding->fieldName();
    return QString();
}

// A field is required when it is in m_requiredFields, compared without case, or when it maps to a
// result column whose base column IsRequiredColumn reports as required. A field with no result
// column (column < 0) is required only through the list.
bool TcDataDialog::isRequired(const QString &field) const
{
    if (!field.isEmpty() && m_requiredFields.contains(field, Qt::CaseInsensitive))
        return true;
    const data::Field *f = dataset()->findField(field);
    return f && f->column() >= 0 && IsRequiredColumn(dataset(), dataset()->columnInfo(f->column()).baseColumn);
}

void TcDataDialog::markRequired(QWidget *control, bool required)
{
    // An empty style sheet removes the yellow mark, so a control stops being marked when it is not
    // required.
    control->setStyleSheet(required ? QStringLiteral("background-color: rgb(255, 255, 0);") : QString());
}

void TcDataDialog::focusControl(int page, QWidget *control)
{
    // The page is switched first so that the target control is on the visible tab. A lookup frame
    // takes focus in its code editor, dbLookField.
    pcDialog->setCurrentIndex(page);
    if (auto *lookup = qobject_cast<TfrmLookUp *>(control))
        lookup->dbLookField->setFocus();
    else
        control->setFocus();
}

void TcDataDialog::FormShow()
{
    TcMain::FormShow();
    const bool inserting = dataset()->state() == data::DatasetState::Insert;
    // The caption and title follow the state: "Snimi" and "Unos podataka" on insert, "Izmeni" and
    // "Izmena podataka" otherwise.
    aSave->setText(IfThenVar(inserting, QStringLiteral("&Snimi"), QStringLiteral("&Izmeni")).toString());
    setWindowTitle(inserting ? QStringLiteral("Unos podataka") : QStringLiteral("Izmena podataka"));
    cbKont->setChecked(false);
    // Continuous entry starts unchecked on each show and can be turned on only while inserting.
    cbKont->setEnabled(inserting);
    // A "Preuzmi" button shown by an earlier refused save is hidden again.
    btnPreuzmi->hide();
    // A single page's tab is no stop on the way through the dialog.
    pcDialog->tabBar()->setFocusPolicy(pcDialog->count() > 1 ? Qt::TabFocus : Qt::NoFocus);
    PrepareControls();
}

// Returns true when the control took focus. Example: on insert, tagKey enables and focuses the
// control; on edit, the same tag disables it and returns false. tagFocusOnEdit focuses only on
// edit, tagFocusAlways on insert or edit, and tagDisabledOnEdit disables on edit. In any other
// state the control is just enabled. Widgets without a binding read the "tag" property.
bool TcDataDialog::ApplyTagRules(QWidget *control)
{
    const auto *binding = dynamic_cast<DbBinding *>(control);
    const int tag = binding ? binding->tag() : control->property("tag").toInt();
    const data::DatasetState state = dataset()->state();
    const bool insert = state == data::DatasetState::Insert;
    const bool edit = state == data::DatasetState::Edit;
    if (((tag & tagKey) && insert) || ((tag & tagFocusOnEdit) && edit) || ((tag & tagFocusAlways) && (insert || edit))) {
        control->setEnabled(true);
        control->setFocus();
        // A string key typed on insert is forced to upper case.
        if (auto *editor = qobject_cast<TDBEdit *>(control); editor && (tag & tagKey) && editor->field()
            && editor->field()->dataType() == data::FieldType::String)
            editor->setUpperCase(true);
        return true;
    }
    if (((tag & tagKey) && edit) || ((tag & tagDisabledOnEdit) && edit))
        control->setEnabled(false);
    else
        control->setEnabled(true);
    return false;
}

void TcDataDialog::InitLookupFrame(QWidget *control)
{
    auto *lookup = qobject_cast<TfrmLookUp *>(control);
    if (!lookup)
        return;
    // On insert the frame's entry is cleared; otherwise Puni is called with the code already shown
    // in its code field.
    if (dataset()->state() == data::DatasetState::Insert)
        lookup->clearEntry();
    else
        lookup->Puni(lookup->dbLookField->text());
}

// Check boxes show required as bold italic text, lookup frames mark themselves, and other controls
// get the yellow background. When several controls take focus through their tags, each call moves
// focus again and switches to that control's page, so the last one examined is the one left with
// focus.
void TcDataDialog::PrepareControls()
{
    const bool inserting = dataset()->state() == data::DatasetState::Insert;
    QStringList tables;
    bool focused = false;
    for (int p = 0; p < pcDialog->count(); ++p) {
        for (QWidget *control : examinedControls(pcDialog->widget(p))) {
            if (ApplyTagRules(control)) {
                focused = true;
                pcDialog->setCurrentIndex(p);
            }
            InitLookupFrame(control);
            const QString field = controlField(control);
            const bool required = isRequired(field);
            if (auto *box = qobject_cast<TDBCheckBox *>(control)) {
                QFont font = box->font();
                font.setBold(required);
                font.setItalic(required);
                box->setFont(font);
            } else if (auto *lookup = qobject_cast<TfrmLookUp *>(control)) {
                lookup->openList();
                lookup->dbLookFieldExit();
                lookup->markRequired(required);
            } else {
                markRequired(control, required);
            }
            if (inserting) {
                if (const data::Field *f = dataset()->findField(field); f && f->column() >= 0) {
                    // Base tables are collected once each, in quotes, so the stored procedure
                    // receives a list such as 'T1','T2'.
                    const QString table = u'\'' + dataset()->columnInfo(f->column()).baseTable + u'\'';
                    if (!tables.contains(table))
                        tables << table;
                }
            }
        }
    }
    // Defaults are filled only on insert, and only when the shared data module exists and is
    // connected; otherwise new rows start as the dataset made them.
    if (inserting && !tables.isEmpty() && dmPodaciZajednicke && dmPodaciZajednicke->connected()) {
        database::StoredProc *defaults = dmPodaciZajednicke->spVratiKoloneSaDefValue;
        defaults->close();
        defaults->setParameter(QStringLiteral("@Tabele"), tables.join(u','));
        defaults->open();
        for (int row = 0; row < defaults->recordCount(); ++row) {
            defaults->moveTo(row);
            QString value = defaults->fieldByName(QStringLiteral("COLUMN_DEF"))->asString();
            // Parentheses and quotes around the default are stripped: "('N')" becomes N and
            // "((0))" becomes 0, and the text is then set on the field of that column name.
            value.remove(u'(').remove(u')').remove(u'\'');
            dataset()->fieldByName(defaults->fieldByName(QStringLiteral("COLUMN_NAME"))->asString())->setValue(value);
        }
        defaults->close();
        // Each lookup frame runs its exit handling again, because the defaults may have changed
        // the codes it shows.
        for (int p = 0; p < pcDialog->count(); ++p) {
            for (QWidget *control : examinedControls(pcDialog->widget(p))) {
                if (auto *lookup = qobject_cast<TfrmLookUp *>(control))
                    lookup->dbLookFieldExit();
            }
        }
    }
    // Without a control that its tag focuses, the first enabled one takes the
    // focus, also for the next row of a continuous entry.
    if (!focused) {
        for (int p = 0; p < pcDialog->count() && !focused; ++p) {
            for (QWidget *control : examinedControls(pcDialog->widget(p))) {
                if (control->isEnabled() && !control->isHidden()) {
                    focusControl(p, control);
                    focused = true;
                    break;
                }
            }
        }
    }
}

void TcDataDialog::ReportKeyProblem(const QString &keyColumn, const QString &keyLiteral)
{
    // An empty literal means a key column had no value; otherwise the key is already taken. The
    // literal's text decides only which message appears.
    MessageDialog(keyLiteral.isEmpty() ? QStringLiteral("Vrednost primarnog ključa ne može biti prazno polje.")
                                       : QStringLiteral("Vrednost sa unetim primarnim ključem vec postoji."),
                  mtWarning, mbOK);
    for (int p = 0; p < pcDialog->count(); ++p) {
        for (QWidget *control : examinedControls(pcDialog->widget(p))) {
            // Key fields are matched without case. When no control edits the key column, only the
            // message is shown.
            if (controlField(control).compare(keyColumn, Qt::CaseInsensitive) == 0) {
                focusControl(p, control);
                return;
            }
        }
    }
}

bool TcDataDialog::checkLookupCodes()
{
    for (int p = 0; p < pcDialog->count(); ++p) {
        for (QWidget *control : examinedControls(pcDialog->widget(p))) {
            auto *lookup = qobject_cast<TfrmLookUp *>(control);
            // The first lookup frame whose typed code is not accepted gets focus, and the save
            // stops there.
            if (lookup && !lookup->acceptTypedCode()) {
                focusControl(p, lookup);
                return false;
            }
        }
    }
    return true;
}

bool TcDataDialog::CheckRequired()
{
    for (int p = 0; p < pcDialog->count(); ++p) {
        for (QWidget *control : examinedControls(pcDialog->widget(p))) {
            bool empty = false;
            if (auto *lookup = qobject_cast<TfrmLookUp *>(control))
                empty = lookup->dbLookField->text().isEmpty();
            else if (auto *binding = dynamic_cast<DbBinding *>(control))
                empty = binding->isEmptyValue();
            // Only the first control, in page order, that is both empty and required gets the
            // message and focus.
            if (!empty || !isRequired(controlField(control)))
                continue;
            pcDialog->setCurrentIndex(p);
            MessageDialog(QStringLiteral("Unos vrednosti u polje je obavezno!"), mtWarning, mbOK);
            focusControl(p, control);
            return false;
        }
    }
    return true;
}

void TcDataDialog::NormaliseBeforePost()
{
    for (int p = 0; p < pcDialog->count(); ++p) {
        for (QWidget *control : examinedControls(pcDialog->widget(p))) {
            auto *edit = qobject_cast<TDBEdit *>(control);
            data::Field *f = edit ? edit->field() : nullptr;
            if (!f)
                continue;
            // This applies only to fields of TDBEdit controls. Example: a cleared numeric edit
            // posts 0, and a text edit cleared to "" posts NULL.
            if ((f->dataType() == data::FieldType::Float || f->dataType() == data::FieldType::BCD) && f->isNull())
                f->setValue(0);
            else if (f->dataType() == data::FieldType::String && !f->isNull() && f->asString().isEmpty())
                f->setValue(QVariant());
        }
    }
}

void TcDataDialog::commitEditors()
{
    // What is still typed in an editor belongs to the row.
    for (int p = 0; p < pcDialog->count(); ++p) {
        // Only TDBEdit controls are committed, including those inside lookup frames and columns.
        for (DbBinding *binding : pcDialog->widget(p)->findChildren<TDBEdit *>())
            binding->commit();
    }
}

void TcDataDialog::fillMasterColumns()
{
    for (const MasterColumn &c : std::as_const(m_masterColumns))
        dataset()->fieldByName(c.column)->setValue(c.master->fieldByName(c.masterField)->value());
}

// Example: two columns with numbersKey, A and B, give the condition "A = ? AND B = ?" with their
// values bound in that order, so the next key is counted within that group. With no such column,
// the condition is empty.
void TcDataDialog::assignGeneratedKey()
{
    QStringList conditions;
    db::Params values;
    for (const MasterColumn &c : std::as_const(m_masterColumns)) {
        if (!c.numbersKey)
            continue;
        conditions << c.column + QStringLiteral(" = ?");
        values << dataset()->fieldByName(c.column)->value();
    }
    dataset()->fieldByName(m_keyColumn)->setValue(NextKey(m_keyTable, m_keyColumn, conditions.join(QStringLiteral(" AND ")), values));
}

void TcDataDialog::postRow(bool numbered)
{
    try {
        dataset()->post();
    } catch (const db::DbError &error) {
        // The save is retried only for a numbered insert that hit a uniqueness violation; any
        // other error, or a second failure, goes to the caller.
        if (!numbered || !error.isUniqueViolation())
            throw;
        // Another workstation saved the same number after this one read it:
        // the row takes the next number and is saved once more.
        assignGeneratedKey();
        dataset()->post();
    }
}

// Runs the stored procedure for the table's primary key columns and returns their names in the
// order of its rows; this needs dmPodaciZajednicke to be set.
QStringList TcDataDialog::primaryKeyColumns(const QString &table) const
{
    database::StoredProc *keys = dmPodaciZajednicke->spPrimarniKljucevi;
    keys->close();
    keys->setParameter(QStringLiteral("@table_name"), table);
    keys->open();
    QStringList columns;
    for (int row = 0; row < keys->recordCount(); ++row) {
        keys->moveTo(row);
        columns << keys->fieldByName(QStringLiteral("COLUMN_NAME"))->asString();
    }
    keys->close();
    return columns;
}

void TcDataDialog::aSaveExecute()
{
    data::Dataset *d = dataset();
    // The order matters. Typed text is committed first so that every check sees it, and master
    // columns are filled before numbering because assignGeneratedKey reads them.
    commitEditors();
    if (!checkLookupCodes())
        return;
    const bool inserting = d->state() == data::DatasetState::Insert;
    if (inserting || m_masterFill == MasterFill::OnEverySave)
        fillMasterColumns();
    const bool numbered = inserting && !m_keyTable.isEmpty();
    if (numbered)
        assignGeneratedKey();

    // The key: complete, and on insert not taken; its values are bound.
    const QString table = d->columnInfo(0).baseTable;
    const QStringList keyColumns = primaryKeyColumns(table);
    QStringList conditions;
    db::Params keyValues;
    QString lastKey;
    // An empty key list counts as incomplete, so such a table is reported as an empty key and not
    // saved.
    bool complete = !keyColumns.isEmpty();
    for (const QString &key : keyColumns) {
        const data::Field *f = d->fieldByName(key);
        lastKey = key;
        // The loop stops at the first key column without a valid value, so lastKey names that
        // column. Example: with keys {A, B} and B empty, the "empty key" message is shown and B's
        // control gets focus.
        if (!f->value().isValid()) {
            complete = false;
            break;
        }
        conditions << u'(' + key + QStringLiteral("=?)");
        keyValues << f->value();
    }
    const bool taken = complete && inserting
                       && RowExists(keyColumns.first(), table, conditions.join(QStringLiteral(" and ")), keyValues);
    if (!complete || taken) {
        ReportKeyProblem(lastKey, taken ? d->fieldByName(lastKey)->asString() : QString());
        return;
    }
    if (!CheckRequired())
        return;
    // When the dataset has already left insert or edit, the save ends silently.
    if (!d->isEditing())
        return;
    NormaliseBeforePost();
    try {
        postRow(numbered);
    } catch (const db::DbError &error) {
        // A refusal that reportRefusedSave handles keeps the dialog open with the input intact;
        // any other error propagates.
        if (reportRefusedSave(error))
            return;
        throw;
    }
    // The key is read again after posting, because a retried numbered insert may have taken a new
    // number.
    keyValues.clear();
    for (const QString &key : keyColumns)
        keyValues << d->fieldByName(key)->value();
    d->requery();
    // After the requery the saved row is found by all key columns, joined with ';', so it becomes
    // current in the grid.
    d->locate(keyColumns.join(u';'), keyValues, 0);
    // With continuous entry the dialog stays open on a freshly appended row, and PrepareControls
    // runs again for it.
    if (cbKont->isChecked()) {
        d->append();
        PrepareControls();
        return;
    }
    accept();
}

// Returns true when the error is handled here and the row stays in its state with the input kept.
// A change by another workstation is handled only while editing, and it reveals "Preuzmi"; a
// reconnect shows the error's own message.
bool TcDataDialog::reportRefusedSave(const db::DbError &error)
{
    if (error.isRowChangedElsewhere() && dataset()->state() == data::DatasetState::Edit) {
        btnPreuzmi->show();
        MessageDialog(QStringLiteral("Podatak nije snimljen: u međuvremenu ga je izmenila druga radna stanica.\rVaš unos je sačuvan. "
                                     "Pritisnite F5 (dugme „Preuzmi izmene“) da preuzmete njen podatak sa vašim izmenama, pa snimite ponovo."),
                      mtWarning, mbOK);
        return true;
    }
    if (error.code() == QLatin1String(db::DbError::kReconnected)) {
        MessageDialog(error.message(), mtWarning, mbOK); // the input stays for the next save
        return true;
    }
    return false;
}

void TcDataDialog::aPreuzmiExecute()
{
    data::Dataset *d = dataset();
    if (d->state() != data::DatasetState::Edit)
        return;
    commitEditors();
    // takeStoredRow returns the columns that both workstations changed, and those columns are the
    // only ones reported below.
    const QList<int> both = d->takeStoredRow();
    // Where both changed a field, the other workstation's value is shown beside this one's.
    QStringList lines;
    for (int p = 0; p < pcDialog->count(); ++p) {
        for (QWidget *control : examinedControls(pcDialog->widget(p))) {
            const data::Field *f = d->findField(controlField(control));
            QWidget *shown = control;
            if (auto *lookup = qobject_cast<TfrmLookUp *>(control))
                shown = lookup->dbLookField;
            if (!f || !both.contains(f->column())) {
                // Controls whose field was not changed by both lose any hint left by an earlier
                // call.
                shown->setToolTip(QString());
                continue;
            }
            // originalValue holds the other workstation's value once the stored row has been
            // taken; the field itself keeps this user's value.
            const QString theirs = f->displayText(d->originalValue(f->column()));
            shown->setToolTip(QStringLiteral("Druga radna stanica je upisala: %1").arg(theirs));
            lines << QStringLiteral("%1: druga radna stanica „%2“, vi „%3“").arg(f->displayLabel(), theirs, f->displayText());
        }
    }
    btnPreuzmi->hide();
    if (lines.isEmpty()) {
        MessageDialog(QStringLiteral("Preuzet je podatak druge radne stanice; vaše izmene su zadržane. Snimite ih."), mtInformation, mbOK);
        return;
    }
    MessageDialog(QStringLiteral("Preuzet je podatak druge radne stanice; vaše izmene su zadržane.\rOboje ste menjali:\r") + lines.join(u'\r')
                      + QStringLiteral("\rU prozoru je vaša vrednost: ispravite je ako treba, pa snimite."),
                  mtWarning, mbOK);
}

void TcDataDialog::aCancelExecute()
{
    // Pending changes are dropped before closing, so the grid's row returns to its stored values.
    if (dataset()->isEditing())
        dataset()->cancel();
    close();
}

void TcDataDialog::FormClose()
{
    TcMain::FormClose();
    for (int p = 0; p < pcDialog->count(); ++p) {
        for (QWidget *control : examinedControls(pcDialog->widget(p))) {
            // Lookup lists are closed unless the frame's list tag is tagKeepList.
            if (auto *lookup = qobject_cast<TfrmLookUp *>(control); lookup && lookup->listTag() != tagKeepList)
                lookup->closeList();
        }
    }
    // Any close path, such as the title-bar button, also cancels a row that is still being
    // inserted or edited.
    if (dataset()->isEditing())
        dataset()->cancel();
}

} // namespace velmora

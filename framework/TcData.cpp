/*
 * Base window for browsing catalogue tables. The constructor builds the browse actions, the menu
 * bar, the context menu and a two-row toolbar of buttons bound to actions, then the first grid
 * frame, frmMain. Further frames can be added and stacked in a splitter. The action handlers work
 * on the active frame, and that frame's dataset signals drive updateActions. FormShow positions
 * the main dataset, applies the initial sort and restores each frame's saved column layout;
 * FormClose either saves layouts and closes datasets, or, in lookup mode, leaves the chosen key in
 * Globals.LastKey.
 */
#include "TcData.h"

#include "DetailLink.h"
#include "TcDataDialog.h"
#include "TfrmGrid.h"
#include "app/ErrorHandler.h"
#include "app/Globals.h"
#include "app/HelpViewer.h"
#include "app/ProgramFolders.h"
#include "app/YUDlg.h"
#include "platform/dataset/Dataset.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QProcess>
#include <QSplitter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTextStream>
#include <QVBoxLayout>

namespace velmora {
namespace {

// First line of every layout file; loadLayout ignores a file whose first line differs.
constexpr const char *kLayoutMagic = "VelmoraGrid 1";

// Holds the wait cursor for one scope and restores it when the scope ends, also when an exception
// leaves it.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TcData::TcData(QWidget *parent)
    : TcMain(parent)
{
    resize(900, 520);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Creates one action owned by the window, added to it so its shortcut works, and listed in
    // alBrowse. Without a hint the tooltip is the caption without its '&' marks, so "&Kalkulator"
    // shows as "Kalkulator".
    const auto action = [this](const char *name, const QString &caption, const QString &hint, const QKeySequence &key) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint.isEmpty() ? QString(caption).remove(u'&') : hint);
        a->setStatusTip(hint);
        a->setShortcut(key);
        addAction(a);
        alBrowse.append(a);
        return a;
    };
    aExit = action("aExit", QStringLiteral("&Izlaz"), QStringLiteral("Izlaz"), {});
    aFirst = action("aFirst", QStringLiteral("&Prvi"), QStringLiteral("Prelazak na prvi zapis"), {});
    aPrior = action("aPrior", QStringLiteral("Pre&thodni"), QStringLiteral("Prelazak na prethodni zapis"), {});
    aNext = action("aNext", QStringLiteral("Sle&deći"), QStringLiteral("Prelazak na sledeći slog"), {});
    aLast = action("aLast", QStringLiteral("P&oslednji"), QStringLiteral("Prelazak na poslednji zapis"), {});
    aInsert = action("aInsert", QStringLiteral("&Unos"), QStringLiteral("Unos novog podatka"), Qt::Key_Insert);
    aDelete = action("aDelete", QStringLiteral("&Brisanje"), QStringLiteral("Brisanje označenog podatka"), Qt::Key_Delete);
    aEdit = action("aEdit", QStringLiteral("&Izmena"), QStringLiteral("Izmena označenog podatka"), {});
    aPost = action("aPost", QStringLiteral("&Snimanje"), QStringLiteral("Snimanje podataka"), {});
    aCancel = action("aCancel", QStringLiteral("&Odustajanje"), QStringLiteral("Odustajanje od započete akcije"), {});
    aRefresh = action("aRefresh", QStringLiteral("&Osvežavanje"), QStringLiteral("Osvežavanje tabele"), Qt::Key_F5);
    aHelp = action("aHelp", QStringLiteral("&Uputstvo"), QStringLiteral("Uputstvo za rad sa programom"), Qt::Key_F1);
    aPrint = action("aPrint", QStringLiteral("&Štampa"), QStringLiteral("Štampanje"), Qt::CTRL | Qt::Key_P);
    aFind = action("aFind", QStringLiteral("&Pretraga"), QStringLiteral("Pretraga po tabeli"), {});
    aPrinterSetup = action("aPrinterSetup", QStringLiteral("Podešavanje štampača"), QString(), {});
    aKal = action("aKal", QStringLiteral("&Kalkulator"), QString(), Qt::Key_F3);
    aPrekidStampe = action("aPrekidStampe", QStringLiteral("Prekidanje štampe"), QString(), Qt::CTRL | Qt::Key_Delete);
    aPostaviFilter = action("aPostaviFilter", QStringLiteral("Postavi  filter"), QStringLiteral("Postavi  filter"), Qt::Key_F11);
    aSkiniFilter = action("aSkiniFilter", QStringLiteral("Skini filter"), QStringLiteral("Skini filter"), Qt::Key_F12);
    aExcelData = action("aExcelData", QStringLiteral("Prebaci u E&xcel"), QString(), {});
    // The grid frame's own F11 and F12 come first: these two are reached by the button.
    aPostaviFilter->setShortcutContext(Qt::WidgetShortcut);
    aSkiniFilter->setShortcutContext(Qt::WidgetShortcut);
    // updateActions never touches these four, so printing and searching stay disabled and post and
    // cancel stay hidden unless other code changes them.
    aPrint->setEnabled(false);
    aFind->setEnabled(false);
    aPost->setVisible(false);
    aCancel->setVisible(false);

    // Every handler reports its own errors: none crosses the signal.
    const auto onTrigger = [this](QAction *action, auto handler) {
        connect(action, &QAction::triggered, this, guarded(this, handler));
    };
    // Turns a no-argument Dataset member such as first or next into a handler that calls it on the
    // active frame's dataset, and does nothing when there is no frame or dataset.
    const auto onDataset = [this](void (data::Dataset::*move)()) {
        return [this, move] {
            if (activeFrame() && activeFrame()->dataset())
                (activeFrame()->dataset()->*move)();
        };
    };
    onTrigger(aExit, [this] { aExitExecute(); });
    onTrigger(aFirst, onDataset(&data::Dataset::first));
    onTrigger(aPrior, onDataset(&data::Dataset::prior));
    onTrigger(aNext, onDataset(&data::Dataset::next));
    onTrigger(aLast, onDataset(&data::Dataset::last));
    onTrigger(aPost, onDataset(&data::Dataset::post));
    onTrigger(aCancel, onDataset(&data::Dataset::cancel));
    onTrigger(aInsert, [this] { aInsertExecute(); });
    onTrigger(aEdit, [this] { aEditExecute(); });
    onTrigger(aDelete, [this] { aDeleteExecute(); });
    onTrigger(aRefresh, [this] { aRefreshExecute(); });
    onTrigger(aHelp, [this] { aHelpExecute(); });
    onTrigger(aKal, [this] { aKalExecute(); });
    onTrigger(aPrinterSetup, [this] { aPrinterSetupExecute(); });
    onTrigger(aPrekidStampe, [this] { aPrekidStampeExecute(); });
    onTrigger(aPostaviFilter, [this] { aPostaviFilterExecute(); });
    onTrigger(aSkiniFilter, [this] { aSkiniFilterExecute(); });
    onTrigger(aExcelData, [this] { aExcelDataExecute(); });

    mmBrowse = new QMenuBar(this);
    mmBrowse->setObjectName(QStringLiteral("mmBrowse"));
    QMenu *options = mmBrowse->addMenu(QStringLiteral("Opcije"));
    options->addActions({aInsert, aEdit});
    options->addSeparator();
    options->addAction(aDelete);
    options->addSeparator();
    options->addActions({aRefresh, aPrint, aPrinterSetup});
    options->addSeparator();
    options->addAction(aExit);
    mmBrowse->addMenu(QStringLiteral("Urediti"))->addAction(aFind);
    QMenu *move = mmBrowse->addMenu(QStringLiteral("Kretanje"));
    move->addActions({aFirst, aNext});
    move->addSeparator();
    move->addActions({aPrior, aLast});
    QMenu *help = mmBrowse->addMenu(QStringLiteral("Pomoć"));
    help->addAction(aHelp);
    help->addSeparator();
    help->addAction(aKal);
    layout->setMenuBar(mmBrowse);

    // The same menu pops up on the window and, through addGridFrame, on each frame's grid.
    pmBrowse = new QMenu(this);
    pmBrowse->setObjectName(QStringLiteral("pmBrowse"));
    pmBrowse->addActions({aInsert, aEdit});
    pmBrowse->addSeparator();
    pmBrowse->addAction(aDelete);
    pmBrowse->addSeparator();
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) { pmBrowse->popup(mapToGlobal(p)); });

    fcButtonGroup1 = new QWidget(this);
    fcButtonGroup1->setObjectName(QStringLiteral("fcButtonGroup1"));
    // Two rows of 28-pixel buttons with 1 pixel of spacing fill exactly 57 pixels (28 + 1 + 28).
    fcButtonGroup1->setFixedHeight(57);
    fcButtonGroup1->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid #7d8ca3; border-radius: 7px; padding: 2px 6px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fbfcfe, stop:1 #dde4ee); }"
        "QPushButton:hover { background: #eef3fa; } QPushButton:pressed { background: #c9d5e6; }"
        "QPushButton:disabled { color: #9aa3ae; } QPushButton:focus { border: 2px solid #2f5fa8; }"));
    m_buttons = new QGridLayout(fcButtonGroup1);
    m_buttons->setContentsMargins(2, 0, 2, 0);
    m_buttons->setSpacing(1);
    const QList<QAction *> upper = {aInsert, aPrior, aLast, aDelete, aRefresh, aExcelData};
    const QList<QAction *> lower = {aEdit, aNext, aFirst, aPostaviFilter, aKal, aExit};
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 6; ++column) {
            QPushButton *button = addToolbarButton((row == 0 ? upper : lower)[column], row, column);
            // The filter button is kept so that the two filter handlers can rebind it between
            // aPostaviFilter and aSkiniFilter.
            if (button->property("action").value<QAction *>() == aPostaviFilter)
                m_filterButton = button;
        }
    }
    // A stretched column far beyond the sixth takes up the spare width, so the buttons keep their
    // fixed size at the left.
    m_buttons->setColumnStretch(100, 1);
    layout->addWidget(fcButtonGroup1);

    m_client = new QVBoxLayout;
    m_client->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_client, 1);
    // frmMain is the first frame, so addGridFrame places it in m_client.
    frmMain = addGridFrame(QStringLiteral("frmMain"));
}

TcData::~TcData()
{
    // The datasets outlive the window: they tell it nothing more, and the
    // links give their details back their own statements while the frames
    // and actions still stand.
    for (TfrmGrid *frame : std::as_const(m_frames)) {
        if (frame->dataset())
            disconnect(frame->dataset(), nullptr, this, nullptr);
    }
    qDeleteAll(findChildren<DetailLink *>(Qt::FindDirectChildrenOnly));
}

QSplitter *TcData::stackGridFrames(const QList<TfrmGrid *> &frames)
{
    // frmMain leaves m_client and, if it is listed, moves into the splitter with the others. The
    // last frame gets the extra height; with three frames, stretch is set on index 2. No frame can
    // be collapsed to zero height.
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setChildrenCollapsible(false);
    m_client->removeWidget(frmMain);
    for (TfrmGrid *frame : frames)
        splitter->addWidget(frame);
    splitter->setStretchFactor(int(frames.size()) - 1, 1);
    m_client->addWidget(splitter, 1);
    return splitter;
}

QPushButton *TcData::addToolbarButton(QAction *a, int row, int column, int width)
{
    auto *button = new QPushButton(a->text(), fcButtonGroup1);
    // The leading 'a' of the action's name is dropped, so aInsert gives btnInsert.
    button->setObjectName(QStringLiteral("btn") + a->objectName().mid(1));
    button->setFixedSize(width, 28);
    // Clicking a button leaves keyboard focus where it was, for example in the grid.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(a->toolTip());
    button->setEnabled(a->isEnabled());
    // Clicks go through the "action" property rather than a captured pointer, so rebinding the
    // property, as the filter button does, changes what the button triggers.
    connect(button, &QPushButton::clicked, this, [button] {
        if (auto *bound = button->property("action").value<QAction *>())
            bound->trigger();
    });
    button->setProperty("action", QVariant::fromValue(a));
    // Listens to the changed signal of the action the button was built for, but takes the enabled
    // state and text from whichever action the property holds now.
    connect(a, &QAction::changed, button, [button] {
        if (auto *bound = button->property("action").value<QAction *>()) {
            button->setEnabled(bound->isEnabled());
            // A caption of the button's own stays; otherwise the action's.
            const QString own = button->property("caption").toString();
            button->setText(own.isEmpty() ? bound->text() : own);
        }
    });
    m_buttons->addWidget(button, row, column);
    return button;
}

void TcData::setButtonCaption(QAction *a, const QString &caption)
{
    // Every button bound to the action gets the caption. Stored in the "caption" property, it
    // survives the action's later changed signals.
    for (QPushButton *button : fcButtonGroup1->findChildren<QPushButton *>()) {
        if (button->property("action").value<QAction *>() == a) {
            button->setProperty("caption", caption);
            button->setText(caption);
        }
    }
}

DetailLink *TcData::linkDetail(data::Dataset *detail, data::Dataset *master, const QString &sql, const QStringList &masterFields)
{
    // The window is the parent, so the destructor deletes the link while frames and actions still
    // exist.
    return new DetailLink(detail, master, sql, masterFields, this);
}

TfrmGrid *TcData::addGridFrame(const QString &name)
{
    auto *frame = new TfrmGrid(this, name);
    m_frames.append(frame);
    // Only the first frame goes into the layout; later frames stay unplaced until stackGridFrames
    // puts them in a splitter.
    if (m_frames.size() == 1)
        m_client->addWidget(frame, 1);
    connect(frame->dbGrid, &QWidget::customContextMenuRequested, this, [this, frame](const QPoint &p) {
        // The request's point is in viewport coordinates, so it is mapped from the viewport rather
        // than from the table view.
        pmBrowse->popup(frame->dbGrid->viewport()->mapToGlobal(p));
    });
    frame->dbGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    return frame;
}

QList<TfrmGrid *> TcData::gridFrames() const
{
    return m_frames;
}

TfrmGrid *TcData::activeFrame() const
{
    // An index out of range falls back to frmMain.
    return m_frames.value(ActiveGridIndex, frmMain);
}

int TcData::GridIndexOf(const data::Dataset *dataset) const
{
    // Gives the first frame whose dataset is the given one; a null dataset matches a frame without
    // a dataset.
    for (int i = 0; i < m_frames.size(); ++i) {
        if (m_frames[i]->dataset() == dataset)
            return i;
    }
    return -1;
}

void TcData::setActiveFrame(TfrmGrid *frame)
{
    const int index = int(m_frames.indexOf(frame));
    if (index < 0)
        return;
    ActiveGridIndex = index;
    if (data::Dataset *d = frame->dataset()) {
        // UniqueConnection keeps a repeated activation from connecting updateActions twice.
        // Datasets of earlier frames stay connected for state and reset, which only makes
        // updateActions recompute for the active frame.
        disconnect(d, &data::Dataset::currentChanged, this, nullptr);
        connect(d, &data::Dataset::currentChanged, this, &TcData::updateActions, Qt::UniqueConnection);
        connect(d, &data::Dataset::stateChanged, this, &TcData::updateActions, Qt::UniqueConnection);
        connect(d, &data::Dataset::reset, this, &TcData::updateActions, Qt::UniqueConnection);
    }
    updateActions();
}

void TcData::setContextMenuFrame(TfrmGrid *frame)
{
    Q_UNUSED(frame); // every frame shows the window's pmBrowse
}

void TcData::updateActions()
{
    const TfrmGrid *frame = activeFrame();
    const data::Dataset *d = frame ? frame->dataset() : nullptr;
    const bool open = d && d->active();
    const bool browsing = open && !d->isEditing();
    // recNo is taken as counting from 1. On row 1 of 5, First and Prior are off while Next and
    // Last are on; on row 5 it is the reverse; on row 3 all four are on.
    const int row = open ? d->recNo() : 0;
    const int count = open ? d->recordCount() : 0;
    aFirst->setEnabled(browsing && row > 1);
    aPrior->setEnabled(browsing && row > 1);
    aNext->setEnabled(browsing && row < count);
    aLast->setEnabled(browsing && row < count);
    // Insert and edit need an edit dialog on the frame; delete needs only browsing state and at
    // least one row.
    const bool dialog = frame && frame->EditDialog;
    aInsert->setEnabled(browsing && dialog);
    aEdit->setEnabled(browsing && dialog);
    aDelete->setEnabled(browsing && count > 0);
    aRefresh->setEnabled(open);
    aPrekidStampe->setEnabled(printer().printerState() == QPrinter::Active);
}

QString TcData::KeyFieldName() const
{
    // The main dataset's index fields, or empty when frmMain has no dataset.
    return frmMain->dataset() ? frmMain->dataset()->indexFieldNames() : QString();
}

void TcData::LookUpOff(data::Dataset *dataset)
{
    Q_UNUSED(dataset); // the datasets have no lookup fields of their own: frames open their lists
}

QString TcData::layoutFile(const TfrmGrid *frame) const
{
    // The file name joins the window's and the frame's object names under LayoutFolder, for
    // example LayoutFolder + "W_frmMain". LayoutFolder is only set in FormShow.
    return LayoutFolder + objectName() + u'_' + frame->objectName();
}

QPrinter &TcData::printer()
{
    // One printer, created on first use, is shared by every window of this class, so page setup
    // carries over between them.
    static QPrinter printer;
    return printer;
}

void TcData::FormCreate()
{
    TcMain::FormCreate();
    // After the base creation the main dataset's filter is switched off and every open frame
    // dataset is closed.
    if (frmMain->dataset())
        frmMain->dataset()->setFiltered(false);
    for (TfrmGrid *frame : std::as_const(m_frames)) {
        if (frame->dataset() && frame->dataset()->active())
            frame->dataset()->close();
    }
}

void TcData::FormShow()
{
    TcMain::FormShow();
    LayoutFolder = ProgramFolders::settingsFolder() + QStringLiteral("Tabele/");
    data::Dataset *main = frmMain->dataset();
    // In lookup mode the main dataset starts at the last key chosen. With no usable key it goes to
    // the first row. Otherwise it locates the key case-insensitively, also as a prefix, in
    // LookupLocateField, which falls back to the key fields when empty.
    if (LookupMode && main && main->active()) {
        if (!Globals.LastKey.isValid() || Globals.LastKey.isNull()) {
            main->first();
        } else {
            if (LookupLocateField.isEmpty())
                LookupLocateField = KeyFieldName();
            main->locate(LookupLocateField, {Globals.LastKey}, data::loCaseInsensitive | data::loPartialKey);
        }
    }
    // The key fields are kept so FormClose can restore the index after the user sorted by other
    // columns. Clicking the title of the column whose field name equals them applies the initial
    // sort as a user click would; with no such column the order is left alone.
    SavedIndexFields = KeyFieldName();
    InitialSortField = KeyFieldName();
    const QList<GridColumn> &columns = frmMain->model()->columns();
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].fieldName == InitialSortField) {
            frmMain->dbGridTitleClick(i);
            break;
        }
    }
    for (TfrmGrid *frame : std::as_const(m_frames))
        loadLayout(frame);
    frmMain->aIskljuciPretragu->trigger();
    frmMain->dbGrid->setFocus();
    // Activation comes last, so updateActions sees the dataset already positioned and sorted.
    setActiveFrame(frmMain);
}

void TcData::FormClose()
{
    TcMain::FormClose();
    // Outside lookup mode each frame's edit dialog is deleted and its dataset closed. Its layout
    // is saved only when the folder exists or could be created.
    if (!LookupMode) {
        for (TfrmGrid *frame : std::as_const(m_frames)) {
            LookUpOff(frame->dataset());
            delete frame->EditDialog;
            frame->EditDialog = nullptr;
            if (frame->dataset())
                frame->dataset()->close();
            if (QDir().mkpath(LayoutFolder))
                saveLayout(frame);
        }
        return;
    }
    data::Dataset *main = frmMain->dataset();
    if (!main || !main->active()) {
        Globals.LastKey = QVariant();
        return;
    }
    // The bookmark holds the chosen row while the index goes back to the saved key fields. That
    // row's key value becomes Globals.LastKey; an empty dataset or a missing key field gives an
    // invalid LastKey. The filter is then removed.
    const data::Bookmark mark = main->bookmark();
    main->setIndexFieldNames(SavedIndexFields);
    main->gotoBookmark(mark);
    const data::Field *key = main->findField(SavedIndexFields);
    Globals.LastKey = main->isEmpty() || !key ? QVariant() : key->value();
    main->setFiltered(false);
    main->setFilter(QString());
}

bool TcData::FormKeyPress(QKeyEvent *event)
{
    if (TcMain::FormKeyPress(event))
        return true;
    // The base class sees the key first. Enter in a grid then chooses the row and closes the
    // window in lookup mode, and opens the row for editing otherwise.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && qobject_cast<QTableView *>(keyTarget())) {
        if (LookupMode)
            aExit->trigger();
        else
            aEdit->trigger();
        return true;
    }
    return false;
}

void TcData::aExitExecute()
{
    close();
}

void TcData::aInsertExecute()
{
    TfrmGrid *frame = activeFrame();
    if (!frame || !frame->dataset() || !frame->EditDialog)
        return;
    // A dialog that is still showing is closed before exec opens it again.
    if (frame->EditDialog->isVisible())
        frame->EditDialog->close();
    // The sort is cleared before the append, and panel 3 shows the now empty sort. After the
    // dialog returns, the counter is updated and gridKeyUp is emitted.
    frame->dataset()->setSort(QString());
    frame->setPanelText(3, frame->dataset()->sort());
    frame->dataset()->append();
    frame->EditDialog->exec();
    frame->UpdateRecordCounter();
    emit frame->gridKeyUp();
}

void TcData::aEditExecute()
{
    TfrmGrid *frame = activeFrame();
    if (!frame || !frame->dataset() || !frame->EditDialog)
        return;
    if (frame->EditDialog->isVisible())
        frame->EditDialog->close();
    frame->dataset()->edit();
    frame->EditDialog->exec();
}

void TcData::aDeleteExecute()
{
    TfrmGrid *frame = activeFrame();
    // Deletion needs the frame's grid to hold focus and a non-empty dataset, and the user must
    // answer yes.
    if (!frame || !frame->GridFocused || !frame->dataset() || frame->dataset()->isEmpty())
        return;
    if (MessageDialog(QStringLiteral("Obrisati podatak !!! "), mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    data::Dataset *d = frame->dataset();
    // The delete targets the base table of the first column, set as the unique table only for this
    // call. The former unique table is restored whether deleteRecord succeeds or throws, and any
    // exception passes on.
    const QString table = d->columnInfo(0).baseTable;
    const QString saved = d->uniqueTable();
    d->setUniqueTable(table);
    try {
        d->deleteRecord();
    } catch (...) {
        d->setUniqueTable(saved);
        throw;
    }
    d->setUniqueTable(saved);
    frame->UpdateRecordCounter();
}

void TcData::aRefreshExecute()
{
    // Focus returns to the main grid unless it is already inside frmMain.
    if (!frmMain->isAncestorOf(QApplication::focusWidget()))
        frmMain->dbGrid->setFocus();
    TfrmGrid *frame = activeFrame();
    if (!frame || !frame->dataset())
        return;
    data::Dataset *d = frame->dataset();
    if (!d->active())
        return; // a detail without a master row has nothing to show
    const WaitCursor wait;
    // The row is sought again only when the requery left any rows.
    const data::Bookmark mark = d->bookmark();
    d->requery(); // the statement again, with its filter and sort
    if (!d->isEmpty())
        d->gotoBookmark(mark);
    frame->UpdateRecordCounter();
}

QString TcData::helpTopic() const
{
    // Each catalogue has its section of the catalogues' page, named after the window.
    return QStringLiteral("Katalozi#") + objectName();
}

void TcData::aHelpExecute()
{
    HelpViewer::showTopic(helpTopic(), this);
}

void TcData::aKalExecute()
{
    // The first calculator that is found on the path and starts ends the search; the message
    // appears only when none starts.
    for (const char *program : {"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return;
    }
    MessageDialog(QStringLiteral("Na računaru nije pronađen kalkulator (gnome-calculator, kcalc, galculator, xcalc)."), mtInformation, mbOK);
}

void TcData::aPrinterSetupExecute()
{
    QPageSetupDialog dialog(&printer(), this);
    dialog.exec();
}

void TcData::aPrekidStampeExecute()
{
    // Aborting is tried only while a print job is active.
    if (printer().printerState() != QPrinter::Active)
        return;
    printer().abort();
    MessageDialog(QStringLiteral("Štampa prekinuta"), mtInformation, mbOK);
}

void TcData::aPostaviFilterExecute()
{
    TfrmGrid *frame = activeFrame();
    // When the frame's search panel is visible, its search text becomes a filter on the search
    // field. In every case the button is rebound to aSkiniFilter, so its next click removes the
    // filter.
    if (frame && frame->Panel1->isVisible()) {
        frame->FilterMode = true;
        frame->FilterPairs = {frame->SearchField, frame->edPretraga->text()};
        frame->SearchText = frame->edPretraga->text();
        frame->BuildFilter(frame->SearchField, frame->edPretraga->text(), false);
        frame->aPostaviFilterExecute();
        frame->aPostaviFilter->trigger();
    }
    m_filterButton->setProperty("action", QVariant::fromValue(aSkiniFilter));
    m_filterButton->setText(aSkiniFilter->text());
}

void TcData::aSkiniFilterExecute()
{
    if (TfrmGrid *frame = activeFrame())
        frame->aSkiniFilter->trigger();
    // The button goes back to setting a filter.
    m_filterButton->setProperty("action", QVariant::fromValue(aPostaviFilter));
    m_filterButton->setText(aPostaviFilter->text());
}

void TcData::aExcelDataExecute()
{
    if (TfrmGrid *frame = activeFrame())
        frame->aExcel->trigger();
}

void TcData::saveLayout(const TfrmGrid *frame) const
{
    QFile file(layoutFile(frame));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QTextStream out(&file);
    // The magic line comes first, then one tab-separated line per model column: field name, title,
    // width, visual position, and 1 if hidden, for example "NAZIV\tNaziv\t120\t0\t0".
    out << kLayoutMagic << '\n';
    const QHeaderView *header = frame->dbGrid->horizontalHeader();
    const QList<GridColumn> &columns = frame->model()->columns();
    for (int i = 0; i < columns.size(); ++i) {
        out << columns[i].fieldName << '\t' << frame->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString() << '\t'
            << frame->dbGrid->columnWidth(i) << '\t' << header->visualIndex(i) << '\t' << (frame->dbGrid->isColumnHidden(i) ? 1 : 0)
            << '\n';
    }
}

void TcData::loadLayout(TfrmGrid *frame) const
{
    QFile file(layoutFile(frame));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QTextStream in(&file);
    if (in.readLine() != QLatin1String(kLayoutMagic))
        return; // an old or foreign file is ignored
    QList<GridColumn> columns = frame->model()->columns();
    QList<QStringList> rows;
    while (!in.atEnd()) {
        const QStringList parts = in.readLine().split(u'\t');
        // A line without exactly five parts rejects the whole file. So does a column count or
        // field order different from the model's. Either way the default layout stays.
        if (parts.size() != 5)
            return;
        rows << parts;
    }
    if (rows.size() != columns.size())
        return;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i][0] != columns[i].fieldName)
            return; // the window's columns changed since
    }
    for (int i = 0; i < rows.size(); ++i) {
        // Titles and widths go into the model first; widths and hidden flags are then applied to
        // the view.
        columns[i].title = rows[i][1];
        columns[i].width = rows[i][2].toInt();
    }
    frame->model()->setColumns(columns);
    QHeaderView *header = frame->dbGrid->horizontalHeader();
    for (int i = 0; i < rows.size(); ++i) {
        frame->dbGrid->setColumnWidth(i, rows[i][2].toInt());
        frame->dbGrid->setColumnHidden(i, rows[i][4] == QLatin1String("1"));
    }
    // Positions are filled from visual 0 upward, moving the column saved at each position there,
    // so positions already filled stay put. With saved positions 2, 0, 1 for columns 0, 1, 2:
    // column 1 moves to 0, then column 2 to 1, leaving column 0 at 2.
    for (int visual = 0; visual < rows.size(); ++visual) {
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i][3].toInt() == visual)
                header->moveSection(header->visualIndex(i), visual);
        }
    }
}

} // namespace velmora

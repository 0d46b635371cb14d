/*
 * Builds the grid frame (a hidden search bar, a read-only table over a DatasetModel, and a
 * five-panel status bar) and keeps the view's current row and the dataset's current row in step in
 * both directions, with m_syncing stopping the echo. A title click sorts by that column, or adds
 * it to the sort when Shift is held, and picks the column the search box works on. Typed text then
 * either locates a row or, in FilterMode, updates FilterPairs, which BuildFilter turns into
 * FilterText for aPostaviFilterExecute to apply. The status bar panels hold the record counter
 * (1), the locate field and text (2), the sort (3) and the filter (4).
 */
#include "TfrmGrid.h"

#include "ExportGridToExcel.h"
#include "TcData.h"
#include "app/ErrorHandler.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetError.h"
#include "platform/db/Dialect.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace velmora {
namespace {

// The cell colours: the found row in light blue, the selected row silver while
// the grid does not have the focus.
class CellColours : public QStyledItemDelegate {
public:
    // Parented to the frame, so it goes with it; it reads the frame's Found and focus state afresh
    // at every paint.
    explicit CellColours(TfrmGrid *frame)
        : QStyledItemDelegate(frame)
        , m_frame(frame)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem o = option;
        // The row is compared with the grid's current index rather than the selection, so the
        // colour follows the dataset's current row.
        const bool selectedRow = index.row() == m_frame->dbGrid->currentIndex().row();
        QColor background;
        // After a successful locate, the found row is light blue, and the other rows are painted
        // white while the search box has the focus.
        if (m_frame->Found) {
            if (selectedRow)
                background = QColor(146, 182, 250);
            else if (m_frame->edPretraga->hasFocus())
                background = Qt::white;
        } else if (selectedRow && !m_frame->dbGrid->hasFocus()) {
            background = QColor(192, 192, 192);
        }
        // When a colour is chosen, the Selected state is cleared so the style's own highlight does
        // not paint over it; otherwise the default painting stands.
        if (background.isValid()) {
            painter->fillRect(option.rect, background);
            o.state &= ~QStyle::State_Selected;
            o.backgroundBrush = background;
        }
        QStyledItemDelegate::paint(painter, o, index);
    }

private:
    TfrmGrid *m_frame;
};

// A null field is not text. Text fields get LIKE filters and case-insensitive partial locates;
// other fields get exact matches.
bool isTextField(const data::Field *field)
{
    return field && (field->dataType() == data::FieldType::String || field->dataType() == data::FieldType::WideString);
}

// A name the dialect does not accept as plain is bracketed: a name X becomes [X] in the filter
// expression.
QString filterName(const QString &name)
{
    return db::dialect::isPlainName(name) ? name : u'[' + name + u']';
}

} // namespace

TfrmGrid::TfrmGrid(TcData *owner, const QString &name)
    : QWidget(owner)
    , m_owner(owner)
    , m_model(new DatasetModel(this))
{
    setObjectName(name);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(25);
    auto *bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(8, 1, 4, 1);
    bar->setSpacing(2);
    TntLabel1 = new QLabel(Panel1);
    TntLabel1->setObjectName(QStringLiteral("TntLabel1"));
    edPretraga = new QLineEdit(Panel1);
    edPretraga->setObjectName(QStringLiteral("edPretraga"));
    edPretraga->setMinimumWidth(180);
    cbPretPoDeluReci = new QCheckBox(QStringLiteral("Pretraga i filtriranje po delu reči"), Panel1);
    cbPretPoDeluReci->setObjectName(QStringLiteral("cbPretPoDeluReci"));
    Button1 = new QPushButton(QStringLiteral("Isključi pretragu"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    // The button never becomes a dialog's default button on taking the focus, so Enter elsewhere
    // does not press it.
    Button1->setAutoDefault(false);
    bar->addWidget(TntLabel1);
    bar->addWidget(edPretraga);
    bar->addSpacing(8);
    bar->addWidget(cbPretPoDeluReci);
    bar->addWidget(Button1);
    bar->addStretch(1);
    layout->addWidget(Panel1);
    // The search bar stays hidden until a title click calls placeSearchBar.
    Panel1->hide();

    dbGrid = new QTableView(this);
    dbGrid->setObjectName(QStringLiteral("dbGrid"));
    dbGrid->setModel(m_model);
    dbGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid selects rows: Tab leaves it for the next control (the visits
    // under the patients), the arrows move within it.
    dbGrid->setTabKeyNavigation(false);
    dbGrid->setItemDelegate(new CellColours(this));
    // Row height is the font's line height plus 6 pixels.
    dbGrid->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 6);
    dbGrid->verticalHeader()->setFixedWidth(16);
    dbGrid->horizontalHeader()->setSectionsClickable(true);
    dbGrid->horizontalHeader()->setHighlightSections(false);
    // The grid gets key events, its viewport gets mouse releases, and the header viewport gets
    // presses and moves; eventFilter tells them apart by the watched object.
    dbGrid->installEventFilter(this);
    dbGrid->viewport()->installEventFilter(this);
    dbGrid->horizontalHeader()->viewport()->installEventFilter(this);
    // Without mouse tracking, MouseMove would arrive only while a button is held, and the
    // pointing-hand cursor would not appear on hover.
    dbGrid->horizontalHeader()->viewport()->setMouseTracking(true);
    layout->addWidget(dbGrid, 1);

    sbGrid = new QStatusBar(this);
    sbGrid->setObjectName(QStringLiteral("sbGrid"));
    sbGrid->setFixedHeight(19);
    sbGrid->setSizeGripEnabled(false);
    // Five panels of equal width (the frame's width divided among them).
    for (int i = 0; i < 5; ++i) {
        auto *panel = new QLabel(sbGrid);
        panel->setMinimumWidth(20);
        // An Ignored horizontal policy keeps long text from widening a panel, so each stretch of 1
        // gives equal widths.
        panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        if (i == 1)
            panel->setAlignment(Qt::AlignCenter);
        if (i != 1 && i != 3)
            panel->setFrameShape(QFrame::StyledPanel);
        sbGrid->addWidget(panel, 1);
        m_panels.append(panel);
    }
    layout->addWidget(sbGrid);

    // WidgetWithChildrenShortcut makes F11, F12 and Ctrl+F1 act only while the focus is inside
    // this frame, so several frames on one window do not compete.
    const auto action = [this](const QString &name, const QString &caption, const QKeySequence &key) {
        auto *a = new QAction(caption, this);
        a->setObjectName(name);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    aPostaviFilter = action(QStringLiteral("aPostaviFilter"), QStringLiteral("aPostaviFilter"), Qt::Key_F12);
    aSkiniFilter = action(QStringLiteral("aSkiniFilter"), QStringLiteral("aSkiniFilter"), Qt::Key_F11);
    aExcel = action(QStringLiteral("aExcel"), QStringLiteral("Prebaci u Excel"), QKeySequence());
    aIskljuciPretragu = action(QStringLiteral("aIskljuciPretragu"), QStringLiteral("Isključi pretragu"), Qt::CTRL | Qt::Key_F1);
    // Handlers that reach the database report their own errors.
    connect(aPostaviFilter, &QAction::triggered, this, guarded(this, [this] { aPostaviFilterExecute(); }));
    connect(aSkiniFilter, &QAction::triggered, this, guarded(this, [this] { aSkiniFilterExecute(); }));
    connect(aExcel, &QAction::triggered, this, guarded(this, [this] { aExcelExecute(); }));
    connect(aIskljuciPretragu, &QAction::triggered, this, &TfrmGrid::aIskljuciPretraguExecute);
    // The button and Ctrl+F1 share one action.
    connect(Button1, &QPushButton::clicked, aIskljuciPretragu, &QAction::trigger);

    connect(dbGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, guarded(this, [this](int column) { dbGridTitleClick(column); }));
    connect(dbGrid, &QTableView::doubleClicked, this, guarded(this, [this] { dbGridDblClick(); }));
    connect(edPretraga, &QLineEdit::textEdited, this, guarded(this, [this] { edPretragaChange(); }));
    connect(cbPretPoDeluReci, &QCheckBox::clicked, this, guarded(this, [this] { cbPretPoDeluReciClick(); }));
    // The signal is application-wide: each frame hears every focus move and checks ancestry
    // itself.
    connect(qApp, &QApplication::focusChanged, this, guarded(this, [this](QWidget *old, QWidget *now) { focusChanged(old, now); }));
    // A reset of the model (a new layout, a reload) forgets the view's current
    // row: it is put back at once, so a grid taking the focus never falls back
    // to its first row and moves the dataset there.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TfrmGrid::syncCurrentFromDataset);
}

TfrmGrid::~TfrmGrid() = default;

void TfrmGrid::setDataset(data::Dataset *dataset, const QList<GridColumn> &columns)
{
    // The previous dataset's signals are cut so it no longer moves this view.
    if (m_model->dataset())
        disconnect(m_model->dataset(), nullptr, this, nullptr);
    m_model->setDataset(dataset);
    m_model->setColumns(columns);
    applyColumnWidths();
    connect(dataset, &data::Dataset::currentChanged, this, &TfrmGrid::syncCurrentFromDataset);
    connect(dataset, &data::Dataset::reset, this, &TfrmGrid::syncCurrentFromDataset);
    connect(dataset, &data::Dataset::sortChanged, this, &TfrmGrid::showSort);
    // Disconnected before connecting so that repeated setDataset calls do not stack handlers on
    // the same selection model.
    disconnect(dbGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, nullptr);
    connect(dbGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, guarded(this, [this](const QModelIndex &current, const QModelIndex &) {
        // Skipped while syncCurrentFromDataset is moving the view, since moving the dataset back
        // would loop. Also skipped when the dataset already sits on that row.
        if (m_syncing || !this->dataset() || !this->dataset()->active() || !current.isValid()
            || current.row() == this->dataset()->currentPosition())
            return;
        this->dataset()->moveTo(current.row());
    }));
}

void TfrmGrid::applyColumnWidths()
{
    // A column without a width of its own is at least as wide as its title.
    QHeaderView *header = dbGrid->horizontalHeader();
    const QList<GridColumn> &columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i) {
        // A width of 0 or less falls back to the larger of the default section size and the
        // title's hint: default 100 and hint 140 give 140.
        dbGrid->setColumnWidth(i, columns[i].width > 0 ? columns[i].width
                                                      : std::max(header->defaultSectionSize(), header->sectionSizeHint(i)));
        dbGrid->setColumnHidden(i, columns[i].hidden);
    }
}

void TfrmGrid::showSort(const QString &sort)
{
    // What the status bar says is the order in force: the index order is no sort.
    const data::Dataset *d = dataset();
    // Sorting by the index order counts as unsorted, so the remembered sort list and the coloured
    // titles are dropped with the panel text.
    if (sort.isEmpty() || (d && sort == d->indexSort())) {
        SortList.clear();
        resetTitleStyles();
        setPanelText(3, QString());
        return;
    }
    setPanelText(3, QStringLiteral("Sort: ") + sort);
}

data::Dataset *TfrmGrid::dataset() const
{
    return m_model->dataset();
}

void TfrmGrid::syncCurrentFromDataset()
{
    data::Dataset *d = dataset();
    if (!d)
        return;
    m_syncing = true;
    const int row = d->currentPosition();
    // An empty dataset (position -1) or a row beyond the model leaves the view's index as it is.
    if (row >= 0 && row < m_model->rowCount()) {
        // An invalid current index has column -1, so the column is raised to 0.
        const int column = std::max(0, dbGrid->currentIndex().column());
        dbGrid->setCurrentIndex(m_model->index(row, column));
        dbGrid->scrollTo(m_model->index(row, column));
    }
    // Repaints the row marker in the vertical header so it follows the move.
    dbGrid->verticalHeader()->viewport()->update();
    m_syncing = false;
    if (d->active())
        UpdateRecordCounter();
    else
        setPanelText(1, QString()); // a closed detail counts nothing
}

QString TfrmGrid::panelText(int index) const
{
    // value() returns null for an index outside 0..4, so unknown panels read as empty and ignore
    // writes.
    return m_panels.value(index) ? m_panels[index]->text() : QString();
}

void TfrmGrid::setPanelText(int index, const QString &text)
{
    if (QLabel *panel = m_panels.value(index))
        panel->setText(text);
}

void TfrmGrid::UpdateRecordCounter()
{
    data::Dataset *d = dataset();
    if (!d)
        return;
    // The label repaints with the next frame: a repaint() here would paint
    // every pending change of the window at once, several times per move.
    setPanelText(1, QStringLiteral("Slog: %1 od %2").arg(d->recNo()).arg(d->recordCount()));
}

void TfrmGrid::SetIsLocateBar(int column, const QString &text)
{
    // The column's title and the typed text, e.g. "Polje: Ime= Pe".
    setPanelText(2, QStringLiteral("Polje: ") + m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()
                        + QStringLiteral("= ") + text);
}

// Runs when the focus comes into the frame from outside it: per-visit sort and filter state starts
// fresh. The owner is told which grid and context menu are active only when the dataset is open.
void TfrmGrid::FrameEnter()
{
    ShiftHeld = false;
    SortList.clear();
    FilterText.clear();
    if (dataset() && dataset()->active()) {
        UpdateRecordCounter();
        m_owner->ActiveGridIndex = m_owner->GridIndexOf(dataset());
        m_owner->setContextMenuFrame(this);
    }
}

void TfrmGrid::focusChanged(QWidget *old, QWidget *now)
{
    const bool wasInside = old && isAncestorOf(old);
    const bool isInside = now && isAncestorOf(now);
    if (isInside && !wasInside)
        FrameEnter();
    if (now == dbGrid) {
        // Returning to the grid ends the found-row colouring. The viewport repaints because the
        // delegate's colours depend on focus.
        Found = false;
        GridFocused = true;
        m_owner->setActiveFrame(this);
        dbGrid->viewport()->update();
        emit gridEntered();
    } else if (old == dbGrid) {
        GridFocused = false;
        dbGrid->viewport()->update();
    }
    // While the search box has the focus, Delete edits its text.
    if (now == edPretraga)
        m_owner->aDelete->setShortcut(QKeySequence());
    else if (old == edPretraga)
        m_owner->aDelete->setShortcut(Qt::Key_Delete);
}

data::Field *TfrmGrid::fieldOfColumn(int column) const
{
    data::Dataset *d = dataset();
    // A column out of range looks up a default GridColumn, with an empty field name.
    return d ? d->findField(m_model->columns().value(column).fieldName) : nullptr;
}

bool TfrmGrid::isFilterable(const data::Field *field)
{
    // A null field, and any type not listed, cannot be filtered.
    if (!field)
        return false;
    switch (field->dataType()) {
    case data::FieldType::String:
    case data::FieldType::WideString:
    case data::FieldType::SmallInt:
    case data::FieldType::Integer:
    case data::FieldType::Word:
    case data::FieldType::BCD:
    case data::FieldType::Float:
        return true;
    default:
        return false;
    }
}

void TfrmGrid::applyTitleStyle(int column, const QColor &color, bool bold)
{
    m_model->setTitleStyle(column, color, bold);
}

void TfrmGrid::resetTitleStyles()
{
    m_model->clearTitleStyles();
}

void TfrmGrid::placeSearchBar()
{
    Panel1->show();
    edPretraga->setFocus();
}

void TfrmGrid::dbGridTitleClick(int column)
{
    data::Dataset *d = dataset();
    // Only with the grid focused; a press on the header gives the grid the focus first (see
    // eventFilter).
    if (!d || !d->active() || !dbGrid->hasFocus())
        return;
    data::Field *field = fieldOfColumn(column);
    // A field whose kind is not Data cannot be searched; the search is switched off.
    if (!field || field->fieldKind() != data::FieldKind::Data) {
        QMessageBox::warning(this, QApplication::applicationName(), QStringLiteral("Po ovom polju se ne može vršiti pretraga !"));
        SearchActive = false;
        return;
    }
    const QString name = field->fieldName();
    // The current row is restored after sorting, so a sort never moves the user off their row.
    const data::Bookmark mark = d->bookmark();
    if (ShiftHeld) {
        // Shift+click works only once a sort list exists. The list is replayed pair by pair, the
        // clicked field flips its direction, and each longer prefix is tried with setSort; a
        // refused pair leaves the last accepted sort. Example: [Ime, ASC, Prezime, ASC] with a
        // Shift+click on Prezime yields "Ime ASC, Prezime DESC".
        if (!SortList.isEmpty()) {
            QString sort;
            bool found = false;
            for (qsizetype i = 0; i + 1 < SortList.size(); i += 2) {
                if (SortList[i] == name) {
                    found = true;
                    SortList[i + 1] = SortList[i + 1] == QLatin1String(" DESC") ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
                }
                const QString next = sort.isEmpty() ? SortList[i] + SortList[i + 1] : sort + QStringLiteral(", ") + SortList[i] + SortList[i + 1];
                try {
                    d->setSort(next);
                    sort = next;
                } catch (const data::DatasetError &) {
                }
            }
            // A field new to the list is appended ascending: a Shift+click on Grad after the
            // example gives "Ime ASC, Prezime ASC, Grad ASC".
            if (!found) {
                SortList << name << QStringLiteral(" ASC");
                try {
                    d->setSort(sort + QStringLiteral(", ") + name + QStringLiteral(" ASC"));
                } catch (const data::DatasetError &) {
                }
            }
            setPanelText(3, QStringLiteral("Sort: ") + d->sort());
        }
    } else {
        SortList.clear();
        SortField = name;
        // A plain click toggles: if the sort is exactly "name ASC" it becomes DESC, otherwise ASC.
        // SortList records it only if the dataset accepted it.
        const bool descending = d->sort() == name + QStringLiteral(" ASC");
        const QString direction = descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
        try {
            d->setSort(name + direction);
            SortList << name << direction;
        } catch (const data::DatasetError &) {
        }
        setPanelText(3, QStringLiteral("Sort: ") + d->sort());
    }
    d->gotoBookmark(mark);

    TntLabel1->setText(m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    if (FilterMode) {
        if (isFilterable(field)) {
            QString previous;
            // Reads the field's current criterion into the search box without changing it. A field
            // with no criterion yet is added with an empty value, which FilterText skips.
            BuildFilter(name, QString(), true, &previous);
            edPretraga->setText(previous);
        } else {
            QMessageBox::warning(this, QStringLiteral("Filter"), QStringLiteral("Na ovom polju se ne može postaviti filter"));
            edPretraga->clear();
        }
    }
    SearchActive = true;
    SearchColumn = column;
    SearchField = name;
    SearchText.clear();
    setPanelText(2, QStringLiteral("Polje: ") + TntLabel1->text() + QStringLiteral("= "));

    // Title colours: red for a plain search; in filter mode, green with Shift and black without;
    // yellow for a Shift+click on a column other than SortField.
    if (!ShiftHeld && !FilterMode) {
        resetTitleStyles();
        applyTitleStyle(column, QColor(255, 0, 0), true);
        placeSearchBar();
    } else if (FilterMode) {
        if (isFilterable(field)) {
            applyTitleStyle(column, ShiftHeld ? QColor(0, 128, 0) : QColor(0, 0, 0), true);
            placeSearchBar();
        }
    } else if (name != SortField && !SortList.isEmpty()) {
        applyTitleStyle(column, QColor(255, 255, 0), true);
        placeSearchBar();
    }
    // The current row stays in sight, also once the search bar has taken its height.
    QMetaObject::invokeMethod(this, [this] {
        if (dbGrid->currentIndex().isValid())
            dbGrid->scrollTo(dbGrid->currentIndex());
    }, Qt::QueuedConnection);
}

bool TfrmGrid::BuildFilter(const QString &field, const QString &newValue, bool lookupOnly, QString *previous)
{
    // Found is reused here to report whether the field already had a criterion.
    Found = false;
    FilterText.clear();
    bool had = false;
    // Pairs are (name, value). An existing field's value is read and, unless lookupOnly, replaced.
    for (qsizetype i = 0; i + 1 < FilterPairs.size(); i += 2) {
        if (FilterPairs[i] == field) {
            had = true;
            if (previous)
                *previous = FilterPairs[i + 1];
            if (!lookupOnly)
                FilterPairs[i + 1] = newValue;
        }
    }
    if (!had)
        FilterPairs << field << newValue;
    Found = had;

    // With [Ime, "Pe", Godine, "42"] and partial search off, the result is "Ime LIKE 'Pe%' AND
    // Godine=42"; with the checkbox on, the LIKE becomes '%Pe%'. Empty values, unknown fields and
    // unfilterable types add nothing.
    QStringList parts;
    for (qsizetype i = 0; i + 1 < FilterPairs.size(); i += 2) {
        const QString &value = FilterPairs[i + 1];
        if (value.isEmpty())
            continue;
        const data::Field *f = dataset() ? dataset()->findField(FilterPairs[i]) : nullptr;
        const QString name = filterName(FilterPairs[i]);
        if (isTextField(f)) {
            // A typed apostrophe, %, _ or * is a letter of the value, never filter syntax.
            parts << name + QStringLiteral(" LIKE '") + (cbPretPoDeluReci->isChecked() ? QStringLiteral("%") : QString())
                         + data::FilterExpression::likeLiteral(value) + QStringLiteral("%'");
        } else if (isFilterable(f)) {
            // A number as the filter reads it; any other value matches nothing, and is never filter syntax.
            const QString number = data::FilterExpression::numberLiteral(value);
            // A non-number asks for IS NULL and IS NOT NULL at once, which no row satisfies.
            parts << (!number.isEmpty() ? name + u'=' + number : name + QStringLiteral(" IS NULL AND ") + name + QStringLiteral(" IS NOT NULL"));
        }
    }
    FilterText = parts.join(QStringLiteral(" AND "));
    return had;
}

void TfrmGrid::aPostaviFilterExecute()
{
    data::Dataset *d = dataset();
    // Needs an open dataset and a column chosen by a title click.
    if (!d || !d->active() || !SearchActive)
        return;
    const auto apply = [&] {
        d->setFilter(FilterText);
        d->setFiltered(true);
        setPanelText(4, FilterText);
        d->first();
    };
    // Typed text applies the filter only when the search field is filterable; otherwise nothing
    // changes. Without text, a built filter still applies, and with neither the filter is removed.
    if (!SearchText.isEmpty()) {
        if (isFilterable(d->findField(SearchField)))
            apply();
    } else if (!FilterText.isEmpty()) {
        apply();
    } else {
        d->setFiltered(false);
        d->setFilter(QString());
        setPanelText(4, QString());
    }
    UpdateRecordCounter();
}

void TfrmGrid::aSkiniFilterExecute()
{
    // Only switches filtering off. FilterPairs stay, so the next BuildFilter brings the earlier
    // criteria back into FilterText.
    if (dataset() && dataset()->active())
        dataset()->setFiltered(false);
    FilterText.clear();
    setPanelText(4, QString());
    FilterMode = false;
    UpdateRecordCounter();
}

void TfrmGrid::aIskljuciPretraguExecute()
{
    Panel1->hide();
}

void TfrmGrid::aExcelExecute()
{
    ExportGridToExcel(this);
}

// textEdited fires only on user edits, so the setText in dbGridTitleClick does not run this.
void TfrmGrid::edPretragaChange()
{
    data::Dataset *d = dataset();
    if (!d || !d->active()) {
        QMessageBox::warning(this, QApplication::applicationName(), QStringLiteral("Tabela nije aktivna za pretraživanje !"));
        return;
    }
    const QString text = edPretraga->text();
    // In filter mode every keystroke rebuilds and applies the filter.
    if (FilterMode) {
        SearchText = text;
        if (isFilterable(d->findField(SearchField)))
            BuildFilter(SearchField, text, false);
        aPostaviFilterExecute();
        return;
    }
    if (!SearchActive)
        return;
    // Partial search prefixes a %: typing "Pe" with the box checked locates "%Pe".
    SearchText = cbPretPoDeluReci->isChecked() && !text.isEmpty() ? u'%' + text : text;
    const data::Field *field = d->findField(SearchField);
    // Empty text never counts as found. Text fields locate case-insensitively by prefix; other
    // fields need an exact value.
    Found = !SearchText.isEmpty()
            && d->locate(SearchField, {SearchText}, isTextField(field) ? (data::loCaseInsensitive | data::loPartialKey) : 0);
    SetIsLocateBar(SearchColumn, text);
    UpdateRecordCounter();
    dbGrid->viewport()->update();
}

void TfrmGrid::cbPretPoDeluReciClick()
{
    if (!dataset() || !dataset()->active() || !SearchActive)
        return;
    // The checkbox reruns the current mode with the same text, since both the LIKE pattern and the
    // locate text depend on it.
    if (FilterMode) {
        SearchText = edPretraga->text();
        BuildFilter(SearchField, edPretraga->text(), false);
        aPostaviFilter->trigger();
        return;
    }
    edPretragaChange();
}

void TfrmGrid::dbGridDblClick()
{
    // In lookup mode a double-click picks the row and closes the picker; otherwise it opens the
    // edit dialog.
    if (m_owner->LookupMode)
        m_owner->aExit->trigger();
    else
        m_owner->aEdit->trigger();
}

bool TfrmGrid::eventFilter(QObject *watched, QEvent *event)
{
    const bool header = watched == dbGrid->horizontalHeader()->viewport();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // Captured on the press because the header's sectionClicked arrives later, on release, and
        // dbGridTitleClick reads ShiftHeld then.
        ShiftHeld = static_cast<QMouseEvent *>(event)->modifiers() & Qt::ShiftModifier;
        if (header && !dbGrid->hasFocus())
            dbGrid->setFocus(Qt::MouseFocusReason); // a title click reaches the grid first
        break;
    }
    case QEvent::MouseMove:
        if (header)
            dbGrid->horizontalHeader()->viewport()->setCursor(Qt::PointingHandCursor);
        break;
    case QEvent::KeyPress:
        // A key press only sets ShiftHeld; a mouse press without Shift, or FrameEnter, clears it.
        if (static_cast<QKeyEvent *>(event)->modifiers() & Qt::ShiftModifier)
            ShiftHeld = true;
        break;
    case QEvent::KeyRelease:
        if (watched == dbGrid) {
            UpdateRecordCounter();
            emit gridKeyUp();
        }
        break;
    case QEvent::MouseButtonRelease:
        if (watched == dbGrid->viewport()) {
            UpdateRecordCounter();
            emit gridMouseUp();
        }
        break;
    default:
        break;
    }
    // Every event still goes on to its target; the filter only watches.
    return QWidget::eventFilter(watched, event);
}

} // namespace velmora

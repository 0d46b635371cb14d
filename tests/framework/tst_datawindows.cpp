/*
 * Drives the framework's browse windows and edit dialogs the way a user would, over each backend.
 * init fills GRAD with eight places, makes the database current and creates the data modules.
 * cleanup first checks that every queued modal answer ran and no modal is left, then tears down in
 * reverse order. Windows come from SampleList with a layout callback for their dialog, and
 * groupsAndItems adds a master and detail over two test tables. Modal windows are answered by
 * callbacks queued with onNextModal or held by a ModalHandler, so each answer must be queued
 * before the action that blocks in the window.
 */
#include "SampleWindows.h"
#include "app/Globals.h"
#include "framework/DatasetModel.h"
#include "framework/ExportGridToExcel.h"
#include "framework/LookupListModel.h"
#include "platform/core/Formatting.h"
#include "support/FrameworkDriver.h"
#include "support/ModalDriver.h"
#include "support/StatementLog.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>

#include <optional>
#include <thread>

using namespace velmora;
using test::SampleDialog;
using test::SampleList;

namespace {

// The IDs are position plus one: Beograd 1, Beočin 3, Bela Crkva 5, Čačak 6, Zaječar 7. init gives
// the postal codes 11000 upward in steps of 100, so Bela Crkva has 11400, and no dialling codes.
const QStringList kPlaces = {QStringLiteral("Beograd"), QStringLiteral("Novi Sad"), QStringLiteral("Beočin"), QStringLiteral("Niš"),
                             QStringLiteral("Bela Crkva"), QStringLiteral("Čačak"), QStringLiteral("Zaječar"), QStringLiteral("Subotica")};

// Each column is field, title, width. A width of 0 lets the grid size the column, and
// statusAndTitlesTellWhatIsShown checks that such a column shows its whole title.
const QList<GridColumn> kPlaceColumns = {{QStringLiteral("ID"), QStringLiteral("ID"), 0},
                                         {QStringLiteral("MESTO"), QStringLiteral("MESTO"), 150},
                                         {QStringLiteral("POSTANSKI_BROJ"), QStringLiteral("POŠTANSKI BROJ"), 150},
                                         {QStringLiteral("POZIVNI_BROJ"), QStringLiteral("POZIVNI BROJ"), 150}};

// The places with a dialog of three fields, numbered over the whole table.
void placeDialog(SampleDialog *d)
{
    // Over IDs 1 to 8 the first insert is numbered 9, as insertEditDeleteRefresh checks.
    d->setGeneratedKey(QStringLiteral("Grad"), QStringLiteral("ID"));
    d->addEdit(d->TabSheet1, QStringLiteral("MESTO"), QStringLiteral("MESTO"));
    d->addEdit(d->TabSheet1, QStringLiteral("POŠTANSKI BROJ"), QStringLiteral("POSTANSKI_BROJ"));
    d->addEdit(d->TabSheet1, QStringLiteral("POZIVNI BROJ"), QStringLiteral("POZIVNI_BROJ"));
}

std::unique_ptr<SampleList> places()
{
    auto w = createForm<SampleList>(dmPodaci->adsGrad, kPlaceColumns, placeDialog);
    w->setObjectName(QStringLiteral("fGrad"));
    return w;
}

// The click lands 5 pixels into the section at half the header's height. Passing Shift adds a
// secondary sort key instead of replacing the sort.
void clickTitle(TfrmGrid *frame, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QHeaderView *header = frame->dbGrid->horizontalHeader();
    // sectionViewportPosition follows scrolling and moved sections, so the click hits the column
    // by its logical index.
    const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, at);
}

int currentId(data::Dataset *d)
{
    return int(d->fieldByName(QStringLiteral("ID"))->asInteger());
}

// A window that does not become active only draws a warning here. Focus goes to the main grid,
// where the keyboard steps of the tests begin.
template <class Window>
std::unique_ptr<Window> show(std::unique_ptr<Window> w)
{
    w->show();
    if (!QTest::qWaitForWindowActive(w.get()))
        qWarning("the window did not become active");
    w->frmMain->dbGrid->setFocus();
    return w;
}

// Finds the editor named ed followed by the field; null if the dialog has none.
TDBEdit *editor(QWidget *dialog, const QString &field)
{
    return dialog->findChild<TDBEdit *>(QStringLiteral("ed") + field);
}

// A master and a detail numbered within it, tables of the test's own.
void createGroups(db::Connection &c)
{
    // Group 1 has items 1 to 3, group 2 has item 1, group 3 has none and group 4 has items 1 and
    // 2. The two scripts differ only in each backend's type names.
    const bool pg = c.backend() == db::Backend::PostgreSQL;
    c.executeScript(pg ? QStringLiteral("CREATE TABLE T_GRUPA (ID integer NOT NULL PRIMARY KEY, NAZIV varchar(50));"
                                        "CREATE TABLE T_STAVKA (GRUPA_FK integer NOT NULL REFERENCES T_GRUPA (ID), ID integer NOT NULL, "
                                        "NAZIV varchar(50) NOT NULL, POL varchar(1), OPIS text, NALAZ text, PRIMARY KEY (GRUPA_FK, ID))")
                       : QStringLiteral("CREATE TABLE T_GRUPA (ID INT NOT NULL PRIMARY KEY, NAZIV NVARCHAR(50));"
                                        "CREATE TABLE T_STAVKA (GRUPA_FK INT NOT NULL REFERENCES T_GRUPA (ID), ID INT NOT NULL, "
                                        "NAZIV NVARCHAR(50) NOT NULL, POL NVARCHAR(1), OPIS TEXT, NALAZ TEXT, PRIMARY KEY (GRUPA_FK, ID))"));
    // The N prefix on the literals is accepted by both backends, as namesWithSpacesWorkEverywhere
    // also checks.
    c.execute(QStringLiteral("insert into T_GRUPA (ID, NAZIV) values (1, N'Prva'), (2, N'Druga'), (3, N'Treća'), (4, N'Četvrta')"));
    c.execute(QStringLiteral("insert into T_STAVKA (GRUPA_FK, ID, NAZIV) values (1, 1, N'a'), (1, 2, N'b'), (1, 3, N'c'), (2, 1, N'd'), "
                             "(4, 1, N'e'), (4, 2, N'f')"));
}

// What a few lines of Python print about the workbook at `path` (openpyxl's
// `wb`, its sheet `ws`), line by line.
QStringList readWorkbook(const QString &path, const QString &lines)
{
    // The path reaches the snippet as sys.argv[1]. A timeout or a non-zero exit only prints stderr
    // as a warning.
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QStringLiteral("import sys, openpyxl\n"
                                                       "wb = openpyxl.load_workbook(sys.argv[1])\n"
                                                       "ws = wb.active\n") + lines,
                  path});
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0)
        qWarning("%s", reader.readAllStandardError().constData());
    // The printed output ends in a newline, so the list ends with an empty string after the last
    // printed line.
    return QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n');
}

// A desktop of the test's own: HOME is a fresh folder (the export writes to
// its Documents) and PATH holds only an xdg-open that notes the file it was
// asked to show, then runs `behaviour` ("exit 3"); without one there is no
// xdg-open at all.
class FakeDesktop {
public:
    explicit FakeDesktop(const QString &behaviour)
    {
        if (!behaviour.isEmpty()) {
            QFile script(m_dir.filePath(QStringLiteral("xdg-open")));
            script.open(QIODevice::WriteOnly);
            // Owner execute permission is added, or the fake xdg-open could not run.
            script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"${0%/*}/opened\"\n" + behaviour.toUtf8() + '\n');
            script.setPermissions(script.permissions() | QFile::ExeOwner);
        }
        // Each variable's value, or the fact that it was unset, is saved in kVariables order for
        // the destructor.
        for (const char *name : kVariables)
            m_saved << (qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt);
        // With PATH holding only the temporary folder, the fake script is the only xdg-open that
        // can be found.
        qputenv("PATH", m_dir.path().toLocal8Bit());
        qputenv("HOME", m_dir.path().toLocal8Bit());
        qunsetenv("XDG_CONFIG_HOME"); // its user-dirs.dirs would name another Documents
    }
    // Variables that were unset before are unset again; the others get their saved values back.
    ~FakeDesktop()
    {
        for (int i = 0; i < m_saved.size(); ++i)
            m_saved[i] ? qputenv(kVariables[i], *m_saved[i]) : qunsetenv(kVariables[i]);
    }
    // One line per file the script was asked to open; empty if the script never ran.
    QStringList opened() const
    {
        QFile file(m_dir.filePath(QStringLiteral("opened")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts) : QStringList();
    }
    QStringList written() const
    {
        const QDir documents(m_dir.filePath(QStringLiteral("Documents")));
        QStringList paths;
        for (const QString &name : documents.entryList({QStringLiteral("*.xlsx")}, QDir::Files))
            paths << documents.filePath(name);
        return paths;
    }

private:
    static constexpr const char *kVariables[] = {"PATH", "HOME", "XDG_CONFIG_HOME"};
    QTemporaryDir m_dir;
    QList<std::optional<QByteArray>> m_saved;
};

} // namespace

class tst_DataWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> m_db;
    // The test owns the two datasets of groupsAndItems. cleanup resets them before the data
    // modules go.
    std::unique_ptr<data::Dataset> m_groups;
    std::unique_ptr<data::Dataset> m_items;

    // The groups above their items; the item dialog numbers within the group.
    std::unique_ptr<SampleList> groupsAndItems(SampleList::Layout itemLayout = {})
    {
        // The tables are created on each call, so only one groupsAndItems window fits in a test.
        createGroups(m_db->connection());
        m_groups = std::make_unique<data::Dataset>(QStringLiteral("adsGrupa"));
        m_items = std::make_unique<data::Dataset>(QStringLiteral("adsStavka"));
        for (data::Dataset *d : {m_groups.get(), m_items.get()})
            d->setConnection(dmPodaci->acConnect());
        m_groups->setCommandText(QStringLiteral("select * from T_GRUPA"));
        m_groups->setIndexFieldNames(QStringLiteral("ID"));
        // Ordered by group, then by item number.
        m_items->setIndexFieldNames(QStringLiteral("GRUPA_FK;ID"));
        data::Dataset *groups = m_groups.get();
        auto w = std::make_unique<SampleList>(groups, QList<GridColumn>{{QStringLiteral("ID"), QStringLiteral("ID"), 0},
                                                                        {QStringLiteral("NAZIV"), QStringLiteral("NAZIV"), 200}},
                                              [](SampleDialog *d) {
                                                  d->setGeneratedKey(QStringLiteral("T_GRUPA"), QStringLiteral("ID"));
                                                  d->addEdit(d->TabSheet1, QStringLiteral("NAZIV"), QStringLiteral("NAZIV"));
                                              });
        // The default item dialog numbers items within the current group and edits NAZIV.
        // dialogsFindTheirControlsAnywhere passes a richer one.
        if (!itemLayout)
            itemLayout = [groups](SampleDialog *d) {
                d->setGeneratedKey(QStringLiteral("T_STAVKA"), QStringLiteral("ID"));
                d->setMasterColumns({{QStringLiteral("GRUPA_FK"), groups, QStringLiteral("ID")}});
                d->addEdit(d->TabSheet1, QStringLiteral("NAZIV"), QStringLiteral("NAZIV"));
            };
        // The detail query has one parameter, bound from the master's ID field. The master columns
        // fill GRUPA_FK of a new item from the current group's ID.
        w->addDetail(m_items.get(), QStringLiteral("select * from T_STAVKA where GRUPA_FK = ?"), {QStringLiteral("ID")},
                     {{QStringLiteral("ID"), QStringLiteral("ID"), 0}, {QStringLiteral("NAZIV"), QStringLiteral("NAZIV"), 200}}, itemLayout);
        // FormCreate is called here, after addDetail, so the detail's dialog is created as well.
        w->FormCreate();
        return show(std::move(w));
    }

    // Adds an item through the detail grid's dialog.
    void addItem(SampleList &w, const QString &name)
    {
        // The detail grid must have focus so that aInsert inserts an item rather than a group.
        QVERIFY(test::focusGrid(w, w.frmDetail));
        // The answer is queued first, because trigger blocks inside the dialog until it closes.
        test::onNextModal([name](QWidget *dialog) {
            test::typeText(editor(dialog, QStringLiteral("NAZIV")), name);
            test::clickButton(dialog, QStringLiteral("Snimi"));
        });
        w.aInsert->trigger();
    }

private slots:
    void initTestCase_data() { test::addBackendRows(); }
    void initTestCase() { format::applyProgramSettings(); }

    // The places are inserted before makeCurrent and createDataModules, so the modules' datasets
    // see all eight from the start.
    void init()
    {
        m_db = std::make_unique<test::TestDatabase>(test::currentBackend());
        for (int i = 0; i < kPlaces.size(); ++i)
            m_db->connection().execute(QStringLiteral("insert into GRAD (ID, MESTO, POSTANSKI_BROJ) values (?, ?, ?)"),
                                       {i + 1, kPlaces[i], QString::number(11000 + i * 100)});
        m_db->makeCurrent();
        createDataModules();
    }
    // Teardown runs in the reverse order of setup: test datasets, then data modules, then the
    // database they used.
    void cleanup()
    {
        QVERIFY(test::allModalActionsRan());
        QVERIFY(!QApplication::activeModalWidget());
        m_items.reset();
        m_groups.reset();
        destroyDataModules();
        m_db.reset();
    }

    // The default sort is Id. Clicking the same title toggles ASC and DESC. Shift+click adds a
    // second key, and repeated Shift+clicks toggle only that key. The primary title turns red and
    // the secondary one yellow.
    void sortByTitleClicks()
    {
        auto w = show(places());
        TfrmGrid *grid = w->frmMain;
        QCOMPARE(grid->dataset()->sort(), QStringLiteral("Id"));
        // Three clicks on MESTO give ASC, DESC and ASC again.
        for (const char *expected : {"Sort: MESTO ASC", "Sort: MESTO DESC", "Sort: MESTO ASC"}) {
            clickTitle(grid, 1);
            QCOMPARE(grid->panelText(3), QString::fromLatin1(expected));
        }
        QCOMPARE(grid->dataset()->displayTextAt(0, 1), QStringLiteral("Bela Crkva"));
        QVERIFY(grid->Panel1->isVisible());
        QCOMPARE(grid->model()->titleColor(1), QColor(255, 0, 0));
        clickTitle(grid, 0, Qt::ShiftModifier);
        QCOMPARE(grid->panelText(3), QStringLiteral("Sort: MESTO ASC, ID ASC"));
        clickTitle(grid, 0, Qt::ShiftModifier);
        QCOMPARE(grid->panelText(3), QStringLiteral("Sort: MESTO ASC, ID DESC"));
        QCOMPARE(grid->model()->titleColor(0), QColor(255, 255, 0));
    }

    // Shift on the first click has no sort to add to. The sort stays Id, and the click only makes
    // MESTO the search field.
    void shiftClickFirstChangesNoSort()
    {
        auto w = show(places());
        TfrmGrid *grid = w->frmMain;
        clickTitle(grid, 1, Qt::ShiftModifier);
        QCOMPARE(grid->dataset()->sort(), QStringLiteral("Id"));
        QVERIFY(grid->SearchActive);
        QCOMPARE(grid->SearchField, QStringLiteral("MESTO"));
    }

    void locateAsYouType()
    {
        auto w = show(places());
        TfrmGrid *grid = w->frmMain;
        // With the grid sorted by MESTO, typing moves to the first row in that order that begins
        // with the text, ignoring case. So beo reaches Beočin (3) before Beograd (1).
        clickTitle(grid, 1);
        QTest::keyClicks(grid->edPretraga, QStringLiteral("beo"));
        QCOMPARE(currentId(grid->dataset()), 3); // Beočin, the first in the grid's order that begins so
        QVERIFY(grid->Found);
        QCOMPARE(grid->panelText(2), QStringLiteral("Polje: MESTO= beo"));
        grid->edPretraga->clear();
        // GRAD begins no place name. With cbPretPoDeluReci checked it matches inside Beograd,
        // which is third of eight in MESTO order.
        QTest::keyClicks(grid->edPretraga, QStringLiteral("GRAD"));
        QVERIFY(!grid->Found);
        grid->cbPretPoDeluReci->click();
        QVERIFY(grid->Found);
        QCOMPARE(currentId(grid->dataset()), 1); // Beograd: part of the word
        QCOMPARE(grid->panelText(1), QStringLiteral("Slog: 3 od 8"));
    }

    // Criteria gather per column and are joined with AND: a LIKE on MESTO, prefix or part of a
    // word depending on partOfWord, plus an equality on ID.
    void filterExpressions_data()
    {
        QTest::addColumn<bool>("partOfWord");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("prefix") << false << "MESTO LIKE 'Bel%' AND ID=5" << QList<int>{5};
        QTest::newRow("part of word") << true << "MESTO LIKE '%Bel%' AND ID=5" << QList<int>{5};
    }

    void filterExpressions()
    {
        QFETCH(bool, partOfWord);
        QFETCH(QString, expression);
        QFETCH(QList<int>, ids);
        auto w = show(places());
        TfrmGrid *grid = w->frmMain;
        // partOfWord decides between Bel% and %Bel% in the MESTO criterion.
        grid->cbPretPoDeluReci->setChecked(partOfWord);
        clickTitle(grid, 1);
        QTest::keyClicks(grid->edPretraga, QStringLiteral("Bel"));
        w->aPostaviFilter->trigger();
        QVERIFY(grid->FilterMode);
        QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("btnPostaviFilter"))->text(), QStringLiteral("Skini filter"));
        QCOMPARE(grid->dataset()->recordCount(), 1); // Bela Crkva, by its first letters or by a part
        // Choosing another search column empties the search box but keeps the MESTO criterion in
        // FilterText.
        clickTitle(grid, 0);
        QCOMPARE(grid->edPretraga->text(), QString());
        QTest::keyClicks(grid->edPretraga, QStringLiteral("5"));
        QCOMPARE(grid->FilterText, expression);
        QCOMPARE(grid->panelText(4), expression);
        QList<int> shown;
        for (int i = 0; i < grid->dataset()->recordCount(); ++i)
            shown << grid->dataset()->valueAt(i, 0).toInt();
        QCOMPARE(shown, ids);
        // Clearing one criterion keeps the other.
        grid->edPretraga->clear();
        QTest::keyClicks(grid->edPretraga, QString());
        // keyClicks with empty text sends no key, so edPretragaChange is called directly to drop
        // the ID criterion.
        grid->edPretragaChange();
        QCOMPARE(grid->FilterText, partOfWord ? QStringLiteral("MESTO LIKE '%Bel%'") : QStringLiteral("MESTO LIKE 'Bel%'"));
        // Removing the filter shows every row again.
        w->aSkiniFilter->trigger();
        QCOMPARE(grid->dataset()->recordCount(), kPlaces.size());
        QCOMPARE(grid->panelText(4), QString());
        QVERIFY(!grid->FilterMode);
        QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("btnPostaviFilter"))->text(), QStringLiteral("Postavi  filter"));
    }

    // Typed text becomes a value, not syntax. A quote is doubled inside the literal, and 1 OR 1=1
    // typed for ID matches no row.
    void typedValuesAreNeverFilterSyntax()
    {
        auto w = show(places());
        TfrmGrid *grid = w->frmMain;
        clickTitle(grid, 1);
        w->aPostaviFilter->trigger();
        QTest::keyClicks(grid->edPretraga, QStringLiteral("O'Ne"));
        QCOMPARE(grid->FilterText, QStringLiteral("MESTO LIKE 'O''Ne%'"));
        QCOMPARE(grid->dataset()->recordCount(), 0);
        clickTitle(grid, 0);
        QTest::keyClicks(grid->edPretraga, QStringLiteral("1 OR 1=1"));
        QCOMPARE(grid->dataset()->recordCount(), 0);
    }

    // What is typed in filter mode is a number only as the filter reads one,
    // and a text's wildcards are its own letters: no value is an error.
    void typedFilterValues_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QString>("expression");
        // none is an impossible condition that lists no row. Exponents, inf, nan and a leading
        // plus turn into it without a message. A decimal comma reads as 1.5, an integer beyond 64
        // bits stays as typed, and neither matches an ID. %, _, * and [ are each bracketed so they
        // match themselves. be matches Beograd, Beočin and Bela Crkva (1, 3, 5).
        const QString none = QStringLiteral("ID IS NULL AND ID IS NOT NULL");
        QTest::newRow("whole number") << 0 << "5" << QList<int>{5} << "ID=5";
        QTest::newRow("exponent 9e3") << 0 << "9e3" << QList<int>{} << none;
        QTest::newRow("exponent 1e5") << 0 << "1e5" << QList<int>{} << none;
        QTest::newRow("inf") << 0 << "inf" << QList<int>{} << none;
        QTest::newRow("nan") << 0 << "nan" << QList<int>{} << none;
        QTest::newRow("plus sign") << 0 << "+5" << QList<int>{} << none;
        QTest::newRow("decimal comma is no ID") << 0 << "1,5" << QList<int>{} << "ID=1.5";
        QTest::newRow("beyond 64 bits") << 0 << "99999999999999999999" << QList<int>{} << "ID=99999999999999999999";
        QTest::newRow("percent is a letter") << 1 << "%" << QList<int>{} << "MESTO LIKE '[%]%'";
        QTest::newRow("underscore is a letter") << 1 << "B_" << QList<int>{} << "MESTO LIKE 'B[_]%'";
        QTest::newRow("star is a letter") << 1 << "*" << QList<int>{} << "MESTO LIKE '[*]%'";
        QTest::newRow("bracket is a letter") << 1 << "[B" << QList<int>{} << "MESTO LIKE '[[]B%'";
        QTest::newRow("plain text") << 1 << "be" << QList<int>{1, 3, 5} << "MESTO LIKE 'be%'";
    }

    // The column is clicked before filter mode starts, so typed text goes to that column's
    // criterion.
    void typedFilterValues()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QList<int>, ids);
        QFETCH(QString, expression);
        auto w = show(places());
        TfrmGrid *grid = w->frmMain;
        clickTitle(grid, column);
        w->aPostaviFilter->trigger();
        QStringList messages;
        {
            // The recorder collects every message shown while typing. Its scope ends before the
            // check that none appeared.
            const test::MessageRecorder recorder(messages);
            QTest::keyClicks(grid->edPretraga, typed);
        }
        QCOMPARE(messages, QStringList());
        QCOMPARE(grid->FilterText, expression);
        QList<int> shown;
        for (int i = 0; i < grid->dataset()->recordCount(); ++i)
            shown << grid->dataset()->valueAt(i, 0).toInt();
        // Sorted so the comparison ignores the grid's order.
        std::sort(shown.begin(), shown.end());
        QCOMPARE(shown, ids);
        // "Osvežavanje" keeps the list as it is.
        w->aRefresh->trigger();
        QCOMPARE(grid->dataset()->recordCount(), int(ids.size()));
    }

    // A filter that cannot be applied leaves the one in force, and the list open.
    void failedFilterLeavesTheListOpen()
    {
        // The test first sets up the single-row filter MESTO LIKE 'Bel%', which must outlive the
        // failed attempt.
        auto w = show(places());
        TfrmGrid *grid = w->frmMain;
        clickTitle(grid, 1);
        w->aPostaviFilter->trigger();
        QTest::keyClicks(grid->edPretraga, QStringLiteral("Bel"));
        QCOMPARE(grid->dataset()->recordCount(), 1);
        QStringList reports;
        {
            const test::MessageRecorder recorder(reports);
            grid->FilterText = QStringLiteral("MESTO LIKE"); // one the dataset cannot read
            // The grid's own action applies FilterText exactly as it was set.
            grid->aPostaviFilter->trigger();
        }
        // One report is shown, and the earlier filter stays in force with its one row.
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports.first().contains(QStringLiteral("Filter se ne može primeniti")), qPrintable(reports.first()));
        QCOMPARE(grid->dataset()->recordCount(), 1);
        QCOMPARE(grid->dataset()->filter(), QStringLiteral("MESTO LIKE 'Bel%'"));
        // A refresh after the failure still opens the dataset, with the kept filter.
        w->aRefresh->trigger();
        QVERIFY(grid->dataset()->active());
        QCOMPARE(grid->dataset()->recordCount(), 1);
        w->aSkiniFilter->trigger();
        QCOMPARE(grid->dataset()->recordCount(), kPlaces.size());
    }

    // Searching a number column that is no flag: a word finds nothing.
    void wordsFindNoNumber()
    {
        auto w = show(places());
        TfrmGrid *grid = w->frmMain;
        clickTitle(grid, 0);
        // The search starts from ID 4, so the check below shows that a failed search leaves the
        // current row where it was.
        QVERIFY(grid->dataset()->locate(QStringLiteral("ID"), {4}, 0));
        QTest::keyClicks(grid->edPretraga, QStringLiteral("da"));
        QVERIFY(!grid->Found);
        QCOMPARE(currentId(grid->dataset()), 4);
    }

    // Another workstation changed the row first: F5 in the dialog takes its
    // row, keeps this user's changes on top, shows both values where they
    // touch one field, and the save goes through.
    void refusedSaveIsTakenOver()
    {
        auto w = show(places());
        TfrmGrid *grid = w->frmMain;
        QVERIFY(grid->dataset()->locate(QStringLiteral("ID"), {2}, 0));
        // openAnother stands for the second workstation: a separate connection to the same
        // database.
        auto other = m_db->openAnother();
        QStringList messages;
        test::onNextModal([&](QWidget *dialog) {
            auto *d = qobject_cast<SampleDialog *>(dialog);
            TDBEdit *place = editor(d, QStringLiteral("MESTO"));
            place->selectAll();
            QTest::keyClicks(place, QStringLiteral("Petrovaradin"));
            // The other connection changes row 2 after the dialog loaded it and before the save.
            // It touches MESTO, which this user also changed, and POZIVNI_BROJ, which this user
            // did not.
            other->execute(QStringLiteral("update GRAD set MESTO = N'Novi Sad 2', POZIVNI_BROJ = '021' where ID = 2"));
            const test::MessageRecorder handler(messages);
            QVERIFY(!d->btnPreuzmi->isVisible());
            // The refused save shows one message, which the checks after exec require to mention
            // F5. The dialog stays open with the typed text and now shows btnPreuzmi.
            d->btnOk->click(); // refused
            QCOMPARE(messages.size(), 1);
            QVERIFY(d->isVisible());
            QVERIFY(d->btnPreuzmi->isVisible());
            QCOMPARE(place->text(), QStringLiteral("Petrovaradin"));
            d->activateWindow(); // back from the message, as a window manager does
            QVERIFY(QTest::qWaitForWindowActive(d));
            // F5 takes the other workstation's row: POZIVNI_BROJ shows 021, MESTO keeps
            // Petrovaradin, and its tooltip carries Novi Sad 2. A second message lists the field
            // where both changed.
            QTest::keyClick(d, Qt::Key_F5);
            QCOMPARE(messages.size(), 2);
            QCOMPARE(place->text(), QStringLiteral("Petrovaradin"));
            QCOMPARE(editor(d, QStringLiteral("POZIVNI_BROJ"))->text(), QStringLiteral("021"));
            QVERIFY2(place->toolTip().contains(QStringLiteral("Novi Sad 2")), qPrintable(place->toolTip()));
            d->btnOk->click(); // saved
            // No third message appears, so the second save went through.
            QCOMPARE(messages.size(), 2);
        });
        QTest::keyClick(grid->dbGrid, Qt::Key_Return);
        QVERIFY2(messages.value(0).contains(QStringLiteral("F5")), qPrintable(messages.value(0)));
        QVERIFY2(messages.value(1).contains(QStringLiteral("MESTO: druga radna stanica „Novi Sad 2“, vi „Petrovaradin“")), qPrintable(messages.value(1)));
        // The stored row combines both changes: this user's place and the other workstation's
        // dialling code.
        QCOMPARE(other->selectRows(QStringLiteral("select MESTO, POZIVNI_BROJ from GRAD where ID = 2")).first(),
                 (QVariantList{QStringLiteral("Petrovaradin"), QStringLiteral("021")}));
        QCOMPARE(grid->dataset()->displayTextAt(grid->dataset()->currentPosition(), 1), QStringLiteral("Petrovaradin"));
    }

    // An editor that cuts pasted text at its column's length says so; typing
    // at the end of the room is refused quietly, as always.
    void pastedTextCutIsTold()
    {
        auto w = show(places());
        QStringList messages;
        test::onNextModal([&](QWidget *dialog) {
            TDBEdit *place = editor(dialog, QStringLiteral("MESTO"));
            const test::MessageRecorder handler(messages);
            // 300 characters go into a column whose editor holds 255. The paste is cut to 255 and
            // reported once; QTRY waits for the message to appear.
            QApplication::clipboard()->setText(QString(300, u'ž'));
            place->setFocus();
            QTest::keyClick(place, Qt::Key_V, Qt::ControlModifier);
            QTRY_COMPARE(messages.size(), 1);
            QCOMPARE(place->text().size(), 255);
            // A letter typed at full length is refused without a message. The short wait gives any
            // late message time to show.
            QTest::keyClicks(place, QStringLiteral("x"));
            QTest::qWait(50);
            QCOMPARE(messages.size(), 1);
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        w->aInsert->trigger();
        QCOMPARE(messages, QStringList{TDBEdit::cutMessage(255)});
    }

    void insertEditDeleteRefresh()
    {
        auto w = show(places());
        TfrmGrid *grid = w->frmMain;
        clickTitle(grid, 1);
        QCOMPARE(grid->panelText(3), QStringLiteral("Sort: MESTO ASC"));
        test::onNextModal([&](QWidget *dialog) {
            auto *d = qobject_cast<SampleDialog *>(dialog);
            // In an insert the title says so, the button reads Snimi and cbKont is enabled. In an
            // edit cbKont is disabled.
            QCOMPARE(d->windowTitle(), QStringLiteral("Unos podataka"));
            QCOMPARE(d->btnOk->text(), QStringLiteral("&Snimi"));
            QVERIFY(d->cbKont->isEnabled());
            QTest::keyClicks(editor(d, QStringLiteral("MESTO")), QStringLiteral("Kikinda"));
            d->btnOk->click();
        });
        w->aInsert->trigger();
        QCOMPARE(grid->panelText(3), QString()); // insert cleared the sort
        // One past the eight places.
        QCOMPARE(currentId(grid->dataset()), 9);
        QCOMPARE(m_db->connection().selectValue(QStringLiteral("select MESTO from GRAD where ID = 9")).toString(), QStringLiteral("Kikinda"));

        // Edit keeps the key.
        test::onNextModal([&](QWidget *dialog) {
            auto *d = qobject_cast<SampleDialog *>(dialog);
            QCOMPARE(d->windowTitle(), QStringLiteral("Izmena podataka"));
            QVERIFY(!d->cbKont->isEnabled());
            editor(d, QStringLiteral("MESTO"))->selectAll();
            QTest::keyClicks(editor(d, QStringLiteral("MESTO")), QStringLiteral("Kikinda 2"));
            // Ctrl+S saves just as the OK button does.
            QTest::keyClick(d, Qt::Key_S, Qt::ControlModifier);
        });
        QTest::keyClick(grid->dbGrid, Qt::Key_Return); // Enter edits
        QCOMPARE(currentId(grid->dataset()), 9);
        QCOMPARE(m_db->connection().selectValue(QStringLiteral("select MESTO from GRAD where ID = 9")).toString(), QStringLiteral("Kikinda 2"));

        // Escape in a half-filled insert leaves no row.
        test::onNextModal([&](QWidget *dialog) {
            QTest::keyClicks(editor(dialog, QStringLiteral("MESTO")), QStringLiteral("Pola"));
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        w->aInsert->trigger();
        // Neither the dataset nor the table gained a row from the escaped insert.
        QCOMPARE(grid->dataset()->recordCount(), 9);
        QCOMPARE(m_db->connection().selectValue(QStringLiteral("select count(*) from GRAD")).toInt(), 9);

        // Delete asks, and removes the row.
        w->activateWindow();
        // The window is activated again and its grid focused, and GridFocused must hold before
        // aDelete.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        grid->dbGrid->setFocus();
        QVERIFY(grid->GridFocused);
        QVERIFY(grid->dataset()->locate(QStringLiteral("ID"), {9}, 0));
        test::onNextModal([](QWidget *q) {
            QCOMPARE(test::messageText(q), QStringLiteral("Obrisati podatak !!! "));
            test::clickButton(q, QStringLiteral("Da"));
        });
        w->aDelete->trigger();
        QCOMPARE(m_db->connection().selectValue(QStringLiteral("select count(*) from GRAD")).toInt(), 8);

        // Refresh keeps the filter and the row.
        clickTitle(grid, 1);
        // The B filter leaves Beograd, Beočin and Bela Crkva, since Kikinda 2 is gone. Bor is
        // inserted behind the window's back and appears on refresh, which keeps the filter and
        // stays on ID 3.
        w->aPostaviFilter->trigger();
        QTest::keyClicks(grid->edPretraga, QStringLiteral("B"));
        grid->dbGrid->setFocus();
        QVERIFY(grid->dataset()->locate(QStringLiteral("ID"), {3}, 0));
        m_db->connection().execute(QStringLiteral("insert into GRAD (ID, MESTO) values (20, N'Bor')"));
        w->aRefresh->trigger();
        QCOMPARE(grid->dataset()->recordCount(), 4); // Beograd, Beočin, Bela Crkva, Bor
        QCOMPARE(currentId(grid->dataset()), 3);
    }

    // aEdit on an empty list opens the insert dialog. Escaping it leaves the list empty.
    void editOnAnEmptyListInserts()
    {
        m_db->connection().execute(QStringLiteral("delete from GRAD"));
        auto w = show(places());
        test::onNextModal([](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Unos podataka"));
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        w->aEdit->trigger();
        QVERIFY(w->frmMain->dataset()->isEmpty());
    }

    void pickerReturnsTheCurrentKey_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Enter") << "enter";
        QTest::newRow("double click") << "double";
        QTest::newRow("Izlaz") << "exit";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("close box") << "close";
    }

    // In LookupMode the window runs modally through exec and opens on Globals.LastKey. However it
    // is closed, it writes the current row's ID back to LastKey.
    void pickerReturnsTheCurrentKey()
    {
        QFETCH(QString, how);
        auto w = places();
        // Only the modal lookup path is used; the window is never shown through show().
        w->LookupMode = true;
        Globals.LastKey = QStringLiteral("4");
        // LookupLocateField is a static shared by all TcData windows, so an earlier test's value
        // is cleared.
        TcData::LookupLocateField.clear();
        test::onNextModal([&](QWidget *) {
            QCOMPARE(currentId(w->frmMain->dataset()), 4); // opened on the key it was given
            w->frmMain->dataset()->moveTo(6);
            if (how == QLatin1String("enter"))
                QTest::keyClick(w->frmMain->dbGrid, Qt::Key_Return);
            else if (how == QLatin1String("double"))
                w->frmMain->dbGridDblClick();
            else if (how == QLatin1String("exit"))
                w->aExit->trigger();
            else if (how == QLatin1String("escape"))
                QTest::keyClick(w->frmMain->dbGrid, Qt::Key_Escape);
            else
                w->close();
        });
        // moveTo(6) is the seventh row, ID 7, the value LastKey must hold afterwards.
        w->exec();
        QCOMPARE(Globals.LastKey.toInt(), 7);
        QVERIFY(w->frmMain->dataset()->active()); // a picker leaves the list open
    }

    // The three checks of a save, in order: the typed key (tagKey) is empty, the key is taken
    // since ID 1 exists, and the required NAZIV on the second page is empty.
    void dialogChecksKeysAndRequiredColumns()
    {
        db::Connection &c = m_db->connection();
        c.executeScript(test::currentBackend() == db::Backend::SQLite
                            ? QStringLiteral("CREATE TABLE PROBA (ID INT NOT NULL, NAZIV NVARCHAR(20) NOT NULL, NAPOMENA NVARCHAR(50), PRIMARY KEY (ID))")
                            : QStringLiteral("CREATE TABLE PROBA (ID integer NOT NULL PRIMARY KEY, NAZIV varchar(20) NOT NULL, NAPOMENA varchar(50))"));
        c.execute(QStringLiteral("insert into PROBA (ID, NAZIV) values (1, 'prvi')"));
        data::Dataset proba(QStringLiteral("adsProba"));
        proba.setConnection(dmPodaci->acConnect());
        proba.setCommandText(QStringLiteral("select * from PROBA"));
        proba.setIndexFieldNames(QStringLiteral("ID"));
        TDBEdit *edId = nullptr;
        TDBEdit *edNaziv = nullptr;
        auto w = show(createForm<SampleList>(&proba, QList<GridColumn>{{QStringLiteral("ID"), QStringLiteral("ID"), 0},
                                                                       {QStringLiteral("NAZIV"), QStringLiteral("NAZIV"), 200}},
                                             [&](SampleDialog *d) {
                                                 // A typed key, and a required column on a second page.
                                                 edId = d->addEdit(d->TabSheet1, QStringLiteral("ID"), QStringLiteral("ID"), tagKey);
                                                 // NAPOMENA is optional, so it takes no part in the
                                                 // checks.
                                                 d->addEdit(d->TabSheet1, QStringLiteral("NAPOMENA"), QStringLiteral("NAPOMENA"));
                                                 edNaziv = d->addEdit(d->addPage(QStringLiteral("Ostalo")), QStringLiteral("NAZIV"),
                                                                      QStringLiteral("NAZIV"));
                                             }));
        auto *dialog = w->dialog(w->frmMain);

        QStringList messages;
        // step queues an answer to the next message. The answer records the message, closes it and
        // then runs act, which queues the next answer before acting on the dialog. Each nested
        // lambda therefore runs one message later than the one around it.
        const auto step = [&](auto &&act) {
            test::onNextModal([&, act](QWidget *q) {
                messages << test::messageText(q);
                q->close();
                act();
            });
        };
        // The outermost handler runs when the insert dialog opens. Its OK click at the end raises
        // the first message, about the empty key.
        test::onNextModal([&](QWidget *) {
            QTRY_VERIFY(edId->hasFocus()); // the key takes the focus on insert
            // Required editors are shown with a yellow background.
            QVERIFY(edNaziv->styleSheet().contains(QStringLiteral("255, 255, 0")));
            // Empty key.
            step([&] {
                // Taken key.
                step([&] {
                    // Required column on the second page.
                    step([&] {
                        QCOMPARE(dialog->pcDialog->currentIndex(), 1);
                        edNaziv->setFocus();
                        QTest::keyClicks(edNaziv, QStringLiteral("drugi"));
                        dialog->cbKont->setChecked(true);
                        dialog->btnOk->click(); // saved; a fresh row waits
                        QVERIFY(dialog->isVisible());
                        QCOMPARE(dialog->dataset()->state(), data::DatasetState::Insert);
                        QTest::keyClick(dialog, Qt::Key_Escape);
                    });
                    edId->setText(QString());
                    QTest::keyClicks(edId, QStringLiteral("2"));
                    dialog->btnOk->click();
                });
                QTest::keyClicks(edId, QStringLiteral("1"));
                dialog->btnOk->click();
            });
            dialog->btnOk->click();
        });
        w->aInsert->trigger();
        // The messages arrive in the order of the nesting, outermost first.
        QCOMPARE(messages, (QStringList{QStringLiteral("Vrednost primarnog ključa ne može biti prazno polje."),
                                        QStringLiteral("Vrednost sa unetim primarnim ključem vec postoji."),
                                        QStringLiteral("Unos vrednosti u polje je obavezno!")}));
        QCOMPARE(c.selectValue(QStringLiteral("select NAZIV from PROBA where ID = 2")).toString(), QStringLiteral("drugi"));
        QCOMPARE(c.selectValue(QStringLiteral("select count(*) from PROBA")).toInt(), 2); // the continuous row was dropped
        w->close();
    }

    // A clinic in place 1 is edited through a TfrmLookUp on GRAD: a code field, a list showing
    // MESTO from adsGrad by ID, and F2 opening a places window made by the factory given to
    // Configure.
    void lookupFrame()
    {
        m_db->connection().execute(QStringLiteral("insert into KLINIKE (ID, NAZIV_KLINIKE, GRAD) values (1, N'Kardiologija', 1)"));
        auto w = show(createForm<SampleList>(dmPodaci->adsKlinike,
                                             QList<GridColumn>{{QStringLiteral("ID"), QStringLiteral("ID"), 0},
                                                               {QStringLiteral("NAZIV_KLINIKE"), QStringLiteral("NAZIV_KLINIKE"), 162},
                                                               {QStringLiteral("GRAD"), QStringLiteral("GRAD"), 0},
                                                               {QStringLiteral("NAZIV GRADA"), QStringLiteral("NAZIV GRADA"), 193}},
                                             [](SampleDialog *d) {
                                                 d->addEdit(d->TabSheet1, QStringLiteral("NAZIV KLINIKE"), QStringLiteral("NAZIV_KLINIKE"));
                                                 // The frame is found below under the name
                                                 // frmLookUp1.
                                                 TfrmLookUp *lookup = d->addLookup(d->TabSheet1, QStringLiteral("GRAD"), QStringLiteral("GRAD"));
                                                 lookup->Configure(QStringLiteral("ID"), QStringLiteral("Mesto"), [] { return places(); },
                                                                   QStringLiteral("Grad"));
                                                 lookup->setList(dmPodaci->adsGrad, QStringLiteral("ID"), {QStringLiteral("MESTO")});
                                             }));
        auto *dialog = w->dialog(w->frmMain);
        auto *frame = dialog->findChild<TfrmLookUp *>(QStringLiteral("frmLookUp1"));
        // Each change of code is followed by dbLookFieldExit and FrameExit, called directly as
        // leaving the field and the frame would.
        test::onNextModal([&](QWidget *) {
            QCOMPARE(frame->dbLookField->text(), QStringLiteral("1"));
            QCOMPARE(frame->listText(), QStringLiteral("Beograd"));
            // A typed code shows its place and is stored.
            frame->dbLookField->clear();
            QTest::keyClicks(frame->dbLookField, QStringLiteral("6"));
            // Code 6 shows Čačak and is written to GRAD.
            frame->dbLookFieldExit();
            frame->FrameExit();
            QCOMPARE(frame->listText(), QStringLiteral("Čačak"));
            QCOMPARE(dialog->dataset()->fieldByName(QStringLiteral("GRAD"))->asInteger(), 6);
            // An unknown code is refused.
            frame->dbLookField->clear();
            QTest::keyClicks(frame->dbLookField, QStringLiteral("999"));
            // A nested answer records and closes the message about the unknown code. The field is
            // then emptied and GRAD set to null.
            QString refused;
            test::onNextModal([&](QWidget *q) {
                refused = test::messageText(q);
                q->close();
            });
            frame->dbLookFieldExit();
            frame->FrameExit();
            QCOMPARE(refused, QStringLiteral("Podatak ne postoji u traženom katalogu !!!"));
            QVERIFY(frame->dbLookField->text().isEmpty());
            QVERIFY(dialog->dataset()->fieldByName(QStringLiteral("GRAD"))->isNull());
            // A choice in the list is stored with its key.
            dialog->activateWindow(); // after the message, as the user clicks into the dialog again
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            frame->cbLookBox->setFocus(); // the catalogue is read as the box is first used
            QTRY_COMPARE(frame->cbLookBox->count(), kPlaces.size());
            // A space belongs to the name being typed; it does not open the list.
            QTest::keyClicks(frame->cbLookBox, QStringLiteral("Bela C"));
            QCOMPARE(frame->listText(), QStringLiteral("Bela Crkva"));
            QVERIFY(!frame->cbLookBox->view()->isVisible());
            // Choosing the item whose data is 4 and leaving the box writes 4 to both the code
            // field and the dataset.
            frame->cbLookBox->setCurrentIndex(frame->cbLookBox->findData(4));
            frame->cbLookBoxExit();
            QCOMPARE(frame->dbLookField->text(), QStringLiteral("4"));
            QCOMPARE(dialog->dataset()->fieldByName(QStringLiteral("GRAD"))->asInteger(), 4);
            // F2 opens the places window on the code; closing it on place 7 stores 7.
            test::onNextModal([&](QWidget *picker) {
                auto *places = qobject_cast<SampleList *>(picker);
                QCOMPARE(currentId(places->frmMain->dataset()), 4);
                places->frmMain->dataset()->locate(QStringLiteral("ID"), {7}, 0);
                places->aExit->trigger();
            });
            frame->dbLookField->setFocus();
            QTest::keyClick(frame->dbLookField, Qt::Key_F2);
            QCOMPARE(frame->dbLookField->text(), QStringLiteral("7"));
            QCOMPARE(frame->listText(), QStringLiteral("Zaječar"));
            // An emptied code stores NULL.
            frame->dbLookField->clear();
            QTest::keyClicks(frame->dbLookField, QString());
            frame->dbLookFieldExit();
            frame->FrameExit();
            QVERIFY(dialog->dataset()->fieldByName(QStringLiteral("GRAD"))->isNull());
            // Set back to 7 before saving, so the saved clinic has GRAD 7.
            frame->dbLookField->setText(QStringLiteral("7"));
            frame->dbLookFieldExit();
            frame->FrameExit();
            dialog->btnOk->click();
        });
        w->aEdit->trigger();
        QCOMPARE(m_db->connection().selectValue(QStringLiteral("select GRAD from KLINIKE where ID = 1")).toInt(), 7);
        // The joined list's delete removes the clinic alone.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->frmMain->dbGrid->setFocus();
        test::onNextModal([](QWidget *q) { test::clickButton(q, QStringLiteral("Da")); });
        w->aDelete->trigger();
        QCOMPARE(m_db->connection().selectValue(QStringLiteral("select count(*) from KLINIKE")).toInt(), 0);
        // Place 7 is still there.
        QCOMPARE(m_db->connection().selectValue(QStringLiteral("select count(*) from GRAD where ID = 7")).toInt(), 1);
    }

    void spreadsheetReadBack()
    {
        m_db->connection().execute(QStringLiteral("update GRAD set POSTANSKI_BROJ = NULL where ID = 2"));
        auto w = show(places());
        TfrmGrid *grid = w->frmMain;
        clickTitle(grid, 1); // rows in the grid's order: by place
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("export.xlsx"));
        // The workbook is written in the grid's current order, by MESTO, so Bela Crkva (ID 5)
        // comes first.
        WriteGridWorkbook(grid, path);
        // Output lines: the sheet names, the header and rows 2 and 3, then a format line. Index 3
        // holds row 3, which goes unchecked.
        const QStringList lines = readWorkbook(path, QStringLiteral(
                                                         "print(wb.sheetnames)\n"
                                                         "for row in ws.iter_rows(min_row=1, max_row=3, values_only=True): print(repr(row))\n"
                                                         "print(ws.cell(row=2, column=2).number_format, ws.cell(row=2, column=1).data_type)\n"));
        QCOMPARE(lines.value(0), QStringLiteral("['Ruzudor']"));
        QCOMPARE(lines.value(1), QStringLiteral("('ID', 'MESTO', 'POŠTANSKI BROJ', 'POZIVNI BROJ')"));
        QCOMPARE(lines.value(2), QStringLiteral("(5, 'Bela Crkva', '11400', None)")); // a number, text, text, an empty cell
        // @ is the text format on the MESTO cell, and n is the numeric type of the ID cell.
        QCOMPARE(lines.value(4), QStringLiteral("@ n"));
    }

    void statusAndTitlesTellWhatIsShown()
    {
        auto w = show(createForm<SampleList>(dmPodaci->adsGrad,
                                             QList<GridColumn>{{QStringLiteral("ID"), QStringLiteral("ID"), 0},
                                                               {QStringLiteral("MESTO"), QStringLiteral("MESTO"), 150},
                                                               {QStringLiteral("POSTANSKI_BROJ"), QStringLiteral("POŠTANSKI BROJ KORISNIKA"), 0}}));
        TfrmGrid *grid = w->frmMain;
        // A column without a width of its own shows its whole title.
        QVERIFY(grid->dbGrid->columnWidth(2) >= grid->dbGrid->horizontalHeader()->sectionSizeHint(2));
        // After a sort by title the counter tells where the current row now is, and the row is in sight,
        // also once the search bar has taken its height from a grid that shows a few rows.
        w->resize(w->width(), w->height() - grid->dbGrid->viewport()->height() + 4 * grid->dbGrid->rowHeight(0));
        // The window is shrunk until the grid shows about four rows, so a row moved by sorting can
        // fall out of view.
        QTRY_VERIFY(grid->dbGrid->viewport()->height() < 5 * grid->dbGrid->rowHeight(0));
        QVERIFY(grid->dataset()->locate(QStringLiteral("ID"), {7}, 0)); // Zaječar
        clickTitle(grid, 1);
        // Zaječar sorts last by MESTO, so the counter reads 8 of 8 and row index 7 must be
        // scrolled into view.
        QCOMPARE(grid->panelText(1), QStringLiteral("Slog: 8 od 8"));
        QTRY_VERIFY(grid->dbGrid->viewport()->rect().contains(grid->dbGrid->visualRect(grid->model()->index(7, 1))));
    }

    // With cbKont checked, each save leaves the dialog open on a new row with the focus back on
    // MESTO.
    void continuousEntryStartsAtTheFirstField()
    {
        auto w = show(places());
        int saved = 0;
        test::onNextModal([&](QWidget *dialog) {
            auto *d = qobject_cast<SampleDialog *>(dialog);
            // Enter after MESTO moves to the next field, POSTANSKI_BROJ here, so both saved places
            // get 19300.
            d->cbKont->setChecked(true);
            for (const char *place : {"Kikinda", "Bor"}) {
                QCOMPARE(d->focusWidget(), editor(d, QStringLiteral("MESTO")));
                test::typeText(editor(d, QStringLiteral("MESTO")), QString::fromUtf8(place));
                QTest::keyClick(d->focusWidget(), Qt::Key_Return);
                QTest::keyClicks(d->focusWidget(), QStringLiteral("19300"));
                QTest::keyClick(d, Qt::Key_S, Qt::ControlModifier);
                ++saved;
            }
            // Enter walks the fields of a one-page dialog without a stop at its page tab.
            QWidgetList stops;
            // At most 8 Enter presses must reach btnOk.
            for (int i = 0; i < 8 && d->focusWidget() != d->btnOk; ++i) {
                QTest::keyClick(d->focusWidget(), Qt::Key_Return);
                stops << d->focusWidget();
            }
            QCOMPARE(stops.last(), d->btnOk);
            QVERIFY(!stops.contains(d->pcDialog->tabBar()));
            // Escape closes the third, untouched row without saving it.
            QTest::keyClick(d, Qt::Key_Escape);
        });
        w->aInsert->trigger();
        QCOMPARE(saved, 2);
        QCOMPARE(m_db->connection().selectValue(QStringLiteral("select count(*) from GRAD where POSTANSKI_BROJ = '19300'")).toInt(), 2);
    }

    // Flags and dates reach the spreadsheet as booleans and dates, so that it
    // sorts and filters them; the export shows the file it wrote.
    void spreadsheetFlagsAndDates()
    {
        db::Connection &c = m_db->connection();
        // A table of the test's own, with a smallint flag and a timestamp.
        c.executeScript(QStringLiteral("CREATE TABLE T_PREGLED (ID integer NOT NULL PRIMARY KEY, NAZIV varchar(50), HITAN smallint, "
                                       "DATUM timestamp(0))"));
        const QString insert = QStringLiteral("insert into T_PREGLED (ID, NAZIV, HITAN, DATUM) values (?, ?, ?, ?)");
        c.execute(insert, {1, QStringLiteral("Prvi"), 1, QDateTime(QDate(2024, 5, 1), QTime(0, 0))});
        c.execute(insert, {2, QStringLiteral("Drugi"), 0, QDateTime(QDate(1999, 12, 31), QTime(14, 30))});
        c.execute(insert, {3, QStringLiteral("Treći"), QVariant(), QVariant()});
        c.execute(insert, {4, QStringLiteral("Stari"), 0, QDateTime(QDate(1899, 3, 1), QTime(0, 0))}); // before spreadsheets count days
        data::Dataset visits(QStringLiteral("adsPregled"));
        visits.setConnection(dmPodaci->acConnect());
        visits.setCommandText(QStringLiteral("select * from T_PREGLED"));
        visits.setIndexFieldNames(QStringLiteral("ID"));
        // declareField turns HITAN into a Boolean shown with the texts Da;Ne, so 1 displays as Da.
        visits.declareField({QStringLiteral("HITAN"), data::FieldType::Boolean, 0, false, QStringLiteral("HITAN"), QStringLiteral("Da;Ne")});
        auto w = std::make_unique<SampleList>(&visits, QList<GridColumn>{{QStringLiteral("ID"), QStringLiteral("ID"), 0},
                                                                         {QStringLiteral("NAZIV"), QStringLiteral("NAZIV"), 100},
                                                                         {QStringLiteral("HITAN"), QStringLiteral("HITAN"), 60},
                                                                         {QStringLiteral("DATUM"), QStringLiteral("DATUM"), 120}});
        w->FormCreate();
        w = show(std::move(w));
        QCOMPARE(visits.displayTextAt(0, 2), QStringLiteral("Da"));

        // With exit 0 the fake xdg-open reports success. Any message would be closed and counted
        // by the handler.
        FakeDesktop desktop(QStringLiteral("exit 0"));
        test::ModalHandler messages([](QWidget *q) { q->close(); });
        w->aExcelData->trigger();
        QCOMPARE(messages.handled(), 0);
        // The file shown is the file written, and exactly one was written.
        QCOMPARE(desktop.opened(), desktop.written());
        QCOMPARE(desktop.written().size(), 1);
        // Flags come back as True and False. Dates come back as datetime, formatted dd.mm.yyyy at
        // midnight and with the time otherwise. Nulls are None. The 1899 date stays the text
        // 01.03.1899, of type s.
        const QStringList lines = readWorkbook(desktop.written().first(), QStringLiteral(
            "for row in ws.iter_rows(values_only=True): print(repr(row))\n"
            "print(ws['C2'].data_type, ws['D2'].number_format, '|', ws['D3'].number_format, '|', ws['D5'].data_type)\n"));
        QCOMPARE(lines.mid(0, 6), (QStringList{QStringLiteral("('ID', 'NAZIV', 'HITAN', 'DATUM')"),
                                              QStringLiteral("(1, 'Prvi', True, datetime.datetime(2024, 5, 1, 0, 0))"),
                                              QStringLiteral("(2, 'Drugi', False, datetime.datetime(1999, 12, 31, 14, 30))"),
                                              QStringLiteral("(3, 'Treći', None, None)"),
                                              QStringLiteral("(4, 'Stari', False, '01.03.1899')"),
                                              QStringLiteral("b dd.mm.yyyy | dd.mm.yyyy hh:mm:ss | s")}));
    }

    // Where nothing on the desktop shows the workbook, the user is told where it is.
    void spreadsheetNotShown_data()
    {
        QTest::addColumn<QString>("xdgOpen");
        QTest::addColumn<bool>("told");
        // A zero exit, or a program still running, counts as shown. An exit of 3, or no xdg-open
        // on PATH, leads to a message with the file's path.
        QTest::newRow("shown") << "exit 0" << false;
        QTest::newRow("application in the foreground") << "exec /bin/sleep 5 >/dev/null 2>&1" << false;
        QTest::newRow("no application for spreadsheets") << "exit 3" << true;
        QTest::newRow("no xdg-open") << QString() << true;
    }

    void spreadsheetNotShown()
    {
        QFETCH(QString, xdgOpen);
        QFETCH(bool, told);
        auto w = show(places());
        // The fake desktop is set up after the window is shown, so the export alone sees its PATH
        // and HOME.
        FakeDesktop desktop(xdgOpen);
        QString message;
        test::ModalHandler messages([&message](QWidget *q) {
            message = test::messageText(q);
            test::clickButton(q, QStringLiteral("U Redu"));
        });
        w->aExcelData->trigger();
        QCOMPARE(desktop.written().size(), 1);
        // Whether or not the user is told, the workbook is written.
        QCOMPARE(messages.handled(), told ? 1 : 0);
        if (told)
            QCOMPARE(message, QStringLiteral("Tabela je snimljena u datoteku:\n%1\nNijedan program za tabele je nije otvorio.")
                                  .arg(desktop.written().first()));
        // The header plus eight rows makes max_row 9.
        QCOMPARE(readWorkbook(desktop.written().first(), QStringLiteral("print(ws.max_row)\n")).first(), QString::number(kPlaces.size() + 1));
    }

    void detailsFollowTheMaster_data()
    {
        QTest::addColumn<QString>("move");
        QTest::addColumn<int>("group");     // the master row current afterwards; 0: none
        QTest::addColumn<QStringList>("items"); // what the detail lists; a closed detail lists nothing
        // Items by group: 1 has a, b, c; 2 has d; 3 has none; 4 has e, f. A group without items
        // leaves the detail open but empty. A filter that leaves no master row closes it.
        QTest::newRow("Down key") << "down" << 2 << QStringList{"d"};
        QTest::newRow("mouse") << "mouse" << 4 << QStringList{"e", "f"};
        QTest::newRow("toolbar next") << "next" << 2 << QStringList{"d"};
        QTest::newRow("toolbar last") << "last" << 4 << QStringList{"e", "f"};
        QTest::newRow("toolbar first") << "first" << 1 << QStringList{"a", "b", "c"};
        QTest::newRow("locate as you type") << "locate" << 3 << QStringList{};
        QTest::newRow("filter") << "filter" << 4 << QStringList{"e", "f"};
        QTest::newRow("filter removed") << "unfilter" << 4 << QStringList{"e", "f"}; // the row stays
        QTest::newRow("filter leaves no row") << "nothing" << 0 << QStringList{};
        QTest::newRow("title sort") << "sort" << 4 << QStringList{"e", "f"};
        QTest::newRow("refresh") << "refresh" << 2 << QStringList{"d", "g"};
        QTest::newRow("insert") << "insert" << 5 << QStringList{};
        QTest::newRow("delete") << "delete" << 4 << QStringList{"e", "f"};
    }

    void detailsFollowTheMaster()
    {
        QFETCH(QString, move);
        QFETCH(int, group);
        QFETCH(QStringList, items);
        auto w = groupsAndItems();
        data::Dataset *groups = w->frmMain->dataset();
        data::Dataset *detail = w->frmDetail->dataset();
        // The window opens on group 1, so the detail lists its three items.
        QCOMPARE(detail->recordCount(), 3);
        QVERIFY(test::focusGrid(*w, w->frmMain));
        if (move == QLatin1String("down")) {
            QTest::keyClick(w->frmMain->dbGrid, Qt::Key_Down);
        } else if (move == QLatin1String("mouse")) {
            QTableView *grid = w->frmMain->dbGrid;
            // Row index 3 is group 4.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(3, 1)).center());
        } else if (move == QLatin1String("next") || move == QLatin1String("last")) {
            QTest::mouseClick(w->findChild<QPushButton *>(move == QLatin1String("next") ? "btnNext" : "btnLast"), Qt::LeftButton);
        } else if (move == QLatin1String("first")) {
            // From the third group, btnFirst returns to group 1.
            groups->moveTo(2);
            QTest::mouseClick(w->findChild<QPushButton *>("btnFirst"), Qt::LeftButton);
        } else if (move == QLatin1String("locate")) {
            clickTitle(w->frmMain, 1);
            QTest::keyClicks(w->frmMain->edPretraga, QStringLiteral("tre"));
        } else if (move == QLatin1String("filter") || move == QLatin1String("unfilter") || move == QLatin1String("nothing")) {
            clickTitle(w->frmMain, 1);
            w->aPostaviFilter->trigger();
            test::typeText(w->frmMain->edPretraga, move == QLatin1String("nothing") ? QStringLiteral("x") : QStringLiteral("Č"));
            if (move == QLatin1String("unfilter"))
                w->aSkiniFilter->trigger();
        } else if (move == QLatin1String("sort")) {
            clickTitle(w->frmMain, 1); // Četvrta comes first
            QTest::keyClick(w->frmMain->dbGrid, Qt::Key_Home, Qt::ControlModifier);
        } else if (move == QLatin1String("refresh")) {
            groups->moveTo(1);
            // Item g is added to group 2 over another connection, and F5 reads the detail again.
            m_db->openAnother()->execute(QStringLiteral("insert into T_STAVKA (GRUPA_FK, ID, NAZIV) values (2, 2, N'g')"));
            QTest::keyClick(w->frmMain->dbGrid, Qt::Key_F5);
        } else if (move == QLatin1String("insert")) {
            test::onNextModal([&](QWidget *dialog) {
                // While a group is being entered, the detail is closed.
                QVERIFY(!detail->active()); // a group being entered has no items yet
                QTest::keyClicks(editor(dialog, QStringLiteral("NAZIV")), QStringLiteral("Peta"));
                test::clickButton(dialog, QStringLiteral("Snimi"));
            });
            w->aInsert->trigger();
        } else if (move == QLatin1String("delete")) {
            groups->moveTo(2);
            test::onNextModal([](QWidget *q) { test::clickButton(q, QStringLiteral("Da")); });
            QTest::keyClick(w->frmMain->dbGrid, Qt::Key_Delete);
        }
        // An empty master counts as group 0.
        QCOMPARE(groups->isEmpty() ? 0 : currentId(groups), group);
        QStringList listed;
        for (int i = 0; detail->active() && i < detail->recordCount(); ++i)
            listed << detail->displayTextAt(i, detail->fieldByName(QStringLiteral("NAZIV"))->column());
        QCOMPARE(listed, items);
        // The detail's counter reads Slog: n od m while it is open and is empty once it is closed.
        QCOMPARE(detail->active(), group != 0);
        // The counters tell the same.
        QCOMPARE(w->frmDetail->panelText(1), detail->active() ? QStringLiteral("Slog: %1 od %2").arg(detail->recNo()).arg(detail->recordCount())
                                                                 : QString());
    }

    void keysWithinAParent()
    {
        auto w = groupsAndItems();
        data::Dataset *groups = w->frmMain->dataset();
        // The log records statements from here on, so the numbering query used by the second
        // insert can be read below.
        const test::StatementLog log;
        groups->moveTo(2); // Treća, no items yet: its first is 1
        addItem(*w, QStringLiteral("prva stavka"));
        groups->moveTo(0); // Prva: 1, 2, 3; 2 gone, so the gap stays and the next is 4
        m_db->connection().execute(QStringLiteral("delete from T_STAVKA where GRUPA_FK = 1 and ID = 2"));
        addItem(*w, QStringLiteral("četvrta"));
        // IDs of one group in ascending order, read over the test's connection.
        const auto ids = [&](int parent) {
            QList<int> result;
            for (const QVariantList &row :
                 m_db->connection().selectRows(QStringLiteral("select ID from T_STAVKA where GRUPA_FK = ? order by ID"), {parent}))
                result << row.first().toInt();
            return result;
        };
        QCOMPARE(ids(3), (QList<int>{1}));
        QCOMPARE(ids(1), (QList<int>{1, 3, 4}));
        QCOMPARE(ids(4), (QList<int>{1, 2})); // another parent's numbering is untouched
        QCOMPARE(currentId(w->frmDetail->dataset()), 4); // the grid stands on the new row
        // The parent's value went to the server bound, never as text of the statement.
        QVERIFY2(log.last(QStringLiteral("SELECT ISNULL(MAX(CAST(ID")).endsWith(QStringLiteral("WHERE GRUPA_FK = ?")),
                 qPrintable(log.last(QStringLiteral("SELECT ISNULL"))));
    }

    void twoWorkstationsTakeTheSameNumber()
    {
        // Another workstation saves item 4 of the first group while this one
        // is saving its own: the later save takes 5, without a word.
        auto w = groupsAndItems();
        auto other = m_db->openAnother();
        // The other connection holds an uncommitted item 4 of group 1. This save computes 4 as
        // well, and its insert waits on that row.
        other->executeScript(QStringLiteral("BEGIN"));
        other->execute(QStringLiteral("insert into T_STAVKA (GRUPA_FK, ID, NAZIV) values (1, 4, N'druga stanica')"));
        const test::StatementLog log;
        std::thread committer;
        QStringList messages;
        {
            // Only messages with text are recorded and closed. The test demands that none appear.
            const test::ModalHandler anyMessage([&](QWidget *q) {
                if (test::messageText(q).isEmpty())
                    return;
                messages << test::messageText(q);
                q->close();
            });
            QVERIFY(test::focusGrid(*w, w->frmDetail));
            test::onNextModal([&](QWidget *dialog) {
                QTest::keyClicks(editor(dialog, QStringLiteral("NAZIV")), QStringLiteral("ova stanica"));
                // The other commits while this save waits on the number it took.
                committer = std::thread([&] {
                    QThread::msleep(400);
                    other->executeScript(QStringLiteral("COMMIT"));
                });
                test::clickButton(dialog, QStringLiteral("Snimi"));
            });
            w->aInsert->trigger();
        }
        committer.join();
        QCOMPARE(messages, QStringList());
        QCOMPARE(log.count(QStringLiteral("INSERT INTO")), 2); // refused once, saved with the next number
        const auto rows = m_db->connection().selectRows(QStringLiteral("select ID, NAZIV from T_STAVKA where GRUPA_FK = 1 and ID > 3 order by ID"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0][1].toString(), QStringLiteral("druga stanica"));
        // The refused insert is repeated with 5, and the other workstation keeps 4.
        QCOMPARE(rows[1][0].toInt(), 5);
        QCOMPARE(rows[1][1].toString(), QStringLiteral("ova stanica"));
    }

    void dialogsFindTheirControlsAnywhere()
    {
        TDBEdit *inScroll = nullptr;
        TDBComboBox *sex = nullptr;
        TDBMemo *opis = nullptr;
        TDBMemo *nalaz = nullptr;
        // The item dialog puts NAZIV and a POL combo box in a group box inside a scroll area on
        // the first page. Two memos sit on a page of their own, in columns weighted 2 and 1.
        auto w = groupsAndItems([&, this](SampleDialog *d) {
            d->setGeneratedKey(QStringLiteral("T_STAVKA"), QStringLiteral("ID"));
            d->setMasterColumns({{QStringLiteral("GRUPA_FK"), m_groups.get(), QStringLiteral("ID")}});
            // Two columns of memos on a page of their own, a field deep in a scroll area.
            QWidget *page = d->addPage(QStringLiteral("Tekstovi"));
            // addColumns returns one container per weight, in order.
            const QList<QWidget *> columns = d->addColumns(page, {2, 1});
            opis = d->addMemo(columns[0], QStringLiteral("OPIS"), QStringLiteral("OPIS"));
            nalaz = d->addMemo(columns[1], QStringLiteral("NALAZ"), QStringLiteral("NALAZ"));
            auto *scroll = new QScrollArea(d->TabSheet1);
            auto *inside = new QGroupBox(QStringLiteral("Stavka"));
            scroll->setWidget(inside);
            scroll->setWidgetResizable(true);
            d->place(d->TabSheet1, scroll, QString(), 1);
            inScroll = d->addEdit(inside, QStringLiteral("NAZIV"), QStringLiteral("NAZIV"));
            sex = d->addComboBox(inside, QStringLiteral("POL"), QStringLiteral("POL"), {QStringLiteral("M"), QStringLiteral("Ž")});
        });
        QVERIFY(test::focusGrid(*w, w->frmDetail));
        QStringList messages;
        test::onNextModal([&](QWidget *dialog) {
            auto *d = qobject_cast<SampleDialog *>(dialog);
            // examinedControls reaches the editor nested inside the scroll area.
            QVERIFY(d->examinedControls(d->TabSheet1).contains(inScroll));
            QVERIFY(inScroll->styleSheet().contains(QStringLiteral("255, 255, 0"))); // NAZIV must be filled
            // Only the items are taken: X changes nothing, Ž is chosen by its letter.
            sex->setFocus();
            QTest::keyClicks(sex, QStringLiteral("X"));
            QCOMPARE(sex->currentIndex(), -1);
            QVERIFY(d->dataset()->fieldByName(QStringLiteral("POL"))->isNull());
            QTest::qWait(QApplication::keyboardInputInterval() + 100); // a new word, not "XŽ"
            test::typeText(sex, QStringLiteral("Ž"));
            QCOMPARE(d->dataset()->fieldByName(QStringLiteral("POL"))->asString(), QStringLiteral("Ž"));
            // Typing in one memo leaves the other one's text and undo history alone.
            d->pcDialog->setCurrentIndex(1);
            opis->setFocus();
            QTest::keyClicks(opis, QStringLiteral("Bol u grudima"));
            QTest::keyClicks(nalaz, QStringLiteral("Uredan"));
            QVERIFY(opis->document()->isUndoAvailable());
            QCOMPARE(opis->toPlainText(), QStringLiteral("Bol u grudima"));
            // An empty required field deep in the page refuses the save and takes the focus.
            test::onNextModal([&](QWidget *q) {
                // The required-field message is answered. The dialog then goes back to page 0 and
                // gives the focus to the empty editor.
                messages << test::messageText(q);
                q->close();
            });
            // The first save is refused because NAZIV is empty.
            d->btnOk->click();
            QCOMPARE(d->pcDialog->currentIndex(), 0);
            QCOMPARE(d->focusWidget(), inScroll); // the window's focus, given back as the message closes
            QTest::keyClicks(inScroll, QStringLiteral("peta"));
            d->btnOk->click();
        });
        w->aInsert->trigger();
        QCOMPARE(messages, QStringList{QStringLiteral("Unos vrednosti u polje je obavezno!")});
        // Group 1 already holds 1, 2 and 3, so the new item is 4.
        const auto row = m_db->connection().selectRows(QStringLiteral("select NAZIV, POL, OPIS, NALAZ from T_STAVKA where GRUPA_FK = 1 and ID = 4"));
        QCOMPARE(row.size(), 1);
        QCOMPARE(row[0], (QVariantList{QStringLiteral("peta"), QStringLiteral("Ž"), QStringLiteral("Bol u grudima"), QStringLiteral("Uredan")}));
    }

    void errorsOfAHandlerAreReportedWhereItWasConnected()
    {
        auto w = groupsAndItems();
        // With the table dropped over another connection, refreshing the detail fails.
        m_db->openAnother()->executeScript(QStringLiteral("DROP TABLE T_STAVKA"));
        QVERIFY(test::focusGrid(*w, w->frmDetail));
        QStringList reports;
        {
            const test::ModalHandler messages([&](QWidget *q) {
                reports << test::messageText(q);
                q->close();
            });
            w->aRefresh->trigger(); // no exception reaches the caller of the action
        }
        QCOMPARE(reports.size(), 1); // once, not at every signal of the master
        const QString reported = reports.first();
        QVERIFY2(reported.contains(QStringLiteral("T_STAVKA"), Qt::CaseInsensitive), qPrintable(reported));
        // The report names the window's class as well as the table.
        QVERIFY2(reported.contains(QStringLiteral("Objekat : SampleList")), qPrintable(reported));
        QVERIFY(w->isVisible());
    }

    void gridModelKeepsTheContract()
    {
        auto w = groupsAndItems();
        // Both grid models are checked through inserts, a cancelled insert, a filter set and
        // removed, and a delete. Failures are reported as QtTest failures.
        QAbstractItemModelTester master(w->frmMain->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester detail(w->frmDetail->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        addItem(*w, QStringLiteral("nova")); // a row appears, then the list is read again
        test::onNextModal([](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        w->aInsert->trigger(); // a row appears and goes again
        QVERIFY(test::focusGrid(*w, w->frmMain));
        clickTitle(w->frmMain, 1);
        w->aPostaviFilter->trigger();
        QTest::keyClicks(w->frmMain->edPretraga, QStringLiteral("Tr"));
        w->aSkiniFilter->trigger();
        QVERIFY(test::focusGrid(*w, w->frmMain));
        test::onNextModal([](QWidget *q) { test::clickButton(q, QStringLiteral("Da")); });
        w->frmMain->dataset()->locate(QStringLiteral("ID"), {3}, 0);
        QTest::keyClick(w->frmMain->dbGrid, Qt::Key_Delete);
        // Group 3 has no items, so it can be deleted, leaving three groups.
        QCOMPARE(w->frmMain->model()->rowCount(), 3);
    }
};

VELMORA_TEST_MAIN(tst_DataWindows)
#include "tst_datawindows.moc"

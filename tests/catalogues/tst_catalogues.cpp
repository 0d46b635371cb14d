/*
 * Drives the catalogue windows against a test database, once for each backend row. The tests cover
 * the menu that opens every catalogue, the help section each catalogue opens, how new rows are
 * numbered and kept, the flags and lookups of doctors and clinics, and the laboratory window whose
 * tests and expressions follow the selected group. init builds a fresh database, makes it current
 * and only then creates the data modules, and cleanup destroys the modules before the database.
 * Each modal dialog is handled by a callback queued with onNextModal before the action that opens
 * it, because the action does not return while the dialog runs.
 */
#include "app/Globals.h"
#include "app/HelpViewer.h"
#include "catalogues/TfGrad.h"
#include "catalogues/TfKatalog.h"
#include "catalogues/TfKlinike.h"
#include "catalogues/TfLekar.h"
#include "catalogues/TfNalazi.h"
#include "connection/TdmPodaci.h"
#include "framework/DbControls.h"
#include "framework/TfrmGrid.h"
#include "framework/TfrmLookUp.h"
#include "platform/core/Formatting.h"
#include "support/FrameworkDriver.h"
#include "support/ModalDriver.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QTextBrowser>

using namespace velmora;

namespace {

// Creates and shows the window, and only warns if it does not become active. It gives the main
// grid the focus so the window's actions work on the main dataset.
template <class Window>
std::unique_ptr<Window> openWindow()
{
    auto w = createForm<Window>();
    w->show();
    if (!QTest::qWaitForWindowActive(w.get()))
        qWarning("the window did not become active");
    w->frmMain->dbGrid->setFocus();
    return w;
}

// Adds a row through the window's dialog, filling its first editor.
void insertThroughDialog(TcData &w, const QString &text)
{
    // Queued before the trigger, because the insert dialog is modal and the trigger returns only
    // after it closes; the handler types into the first TDBEdit and confirms with btnOk.
    test::onNextModal([text](QWidget *dialog) {
        auto *first = dialog->findChild<TDBEdit *>();
        test::typeText(first, text);
        dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    w.aInsert->trigger();
}

} // namespace

class tst_Catalogues : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> m_db;

    // Runs a scalar query and reads the result as an int, for example 5 for max(ID) after five
    // inserts.
    int count(const char *sql) { return m_db->connection().selectValue(QString::fromLatin1(sql)).toInt(); }

private slots:
    // Adds one row per backend, so each test below runs once for each of them.
    void initTestCase_data() { test::addBackendRows(); }
    void initTestCase() { format::applyProgramSettings(); }
    void init()
    {
        m_db = std::make_unique<test::TestDatabase>(test::currentBackend());
        m_db->makeCurrent();
        // Created after makeCurrent, so the data modules use this test's database.
        createDataModules();
    }
    void cleanup()
    {
        QVERIFY(test::allModalActionsRan());
        QVERIFY(!QApplication::activeModalWidget());
        // The modules go first, while the database they use still exists.
        destroyDataModules();
        m_db.reset();
    }

    void menuOpensEveryCatalogue()
    {
        auto menu = createForm<TfKatalog>();
        menu->show();
        QVERIFY(QTest::qWaitForWindowActive(menu.get()));
        QCOMPARE(menu->windowTitle(), QStringLiteral("Katalozi"));
        QCOMPARE(QApplication::focusWidget(), menu->buttons.first());
        QStringList captions;
        for (QPushButton *b : menu->buttons)
            captions << b->text();
        QCOMPARE(captions, (QStringList{"Unos gradova", "Unos lekara", "Unos klinika", "Unos vrste nalaza", "Unos grupe nalaza",
                                        "Unos statusa", "Unos uputnih dijagnoza", "Unos MKB10", "Unos lekova", "Unos dijagnostika",
                                        "Unos konzilijarni"}));
        // The window title each button is expected to open, in button order; the first and last
        // titles differ from their captions.
        const QStringList titles = {"Grad", "Unos lekara", "Unos klinika", "Unos vrste nalaza", "Unos grupe nalaza", "Unos statusa",
                                    "Unos uputnih dijagnoza", "Unos MKB10", "Unos lekova", "Unos dijagnostika", "Unos konzilijarnih pregleda"};
        for (int i = 0; i < menu->buttons.size(); ++i) {
            QString shown;
            test::onNextModal([&](QWidget *window) {
                shown = window->windowTitle();
                // Escape closes the catalogue so click returns and the next button can be tried.
                QTest::keyClick(window, Qt::Key_Escape);
            });
            menu->buttons[i]->click();
            QCOMPARE(shown, titles[i]);
        }
        QVERIFY(menu->isVisible());
        QVERIFY(!menu->aHelp->shortcut().isEmpty()); // F1 opens the help here
    }

    void helpFollowsTheWindow()
    {
        HelpViewer::setHelpFolder(QCoreApplication::applicationDirPath() + QStringLiteral("/Help/")); // the pages beside the program
        auto menu = createForm<TfKatalog>();
        menu->show();
        QVERIFY(QTest::qWaitForWindowActive(menu.get()));
        for (QPushButton *button : menu->buttons) {
            QString window;
            QString section;
            bool sectionOnPage = false;
            // The help opens modally from within the catalogue, so its handler is queued inside
            // the catalogue's handler, just before aHelp triggers it.
            test::onNextModal([&](QWidget *catalogue) {
                window = catalogue->objectName();
                test::onNextModal([&](QWidget *help) {
                    auto *browser = help->findChild<QTextBrowser *>(QStringLiteral("Browser"));
                    section = browser->source().fragment();
                    // The page must hold an anchor with the fragment's name, so the section itself
                    // and not the page's top is shown.
                    sectionOnPage = browser->toHtml().contains(QStringLiteral("name=\"%1\"").arg(section));
                    help->close();
                });
                qobject_cast<TcData *>(catalogue)->aHelp->trigger();
                catalogue->close();
            });
            button->click();
            QCOMPARE(section, window); // its own section, not the catalogues' page as a whole
            QVERIFY2(sectionOnPage, qPrintable(window));
        }
        // Resets the help folder so later tests do not read pages from it.
        HelpViewer::setHelpFolder(QString());
    }

    void keysOfASimpleCatalogue()
    {
        auto w = openWindow<TfGrad>();
        for (const char *place : {"Beograd", "Niš", "Čačak", "Šabac", "Užice"})
            insertThroughDialog(*w, QString::fromUtf8(place));
        // Five inserts into an empty table are numbered 1 to 5.
        QCOMPARE(count("select max(ID) from GRAD"), 5);
        QCOMPARE(count("select ID from GRAD where MESTO = 'Beograd'"), 1); // the first row is 1
        m_db->connection().execute(QStringLiteral("delete from GRAD where ID = 3"));
        // With ID 3 deleted the next ID is 6, the maximum plus one, not the gap.
        insertThroughDialog(*w, QStringLiteral("Kraljevo"));
        QCOMPARE(count("select ID from GRAD where MESTO = 'Kraljevo'"), 6);
        m_db->connection().execute(QStringLiteral("delete from GRAD where ID = 6"));
        m_db->connection().execute(QStringLiteral("delete from GRAD where ID = 5"));
        insertThroughDialog(*w, QStringLiteral("Sombor"));
        // With 6 and 5 deleted the maximum is 4, so Sombor gets 5.
        QCOMPARE(count("select ID from GRAD where MESTO = 'Sombor'"), 5);
        // Editing keeps the ID.
        w->aRefresh->trigger();
        QVERIFY(w->frmMain->dataset()->locate(QStringLiteral("ID"), {2}, 0));
        test::onNextModal([](QWidget *dialog) {
            auto *first = dialog->findChild<TDBEdit *>();
            // Selecting all first makes the typed text replace the name rather than extend it.
            first->selectAll();
            test::typeText(first, QStringLiteral("Niš 2"));
            dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        });
        w->aEdit->trigger();
        QCOMPARE(m_db->connection().selectValue(QStringLiteral("select MESTO from GRAD where ID = 2")).toString(), QStringLiteral("Niš 2"));

        // A city that a clinic refers to cannot be deleted.
        m_db->connection().execute(QStringLiteral("insert into KLINIKE (ID, GRAD) values (1, 2)"));
        // The earlier dialogs took the activation, so the window is activated again and its grid
        // refocused before the delete.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->frmMain->dbGrid->setFocus();
        QStringList messages;
        // Two modals come in turn: the confirmation, answered with its "Da" button, then a report
        // queued inside the first handler because it opens only after the answer.
        test::onNextModal([&](QWidget *q) {
            test::onNextModal([&](QWidget *report) {
                messages << test::messageText(report);
                report->close();
            });
            test::clickButton(q, QStringLiteral("Da"));
        });
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btnDelete")), Qt::LeftButton);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(QStringLiteral("Ne mozete obrisati ovaj podatak")), qPrintable(messages.first()));
        QCOMPARE(count("select count(*) from GRAD where ID = 2"), 1);
    }

    void newDoctorsAndClinicsKeepTheirFlags()
    {
        auto doctors = openWindow<TfLekar>();
        test::onNextModal([](QWidget *dialog) {
            auto *name = dialog->findChild<TDBEdit *>();
            test::typeText(name, QStringLiteral("Dr Ana Đurić"));
            const auto boxes = dialog->findChildren<TDBCheckBox *>();
            // The doctor dialog has three check boxes, all unchecked for a new row.
            QCOMPARE(boxes.size(), 3);
            for (auto *box : boxes)
                QCOMPARE(box->checkState(), Qt::Unchecked); // the column defaults, 0
            dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        });
        doctors->aInsert->trigger();
        QCOMPARE(count("select count(*) from LEKAR where NACELNIK_ODELJENJA = 0 and UPRAVNIK_KLINIKE = 0 and DIREKTOR_KLINIKE = 0"), 1);
        QCOMPARE(doctors->frmMain->dataset()->fieldByName(QStringLiteral("DIREKTOR_KLINIKE"))->displayText(), QStringLiteral("Ne"));
        doctors->close();

        // The places exist before the clinics window opens, so the picker and the list text can
        // find place 2.
        m_db->connection().execute(QStringLiteral("insert into GRAD (ID, MESTO) values (1, N'Beograd'), (2, N'Čačak')"));
        auto clinics = openWindow<TfKlinike>();
        test::onNextModal([&](QWidget *dialog) {
            auto *d = qobject_cast<TfKlinikeDijalog *>(dialog);
            test::typeText(d->findChild<TDBEdit *>(), QStringLiteral("Klinički centar"));
            // The check box starts with no value, and the insert keeps POLIKLINIKA null.
            QVERIFY(d->findChild<TDBCheckBox *>()->isEmptyValue()); // POLIKLINIKA undecided
            // The place through the picker: the places window opens, place 2 is chosen.
            test::onNextModal([](QWidget *picker) {
                auto *places = qobject_cast<TfGrad *>(picker);
                places->frmMain->dataset()->locate(QStringLiteral("ID"), {2}, 0);
                QTest::keyClick(places->frmMain->dbGrid, Qt::Key_Return);
            });
            // Opens the places window as a picker; Enter on its grid takes the located row, 2,
            // into the lookup field.
            d->frmLookUp1->sbLookClick();
            QCOMPARE(d->frmLookUp1->dbLookField->text(), QStringLiteral("2"));
            QCOMPARE(d->frmLookUp1->listText(), QStringLiteral("Čačak"));
            d->btnOk->click();
        });
        QStringList unexpected;
        {
            // Any message on the way is a failure: it is read and closed, so the test cannot hang on it.
            const test::ModalHandler messages([&](QWidget *q) {
                if (test::messageText(q).isEmpty())
                    return;
                unexpected << test::messageText(q);
                q->close();
            });
            clinics->aInsert->trigger();
        }
        QCOMPARE(unexpected, QStringList());
        QCOMPARE(count("select count(*) from KLINIKE where ID = 1 and GRAD = 2 and POLIKLINIKA is null"), 1);
        // The new row's place name is looked up from GRAD, here Čačak for place 2.
        QCOMPARE(clinics->frmMain->dataset()->fieldByName(QStringLiteral("NAZIV GRADA"))->asString(), QStringLiteral("Čačak"));
    }

    void laboratoryCatalogueFollowsTheGroup()
    {
        db::Connection &c = m_db->connection();
        // Group 1 holds tests 1 and 2, group 2 holds test 3, and group 3 has none.
        c.execute(QStringLiteral("insert into GRUPA_NALAZA (ID, NAZIV) values (1, N'Hematologija'), (2, N'Biohemija'), (3, N'Prazna')"));
        c.execute(QStringLiteral("insert into NALAZI (ID, NAZIV_NALAZA, GRUPA_NALAZA_FK) values (1, N'Leukociti', 1), (2, N'Eritrociti', 1), (3, N'Glukoza', 2)"));
        // Test 3 gets two expressions, with the later date inserted first.
        c.execute(QStringLiteral("insert into IZRAZ (NALAZ_FK, DATUM, IZRAZ) values (3, ?, '3,9 - 6,1'), (3, ?, '3,8 - 6,0')"),
                  {QDateTime(QDate(2020, 5, 1), QTime(0, 0)), QDateTime(QDate(2015, 1, 1), QTime(0, 0))});
        auto w = openWindow<TfNalazi>();
        // The window opens on group 1, so its two tests are shown.
        QCOMPARE(w->frmNazivNalaza->dataset()->recordCount(), 2); // the tests of the first group
        QCOMPARE(w->frmNazivNalaza->panelText(1), QStringLiteral("Slog: 1 od 2"));

        // "Sledeći" on the toolbar: the tests and the expressions follow, counters too.
        w->findChild<QPushButton *>(QStringLiteral("btnNext"))->click();
        QCOMPARE(w->frmMain->dataset()->fieldByName(QStringLiteral("ID"))->asInteger(), 2);
        QCOMPARE(w->frmNazivNalaza->dataset()->recordCount(), 1);
        QCOMPARE(w->frmNazivNalaza->panelText(1), QStringLiteral("Slog: 1 od 1"));
        // Group 2's only test is test 3, whose two expressions are shown.
        QCOMPARE(w->frmIzraz->dataset()->recordCount(), 2);
        // Expressions in date order, oldest first.
        QCOMPARE(w->frmIzraz->dataset()->displayTextAt(0, w->frmIzraz->dataset()->fieldByName(QStringLiteral("DATUM"))->column()),
                 QStringLiteral("01.01.2015"));

        // A test entered now belongs to the group the window shows.
        QVERIFY(test::focusGrid(*w, w->frmNazivNalaza));
        // With the tests grid focused, aInsert adds a test rather than a group.
        test::onNextModal([](QWidget *dialog) {
            test::typeText(dialog->findChild<TDBEdit *>(), QStringLiteral("Urea"));
            dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        });
        w->aInsert->trigger();
        // The new test joins group 2, the group shown.
        QCOMPARE(count("select GRUPA_NALAZA_FK from NALAZI where NAZIV_NALAZA = 'Urea'"), 2);
        // It takes ID 4, one above the highest ID in the whole table rather than within the group.
        QCOMPARE(count("select ID from NALAZI where NAZIV_NALAZA = 'Urea'"), 4); // numbered over the whole table
        QCOMPARE(w->frmNazivNalaza->dataset()->recordCount(), 2);
        QCOMPARE(w->frmIzraz->dataset()->recordCount(), 0); // the new test's expressions: none yet

        // A group without tests: the tests list is empty, the expressions closed.
        QVERIFY(test::focusGrid(*w, w->frmMain));
        // Ctrl+End moves to the last group, 3, which has no tests.
        QTest::keyClick(w->frmMain->dbGrid, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(w->frmNazivNalaza->dataset()->isEmpty());
        QVERIFY(!w->frmIzraz->dataset()->active());

        // A new expression is offered today's date and belongs to the current test.
        w->frmMain->dataset()->moveTo(1);
        // Test 3 can be located only if the group moved to holds it.
        QVERIFY(w->frmNazivNalaza->dataset()->locate(QStringLiteral("ID"), {3}, 0));
        QVERIFY(test::focusGrid(*w, w->frmIzraz));
        test::onNextModal([](QWidget *dialog) {
            auto *d = qobject_cast<TfIzrazDijalog *>(dialog);
            QVERIFY(d);
            // The date field offers today's date, formatted as the program formats dates.
            QCOMPARE(d->edVaziOd->text(), format::dateToText(QDate::currentDate()));
            QTest::keyClicks(d->findChild<TDBEdit *>(), QStringLiteral("3,7 - 6,2"));
            dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        });
        w->aInsert->trigger();
        QCOMPARE(count("select count(*) from IZRAZ where NALAZ_FK = 3"), 3);
        QCOMPARE(w->frmIzraz->dataset()->recordCount(), 3);
    }
};

VELMORA_TEST_MAIN(tst_Catalogues)
#include "tst_catalogues.moc"

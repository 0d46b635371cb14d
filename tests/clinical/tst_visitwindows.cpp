/*
 * Qt Test cases that drive the windows opened from a visit of the patient window: laboratory
 * results, consultations, diagnostic procedures, recommended therapy and diagnoses, plus a check
 * of their help pages. For each test, init builds a fresh database for the current backend row,
 * seeds catalogues, patients and visits, then creates the data modules and shows the patient
 * window. cleanup undoes this in reverse order. openVisitWindow selects a patient and visit,
 * queues a handler for the modal window a key opens, and presses that key. insertRow likewise
 * queues a handler for the dialog the insert action opens. Results are checked both through the
 * window's datasets and through direct SQL on the connection.
 */
#include "app/Globals.h"
#include "clinical/TfDijagnoza.h"
#include "clinical/TfNazivDijagnostika.h"
#include "clinical/TfNazivKonzilijarni.h"
#include "clinical/TfNazivNalaza.h"
#include "clinical/TfPacijent.h"
#include "clinical/TfPreporucenaTerapija.h"
#include "catalogues/TfNalazi.h"
#include "connection/TdmPodaci.h"
#include "framework/DbControls.h"
#include "framework/LookupListModel.h"
#include "framework/TfrmGrid.h"
#include "framework/TfrmLookUp.h"
#include "platform/core/Formatting.h"
#include "support/FrameworkDriver.h"
#include "support/ModalDriver.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>

using namespace velmora;

namespace {

// Returns the display text of one field for every record, in dataset order; an inactive dataset
// gives an empty list, because active() is tested before any field is looked up.
QStringList texts(data::Dataset *d, const QString &field)
{
    QStringList values;
    for (int i = 0; d->active() && i < d->recordCount(); ++i)
        values << d->displayTextAt(i, d->fieldByName(field)->column());
    return values;
}

// Saves a new row through the dialog of a grid frame of a visit window.
void insertRow(TcData &w, TfrmGrid *frame, const std::function<void(TcDataDialog *)> &fill)
{
    // A failed QVERIFY returns from this function at once, so no handler is queued and the insert
    // action is never triggered.
    QVERIFY(test::focusGrid(w, frame));
    // The handler captures fill by reference, so it has to run before insertRow returns; it fills
    // the dialog and then clicks OK, which is what saves the row.
    test::onNextModal([&](QWidget *dialog) {
        auto *d = qobject_cast<TcDataDialog *>(dialog);
        fill(d);
        d->btnOk->click();
    });
    w.aInsert->trigger();
}

// Types a code into a lookup frame and leaves it, as the user does.
void typeCode(TfrmLookUp *frame, const QString &code)
{
    // Focus first so the typed keys reach the field; the two exit calls then play the user leaving
    // the field and the frame, which is when the typed code is resolved into the record, e.g.
    // NALAZ becomes 3 after typing "3".
    frame->dbLookField->setFocus();
    frame->dbLookField->clear();
    QTest::keyClicks(frame->dbLookField, code);
    frame->dbLookFieldExit();
    frame->FrameExit();
}

} // namespace

class tst_VisitWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> m_db;
    // The patient window, created anew in each init and destroyed first in cleanup, before the
    // data modules it uses.
    std::unique_ptr<TfPacijent> m_patients;

    db::Connection &c() { return m_db->connection(); }
    // Returns the first column of each result row as an int, in the order the query gives them;
    // callers add "order by" where the order is compared.
    QList<int> column(const QString &sql, const db::Params &params = {})
    {
        QList<int> values;
        for (const QVariantList &row : c().selectRows(sql, params))
            values << row.first().toInt();
        return values;
    }

    // The patient window on a patient and visit; a key of its visit actions opens the window.
    void openVisitWindow(int patient, int visit, Qt::Key key, const std::function<void(TcData *)> &work)
    {
        // The visit grid works on the data module's current patient and visit rows, so both are
        // located before the key is pressed; a failed locate returns before any handler is queued.
        QVERIFY(dmPodaci->adsPacijent->locate(QStringLiteral("ID"), {patient}, 0));
        QVERIFY(dmPodaci->adsPoseta->locate(QStringLiteral("ID"), {visit}, 0));
        QVERIFY(test::focusGrid(*m_patients, m_patients->frmPoseta));
        // The handler waits until the window is active so focus and keys land in it, runs the
        // work, then closes the window so the key press that opened it can return.
        test::onNextModal([&](QWidget *window) {
            auto *w = qobject_cast<TcData *>(window);
            QVERIFY(QTest::qWaitForWindowActive(w));
            work(w);
            w->close();
        });
        // Keys used by the tests: F2 laboratory, F4 consultations, F6 diagnostic procedures, F7
        // therapy, F8 diagnoses.
        QTest::keyClick(m_patients->frmPoseta->dbGrid, key);
    }

private slots:
    // Each test function runs once for each backend row added here.
    void initTestCase_data() { test::addBackendRows(); }
    void initTestCase() { format::applyProgramSettings(); }
    void init()
    {
        // Every test starts from a new database. Visit IDs repeat across patients: patient 1 has
        // visits 1 and 2 and patient 2 has visit 1, so a visit is identified by patient and ID
        // together.
        m_db = std::make_unique<test::TestDatabase>(test::currentBackend());
        c().execute(QStringLiteral("insert into KLINIKE (ID, NAZIV_KLINIKE, POLIKLINIKA) values (1, N'Interna klinika', 0)"));
        c().execute(QStringLiteral("insert into PACIJENT (ID, IME, PREZIME) values (1, N'Marko', N'Marković'), (2, N'Ana', N'Anić')"));
        c().execute(QStringLiteral("insert into POSETA (PACIJENT_FK, ID, KLINIKA) values (1, 1, 1), (1, 2, 1), (2, 1, 1)"));
        c().execute(QStringLiteral("insert into GRUPA_NALAZA (ID, NAZIV) values (1, N'Biohemija')"));
        c().execute(QStringLiteral("insert into NALAZI (ID, NAZIV_NALAZA, GRUPA_NALAZA_FK) values (1, N'Glukoza', 1), (2, N'Urea', 1)"));
        // Test 3 has no group; the laboratory test uses it to show that the list leaves it out
        // while its typed code is still accepted.
        c().execute(QStringLiteral("insert into NALAZI (ID, NAZIV_NALAZA) values (3, N'Bez grupe')"));
        // Test done number 1 of another patient's visit already has values 1 to 4.
        c().execute(QStringLiteral("insert into NAZIV_NALAZA (PACIJENT_FK, POSETA_FK, ID, NALAZ) values (2, 1, 1, 2)"));
        // Four values of this other visit, so that values saved later for patient 1 starting at 5
        // show the numbering is shared.
        for (int id = 1; id <= 4; ++id)
            c().execute(QStringLiteral("insert into VREDNOST_NALAZA (Pacijent_FK, Poseta_FK, NALAZ_FK, ID, VREDNOST) values (2, 1, 1, ?, N'7,1')"),
                        {id});
        c().execute(QStringLiteral("insert into KONZILIJARNI (ID, NAZIV) values (1, N'Kardiolog'), (2, N'Neurolog')"));
        c().execute(QStringLiteral("insert into DIJAGNOSTIKA (ID, NAZIV) values (1, N'EKG'), (2, N'RTG pluća')"));
        c().execute(QStringLiteral("insert into MKB10 (ID, DIJAGNOZA, SIFRA) values (1, N'Angina pectoris', N'I20'), (2, N'Hipertenzija', N'I10')"));
        // DIJAGNOZE links a visit to an MKB10 row: patient 1 visit 1 has 1, patient 1 visit 2 has
        // 2, and patient 2 visit 1 has 2, each with ID 1.
        c().execute(QStringLiteral("insert into DIJAGNOZE (ID, PACIJENT_FK, POSETA_FK, DIJAGNOZE, DODATAK) values (1, 1, 1, 1, N'stabilna'), "
                                   "(1, 1, 2, 2, NULL), (1, 2, 1, 2, N'druga')"));
        c().execute(QStringLiteral("insert into LEKOVI (ID, NAZIV_LEKA, DOZA, SIFRA) values (1, N'Aspirin', N'100 mg', 1044)"));
        // The database is made current and the clinic globals are set before the data modules and
        // the patient window are created.
        m_db->makeCurrent();
        Globals.ClinicId = 1;
        Globals.ClinicIsOutpatient = false;
        createDataModules();
        m_patients = createForm<TfPacijent>();
        m_patients->show();
        QVERIFY(QTest::qWaitForWindowActive(m_patients.get()));
    }
    void cleanup()
    {
        // Reverse order of init: the window goes first, then the checks that every queued modal
        // action ran and no modal is left open, then the data modules and the database.
        m_patients.reset();
        QVERIFY(test::allModalActionsRan());
        QVERIFY(!QApplication::activeModalWidget());
        destroyDataModules();
        m_db.reset();
    }

    void laboratoryResultsAreNumberedAsDescribed()
    {
        // Visit 2 of patient 1 has no laboratory rows, so both the empty main dataset and the new
        // row's numbering can be checked.
        openVisitWindow(1, 2, Qt::Key_F2, [&](TcData *window) {
            auto *w = qobject_cast<TfNazivNalaza *>(window);
            QVERIFY(w);
            QCOMPARE(w->windowTitle(), QStringLiteral("Unos laboratorijskih nalaza"));
            QVERIFY(dmPodaci->adsNazivNalaza->isEmpty());
            // The values frame depends on a test done being current, so it stays inactive until
            // the first insert.
            QVERIFY(!w->frmVrednostNalaza->dataset()->active()); // no value before a test done
            insertRow(*w, w->frmMain, [this](TcDataDialog *d) {
                auto *frame = qobject_cast<TfNazivNalazaDijalog *>(d)->frmLookUp1;
                QTRY_VERIFY(frame->cbLookBox->hasFocus()); // the test is chosen from the list
                {
                    // Without its test a test done would be a row the window never lists;
                    // a code no test has is said once, before the save, and nothing is saved.
                    QStringList messages;
                    // The handler records the text of each modal message raised inside this block
                    // and closes it, so the dialog stays open and can be checked.
                    const test::ModalHandler said([&](QWidget *q) {
                        messages << test::messageText(q);
                        q->close();
                    });
                    QTest::keyClick(d, Qt::Key_S, Qt::ControlModifier);
                    QTRY_COMPARE(messages, QStringList{"Unos vrednosti u polje je obavezno!"});
                    d->activateWindow(); // after the message, as the user clicks into the dialog again
                    QVERIFY(QTest::qWaitForWindowActive(d));
                    frame->dbLookField->setFocus();
                    QTest::keyClicks(frame->dbLookField, QStringLiteral("999"));
                    frame->cbLookBox->setFocus();
                    QTRY_VERIFY(frame->cbLookBox->hasFocus());
                    messages.clear();
                    QTest::keyClick(d, Qt::Key_S, Qt::ControlModifier);
                    QTRY_COMPARE(messages, QStringList{"Podatak ne postoji u traženom katalogu !!!"});
                    // The code 999 matches no test, so the field is emptied and the save stops
                    // before a row reaches the database, as the count of 0 checks.
                    QVERIFY(frame->dbLookField->text().isEmpty());
                    QCOMPARE(c().selectValue(QStringLiteral("select count(*) from NAZIV_NALAZA where POSETA_FK = 2")).toInt(), 0);
                    QVERIFY(d->isVisible());
                }
                // The list and the picker hold the tests that have a group...
                QCOMPARE(frame->listModel()->rowCount(), 2);
                // rowOfKey returns -1 for a key that is not in the list: test 3 is missing because
                // it has no group.
                QCOMPARE(frame->listModel()->rowOfKey(3), -1);
                test::onNextModal([](QWidget *picker) {
                    auto *all = qobject_cast<TfPrikazSvihNalaza *>(picker);
                    QCOMPARE(all->frmMain->dataset()->recordCount(), 2);
                    picker->close();
                });
                QTest::keyClick(frame->cbLookBox, Qt::Key_F2);
                // ...and a typed number of a test without a group is accepted.
                typeCode(frame, QStringLiteral("3"));
                QCOMPARE(d->dataset()->fieldByName(QStringLiteral("NALAZ"))->asInteger(), 3);
                QCOMPARE(frame->listText(), QStringLiteral("Bez grupe"));
                // The fill ends with code 1, so the row saved when insertRow clicks OK is Glukoza
                // and not test 3.
                typeCode(frame, QStringLiteral("1"));
            });
            // The first test done in this visit is 1, whatever other visits hold.
            QCOMPARE(texts(dmPodaci->adsNazivNalaza, QStringLiteral("NAZIV_NALAZA")), QStringList{"Glukoza"});
            // Once a test done exists, the values frame becomes active and accepts inserts.
            QVERIFY(w->frmVrednostNalaza->dataset()->active());
            insertRow(*w, w->frmVrednostNalaza, [](TcDataDialog *d) { test::typeText(d->findChild<TDBEdit *>(), QStringLiteral("5,6 mmol/l")); });
            insertRow(*w, w->frmVrednostNalaza, [](TcDataDialog *d) { test::typeText(d->findChild<TDBEdit *>(), QStringLiteral("6,1 mmol/l")); });
            QCOMPARE(texts(dmPodaci->adsVrednostNalaza, QStringLiteral("VREDNOST")), (QStringList{"5,6 mmol/l", "6,1 mmol/l"}));
        });
        // Patient 2 already uses ID 1 for its test done, and this visit's row still gets ID 1.
        QCOMPARE(column(QStringLiteral("select ID from NAZIV_NALAZA where PACIJENT_FK = 1 and POSETA_FK = 2")), QList<int>{1});
        // Values of test done number 1 share one sequence across all visits: 4 were there.
        QCOMPARE(column(QStringLiteral("select ID from VREDNOST_NALAZA where Pacijent_FK = 1 and Poseta_FK = 2 and NALAZ_FK = 1 order by ID")),
                 (QList<int>{5, 6}));
    }

    void entriesAndFindings_data()
    {
        QTest::addColumn<bool>("diagnostic");
        QTest::newRow("consultations") << false;
        QTest::newRow("diagnostic procedures") << true;
    }

    // One body covers both windows. For example, diagnostic true gives the tables
    // NAZIV_DIJAGNOSTIKA and VREDNOST_DIJAGNOSTIKA, the catalogue DIJAGNOSTIKA and the link column
    // DIJAGNOSTIKA_FK.
    void entriesAndFindings()
    {
        QFETCH(bool, diagnostic);
        const QString entries = diagnostic ? QStringLiteral("NAZIV_DIJAGNOSTIKA") : QStringLiteral("NAZIV_KONZILIJARNI");
        const QString findings = diagnostic ? QStringLiteral("VREDNOST_DIJAGNOSTIKA") : QStringLiteral("VREDNOST_KONZILIJARNI");
        const QString kind = diagnostic ? QStringLiteral("DIJAGNOSTIKA") : QStringLiteral("KONZILIJARNI");
        const QString entryColumn = kind + QStringLiteral("_FK");
        // Another visit's entry 1 already has findings.
        c().execute(QStringLiteral("insert into %1 (PACIJENT_FK, POSETA_FK, ID, %2) values (2, 1, 1, 1)").arg(entries, kind));
        c().execute(QStringLiteral("insert into %1 (PACIJENT_FK, POSETA_FK, %2, ID, VREDNOST) values (2, 1, 1, 1, N'staro'), (2, 1, 1, 2, N'staro')")
                        .arg(findings, entryColumn));
        const Qt::Key key = diagnostic ? Qt::Key_F6 : Qt::Key_F4;
        openVisitWindow(1, 1, key, [&](TcData *w) {
            QCOMPARE(w->windowTitle(), diagnostic ? QStringLiteral("Unos dijagnostika") : QStringLiteral("Konzilijarni pregledi"));
            // The second grid frame holds the findings of the entry that is current in frmMain.
            TfrmGrid *lower = w->gridFrames().at(1);
            // A visit without entries: no findings, and none can be entered.
            QVERIFY(w->frmMain->dataset()->isEmpty());
            QVERIFY(!lower->dataset()->active());
            QVERIFY(test::focusGrid(*w, lower));
            // With no entry to attach to, insert is disabled while the findings grid has focus.
            QVERIFY(!w->aInsert->isEnabled());
            // The same kind twice, each an entry of its own.
            for (int i = 0; i < 2; ++i) {
                insertRow(*w, w->frmMain, [](TcDataDialog *d) {
                    auto *frame = d->findChild<TfrmLookUp *>(QStringLiteral("frmLookUp1"));
                    typeCode(frame, QStringLiteral("2"));
                });
            }
            QCOMPARE(w->frmMain->dataset()->recordCount(), 2);
            // Findings of the second entry; the date is not proposed.
            insertRow(*w, lower, [&](TcDataDialog *d) {
                if (diagnostic) {
                    auto *date = d->findChild<TDBEdit *>(QStringLiteral("edDATUM"));
                    QVERIFY(date->text().isEmpty());
                    date->setFocus();
                    QTest::keyClicks(date, QStringLiteral("03.02.2026"));
                }
                auto *memo = d->findChild<TDBMemo *>();
                memo->setFocus();
                QTest::keyClicks(memo, QStringLiteral("Nalaz uredan."));
                // Return inside the memo starts a new line; the saved value keeps the newline,
                // while the grid shows it as a space.
                QTest::keyClick(memo, Qt::Key_Return);
                QTest::keyClicks(memo, QStringLiteral("Kontrola za mesec dana."));
            });
            QCOMPARE(texts(lower->dataset(), QStringLiteral("VREDNOST")).size(), 1);
            // Moving to the first entry shows its findings: none.
            QVERIFY(test::focusGrid(*w, w->frmMain));
            // Up moves to entry 1, whose findings are empty; Down goes back to entry 2 so the grid
            // can be checked.
            QTest::keyClick(w->frmMain->dbGrid, Qt::Key_Up);
            QCOMPARE(w->frmMain->dataset()->fieldByName(QStringLiteral("ID"))->asInteger(), 1);
            QVERIFY(lower->dataset()->isEmpty());
            QTest::keyClick(w->frmMain->dbGrid, Qt::Key_Down);
            // Many lines, shown on one line of the grid.
            QCOMPARE(lower->model()->index(0, 1).data().toString(), QStringLiteral("Nalaz uredan. Kontrola za mesec dana."));
        });
        QCOMPARE(column(QStringLiteral("select ID from %1 where PACIJENT_FK = 1 and POSETA_FK = 1 order by ID").arg(entries)), (QList<int>{1, 2}));
        QCOMPARE(column(QStringLiteral("select ID from %1 where PACIJENT_FK = 1 and POSETA_FK = 1 and %2 = 2").arg(findings, entryColumn)),
                 QList<int>{1}); // the first finding of every entry is 1
        QCOMPARE(c().selectValue(QStringLiteral("select VREDNOST from %1 where PACIJENT_FK = 1 and POSETA_FK = 1").arg(findings)).toString(),
                 QStringLiteral("Nalaz uredan.\nKontrola za mesec dana."));
        // Only diagnostic procedures have a date. "03.02.2026", typed day first, reads back as 3
        // February 2026.
        if (diagnostic)
            QCOMPARE(c().selectValue(QStringLiteral("select DATUM from %1 where PACIJENT_FK = 1").arg(findings)).toDateTime().date(),
                     QDate(2026, 2, 3));
    }

    void aDeletedKindStillShowsItsEntry()
    {
        // The entry outlives its kind, when the database lets the kind go.
        c().executeScript(test::currentBackend() == db::Backend::SQLite ? QStringLiteral("PRAGMA foreign_keys = OFF")
                                                                        : QStringLiteral("SET session_replication_role = replica"));
        c().execute(QStringLiteral("insert into NAZIV_KONZILIJARNI (PACIJENT_FK, POSETA_FK, ID, KONZILIJARNI) values (1, 1, 1, 2)"));
        c().execute(QStringLiteral("delete from KONZILIJARNI where ID = 2"));
        openVisitWindow(1, 1, Qt::Key_F4, [&](TcData *w) {
            QCOMPARE(w->frmMain->dataset()->recordCount(), 1);
            QCOMPARE(texts(w->frmMain->dataset(), QStringLiteral("NAZIV")), QStringList{QString()});
        });
    }

    // Drug 1 has the catalogue dose "100 mg". The dialog starts with an empty dose, and the typed
    // "2 x 50 mg" is the value that gets saved.
    void therapyShowsTheUsualDoseAndKeepsThePrescribedOne()
    {
        openVisitWindow(1, 1, Qt::Key_F7, [&](TcData *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Preporucena terapija"));
            insertRow(*w, w->frmMain, [](TcDataDialog *d) {
                auto *frame = qobject_cast<TfPreporucenaTerapijaDijalog *>(d)->frmLookUp1;
                typeCode(frame, QStringLiteral("1"));
                auto *dose = d->findChild<TDBEdit *>(QStringLiteral("edDOZA"));
                QVERIFY(dose->text().isEmpty()); // nothing copied from the catalogue
                dose->setFocus();
                QTest::keyClicks(dose, QStringLiteral("2 x 50 mg"));
            });
            // The grid's DozaLeka column shows the catalogue dose, not the prescribed one.
            QCOMPARE(texts(w->frmMain->dataset(), QStringLiteral("DozaLeka")), QStringList{"100 mg"});
            test::onNextModal([](QWidget *dialog) {
                QCOMPARE(dialog->findChild<TDBEdit *>(QStringLiteral("edDOZA"))->text(), QStringLiteral("2 x 50 mg"));
                dialog->close();
            });
            QVERIFY(test::focusGrid(*w, w->frmMain));
            // Return on the row opens its dialog, which the queued handler checks holds the
            // prescribed dose.
            QTest::keyClick(w->frmMain->dbGrid, Qt::Key_Return);
        });
        QCOMPARE(c().selectValue(QStringLiteral("select DOZA from PREPORUCENA_TERAPIJA where PACIJENT_FK = 1 and POSETA_FK = 1 and ID = 1"))
                     .toString(), QStringLiteral("2 x 50 mg"));
    }

    void diagnosesAreThoseOfTheCurrentVisit()
    {
        // The patient window moves to another patient and back; the diagnoses follow.
        QTest::keyClick(m_patients->frmMain->dbGrid, Qt::Key_Down);
        QTest::keyClick(m_patients->frmMain->dbGrid, Qt::Key_Up);
        openVisitWindow(1, 2, Qt::Key_F8, [&](TcData *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Unos dijagnoza"));
            // Visit 2 has only MKB10 row 2, so the other visits' diagnoses are not listed.
            QCOMPARE(texts(w->frmMain->dataset(), QStringLiteral("DIJAGNOZA")), QStringList{"Hipertenzija"});
            insertRow(*w, w->frmMain, [](TcDataDialog *d) {
                auto *frame = qobject_cast<TfDijagnozaDijalog *>(d)->frmLookUp2;
                QTRY_VERIFY(frame->cbLookBox->hasFocus());
                typeCode(frame, QStringLiteral("1"));
                QCOMPARE(frame->listText(), QStringLiteral("Angina pectoris"));
            });
            // The codes read I10 then I20, the order of the new IDs 1 and 2 for this visit.
            QCOMPARE(texts(w->frmMain->dataset(), QStringLiteral("SIFRA")), (QStringList{"I10", "I20"}));
        });
        QCOMPARE(column(QStringLiteral("select ID from DIJAGNOZE where PACIJENT_FK = 1 and POSETA_FK = 2 order by ID")), (QList<int>{1, 2}));
        // Closed with its window, the dataset is the visit's again for the letter.
        QVERIFY(dmPodaci->adsDijagnoza->active());
        QCOMPARE(texts(dmPodaci->adsDijagnoza, QStringLiteral("DIJAGNOZA")), (QStringList{"Hipertenzija", "Angina pectoris"}));
    }

    void eachWindowHasItsHelpPage()
    {
        // The help pages are looked for in a Help folder beside the test executable.
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/Help/");
        // The windows are created but never shown; only their help topics are read.
        const std::unique_ptr<TcData> windows[] = {createForm<TfNazivNalaza>(), createForm<TfNazivKonzilijarni>(),
                                                   createForm<TfNazivDijagnostika>(), createForm<TfDijagnoza>(),
                                                   createForm<TfPreporucenaTerapija>(), createForm<TfPacijent>()};
        QStringList topics;
        for (const auto &w : windows) {
            topics << w->helpTopic();
            // Each window needs a file named after its topic with a .html suffix; the topic is the
            // failure message.
            QVERIFY2(QFile::exists(folder + w->helpTopic() + QStringLiteral(".html")), qPrintable(w->helpTopic()));
        }
        // Six topics still remain after duplicates are removed, so no two of the six windows share
        // a page.
        topics.removeDuplicates();
        QCOMPARE(topics.size(), 6); // a page of its own for each
    }
};

// The test class is declared in this source file, so its meta-object code comes from the generated
// .moc file included after it.
VELMORA_TEST_MAIN(tst_VisitWindows)
#include "tst_visitwindows.moc"

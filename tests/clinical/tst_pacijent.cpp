/*
 * Exercises the patient window: the chain from patients to their visits, and from the current
 * visit to its doctors and diagnoses, and how that chain follows keys, search, sorting and the
 * toolbar. It also checks which visit dialog opens for the login clinic, and what a new patient
 * and a new visit get: standard texts for a first stay, a copy of the latest stay for a later one.
 * Further tests cover the keys F8 and F3, linking a doctor, moving on with Tab, refusing a
 * discharge before the admission, and the warning for a clinic without the polyclinic flag. Before
 * each test, `init` fills a fresh database (three clinics, two doctors, two patients with one
 * visit, one doctor and one diagnosis each), sets login clinic 1 and creates the data modules.
 * Each test opens its own window through `openPatients`; `cleanup` checks that every queued modal
 * handler ran.
 */
#include "app/Globals.h"
#include "clinical/StandardTexts.h"
#include "clinical/TfPacijent.h"
#include "clinical/TfPacijentDijalog.h"
#include "clinical/TfPosetaDijalog.h"
#include "clinical/TfPosetaPoliklinikaDijalog.h"
#include "clinical/TfVeza_Lekar_PosetaDijalog.h"
#include "connection/TdmPodaci.h"
#include "framework/DbControls.h"
#include "framework/TfrmGrid.h"
#include "framework/TfrmLookUp.h"
#include "platform/core/Formatting.h"
#include "support/FrameworkDriver.h"
#include "support/ModalDriver.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>

using namespace velmora;

namespace {

// A visit window as the patient window opens one: it tells which visit it saw.
class VisitProbe : public TcData {
public:
    // Named "fProba" so a test can tell from the modal's object name that this probe opened and
    // not the real visit window.
    VisitProbe()
    {
        setObjectName(QStringLiteral("fProba"));
        // The probe's main frame works on the diagnoses dataset, keyed by its ID.
        frmMain->setDataset(dmPodaci->adsDijagnoza, {{QStringLiteral("ID"), QStringLiteral("ID"), 0}});
    }
    // The IDs are read after the base class's `FormCreate`, i.e. as the window opens, which shows
    // which patient and visit the chain held at that moment.
    void FormCreate() override
    {
        TcData::FormCreate();
        seen = {dmPodaci->adsPacijent->fieldByName(QStringLiteral("ID"))->asInteger(),
                dmPodaci->adsPoseta->fieldByName(QStringLiteral("ID"))->asInteger()};
    }
    // Static, so the value outlives the probe window, which is closed inside the modal handler.
    static inline QPair<qint64, qint64> seen;
};

// Empty when the dataset is not active; otherwise one value per record in dataset order, read by
// the field's column.
QList<int> ids(data::Dataset *d, const QString &field = QStringLiteral("ID"))
{
    QList<int> values;
    for (int i = 0; d->active() && i < d->recordCount(); ++i)
        values << d->valueAt(i, d->fieldByName(field)->column()).toInt();
    return values;
}

// Display texts, as the grid shows them, so lookup fields such as "NAZIV LEKARA" give the doctor's
// name, not an ID.
QStringList texts(data::Dataset *d, const QString &field)
{
    QStringList values;
    for (int i = 0; d->active() && i < d->recordCount(); ++i)
        values << d->displayTextAt(i, d->fieldByName(field)->column());
    return values;
}

// Picks a dialog's date or text edit by its bound field rather than its object name; nullptr when
// no edit is bound to that field.
TDBEdit *edit(QWidget *dialog, const QString &field)
{
    for (TDBEdit *e : dialog->findChildren<TDBEdit *>()) {
        if (e->fieldName() == field)
            return e;
    }
    return nullptr;
}

// The same lookup for memo controls, used for the anamnesis texts.
TDBMemo *memo(QWidget *dialog, const QString &field)
{
    for (TDBMemo *m : dialog->findChildren<TDBMemo *>()) {
        if (m->fieldName() == field)
            return m;
    }
    return nullptr;
}

void clickTitle(TfrmGrid *frame, int column)
{
    QHeaderView *header = frame->dbGrid->horizontalHeader();
    // Clicks 5 px inside the section's left edge at half the header's height, which lands on that
    // column's title even after scrolling.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
}

} // namespace

class tst_Pacijent : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> m_db;

    db::Connection &c() { return m_db->connection(); }
    // The first column of the first row, for checks of what was actually stored.
    QVariant value(const QString &sql, const db::Params &params = {}) { return c().selectValue(sql, params); }

    std::unique_ptr<TfPacijent> openPatients()
    {
        auto w = createForm<TfPacijent>();
        w->show();
        // A window that never becomes active is only reported; the test goes on, and any focus
        // checks fail instead.
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("the patient window did not become active");
        // Focus starts in the patients grid, so the visit actions such as `aDijagnoza` start
        // disabled.
        w->frmMain->dbGrid->setFocus();
        return w;
    }

    // Saves a new visit of the current patient through the visit dialog as it opens.
    void addVisit(TfPacijent &w, const std::function<void(TcDataDialog *)> &fill = {})
    {
        // With the focus in the visits grid, `aInsert` adds a visit rather than a patient.
        QVERIFY(test::focusGrid(w, w.frmPoseta));
        test::onNextModal([&](QWidget *dialog) {
            auto *d = qobject_cast<TcDataDialog *>(dialog);
            // `fill` runs while the dialog is open and before OK, so it can both read the
            // prefilled values and change them.
            if (fill)
                fill(d);
            d->btnOk->click();
        });
        w.aInsert->trigger();
    }

private slots:
    void initTestCase_data() { test::addBackendRows(); }
    void initTestCase() { format::applyProgramSettings(); }
    void init()
    {
        m_db = std::make_unique<test::TestDatabase>(test::currentBackend());
        // Clinic 2 is a polyclinic and clinic 3 leaves `POLIKLINIKA` unset, for
        // `aClinicWithoutThePolyclinicFlagIsReported`.
        c().execute(QStringLiteral("insert into GRAD (ID, MESTO) values (1, N'Beograd'), (2, N'Čačak')"));
        c().execute(QStringLiteral("insert into KLINIKE (ID, NAZIV, NAZIV_KLINIKE, POLIKLINIKA) values (1, N'KC', N'Interna klinika', 0), "
                                   "(2, N'KC', N'Poliklinika', 1)"));
        c().execute(QStringLiteral("insert into KLINIKE (ID, NAZIV_KLINIKE) values (3, N'Bez oznake')"));
        c().execute(QStringLiteral("insert into LEKAR (ID, LEKAR) values (1, N'Dr Ana Ilić'), (2, N'Dr Marko Marić')"));
        c().execute(QStringLiteral("insert into MKB10 (ID, DIJAGNOZA, SIFRA) values (1, N'Angina pectoris', N'I20'), (2, N'Hipertenzija', N'I10')"));
        c().execute(QStringLiteral("insert into PACIJENT (ID, IME, PREZIME, MESTO_PREBIVALISTA) values (1, N'Marko', N'Đorđević', 1), "
                                   "(2, N'Ana', N'Petrović', 2)"));
        // Both patients have a visit with ID 1; only the numbers "11/26" and "21/26" tell them
        // apart.
        c().execute(QStringLiteral("insert into POSETA (PACIJENT_FK, ID, KLINIKA, POSETA_BROJ) values (1, 1, 1, N'11/26'), (2, 1, 1, N'21/26')"));
        // Patient 1's visit has doctor 1 and patient 2's has doctor 2; the diagnoses below follow
        // the same split.
        c().execute(QStringLiteral("insert into VEZA_LEKAR_POSETA (LEKAR, POSETA, PACIJENT) values (1, 1, 1), (2, 1, 2)"));
        c().execute(QStringLiteral("insert into DIJAGNOZE (ID, PACIJENT_FK, POSETA_FK, DIJAGNOZE) values (1, 1, 1, 1), (1, 2, 1, 2)"));
        m_db->makeCurrent();
        Globals.ClinicId = 1;
        Globals.ClinicIsOutpatient = false;
        createDataModules();
    }
    void cleanup()
    {
        QVERIFY(test::allModalActionsRan());
        QVERIFY(!QApplication::activeModalWidget());
        destroyDataModules();
        m_db.reset();
    }

    void anEmptyDatabase()
    {
        // Child rows are deleted before their visits and patients.
        for (const char *table : {"DIJAGNOZE", "VEZA_LEKAR_POSETA", "POSETA", "PACIJENT"})
            c().execute(QStringLiteral("delete from ") + QString::fromLatin1(table));
        auto w = openPatients();
        // `aDijagnoza` now opens the probe instead of the real visit window, so a window that
        // opens can be recognised.
        w->setVisitWindow(w->aDijagnoza, [](QWidget *) { return createForm<VisitProbe>(); });
        QVERIFY(dmPodaci->adsPacijent->isEmpty());
        QVERIFY(!dmPodaci->adsPoseta->active());
        // The visit actions follow the focus, not the data: they come on in the visits grid even
        // though no visit exists.
        QVERIFY(!w->aDijagnoza->isEnabled()); // the focus is in the patients grid
        QVERIFY(test::focusGrid(*w, w->frmPoseta));
        QVERIFY(w->aDijagnoza->isEnabled());
        QString said;
        test::onNextModal([&](QWidget *q) {
            said = test::messageText(q);
            q->close();
        });
        // F8 in the visits grid triggers `aDijagnoza`; with no visit, only the message opens.
        QTest::keyClick(w->frmPoseta->dbGrid, Qt::Key_F8);
        QCOMPARE(said, QStringLiteral("Unesite prvo posetu!"));
    }

    void eachPatientShowsOnlyItsOwnVisit()
    {
        auto w = openPatients();
        // Patient 1's visits alone: one visit, ID 1, with its doctor and diagnosis.
        QCOMPARE(ids(dmPodaci->adsPoseta), QList<int>{1});
        QCOMPARE(texts(dmPodaci->adsPoseta, QStringLiteral("POSETA_BROJ")), QStringList{"11/26"});
        QCOMPARE(texts(dmPodaci->adsVeza_Lekar_Poseta, QStringLiteral("NAZIV LEKARA")), QStringList{"Dr Ana Ilić"});
        QCOMPARE(texts(dmPodaci->adsDijagnoza, QStringLiteral("DIJAGNOZA")), QStringList{"Angina pectoris"});
        // Moving to patient 2 reloads the whole chain: the visit ID is still 1, but number, doctor
        // and diagnosis are patient 2's.
        QTest::keyClick(w->frmMain->dbGrid, Qt::Key_Down);
        QCOMPARE(ids(dmPodaci->adsPoseta), QList<int>{1});
        QCOMPARE(texts(dmPodaci->adsPoseta, QStringLiteral("POSETA_BROJ")), QStringList{"21/26"});
        QCOMPARE(texts(dmPodaci->adsVeza_Lekar_Poseta, QStringLiteral("NAZIV LEKARA")), QStringList{"Dr Marko Marić"});
        QCOMPARE(texts(dmPodaci->adsDijagnoza, QStringLiteral("DIJAGNOZA")), QStringList{"Hipertenzija"});
    }

    void theChainFollowsALocateAndTheToolbar()
    {
        auto w = openPatients();
        // The surname typed as a Serbian keyboard without the letters, or in Cyrillic, finds the patient.
        QTest::keyClick(w->frmMain->dbGrid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(dmPodaci->adsPacijent->fieldByName(QStringLiteral("ID"))->asInteger(), 2);
        // The title click chooses the column the search box searches, column 2.
        clickTitle(w->frmMain, 2); // NAZIV
        w->frmMain->cbPretPoDeluReci->setChecked(true);
        // Cyrillic "ђорђ" matches the Latin surname "Đorđević" as part of a word, since
        // partial-word search is turned on.
        test::typeText(w->frmMain->edPretraga, QStringLiteral("ђорђ"));
        QCOMPARE(dmPodaci->adsPacijent->fieldByName(QStringLiteral("ID"))->asInteger(), 1);
        QCOMPARE(texts(dmPodaci->adsPoseta, QStringLiteral("POSETA_BROJ")), QStringList{"11/26"});
        QCOMPARE(texts(dmPodaci->adsDijagnoza, QStringLiteral("DIJAGNOZA")), QStringList{"Angina pectoris"});
        // Sorted by name, Ana comes first.
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btnFirst")), Qt::LeftButton);
        QCOMPARE(texts(dmPodaci->adsPoseta, QStringLiteral("POSETA_BROJ")), QStringList{"21/26"});
        QCOMPARE(texts(dmPodaci->adsVeza_Lekar_Poseta, QStringLiteral("NAZIV LEKARA")), QStringList{"Dr Marko Marić"});
        QCOMPARE(texts(dmPodaci->adsDijagnoza, QStringLiteral("DIJAGNOZA")), QStringList{"Hipertenzija"});
        // A visit window opened now sees this patient's visit.
        w->setVisitWindow(w->aDijagnoza, [](QWidget *) { return createForm<VisitProbe>(); });
        QVERIFY(test::focusGrid(*w, w->frmPoseta));
        // The probe is closed as soon as it opens; its recorded IDs remain in `VisitProbe::seen`.
        test::onNextModal([](QWidget *window) { window->close(); });
        QTest::keyClick(w->frmPoseta->dbGrid, Qt::Key_F8);
        // Patient 2, visit 1: the window saw the record that `btnFirst` made current.
        QCOMPARE(VisitProbe::seen, (QPair<qint64, qint64>{2, 1}));
    }

    void visitDialogFollowsTheLoginClinic_data()
    {
        QTest::addColumn<bool>("outpatient");
        QTest::newRow("hospital clinic") << false;
        QTest::newRow("polyclinic") << true;
    }

    void visitDialogFollowsTheLoginClinic()
    {
        QFETCH(bool, outpatient);
        // Clinic 2 is the fixture's polyclinic and clinic 1 a hospital clinic, so ID and flag
        // agree in both rows.
        Globals.ClinicId = outpatient ? 2 : 1;
        Globals.ClinicIsOutpatient = outpatient;
        auto w = openPatients();
        // The visits frame's edit dialog is chosen when the window is built, so the globals must
        // be set before `openPatients`.
        QCOMPARE(qobject_cast<TfPosetaPoliklinikaDijalog *>(w->frmPoseta->EditDialog) != nullptr, outpatient);
        QCOMPARE(qobject_cast<TfPosetaDijalog *>(w->frmPoseta->EditDialog) != nullptr, !outpatient);
        addVisit(*w, [&](TcDataDialog *d) {
            auto *visit = qobject_cast<TcPosetaDijalog *>(d);
            // First name, middle name and surname joined by single spaces; patient 1 has no middle
            // name, so two spaces remain.
            QCOMPARE(visit->lblPacijent->text(), QStringLiteral("Marko  Đorđević")); // no middle name: two spaces
            QCOMPARE(visit->frmKlinika->dbLookField->text(), QString::number(Globals.ClinicId));
            QCOMPARE(visit->frmKlinika->isEnabled(), !outpatient); // a polyclinic's own clinic is fixed
            // The polyclinic dialog has a single page; the hospital one has three.
            QCOMPARE(d->pcDialog->count(), outpatient ? 1 : 3);
        });
        // Visit 2 of patient 1 is the one just saved, with the login clinic stored.
        QCOMPARE(value(QStringLiteral("select KLINIKA from POSETA where PACIJENT_FK = 1 and ID = 2")).toInt(), Globals.ClinicId);
        // A new visit has no doctors yet.
        QCOMPARE(dmPodaci->adsPoseta->fieldByName(QStringLiteral("ID"))->asInteger(), 2);
        // Active but empty: the doctors dataset follows the new visit, not the old one.
        QVERIFY(dmPodaci->adsVeza_Lekar_Poseta->active());
        QVERIFY(dmPodaci->adsVeza_Lekar_Poseta->isEmpty());
    }

    void aNewPatientHasNoVisits()
    {
        auto w = openPatients();
        test::onNextModal([](QWidget *dialog) {
            auto *d = qobject_cast<TfPacijentDijalog *>(dialog);
            QVERIFY(d);
            // The fields are found by their editors' object names and typed in as a user would.
            test::typeText(d->findChild<TDBEdit *>(QStringLiteral("edIME")), QStringLiteral("Živka"));
            test::typeText(d->findChild<TDBEdit *>(QStringLiteral("edPREZIME")), QStringLiteral("Šćepanović"));
            // The sex: M or Ž, nothing else; Z without its caron is Ž.
            auto *sex = d->findChild<TDBComboBox *>(QStringLiteral("cbPOL"));
            sex->setFocus();
            QTest::keyClicks(sex, QStringLiteral("X"));
            QVERIFY(d->dataset()->fieldByName(QStringLiteral("POL"))->isNull());
            // A wait longer than the keyboard input interval makes "z" start a fresh combo search
            // instead of extending "X".
            QTest::qWait(QApplication::keyboardInputInterval() + 100);
            QTest::keyClicks(sex, QStringLiteral("z"));
            QCOMPARE(sex->currentText(), QStringLiteral("Ž"));
            d->btnOk->click();
        });
        w->aInsert->trigger();
        // The next free patient ID after the fixture's 1 and 2 is 3.
        QCOMPARE(value(QStringLiteral("select POL from PACIJENT where ID = 3")).toString(), QStringLiteral("Ž"));
        QCOMPARE(dmPodaci->adsPacijent->fieldByName(QStringLiteral("ID"))->asInteger(), 3);
        QVERIFY(dmPodaci->adsPoseta->active());
        QVERIFY(dmPodaci->adsPoseta->isEmpty());
        // With no visit to hang on, the doctors and diagnoses datasets stay inactive, while the
        // visits dataset is active and empty.
        QVERIFY(!dmPodaci->adsVeza_Lekar_Poseta->active());
        QVERIFY(!dmPodaci->adsDijagnoza->active());
    }

    void keysF8AndF3InTheVisitsGrid()
    {
        auto w = openPatients();
        w->setVisitWindow(w->aDijagnoza, [](QWidget *) { return createForm<VisitProbe>(); });
        // Counts triggers of the calculator action, so F8 can be shown not to reach it.
        QSignalSpy calculator(w->aKal, &QAction::triggered);
        QVERIFY(test::focusGrid(*w, w->frmPoseta));
        QString opened;
        test::onNextModal([&](QWidget *window) {
            opened = window->objectName();
            window->close();
        });
        QTest::keyClick(w->frmPoseta->dbGrid, Qt::Key_F8);
        QCOMPARE(opened, QStringLiteral("fProba"));
        QCOMPARE(calculator.size(), 0);
        // Closes whatever modal F3 brings up.
        const test::ModalHandler noCalculator([](QWidget *q) { q->close(); }); // "no calculator on this computer"
        QVERIFY(test::focusGrid(*w, w->frmPoseta));
        QTest::keyClick(w->frmPoseta->dbGrid, Qt::Key_F3);
        // F3 in the visits grid triggers `aKal` exactly once.
        QCOMPARE(calculator.size(), 1);
    }

    void aFirstStayHasTheStandardTexts()
    {
        auto w = openPatients();
        QTest::keyClick(w->frmMain->dbGrid, Qt::Key_Down); // Ana, then a patient of her own
        // Inserted behind the window's back; `aRefresh` reloads the patients so the locate can
        // find ID 3.
        c().execute(QStringLiteral("insert into PACIJENT (ID, IME, PREZIME) values (3, N'Jovan', N'Jović')"));
        w->aRefresh->trigger();
        QVERIFY(dmPodaci->adsPacijent->locate(QStringLiteral("ID"), {3}, 0));
        QVERIFY(dmPodaci->adsPoseta->isEmpty());
        addVisit(*w, [](TcDataDialog *d) {
            // Before saving, the dialog shows "negira" for "Ranije bolesti" and no "Glavne tegobe"
            // text.
            QCOMPARE(d->dataset()->fieldByName(QStringLiteral("Ranije bolesti"))->asString(), QStringLiteral("negira"));
            QVERIFY(d->dataset()->fieldByName(QStringLiteral("Glavne tegobe"))->asString().isEmpty());
        });
        using namespace standardTexts;
        const std::pair<const char *, const char *> expected[] = {
            {"Objektivni nalaz", kObjektivniNalaz},   {"Opšte tegobe", kOpsteTegobe},
            {"Glava i vrat", kGlavaIVrat},            {"Organi za disanje", kOrganiZaDisanje},
            {"Organi za krvotok", kOrganiZaKrvotok},  {"Organi za varenje", kOrganiZaVarenje},
            {"Mokraćno-polni organi", kMokracnoPolniOrgani}, {"Kosti, zglobovi, mišići koža", kKostiZglobovi},
            {"Nervni sistem", kNervniSistem},         {"Lična anamneza", kLicnaAnamneza},
            {"Porodična anamneza", kPorodicnaAnamneza}, {"Ranije bolesti", "negira"}};
        for (const auto &[column, text] : expected) {
            // Read back as UTF-8 bytes, so spacing differences in the standard texts fail the
            // check.
            const QByteArray stored = value(QStringLiteral("select [%1] from POSETA where PACIJENT_FK = 3 and ID = 1").arg(QString::fromUtf8(column)))
                                          .toString().toUtf8();
            QCOMPARE(stored, QByteArray(text)); // byte for byte, the double and the trailing spaces too
        }
        for (const char *column : {"Glavne tegobe", "Sadašnja bolest", "EPIKRIZA"})
            QVERIFY(value(QStringLiteral("select [%1] from POSETA where PACIJENT_FK = 3 and ID = 1").arg(QString::fromUtf8(column))).toString().isEmpty());
        // The first stay of every patient is number 1, whatever others have.
        QCOMPARE(value(QStringLiteral("select count(*) from POSETA where ID = 1")).toInt(), 3);
    }

    void aLaterStayCopiesTheLatestOne()
    {
        // Visits 1 and 3 on file (2 was deleted): the new one is 4 and copies 3.
        c().execute(QStringLiteral("update POSETA set [Glavne tegobe] = N'Bol u grudima', [Objektivni nalaz] = N'Prvi nalaz' "
                                   "where PACIJENT_FK = 1 and ID = 1"));
        // Visit 3 has clinic 2, a trailing double space in "Objektivni nalaz" and NULL in two
        // fields, so each kind of copying is tested.
        c().execute(QStringLiteral("insert into POSETA (PACIJENT_FK, ID, KLINIKA, [Glavne tegobe], [Objektivni nalaz], [Nervni sistem], "
                                   "[Ranije bolesti]) values (1, 3, 2, N'Gušenje', N'Treći nalaz  ', NULL, NULL)"));
        auto w = openPatients();
        addVisit(*w, [](TcDataDialog *d) {
            // The dialog opens already filled from visit 3, the latest, not from visit 1.
            QCOMPARE(d->dataset()->fieldByName(QStringLiteral("Glavne tegobe"))->asString(), QStringLiteral("Gušenje"));
        });
        const auto row = c().selectRows(QStringLiteral("select [Glavne tegobe], [Objektivni nalaz], [Nervni sistem], [Ranije bolesti], KLINIKA "
                                                       "from POSETA where PACIJENT_FK = 1 and ID = 4"));
        QCOMPARE(row.size(), 1);
        QCOMPARE(row[0][0].toString(), QStringLiteral("Gušenje"));
        // The trailing spaces are copied unchanged.
        QCOMPARE(row[0][1].toString(), QStringLiteral("Treći nalaz  "));
        QVERIFY(row[0][2].toString().isEmpty()); // a NULL becomes empty text
        QVERIFY(row[0][3].toString().isEmpty()); // copied, not the column's default
        QCOMPARE(row[0][4].toInt(), 1);          // the login clinic
    }

    void editingAVisitSetsTheLoginClinicAgain()
    {
        // Visit 1 is put on clinic 2 with a text that must survive the save.
        c().execute(QStringLiteral("update POSETA set KLINIKA = 2, [Glavne tegobe] = N'Isto' where PACIJENT_FK = 1 and ID = 1"));
        auto w = openPatients();
        QVERIFY(test::focusGrid(*w, w->frmPoseta));
        test::onNextModal([](QWidget *dialog) { qobject_cast<TcDataDialog *>(dialog)->btnOk->click(); });
        // Return in the visits grid opens the current visit for editing; OK saves it unchanged.
        QTest::keyClick(w->frmPoseta->dbGrid, Qt::Key_Return);
        // Saving resets the clinic to the login clinic, 1, while the text stays as it was.
        QCOMPARE(value(QStringLiteral("select KLINIKA from POSETA where PACIJENT_FK = 1 and ID = 1")).toInt(), 1);
        QCOMPARE(value(QStringLiteral("select [Glavne tegobe] from POSETA where PACIJENT_FK = 1 and ID = 1")).toString(), QStringLiteral("Isto"));
    }

    void aDoctorLinkTakesTheCurrentVisitAndPatient()
    {
        auto w = openPatients();
        // Patient 2's visit 1, so the new link must carry `PACIJENT` 2.
        QTest::keyClick(w->frmMain->dbGrid, Qt::Key_Down); // Ana, visit 1
        QVERIFY(test::focusGrid(*w, w->frmLekar));
        test::onNextModal([](QWidget *dialog) {
            auto *d = qobject_cast<TfVeza_Lekar_PosetaDijalog *>(dialog);
            QCOMPARE(d->lblPacijent->text(), QStringLiteral("Ana  Petrović"));
            QTRY_VERIFY(d->frmLekar->cbLookBox->hasFocus()); // the doctor is chosen by name
            // Doctor 1 is picked by its data value, not by the row's position in the list.
            d->frmLekar->cbLookBox->setCurrentIndex(d->frmLekar->cbLookBox->findData(1));
            d->btnOk->setFocus(); // leaving the list takes its doctor
            d->btnOk->click();
        });
        w->aInsert->trigger();
        QCOMPARE(value(QStringLiteral("select count(*) from VEZA_LEKAR_POSETA where LEKAR = 1 and POSETA = 1 and PACIJENT = 2")).toInt(), 1);
        // The new link shows beside the visit's existing doctor, in the order the dataset returns
        // them.
        QCOMPARE(texts(dmPodaci->adsVeza_Lekar_Poseta, QStringLiteral("NAZIV LEKARA")), (QStringList{"Dr Ana Ilić", "Dr Marko Marić"}));
    }

    // From the keyboard alone: Tab leaves the patients for the visits (and the
    // visit actions come on), and goes on from one anamnesis text to the next.
    void tabMovesOnFromGridsAndTexts()
    {
        auto w = openPatients();
        QTRY_VERIFY(w->frmMain->dbGrid->hasFocus());
        // The visit actions stay off while the focus is in the patients grid.
        QVERIFY(!w->aDijagnoza->isEnabled());
        QTest::keyClick(w->frmMain->dbGrid, Qt::Key_Tab);
        QTRY_VERIFY(w->frmPoseta->dbGrid->hasFocus());
        QVERIFY(w->aDijagnoza->isEnabled());
        bool movedOn = false;
        test::onNextModal([&](QWidget *dialog) {
            auto *d = qobject_cast<TfPosetaDijalog *>(dialog);
            TDBMemo *first = memo(d, QStringLiteral("Glavne tegobe"));
            // The anamnesis page is opened first, so its memos can take the focus.
            d->pcDialog->setCurrentWidget(d->tsAnamneza);
            first->setFocus();
            QTRY_VERIFY(first->hasFocus());
            QTest::keyClick(first, Qt::Key_Tab);
            // Taken straight after the key, before the dialog is closed below.
            movedOn = QApplication::focusWidget() == memo(d, QStringLiteral("Sadašnja bolest"));
            // Tab moves the focus on and is not typed into the text as a tab character.
            QVERIFY(!first->toPlainText().contains(u'\t'));
            // Escape closes the dialog without saving.
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QTest::keyClick(w->frmPoseta->dbGrid, Qt::Key_Return);
        QVERIFY(movedOn);
    }

    void aDischargeBeforeTheAdmissionIsRefused()
    {
        auto w = openPatients();
        QVERIFY(test::focusGrid(*w, w->frmPoseta));
        QString said;
        bool focused = false;
        test::onNextModal([&](QWidget *dialog) {
            auto *d = qobject_cast<TcDataDialog *>(dialog);
            // Dates are typed day first, with dots: 10 March, then a discharge on 5 March.
            test::typeText(edit(d, QStringLiteral("DATUM_PRIJEMA")), QStringLiteral("10.03.2026"));
            test::typeText(edit(d, QStringLiteral("DATUM_OTPUSTA")), QStringLiteral("05.03.2026"));
            test::onNextModal([&](QWidget *q) {
                said = test::messageText(q);
                q->close();
            });
            d->btnOk->click();
            // The first OK is refused: the dialog stays open after the message.
            QVERIFY(d->isVisible());
            // The refused date's editor gets the focus back, so the user can correct it at once.
            focused = d->focusWidget() == edit(d, QStringLiteral("DATUM_OTPUSTA"));
            edit(d, QStringLiteral("DATUM_OTPUSTA"))->clear();
            test::typeText(edit(d, QStringLiteral("DATUM_OTPUSTA")), QStringLiteral("15.03.2026"));
            d->btnOk->click();
        });
        QTest::keyClick(w->frmPoseta->dbGrid, Qt::Key_Return);
        QCOMPARE(said, QStringLiteral("Datum otpusta ne može biti pre datuma prijema!"));
        QVERIFY(focused);
        // Only the corrected date, 15 March, is stored.
        QCOMPARE(value(QStringLiteral("select DATUM_OTPUSTA from POSETA where PACIJENT_FK = 1 and ID = 1")).toDate(), QDate(2026, 3, 15));
    }

    void aClinicWithoutThePolyclinicFlagIsReported()
    {
        // Clinic 3 has no `POLIKLINIKA` value; the outpatient flag stays false from `init`.
        Globals.ClinicId = 3;
        auto w = openPatients();
        QString warned;
        bool usable = false;
        QVERIFY(test::focusGrid(*w, w->frmPoseta));
        // The warning comes as the dialog shows; the dialog stays open and usable after it.
        test::onNextModal([&](QWidget *q) {
            warned = test::messageText(q);
            // The dialog's handler is queued from inside the warning's, because the dialog's modal
            // turn comes only after the warning closes.
            test::onNextModal([&](QWidget *dialog) {
                usable = qobject_cast<TcPosetaDijalog *>(dialog)->frmKlinika->isEnabled();
                // Escape cancels the new visit, so no row is added.
                QTest::keyClick(dialog, Qt::Key_Escape);
            });
            q->close();
        });
        w->aInsert->trigger();
        QCOMPARE(warned, QStringLiteral("Nije definisana poliklinika! \nUdjite u katalog klinika i definišite da li je poliklinika."));
        QVERIFY(usable);
        // Still the fixture's two visits.
        QCOMPARE(value(QStringLiteral("select count(*) from POSETA")).toInt(), 2);
    }

};

// Builds the test's main function for this class; the generated moc file is included after it.
VELMORA_TEST_MAIN(tst_Pacijent)
#include "tst_pacijent.moc"

/*
 * Renders the two discharge documents, named by `otpusnalista::kPrvaStrana` and
 * `otpusnalista::kDrugaStrana`, from the current visit into PDF files, then checks the printed
 * texts, their order, their positions in millimetres, the ink of the logo and the rules, and how
 * long texts flow over pages. It also drives the patient window's menu actions through the print
 * preview and the file dialog, and checks the messages shown for a missing template and for a
 * patient without a visit. Before each test, `init` builds a fresh database for the current
 * backend and fills the fixture. It then copies every template into the program folder's `Stampa`,
 * sets the login clinic, creates the data modules and the patient window, and selects patient 1.
 * Afterwards, `cleanup` checks that every queued modal handler ran and that no modal is left open,
 * then tears everything down in reverse order.
 */
#include "app/Globals.h"
#include "clinical/OtpusnaLista.h"
#include "clinical/TfPacijent.h"
#include "connection/TdmPodaci.h"
#include "platform/core/Formatting.h"
#include "platform/dataset/Dataset.h"
#include "support/ModalDriver.h"
#include "support/PdfText.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>

using namespace velmora;

namespace {

// Midnight at the start of the given day, so visit and finding dates bind as whole days without a
// time part.
QDateTime day(int year, int month, int dayOfMonth)
{
    return QDate(year, month, dayOfMonth).startOfDay();
}

// Where a box stands on the printed area (the page less 10 mm margins), in mm.
QPointF printed(const QRectF &box)
{
    // Worked example: a word whose box starts at (56, 15) on the page comes out as (46, 5), the
    // expected place of the first letter-head line.
    return box.topLeft() - QPointF(10, 10);
}

// Failure text for `expectAt`: the found point with one decimal against the expected one, e.g.
// "Urea at (45.3, 5.0), expected (46, 5)".
QString where(const QString &phrase, const QPointF &at, const QPointF &expected)
{
    return QStringLiteral("%1 at (%2, %3), expected (%4, %5)").arg(phrase).arg(at.x(), 0, 'f', 1).arg(at.y(), 0, 'f', 1).arg(expected.x()).arg(expected.y());
}

} // namespace

// Each slot runs once per database backend row; the database and the window are rebuilt for every
// test, while `m_out` and `m_year` live as long as the test object.
class tst_OtpusnaLista : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> m_db;
    // Reset in `cleanup` before `destroyDataModules`, since the window works on the `dmPodaci`
    // datasets.
    std::unique_ptr<TfPacijent> m_window;
    // Holds every rendered and saved PDF; file names repeat across tests, so each render
    // overwrites the earlier file of that name.
    QTemporaryDir m_out;
    // Read once when the object is built; the history number prints the year of printing, not the
    // year of the stay.
    const int m_year = QDate::currentDate().year();

    // Only valid between `init` and `cleanup`, while `m_db` exists.
    db::Connection &c() { return m_db->connection(); }

    // Runs any statement, so tests also use it for updates before rendering.
    void insert(const QString &sql, const db::Params &params = {}) { c().execute(sql, params); }

    // A ward, a patient with everything the letter prints and a patient whose
    // visit has nothing attached.
    void fixture()
    {
        // City 1 serves both as the clinic's city and as patient 1's residence, so "Beograd"
        // prints twice on the first document.
        insert(QStringLiteral("insert into GRAD (ID, MESTO) values (1, N'Beograd'), (2, N'Čačak')"));
        // `POLIKLINIKA` 0 keeps clinic 1 a hospital clinic, matching `Globals.ClinicIsOutpatient =
        // false` in `init`.
        insert(QStringLiteral("insert into KLINIKE (ID, NAZIV, NAZIV_INSTITUTA, NAZIV_KLINIKE, GRAD, ADRESA, TELEFON, POLIKLINIKA) values "
                              "(1, N'Klinički centar Srbije', N'Institut za bolesti srca', N'Klinika za kardiologiju', 1, "
                              "N'Višegradska 26', N'011/123-456', 0)"));
        // Doctors 1 to 3 each carry exactly one head flag (department, clinic, director); doctor 4
        // carries none and so appears only as a visit's doctor.
        insert(QStringLiteral("insert into LEKAR (ID, LEKAR, NACELNIK_ODELJENJA, UPRAVNIK_KLINIKE, DIREKTOR_KLINIKE) values "
                              "(1, N'Dr Ana Ilić', 1, 0, 0), (2, N'Dr Marko Marić', 0, 1, 0), (3, N'Prof. dr Petar Perić', 0, 0, 1), "
                              "(4, N'Dr Jovan Jović', 0, 0, 0)"));
        // Referenced by `POSETA.UPUTNA_DIJAGNOZA` = 1 and printed after "Uputna dijagnoza:".
        insert(QStringLiteral("insert into UPUTNA_DG (ID, DIJAGNOZA) values (1, N'Stenokardija')"));
        insert(QStringLiteral("insert into MKB10 (ID, DIJAGNOZA, SIFRA) values (1, N'Angina pektoris', N'I20'), (2, N'Hipertenzija', N'I10'), "
                              "(3, N'Gojaznost', N'E66')"));
        // Patient 2 has no middle name and patient 3 has nothing but names and no visit, for the
        // empty-visit cases.
        insert(QStringLiteral("insert into PACIJENT (ID, IME, SREDNJE_IME, PREZIME, ADRESA, MESTO_PREBIVALISTA, GODINA_RODJENJA, ZANIMANJE) values "
                              "(1, N'Marko', N'Petar', N'Đorđević', N'Njegoševa 12', 1, 1950, N'penzioner'), "
                              "(2, N'Ana', NULL, N'Petrović', N'Cara Dušana 3', 2, 1961, N'učitelj'), (3, N'Bez', NULL, N'Posete', NULL, NULL, NULL, NULL)"));
        // Patient 1's only visit: number "17", stay 1 to 10 March 2006, head of department doctor
        // 1, and "Ranije bolesti" given as a literal "negira".
        insert(QStringLiteral("insert into POSETA (PACIJENT_FK, ID, KLINIKA, POSETA_BROJ, DATUM_PRIJEMA, DATUM_OTPUSTA, UPUTNA_DIJAGNOZA, "
                              "NACELNIK_ODELJENJA, [Sadašnja bolest], [Ranije bolesti], [Lična anamneza], [Porodična anamneza], "
                              "[Objektivni nalaz], EPIKRIZA) values (?, ?, 1, ?, ?, ?, 1, ?, ?, N'negira', ?, ?, ?, ?)"),
               {1, 1, QStringLiteral("17"), day(2006, 3, 1), day(2006, 3, 10), 1, QStringLiteral("Bol u grudima pri naporu."),
                QStringLiteral("Puši 20 godina."), QStringLiteral("Otac lečen od hipertenzije."), QStringLiteral("Eupnoičan, afebrilan."),
                QStringLiteral("Otpušta se u stabilnom stanju.")});
        // Patient 2's visit carries only a number and an admission date; no diagnoses, findings or
        // doctors are attached to it.
        insert(QStringLiteral("insert into POSETA (PACIJENT_FK, ID, KLINIKA, POSETA_BROJ, DATUM_PRIJEMA) values (2, 1, 1, N'5', ?)"), {day(2024, 5, 2)});
        // Rows go in as IDs 2, 1, 3 so the letter's ID order is really tested; the additions are
        // NULL, "stabilna" and an empty string.
        insert(QStringLiteral("insert into DIJAGNOZE (ID, PACIJENT_FK, POSETA_FK, DIJAGNOZE, DODATAK) values "
                              "(2, 1, 1, 2, NULL), (1, 1, 1, 1, N'stabilna'), (3, 1, 1, 3, N'')"));
        insert(QStringLiteral("insert into GRUPA_NALAZA (ID, NAZIV) values (1, N'Biohemija'), (2, N'Hematologija'), (3, N'Lipidi'), (4, N'Elektroliti')"));
        // Kreatinin (1) gets no value row below, which gives the case of a test printed with its
        // name and a space only.
        insert(QStringLiteral("insert into NALAZI (ID, NAZIV_NALAZA, GRUPA_NALAZA_FK) values (1, N'Kreatinin', 1), (2, N'Urea', 1), "
                              "(3, N'Hemoglobin', 2), (4, N'Holesterol', 3), (5, N'Kalijum', 4)"));
        insert(QStringLiteral("insert into NAZIV_NALAZA (ID, POSETA_FK, PACIJENT_FK, NALAZ) values (1, 1, 1, 1), (2, 1, 1, 2), (3, 1, 1, 3), "
                              "(4, 1, 1, 4), (5, 1, 1, 5)"));
        // Hemoglobin (`NALAZ_FK` 3) has two values, printed as "Hemoglobin 140, Hemoglobin 138."
        // in the expected text.
        insert(QStringLiteral("insert into VREDNOST_NALAZA (ID, NALAZ_FK, Poseta_FK, Pacijent_FK, VREDNOST) values "
                              "(1, 2, 1, 1, N'7'), (1, 3, 1, 1, N'140'), (2, 3, 1, 1, N'138'), (1, 4, 1, 1, N'5,2'), (1, 5, 1, 1, N'4,1')"));
        insert(QStringLiteral("insert into DIJAGNOSTIKA (ID, NAZIV) values (1, N'EKG'), (2, N'Ehokardiografija')"));
        insert(QStringLiteral("insert into NAZIV_DIJAGNOSTIKA (ID, PACIJENT_FK, POSETA_FK, DIJAGNOSTIKA) values (1, 1, 1, 1), (2, 1, 1, 2)"));
        // The EKG value has a date and prints as "02.03.2006: …"; the echo value has a NULL date
        // and prints alone.
        insert(QStringLiteral("insert into VREDNOST_DIJAGNOSTIKA (ID, PACIJENT_FK, POSETA_FK, DIJAGNOSTIKA_FK, VREDNOST, DATUM) values "
                              "(1, 1, 1, 1, N'Sinusni ritam, fr. 72/min.', ?), (1, 1, 1, 2, N'EF 55%.', NULL)"),
               {day(2006, 3, 2)});
        insert(QStringLiteral("insert into KONZILIJARNI (ID, NAZIV) values (1, N'Neurolog')"));
        insert(QStringLiteral("insert into NAZIV_KONZILIJARNI (ID, PACIJENT_FK, POSETA_FK, KONZILIJARNI) values (1, 1, 1, 1)"));
        // The second opinion has a leading and a trailing space; the expected output "Bez
        // deficita, Kontrola po potrebi." shows them trimmed.
        insert(QStringLiteral("insert into VREDNOST_KONZILIJARNI (ID, PACIJENT_FK, POSETA_FK, KONZILIJARNI_FK, VREDNOST) values "
                              "(1, 1, 1, 1, N'Bez deficita'), (2, 1, 1, 1, N' Kontrola po potrebi ')"));
        insert(QStringLiteral("insert into LEKOVI (ID, NAZIV_LEKA, DOZA) values (1, N'Bisoprolol', N'5 mg'), (2, N'Ramipril', N'5 mg')"));
        insert(QStringLiteral("insert into PREPORUCENA_TERAPIJA (ID, PACIJENT_FK, POSETA_FK, LEK, DOZA) values "
                              "(1, 1, 1, 1, N'1 x 5 mg'), (2, 1, 1, 2, N'1 x 2,5 mg')"));
        // Doctor 4 is linked before doctor 1; the second document still prints Dr Ana Ilić on the
        // first line with the heads and Dr Jovan Jović on the next.
        insert(QStringLiteral("insert into VEZA_LEKAR_POSETA (LEKAR, POSETA, PACIJENT) values (4, 1, 1), (1, 1, 1)"));
    }

    // The patient window on a patient and that patient's first visit, as the
    // user leaves it before printing.
    void choosePatient(int patient)
    {
        // QVERIFY here returns from this helper only: a failed locate is recorded, but the calling
        // test goes on with whatever record is current.
        QVERIFY(dmPodaci->adsPacijent->locate(QStringLiteral("ID"), {patient}, 0));
    }

    // A document of the current visit as the menu prints it, into a PDF file.
    QString render(const QString &templateName, const QString &file)
    {
        // Empty when the current patient has no visit; then no file is written and the empty path
        // fails `PdfText`'s checks downstream.
        const std::optional<otpusnalista::Visit> visit = otpusnalista::currentVisit();
        if (!visit)
            return QString();
        report::Report report;
        report.load(otpusnalista::templatePath(templateName));
        // Any name other than the first document's goes to `fillDrugaStrana`.
        if (templateName == otpusnalista::kPrvaStrana)
            otpusnalista::fillPrvaStrana(report, *visit);
        else
            otpusnalista::fillDrugaStrana(report, *visit);
        const QString path = m_out.filePath(file);
        // The PDF is exported straight from the prepared report, without any preview or dialog,
        // unlike `printFromTheMenu`.
        report.prepare()->exportPdf(path);
        return path;
    }

    // Some occurrence of the phrase stands within 2 mm of where it should.
    void expectAt(const test::PdfText &pdf, const QString &phrase, const QPointF &expected)
    {
        // Starts far off the page, so a phrase that never occurs fails the check and the message
        // shows (-100.0, -100.0).
        QPointF nearest(-100, -100);
        // Each pass calls `find` twice: once to see whether another occurrence remains from
        // `next`, and once to take its box while moving `next` past it.
        for (int next = 0; !pdf.find(phrase, next).isEmpty();) {
            const QPointF at = printed(pdf.find(phrase, next, &next));
            // Keeps the occurrence closest to the expected point, so repeated words such as
            // "Beograd" do not spoil the check.
            if (QLineF(at, expected).length() < QLineF(nearest, expected).length())
                nearest = at;
        }
        // The 2 mm tolerance applies to each axis separately, not to the distance.
        QVERIFY2(qAbs(nearest.x() - expected.x()) <= 2 && qAbs(nearest.y() - expected.y()) <= 2, qPrintable(where(phrase, nearest, expected)));
    }

    void expectInOrder(const test::PdfText &pdf, const QStringList &phrases)
    {
        QString missing;
        // On failure, the message names the first phrase out of place and adds the whole page text
        // for comparison.
        QVERIFY2(pdf.inOrder(phrases, &missing), qPrintable(QStringLiteral("not in its place: %1\n%2").arg(missing, pdf.text())));
    }

private slots:
    void initTestCase_data() { test::addBackendRows(); }
    void initTestCase() { format::applyProgramSettings(); }
    void init()
    {
        // A new database per test, so updates made by one test (heads, long texts) never reach the
        // next.
        m_db = std::make_unique<test::TestDatabase>(test::currentBackend());
        fixture();
        // The fixture is written through the connection first; the database is made current only
        // after that, before anything reads it.
        m_db->makeCurrent();
        QDir(m_db->programFolder()).mkpath(QStringLiteral("Stampa"));
        // Every file of the template source folder is copied, so `missingTemplate` can delete one
        // and the other stays.
        for (const QString &file : QDir(QStringLiteral(VELMORA_STAMPA_SOURCE)).entryList(QDir::Files))
            QVERIFY(QFile::copy(QStringLiteral(VELMORA_STAMPA_SOURCE "/") + file, otpusnalista::templatePath(file)));
        // Login clinic 1 is the fixture's hospital clinic; the outpatient flag must agree with its
        // `POLIKLINIKA` 0.
        Globals.ClinicId = 1;
        Globals.ClinicIsOutpatient = false;
        // The data modules come before the window, which works on `dmPodaci`.
        createDataModules();
        m_window = createForm<TfPacijent>();
        m_window->show();
        // Every test starts on patient 1 and that patient's first visit unless it chooses another.
        choosePatient(1);
    }
    void cleanup()
    {
        // A handler queued by `onNextModal` that never ran means an expected dialog never opened.
        QVERIFY(test::allModalActionsRan());
        QVERIFY(!QApplication::activeModalWidget());
        m_window.reset();
        destroyDataModules();
        m_db.reset();
    }

    void firstDocumentTexts()
    {
        const test::PdfText pdf(render(otpusnalista::kPrvaStrana, QStringLiteral("prva.pdf")));
        // All fixture texts fit on one page; `longLetterFlowsOntoPages` covers the overflow.
        QCOMPARE(pdf.pageCount(), 1);
        expectInOrder(pdf, {QStringLiteral("Klinički centar Srbije"), QStringLiteral("v. d. Direktor: Prof. dr Petar Perić"),
                            QStringLiteral("Institut za bolesti srca"), QStringLiteral("Upravnik: Dr Marko Marić"),
                            QStringLiteral("Klinika za kardiologiju"), QStringLiteral("Upravnik: Dr Ana Ilić"),
                            QStringLiteral("Beograd, Višegradska 26, 011/123-456"),
                            // a stay of 2006 printed now: the year of printing
                            QStringLiteral("Istorija bolesti: 17/%1").arg(m_year), QStringLiteral("OTPUSNO PISMO"),
                            QStringLiteral("Prezime, ime jednog roditelja i ime: Đorđević Petar Marko God. rođenja 1950"),
                            QStringLiteral("Mesto prebivališta: Njegoševa 12 Mesto Beograd"),
                            QStringLiteral("Posao koji obavlja: penzioner Lečen je od: 01.03.2006 od 10.03.2006"),
                            QStringLiteral("Uputna dijagnoza: Stenokardija"), QStringLiteral("Konačna dijagnoza:"),
                            // in ID order; an empty addition: the name and a full stop
                            QStringLiteral("Angina pektoris stabilna."), QStringLiteral("Hipertenzija."), QStringLiteral("Gojaznost."),
                            QStringLiteral("Anamneza: Bol u grudima pri naporu."), QStringLiteral("Ranije bolesti: negira"),
                            QStringLiteral("Lična anamneza: Puši 20 godina."), QStringLiteral("Porodična anamneza: Otac lečen od hipertenzije."),
                            QStringLiteral("Objektivni nalaz: Eupnoičan, afebrilan."), QStringLiteral("Laboratorijski i ostali nalazi:"),
                            // three to a line; a test without a value: its name and a space
                            QStringLiteral("Biohemija: Hematologija: Lipidi:"),
                            QStringLiteral("Kreatinin , Urea 7. Hemoglobin 140, Hemoglobin 138. Holesterol 5,2."), QStringLiteral("Elektroliti:"),
                            QStringLiteral("Kalijum 4,1.")});
        // Searching the single word with its stop finds it only when no space stands between the
        // name and the full stop.
        for (const char *word : {"Hipertenzija.", "Gojaznost."})
            QVERIFY2(!pdf.find(QString::fromUtf8(word)).isEmpty(), word); // no space before the stop
    }

    void firstDocumentLayout()
    {
        // A long name of a head keeps to its line, and so do the heads below it.
        insert(QStringLiteral("update LEKAR set LEKAR = N'Prof. dr Aleksandar Ostojić-Petrović' where ID = 3"));
        const test::PdfText pdf(render(otpusnalista::kPrvaStrana, QStringLiteral("prva.pdf")));
        // The letter head: four bold lines 5 mm apart at 46 mm, the heads at the right margin.
        expectAt(pdf, QStringLiteral("Klinički centar Srbije"), {46, 5});
        expectAt(pdf, QStringLiteral("Institut za bolesti srca"), {46, 10});
        expectAt(pdf, QStringLiteral("Klinika za kardiologiju"), {46, 15});
        expectAt(pdf, QStringLiteral("Beograd, Višegradska 26, 011/123-456"), {46, 20});
        // `box.right()` is compared in page coordinates: 200 mm from the page's left edge is the
        // right edge of the printed area; the tops go through `printed`.
        for (const auto &[head, top] : {std::pair{"v. d. Direktor: Prof. dr Aleksandar Ostojić-Petrović", 5}, std::pair{"Upravnik: Dr Marko Marić", 10},
                                        std::pair{"Upravnik: Dr Ana Ilić", 15}}) {
            const QRectF box = pdf.find(QString::fromUtf8(head));
            QVERIFY2(qAbs(box.right() - 200) <= 2 && qAbs(printed(box).y() - top) <= 2, head);
        }
        expectAt(pdf, QStringLiteral("Istorija bolesti:"), {0, 45});
        const QRectF title = pdf.find(QStringLiteral("OTPUSNO PISMO"));
        // The title's centre is checked in page coordinates at 105 mm and its top on the printed
        // area at 52 mm; the message shows the centre found.
        QVERIFY2(qAbs(title.center().x() - 105) <= 2 && qAbs(printed(title).y() - 52) <= 2, qPrintable(QString::number(title.center().x())));
        QVERIFY(title.width() > 40); // 3 points between the letters: 30 mm without
        // The patient block from 61 mm, its rows 6 mm apart.
        const QList<std::tuple<const char *, double, double>> block = {
            {"Prezime, ime jednog roditelja i ime:", 0, 1}, {"Đorđević Petar Marko", 65, 1}, {"God. rođenja", 122, 1}, {"1950", 148, 1},
            {"Mesto prebivališta:", 0, 7}, {"Njegoševa 12", 35, 7}, {"Mesto", 107, 7}, {"Beograd", 120, 7},
            {"Posao koji obavlja:", 0, 13}, {"penzioner", 35, 13}, {"Lečen je od:", 107, 13}, {"01.03.2006", 126, 13}, {"od 10.03.2006", 152, 13},
            {"10.03.2006", 157, 13}, {"Uputna dijagnoza:", 0, 19}, {"Stenokardija", 35, 19}, {"Konačna dijagnoza:", 0, 25}};
        // Each y is added to the block's 61 mm start, so the fifth row, "Konačna dijagnoza:", is
        // expected at 86 mm.
        for (const auto &[phrase, x, y] : block)
            expectAt(pdf, QString::fromUtf8(phrase), {x, 61 + y});
        expectAt(pdf, QStringLiteral("Angina pektoris stabilna."), {35, 92});
        // The top found is a page coordinate, so 10 is taken off to compare it with the printed y
        // of the text that follows on the same line.
        expectAt(pdf, QStringLiteral("Bol u grudima"), {22, pdf.find(QStringLiteral("Anamneza:")).top() - 10});
        expectAt(pdf, QStringLiteral("Otac lečen"), {39, pdf.find(QStringLiteral("Porodična anamneza:")).top() - 10});
        // The groups 63 mm apart.
        expectAt(pdf, QStringLiteral("Hematologija:"), {63, pdf.find(QStringLiteral("Biohemija:")).top() - 10});
        expectAt(pdf, QStringLiteral("Lipidi:"), {126, pdf.find(QStringLiteral("Biohemija:")).top() - 10});

        // The logo fills 42 by 42 mm at the top left; each value stands on a rule.
        const int dpi = 100;
        const QImage page = pdf.pageImage(1, dpi);
        // Maps a printed-area point in mm to a pixel: at 100 dpi, x = 0 is 10 mm from the page
        // edge, i.e. pixel 39. A gray level below 160 counts as ink.
        const auto dark = [&](double x, double y) { return qGray(page.pixel(int((x + 10) / 25.4 * dpi), int((y + 10) / 25.4 * dpi))) < 160; };
        // Samples every 0.5 mm, both ends included: 0 to 42 mm gives 85 samples.
        const auto inkBetween = [&](double x1, double x2, double y) {
            int ink = 0;
            for (double x = x1; x <= x2; x += 0.5)
                ink += dark(x, y) ? 1 : 0;
            return ink;
        };
        // More than 6 dark samples across the logo's middle row, some at its top and bottom rows,
        // and none 1.5 mm below it.
        QVERIFY(inkBetween(0, 42, 21) > 6 && inkBetween(0, 42, 1) > 0 && inkBetween(0, 42, 41) > 0);
        QCOMPARE(inkBetween(0, 42, 43.5), 0);
        // A rule is a row, 4 to 6.5 mm below the text's top in 0.25 mm steps, whose samples are
        // all dark; for 66 to 121 that is 55 / 0.5 + 1 = 111 samples.
        const auto ruled = [&](double x1, double x2, double top) {
            for (double y = top + 4; y <= top + 6.5; y += 0.25) {
                if (inkBetween(x1, x2, y) == int((x2 - x1) / 0.5) + 1)
                    return true;
            }
            return false;
        };
        QVERIFY(ruled(66, 121, 62));  // Naziv
        QVERIFY(ruled(149, 189, 62)); // GODINA_RODJENJA
        QVERIFY(ruled(36, 106, 80));  // DIJAGNOZA
        // Printed x 1 to 30 at 62 mm is the label "Prezime, ime jednog roditelja i ime:", which
        // has no rule under it.
        QVERIFY(!ruled(1, 30, 62));   // under a label, none
    }

    void visitWithoutDiagnosesDoctorsOrHeads()
    {
        // With every head flag cleared, neither document may print a head's name.
        insert(QStringLiteral("update LEKAR set NACELNIK_ODELJENJA = 0, UPRAVNIK_KLINIKE = 0, DIREKTOR_KLINIKE = 0"));
        // Patient 2's visit has no diagnoses, findings, doctors or texts.
        choosePatient(2);
        const test::PdfText first(render(otpusnalista::kPrvaStrana, QStringLiteral("prva.pdf")));
        expectInOrder(first, {QStringLiteral("Klinički centar Srbije Institut za bolesti srca"), QStringLiteral("Istorija bolesti: 5/%1").arg(m_year),
                              QStringLiteral("Konačna dijagnoza: Anamneza:"), QStringLiteral("Laboratorijski i ostali nalazi:")});
        QVERIFY(!first.text().contains(QStringLiteral("Upravnik")));
        QVERIFY(!first.text().contains(QStringLiteral("Direktor")));
        // Nothing follows the findings heading, so no empty group or test line is printed.
        QVERIFY(first.text().endsWith(QStringLiteral("Laboratorijski i ostali nalazi:")));

        const test::PdfText second(render(otpusnalista::kDrugaStrana, QStringLiteral("druga.pdf")));
        expectInOrder(second, {QStringLiteral("KONZILIJARNI PREGLEDI: TOK BOLESTI MIŠLJENJE I PREPORUKA ZA DALJE LEČENJE: PREPORUČENA TERAPIJA:"),
                               QStringLiteral("Lekar odeljenja Načelnik odeljenja Upravnik klinike Upravnik instituta")});
        // Headings and no names under them, not even the heads.
        QVERIFY(second.text().endsWith(QStringLiteral("Upravnik instituta")));
    }

    void secondDocument()
    {
        // Back on patient 1 with the full fixture.
        const test::PdfText pdf(render(otpusnalista::kDrugaStrana, QStringLiteral("druga.pdf")));
        QCOMPARE(pdf.pageCount(), 1);
        expectInOrder(pdf, {QStringLiteral("EKG:"), QStringLiteral("02.03.2006: Sinusni ritam, fr. 72/min."),
                            // a value without a date: the value alone
                            QStringLiteral("Ehokardiografija: EF 55%."), QStringLiteral("KONZILIJARNI PREGLEDI:"),
                            QStringLiteral("Neurolog: Bez deficita, Kontrola po potrebi."),
                            QStringLiteral("TOK BOLESTI MIŠLJENJE I PREPORUKA ZA DALJE LEČENJE: Otpušta se u stabilnom stanju."),
                            QStringLiteral("PREPORUČENA TERAPIJA: Bisoprolol 1 x 5 mg Ramipril 1 x 2,5 mg"),
                            QStringLiteral("Lekar odeljenja Načelnik odeljenja Upravnik klinike Upravnik instituta"),
                            // the heads on the first doctor's line only
                            QStringLiteral("Dr Ana Ilić Dr Ana Ilić Dr Marko Marić Prof. dr Petar Perić"), QStringLiteral("Dr Jovan Jović")});
        // Doctor 4 is the last text on the page, on the line below the heads.
        QVERIFY(pdf.text().endsWith(QStringLiteral("Dr Jovan Jović")));
        const double headings = printed(pdf.find(QStringLiteral("Lekar odeljenja"))).y();
        for (const auto &[heading, x] : {std::pair{"Lekar odeljenja", 3}, std::pair{"Načelnik odeljenja", 50}, std::pair{"Upravnik klinike", 107},
                                         std::pair{"Upravnik instituta", 156}})
            expectAt(pdf, QString::fromUtf8(heading), {double(x), headings});
        // 11.25 points is 11.25 × 25.4 / 72 ≈ 3.97 mm, the step from the headings to the first
        // name row and from there to the second.
        const double line = 11.25 * 25.4 / 72; // one line of 10-point Arial
        for (const auto &[name, x, row] : {std::tuple{"Dr Ana Ilić", 3, 1}, std::tuple{"Dr Ana Ilić", 50, 1}, std::tuple{"Dr Marko Marić", 107, 1},
                                           std::tuple{"Prof. dr Petar Perić", 156, 1}, std::tuple{"Dr Jovan Jović", 3, 2}})
            expectAt(pdf, QString::fromUtf8(name), {double(x), headings + row * line});
    }

    // Without flags the heads of the second document keep their template texts.
    void headsWithoutFlags()
    {
        // Doctor 1 stays head of department, so only the two right columns lose their names and
        // show the template texts instead.
        insert(QStringLiteral("update LEKAR set UPRAVNIK_KLINIKE = 0, DIREKTOR_KLINIKE = 0"));
        const test::PdfText pdf(render(otpusnalista::kDrugaStrana, QStringLiteral("druga.pdf")));
        expectInOrder(pdf, {QStringLiteral("Lekar odeljenja Načelnik odeljenja Upravnik klinike Upravnik instituta"),
                            QStringLiteral("Dr Ana Ilić Dr Ana Ilić Upravnik klinike Upravnik instituta Dr Jovan Jović")});
    }

    // Texts of any length print whole, over as many pages as they need.
    void longLetterFlowsOntoPages()
    {
        QStringList lines;
        // 90 lines, each with its number, so the order check proves that no line is lost or
        // repeated across a page break.
        for (int i = 1; i <= 90; ++i)
            lines << QStringLiteral("Tegobe dana %1: bol u grudima, zamaranje i gušenje pri naporu.").arg(i);
        // Two fields get the lines joined by newlines and "Objektivni nalaz" gets them joined by
        // spaces; both must print every line in order.
        insert(QStringLiteral("update POSETA set [Sadašnja bolest] = ?, [Objektivni nalaz] = ?, EPIKRIZA = ? where PACIJENT_FK = 1"),
               {lines.join(u'\n'), lines.join(u' '), lines.join(u'\n')});
        choosePatient(1);
        const test::PdfText first(render(otpusnalista::kPrvaStrana, QStringLiteral("prva.pdf")));
        // The first document needs at least three pages for the two long texts and the findings
        // after them.
        QVERIFY(first.pageCount() >= 3);
        expectInOrder(first, QStringList{QStringLiteral("Anamneza:")} + lines
                                 + QStringList{QStringLiteral("Ranije bolesti: negira"), QStringLiteral("Objektivni nalaz:")} + lines
                                 + QStringList{QStringLiteral("Laboratorijski i ostali nalazi:"), QStringLiteral("Kalijum 4,1.")});
        const test::PdfText second(render(otpusnalista::kDrugaStrana, QStringLiteral("druga.pdf")));
        QVERIFY(second.pageCount() >= 2);
        expectInOrder(second, QStringList{QStringLiteral("TOK BOLESTI")} + lines + QStringList{QStringLiteral("Dr Jovan Jović")});
        // Every word of both documents must stand between 9 mm and 288 mm from the top of its
        // page, i.e. inside the margins on every page.
        for (const test::PdfWord &word : first.words() + second.words())
            QVERIFY2(word.box.top() >= 9 && word.box.bottom() <= 288, qPrintable(word.text));
    }

    // From the menu of the patient window to a PDF saved from the preview.
    void printFromTheMenu_data()
    {
        // The object name of the window's menu action, and a text found only in the document that
        // action prints.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("text");
        QTest::newRow("first document") << "aStampaOtpusneListePrvaStrana" << "OTPUSNO PISMO";
        QTest::newRow("second document") << "aStampaDijagnostika" << "PREPORUČENA TERAPIJA:";
    }

    void printFromTheMenu()
    {
        QFETCH(QString, action);
        QFETCH(QString, text);
        // No extension is given; the saved file is read below with ".pdf" appended.
        const QString path = m_out.filePath(QStringLiteral("sacuvano"));
        int pages = 0;
        // The handlers nest: the preview's handler queues the file dialog's before it triggers the
        // save action, because the file dialog opens inside that call.
        test::onNextModal([&](QWidget *modal) {
            auto *preview = qobject_cast<QPrintPreviewDialog *>(modal);
            QVERIFY(preview);
            auto *widget = preview->findChild<QPrintPreviewWidget *>();
            // The preview lays out its pages after it shows, so the page count is polled until it
            // is above zero.
            QTRY_VERIFY(widget->pageCount() > 0);
            pages = widget->pageCount();
            test::onNextModal([&](QWidget *dialog) {
                auto *files = qobject_cast<QFileDialog *>(dialog);
                QVERIFY(files);
                auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                name->setText(path);
                QTest::keyClick(name, Qt::Key_Return);
            });
            preview->findChild<QAction *>(QStringLiteral("aSacuvajPdf"))->trigger();
            // The preview is rejected after saving, so the action returns and `cleanup` finds no
            // modal left open.
            preview->reject();
        });
        m_window->findChild<QAction *>(action)->trigger();
        // `pages` is written inside the handler; it stays 0 if no preview opened.
        QCOMPARE(pages, 1);
        const test::PdfText pdf(path + QStringLiteral(".pdf"));
        QVERIFY(pdf.text().contains(text));
        QVERIFY(pdf.text().contains(QStringLiteral("Dr Ana Ilić")));
    }

    void missingTemplate_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("file");
        QTest::newRow("first document") << "aStampaOtpusneListePrvaStrana" << otpusnalista::kPrvaStrana;
        QTest::newRow("second document") << "aStampaDijagnostika" << otpusnalista::kDrugaStrana;
    }

    void missingTemplate()
    {
        QFETCH(QString, action);
        QFETCH(QString, file);
        const QString path = otpusnalista::templatePath(file);
        // Removes the copy made in `init`, so the action finds no template at that path.
        QVERIFY(QFile::remove(path));
        QString said;
        test::onNextModal([&](QWidget *message) {
            said = test::messageText(message);
            message->close();
        });
        m_window->findChild<QAction *>(action)->trigger();
        // The message is the fixed prefix followed by the full template path.
        QCOMPARE(said, QStringLiteral("Ne postoji fajl: ") + path);
        // The path in the message is absolute, not relative to the working folder.
        QVERIFY(QFileInfo(path).isAbsolute());
    }

    void patientWithoutVisit()
    {
        // Patient 3 has no row in `POSETA`.
        choosePatient(3);
        QVERIFY(!otpusnalista::currentVisit());
        QString said;
        test::onNextModal([&](QWidget *message) {
            said = test::messageText(message);
            message->close();
        });
        m_window->aStampaOtpusneListePrvaStrana->trigger();
        // The same message the patient tests expect from F8 on an empty visit list.
        QCOMPARE(said, QStringLiteral("Unesite prvo posetu!"));
    }
};

VELMORA_TEST_MAIN(tst_OtpusnaLista)
#include "tst_otpusnalista.moc"

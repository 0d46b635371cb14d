/*
 * Builds the patient window: three stacked grids showing the patients, the visits of the current
 * patient and the doctors of the current visit. Toolbar actions open modal windows for the current
 * visit, and a print menu offers the two pages of the discharge letter. DetailLink objects reload
 * the visits when the patient row changes, and reload the doctors and diagnoses when the visit row
 * changes; each reload happens on grid key-up and mouse-up. A visit action is enabled only while
 * the visits grid is entered and a window is registered for it. FormCreate attaches the edit
 * dialogs, wires the printouts and then opens the patients dataset that the links follow.
 */
#include "TfPacijent.h"

#include "OtpusnaLista.h"
#include "TfDijagnoza.h"
#include "TfNazivDijagnostika.h"
#include "TfNazivKonzilijarni.h"
#include "TfNazivNalaza.h"
#include "TfPacijentDijalog.h"
#include "TfPosetaDijalog.h"
#include "TfPosetaPoliklinikaDijalog.h"
#include "TfPreporucenaTerapija.h"
#include "TfVeza_Lekar_PosetaDijalog.h"
#include "app/ErrorHandler.h"
#include "app/Globals.h"
#include "app/YUDlg.h"
#include "connection/TdmPodaci.h"
#include "framework/DetailLink.h"
#include "framework/TfrmGrid.h"
#include "platform/dataset/Dataset.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace velmora {
namespace {

// Visits of one patient. Its one parameter is filled from the patient row's ID by m_visits below.
// The outer joins keep a visit whose clinic, referral diagnosis or head doctor is empty.
const QString kVisits = QStringLiteral(
    "SELECT     POSETA.*, KLINIKE.NAZIV AS NazivKlinike, UPUTNA_DG.DIJAGNOZA, LEKAR.LEKAR FROM         POSETA "
    "LEFT OUTER JOIN UPUTNA_DG ON POSETA.UPUTNA_DIJAGNOZA = UPUTNA_DG.ID LEFT OUTER JOIN LEKAR ON POSETA.NACELNIK_ODELJENJA = LEKAR.ID "
    "LEFT OUTER JOIN KLINIKE ON POSETA.KLINIKA = KLINIKE.ID where Pacijent_FK = ?");
// Parameters are visit, then patient. They are bound from the visit row's ID and PACIJENT_FK in
// m_doctors below, and the bracketed alias is the only column frmLekar shows.
const QString kDoctors = QStringLiteral(
    "SELECT     VEZA_LEKAR_POSETA.*, LEKAR.LEKAR AS [NAZIV LEKARA] FROM         LEKAR LEFT OUTER JOIN VEZA_LEKAR_POSETA "
    "ON LEKAR.ID = VEZA_LEKAR_POSETA.LEKAR WHERE VEZA_LEKAR_POSETA.POSETA = ? AND VEZA_LEKAR_POSETA.PACIJENT = ?");
// Here the patient parameter comes first, so m_diagnoses lists PACIJENT_FK before ID. Swapping
// either list would bind the visit number as the patient.
const QString kDiagnoses = QStringLiteral(
    "SELECT     DIJAGNOZE.*, MKB10.DIJAGNOZA, MKB10.SIFRA FROM         DIJAGNOZE LEFT OUTER JOIN MKB10 ON DIJAGNOZE.DIJAGNOZE = MKB10.ID "
    "WHERE PACIJENT_FK = ? AND POSETA_FK = ?");

// Converts UTF-8 literals so titles with č, š, ž and đ keep their letters. Width 0 and not hidden
// are the defaults.
GridColumn column(const char *field, const char *title, int width = 0, bool hidden = false)
{
    return {QString::fromUtf8(field), QString::fromUtf8(title), width, hidden};
}

} // namespace

TfPacijent::TfPacijent(QWidget *parent)
    : TcData(parent)
{
    setObjectName(QStringLiteral("fPacijent"));
    setWindowTitle(QStringLiteral("Unos pacijenata i poseta"));
    resize(1278, 958);

    frmMain->setDataset(dmPodaci->adsPacijent,
                        {column("ID", "ID"), column("JMBG", "JMBG", 0, true), column("Naziv", "NAZIV", 89),
                         column("PolKlBr", "POLIKLINIČKI BROJ", 100), column("ADRESA", "ADRESA", 150),
                         column("MESTO_PREBIVALISTA", "MESTO PREBIVALIŠTA"), column("NazivMesta", "NAZIV MESTA PREBIVALIŠTA", 200),
                         column("FZZ", "FZZ", 0, true), column("BROJ_KNJIZICE", "BROJ KNJIŽICE", 0, true),
                         column("GODINA_RODJENJA", "GODINA ROĐENJA"), column("POL", "POL", 46), column("STATUS", "STATUS", 150),
                         column("REGISTARSKI BROJ", "REGISTARSKI BROJ", 0, true), column("ZANIMANJE", "ZANIMANJE")});
    frmPoseta = addGridFrame(QStringLiteral("frmPoseta"));
    // LEKAR, NazivKlinike and DIJAGNOZA come from the joins in kVisits. The raw NACELNIK_ODELJENJA
    // key is hidden, while LEKAR shows the name under the same title.
    frmPoseta->setDataset(dmPodaci->adsPoseta,
                          {column("ID", "ID"), column("POSETA_BROJ", "POSETA BROJ", 100), column("BROJ_SOBE", "BROJ SOBE"),
                           column("DATUM_PRIJEMA", "DATUM PRIJEMA"), column("DATUM_OTPUSTA", "DATUM OTPUSTA"),
                           column("DATUM_POSETA", "DATUM POSETA"), column("ANAMNEZA_STATUS", "ANAMNEZA STATUS", 0, true),
                           column("UPUTNA_DIJAGNOZA", "UPUTNA DIJAGNOZA"), column("EPIKRIZA", "EPIKRIZA"),
                           column("NACELNIK_ODELJENJA", "NAČELNIK ODELJENJA", 0, true), column("LEKAR", "NAČELNIK ODELJENJA", 150),
                           column("DATUM", "DATUM", 0, true), column("TEZINA_PRE", "TEŽINA PRE", 0, true),
                           column("TEZINA_POSLE", "TEŽINA POSLE", 0, true), column("TA", "TA", 0, true),
                           column("IZDVOJENA_PLAZMA", "IZDVOJENA PLAZMA", 0, true), column("SUPSTITUCIJA", "SUPSTITUCIJA", 0, true),
                           column("KOMPLIKACIJE", "KOMPLIKACIJE", 0, true), column("NazivKlinike", "NAZIV KLINIKE"),
                           column("DIJAGNOZA", "DIJAGNOZA", 150)});
    frmLekar = addGridFrame(QStringLiteral("frmLekar"));
    frmLekar->setDataset(dmPodaci->adsVeza_Lekar_Poseta, {column("NAZIV LEKARA", "NAZIV LEKARA", 500)});

    // Patients, visits and doctors one above the other, sky-blue 9-pixel splitters between them.
    Splitter1 = stackGridFrames({frmMain, frmPoseta, frmLekar});
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(9);
    Splitter1->setStyleSheet(QStringLiteral("QSplitter::handle { background-color: rgb(135, 206, 235); }"));
    // The stretch factors keep the three panes in the 336:287:250 proportion when the window is
    // resized, matching the starting sizes set next.
    Splitter1->setStretchFactor(0, 336);
    Splitter1->setStretchFactor(1, 287);
    Splitter1->setStretchFactor(2, 250);
    Splitter1->setSizes({336, 287, 250});

    setButtonCaption(aLast, QStringLiteral("Pos&lednji"));
    // Each action is added to the window itself, so its shortcut works anywhere in the window and
    // not only through a button or menu.
    const auto action = [this](const char *name, const QString &caption, const QKeySequence &key) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        addAction(a);
        return a;
    };
    aNalazi = action("aNalazi", QStringLiteral("&Laboratorijski nalazi"), Qt::Key_F2);
    // Declared on F3 once, which the calculator has: F8 opens the diagnoses.
    aDijagnoza = action("aDijagnoza", QStringLiteral("Unos &dijagnoza"), Qt::Key_F8);
    aNazivKonzilijarni = action("aNazivKonzilijarni", QStringLiteral("&Konzilijarni pregledi"), Qt::Key_F4);
    aNazivDijagnostika = action("aNazivDijagnostika", QStringLiteral("Unos dijagnostika"), Qt::Key_F6);
    aPreporucenaTerapija = action("aPreporucenaTerapija", QStringLiteral("Preporučena terapija"), Qt::Key_F7);
    // No shortcut: the two printouts are reached through pmStampa.
    aStampaOtpusneListePrvaStrana = action("aStampaOtpusneListePrvaStrana", QStringLiteral("Štampa otpusne liste prva strana"), {});
    aStampaDijagnostika = action("aStampaDijagnostika", QStringLiteral("Štampa otpusne liste druga strana"), {});
    // The action is captured so that one slot body can look up its own window factory in
    // m_visitWindows.
    for (QAction *a : visitActions())
        connect(a, &QAction::triggered, this, guarded(this, [this, a] { openVisitWindow(a); }));
    // Three columns of two buttons right of the toolbar.
    addToolbarButton(aNalazi, 0, 6, 140);
    addToolbarButton(aDijagnoza, 1, 6, 140);
    addToolbarButton(aNazivKonzilijarni, 0, 7, 140);
    addToolbarButton(aNazivDijagnostika, 1, 7, 140);
    addToolbarButton(aPreporucenaTerapija, 0, 8, 140);
    // aPrint's button is the one aPrintExecute searches for to place the print menu under.
    addToolbarButton(aPrint, 1, 8, 140);

    pmStampa = new QMenu(this);
    pmStampa->setObjectName(QStringLiteral("pmStampa"));
    pmStampa->addActions({aStampaOtpusneListePrvaStrana, aStampaDijagnostika});
    // These stay disabled until setPrintouts gives them handlers, which FormCreate does.
    aStampaOtpusneListePrvaStrana->setEnabled(false);
    aStampaDijagnostika->setEnabled(false);
    connect(aPrint, &QAction::triggered, this, guarded(this, [this] { aPrintExecute(); }));
    aPrint->setEnabled(true);
    // These are the same action objects as the toolbar's, so enableVisitActions also governs these
    // menu entries.
    pmBrowse->addActions(visitActions());

    // The visits follow the patient, the doctors and the diagnoses the visit.
    m_visits = linkDetail(dmPodaci->adsPoseta, dmPodaci->adsPacijent, kVisits, {QStringLiteral("ID")});
    m_doctors = linkDetail(dmPodaci->adsVeza_Lekar_Poseta, dmPodaci->adsPoseta, kDoctors, {QStringLiteral("ID"), QStringLiteral("PACIJENT_FK")});
    m_diagnoses = linkDetail(dmPodaci->adsDijagnoza, dmPodaci->adsPoseta, kDiagnoses, {QStringLiteral("PACIJENT_FK"), QStringLiteral("ID")});
    // Key-up and mouse-up follow the user moving the current row. A move in the patients grid
    // reloads the visits, and a move in the visits grid reloads both children of the visit.
    for (auto signal : {&TfrmGrid::gridKeyUp, &TfrmGrid::gridMouseUp}) {
        connect(frmMain, signal, this, guarded(this, [this] { m_visits->refresh(); }));
        connect(frmPoseta, signal, this, guarded(this, [this] {
            m_doctors->refresh();
            m_diagnoses->refresh();
        }));
    }
    // The visit actions from the moment the visits grid is entered until the patients grid is.
    connect(frmMain, &TfrmGrid::gridEntered, this, [this] { enableVisitActions(false); });
    connect(frmPoseta, &TfrmGrid::gridEntered, this, [this] { enableVisitActions(true); });
    // Starts disabled, because the visits grid has not been entered yet.
    enableVisitActions(false);

    // Wraps each factory so its result is returned as std::unique_ptr<TcData>, the type
    // VisitWindow requires.
    const auto window = [](auto make) { return [make](QWidget *parent) -> std::unique_ptr<TcData> { return make(parent); }; };
    // Registering enables the action at once only if the visits grid is already entered.
    setVisitWindow(aNalazi, window([](QWidget *p) { return createForm<TfNazivNalaza>(p); }));
    setVisitWindow(aDijagnoza, window([](QWidget *p) { return createForm<TfDijagnoza>(p); }));
    setVisitWindow(aNazivKonzilijarni, window([](QWidget *p) { return createForm<TfNazivKonzilijarni>(p); }));
    setVisitWindow(aNazivDijagnostika, window([](QWidget *p) { return createForm<TfNazivDijagnostika>(p); }));
    setVisitWindow(aPreporucenaTerapija, window([](QWidget *p) { return createForm<TfPreporucenaTerapija>(p); }));
}

// The five actions that need a current visit, in the order the browse menu lists them.
QList<QAction *> TfPacijent::visitActions() const
{
    return {aNalazi, aDijagnoza, aNazivKonzilijarni, aNazivDijagnostika, aPreporucenaTerapija};
}

// The flag is stored so that a later setVisitWindow can enable its action correctly. An action
// without a registered window stays disabled even inside the visits grid.
void TfPacijent::enableVisitActions(bool enabled)
{
    m_visitGridEntered = enabled;
    for (QAction *a : visitActions())
        a->setEnabled(enabled && m_visitWindows.contains(a));
}

// QHash::insert replaces any window registered earlier for the same action.
void TfPacijent::setVisitWindow(QAction *action, VisitWindow window)
{
    m_visitWindows.insert(action, std::move(window));
    action->setEnabled(m_visitGridEntered);
}

// Connects each print action to its callback, which receives this window as parent, and only then
// enables the two actions.
void TfPacijent::setPrintouts(std::function<void(QWidget *)> firstPage, std::function<void(QWidget *)> secondPage)
{
    connect(aStampaOtpusneListePrvaStrana, &QAction::triggered, this, guarded(this, [this, firstPage] { firstPage(this); }));
    connect(aStampaDijagnostika, &QAction::triggered, this, guarded(this, [this, secondPage] { secondPage(this); }));
    aStampaOtpusneListePrvaStrana->setEnabled(true);
    aStampaDijagnostika->setEnabled(true);
}

// The outpatient flag decides which dialog edits visits. All dialogs are attached before the
// patients dataset opens and drives the links.
void TfPacijent::FormCreate()
{
    TcData::FormCreate();
    frmMain->EditDialog = new TfPacijentDijalog(frmMain);
    if (Globals.ClinicIsOutpatient)
        frmPoseta->EditDialog = new TfPosetaPoliklinikaDijalog(frmPoseta);
    else
        frmPoseta->EditDialog = new TfPosetaDijalog(frmPoseta);
    frmLekar->EditDialog = new TfVeza_Lekar_PosetaDijalog(frmLekar);
    setPrintouts(aStampaOtpusneListePrvaStranaExecute, aStampaDijagnostikaExecute);
    dmPodaci->adsPacijent->open(); // the visits, their doctors and diagnoses follow
}

QString TfPacijent::helpTopic() const
{
    return QStringLiteral("Pacijenti");
}

// Runs the window registered for the action modally, then reloads the visit's doctors and
// diagnoses.
void TfPacijent::openVisitWindow(QAction *action)
{
    const data::Dataset *visits = dmPodaci->adsPoseta;
    // A closed or empty visits dataset means there is no current visit. Focus moves to the visits
    // grid so the user can add one there.
    if (!visits->active() || visits->isEmpty()) {
        MessageDialog(QStringLiteral("Unesite prvo posetu!"), mtWarning, mbOK);
        frmPoseta->dbGrid->setFocus();
        return;
    }
    // value() returns an empty function for an unregistered action, and the check below returns
    // early in that case.
    const VisitWindow open = m_visitWindows.value(action);
    if (!open)
        return;
    std::unique_ptr<TcData> window = open(this);
    window->exec();
    window.reset();
    // A visit window closes what it showed; the diagnoses the discharge letter
    // prints are those of this visit again at once.
    m_doctors->refresh();
    m_diagnoses->refresh();
}

// Finds the toolbar button whose "action" property is aPrint and pops the print menu at the
// button's lower-left corner. If no such button exists, no menu opens.
void TfPacijent::aPrintExecute()
{
    // Just below the button: its left edge, its bottom edge.
    for (QPushButton *button : fcButtonGroup1->findChildren<QPushButton *>()) {
        if (button->property("action").value<QAction *>() == aPrint) {
            pmStampa->popup(button->mapToGlobal(QPoint(0, button->height())));
            // Opened by Ctrl+P as often as by the mouse: Enter prints the first page.
            pmStampa->setActiveAction(pmStampa->actions().constFirst());
            return;
        }
    }
}

void openPatients(QWidget *mainWindow)
{
    auto window = createForm<TfPacijent>(mainWindow);
    window->exec();
}

} // namespace velmora

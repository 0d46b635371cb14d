/*
 * Prints the two pages of the discharge document for the visit selected in the patient window.
 * Each public action goes through printDocument. It first needs a current patient and visit, then
 * the template file under Stampa/, then loads the template, fills it and shows a preview. The fill
 * functions reopen shared stored procedures and datasets of dmPodaci with the visit's IDs, then
 * pass their rows to the report as named data sources. fillHead and withText add computed texts:
 * head names from flagged doctors, and per-row summaries built by further queries on
 * Globals.Connection.
 */
#include "OtpusnaLista.h"

#include "PrintPreview.h"
#include "app/Globals.h"
#include "app/YUDlg.h"
#include "connection/TdmPodaci.h"
#include "database/StoredProc.h"
#include "framework/DbRoutines.h"
#include "platform/dataset/Dataset.h"

#include <QFileInfo>

#include <algorithm>

namespace velmora {
namespace otpusnalista {
namespace {

// Takes two ? parameters, patient then visit, bound in that order where fillDrugaStrana reopens
// adsPosetaZaStampu. LEFT joins keep the visit even without a head, referral diagnosis or clinic.
const QString kPosetaZaStampu = QStringLiteral(
    "SELECT     POSETA.*, KLINIKE.NAZIV AS NazivKlinike, UPUTNA_DG.DIJAGNOZA, LEKAR.LEKAR FROM         PACIJENT "
    "INNER JOIN POSETA ON PACIJENT.ID = POSETA.PACIJENT_FK LEFT OUTER JOIN LEKAR ON POSETA.NACELNIK_ODELJENJA = LEKAR.ID "
    "LEFT OUTER JOIN UPUTNA_DG ON POSETA.UPUTNA_DIJAGNOZA = UPUTNA_DG.ID LEFT OUTER JOIN GRAD ON PACIJENT.MESTO_PREBIVALISTA = GRAD.ID "
    "LEFT OUTER JOIN KLINIKE ON POSETA.KLINIKA = KLINIKE.ID where Pacijent_FK = ? AND POSETA.ID = ?");

// The tests of one laboratory group done in the visit, with their values:
// an entry without values gives one row with an empty value.
const QString kLaboratorija = QStringLiteral(
    "SELECT ISNULL(NALAZI.NAZIV_NALAZA, '') AS naziv_nalaza, ISNULL(VREDNOST_NALAZA.VREDNOST, '') AS Vrednost "
    "FROM NAZIV_NALAZA INNER JOIN NALAZI ON NAZIV_NALAZA.NALAZ = NALAZI.ID "
    "LEFT OUTER JOIN VREDNOST_NALAZA ON VREDNOST_NALAZA.NALAZ_FK = NAZIV_NALAZA.ID "
    "AND VREDNOST_NALAZA.Poseta_FK = NAZIV_NALAZA.POSETA_FK AND VREDNOST_NALAZA.Pacijent_FK = NAZIV_NALAZA.PACIJENT_FK "
    "WHERE NAZIV_NALAZA.PACIJENT_FK = ? AND NAZIV_NALAZA.POSETA_FK = ? AND NALAZI.GRUPA_NALAZA_FK = ? "
    "ORDER BY NAZIV_NALAZA.ID, VREDNOST_NALAZA.ID");

// The values of one consultation of the visit.
const QString kKonzilijarni = QStringLiteral(
    "SELECT ISNULL(VREDNOST_KONZILIJARNI.VREDNOST, '') AS Vrednost FROM NAZIV_KONZILIJARNI "
    "LEFT OUTER JOIN VREDNOST_KONZILIJARNI ON VREDNOST_KONZILIJARNI.KONZILIJARNI_FK = NAZIV_KONZILIJARNI.ID "
    "AND VREDNOST_KONZILIJARNI.POSETA_FK = NAZIV_KONZILIJARNI.POSETA_FK "
    "AND VREDNOST_KONZILIJARNI.PACIJENT_FK = NAZIV_KONZILIJARNI.PACIJENT_FK "
    "WHERE NAZIV_KONZILIJARNI.PACIJENT_FK = ? AND NAZIV_KONZILIJARNI.POSETA_FK = ? AND NAZIV_KONZILIJARNI.ID = ? "
    "ORDER BY VREDNOST_KONZILIJARNI.ID");

// Closing first makes the next open run with the new parameter values instead of leaving stale
// rows. Parameters are set in list order and are all int.
void openProcedure(database::StoredProc *procedure, const QList<QPair<QString, int>> &parameters)
{
    procedure->close();
    for (const auto &[name, value] : parameters)
        procedure->setParameter(name, value);
    procedure->open();
}

// A dataset that the patient window keeps for the visit; opened if it is closed.
report::Rows rowsKeptOpen(data::Dataset *dataset)
{
    // An active dataset is read as it stands, not requeried. Only a closed one is opened.
    if (!dataset->active())
        dataset->open();
    return report::rowsOf(*dataset);
}

// The rows of a short query of the template's own, on the shared connection.
report::Rows queryRows(const QString &sql, const db::Params &params)
{
    // The dataset is local and is destroyed on return; rowsOf has already copied its rows into the
    // returned value.
    data::Dataset query;
    query.setConnection(Globals.Connection);
    query.setCommandText(sql);
    // The params bind to the ? marks in order.
    query.reopen(params);
    return report::rowsOf(query);
}

// "name value, name value." from each row's name and value, trimmed.
QString joined(const report::Rows &rows, const QStringList &fields)
{
    // For fields NAZIV_NALAZA and VREDNOST, rows (" A ", "1") and ("B", " 2") give "A 1, B 2.". No
    // rows gives just ".". A missing field adds an empty part.
    QStringList items;
    for (const report::Row &row : rows) {
        QStringList parts;
        for (const QString &field : fields)
            parts << row.value(field).toString().trimmed();
        items << parts.join(u' ');
    }
    return items.join(QStringLiteral(", ")) + u'.';
}

QString laboratorijskiTekst(const report::Row &group)
{
    // The three values fill kLaboratorija's ? marks in patient, visit, group order. They are read
    // from the group row's PACIJENTID, POSETAID and ID.
    return joined(queryRows(kLaboratorija, {group.value(QStringLiteral("PACIJENTID")), group.value(QStringLiteral("POSETAID")),
                                            group.value(QStringLiteral("ID"))}),
                  {QStringLiteral("NAZIV_NALAZA"), QStringLiteral("VREDNOST")});
}

QString konzilijarniTekst(const report::Row &consultation)
{
    // Binds patient, visit and consultation ID from the row's PACIJENT_FK, POSETA_FK and ID. Only
    // VREDNOST is joined, so each part is just a value.
    return joined(queryRows(kKonzilijarni, {consultation.value(QStringLiteral("PACIJENT_FK")),
                                            consultation.value(QStringLiteral("POSETA_FK")), consultation.value(QStringLiteral("ID"))}),
                  {QStringLiteral("VREDNOST")});
}

// Each row with the text that its template prints beside it.
report::Rows withText(report::Rows rows, QString (*text)(const report::Row &))
{
    // The rows are taken by copy and one query runs per row; the source dataset is not changed.
    for (report::Row &row : rows)
        row.insert(QStringLiteral("TEKST"), text(row));
    return rows;
}

// A head of the clinic by the doctors' flags; the first name the lookup
// returns, and only when it returns one.
void fillHead(report::Report &report, const QString &object, const QString &condition, const QString &prefix)
{
    // The doctor name is looked up in LEKAR under the given flag condition. An empty result leaves
    // the report object's own text as it is.
    const QString name = FindValue(QStringLiteral("LEKAR"), QStringLiteral("LEKAR"), QStringLiteral("LEKAR"), condition).toString();
    if (!name.isEmpty())
        report.setText(object, prefix + name);
}

// The document of a template for the current visit, in the preview; or the
// message that there is no visit, or no such template.
void printDocument(const QString &templateName, void (*fill)(report::Report &, const Visit &), QWidget *parent)
{
    // Both failures return before anything is loaded: the missing visit is reported first, then
    // the missing file.
    const std::optional<Visit> visit = currentVisit();
    if (!visit) {
        MessageDialog(QStringLiteral("Unesite prvo posetu!"), mtWarning, mbOK);
        return;
    }
    // Nothing is inserted before Stampa/, so ProgramFolder must end with a separator. For example,
    // "/opt/app/" gives "/opt/app/Stampa/" plus the file name.
    const QString path = templatePath(templateName);
    if (!QFileInfo::exists(path)) {
        MessageDialog(QStringLiteral("Ne postoji fajl: ") + path, mtError, mbOK);
        return;
    }
    report::Report report;
    report.load(path);
    fill(report, *visit);
    showPrintPreview(report, parent);
}

} // namespace

QString templatePath(const QString &fileName)
{
    // This is the only place the Stampa/ folder name is written.
    return Globals.ProgramFolder + QStringLiteral("Stampa/") + fileName;
}

std::optional<Visit> currentVisit()
{
    const data::Dataset *patients = dmPodaci->adsPacijent;
    const data::Dataset *visits = dmPodaci->adsPoseta;
    // If either dataset is closed or empty, there is no visit. This is what makes printDocument
    // show "Unesite prvo posetu!".
    if (!patients->active() || patients->isEmpty() || !visits->active() || visits->isEmpty())
        return std::nullopt;
    Visit visit;
    // The IDs are read from the current rows of both datasets, so the print follows the rows
    // selected in the patient window.
    visit.patient = int(patients->fieldByName(QStringLiteral("ID"))->asInteger());
    visit.visit = int(visits->fieldByName(QStringLiteral("ID"))->asInteger());
    visit.clinic = int(visits->fieldByName(QStringLiteral("KLINIKA"))->asInteger());
    return visit;
}

void fillPrvaStrana(report::Report &report, const Visit &visit)
{
    // All three procedures are reopened here with the current visit. The rowsOf calls below then
    // read this visit's rows and not a previous print's.
    openProcedure(dmPodaci->spOtpusnaLista, {{QStringLiteral("@PacijentID"), visit.patient}, {QStringLiteral("@PosetaID"), visit.visit}});
    openProcedure(dmPodaci->spLabNalazi, {{QStringLiteral("@PacijentID"), visit.patient}, {QStringLiteral("@PosetaID"), visit.visit}});
    openProcedure(dmPodaci->spKlinikaZaStampu, {{QStringLiteral("@Id"), visit.clinic}});

    // The three objects are filled independently. mUpravnik2 also gets the "Upravnik: " prefix but
    // is chosen by the NACELNIK_ODELJENJA flag.
    fillHead(report, QStringLiteral("mDirektor"), QStringLiteral("DIREKTOR_KLINIKE = 1"), QStringLiteral("v. d. Direktor: "));
    fillHead(report, QStringLiteral("mUpravnik"), QStringLiteral("UPRAVNIK_KLINIKE = 1"), QStringLiteral("Upravnik: "));
    fillHead(report, QStringLiteral("mUpravnik2"), QStringLiteral("NACELNIK_ODELJENJA = 1"), QStringLiteral("Upravnik: "));

    // The rows are copied and then sorted by ID as numbers, so adsDijagnoza itself keeps its
    // order. stable_sort keeps equal IDs in their original order.
    report::Rows diagnoses = rowsKeptOpen(dmPodaci->adsDijagnoza);
    std::stable_sort(diagnoses.begin(), diagnoses.end(), [](const report::Row &a, const report::Row &b) {
        return a.value(QStringLiteral("ID")).toLongLong() < b.value(QStringLiteral("ID")).toLongLong();
    });
    report.setDataSource(QStringLiteral("frxDBDataset1"), report::rowsOf(*dmPodaci->spOtpusnaLista));
    report.setDataSource(QStringLiteral("frxDBDijagnoze"), diagnoses);
    // Each lab group row gets TEKST, its tests joined as "name value, ...".
    report.setDataSource(QStringLiteral("frxDBLabNalazi"), withText(report::rowsOf(*dmPodaci->spLabNalazi), laboratorijskiTekst));
    report.setDataSource(QStringLiteral("frxDBKlinikaZaStampu"), report::rowsOf(*dmPodaci->spKlinikaZaStampu));
}

void fillDrugaStrana(report::Report &report, const Visit &visit)
{
    data::Dataset *posetaZaStampu = dmPodaci->adsPosetaZaStampu;
    // Closed and given the query text on every print, so a command text set elsewhere is replaced
    // before the reopen binds patient and visit.
    posetaZaStampu->close();
    posetaZaStampu->setCommandText(kPosetaZaStampu);
    posetaZaStampu->reopen({visit.patient, visit.visit});
    // One parameter list, with @PACIJENT and @POSETA, serves all three procedures below.
    const QList<QPair<QString, int>> parameters = {{QStringLiteral("@PACIJENT"), visit.patient}, {QStringLiteral("@POSETA"), visit.visit}};
    openProcedure(dmPodaci->spStampaDijagnostika, parameters);
    openProcedure(dmPodaci->spStampaPreporuceneTerapije, parameters);
    openProcedure(dmPodaci->spStampaKonzilijarni, parameters);

    // The second page has no prefix and no mUpravnik2; only the names are set.
    fillHead(report, QStringLiteral("mDirektor"), QStringLiteral("DIREKTOR_KLINIKE = 1"), QString());
    fillHead(report, QStringLiteral("mUpravnik"), QStringLiteral("UPRAVNIK_KLINIKE = 1"), QString());

    report.setDataSource(QStringLiteral("frxDBStampaDijagnostika"), report::rowsOf(*dmPodaci->spStampaDijagnostika));
    // Each consultation row gets TEKST, its values joined with commas.
    report.setDataSource(QStringLiteral("frxDBStampaKonzilijarni"), withText(report::rowsOf(*dmPodaci->spStampaKonzilijarni), konzilijarniTekst));
    report.setDataSource(QStringLiteral("frxDBPoseta"), report::rowsOf(*posetaZaStampu));
    report.setDataSource(QStringLiteral("frxDBPreporucenaTerapija"), report::rowsOf(*dmPodaci->spStampaPreporuceneTerapije));
    // The doctors of the visit are taken as the patient window holds them, opened only if closed.
    report.setDataSource(QStringLiteral("frxDBLekari"), rowsKeptOpen(dmPodaci->adsVeza_Lekar_Poseta));
}

} // namespace otpusnalista

void aStampaOtpusneListePrvaStranaExecute(QWidget *parent)
{
    // The first page's template is filled by fillPrvaStrana.
    otpusnalista::printDocument(otpusnalista::kPrvaStrana, otpusnalista::fillPrvaStrana, parent);
}

void aStampaDijagnostikaExecute(QWidget *parent)
{
    // Despite its name, this action prints the second-page template through fillDrugaStrana.
    otpusnalista::printDocument(otpusnalista::kDrugaStrana, otpusnalista::fillDrugaStrana, parent);
}

} // namespace velmora

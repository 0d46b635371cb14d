/*
 * The shared entry and finding dialogs, plus the consultations window built from them.
 * TcEntryDialog adds a visit row whose kind is picked from a catalogue. TcFindingDialog adds a
 * text finding under the current entry, optionally with a typed date. Each concrete dialog only
 * passes its table, columns and datasets to one of these bases. TfNazivKonzilijarni wires the
 * consultation tables into TcVisitWindow and attaches its two dialogs to the grids in FormCreate.
 */
#include "TfNazivKonzilijarni.h"

#include "catalogues/TfKonzilijarni.h"
#include "connection/TdmPodaci.h"
#include "framework/DbControls.h"
#include "framework/TfrmGrid.h"
#include "framework/TfrmLookUp.h"

namespace velmora {

TcEntryDialog::TcEntryDialog(TfrmGrid *owner, const QString &name, const QString &table, const QString &label, const QString &kindColumn,
                             TfrmLookUp::PickerFactory picker, const QString &kindTable, data::Dataset *kinds)
    : TcDataDialog(owner)
{
    setObjectName(name);
    // Numbered within the visit: the first entry of every visit is 1.
    setGeneratedKey(table, QStringLiteral("ID"));
    setMasterColumns(visitColumns());
    // The lookup stores the picked catalogue row's ID in kindColumn.
    frmLookUp1 = addLookup(TabSheet1, label, kindColumn);
    // The picker factory opens the catalogue form so the user can choose from it; kindTable is
    // handed on with it.
    frmLookUp1->Configure(QStringLiteral("ID"), QStringLiteral("Naziv"), std::move(picker), kindTable);
    // The drop-down list is keyed by ID and shows NAZIV.
    frmLookUp1->setList(kinds, QStringLiteral("ID"), {QStringLiteral("NAZIV")});
}

TcFindingDialog::TcFindingDialog(TfrmGrid *owner, const QString &name, const QString &table, data::Dataset *entries,
                                 const QString &entryColumn, bool dated)
    : TcDataDialog(owner)
{
    setObjectName(name);
    // Numbered within the entry: the first finding of every entry is 1.
    setGeneratedKey(table, QStringLiteral("ID"));
    // The patient and visit columns, plus the entry's ID in entryColumn. For example, a finding
    // added while entry 3 is current gets entryColumn = 3.
    QList<MasterColumn> columns = visitColumns();
    columns << MasterColumn{entryColumn, entries, QStringLiteral("ID")};
    setMasterColumns(columns);
    // Only dated dialogs have the DATUM edit, and FormShow tests for it by the object name
    // edDATUM.
    if (dated) {
        // No date is proposed: the day of the procedure is typed.
        TDBEdit *date = addEdit(TabSheet1, QStringLiteral("DATUM"), QStringLiteral("DATUM"));
        date->setMaximumWidth(120);
        date->setPlaceholderText(QStringLiteral("dd.mm.gggg"));
    }
    memVrednost = addMemo(TabSheet1, QStringLiteral("VREDNOST"), QStringLiteral("VREDNOST"), 0, 1);
    // The scroll bar always shows, so long findings are visibly scrollable and the layout does not
    // shift when text grows.
    memVrednost->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    resize(620, 420);
}

void TcFindingDialog::FormShow()
{
    TcDataDialog::FormShow();
    // The test is made after the base FormShow. Dated dialogs keep whatever focus the base gives
    // them.
    if (!findChild<TDBEdit *>(QStringLiteral("edDATUM")))
        memVrednost->setFocus(); // a consultation's finding is all text
}

TfNazivKonzilijarniDijalog::TfNazivKonzilijarniDijalog(TfrmGrid *owner)
    : TcEntryDialog(owner, QStringLiteral("fNazivKonzilijarniDijalog"), QStringLiteral("NAZIV_KONZILIJARNI"), QStringLiteral("NAZIV"),
                    QStringLiteral("KONZILIJARNI"), [] { return createForm<TfKonzilijarni>(); }, QStringLiteral("Konzilijarni"),
                    dmPodaci->adsKonzilijarni)
{
}

// dated is false, so this dialog has only the memo and focus goes straight to it.
TfVrednostKonzilijarniDijalog::TfVrednostKonzilijarniDijalog(TfrmGrid *owner)
    : TcFindingDialog(owner, QStringLiteral("fVrednostKonzilijarniDijalog"), QStringLiteral("VREDNOST_KONZILIJARNI"),
                      dmPodaci->adsNazivKonzilijarni, QStringLiteral("KONZILIJARNI_FK"), false)
{
}

// Here the patient comes before the visit in both statements, so the master fields are listed as
// PACIJENT_FK then ID for entries, and PACIJENT_FK, POSETA_FK, ID for findings.
TfNazivKonzilijarni::TfNazivKonzilijarni(QWidget *parent)
    : TcVisitWindow(parent, QStringLiteral("fNazivKonzilijarni"), QStringLiteral("Konzilijarni pregledi"),
                    {dmPodaci->adsNazivKonzilijarni,
                     QStringLiteral("SELECT     NAZIV_KONZILIJARNI.*, KONZILIJARNI.NAZIV FROM         NAZIV_KONZILIJARNI LEFT OUTER JOIN "
                                    "KONZILIJARNI ON NAZIV_KONZILIJARNI.KONZILIJARNI = KONZILIJARNI.ID where Pacijent_FK = ? AND Poseta_FK = ?"),
                     {QStringLiteral("PACIJENT_FK"), QStringLiteral("ID")},
                     {{QStringLiteral("ID"), QStringLiteral("ID"), 0}, {QStringLiteral("NAZIV"), QStringLiteral("NAZIV"), 0}}},
                    QStringLiteral("frmVrednostKonzilijarni"),
                    {dmPodaci->adsVrednostKonzilijarni,
                     QStringLiteral("select * from VREDNOST_KONZILIJARNI where Pacijent_FK = ? AND Poseta_FK = ? AND KONZILIJARNI_FK = ?"),
                     {QStringLiteral("PACIJENT_FK"), QStringLiteral("POSETA_FK"), QStringLiteral("ID")},
                     {{QStringLiteral("ID"), QStringLiteral("ID"), 0}, {QStringLiteral("VREDNOST"), QStringLiteral("VREDNOST"), 500}}})
    , frmVrednostKonzilijarni(frmFindings())
{
    setHelpTopic(QStringLiteral("Konzilijarni"));
}

void TfNazivKonzilijarni::FormCreate()
{
    TcVisitWindow::FormCreate();
    // The dialogs are attached once the base FormCreate has loaded the visit's consultations.
    frmMain->EditDialog = new TfNazivKonzilijarniDijalog(frmMain);
    frmVrednostKonzilijarni->EditDialog = new TfVrednostKonzilijarniDijalog(frmVrednostKonzilijarni);
}

} // namespace velmora

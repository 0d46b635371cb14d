#include "TfNazivNalaza.h"

#include "catalogues/TfNalazi.h"
#include "connection/TdmPodaci.h"
#include "framework/DbControls.h"
#include "framework/TfrmGrid.h"
#include "framework/TfrmLookUp.h"

#include <QComboBox>

namespace velmora {

TfNazivNalazaDijalog::TfNazivNalazaDijalog(TfrmGrid *owner)
    : TcDataDialog(owner)
{
    setObjectName(QStringLiteral("fNazivNalazaDijalog"));
    // Numbered within the visit: the first test done in every visit is 1.
    setGeneratedKey(QStringLiteral("Naziv_Nalaza"), QStringLiteral("ID"));
    setMasterColumns(visitColumns());
    frmLookUp1 = addLookup(TabSheet1, QStringLiteral("NALAZ"), QStringLiteral("NALAZ"));
    // A test done without its test is a row the window (an inner join) never shows.
    requireField(QStringLiteral("NALAZ"));
    // The list and the picker hold the tests that have a group; a typed number is checked against all tests.
    frmLookUp1->Configure(QStringLiteral("ID"), QStringLiteral("Naziv_nalaza"), [] { return createForm<TfPrikazSvihNalaza>(); },
                          QStringLiteral("Nalazi"));
    frmLookUp1->setList(dmPodaci->adsNazivNalazaDijalog, QStringLiteral("ID"), {QStringLiteral("NAZIV_NALAZA")});
}

void TfNazivNalazaDijalog::FormShow()
{
    TcDataDialog::FormShow();
    frmLookUp1->cbLookBox->setFocus();
}

TfVrednostNalazaDijalog::TfVrednostNalazaDijalog(TfrmGrid *owner)
    : TcDataDialog(owner)
{
    setObjectName(QStringLiteral("fVrednostNalazaDijalog"));
    // A value belongs to the test done (its number, visit and patient); values
    // are numbered within the test done's number alone, across all visits.
    setGeneratedKey(QStringLiteral("Vrednost_Nalaza"), QStringLiteral("ID"));
    setMasterColumns({{QStringLiteral("Pacijent_FK"), dmPodaci->adsPacijent, QStringLiteral("ID"), false},
                      {QStringLiteral("Poseta_FK"), dmPodaci->adsNazivNalaza, QStringLiteral("POSETA_FK"), false},
                      {QStringLiteral("NALAZ_FK"), dmPodaci->adsNazivNalaza, QStringLiteral("ID"), true}});
    addEdit(TabSheet1, QStringLiteral("VREDNOST"), QStringLiteral("VREDNOST"));
}

TfNazivNalaza::TfNazivNalaza(QWidget *parent)
    : TcVisitWindow(parent, QStringLiteral("fNazivNalaza"), QStringLiteral("Unos laboratorijskih nalaza"),
                    {dmPodaci->adsNazivNalaza,
                     QStringLiteral("SELECT     NAZIV_NALAZA.*, NALAZI.NAZIV_NALAZA FROM NAZIV_NALAZA INNER JOIN NALAZI "
                                    "ON NAZIV_NALAZA.NALAZ = NALAZI.ID WHERE POSETA_FK = ? AND PACIJENT_FK = ?"),
                     {QStringLiteral("ID"), QStringLiteral("PACIJENT_FK")},
                     {{QStringLiteral("ID"), QStringLiteral("ID"), 0},
                      {QStringLiteral("NALAZ"), QStringLiteral("NALAZ"), 0},
                      {QStringLiteral("NAZIV_NALAZA"), QStringLiteral("NAZIV NALAZA"), 0}}},
                    QStringLiteral("frmVrednostNalaza"),
                    {dmPodaci->adsVrednostNalaza,
                     QStringLiteral("SELECT * FROM Vrednost_Nalaza WHERE Nalaz_FK = ? AND PACIJENT_FK = ? AND POSETA_FK = ?"),
                     {QStringLiteral("ID"), QStringLiteral("PACIJENT_FK"), QStringLiteral("POSETA_FK")},
                     {{QStringLiteral("ID"), QStringLiteral("ID"), 0}, {QStringLiteral("VREDNOST"), QStringLiteral("VREDNOST"), 400}}})
    , frmVrednostNalaza(frmFindings())
{
    setHelpTopic(QStringLiteral("Nalazi"));
}

void TfNazivNalaza::FormCreate()
{
    TcVisitWindow::FormCreate();
    frmMain->EditDialog = new TfNazivNalazaDijalog(frmMain);
    frmVrednostNalaza->EditDialog = new TfVrednostNalazaDijalog(frmVrednostNalaza);
}

} // namespace velmora

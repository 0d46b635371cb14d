/*
 * The diagnostics window, built from the shared visit-window and dialog classes. Procedures of the
 * visit sit above their findings, and each finding carries a typed date. The constructor passes
 * both levels' statements; FormCreate then attaches one dialog to each grid.
 */
#include "TfNazivDijagnostika.h"

#include "catalogues/TfDijagnostika.h"
#include "connection/TdmPodaci.h"
#include "framework/TfrmGrid.h"

namespace velmora {

TfNazivDijagnostikaDijalog::TfNazivDijagnostikaDijalog(TfrmGrid *owner)
    : TcEntryDialog(owner, QStringLiteral("fNazivDijagnostikaDijalog"), QStringLiteral("Naziv_Dijagnostika"),
                    QStringLiteral("NAZIV DIJAGNOSTIKE"), QStringLiteral("DIJAGNOSTIKA"), [] { return createForm<TfDijagnostika>(); },
                    QStringLiteral("DIJAGNOSTIKA"), dmPodaci->adsDijagnostika)
{
}

// dated is true, so this dialog has the DATUM edit. A finding's DIJAGNOSTIKA_FK is the ID of the
// current row in adsNazivDijagnostika.
TfVrednostDijagnostikaDijalog::TfVrednostDijagnostikaDijalog(TfrmGrid *owner)
    : TcFindingDialog(owner, QStringLiteral("fVrednostDijagnostikaDijalog"), QStringLiteral("Vrednost_Dijagnostika"),
                      dmPodaci->adsNazivDijagnostika, QStringLiteral("DIJAGNOSTIKA_FK"), true)
{
}

// The entry marks take the visit row's ID and then its PACIJENT_FK, in the statement's order:
// POSETA_FK first, then PACIJENT_FK. The finding marks take the entry row's POSETA_FK, PACIJENT_FK
// and ID.
TfNazivDijagnostika::TfNazivDijagnostika(QWidget *parent)
    : TcVisitWindow(parent, QStringLiteral("fNazivDijagnostika"), QStringLiteral("Unos dijagnostika"),
                    {dmPodaci->adsNazivDijagnostika,
                     QStringLiteral("select NAZIV_DIJAGNOSTIKA.*, DIJAGNOSTIKA.NAZIV AS NAZIV_DIJAGNOSTIKE from NAZIV_DIJAGNOSTIKA "
                                    "LEFT OUTER JOIN DIJAGNOSTIKA ON NAZIV_DIJAGNOSTIKA.DIJAGNOSTIKA = DIJAGNOSTIKA.ID "
                                    "WHERE     (POSETA_FK = ?) AND (PACIJENT_FK = ?)"),
                     {QStringLiteral("ID"), QStringLiteral("PACIJENT_FK")},
                     {{QStringLiteral("ID"), QStringLiteral("ID"), 0},
                      {QStringLiteral("NAZIV_DIJAGNOSTIKE"), QStringLiteral("NAZIV DIJAGNOSTIKE"), 0}}},
                    QStringLiteral("frmVrednostDijagnostika"),
                    {dmPodaci->adsVrednostDijagnostika,
                     QStringLiteral("select * from VREDNOST_DIJAGNOSTIKA WHERE     (POSETA_FK = ?) AND (PACIJENT_FK = ?) AND DIJAGNOSTIKA_FK = ?"),
                     {QStringLiteral("POSETA_FK"), QStringLiteral("PACIJENT_FK"), QStringLiteral("ID")},
                     {{QStringLiteral("ID"), QStringLiteral("ID"), 0}, {QStringLiteral("VREDNOST"), QStringLiteral("VREDNOST"), 359}}})
    , frmVrednostDijagnostika(frmFindings())
{
    setHelpTopic(QStringLiteral("Dijagnostika"));
}

void TfNazivDijagnostika::FormCreate()
{
    TcVisitWindow::FormCreate();
    // The dialogs are attached after the base FormCreate has loaded the entries.
    frmMain->EditDialog = new TfNazivDijagnostikaDijalog(frmMain);
    frmVrednostDijagnostika->EditDialog = new TfVrednostDijagnostikaDijalog(frmVrednostDijagnostika);
}

} // namespace velmora

/*
 * Two parts of the recommended-therapy screen. The first is an edit dialog whose drug lookup lists
 * each drug's name, restrictions, code and usual dose. The second is a grid window whose dataset
 * is a detail of the visit dataset. The window's constructor sets the grid columns and links the
 * therapy dataset to the visit through a parameterised join. FormCreate then attaches the dialog
 * to the grid and refreshes that link, so rows load only after the base form is created.
 */
#include "TfPreporucenaTerapija.h"

#include "TcVisitWindow.h"
#include "catalogues/TfLekovi.h"
#include "connection/TdmPodaci.h"
#include "framework/DbControls.h"
#include "framework/DetailLink.h"
#include "framework/TfrmGrid.h"
#include "framework/TfrmLookUp.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace velmora {

TfPreporucenaTerapijaDijalog::TfPreporucenaTerapijaDijalog(TfrmGrid *owner)
    : TcDataDialog(owner)
{
    setObjectName(QStringLiteral("fPreporucenaTerapijaDijalog"));
    setGeneratedKey(QStringLiteral("Preporucena_Terapija"), QStringLiteral("ID"));
    setMasterColumns(visitColumns());
    frmLookUp1 = addLookup(TabSheet1, QStringLiteral("LEK"), QStringLiteral("LEK"));
    frmLookUp1->Configure(QStringLiteral("ID"), QStringLiteral("NAZIV_LEKA"), [] { return createForm<TfLekovi>(); }, QStringLiteral("LEKOVI"));
    frmLookUp1->setList(dmPodaci->adsLekovi, QStringLiteral("ID"),
                        {QStringLiteral("NAZIV_LEKA"), QStringLiteral("OGRANICENJA"), QStringLiteral("SIFRA"), QStringLiteral("DOZA")});
    frmLookUp1->cbLookBox->view()->setMinimumWidth(800); // the drug, its restrictions, code and usual dose side by side
    // The prescribed dose is typed: choosing a drug copies nothing into it.
    addEdit(TabSheet1, QStringLiteral("DOZA"), QStringLiteral("DOZA"));
}

TfPreporucenaTerapija::TfPreporucenaTerapija(QWidget *parent)
    : TcData(parent)
{
    setObjectName(QStringLiteral("fPreporucenaTerapija"));
    setWindowTitle(QStringLiteral("Preporucena terapija"));
    resize(1200, 520);
    // DozaLeka is the alias the query below gives LEKOVI.DOZA, so the grid's dose column shows the
    // drug's usual dose, not the DOZA typed into the therapy row.
    frmMain->setDataset(dmPodaci->adsPreporucenaTerapija, {{QStringLiteral("ID"), QStringLiteral("ID"), 0},
                                                            {QStringLiteral("LEK"), QStringLiteral("LEK"), 0},
                                                            {QStringLiteral("NAZIV_LEKA"), QStringLiteral("NAZIV LEKA"), 401},
                                                            {QStringLiteral("DozaLeka"), QStringLiteral("DOZA LEKA"), 248},
                                                            {QStringLiteral("OGRANICENJA"), QStringLiteral("OGRANIČENJA LEKA"), 194},
                                                            {QStringLiteral("SIFRA"), QStringLiteral("ŠIFRA LEKA"), 0}});
    // The placeholders are listed in the same order as the columns given last: POSETA_FK pairs
    // with ID and PACIJENT_FK with PACIJENT_FK. The left outer join keeps a therapy row whose drug
    // is missing from LEKOVI, with its drug columns then null.
    m_therapy = linkDetail(dmPodaci->adsPreporucenaTerapija, dmPodaci->adsPoseta,
                           QStringLiteral("SELECT     PREPORUCENA_TERAPIJA.*, LEKOVI.NAZIV_LEKA, LEKOVI.OGRANICENJA, LEKOVI.SIFRA, "
                                          "LEKOVI.DOZA as DozaLeka FROM         PREPORUCENA_TERAPIJA LEFT OUTER JOIN LEKOVI "
                                          "ON PREPORUCENA_TERAPIJA.LEK = LEKOVI.ID WHERE     (POSETA_FK = ?) AND (PACIJENT_FK = ?)"),
                           {QStringLiteral("ID"), QStringLiteral("PACIJENT_FK")});
}

void TfPreporucenaTerapija::FormCreate()
{
    TcData::FormCreate();
    // The dialog is created only here, after the base FormCreate, with the grid as its owner. The
    // refresh then loads the rows of the visit that is current at that moment.
    frmMain->EditDialog = new TfPreporucenaTerapijaDijalog(frmMain);
    m_therapy->refresh();
}

} // namespace velmora

/*
 * Defines the Klinike catalogue window and its edit dialog. The constructor binds the main grid to
 * adsKlinike. FormCreate runs the base setup, attaches the dialog and opens the dataset. The
 * dialog holds text edits, a POLIKLINIKA check box and two lookups. GRAD picks from adsGrad and
 * can open the Grad catalogue. UPRAVNIK picks from adsLekar and can open the Lekar catalogue.
 */
#include "TfKlinike.h"

#include "TfGrad.h"
#include "TfLekar.h"
#include "connection/TdmPodaci.h"
#include "framework/DbControls.h"
#include "framework/TfrmGrid.h"
#include "framework/TfrmLookUp.h"

namespace velmora {

TfKlinikeDijalog::TfKlinikeDijalog(TfrmGrid *owner)
    : TcDataDialog(owner)
{
    setObjectName(QStringLiteral("fKlinikeDijalog"));
    setGeneratedKey(QStringLiteral("Klinike"), QStringLiteral("ID"));
    addEdit(TabSheet1, QStringLiteral("NAZIV"), QStringLiteral("NAZIV"));
    addEdit(TabSheet1, QStringLiteral("NAZIV INSTITUTA"), QStringLiteral("NAZIV_INSTITUTA"));
    addEdit(TabSheet1, QStringLiteral("NAZIV KLINIKE"), QStringLiteral("NAZIV_KLINIKE"));
    // The lookup writes to GRAD. addLookup returns the frame, which is kept in frmLookUp1 so it
    // can be configured on the next two lines.
    frmLookUp1 = addLookup(TabSheet1, QStringLiteral("GRAD"), QStringLiteral("GRAD"), QStringLiteral("frmLookUp1"));
    // The lambda only stores how to build a TfGrad; no form is created until the lookup calls it.
    frmLookUp1->Configure(QStringLiteral("ID"), QStringLiteral("Mesto"), [] { return createForm<TfGrad>(); }, QStringLiteral("Grad"));
    // The list is adsGrad keyed on ID and showing MESTO, so GRAD stores a Grad ID.
    frmLookUp1->setList(dmPodaci->adsGrad, QStringLiteral("ID"), {QStringLiteral("MESTO")});
    addEdit(TabSheet1, QStringLiteral("ADRESA"), QStringLiteral("ADRESA"));
    addEdit(TabSheet1, QStringLiteral("TELEFON"), QStringLiteral("TELEFON"));
    // addEdit returns the edit widget, so its width can be capped in place at 120.
    addEdit(TabSheet1, QStringLiteral("BROJ SPRATA"), QStringLiteral("BR_SPRATA"))->setMaximumWidth(120);
    // POLIKLINIKA and UPRAVNIK are edited here but have no column in the grid below.
    addCheckBox(TabSheet1, QStringLiteral("POLIKLINIKA"), QStringLiteral("POLIKLINIKA"));
    // UPRAVNIK stores a Lekar ID picked from adsLekar. Any doctor can be chosen, whatever the
    // flags set in the Lekar catalogue.
    frmUpravnik = addLookup(TabSheet1, QStringLiteral("UPRAVNIK KLINIKE"), QStringLiteral("UPRAVNIK"), QStringLiteral("frmUpravnik"));
    frmUpravnik->Configure(QStringLiteral("ID"), QStringLiteral("LEKAR"), [] { return createForm<TfLekar>(); }, QStringLiteral("LEKAR"));
    frmUpravnik->setList(dmPodaci->adsLekar, QStringLiteral("ID"), {QStringLiteral("LEKAR")});
}

TfKlinike::TfKlinike(QWidget *parent)
    : TcData(parent)
{
    setObjectName(QStringLiteral("fKlinike"));
    setWindowTitle(QStringLiteral("Unos klinika"));
    // GRAD holds the stored ID; the readable place comes from the separate NAZIV GRADA column of
    // adsKlinike.
    frmMain->setDataset(dmPodaci->adsKlinike, {{QStringLiteral("ID"), QStringLiteral("ID"), 0},
                                                 {QStringLiteral("NAZIV"), QStringLiteral("NAZIV"), 214},
                                                 {QStringLiteral("NAZIV_INSTITUTA"), QStringLiteral("NAZIV_INSTITUTA"), 178},
                                                 {QStringLiteral("NAZIV_KLINIKE"), QStringLiteral("NAZIV_KLINIKE"), 162},
                                                 {QStringLiteral("GRAD"), QStringLiteral("GRAD"), 0},
                                                 {QStringLiteral("NAZIV GRADA"), QStringLiteral("NAZIV GRADA"), 193},
                                                 {QStringLiteral("ADRESA"), QStringLiteral("ADRESA"), 101},
                                                 {QStringLiteral("TELEFON"), QStringLiteral("TELEFON"), 127},
                                                 {QStringLiteral("BR_SPRATA"), QStringLiteral("BR_SPRATA"), 0}});
}

void TfKlinike::FormCreate()
{
    TcData::FormCreate();
    frmMain->EditDialog = new TfKlinikeDijalog(frmMain);
    dmPodaci->adsKlinike->open();
}

} // namespace velmora

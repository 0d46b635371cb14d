/*
 * Defines the Grad catalogue window and its edit dialog. The constructor binds the main grid to
 * adsGrad with ID, MESTO, POSTANSKI_BROJ and POZIVNI_BROJ columns. FormCreate runs the base setup,
 * attaches the dialog and opens adsGrad. The dialog's key comes from table Grad, column ID.
 * TfKlinike opens this form from its GRAD lookup.
 */
#include "TfGrad.h"

#include "connection/TdmPodaci.h"
#include "framework/DbControls.h"
#include "framework/TfrmGrid.h"

namespace velmora {

TfGradDijalog::TfGradDijalog(TfrmGrid *owner)
    : TcDataDialog(owner)
{
    setObjectName(QStringLiteral("fGradDijalog"));
    setGeneratedKey(QStringLiteral("Grad"), QStringLiteral("ID"));
    addEdit(TabSheet1, QStringLiteral("MESTO"), QStringLiteral("MESTO"));
    // The label is spelled with Š, while the field name POSTANSKI_BROJ is plain ASCII; the grid
    // headings at setDataset follow the same split.
    addEdit(TabSheet1, QStringLiteral("POŠTANSKI BROJ"), QStringLiteral("POSTANSKI_BROJ"));
    addEdit(TabSheet1, QStringLiteral("POZIVNI BROJ"), QStringLiteral("POZIVNI_BROJ"));
}

TfGrad::TfGrad(QWidget *parent)
    : TcData(parent)
{
    setObjectName(QStringLiteral("fGrad"));
    setWindowTitle(QStringLiteral("Grad"));
    frmMain->setDataset(dmPodaci->adsGrad, {
                                 {QStringLiteral("ID"), QStringLiteral("ID"), 0},
                                 {QStringLiteral("MESTO"), QStringLiteral("MESTO"), 150},
                                 {QStringLiteral("POSTANSKI_BROJ"), QStringLiteral("POŠTANSKI BROJ"), 150},
                                 {QStringLiteral("POZIVNI_BROJ"), QStringLiteral("POZIVNI BROJ"), 150}});
}

void TfGrad::FormCreate()
{
    TcData::FormCreate();
    frmMain->EditDialog = new TfGradDijalog(frmMain);
    dmPodaci->adsGrad->open();
}

} // namespace velmora

#include "TfUputna_DG.h"

#include "connection/TdmPodaci.h"
#include "framework/DbControls.h"
#include "framework/TfrmGrid.h"

namespace velmora {

TfUputna_DGDijalog::TfUputna_DGDijalog(TfrmGrid *owner)
    : TcDataDialog(owner)
{
    setObjectName(QStringLiteral("fUputna_DGDijalog"));
    setGeneratedKey(QStringLiteral("Uputna_DG"), QStringLiteral("ID"));
    addEdit(TabSheet1, QStringLiteral("DIJAGNOZA"), QStringLiteral("DIJAGNOZA"));
}

TfUputna_DG::TfUputna_DG(QWidget *parent)
    : TcData(parent)
{
    setObjectName(QStringLiteral("fUputna_DG"));
    setWindowTitle(QStringLiteral("Unos uputnih dijagnoza"));
    frmMain->setDataset(dmPodaci->adsUputna_DG, {
                                 {QStringLiteral("ID"), QStringLiteral("ID"), 0},
                                 {QStringLiteral("DIJAGNOZA"), QStringLiteral("DIJAGNOZA"), 500}});
}

void TfUputna_DG::FormCreate()
{
    TcData::FormCreate();
    frmMain->EditDialog = new TfUputna_DGDijalog(frmMain);
    dmPodaci->adsUputna_DG->open();
}

} // namespace velmora

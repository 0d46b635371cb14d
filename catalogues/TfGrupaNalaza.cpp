/*
 * Defines the Grupa_Nalaza catalogue window and its edit dialog. The window shows adsGrupaNalaza
 * with ID and NAZIV, attaches the dialog in FormCreate and opens the dataset. TfNalazi also uses
 * this dialog as the editor of its top grid.
 */
#include "TfGrupaNalaza.h"

#include "connection/TdmPodaci.h"
#include "framework/DbControls.h"
#include "framework/TfrmGrid.h"

namespace velmora {

TfGrupaNalazaDijalog::TfGrupaNalazaDijalog(TfrmGrid *owner)
    : TcDataDialog(owner)
{
    setObjectName(QStringLiteral("fGrupaNalazaDijalog"));
    // The table name Grupa_Nalaza contains an underscore, unlike the class name.
    setGeneratedKey(QStringLiteral("Grupa_Nalaza"), QStringLiteral("ID"));
    addEdit(TabSheet1, QStringLiteral("NAZIV"), QStringLiteral("NAZIV"));
}

TfGrupaNalaza::TfGrupaNalaza(QWidget *parent)
    : TcData(parent)
{
    setObjectName(QStringLiteral("fGrupaNalaza"));
    setWindowTitle(QStringLiteral("Unos grupe nalaza"));
    frmMain->setDataset(dmPodaci->adsGrupaNalaza, {
                                 {QStringLiteral("ID"), QStringLiteral("ID"), 0},
                                 {QStringLiteral("NAZIV"), QStringLiteral("NAZIV"), 0}});
}

void TfGrupaNalaza::FormCreate()
{
    TcData::FormCreate();
    frmMain->EditDialog = new TfGrupaNalazaDijalog(frmMain);
    dmPodaci->adsGrupaNalaza->open();
}

} // namespace velmora

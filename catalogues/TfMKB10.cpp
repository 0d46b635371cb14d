/*
 * Defines the MKB10 catalogue window and its edit dialog. The window shows adsMKB10 with ID,
 * DIJAGNOZA and SIFRA, attaches the dialog in FormCreate and opens the dataset. The dialog edits
 * DIJAGNOZA and SIFRA and takes its key from table MKB10, column ID.
 */
#include "TfMKB10.h"

#include "connection/TdmPodaci.h"
#include "framework/DbControls.h"
#include "framework/TfrmGrid.h"

namespace velmora {

TfMKB10Dijalog::TfMKB10Dijalog(TfrmGrid *owner)
    : TcDataDialog(owner)
{
    setObjectName(QStringLiteral("fMKB10Dijalog"));
    setGeneratedKey(QStringLiteral("MKB10"), QStringLiteral("ID"));
    addEdit(TabSheet1, QStringLiteral("DIJAGNOZA"), QStringLiteral("DIJAGNOZA"));
    addEdit(TabSheet1, QStringLiteral("ŠIFRA"), QStringLiteral("SIFRA"));
}

TfMKB10::TfMKB10(QWidget *parent)
    : TcData(parent)
{
    setObjectName(QStringLiteral("fMKB10"));
    setWindowTitle(QStringLiteral("Unos MKB10"));
    frmMain->setDataset(dmPodaci->adsMKB10, {
                                 {QStringLiteral("ID"), QStringLiteral("ID"), 0},
                                 {QStringLiteral("DIJAGNOZA"), QStringLiteral("DIJAGNOZA"), 500},
                                 {QStringLiteral("SIFRA"), QStringLiteral("SIFRA"), 0}});
}

void TfMKB10::FormCreate()
{
    TcData::FormCreate();
    frmMain->EditDialog = new TfMKB10Dijalog(frmMain);
    dmPodaci->adsMKB10->open();
}

} // namespace velmora

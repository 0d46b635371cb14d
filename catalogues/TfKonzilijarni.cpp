/*
 * Defines the Konzilijarni catalogue window and its edit dialog. The window shows adsKonzilijarni
 * with ID and NAZIV, attaches the dialog in FormCreate and opens the dataset. The dialog's key
 * comes from table Konzilijarni, column ID.
 */
#include "TfKonzilijarni.h"

#include "connection/TdmPodaci.h"
#include "framework/DbControls.h"
#include "framework/TfrmGrid.h"

namespace velmora {

TfKonzilijarniDijalog::TfKonzilijarniDijalog(TfrmGrid *owner)
    : TcDataDialog(owner)
{
    setObjectName(QStringLiteral("fKonzilijarniDijalog"));
    setGeneratedKey(QStringLiteral("Konzilijarni"), QStringLiteral("ID"));
    // The label NAZIV KONZILIJARNOG differs from the field it writes, NAZIV.
    addEdit(TabSheet1, QStringLiteral("NAZIV KONZILIJARNOG"), QStringLiteral("NAZIV"));
}

TfKonzilijarni::TfKonzilijarni(QWidget *parent)
    : TcData(parent)
{
    setObjectName(QStringLiteral("fKonzilijarni"));
    setWindowTitle(QStringLiteral("Unos konzilijarnih pregleda"));
    frmMain->setDataset(dmPodaci->adsKonzilijarni, {
                                 {QStringLiteral("ID"), QStringLiteral("ID"), 0},
                                 {QStringLiteral("NAZIV"), QStringLiteral("NAZIV"), 0}});
}

void TfKonzilijarni::FormCreate()
{
    TcData::FormCreate();
    frmMain->EditDialog = new TfKonzilijarniDijalog(frmMain);
    dmPodaci->adsKonzilijarni->open();
}

} // namespace velmora

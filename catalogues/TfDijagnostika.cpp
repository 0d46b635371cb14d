/*
 * Defines the Dijagnostika catalogue window and its edit dialog. The constructor binds the main
 * grid to dmPodaci->adsDijagnostika with ID and NAZIV columns. FormCreate runs the base setup,
 * then attaches the dialog to that grid and opens the dataset. The dialog edits one field and
 * takes its key from table Dijagnostika, column ID.
 */
#include "TfDijagnostika.h"

#include "connection/TdmPodaci.h"
#include "framework/DbControls.h"
#include "framework/TfrmGrid.h"

namespace velmora {

TfDijagnostikaDijalog::TfDijagnostikaDijalog(TfrmGrid *owner)
    : TcDataDialog(owner)
{
    setObjectName(QStringLiteral("fDijagnostikaDijalog"));
    setGeneratedKey(QStringLiteral("Dijagnostika"), QStringLiteral("ID"));
    // The label and the field differ: the edit shows NAZIV DIJAGNOSTIKE but writes NAZIV.
    addEdit(TabSheet1, QStringLiteral("NAZIV DIJAGNOSTIKE"), QStringLiteral("NAZIV"));
}

TfDijagnostika::TfDijagnostika(QWidget *parent)
    : TcData(parent)
{
    setObjectName(QStringLiteral("fDijagnostika"));
    setWindowTitle(QStringLiteral("Unos dijagnostika"));
    frmMain->setDataset(dmPodaci->adsDijagnostika, {
                                 {QStringLiteral("ID"), QStringLiteral("ID"), 0},
                                 {QStringLiteral("NAZIV"), QStringLiteral("NAZIV"), 0}});
}

void TfDijagnostika::FormCreate()
{
    TcData::FormCreate();
    frmMain->EditDialog = new TfDijagnostikaDijalog(frmMain);
    // The dataset is opened here rather than in the constructor, after the grid has its dialog.
    dmPodaci->adsDijagnostika->open();
}

} // namespace velmora

/*
 * Defines the Lekar catalogue window and its edit dialog. The window shows adsLekar with the name
 * and three flag columns, attaches the dialog in FormCreate and opens the dataset. The dialog
 * edits LEKAR and the flags as check boxes. The discharge print looks up heads by these flags, and
 * TfKlinike picks its UPRAVNIK from this dataset.
 */
#include "TfLekar.h"

#include "connection/TdmPodaci.h"
#include "framework/DbControls.h"
#include "framework/TfrmGrid.h"

namespace velmora {

TfLekarDijalog::TfLekarDijalog(TfrmGrid *owner)
    : TcDataDialog(owner)
{
    setObjectName(QStringLiteral("fLekarDijalog"));
    setGeneratedKey(QStringLiteral("Lekar"), QStringLiteral("ID"));
    addEdit(TabSheet1, QStringLiteral("LEKAR"), QStringLiteral("LEKAR"));
    // These three flags are what fillHead in OtpusnaLista.cpp searches with DIREKTOR_KLINIKE = 1,
    // UPRAVNIK_KLINIKE = 1 and NACELNIK_ODELJENJA = 1.
    addCheckBox(TabSheet1, QStringLiteral("NAČELNIK ODELJENJA"), QStringLiteral("NACELNIK_ODELJENJA"));
    addCheckBox(TabSheet1, QStringLiteral("UPRAVNIK KLINIKE"), QStringLiteral("UPRAVNIK_KLINIKE"));
    addCheckBox(TabSheet1, QStringLiteral("DIREKTOR KLINIKE"), QStringLiteral("DIREKTOR_KLINIKE"));
}

TfLekar::TfLekar(QWidget *parent)
    : TcData(parent)
{
    setObjectName(QStringLiteral("fLekar"));
    setWindowTitle(QStringLiteral("Unos lekara"));
    frmMain->setDataset(dmPodaci->adsLekar, {
                                 {QStringLiteral("ID"), QStringLiteral("ID"), 0},
                                 {QStringLiteral("LEKAR"), QStringLiteral("LEKAR"), 200},
                                 {QStringLiteral("NACELNIK_ODELJENJA"), QStringLiteral("NAČELNIK ODELJENJA"), 0},
                                 {QStringLiteral("UPRAVNIK_KLINIKE"), QStringLiteral("UPRAVNIK KLINIKE"), 0},
                                 {QStringLiteral("DIREKTOR_KLINIKE"), QStringLiteral("DIREKTOR KLINIKE"), 0}});
}

void TfLekar::FormCreate()
{
    TcData::FormCreate();
    frmMain->EditDialog = new TfLekarDijalog(frmMain);
    dmPodaci->adsLekar->open();
}

} // namespace velmora

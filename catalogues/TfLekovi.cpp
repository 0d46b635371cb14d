/*
 * Defines the Lekovi catalogue window and its edit dialog. The window shows adsLekovi with name,
 * dose, code and restrictions, attaches the dialog in FormCreate and opens the dataset. The dialog
 * writes to the ASCII field names under labels spelled with diacritics.
 */
#include "TfLekovi.h"

#include "connection/TdmPodaci.h"
#include "framework/DbControls.h"
#include "framework/TfrmGrid.h"

namespace velmora {

TfLekoviDijalog::TfLekoviDijalog(TfrmGrid *owner)
    : TcDataDialog(owner)
{
    setObjectName(QStringLiteral("fLekoviDijalog"));
    setGeneratedKey(QStringLiteral("Lekovi"), QStringLiteral("ID"));
    addEdit(TabSheet1, QStringLiteral("NAZIV LEKA"), QStringLiteral("NAZIV_LEKA"));
    addEdit(TabSheet1, QStringLiteral("DOZA"), QStringLiteral("DOZA"));
    // The edit writes to SIFRA. addEdit returns the widget, so the code field is capped at 120
    // wide.
    addEdit(TabSheet1, QStringLiteral("ŠIFRA"), QStringLiteral("SIFRA"))->setMaximumWidth(120);
    addEdit(TabSheet1, QStringLiteral("OGRANIČENJA"), QStringLiteral("OGRANICENJA"));
}

TfLekovi::TfLekovi(QWidget *parent)
    : TcData(parent)
{
    setObjectName(QStringLiteral("fLekovi"));
    setWindowTitle(QStringLiteral("Unos lekova"));
    // The headings use Š and Č; the field names they map to stay ASCII, for example OGRANICENJA.
    frmMain->setDataset(dmPodaci->adsLekovi, {
                                 {QStringLiteral("ID"), QStringLiteral("ID"), 0},
                                 {QStringLiteral("NAZIV_LEKA"), QStringLiteral("NAZIV LEKA"), 189},
                                 {QStringLiteral("DOZA"), QStringLiteral("DOZA"), 215},
                                 {QStringLiteral("SIFRA"), QStringLiteral("ŠIFRA"), 0},
                                 {QStringLiteral("OGRANICENJA"), QStringLiteral("OGRANIČENJA"), 249}});
}

void TfLekovi::FormCreate()
{
    TcData::FormCreate();
    frmMain->EditDialog = new TfLekoviDijalog(frmMain);
    dmPodaci->adsLekovi->open();
}

} // namespace velmora

/*
 * Sets up the visit's diagnoses: a window whose only grid shows adsDijagnoza, and the edit dialog
 * that window's grid opens. The dialog fills patient and visit from the patient window's current
 * rows, and the user picks an ICD-10 catalogue row and types a free addition.
 */
#include "TfDijagnoza.h"

#include "TcVisitWindow.h"
#include "catalogues/TfMKB10.h"
#include "connection/TdmPodaci.h"
#include "framework/DbControls.h"
#include "framework/TfrmGrid.h"
#include "framework/TfrmLookUp.h"
#include "platform/dataset/Dataset.h"

#include <QComboBox>

namespace velmora {

TfDijagnozaDijalog::TfDijagnozaDijalog(TfrmGrid *owner)
    : TcDataDialog(owner)
{
    setObjectName(QStringLiteral("fDijagnozaDijalog"));
    setGeneratedKey(QStringLiteral("DIJAGNOZE"), QStringLiteral("ID"));
    // With the default flag, new rows are numbered within the visit.
    setMasterColumns(visitColumns());
    frmLookUp2 = addLookup(TabSheet1, QStringLiteral("DIJAGNOZA"), QStringLiteral("DIJAGNOZE"), QStringLiteral("frmLookUp2"));
    // The number typed is the catalogue row's ID, not the ICD-10 code; the list shows both.
    frmLookUp2->Configure(QStringLiteral("ID"), QStringLiteral("DIJAGNOZA"), [] { return createForm<TfMKB10>(); }, QStringLiteral("MKB10"));
    // The list is keyed by the catalogue ID and shows the diagnosis name and its code.
    frmLookUp2->setList(dmPodaci->adsMKB10, QStringLiteral("ID"), {QStringLiteral("DIJAGNOZA"), QStringLiteral("SIFRA")});
    addEdit(TabSheet1, QStringLiteral("DODATAK"), QStringLiteral("DODATAK"));
}

void TfDijagnozaDijalog::FormShow()
{
    TcDataDialog::FormShow();
    // The lookup's combo box gets focus after the base FormShow, so picking can start at once.
    frmLookUp2->cbLookBox->setFocus();
}

TfDijagnoza::TfDijagnoza(QWidget *parent)
    : TcData(parent)
{
    setObjectName(QStringLiteral("fDijagnoza"));
    setWindowTitle(QStringLiteral("Unos dijagnoza"));
    resize(1100, 520);
    frmMain->setDataset(dmPodaci->adsDijagnoza, {{QStringLiteral("ID"), QStringLiteral("ID"), 0},
                                                  {QStringLiteral("DIJAGNOZA"), QStringLiteral("DIJAGNOZA"), 350},
                                                  {QStringLiteral("SIFRA"), QStringLiteral("ŠIFRA"), 275},
                                                  {QStringLiteral("DODATAK"), QStringLiteral("DODATAK"), 431}});
}

void TfDijagnoza::FormCreate()
{
    TcData::FormCreate();
    // The dialog is created only after the base FormCreate, with the main grid as its owner.
    frmMain->EditDialog = new TfDijagnozaDijalog(frmMain);
    // Its statement and the visit's values are those the patient window gave it.
    dmPodaci->adsDijagnoza->open();
}

} // namespace velmora

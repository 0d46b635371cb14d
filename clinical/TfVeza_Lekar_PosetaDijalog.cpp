#include "TfVeza_Lekar_PosetaDijalog.h"

#include "TcPosetaDijalog.h"
#include "catalogues/TfLekar.h"
#include "connection/TdmPodaci.h"
#include "framework/TfrmLookUp.h"

#include <QComboBox>
#include <QLabel>

namespace velmora {

TfVeza_Lekar_PosetaDijalog::TfVeza_Lekar_PosetaDijalog(TfrmGrid *owner)
    : TcDataDialog(owner)
{
    setObjectName(QStringLiteral("fVeza_Lekar_PosetaDijalog"));
    resize(598, 190);
    // The link names the visit and the patient current in the patient window, on every save.
    setMasterColumns({{QStringLiteral("POSETA"), dmPodaci->adsPoseta, QStringLiteral("ID")},
                      {QStringLiteral("PACIJENT"), dmPodaci->adsPacijent, QStringLiteral("ID")}},
                     MasterFill::OnEverySave);
    lblPacijent = addPatientName(TabSheet1);
    frmLekar = addLookup(TabSheet1, QStringLiteral("NAZIV LEKARA"), QStringLiteral("LEKAR"), QStringLiteral("frmLekar"));
    frmLekar->Configure(QStringLiteral("ID"), QStringLiteral("Lekar"), [] { return createForm<TfLekar>(); }, QStringLiteral("Lekar"));
    frmLekar->setList(dmPodaci->adsLekar, QStringLiteral("ID"), {QStringLiteral("LEKAR")});
}

void TfVeza_Lekar_PosetaDijalog::FormShow()
{
    TcDataDialog::FormShow();
    lblPacijent->setText(currentPatientName());
    frmLekar->cbLookBox->setFocus(); // the doctor is chosen by name
}

} // namespace velmora

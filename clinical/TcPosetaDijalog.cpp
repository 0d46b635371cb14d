/*
 * Shared setup for the visit dialogs. addPatientName puts a red name label at the top of a page,
 * and currentPatientName supplies its text from the patient dataset. The TcPosetaDijalog
 * constructor ties each save to the current patient row. FormShow fills the name, forces the
 * clinic lookup to the login clinic, and locks or unlocks that lookup from the clinic's polyclinic
 * flag, read on every showing.
 */
#include "TcPosetaDijalog.h"

#include "app/Globals.h"
#include "app/YUDlg.h"
#include "catalogues/TfKlinike.h"
#include "connection/TdmPodaci.h"
#include "framework/DbControls.h"
#include "framework/DbRoutines.h"
#include "framework/TfrmLookUp.h"
#include "platform/dataset/Dataset.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace velmora {

// Precondition: page must already have a box layout, because the row is inserted at index 0
// through a static_cast. The name takes the stretch, so the caption stays at its natural width.
QLabel *addPatientName(QWidget *page)
{
    auto *row = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("PACIJENT:"), page);
    auto *name = new QLabel(page);
    name->setObjectName(QStringLiteral("lblPacijent"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(12);
    font.setBold(true);
    name->setFont(font);
    name->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    row->addWidget(caption);
    row->addWidget(name, 1);
    static_cast<QBoxLayout *>(page->layout())->insertLayout(0, row);
    return name;
}

// Returns an empty string when the patient dataset is closed or has no rows, so the label is
// simply blank.
QString currentPatientName()
{
    const data::Dataset *patients = dmPodaci->adsPacijent;
    if (!patients->active() || patients->isEmpty())
        return QString();
    return patients->fieldByName(QStringLiteral("Naziv"))->asString();
}

TcPosetaDijalog::TcPosetaDijalog(TfrmGrid *owner)
    : TcDataDialog(owner)
{
    // Visits are numbered within their patient, whom every save names again.
    setGeneratedKey(QStringLiteral("Poseta"), QStringLiteral("Id"));
    setMasterColumns({{QStringLiteral("PACIJENT_FK"), dmPodaci->adsPacijent, QStringLiteral("ID")}}, MasterFill::OnEverySave);
    lblPacijent = addPatientName(TabSheet1);
}

TfrmLookUp *TcPosetaDijalog::addClinicLookup(QWidget *container)
{
    // Exposed through frmKlinika so that FormShow can preset it; addClinicLookup must run before
    // the first showing.
    frmKlinika = addLookup(container, QStringLiteral("KLINIKA"), QStringLiteral("KLINIKA"), QStringLiteral("frmKlinika"));
    frmKlinika->Configure(QStringLiteral("ID"), QStringLiteral("NAZIV_KLINIKE"), [] { return createForm<TfKlinike>(); },
                          QStringLiteral("Klinike"));
    frmKlinika->setList(dmPodaci->adsKlinike, QStringLiteral("ID"), {QStringLiteral("NAZIV_KLINIKE")});
    return frmKlinika;
}

void TcPosetaDijalog::FormShow()
{
    TcDataDialog::FormShow();
    // Runs after the base FormShow, so the preset name and clinic are not overwritten by whatever
    // the base loads.
    lblPacijent->setText(currentPatientName());
    // The clinic the user logged in for, on new and existing visits alike.
    frmKlinika->dbLookField->setText(QString::number(Globals.ClinicId));
    frmKlinika->dbLookFieldExit();
    // POLIKLINIKA of the login clinic's KLINIKE row, looked up by ID.
    const QVariant outpatient = FindValue(QStringLiteral("POLIKLINIKA"), QStringLiteral("POLIKLINIKA"), QStringLiteral("KLINIKE"),
                                          QStringLiteral("ID = ") + QString::number(Globals.ClinicId));
    // An invalid value only warns and leaves the lookup's enabled state untouched. Otherwise a
    // flag of 0 enables the lookup, and any other value, for example 1, locks it to the login
    // clinic.
    if (!outpatient.isValid())
        MessageDialog(QStringLiteral("Nije definisana poliklinika! \rUdjite u katalog klinika i definišite da li je poliklinika."),
                      mtWarning, mbOK);
    else
        frmKlinika->setEnabled(outpatient.toLongLong() == 0);
}

} // namespace velmora

#pragma once

#include "framework/TcDataDialog.h"

class QLabel;

namespace velmora {

// What the two visit dialogs share: the patient's name above the fields, the
// login clinic preset on every showing, and the polyclinic flag read afresh.
class TcPosetaDijalog : public TcDataDialog {
    Q_OBJECT
public:
    explicit TcPosetaDijalog(TfrmGrid *owner);
    void FormShow() override;

    TfrmLookUp *frmKlinika = nullptr;
    QLabel *lblPacijent = nullptr;

protected:
    // The clinic lookup, on a page of the dialog.
    TfrmLookUp *addClinicLookup(QWidget *container);
};

// "PACIJENT:" and the current patient's name in red, bold, 12-point Tahoma,
// at the top of a dialog page; returns the label that shows the name.
QLabel *addPatientName(QWidget *page);
// The current patient's name as the patient list shows it.
QString currentPatientName();

} // namespace velmora

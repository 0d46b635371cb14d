#pragma once

#include "TcPosetaDijalog.h"

namespace velmora {

// A hospital stay: dates, referral, head of department and case-history
// number; the anamnesis and status in three columns; the epicrisis.
class TfPosetaDijalog : public TcPosetaDijalog {
    Q_OBJECT
public:
    explicit TfPosetaDijalog(TfrmGrid *owner);
    void FormShow() override;
    // A discharge before the admission is refused with a word before anything is saved.
    void aSaveExecute() override;

    QWidget *tsAnamneza = nullptr;
    QWidget *tsEpikriza = nullptr;

    // The fourteen anamnesis and status columns, in the order a later stay copies them.
    static const QStringList &anamnesisColumns();

private:
    void fillStandardTexts();
    void copyLatestVisit();

    TDBEdit *m_admission = nullptr;
    TDBEdit *m_discharge = nullptr;
};

} // namespace velmora

#pragma once

#include "framework/TcDataDialog.h"

class QLabel;

namespace velmora {

// A doctor who treated the patient during the current visit.
class TfVeza_Lekar_PosetaDijalog : public TcDataDialog {
    Q_OBJECT
public:
    explicit TfVeza_Lekar_PosetaDijalog(TfrmGrid *owner);
    void FormShow() override;

    TfrmLookUp *frmLekar = nullptr;
    QLabel *lblPacijent = nullptr;
};

} // namespace velmora

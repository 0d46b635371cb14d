#pragma once

#include "framework/TcDataDialog.h"

namespace velmora {

// A patient: the personal data, place of residence and status.
class TfPacijentDijalog : public TcDataDialog {
    Q_OBJECT
public:
    explicit TfPacijentDijalog(TfrmGrid *owner);
};

} // namespace velmora

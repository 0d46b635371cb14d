#pragma once

#include "TcPosetaDijalog.h"

namespace velmora {

// An outpatient visit: its date, the clinic and the report.
class TfPosetaPoliklinikaDijalog : public TcPosetaDijalog {
    Q_OBJECT
public:
    explicit TfPosetaPoliklinikaDijalog(TfrmGrid *owner);
};

} // namespace velmora

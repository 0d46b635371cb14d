#pragma once

#include "TfNazivKonzilijarni.h"

namespace velmora {

class TfNazivDijagnostikaDijalog : public TcEntryDialog {
    Q_OBJECT
public:
    explicit TfNazivDijagnostikaDijalog(TfrmGrid *owner);
};

class TfVrednostDijagnostikaDijalog : public TcFindingDialog {
    Q_OBJECT
public:
    explicit TfVrednostDijagnostikaDijalog(TfrmGrid *owner);
};

// "Unos dijagnostika": the diagnostic procedures of the visit above the dated findings of the current one.
class TfNazivDijagnostika : public TcVisitWindow {
    Q_OBJECT
public:
    explicit TfNazivDijagnostika(QWidget *parent = nullptr);
    void FormCreate() override;
    TfrmGrid *frmVrednostDijagnostika;
};

} // namespace velmora

#pragma once

#include "TcVisitWindow.h"

namespace velmora {

// A test done in the visit, chosen among the tests that have a group.
class TfNazivNalazaDijalog : public TcDataDialog {
    Q_OBJECT
public:
    explicit TfNazivNalazaDijalog(TfrmGrid *owner);
    void FormShow() override;
    TfrmLookUp *frmLookUp1 = nullptr;
};

// A value of the current test done.
class TfVrednostNalazaDijalog : public TcDataDialog {
    Q_OBJECT
public:
    explicit TfVrednostNalazaDijalog(TfrmGrid *owner);
};

// "Unos laboratorijskih nalaza": the tests done in the visit above the values of the current one.
class TfNazivNalaza : public TcVisitWindow {
    Q_OBJECT
public:
    explicit TfNazivNalaza(QWidget *parent = nullptr);
    void FormCreate() override;
    TfrmGrid *frmVrednostNalaza;
};

} // namespace velmora

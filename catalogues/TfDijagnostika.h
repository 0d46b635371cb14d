/*
 * Declares the Dijagnostika catalogue window, a TcData, and its TcDataDialog editor; FormCreate
 * overrides the base hook, which the .cpp calls first.
 */
#pragma once

#include "framework/TcData.h"
#include "framework/TcDataDialog.h"

namespace velmora {

class TfDijagnostikaDijalog : public TcDataDialog {
    Q_OBJECT
public:
    explicit TfDijagnostikaDijalog(TfrmGrid *owner);
};

// The catalogue "Unos dijagnostika".
class TfDijagnostika : public TcData {
    Q_OBJECT
public:
    explicit TfDijagnostika(QWidget *parent = nullptr);
    void FormCreate() override;
};

} // namespace velmora

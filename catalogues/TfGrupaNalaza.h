/*
 * Declares the Grupa_Nalaza catalogue window and its edit dialog, which TfNalazi reuses.
 */
#pragma once

#include "framework/TcData.h"
#include "framework/TcDataDialog.h"

namespace velmora {

class TfGrupaNalazaDijalog : public TcDataDialog {
    Q_OBJECT
public:
    explicit TfGrupaNalazaDijalog(TfrmGrid *owner);
};

// The catalogue "Unos grupe nalaza".
class TfGrupaNalaza : public TcData {
    Q_OBJECT
public:
    explicit TfGrupaNalaza(QWidget *parent = nullptr);
    void FormCreate() override;
};

} // namespace velmora

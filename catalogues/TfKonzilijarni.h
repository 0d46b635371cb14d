/*
 * Declares the Konzilijarni catalogue window and its edit dialog; FormCreate attaches the dialog
 * and opens the data.
 */
#pragma once

#include "framework/TcData.h"
#include "framework/TcDataDialog.h"

namespace velmora {

class TfKonzilijarniDijalog : public TcDataDialog {
    Q_OBJECT
public:
    explicit TfKonzilijarniDijalog(TfrmGrid *owner);
};

// The catalogue "Unos konzilijarnih pregleda".
class TfKonzilijarni : public TcData {
    Q_OBJECT
public:
    explicit TfKonzilijarni(QWidget *parent = nullptr);
    void FormCreate() override;
};

} // namespace velmora

#pragma once

#include "framework/TcData.h"
#include "framework/TcDataDialog.h"

namespace velmora {

// A drug recommended at discharge, with the dose prescribed for this patient.
class TfPreporucenaTerapijaDijalog : public TcDataDialog {
    Q_OBJECT
public:
    explicit TfPreporucenaTerapijaDijalog(TfrmGrid *owner);
    TfrmLookUp *frmLookUp1 = nullptr;
};

// "Preporucena terapija": the therapy recommended in the current visit; the
// grid shows each drug's usual dose, the dialog the prescribed one.
class TfPreporucenaTerapija : public TcData {
    Q_OBJECT
public:
    explicit TfPreporucenaTerapija(QWidget *parent = nullptr);
    void FormCreate() override;
    QString helpTopic() const override { return QStringLiteral("Terapija"); }

private:
    DetailLink *m_therapy;
};

} // namespace velmora

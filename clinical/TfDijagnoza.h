#pragma once

#include "framework/TcData.h"
#include "framework/TcDataDialog.h"

namespace velmora {

// A final diagnosis of the visit: an ICD-10 row and a free addition.
class TfDijagnozaDijalog : public TcDataDialog {
    Q_OBJECT
public:
    explicit TfDijagnozaDijalog(TfrmGrid *owner);
    void FormShow() override;
    TfrmLookUp *frmLookUp2 = nullptr;
};

// "Unos dijagnoza": the diagnoses of the current visit, over the dataset the
// patient window keeps for that visit (the discharge letter prints it).
class TfDijagnoza : public TcData {
    Q_OBJECT
public:
    explicit TfDijagnoza(QWidget *parent = nullptr);
    void FormCreate() override;
    QString helpTopic() const override { return QStringLiteral("Dijagnoze"); }
};

} // namespace velmora

#pragma once

#include "TcVisitWindow.h"
#include "framework/TfrmLookUp.h"

namespace velmora {

// An entry of the visit, naming its kind (a consultation or a procedure).
class TcEntryDialog : public TcDataDialog {
    Q_OBJECT
public:
    TcEntryDialog(TfrmGrid *owner, const QString &name, const QString &table, const QString &label, const QString &kindColumn,
                  TfrmLookUp::PickerFactory picker, const QString &kindTable, data::Dataset *kinds);
    TfrmLookUp *frmLookUp1 = nullptr;
};

// A finding of the current entry: free text, for a procedure also its date.
class TcFindingDialog : public TcDataDialog {
    Q_OBJECT
public:
    TcFindingDialog(TfrmGrid *owner, const QString &name, const QString &table, data::Dataset *entries, const QString &entryColumn,
                    bool dated);
    void FormShow() override;
    TDBMemo *memVrednost = nullptr;
};

class TfNazivKonzilijarniDijalog : public TcEntryDialog {
    Q_OBJECT
public:
    explicit TfNazivKonzilijarniDijalog(TfrmGrid *owner);
};

class TfVrednostKonzilijarniDijalog : public TcFindingDialog {
    Q_OBJECT
public:
    explicit TfVrednostKonzilijarniDijalog(TfrmGrid *owner);
};

// "Konzilijarni pregledi": the consultations of the visit above the findings of the current one.
class TfNazivKonzilijarni : public TcVisitWindow {
    Q_OBJECT
public:
    explicit TfNazivKonzilijarni(QWidget *parent = nullptr);
    void FormCreate() override;
    TfrmGrid *frmVrednostKonzilijarni;
};

} // namespace velmora

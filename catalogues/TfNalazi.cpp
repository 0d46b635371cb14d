/*
 * Defines a three-level editor for findings and a flat list of them. TfNalazi stacks three grids:
 * groups on adsGrupaNalaza, the tests of the current group on adsNalazi, and the expressions of
 * the current test on adsIzraz. DetailLink objects tie each lower dataset to its upper one, and
 * the upper grids' key-up and mouse-up signals refresh them. Each grid gets its own dialog in
 * FormCreate. TfIzrazDijalog keeps its date in an unbound edit and writes it to DATUM on save.
 * TfPrikazSvihNalaza lists adsNazivNalazaDijalog and assigns no dialog.
 */
#include "TfNalazi.h"

#include "TfGrupaNalaza.h"
#include "app/ErrorHandler.h"
#include "app/YUDlg.h"
#include "connection/TdmPodaci.h"
#include "framework/DbControls.h"
#include "framework/DetailLink.h"
#include "framework/TfrmGrid.h"
#include "platform/core/Formatting.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velmora {

TfNalaziDijalog::TfNalaziDijalog(TfrmGrid *owner)
    : TcDataDialog(owner)
{
    setObjectName(QStringLiteral("fNalaziDijalog"));
    // Tests are numbered over the whole table; a new one belongs to the current group.
    setGeneratedKey(QStringLiteral("Nalazi"), QStringLiteral("ID"));
    // A new test's GRUPA_NALAZA_FK is taken from the ID of the current adsGrupaNalaza row.
    setMasterColumns({{QStringLiteral("GRUPA_NALAZA_FK"), dmPodaci->adsGrupaNalaza, QStringLiteral("ID"), false}});
    addEdit(TabSheet1, QStringLiteral("NAZIV NALAZA"), QStringLiteral("NAZIV_NALAZA"), tagFocusOnEdit);
}

TfIzrazDijalog::TfIzrazDijalog(TfrmGrid *owner)
    : TcDataDialog(owner)
{
    setObjectName(QStringLiteral("fIzrazDijalog"));
    // This dialog sets no generated key. A new expression's NALAZ_FK comes from the ID of the
    // current adsNalazi row.
    setMasterColumns({{QStringLiteral("NALAZ_FK"), dmPodaci->adsNalazi, QStringLiteral("ID"), false}});
    // The cast relies on TabSheet1's layout being a QVBoxLayout.
    auto *layout = static_cast<QVBoxLayout *>(TabSheet1->layout());
    auto *label = new QLabel(QStringLiteral("VAŽI OD"), TabSheet1);
    // edVaziOd is a plain QLineEdit bound to no field. Its text reaches DATUM only through
    // aSaveExecute.
    edVaziOd = new QLineEdit(TabSheet1);
    edVaziOd->setObjectName(QStringLiteral("edVaziOd"));
    edVaziOd->setPlaceholderText(QStringLiteral("dd.mm.gggg"));
    edVaziOd->setMaximumWidth(140);
    // The edit is built by hand, so it gets a copy of the program font at 12 px, not bold.
    QFont plain = programFont();
    plain.setPixelSize(12);
    plain.setBold(false);
    edVaziOd->setFont(plain);
    label->setBuddy(edVaziOd);
    // Inserting at 0 and 1 puts the label and date above every widget of the tab, including IZRAZ
    // added next.
    layout->insertWidget(0, label);
    layout->insertWidget(1, edVaziOd);
    TDBEdit *expression = addEdit(TabSheet1, QStringLiteral("IZRAZ"), QStringLiteral("IZRAZ"));
    // IZRAZ comes first in the tab order, though the date stands above it.
    setTabOrder(expression, edVaziOd);
}

void TfIzrazDijalog::FormShow()
{
    // Insert shows today's date, and Edit shows the stored DATUM if that field exists. In any
    // other state the edit keeps the text from its previous showing.
    TcDataDialog::FormShow();
    const data::Field *date = dataset()->findField(QStringLiteral("DATUM"));
    if (dataset()->state() == data::DatasetState::Insert)
        edVaziOd->setText(format::dateToText(QDate::currentDate()));
    else if (dataset()->state() == data::DatasetState::Edit && date)
        edVaziOd->setText(format::dateToText(date->asDateTime().date()));
    // findChild looks only for TDBEdit widgets, so edVaziOd, a QLineEdit, is skipped and focus
    // goes to a bound edit.
    if (QWidget *first = TabSheet1->findChild<TDBEdit *>())
        first->setFocus();
}

void TfIzrazDijalog::aSaveExecute()
{
    bool ok = false;
    // The text is read in the dd.mm.gggg form that the placeholder shows.
    const QDate date = format::textToDate(edVaziOd->text(), &ok);
    // If the text does not parse, the user is warned and the focus goes back to the date. Nothing
    // is written and the base save does not run.
    if (!ok) {
        MessageDialog(QStringLiteral("'%1' nije ispravan datum (dd.mm.gggg).").arg(edVaziOd->text()), mtWarning, mbOK);
        edVaziOd->setFocus();
        return;
    }
    // A parse that succeeds but gives an invalid date stores null in DATUM instead of a date. A
    // valid date is stored as its start of day.
    dataset()->fieldByName(QStringLiteral("DATUM"))->setValue(date.isValid() ? QVariant(date.startOfDay()) : QVariant());
    // The base save runs only after DATUM is set, so the date is saved together with the rest of
    // the record.
    TcDataDialog::aSaveExecute();
}

TfNalazi::TfNalazi(QWidget *parent)
    : TcData(parent)
{
    setObjectName(QStringLiteral("fNalazi"));
    setWindowTitle(QStringLiteral("Unos vrste nalaza"));
    // The larger size leaves room for three stacked grids.
    resize(900, 640);
    frmMain->setDataset(dmPodaci->adsGrupaNalaza, {{QStringLiteral("ID"), QStringLiteral("ID"), 0}, {QStringLiteral("NAZIV"), QStringLiteral("NAZIV"), 300}});
    // addGridFrame adds two more grids under frmMain; each needs its own dataset and dialog.
    frmNazivNalaza = addGridFrame(QStringLiteral("frmNazivNalaza"));
    frmNazivNalaza->setDataset(dmPodaci->adsNalazi, {{QStringLiteral("ID"), QStringLiteral("ID"), 0},
                                                      {QStringLiteral("NAZIV_NALAZA"), QStringLiteral("NAZIV NALAZA"), 300}});
    frmIzraz = addGridFrame(QStringLiteral("frmIzraz"));
    frmIzraz->setDataset(dmPodaci->adsIzraz, {{QStringLiteral("DATUM"), QStringLiteral("VAŽI OD"), 100}, {QStringLiteral("IZRAZ"), QStringLiteral("IZRAZ"), 300}});
    // The grids are given in group, test, expression order, the same order as the detail links.
    stackGridFrames({frmMain, frmNazivNalaza, frmIzraz});


    // The tests follow the group, the expressions follow the test, however the
    // upper grid's row changed; the release handlers ask for the same.
    m_tests = linkDetail(dmPodaci->adsNalazi, dmPodaci->adsGrupaNalaza,
                         QStringLiteral("select * from Nalazi where GRUPA_NALAZA_FK = ?"), {QStringLiteral("ID")});
    // Same pattern one level down: the ? is filled with the ID of the current adsNalazi row.
    m_expressions = linkDetail(dmPodaci->adsIzraz, dmPodaci->adsNalazi, QStringLiteral("select * from IZRAZ where NALAZ_FK = ?"),
                               {QStringLiteral("ID")});
    // Each signal is connected for both upper grids. A group grid event refreshes the tests, and a
    // test grid event refreshes the expressions.
    for (auto signal : {&TfrmGrid::gridKeyUp, &TfrmGrid::gridMouseUp}) {
        connect(frmMain, signal, this, guarded(this, [this] { m_tests->refresh(); }));
        connect(frmNazivNalaza, signal, this, guarded(this, [this] { m_expressions->refresh(); }));
    }
}

void TfNalazi::FormCreate()
{
    TcData::FormCreate();
    // The top grid reuses the Grupa_Nalaza catalogue's dialog.
    frmMain->EditDialog = new TfGrupaNalazaDijalog(frmMain);
    frmNazivNalaza->EditDialog = new TfNalaziDijalog(frmNazivNalaza);
    frmIzraz->EditDialog = new TfIzrazDijalog(frmIzraz);
    // Only the group dataset is opened here; the tests and expressions are filled through the
    // detail links.
    dmPodaci->adsGrupaNalaza->open();
}

TfPrikazSvihNalaza::TfPrikazSvihNalaza(QWidget *parent)
    : TcData(parent)
{
    setObjectName(QStringLiteral("fPrikazSvihNalaza"));
    setWindowTitle(QStringLiteral("Prikaz svih nalaza"));
    // NAZIV_GRUPE_NALAZA gives each test its group's name in the same row.
    frmMain->setDataset(dmPodaci->adsNazivNalazaDijalog, {{QStringLiteral("ID"), QStringLiteral("ID"), 0},
                                                           {QStringLiteral("NAZIV_NALAZA"), QStringLiteral("NAZIV NALAZA"), 250},
                                                           {QStringLiteral("NAZIV_GRUPE_NALAZA"), QStringLiteral("NAZIV GRUPE NALAZA"), 250}});
}

void TfPrikazSvihNalaza::FormCreate()
{
    TcData::FormCreate();
    // No EditDialog is set, so this window only lists the rows.
    dmPodaci->adsNazivNalazaDijalog->open();
}

} // namespace velmora

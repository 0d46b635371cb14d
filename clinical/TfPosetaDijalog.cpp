/*
 * Builds the inpatient visit dialog on three pages: the stay data, the fourteen anamnesis and
 * status texts, and the epicrisis. When a visit is being inserted, FormShow prefills the
 * anamnesis. A patient's first visit gets standard texts, and a later visit copies the anamnesis
 * columns of the patient's latest stored visit. aSaveExecute refuses a discharge day earlier than
 * the admission day before passing on to the base save. Each memo's name is also its field name,
 * so anamnesisColumns, the memo lists and the standard-text table must spell every column alike.
 */
#include "TfPosetaDijalog.h"

#include "StandardTexts.h"
#include "app/YUDlg.h"
#include "catalogues/TfLekar.h"
#include "catalogues/TfUputna_DG.h"
#include "connection/TdmPodaci.h"
#include "framework/DbControls.h"
#include "framework/DbRoutines.h"
#include "framework/TfrmLookUp.h"
#include "platform/dataset/Dataset.h"

#include <QTabWidget>

#include <tuple>

namespace velmora {

// The columns copyLatestVisit carries over. Each name is also a memo created in the constructor
// and a field that fieldByName looks up in the visits dataset.
const QStringList &TfPosetaDijalog::anamnesisColumns()
{
    static const QStringList columns = {
        QStringLiteral("Objektivni nalaz"), QStringLiteral("Glavne tegobe"), QStringLiteral("Sadašnja bolest"),
        QStringLiteral("Opšte tegobe"), QStringLiteral("Ranije bolesti"), QStringLiteral("Glava i vrat"),
        QStringLiteral("Organi za disanje"), QStringLiteral("Organi za krvotok"), QStringLiteral("Organi za varenje"),
        QStringLiteral("Mokraćno-polni organi"), QStringLiteral("Kosti, zglobovi, mišići koža"), QStringLiteral("Nervni sistem"),
        QStringLiteral("Lična anamneza"), QStringLiteral("Porodična anamneza")};
    return columns;
}

TfPosetaDijalog::TfPosetaDijalog(TfrmGrid *owner)
    : TcPosetaDijalog(owner)
{
    setObjectName(QStringLiteral("fPosetaDijalog"));
    setPlacement(Placement::ScreenCentre);
    resize(1016, 652);

    // "Podaci": the stay itself, in the tab order of its design.
    const QList<QWidget *> data = addColumns(TabSheet1, {1, 1});
    addClinicLookup(data[0]);
    addEdit(data[0], QStringLiteral("BROJ SOBE"), QStringLiteral("BROJ_SOBE"))->setMaximumWidth(120);
    // m_discharge is kept so that the save check can move focus to the discharge editor.
    for (const auto &[label, field] : {std::pair{"DATUM PRIJEMA", "DATUM_PRIJEMA"}, std::pair{"DATUM OTPUSTA", "DATUM_OTPUSTA"},
                                       std::pair{"DATUM POSETA", "DATUM_POSETA"}}) {
        TDBEdit *date = addEdit(data[0], QString::fromUtf8(label), QString::fromUtf8(field));
        date->setMaximumWidth(120);
        date->setPlaceholderText(QStringLiteral("dd.mm.gggg"));
        if (qstrcmp(field, "DATUM_PRIJEMA") == 0)
            m_admission = date;
        else if (qstrcmp(field, "DATUM_OTPUSTA") == 0)
            m_discharge = date;
    }
    hideWithLabel(addEdit(data[0], QStringLiteral("ANAMNEZA STATUS"), QStringLiteral("ANAMNEZA_STATUS")));
    TfrmLookUp *referral = addLookup(data[0], QStringLiteral("UPUTNA DIJAGNOZA"), QStringLiteral("UPUTNA_DIJAGNOZA"),
                                     QStringLiteral("frmUputnaDijagnoza"));
    referral->Configure(QStringLiteral("ID"), QStringLiteral("DIJAGNOZA"), [] { return createForm<TfUputna_DG>(); },
                        QStringLiteral("UPUTNA_DG"));
    referral->setList(dmPodaci->adsUputna_DG, QStringLiteral("ID"), {QStringLiteral("DIJAGNOZA")});
    TfrmLookUp *head = addLookup(data[0], QStringLiteral("NAČELNIK ODELJENJA"), QStringLiteral("NACELNIK_ODELJENJA"),
                                 QStringLiteral("frmNacelnik"));
    head->Configure(QStringLiteral("ID"), QStringLiteral("LEKAR"), [] { return createForm<TfLekar>(); }, QStringLiteral("LEKAR"));
    head->setList(dmPodaci->adsLekar, QStringLiteral("ID"), {QStringLiteral("LEKAR")});
    for (const auto &[label, field] : {std::pair{"DATUM", "DATUM"}, std::pair{"TEŽINA PRE", "TEZINA_PRE"},
                                       std::pair{"TEŽINA POSLE", "TEZINA_POSLE"}, std::pair{"TA", "TA"},
                                       std::pair{"IZDVOJENA PLAZMA", "IZDVOJENA_PLAZMA"}})
        hideWithLabel(addEdit(data[1], QString::fromUtf8(label), QString::fromUtf8(field)));
    addEdit(data[1], QStringLiteral("POSETA BROJ"), QStringLiteral("POSETA_BROJ"));
    // The width is chars times the width of W, plus 14 pixels. For example, SIFRA_2CIFRE gets two
    // W widths plus 14.
    for (const auto &[label, field, chars] : {std::tuple{"ŠIFRA SLOVO", "SIFRA_SLOVO", 1}, std::tuple{"ŠIFRA 2CIFRE", "SIFRA_2CIFRE", 2},
                                              std::tuple{"ŠIFRA 1CIFRA", "SIFRA_1CIFRA", 1}}) {
        TDBEdit *code = addEdit(data[1], QString::fromUtf8(label), QString::fromUtf8(field));
        code->setMaximumWidth(code->fontMetrics().horizontalAdvance(u'W') * chars + 14);
    }
    hideWithLabel(addEdit(data[1], QStringLiteral("VRSTA POSETE"), QStringLiteral("VRSTA_POSETE")));

    // "ANAMNEZA I STATUS": fourteen texts in three columns, the third narrower.
    tsAnamneza = addPage(QStringLiteral("ANAMNEZA I STATUS"));
    // Stretch 2:2:1 makes the third column half as wide as each of the first two.
    const QList<QWidget *> columns = addColumns(tsAnamneza, {2, 2, 1});
    QHash<QString, TDBMemo *> memos;
    // The label and the field share the name. memos maps the name to its editor for the tab order
    // set below.
    const auto memo = [&](QWidget *column, const QString &name, int stretch = 1) {
        TDBMemo *m = addMemo(column, name, name, 0, stretch);
        m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memos.insert(name, m);
    };
    for (const char *name : {"Glavne tegobe", "Sadašnja bolest", "Ranije bolesti", "Opšte tegobe", "Glava i vrat", "Nervni sistem"})
        memo(columns[0], QString::fromUtf8(name));
    for (const char *name : {"Organi za disanje", "Organi za krvotok", "Organi za varenje", "Mokraćno-polni organi",
                             "Kosti, zglobovi, mišići koža", "Lična anamneza"})
        memo(columns[1], QString::fromUtf8(name));
    memo(columns[2], QStringLiteral("Porodična anamneza"));
    // Stretch 4 against Porodična anamneza's default of 1 gives Objektivni nalaz most of the third
    // column's height.
    memo(columns[2], QStringLiteral("Objektivni nalaz"), 4);
    // The tab order runs down the headings as a doctor takes the history.
    const QStringList order = {"Glavne tegobe", "Sadašnja bolest", "Ranije bolesti", "Opšte tegobe", "Glava i vrat",
                               "Organi za disanje", "Organi za krvotok", "Organi za varenje", "Mokraćno-polni organi",
                               "Kosti, zglobovi, mišići koža", "Nervni sistem", "Lična anamneza", "Porodična anamneza",
                               "Objektivni nalaz"};
    // Chains consecutive pairs so focus follows the order list instead of creation order, which
    // runs column by column. Each name in the list must match a memo created above.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(memos.value(order[i - 1]), memos.value(order[i]));

    // "EPIKRIZA": one text filling the page.
    tsEpikriza = addPage(QStringLiteral("EPIKRIZA"));
    addMemo(tsEpikriza, QStringLiteral("EPIKRIZA"), QStringLiteral("EPIKRIZA"), 0, 1);
}

// Only inserts are prefilled; editing an existing visit leaves its texts untouched.
void TfPosetaDijalog::FormShow()
{
    TcPosetaDijalog::FormShow();
    data::Dataset *visits = dataset();
    if (visits->state() != data::DatasetState::Insert)
        return;
    if (visits->recordCount() <= 1) // the new row is the only one: the patient's first stay
        fillStandardTexts();
    else
        copyLatestVisit();
}

// commitEditors first moves the editors' text into the fields, so the dates read below are what
// the user typed.
void TfPosetaDijalog::aSaveExecute()
{
    commitEditors();
    const QDateTime admission = dataset()->fieldByName(QStringLiteral("DATUM_PRIJEMA"))->value().toDateTime();
    const QDateTime discharge = dataset()->fieldByName(QStringLiteral("DATUM_OTPUSTA"))->value().toDateTime();
    // An empty or unreadable date is invalid and skips the check. Only the days are compared:
    // admitted 12.03 at 10:00 and discharged 11.03 is refused, but discharged 12.03 at 08:00
    // passes.
    if (admission.isValid() && discharge.isValid() && discharge.date() < admission.date()) {
        MessageDialog(QStringLiteral("Datum otpusta ne može biti pre datuma prijema!"), mtWarning, mbOK);
        focusControl(0, m_discharge);
        return;
    }
    TcPosetaDijalog::aSaveExecute();
}

// Sets eleven of the fourteen columns. Glavne tegobe, Sadašnja bolest and Ranije bolesti stay as
// the new row had them.
void TfPosetaDijalog::fillStandardTexts()
{
    using namespace standardTexts;
    const std::pair<const char *, const char *> texts[] = {
        {"Objektivni nalaz", kObjektivniNalaz},   {"Opšte tegobe", kOpsteTegobe},
        {"Glava i vrat", kGlavaIVrat},            {"Organi za disanje", kOrganiZaDisanje},
        {"Organi za krvotok", kOrganiZaKrvotok},  {"Organi za varenje", kOrganiZaVarenje},
        {"Mokraćno-polni organi", kMokracnoPolniOrgani}, {"Kosti, zglobovi, mišići koža", kKostiZglobovi},
        {"Nervni sistem", kNervniSistem},         {"Lična anamneza", kLicnaAnamneza},
        {"Porodična anamneza", kPorodicnaAnamneza}};
    for (const auto &[column, text] : texts)
        dataset()->fieldByName(QString::fromUtf8(column))->setValue(QString::fromUtf8(text));
}

void TfPosetaDijalog::copyLatestVisit()
{
    // Orders by ID so that SelectLastRow yields the current patient's visit with the highest ID.
    const QVariantMap latest = SelectLastRow(QStringLiteral("SELECT     *  FROM         POSETA where PACIJENT_FK = ? ORDER BY ID, PACIJENT_FK"),
                                             {dmPodaci->adsPacijent->fieldByName(QStringLiteral("ID"))->value()});
    for (const QString &column : anamnesisColumns()) {
        QVariant value;
        // Keys are matched ignoring case. If several keys match, the last one wins, and a column
        // not found leaves value null, which then clears the field.
        for (auto it = latest.begin(); it != latest.end(); ++it) {
            if (it.key().compare(column, Qt::CaseInsensitive) == 0)
                value = it.value();
        }
        dataset()->fieldByName(column)->setValue(value.toString()); // a NULL becomes empty text
    }
}

} // namespace velmora

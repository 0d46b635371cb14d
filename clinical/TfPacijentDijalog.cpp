/*
 * Lays out the patient edit dialog in two columns of data-bound editors. Lookups for place of
 * residence and status each store an ID and show a name. The booklet number, JMBG, registration
 * number and FZZ get editors bound to their fields, but those editors are hidden together with
 * their labels.
 */
#include "TfPacijentDijalog.h"

#include "catalogues/TfGrad.h"
#include "catalogues/TfStatus.h"
#include "connection/TdmPodaci.h"
#include "framework/DbControls.h"
#include "framework/TfrmLookUp.h"


namespace velmora {
TfPacijentDijalog::TfPacijentDijalog(TfrmGrid *owner)
    : TcDataDialog(owner)
{
    setObjectName(QStringLiteral("fPacijentDijalog"));
    resize(736, 525);
    // ID is filled by the generated key for the Pacijent table, so no editor is added for it.
    setGeneratedKey(QStringLiteral("Pacijent"), QStringLiteral("ID"));
    // Two columns, the tab order running down the first, then the second.
    const QList<QWidget *> columns = addColumns(TabSheet1, {1, 1});
    addEdit(columns[0], QStringLiteral("POLIKLINIČKI BROJ"), QStringLiteral("PolKlBr"), tagFocusOnEdit);
    addEdit(columns[0], QStringLiteral("ADRESA"), QStringLiteral("ADRESA"), tagFocusOnEdit);
    // Stores the place's ID in MESTO_PREBIVALISTA and shows its MESTO name from adsGrad. TfGrad is
    // the picker form.
    TfrmLookUp *place = addLookup(columns[0], QStringLiteral("MESTO PREBIVALIŠTA"), QStringLiteral("MESTO_PREBIVALISTA"),
                                  QStringLiteral("frmMesto"));
    place->Configure(QStringLiteral("ID"), QStringLiteral("MESTO"), [] { return createForm<TfGrad>(); }, QStringLiteral("Grad"));
    place->setList(dmPodaci->adsGrad, QStringLiteral("ID"), {QStringLiteral("MESTO")});
    hideWithLabel(addEdit(columns[0], QStringLiteral("BROJ KNJIŽICE"), QStringLiteral("BROJ_KNJIZICE")));
    // Only M and Ž are offered for POL.
    addComboBox(columns[0], QStringLiteral("POL"), QStringLiteral("POL"), {QStringLiteral("M"), QStringLiteral("Ž")})->setMaximumWidth(80);
    addEdit(columns[0], QStringLiteral("IME"), QStringLiteral("IME"));
    addEdit(columns[0], QStringLiteral("SREDNJE IME"), QStringLiteral("SREDNJE_IME"));
    addEdit(columns[1], QStringLiteral("PREZIME"), QStringLiteral("PREZIME"));
    addEdit(columns[1], QStringLiteral("GODINA ROĐENJA"), QStringLiteral("GODINA_RODJENJA"))->setMaximumWidth(120);
    addEdit(columns[1], QStringLiteral("ZANIMANJE"), QStringLiteral("ZANIMANJE"));
    TfrmLookUp *status = addLookup(columns[1], QStringLiteral("STATUS"), QStringLiteral("STATUS"), QStringLiteral("frmStatus"));
    status->Configure(QStringLiteral("ID"), QStringLiteral("Naziv"), [] { return createForm<TfStatus>(); }, QStringLiteral("Status"));
    status->setList(dmPodaci->adsStatus, QStringLiteral("ID"), {QStringLiteral("NAZIV")});
    // The hidden fields still get editors bound to the row, although the user cannot see them.
    for (const auto &[label, field] : {std::pair{"JMBG", "JMBG"}, std::pair{"REGISTARSKI BROJ", "REGISTARSKI BROJ"}, std::pair{"FZZ", "FZZ"}})
        hideWithLabel(addEdit(columns[1], QString::fromUtf8(label), QString::fromUtf8(field)));
}

} // namespace velmora

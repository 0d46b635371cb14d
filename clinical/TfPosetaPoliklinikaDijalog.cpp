/*
 * Builds the outpatient visit dialog on the shared visit dialog base: a date field limited in
 * width, a clinic lookup and a report memo, all placed on TabSheet1 in that order.
 */
#include "TfPosetaPoliklinikaDijalog.h"

#include "framework/DbControls.h"

namespace velmora {

TfPosetaPoliklinikaDijalog::TfPosetaPoliklinikaDijalog(TfrmGrid *owner)
    : TcPosetaDijalog(owner)
{
    setObjectName(QStringLiteral("fPosetaPoliklinikaDijalog"));
    resize(1081, 686);
    TDBEdit *date = addEdit(TabSheet1, QStringLiteral("DATUM POSETA"), QStringLiteral("DATUM_POSETA"));
    date->setMaximumWidth(120);
    date->setPlaceholderText(QStringLiteral("dd.mm.gggg"));
    addClinicLookup(TabSheet1);
    addMemo(TabSheet1, QStringLiteral("IZVEŠTAJ"), QStringLiteral("IZVESTAJ"), 0, 1);
}

} // namespace velmora

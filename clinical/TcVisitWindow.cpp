/*
 * Builds a two-level window for one visit: the entries grid (frmMain) stacked above a findings
 * grid. Entries are linked to the patient window's visit dataset, and findings to the entries
 * dataset, each through its own Level's statement and master fields. FormCreate loads the entries,
 * and releasing a key or mouse button in the entries grid reloads the findings.
 */
#include "TcVisitWindow.h"

#include "app/ErrorHandler.h"
#include "connection/TdmPodaci.h"
#include "framework/DetailLink.h"
#include "framework/TfrmGrid.h"

namespace velmora {

TcVisitWindow::TcVisitWindow(QWidget *parent, const QString &name, const QString &title, const Level &entries,
                             const QString &findingsFrame, const Level &findings)
    : TcData(parent)
{
    setObjectName(name);
    setWindowTitle(title);
    resize(900, 620);
    frmMain->setDataset(entries.dataset, entries.columns);
    m_findings = addGridFrame(findingsFrame);
    m_findings->setDataset(findings.dataset, findings.columns);
    stackGridFrames({frmMain, m_findings});
    // The entries dataset is linked to the visit dataset, and the findings dataset is linked to
    // the entries dataset rather than to the visit.
    m_entriesLink = linkDetail(entries.dataset, dmPodaci->adsPoseta, entries.sql, entries.masterFields);
    m_findingsLink = linkDetail(findings.dataset, entries.dataset, findings.sql, findings.masterFields);
    // The release handlers of the entries grid ask for the same.
    for (auto signal : {&TfrmGrid::gridKeyUp, &TfrmGrid::gridMouseUp})
        connect(frmMain, signal, this, guarded(this, [this] { m_findingsLink->refresh(); }));
}

void TcVisitWindow::FormCreate()
{
    TcData::FormCreate();
    m_entriesLink->refresh(); // the entries of the visit, and the findings of the first
}

QString TcVisitWindow::helpTopic() const
{
    return m_helpTopic;
}

// Both columns carry the same flag, so the patient and the visit share one numbering setting.
QList<MasterColumn> visitColumns(bool numberedWithinVisit)
{
    return {{QStringLiteral("PACIJENT_FK"), dmPodaci->adsPacijent, QStringLiteral("ID"), numberedWithinVisit},
            {QStringLiteral("POSETA_FK"), dmPodaci->adsPoseta, QStringLiteral("ID"), numberedWithinVisit}};
}

} // namespace velmora

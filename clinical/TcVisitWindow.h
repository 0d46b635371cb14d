#pragma once

#include "framework/TcData.h"
#include "framework/TcDataDialog.h"

namespace velmora {

// A window of the current visit: what was done in the visit (tests,
// consultations, procedures) above what was found for the current one. The
// visit is the current row of the patient window's visits; the window is
// modal, so it does not change while the window is open, and both grids
// follow their masters through the framework's links all the same.
class TcVisitWindow : public TcData {
    Q_OBJECT
public:
    struct Level {
        data::Dataset *dataset = nullptr;
        QString sql;               // the statement, its "?" marks in the order of masterFields
        QStringList masterFields;  // fields of the row above that give the marks their values
        QList<GridColumn> columns;
    };

    TcVisitWindow(QWidget *parent, const QString &name, const QString &title, const Level &entries, const QString &findingsFrame,
                  const Level &findings);
    void FormCreate() override;
    QString helpTopic() const override;

    TfrmGrid *frmFindings() const { return m_findings; }

protected:
    void setHelpTopic(const QString &topic) { m_helpTopic = topic; }

private:
    TfrmGrid *m_findings;
    DetailLink *m_entriesLink;
    DetailLink *m_findingsLink;
    QString m_helpTopic;
};

// The patient and the visit every row of a visit carries; the numbering
// scope of a new row is the visit, or the visit and an entry.
QList<MasterColumn> visitColumns(bool numberedWithinVisit = true);

} // namespace velmora

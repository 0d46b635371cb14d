#pragma once

#include "framework/TcData.h"

#include <functional>
#include <memory>

class QSplitter;

namespace velmora {

// "Unos pacijenata i poseta": the patients above the visits of the current
// patient, above the doctors of the current visit. The current rows of the
// patients and the visits are the patient and the visit of the whole program:
// the visits, their doctors and their diagnoses follow them however they move.
class TfPacijent : public TcData {
    Q_OBJECT
public:
    // A window of the current visit (laboratory, diagnoses, ...).
    using VisitWindow = std::function<std::unique_ptr<TcData>(QWidget *parent)>;

    explicit TfPacijent(QWidget *parent = nullptr);
    void FormCreate() override;
    QString helpTopic() const override;

    // Opens the visit windows; an action without a window stays unavailable.
    void setVisitWindow(QAction *action, VisitWindow window);
    // The two documents of the discharge letter, for the current patient and visit.
    void setPrintouts(std::function<void(QWidget *)> firstPage, std::function<void(QWidget *)> secondPage);

    void aPrintExecute();

    TfrmGrid *frmPoseta = nullptr;
    TfrmGrid *frmLekar = nullptr;
    QSplitter *Splitter1 = nullptr;
    QAction *aNalazi, *aDijagnoza, *aNazivKonzilijarni, *aNazivDijagnostika, *aPreporucenaTerapija;
    QAction *aStampaOtpusneListePrvaStrana, *aStampaDijagnostika;
    QMenu *pmStampa = nullptr;

private:
    QList<QAction *> visitActions() const;
    void enableVisitActions(bool enabled);
    void openVisitWindow(QAction *action);

    QHash<QAction *, VisitWindow> m_visitWindows;
    bool m_visitGridEntered = false;
    DetailLink *m_visits = nullptr;
    DetailLink *m_doctors = nullptr;
    DetailLink *m_diagnoses = nullptr;
};

// The main window's "Unos pacijenata i poseta": the patient window, modal.
void openPatients(QWidget *mainWindow);

} // namespace velmora

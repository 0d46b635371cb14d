#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;

namespace velmora {

// How far a long piece of work got: a text and 0 to 100, or -1 while that is
// not known. It may be called from the thread that does the work.
using ProgressReport = std::function<void(const QString &text, int percent)>;

// A small modal window with a text and a progress bar. The user cannot close
// it: it goes when the work ends.
class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProgressDialog(const QString &caption, QWidget *parent = nullptr);

    void setProgress(const QString &text, int percent);
    QString text() const;
    int percent() const; // -1 while not known

    void reject() override {} // neither Escape nor the close box ends the work

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_text = nullptr;
    QProgressBar *m_bar = nullptr;
};

// Runs `work` on a thread of its own while the window shows the progress
// dialog and the wait cursor, repaints and takes no other input. What `work`
// throws is thrown here, once the thread has ended.
void runWithProgress(QWidget *parent, const QString &caption, const std::function<void(const ProgressReport &report)> &work);

} // namespace velmora

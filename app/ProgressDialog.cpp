/*
 * Shows a modal progress dialog while work runs on a thread of its own. runWithProgress() gives
 * the work a report callback, which passes each change to setProgress() as a queued call on the
 * dialog. A local event loop runs until the thread finishes. An exception from the work is
 * captured on the thread and rethrown to the caller after the thread is joined and the wait cursor
 * is restored.
 */
#include "ProgressDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace velmora {

ProgressDialog::ProgressDialog(const QString &caption, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("ProgressDialog"));
    setWindowTitle(caption);
    setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(this);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("Message"));
    m_text->setMinimumWidth(340);
    m_bar = new QProgressBar(this);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
    // The dialog starts with an empty text and the busy bar.
    setProgress(QString(), -1);
}

void ProgressDialog::setProgress(const QString &text, int percent)
{
    m_text->setText(text);
    if (percent < 0) {
        // A range of 0 to 0 is also what makes percent() return -1.
        m_bar->setRange(0, 0); // moving to and fro: busy, how long unknown
    } else {
        m_bar->setRange(0, 100);
        m_bar->setValue(percent);
    }
}

QString ProgressDialog::text() const
{
    return m_text->text();
}

int ProgressDialog::percent() const
{
    return m_bar->maximum() == 0 ? -1 : m_bar->value();
}

void ProgressDialog::closeEvent(QCloseEvent *event)
{
    // Ignoring the close event keeps the window open; reject() does the same for Escape.
    event->ignore();
}

void runWithProgress(QWidget *parent, const QString &caption, const std::function<void(const ProgressReport &)> &work)
{
    ProgressDialog dialog(caption, parent);
    // Reports from the working thread reach the dialog as queued calls; those
    // still on their way when it goes are dropped with it.
    // Only what changed travels: the work may report every few bytes.
    QString lastText;
    // -2 is never a reported value, so the first report always goes through, even an empty text
    // with -1.
    int lastPercent = -2;
    const ProgressReport report = [&](const QString &text, int percent) {
        // Repeated calls with the same values, e.g. 25 reported for every chunk, queue only one
        // update.
        if (text == lastText && percent == lastPercent)
            return;
        lastText = text;
        lastPercent = percent;
        // The text and percentage are captured by copy because the call runs later on the dialog's
        // thread.
        QMetaObject::invokeMethod(&dialog, [&dialog, text, percent] { dialog.setProgress(text, percent); }, Qt::QueuedConnection);
    };
    std::exception_ptr failure;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work(report);
        } catch (...) {
            // Exceptions of any type are kept; failure is read only after the thread has been
            // waited for.
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    // Connected before the thread starts, so a thread that ends quickly still stops the loop.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    dialog.show();
    thread->start();
    // The loop repaints and delivers the queued progress, while the application-modal dialog
    // blocks input to other windows.
    loop.exec();
    // Ensures the thread has fully ended before failure is read and the dialog and thread objects
    // are destroyed.
    thread->wait();
    QApplication::restoreOverrideCursor();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace velmora

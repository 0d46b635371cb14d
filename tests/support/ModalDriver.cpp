#include "ModalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace velmora::test {
namespace {

int pending = 0;

// Keys and shortcuts reach the active window only. The window system reports
// a new window's activation later than its showing, later still on a busy
// machine, so the action waits for it and asks for it once more if it is late.
void waitUntilActive(QWidget *modal)
{
    if (QTest::qWaitFor([modal] { return modal->isActiveWindow(); }, 1000))
        return;
    modal->activateWindow();
    QTest::qWaitFor([modal] { return modal->isActiveWindow(); }, 4000);
}

// A check that failed inside a modal window's action returned early and left
// the window open: every modal window is closed, so the test's exec() returns
// and the failure is reported at once instead of at the time-out.
void closeModalsAfterFailure()
{
    if (!QTest::currentTestFailed())
        return;
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            timer->deleteLater();
            return;
        }
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    });
    timer->start(0);
}

void watch(std::function<void(QWidget *)> action, int timeoutMs)
{
    ++pending;
    QPointer<QWidget> before = QApplication::activeModalWidget();
    auto *timer = new QTimer(qApp);
    auto *clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, qApp, [=]() {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != before && modal->isVisible() && !modal->property("velmoraClaimed").toBool()) {
            // Claimed while its action runs: waiting for the activation runs
            // the timers of other watchers, which look for the next window.
            QPointer<QWidget> claimed = modal;
            modal->setProperty("velmoraClaimed", true);
            timer->stop();
            timer->deleteLater();
            delete clock;
            --pending;
            waitUntilActive(modal);
            action(modal);
            if (claimed)
                claimed->setProperty("velmoraClaimed", QVariant());
            closeModalsAfterFailure();
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            qWarning("onNextModal: no modal window appeared within %d ms", timeoutMs);
        }
    });
    timer->start(10);
}

} // namespace

void onNextModal(std::function<void(QWidget *)> action, int timeoutMs)
{
    watch(std::move(action), timeoutMs);
}

ModalHandler::ModalHandler(std::function<void(QWidget *)> action)
{
    auto *timer = new QTimer(qApp);
    m_timer = timer;
    QPointer<QWidget> before = QApplication::activeModalWidget();
    QObject::connect(timer, &QTimer::timeout, qApp, [this, timer, before, action]() {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != before && modal->isVisible() && !modal->property("velmoraHandled").toBool()
            && !modal->property("velmoraClaimed").toBool()) {
            QPointer<QWidget> claimed = modal;
            modal->setProperty("velmoraHandled", true);
            modal->setProperty("velmoraClaimed", true);
            ++m_handled;
            timer->stop();
            waitUntilActive(modal);
            action(modal);
            if (claimed)
                claimed->setProperty("velmoraClaimed", QVariant());
            closeModalsAfterFailure();
            timer->start(10);
        }
    });
    timer->start(10);
}

ModalHandler::~ModalHandler()
{
    delete m_timer;
}

MessageRecorder::MessageRecorder(QStringList &texts)
    : m_handler([&texts](QWidget *modal) {
        texts << messageText(modal);
        modal->close();
    })
{
}

bool allModalActionsRan()
{
    return pending == 0;
}

QString messageText(QWidget *dialog)
{
    const auto *label = dialog->findChild<QLabel *>(QStringLiteral("Message"));
    return label ? label->text() : QString();
}

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void clickButton(QWidget *dialog, const QString &caption)
{
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
        if (button->text().remove(u'&') == caption) {
            button->click();
            return;
        }
    }
    qWarning("clickButton: no button '%s'", qPrintable(caption));
}

} // namespace velmora::test

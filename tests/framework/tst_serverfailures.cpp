// A ward server that stalls, restarts or never answers, met through the
// program's windows. Runs alone (RUN_SERIAL): it restarts the test server.
#include "SampleWindows.h"
#include "app/Globalini.h"
#include "app/Globals.h"
#include "app/WaitForServer.h"
#include "connection/LoginConnections.h"
#include "connection/TfLogin.h"
#include "platform/core/Formatting.h"
#include "platform/db/ServerWait.h"
#include "support/FakeServer.h"
#include "support/FrameworkDriver.h"
#include "support/ModalDriver.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <csignal>
#include <functional>
#include <thread>

using namespace velmora;
using test::SampleDialog;
using test::SampleList;

namespace {

const QList<GridColumn> kPlaceColumns = {{QStringLiteral("ID"), QStringLiteral("ID"), 0}, {QStringLiteral("MESTO"), QStringLiteral("MESTO"), 150}};

std::unique_ptr<SampleList> places()
{
    return test::showList(createForm<SampleList>(dmPodaci->adsGrad, kPlaceColumns, [](SampleDialog *d) {
        d->setGeneratedKey(QStringLiteral("Grad"), QStringLiteral("ID"));
        d->addEdit(d->TabSheet1, QStringLiteral("MESTO"), QStringLiteral("MESTO"));
    }));
}

// Counts the paint events of a widget while a timer asks for them, as a
// window that is covered and shown again would: a frozen window gets none.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *widget)
        : m_widget(widget)
    {
        widget->installEventFilter(this);
        QObject::connect(&m_timer, &QTimer::timeout, widget, [widget] { widget->update(); });
        m_timer.start(50);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }

private:
    QWidget *m_widget;
    QTimer m_timer;
};

TDBEdit *placeEditor(QWidget *dialog)
{
    return dialog->findChild<TDBEdit *>(QStringLiteral("edMESTO"));
}

// Opens the edit dialog on the place with that ID (Enter in the grid) and
// types its new name; `then` goes on in the dialog while it is open.
void editPlace(SampleList &w, int id, const QString &name, const std::function<void(SampleDialog *)> &then)
{
    QVERIFY(w.frmMain->dataset()->locate(QStringLiteral("ID"), {id}, 0));
    test::onNextModal([name, then](QWidget *dialog) {
        placeEditor(dialog)->selectAll();
        test::typeText(placeEditor(dialog), name);
        then(qobject_cast<SampleDialog *>(dialog));
    });
    QTest::keyClick(w.frmMain->dbGrid, Qt::Key_Return);
}

qint64 backendPid(db::Connection &c)
{
    return c.selectValue(QStringLiteral("select pg_backend_pid()")).toLongLong();
}

} // namespace

class tst_ServerFailures : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> m_db;

    bool server() const { return test::currentBackend() == db::Backend::PostgreSQL; }

private slots:
    void initTestCase_data() { test::addBackendRows(); }
    void initTestCase() { format::applyProgramSettings(); }

    void init()
    {
        if (!server())
            return; // a server's failures; an embedded file has none of them
        m_db = std::make_unique<test::TestDatabase>(db::Backend::PostgreSQL);
        const QStringList names = {QStringLiteral("Beograd"), QStringLiteral("Novi Sad"), QStringLiteral("Niš")};
        for (int i = 0; i < names.size(); ++i)
            m_db->connection().execute(QStringLiteral("insert into GRAD (ID, MESTO) values (?, ?)"), {i + 1, names[i]});
        m_db->makeCurrent();
        createDataModules();
        db::setWaitLimits({2, 2});
    }

    void cleanup()
    {
        db::setWaitLimits({});
        QVERIFY(test::allModalActionsRan());
        QVERIFY(!QApplication::activeModalWidget());
        destroyDataModules();
        loginConnection.reset();
        Globals.Connection = nullptr;
        m_db.reset();
    }

    // A stopped server process: the windows go on painting, the question
    // comes after the period, "Ne" gives the action up with the program's
    // own words, and the next action works once the server is back.
    void stoppedServerAsksWhileTheWindowPaints()
    {
        if (!server())
            return;
        auto w = places();
        const qint64 pid = backendPid(*dmPodaci->acConnect());
        QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
        auto resume = qScopeGuard([pid] { ::kill(pid_t(pid), SIGCONT); });
        // Were the wait not bounded, the action would hang until this resumes the server.
        std::thread([pid] {
            std::this_thread::sleep_for(std::chrono::seconds(20));
            ::kill(pid_t(pid), SIGCONT);
        }).detach();

        const PaintCounter counter(w->frmMain->dbGrid->viewport());
        QElapsedTimer clock;
        QStringList messages;
        qint64 askedAt = -1;
        {
            const test::ModalHandler handler([&](QWidget *q) {
                messages << test::messageText(q);
                if (askedAt < 0) {
                    askedAt = clock.elapsed();
                    test::clickButton(q, QStringLiteral("Ne"));
                } else {
                    q->close();
                }
            });
            clock.start();
            w->aRefresh->trigger();
        }
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.first(), QString(WaitForServer::question(QStringLiteral("127.0.0.1:%1").arg(test::postgresPort()), 2)).replace(u'\r', u'\n'));
        QVERIFY2(askedAt >= 2000 && askedAt < 3000, qPrintable(QString::number(askedAt)));
        QVERIFY2(elapsed < askedAt + 3500, qPrintable(QString::number(elapsed))); // the cancel is given two seconds
        QVERIFY2(messages.last().contains(QStringLiteral("ne odgovara; radnja je prekinuta")), qPrintable(messages.last()));
        QVERIFY2(counter.paints >= 20, qPrintable(QString::number(counter.paints))); // about 20 a second, the question aside
        qInfo("the question came after %lld ms; the action was given up after %lld ms; %d paints meanwhile", askedAt, elapsed, counter.paints);

        QCOMPARE(w->frmMain->dataset()->recordCount(), 3); // the list given up stays as it was
        resume.dismiss();
        ::kill(pid_t(pid), SIGCONT);
        w->aRefresh->trigger();
        QCOMPARE(w->frmMain->dataset()->recordCount(), 3);
    }

    // A listener that accepts and never answers: the login tries once, gives
    // up at the bound, says so, and the window paints meanwhile.
    void silentServerLogin()
    {
        if (!server())
            return;
        const test::FakeServer silent(test::FakeServer::Mode::Silent);
        const QString address = QStringLiteral("127.0.0.1:%1").arg(silent.port());
        office::IniFile ini(Globalini::executableSettingsPath());
        ini.writeString(QStringLiteral("SQL_SERVER"), QStringLiteral("conSA"), Globalini::ScrambleText(login::adminDefault(address)));
        ini.writeString(QStringLiteral("SQL_SERVER"), QStringLiteral("SERVER"), address);
        ini.writeString(QStringLiteral("SQL_SERVER"), QStringLiteral("BAZA"), m_db->name());
        ini.writeString(QStringLiteral("SQL_SERVER"), QStringLiteral("LOG"), QStringLiteral("SQL"));
        ini.save();
        auto w = createForm<TfLogin>();
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->edName->setText(QStringLiteral("lekar"));
        w->mskPassword->setText(QStringLiteral("tajna"));
        const PaintCounter counter(w.get());
        QString message;
        QElapsedTimer clock;
        qint64 shownAt = -1;
        {
            const test::ModalHandler handler([&](QWidget *q) {
                shownAt = clock.elapsed();
                message = test::messageText(q);
                q->close();
            });
            clock.start();
            QVERIFY(!w->aOKExecute());
        }
        QCOMPARE(message.section(u'\n', 0, 0), QStringLiteral("Server %1 ne odgovara: veza nije uspostavljena ni posle 2 s.").arg(address));
        QVERIFY2(shownAt >= 2000 && shownAt < 3500, qPrintable(QString::number(shownAt)));
        QCOMPARE(silent.accepted(), 1);
        QVERIFY2(counter.paints >= 20, qPrintable(QString::number(counter.paints)));
        qInfo("a login against a silent listener ended after %lld ms, with %d paints", shownAt, counter.paints);
        QVERIFY(w->isVisible());
        QFile::remove(Globalini::executableSettingsPath());
    }

    // A restarted server: the next action connects again, a read is read
    // again, and the dialog's input is saved.
    void restartedServerKeepsTheDialogInput()
    {
        if (!server())
            return;
        auto w = places();
        QStringList messages;
        editPlace(*w, 2, QStringLiteral("Petrovaradin"), [&](SampleDialog *d) {
            test::serverScript(QStringLiteral("restart"));
            const test::MessageRecorder handler(messages);
            d->btnOk->click();
        });
        QCOMPARE(messages, QStringList());
        QCOMPARE(m_db->openAnother()->selectValue(QStringLiteral("select MESTO from GRAD where ID = 2")).toString(), QStringLiteral("Petrovaradin"));

        // Restarted again: "Osvežavanje" reads the list from the new connection.
        test::serverScript(QStringLiteral("restart"));
        m_db->openAnother()->execute(QStringLiteral("insert into GRAD (ID, MESTO) values (4, N'Kikinda')"));
        {
            const test::MessageRecorder handler(messages);
            w->aRefresh->trigger();
        }
        QCOMPARE(messages, QStringList());
        QCOMPARE(w->frmMain->dataset()->recordCount(), 4);
    }

    // The connection breaks while a save waits for the server: the save is
    // not repeated behind the user's back; the dialog keeps the input, says
    // so, and the next "Snimi" saves it once.
    void cutOffSaveIsNotRepeated()
    {
        if (!server())
            return;
        auto w = places();
        auto holder = m_db->openAnother();
        auto admin = m_db->openAnother();
        const qint64 pid = backendPid(*dmPodaci->acConnect());
        QStringList messages;
        editPlace(*w, 3, QStringLiteral("Niška Banja"), [&](SampleDialog *d) {
            holder->executeScript(QStringLiteral("BEGIN; UPDATE GRAD SET POZIVNI_BROJ = '018' WHERE ID = 3"));
            // The save waits for the row; meanwhile the server ends its connection.
            QTimer::singleShot(600, [&] { admin->selectValue(QStringLiteral("select pg_terminate_backend(?)"), {pid}); });
            {
                const test::MessageRecorder handler(messages);
                d->btnOk->click();
            }
            QCOMPARE(messages.size(), 1);
            QVERIFY(d->isVisible());
            QCOMPARE(placeEditor(d)->text(), QStringLiteral("Niška Banja"));
            holder->executeScript(QStringLiteral("ROLLBACK"));
            QCOMPARE(admin->selectValue(QStringLiteral("select MESTO from GRAD where ID = 3")).toString(), QStringLiteral("Niš"));
            d->btnOk->click();
        });
        QVERIFY2(messages.value(0).contains(QStringLiteral("Izmena možda nije snimljena")), qPrintable(messages.value(0)));
        QCOMPARE(admin->selectValue(QStringLiteral("select MESTO from GRAD where ID = 3")).toString(), QStringLiteral("Niška Banja"));
        QCOMPARE(admin->selectValue(QStringLiteral("select count(*) from GRAD")).toInt(), 3);
    }
};

VELMORA_TEST_MAIN(tst_ServerFailures)
#include "tst_serverfailures.moc"

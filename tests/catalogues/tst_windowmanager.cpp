// What only shows on a desktop with a window manager: run by
// support/with_window_manager.sh on a virtual display under openbox.
#include "app/Globalini.h"
#include "app/Globals.h"
#include "catalogues/TfGrad.h"
#include "catalogues/TfKlinike.h"
#include "catalogues/TfLekar.h"
#include "clinical/TfPacijent.h"
#include "connection/TdmPodaci.h"
#include "framework/DbControls.h"
#include "framework/TfrmGrid.h"
#include "framework/TfrmLookUp.h"
#include "platform/core/Formatting.h"
#include "support/FrameworkDriver.h"
#include "support/ModalDriver.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace velmora;

namespace {

int currentId(data::Dataset *d)
{
    return int(d->fieldByName(QStringLiteral("ID"))->asInteger());
}

// A window whose native window is made before it shows, as the main window's
// is by its login, a child dialog that comes first.
class MainLike : public TcMain {
public:
    MainLike()
    {
        setObjectName(QStringLiteral("fMainLike"));
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Velmora"), this));
        resize(500, 320);
    }
};

} // namespace

class tst_WindowManager : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> m_db;

private slots:
    void initTestCase_data() { test::addBackendRows(); }
    void initTestCase()
    {
        format::applyProgramSettings();
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run on an X display, by with_window_manager.sh");
    }
    void init()
    {
        m_db = std::make_unique<test::TestDatabase>(test::currentBackend());
        db::Connection &c = m_db->connection();
        const QStringList places = {"Beograd", "Novi Sad", "Niš", "Kragujevac", "Subotica", "Čačak", "Šabac", "Užice"};
        for (int i = 0; i < places.size(); ++i)
            c.execute(QStringLiteral("insert into GRAD (ID, MESTO) values (?, ?)"), {i + 1, places[i]});
        const QStringList doctors = {"Dr Ana Ilić", "Dr Marko Petrović", "Dr Jelena Đorđević", "Dr Stefan Nikolić"};
        for (int i = 0; i < doctors.size(); ++i)
            c.execute(QStringLiteral("insert into LEKAR (ID, LEKAR) values (?, ?)"), {i + 1, doctors[i]});
        c.execute(QStringLiteral("insert into KLINIKE (ID, NAZIV_KLINIKE, GRAD, UPRAVNIK) values (1, N'Interna', 1, 3)"));
        m_db->makeCurrent();
        createDataModules();
    }
    void cleanup()
    {
        QVERIFY(test::allModalActionsRan());
        QVERIFY(!QApplication::activeModalWidget());
        destroyDataModules();
        m_db.reset();
    }

    void pickerOpensOnTheNamedRowAfterAnEarlierOpening()
    {
        // The places window, opened from the menu, sorted by name and closed:
        // its column layout is kept, and its sort ends with it.
        {
            auto places = createForm<TfGrad>();
            places->show();
            QVERIFY(QTest::qWaitForWindowActive(places.get()));
            QVERIFY(test::focusGrid(*places, places->frmMain));
            QHeaderView *header = places->frmMain->dbGrid->horizontalHeader();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
            QCOMPARE(places->frmMain->panelText(3), QStringLiteral("Sort: MESTO ASC"));
            places->close();
        }
        QVERIFY(QFile::exists(Globals.ProgramFolder + QStringLiteral("Tabele/fGrad_frmMain")));

        auto clinics = createForm<TfKlinike>();
        clinics->show();
        QVERIFY(QTest::qWaitForWindowActive(clinics.get()));
        QVERIFY(test::focusGrid(*clinics, clinics->frmMain));
        int opened = 0;
        int openedFromList = 0;
        QString sortShown;
        test::onNextModal([&](QWidget *dialog) {
            auto *d = qobject_cast<TfKlinikeDijalog *>(dialog);
            QVERIFY(QTest::qWaitForWindowActive(d));
            // The code 5, F2: the places open on 5, also once their grid has the focus.
            d->frmLookUp1->dbLookField->setFocus();
            d->frmLookUp1->dbLookField->selectAll();
            QTest::keyClicks(d->frmLookUp1->dbLookField, QStringLiteral("5"));
            test::onNextModal([&](QWidget *picker) {
                auto *places = qobject_cast<TfGrad *>(picker);
                QVERIFY(QTest::qWaitForWindowActive(places));
                QTRY_VERIFY(places->frmMain->dbGrid->hasFocus());
                QTest::qWait(200); // what the window manager and the focus do after showing
                opened = currentId(places->frmMain->dataset());
                sortShown = places->frmMain->panelText(3);
                QTest::keyClick(places->frmMain->dbGrid, Qt::Key_Escape); // chooses the current row
            });
            QTest::keyClick(d->frmLookUp1->dbLookField, Qt::Key_F2);
            QCOMPARE(d->frmLookUp1->dbLookField->text(), QStringLiteral("5"));
            // From the head's list box: the doctors open on the doctor shown.
            d->frmUpravnik->cbLookBox->setFocus();
            QTRY_VERIFY(d->frmUpravnik->cbLookBox->hasFocus());
            test::onNextModal([&](QWidget *picker) {
                auto *doctors = qobject_cast<TfLekar *>(picker);
                QVERIFY(QTest::qWaitForWindowActive(doctors));
                QTRY_VERIFY(doctors->frmMain->dbGrid->hasFocus());
                QTest::qWait(200);
                openedFromList = currentId(doctors->frmMain->dataset());
                QTest::keyClick(doctors->frmMain->dbGrid, Qt::Key_Escape);
            });
            QTest::keyClick(d->frmUpravnik->cbLookBox, Qt::Key_F2);
            d->btnOk->click();
        });
        clinics->aEdit->trigger();
        QCOMPARE(opened, 5);
        QCOMPARE(sortShown, QString()); // in the order of its key, as it opens
        QCOMPARE(openedFromList, 3);
        QCOMPARE(m_db->connection().selectValue(QStringLiteral("select GRAD from KLINIKE where ID = 1")).toInt(), 5);
        QCOMPARE(m_db->connection().selectValue(QStringLiteral("select UPRAVNIK from KLINIKE where ID = 1")).toInt(), 3);
    }

    void printMenuOpensBelowItsButton()
    {
        auto w = createForm<TfPacijent>();
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        auto *button = w->findChild<QPushButton *>(QStringLiteral("btnPrint"));
        QVERIFY(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(w->pmStampa->isVisible());
        // Its left edge at the button's left edge, its top at the button's bottom edge.
        QCOMPARE(w->pmStampa->geometry().topLeft(), button->mapToGlobal(QPoint(0, button->height())));
        // From the keyboard, Enter takes the first page at once.
        QCOMPARE(w->pmStampa->activeAction(), w->aStampaOtpusneListePrvaStrana);
        w->pmStampa->close();
    }

    void windowComesBackWhereItWasClosed()
    {
        if (test::currentBackend() != db::Backend::SQLite)
            QSKIP("no database in this one");
        Globalini::WriteIniString(QStringLiteral("fMainLike"), QStringLiteral("Gore"), QStringLiteral("120"));
        Globalini::WriteIniString(QStringLiteral("fMainLike"), QStringLiteral("Levo"), QStringLiteral("200"));
        for (int start = 0; start < 4; ++start) {
            MainLike w;
            QDialog login(&w); // the login's native window makes its parent's
            login.show();
            QVERIFY(QTest::qWaitForWindowExposed(&login));
            login.close();
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // Framed by the window manager: the title bar above the window's inside.
            QTRY_VERIFY(w.frameGeometry().height() > w.geometry().height());
            QTest::qWait(100);
            QCOMPARE(w.frameGeometry().topLeft(), QPoint(200, 120));
            QVERIFY(w.geometry().top() > 120);
            w.close();
            QCOMPARE(Globalini::ReadIniString(QStringLiteral("fMainLike"), QStringLiteral("Gore"), {}), QStringLiteral("120"));
        }
    }
};

VELMORA_TEST_MAIN(tst_WindowManager)
#include "tst_windowmanager.moc"

/*
 * Tests the server-initialisation dialog TfPitanjce as a modal window. Each test queues an action
 * with test::onNextModal before calling exec(), because exec() blocks until the dialog closes. The
 * queued action runs once the dialog is shown, and it drives the fields and buttons. After exec()
 * returns, the test checks serverName(), loginMode() and endsProgram(). init and cleanup keep the
 * tests apart by resetting the settings file and demanding that nothing queued or modal is left
 * behind.
 */
#include "app/Globalini.h"
#include "app/Globals.h"
#include "connection/TfPitanjce.h"
#include "support/ModalDriver.h"
#include "support/TestMain.h"

#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace velmora;

class tst_TfPitanjce : public QObject {
    Q_OBJECT

private:
    // Held for the whole test object; init points the program folder into it before every test.
    QTemporaryDir m_dir;

private slots:
    void init()
    {
        Globals.ProgramFolder = m_dir.path() + u'/';
        // Removing the settings file before each test means the geometry check in
        // cancelEndsTheProgram can pass only if that test's own close wrote it.
        QFile::remove(Globalini::mainSettingsPath());
    }
    void cleanup()
    {
        // A queued modal action that never ran means the dialog was not shown modally; an active
        // modal widget would leak into the next test.
        QVERIFY(test::allModalActionsRan());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void layoutAndTexts()
    {
        // show() without exec() is enough here: it lays the dialog out, so the fonts and x
        // positions compared below are real.
        TfPitanjce d;
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("Inicijalizacija servera"));
        QVERIFY(d.rbSql->isChecked());
        QCOMPARE(d.loginMode(), QStringLiteral("SQL"));
        const auto groups = d.findChildren<QGroupBox *>();
        // Exactly two group boxes, each with a bold title, while the field's text stays regular.
        QCOMPARE(groups.size(), 2);
        for (auto *group : groups)
            QVERIFY(group->font().bold());
        QVERIFY(d.btnOK->font().bold());
        QVERIFY(!d.edSerName->font().bold());
        QVERIFY(d.btnOK->x() < d.btnOdustani->x());
        // The title bar offers no close button.
        QVERIFY(!(d.windowFlags() & Qt::WindowCloseButtonHint));
    }

    void answers_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("nt");
        QTest::newRow("SQL") << "localhost" << false;
        QTest::newRow("NT") << "bolnica-srv:5433" << true;
        // Whitespace is not refused like an empty field: three spaces are accepted and come back
        // unchanged from serverName().
        QTest::newRow("spaces count as a name") << "   " << false;
    }

    void answers()
    {
        QFETCH(QString, server);
        QFETCH(bool, nt);
        TfPitanjce d;
        // Runs once exec() has shown the dialog; Enter in the field must move the focus on rather
        // than accept the dialog.
        test::onNextModal([&](QWidget *) {
            QTest::keyClicks(d.edSerName, server);
            // Enter moves from the field on, as in every window.
            QTest::keyClick(d.edSerName, Qt::Key_Return);
            QVERIFY(d.edSerName != QApplication::focusWidget());
            // Only the NT row clicks rbNT; the others keep the SQL default checked in
            // layoutAndTexts.
            if (nt)
                d.rbNT->click();
            d.btnOK->click();
        });
        d.exec();
        QVERIFY(!d.endsProgram());
        QCOMPARE(d.serverName(), server);
        QCOMPARE(d.loginMode(), nt ? QStringLiteral("NT") : QStringLiteral("SQL"));
    }

    // The embedded database is offered: Enter alone goes through to the login.
    void enterTakesTheOfferedServer()
    {
        TfPitanjce d;
        int enters = 0;
        test::onNextModal([&](QWidget *) {
            QCOMPARE(d.edSerName->text(), QStringLiteral("."));
            QCOMPARE(QApplication::focusWidget(), d.edSerName);
            // Presses Enter on whatever holds the focus until the dialog closes, capped at 5 so a
            // dialog that never closes cannot hang the test.
            while (d.isVisible() && enters < 5) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                ++enters;
            }
        });
        d.exec();
        QVERIFY(!d.endsProgram());
        QCOMPARE(d.serverName(), QStringLiteral("."));
        QCOMPARE(d.loginMode(), QStringLiteral("SQL"));
        QCOMPARE(enters, 3); // the field, the authentication, "OK"
    }

    void emptyNameIsRefused()
    {
        TfPitanjce d;
        d.edSerName->clear();
        QString message;
        // The outer action clicks OK on the empty field, which opens a message box. The inner
        // action, queued before that click, reads the text and dismisses the box. It then checks
        // that the dialog stayed open, types a name and clicks OK again so exec() returns.
        test::onNextModal([&](QWidget *) {
            test::onNextModal([&](QWidget *box) {
                message = test::messageText(box);
                QCOMPARE(box->windowTitle(), QStringLiteral("Velmora"));
                test::clickButton(box, QStringLiteral("U redu"));
                QVERIFY(d.isVisible());
                d.edSerName->setText(QStringLiteral("srv"));
                d.btnOK->click();
            });
            d.btnOK->click();
        });
        d.exec();
        QCOMPARE(message, QStringLiteral("Neispravan unos - ime servera je obavezno za unos"));
        // After the refusal and a valid retry, the dialog closes as an accepted answer, not as a
        // program-ending cancel.
        QVERIFY(!d.endsProgram());
    }

    void cancelEndsTheProgram_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Odustani") << false;
        QTest::newRow("Escape") << true;
    }

    void cancelEndsTheProgram()
    {
        QFETCH(bool, escape);
        TfPitanjce d;
        // Escape on the field and the Odustani button must both mark the program to end.
        test::onNextModal([&](QWidget *) {
            if (escape)
                QTest::keyClick(d.edSerName, Qt::Key_Escape);
            else
                d.btnOdustani->click();
        });
        d.exec();
        QVERIFY(d.endsProgram());
        // closed like every window: its geometry is kept
        QVERIFY(!Globalini::ReadIniString("fPitanjce", "Gore", {}).isEmpty());
    }
};

VELMORA_TEST_MAIN(tst_TfPitanjce)
#include "tst_tfpitanjce.moc"

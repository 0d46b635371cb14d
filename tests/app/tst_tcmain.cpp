/*
 * Tests the behaviour of TcMain windows through two small subclasses. The tests cover geometry
 * restored from and saved to a settings section named after the window's object name, the
 * maximised state kept under Status, the fallback onto a screen, centred placement, and the keys
 * Enter and Escape. Each test starts from a settings file in a temporary folder that init removes,
 * and writes a section with store when it needs stored values. It then shows a window and checks
 * both the widget and what closing wrote back. cleanup fails a test that left a queued modal
 * action unrun or a modal window open.
 */
#include "app/Globalini.h"
#include "app/Globals.h"
#include "app/TcMain.h"
#include "support/ModalDriver.h"
#include "support/TestMain.h"

#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyleOption>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace velmora;

// A TcMain with two line edits, a memo, a grid and a push button, whose object name picks the
// settings section the restore reads.
class Sample : public TcMain {
    Q_OBJECT
public:
    Sample()
    {
        setObjectName(QStringLiteral("fSample"));
        auto *layout = new QVBoxLayout(this);
        // The widgets are created, and so chained for focus, in this order; the Enter test relies
        // on second following first.
        for (QWidget *w : std::initializer_list<QWidget *>{first = new QLineEdit(this), second = new QLineEdit(this),
                                                           memo = new QPlainTextEdit(this), grid = new QTableView(this),
                                                           button = new QPushButton(QStringLiteral("&U redu"), this)})
            layout->addWidget(w);
        // A two-by-two model, owned by the grid, gives the grid cells to hold the focus and
        // receive Enter.
        grid->setModel(new QStandardItemModel(2, 2, grid));
        connect(button, &QPushButton::clicked, this, [this] { ++pressed; });
        // The designed geometry, which stays when the section is missing and whose size an edit
        // dialog keeps.
        setGeometry(100, 80, 400, 300);
    }
    QLineEdit *first, *second;
    QPlainTextEdit *memo;
    QTableView *grid;
    QPushButton *button;
    // Counts button clicks; Enter on the focused button must raise it to 1.
    int pressed = 0;
};

// An edit dialog in its own section: the tests expect its stored position restored but its stored
// size ignored.
class SampleDialog : public Sample {
    Q_OBJECT
public:
    SampleDialog() { setObjectName(QStringLiteral("fSampleDijalog")); }
    bool isEditDialog() const override { return true; }
};

class tst_TcMain : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object; init points the program folder into it.
    QTemporaryDir m_dir;
    // Writes all five keys as text, top under Gore and left under Levo, so a test can also store a
    // value that does not parse.
    static void store(const QString &section, int top, int left, int width, int height, const QString &status)
    {
        Globalini::WriteIniString(section, "Gore", QString::number(top));
        Globalini::WriteIniString(section, "Levo", QString::number(left));
        Globalini::WriteIniString(section, "Sirina", QString::number(width));
        Globalini::WriteIniString(section, "Visina", QString::number(height));
        Globalini::WriteIniString(section, "Status", status);
    }

private slots:
    void init()
    {
        Globals.ProgramFolder = m_dir.path() + u'/';
        QFile::remove(Globalini::mainSettingsPath());
    }
    void cleanup()
    {
        // A handler queued with onNextModal that never met a modal window, or a modal window still
        // open, fails the test that caused it.
        QVERIFY(test::allModalActionsRan());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void missingSettingsKeepTheDesignedGeometry()
    {
        Sample w;
        w.show();
        QCOMPARE(w.geometry(), QRect(100, 80, 400, 300));
        QVERIFY(!w.isMaximized());
    }

    void restoresAndSavesUnderTheComponentName()
    {
        // Stored left 60 and top 50 come back as pos() (60, 50), together with the size 500 by
        // 350.
        store("fSample", 50, 60, 500, 350, "1");
        {
            Sample w;
            w.show();
            QCOMPARE(w.pos(), QPoint(60, 50));
            QCOMPARE(w.size(), QSize(500, 350));
            w.move(70, 40);
            w.resize(520, 360);
            // The close writes the moved position and new size, which are read back after w is
            // destroyed.
            QTest::keyClick(w.first, Qt::Key_Escape); // closes, and saves
            QVERIFY(!w.isVisible());
        }
        QCOMPARE(Globalini::ReadIniString("fSample", "Gore", {}), QStringLiteral("40"));
        QCOMPARE(Globalini::ReadIniString("fSample", "Levo", {}), QStringLiteral("70"));
        QCOMPARE(Globalini::ReadIniString("fSample", "Sirina", {}), QStringLiteral("520"));
        QCOMPARE(Globalini::ReadIniString("fSample", "Visina", {}), QStringLiteral("360"));
        QCOMPARE(Globalini::ReadIniInteger("fSample", "Status", 0), 1);
    }

    void placementHoldsOverManyStarts_data()
    {
        QTest::addColumn<bool>("createdEarly");
        QTest::newRow("window made as it shows") << false;
        // The main window's native window exists before it shows: its login,
        // a child dialog, came first.
        QTest::newRow("window made before it shows") << true;
    }

    void placementHoldsOverManyStarts()
    {
        QFETCH(bool, createdEarly);
        store("fSample", 80, 120, 400, 300, "1");
        // Four starts in a row: if a show or a close shifted the window, the stored top and left
        // would drift from 80 and 120 by the second start.
        for (int start = 0; start < 4; ++start) {
            Sample w;
            // Creates the native window before show, so the restore meets a window that already
            // exists.
            if (createdEarly)
                w.winId();
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QCOMPARE(w.frameGeometry().topLeft(), QPoint(120, 80)); // the frame where it was closed
            w.close();
            QCOMPARE(Globalini::ReadIniString("fSample", "Gore", {}), QStringLiteral("80"));
            QCOMPARE(Globalini::ReadIniString("fSample", "Levo", {}), QStringLiteral("120"));
        }
    }

    void positionOffEveryScreenComesBack()
    {
        // The title bar above or beside every screen: the window comes back onto one.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Three stored top-left points: above the top edge, right of the right edge, and left of
        // and below the screen.
        for (const QPoint stored : {QPoint(screen.left() + 50, screen.top() - 40), QPoint(screen.right() + 500, screen.top() + 50),
                                    QPoint(screen.left() - 900, screen.bottom() + 300)}) {
            store("fSample", stored.y(), stored.x(), 400, 300, "1");
            Sample w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            const QRect frame = w.frameGeometry();
            // The top-left corner and the point half a width left of the top-right corner must
            // both lie on the available area, so at least the left half of the title bar can be
            // grabbed.
            QVERIFY2(screen.contains(frame.topLeft()) && screen.contains(frame.topRight() - QPoint(frame.width() / 2, 0)),
                     qPrintable(QStringLiteral("%1,%2").arg(frame.left()).arg(frame.top())));
            w.close();
        }
    }

    void status_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("maximised");
        // Only "1", and a value read as 1, give a normal window; any other number maximises it.
        QTest::newRow("1 normal") << "1" << false;
        QTest::newRow("2 maximised") << "2" << true;
        QTest::newRow("0 maximised") << "0" << true;
        QTest::newRow("3 maximised") << "3" << true;
        QTest::newRow("abc reads as 1") << "abc" << false;
    }

    void status()
    {
        QFETCH(QString, status);
        QFETCH(bool, maximised);
        store("fSample", 10, 10, 300, 200, status);
        Sample w;
        w.show();
        QCOMPARE(w.isMaximized(), maximised);
        w.close();
        // Closing normalises the key: a stored "0", "2" or "3" is written back as 2, and "1" or
        // "abc" as 1.
        QCOMPARE(Globalini::ReadIniInteger("fSample", "Status", 0), maximised ? 2 : 1);
    }

    void editDialogKeepsItsDesignedSize()
    {
        store("fSampleDijalog", 30, 40, 900, 700, "1");
        SampleDialog d;
        d.show();
        QCOMPARE(d.pos(), QPoint(40, 30));
        // Position 40, 30 is restored, yet the size stays the designed 400 by 300, not the stored
        // 900 by 700.
        QCOMPARE(d.size(), QSize(400, 300));
        d.close();
        // The section still holds the size it closed with.
        QCOMPARE(Globalini::ReadIniString("fSampleDijalog", "Sirina", {}), QStringLiteral("400"));
    }

    void centredWindowsIgnoreTheStoredPosition()
    {
        store("fSample", 5, 5, 300, 200, "1");
        Sample w;
        w.setPlacement(TcMain::Placement::ScreenCentre);
        w.show();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(qAbs(w.frameGeometry().center().x() - area.center().x()) <= 1);
        QVERIFY(qAbs(w.frameGeometry().center().y() - area.center().y()) <= 1);
    }

    void badTopFailsTheShowButShowsTheWindow()
    {
        // A top that does not parse and a width that does; left and height are left unset.
        Globalini::WriteIniString("fSample", "Gore", "abc");
        Globalini::WriteIniString("fSample", "Sirina", "640");
        QString reported;
        // The failure comes as a modal message; the handler records its text and closes it so show
        // can return.
        test::onNextModal([&](QWidget *dialog) {
            reported = test::messageText(dialog);
            dialog->close();
        });
        Sample w;
        w.show();
        QCOMPARE(reported, QStringLiteral("Tekst : \n'abc' nije ispravna celobrojna vrednost\n\nObjekat : Sample\n\n"
                                          "Proverite sve neophodne operacije u programu."));
        QVERIFY(w.isVisible());
        // The width stayed 400, not the stored 640, so the top is read before the width and its
        // failure ends the restore.
        QCOMPARE(w.width(), 400); // the restore stopped at the failure
    }

    void enterMovesToTheNextControl()
    {
        Sample w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.first->setFocus();
        // Before Enter the focus change is not marked as a keyboard one; after Enter the new focus
        // widget's style option carries the keyboard flag.
        QVERIFY(!w.testAttribute(Qt::WA_KeyboardFocusChange));
        QTest::keyClick(w.first, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.second);
        // As after Tab, the style draws the focus frame of check boxes and buttons.
        QStyleOption option;
        option.initFrom(w.second);
        QVERIFY(option.state & QStyle::State_KeyboardFocusChange);
        // A memo and a grid keep Enter.
        w.memo->setFocus();
        QTest::keyClick(w.memo, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.memo);
        // Enter typed a line break into the memo instead of moving on.
        QCOMPARE(w.memo->toPlainText(), QStringLiteral("\n"));
        w.grid->setFocus();
        QTest::keyClick(w.grid, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.grid);
        // A focused push button is pressed.
        w.button->setFocus();
        QTest::keyClick(w.button, Qt::Key_Return);
        QCOMPARE(w.pressed, 1);
        QVERIFY(w.isVisible());
    }

    void escapeClosesEvenWithUnsavedText()
    {
        Sample w;
        w.show();
        w.first->setText(QStringLiteral("nesačuvano"));
        const int top = w.y();
        // The window closes without asking despite the edited text, with a Rejected result, and
        // still saves its current top.
        QTest::keyClick(w.first, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QCOMPARE(Globalini::ReadIniString("fSample", "Gore", {}), QString::number(top));
    }

    void programFont()
    {
        Sample w;
        // Checked right after construction, before show, so the program font is already set by
        // then.
        QCOMPARE(w.font().pixelSize(), 11);
        QCOMPARE(w.font().family(), QStringLiteral("Tahoma"));
    }
};

VELMORA_TEST_MAIN(tst_TcMain)
#include "tst_tcmain.moc"

/*
 * Builds the About box. It shows the program's name and version, a selectable list of the folders
 * it uses, a help button and a close button. foldersText builds the folder lines as plain text,
 * and the constructor turns that text into rich text for the label.
 */
#include "TfOProgramu.h"

#include "Globals.h"
#include "HelpViewer.h"
#include "ProgramFolders.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TfOProgramu::TfOProgramu(QWidget *parent)
    : TcMain(parent)
{
    setObjectName(QStringLiteral("fOProgramu"));
    setWindowTitle(QStringLiteral("O programu"));
    // Per TcMain, the box is centred on the desktop after its settings are restored, so any stored
    // position has no effect.
    setPlacement(Placement::DesktopCentre);

    auto *layout = new QVBoxLayout(this);
    // With SetFixedSize the box always takes its contents' size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *title = new QLabel(QStringLiteral("<b>%1 %2</b><br>Evidencija pacijenata bolničkog odeljenja")
                                 .arg(QApplication::applicationName(), QApplication::applicationVersion()),
                             this);
    layout->addWidget(title);
    // The text is escaped before each newline becomes "<br>". A path containing "&" or "<" then
    // shows literally, and only the inserted breaks act as markup.
    lblFolders = new QLabel(foldersText().toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")), this);
    lblFolders->setObjectName(QStringLiteral("lblFolders"));
    lblFolders->setTextFormat(Qt::RichText);
    lblFolders->setTextInteractionFlags(Qt::TextSelectableByMouse); // paths to copy into a file manager
    layout->addWidget(lblFolders);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnUputstvo = new QPushButton(QStringLiteral("&Uputstvo"), this);
    btnUputstvo->setObjectName(QStringLiteral("btnUputstvo"));
    // Only Zatvori may act as the default button, so Enter never opens the help by accident.
    btnUputstvo->setAutoDefault(false);
    btnZatvori = new QPushButton(QStringLiteral("&Zatvori"), this);
    btnZatvori->setObjectName(QStringLiteral("btnZatvori"));
    buttons->addWidget(btnUputstvo);
    buttons->addWidget(btnZatvori);
    layout->addLayout(buttons);
    connect(btnUputstvo, &QPushButton::clicked, this, [this] { HelpViewer::showTopic(QStringLiteral("Dobro"), this); });
    connect(btnZatvori, &QPushButton::clicked, this, &QDialog::accept);
    // Close starts with focus, so one key press dismisses the box.
    btnZatvori->setFocus();
}

// Returns three lines separated by "\n": the settings folder, the database folder and the program
// folder. Each path uses the platform's native separators.
QString TfOProgramu::foldersText()
{
    const auto shown = [](const QString &folder) { return QDir::toNativeSeparators(folder); };
    const QString shared = ProgramFolders::sharedDatabaseFolder();
    QString databases = QStringLiteral("Baze podataka na ovom računaru (server „.“): ") + shown(ProgramFolders::databaseFolder());
    // The note about the shared folder is added only when sharedDatabaseFolder returns a non-empty
    // path.
    if (!shared.isEmpty())
        databases += QStringLiteral(" (zajednička fascikla, ključ FASCIKLA_BAZA)");
    return QStringLiteral("Podešavanja: ") + shown(ProgramFolders::settingsFolder()) + u'\n' + databases + u'\n'
           + QStringLiteral("Uputstvo, obrasci za štampu i slike: ") + shown(Globals.ProgramFolder);
}

} // namespace velmora

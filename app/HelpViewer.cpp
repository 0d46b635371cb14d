/*
 * Finds and shows help pages. A topic names an HTML file in the help folder, optionally followed
 * by '#' and a section. showTopic() checks that the file exists, then opens it in a modal TfPomoc
 * window with the section as the URL fragment. The help folder is the one given to
 * setHelpFolder(), or else Help/ under Globals.ProgramFolder.
 */
#include "HelpViewer.h"

#include "Globals.h"
#include "TcMain.h"
#include "YUDlg.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora::HelpViewer {
namespace {

// Holds the folder set by setHelpFolder(); while it is empty, helpFolder() uses the default.
QString &folder()
{
    static QString f;
    return f;
}

// The help window: a browser over the help pages, with the common window
// behaviour (Escape closes, geometry kept under "fPomoc").
class TfPomoc : public TcMain {
public:
    explicit TfPomoc(QWidget *parent)
        : TcMain(parent)
    {
        setObjectName(QStringLiteral("fPomoc"));
        setWindowTitle(QStringLiteral("Velmora - Uputstvo"));
        resize(720, 560);
        auto *layout = new QVBoxLayout(this);
        m_browser = new QTextBrowser(this);
        m_browser->setObjectName(QStringLiteral("Browser"));
        // Links are followed inside the browser and are not handed to the system.
        m_browser->setOpenExternalLinks(false);
        layout->addWidget(m_browser);
        auto *close = new QPushButton(QStringLiteral("&Zatvori"), this);
        connect(close, &QPushButton::clicked, this, &QDialog::accept);
        layout->addWidget(close, 0, Qt::AlignRight);
    }
    void open(const QString &path, const QString &section)
    {
        // The page's own folder is the search path, so its relative images and links resolve.
        m_browser->setSearchPaths({QFileInfo(path).absolutePath()});
        QUrl url = QUrl::fromLocalFile(path);
        if (!section.isEmpty())
            url.setFragment(section);
        m_browser->setSource(url);
    }
    // The fragment of the current page, empty when it was opened without a section.
    QString shownSection() const { return m_browser->source().fragment(); }

private:
    QTextBrowser *m_browser;
};

} // namespace

void setHelpFolder(const QString &f)
{
    // Adds a trailing slash to a non-empty folder, e.g. "/opt/help" becomes "/opt/help/". An empty
    // folder brings back the default.
    folder() = f.isEmpty() || f.endsWith(u'/') ? f : f + u'/';
}

QString helpFolder()
{
    return folder().isEmpty() ? Globals.ProgramFolder + QStringLiteral("Help/") : folder();
}

QString topicPath(const QString &topic)
{
    // Only the part before '#' names the file: "Katalozi#fGrad" gives Help/Katalozi.html.
    return helpFolder() + topic.section(u'#', 0, 0) + QStringLiteral(".html");
}

void showTopic(const QString &topic, QWidget *parent)
{
    const QString path = topicPath(topic);
    if (!QFileInfo::exists(path)) {
        MessageDialog(QStringLiteral("Datoteka pomoći ne postoji:\r%1").arg(path), mtError, mbOK);
        return;
    }
    // Without a parent the active window is used; when there is none, the help window is
    // top-level.
    TfPomoc window(parent ? parent : QApplication::activeWindow());
    // Everything after the first '#' is the section, and it is empty when there is no '#'.
    window.open(path, topic.section(u'#', 1));
    window.exec();
}

void showContext(int helpContext, QWidget *parent)
{
    Q_UNUSED(helpContext); // every context the program uses is the contents
    showTopic(QStringLiteral("Dobro"), parent);
}

} // namespace velmora::HelpViewer

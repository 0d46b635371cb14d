/*
 * Prepares a report and shows it in a modal, maximized print preview that also offers a "save as
 * PDF" action. showPrintPreview builds the prepared document once, and both the preview's painting
 * and savePdf read it by reference. That reference stays valid only because exec() blocks until
 * the dialog closes. WaitCursor shows the hourglass during the slow steps and restores the cursor
 * even when a step throws.
 */
#include "PrintPreview.h"

#include "app/ErrorHandler.h"
#include "platform/report/Report.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QToolBar>

namespace velmora {
namespace {

// Shows the hourglass until the scope ends.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Preparing can take a while, so the hourglass is shown until the prepared document is returned or
// an exception leaves.
std::unique_ptr<report::PreparedReport> prepared(const report::Report &report)
{
    const WaitCursor wait;
    return report.prepare();
}

} // namespace

void showPrintPreview(const report::Report &report, QWidget *parent)
{
    const std::unique_ptr<report::PreparedReport> prepared = velmora::prepared(report);
    // The lambdas below capture this reference, so prepared must outlive preview.exec(), which it
    // does as a local of this function.
    const report::PreparedReport &document = *prepared;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(report::Report::pageLayout());
    printer.setDocName(document.title());
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("fPregled"));
    preview.setWindowTitle(document.title());
    // The preview can ask to repaint more than once, for example after a page setup change, and
    // each request prints the same prepared document again.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     guarded(&preview, [&document](QPrinter *device) { document.print(device); }));

    auto *aSavePdf = new QAction(QIcon::fromTheme(QStringLiteral("document-save-as")), QStringLiteral("Sačuvaj kao PDF..."), &preview);
    aSavePdf->setObjectName(QStringLiteral("aSacuvajPdf"));
    aSavePdf->setShortcut(QKeySequence::Save);
    QObject::connect(aSavePdf, &QAction::triggered, &preview, guarded(&preview, [&document, &preview] { savePdf(document, &preview); }));
    // The action goes on the preview's own toolbar when one is found; otherwise it is added to the
    // dialog so that its Save shortcut still works.
    if (QToolBar *toolBar = preview.findChild<QToolBar *>()) {
        toolBar->addSeparator();
        toolBar->addAction(aSavePdf);
    } else {
        preview.addAction(aSavePdf);
    }
    preview.setWindowState(Qt::WindowMaximized);
    preview.exec();
}

bool savePdf(const report::PreparedReport &document, QWidget *parent)
{
    // Falls back to the home folder when no Documents location is reported or it is not an
    // existing directory.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QString suggested = QDir(folder).filePath(document.title() + QStringLiteral(".pdf"));
    QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Sačuvaj kao PDF"), suggested, QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return false;
    // For example, "Pismo" becomes "Pismo.pdf", while "Pismo.PDF" is kept as typed.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    const WaitCursor wait;
    document.exportPdf(path);
    return true;
}

} // namespace velmora

#pragma once

class QWidget;

namespace velmora {

namespace report {
class PreparedReport;
class Report;
}

// The report, prepared afresh, in a print preview, modal: from there the user
// prints it (the print dialog offers a PDF file when no printer is installed)
// or saves it as a PDF ("Sačuvaj kao PDF...").
void showPrintPreview(const report::Report &report, QWidget *parent);

// Asks for a file name and saves the document there as a PDF; false when the
// user cancels.
bool savePdf(const report::PreparedReport &document, QWidget *parent);

} // namespace velmora

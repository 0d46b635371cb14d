#pragma once

#include <QString>

namespace velmora {

class TfrmGrid;

// What a grid shows, in its current order and filter, as an .xlsx workbook
// with the one sheet "Ruzudor": the column titles, then a row per record,
// integer and decimal fields as numbers, flags as booleans, dates as date
// cells and everything else as text-formatted cells. The workbook is then
// shown with the desktop's application for spreadsheets (xdg-open); where
// nothing could show it, a message says where the file is. Any failure shows
// "Doslo je do greske: " and the reason. Returns the file written, or empty.
QString ExportGridToExcel(TfrmGrid *grid);

// The workbook alone, at a path of the caller's (the export's first half).
void WriteGridWorkbook(TfrmGrid *grid, const QString &path);

} // namespace velmora

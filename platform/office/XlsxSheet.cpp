/*
 * Writes a one-sheet .xlsx workbook through libxlsxwriter, which keeps the workbook in memory
 * until close() writes it out. The constructor creates the worksheet and three cell formats: text,
 * date, and date with time. Each write method hands one cell to the worksheet and passes the
 * library's status to check(), which turns any error into XlsxError. The write methods belong
 * before close(), which also clears the workbook pointer so that the destructor closes it only
 * when close() was never called.
 */
#include "XlsxSheet.h"

#include <xlsxwriter.h>

namespace velmora::office {

XlsxSheet::XlsxSheet(const QString &path, const QString &sheetName)
    : m_path(path)
{
    // The path goes to the library as UTF-8 bytes.
    m_workbook = workbook_new(path.toUtf8().constData());
    if (!m_workbook)
        throw XlsxError(QStringLiteral("datoteka %1 se ne može napraviti").arg(path).toStdString());
    m_sheet = workbook_add_worksheet(m_workbook, sheetName.toUtf8().constData());
    m_text = workbook_add_format(m_workbook);
    m_date = workbook_add_format(m_workbook);
    m_dateTime = workbook_add_format(m_workbook);
    if (!m_sheet || !m_text || !m_date || !m_dateTime)
        throw XlsxError("radni list se ne može napraviti");
    // "@" is the spreadsheet text format, so whatever a user later types into these cells stays
    // text.
    format_set_num_format(m_text, "@");
    format_set_num_format(m_date, "dd.mm.yyyy");
    format_set_num_format(m_dateTime, "dd.mm.yyyy hh:mm:ss");
}

XlsxSheet::~XlsxSheet()
{
    if (m_workbook)
        workbook_close(m_workbook); // a failure here was already reported by close()
}

// Takes a plain int so callers can pass the library's status directly; `what` names the kind of
// cell, giving messages such as "broj: " followed by the library's reason.
void XlsxSheet::check(int error, const char *what) const
{
    if (error != LXW_NO_ERROR)
        throw XlsxError(QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLatin1(lxw_strerror(lxw_error(error)))).toStdString());
}

void XlsxSheet::writeNumber(int row, int column, double value)
{
    check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, nullptr), "broj");
}

void XlsxSheet::writeBoolean(int row, int column, bool value)
{
    check(worksheet_write_boolean(m_sheet, lxw_row_t(row), lxw_col_t(column), value ? 1 : 0, nullptr), "logička vrednost");
}

bool XlsxSheet::writeDateTime(int row, int column, const QDateTime &value)
{
    const QDate date = value.date();
    const QTime time = value.time();
    if (!date.isValid() || date.year() < 1900 || date.year() > 9999)
        return false;
    // Milliseconds become fractions of a second: 14:05:30.250 gives second 30.25.
    lxw_datetime cell{date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second() + time.msec() / 1000.0};
    // Exactly midnight uses the date-only format; any other time, even 00:00:00.001, uses the
    // format with the time.
    check(worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &cell, time == QTime(0, 0) ? m_date : m_dateTime),
          "datum");
    return true;
}

void XlsxSheet::writeText(int row, int column, const QString &text)
{
    check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), text.toUtf8().constData(), m_text), "tekst");
}

void XlsxSheet::writeEmptyText(int row, int column)
{
    check(worksheet_write_blank(m_sheet, lxw_row_t(row), lxw_col_t(column), m_text), "prazna ćelija");
}

void XlsxSheet::setColumnWidth(int column, double characters)
{
    // Giving the column as both first and last sets the width of that one column, measured in
    // characters.
    worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column), characters, nullptr);
}

void XlsxSheet::close()
{
    // The pointer is cleared before the status is checked, so the destructor never closes the
    // workbook a second time, even when this throws.
    const lxw_error error = workbook_close(m_workbook);
    m_workbook = nullptr;
    if (error != LXW_NO_ERROR)
        throw XlsxError(QStringLiteral("%1: %2").arg(m_path, QString::fromLatin1(lxw_strerror(error))).toStdString());
}

} // namespace velmora::office

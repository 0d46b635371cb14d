#pragma once

#include <QImage>
#include <QList>
#include <QMap>
#include <QPageLayout>
#include <QString>
#include <QVariant>

#include <memory>
#include <stdexcept>

class QPagedPaintDevice;
class QPainter;
class QTextDocument;

namespace velmora::data {
class Dataset;
}

namespace velmora::report {

// A template that cannot be read or rendered, a PDF that cannot be written.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString &message);
};

// One row of a data source: values by field name. A value may be a list of
// rows itself (a QVariantList of QVariantMap), a section within the row.
using Row = QVariantMap;
using Rows = QList<Row>;

// Every row of a dataset, in its current order, by the names of its result
// columns; the dataset's current row does not move.
Rows rowsOf(const data::Dataset &dataset);

class PreparedReport;

// A report template, a file that the hospital edits: HTML laid out on A4
// pages, with Mustache tags that the data fills.
//
// - {{#source}} ... {{/source}} repeats once per row of a data source that
//   the program binds by name; {{FIELD}} inside prints a field of the row.
//   Each row also has {{_broj}} (its number from 1), {{#_prvi}} and
//   {{#_poslednji}} (true on its first and last row); {{#source_po3}} goes
//   through the same rows three to a line, each line's rows in {{#_kolone}}.
// - A field that is empty is false: {{#FIELD}} ... {{/FIELD}} prints only
//   when it has a value, {{^FIELD}} ... {{/FIELD}} only when it has none.
// - <meta name="mDirektor" content="..."> declares a text object, printed
//   with {{mDirektor}}: the program may give it a text by name, otherwise
//   the content prints.
// - {{_datum}} and {{_godina}} are the date and the year of printing.
// - Names are case-insensitive. Values print as the program formats them
//   (dates dd.MM.yyyy), trimmed, with HTML characters escaped.
// - Lengths inside tags may be written in millimetres ("42mm"), and letter
//   spacing in points; <img src> is a file beside the template.
class Report {
public:
    Report();
    ~Report();
    Report(Report &&) noexcept;
    Report &operator=(Report &&) noexcept;

    // Reads the template file (UTF-8); throws ReportError when it cannot be
    // read or its tags do not pair.
    void load(const QString &path);
    // The template's text itself, with pictures in folder.
    void setTemplate(const QString &text, const QString &folder);
    const QString &fileName() const { return m_fileName; }

    // The text objects the template declares, in upper case.
    QStringList textObjects() const { return m_texts.keys(); }
    QString text(const QString &object) const { return m_texts.value(object.toUpper()); }
    void setText(const QString &object, const QString &text) { m_texts.insert(object.toUpper(), text); }

    void setDataSource(const QString &name, const Rows &rows) { m_sources.insert(name.toUpper(), rows); }
    Rows dataSource(const QString &name) const { return m_sources.value(name.toUpper()); }

    // The template filled with the data and the texts.
    QString html() const;
    // Laid out afresh: the pages as they print.
    std::unique_ptr<PreparedReport> prepare() const;

    // A4 portrait, 10 mm margins.
    static QPageLayout pageLayout();

private:
    QString m_fileName;
    QString m_folder;
    QString m_template; // names in upper case
    QMap<QString, QString> m_texts;
    QMap<QString, Rows> m_sources;
};

// The document laid out on its pages, ready to print any number of times.
class PreparedReport {
public:
    ~PreparedReport();

    int pageCount() const;
    // The template's <title>.
    QString title() const;
    const QTextDocument &document() const { return *m_document; }

    // Prints every page, or the pages the device asks for, at their size on
    // paper, on A4 with 10 mm margins.
    void print(QPagedPaintDevice *device) const;
    // Throws ReportError when the file cannot be written.
    void exportPdf(const QString &path) const;

private:
    friend class Report;
    PreparedReport();
    void paintPage(QPainter &painter, int page, double scaleX, double scaleY) const;

    QImage m_layoutDevice; // the resolution the document is laid out at
    std::unique_ptr<QTextDocument> m_document;
};

} // namespace velmora::report

#include "Report.h"

#include "TemplateText.h"
#include "platform/core/Formatting.h"
#include "platform/dataset/Dataset.h"

#include <kainjow/mustache.hpp>

#include <QAbstractTextDocumentLayout>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace velmora::report {
namespace {

namespace mu = kainjow::mustache;

constexpr double kMillimetresPerInch = 25.4;
// The resolution documents are laid out at, 1200 dots per inch: Qt rounds the
// places of tables to whole pixels of the layout.
constexpr int kLayoutDotsPerMetre = 47244;
constexpr int kPdfResolution = 1200;

std::string utf8(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// As Mustache's own, with an apostrophe that every HTML reader knows.
std::string escapeHtml(const std::string &text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

QString printedText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime: return format::dateToText(value.toDateTime().date());
    case QMetaType::QDate: return format::dateToText(value.toDate());
    case QMetaType::Double:
    case QMetaType::Float: return format::numberToText(value.toDouble());
    default: return value.toString().trimmed();
    }
}

mu::data rowsData(const Rows &rows);

// An empty value is false, so that a section over it prints nothing.
mu::data valueData(const QVariant &value)
{
    if (value.typeId() == QMetaType::QVariantList) {
        Rows rows;
        for (const QVariant &row : value.toList())
            rows << row.toMap();
        return rowsData(rows);
    }
    if (value.typeId() == QMetaType::Bool)
        return mu::data(value.toBool());
    const QString text = value.isValid() ? printedText(value) : QString();
    return text.isEmpty() ? mu::data(false) : mu::data(utf8(text));
}

mu::data rowsData(const Rows &rows)
{
    mu::data list(mu::data::type::list);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        mu::data row(mu::data::type::object);
        for (auto it = rows[i].cbegin(); it != rows[i].cend(); ++it)
            row.set(utf8(it.key().toUpper()), valueData(it.value()));
        row.set("_BROJ", std::to_string(i + 1));
        row.set("_PRVI", mu::data(i == 0));
        row.set("_POSLEDNJI", mu::data(i == rows.size() - 1));
        list.push_back(row);
    }
    return list;
}

Rows inLines(const Rows &rows, int perLine)
{
    Rows lines;
    for (qsizetype first = 0; first < rows.size(); first += perLine) {
        QVariantList line;
        for (qsizetype i = first; i < qMin(first + perLine, rows.size()); ++i)
            line << rows[i];
        lines << Row{{QStringLiteral("_KOLONE"), line}};
    }
    return lines;
}

mu::mustache compiled(const QString &text, const QString &fileName)
{
    mu::mustache compiled(utf8(text));
    compiled.set_custom_escape(escapeHtml);
    if (!compiled.is_valid())
        throw ReportError(QStringLiteral("Šablon %1 nije ispravan: %2").arg(fileName, fromUtf8(compiled.error_message())));
    return compiled;
}

QTextDocument *newDocument(QImage &layoutDevice)
{
    auto *document = new QTextDocument;
    document->documentLayout()->setPaintDevice(&layoutDevice);
    document->setUseDesignMetrics(true);
    document->setDocumentMargin(0);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(10);
    document->setDefaultFont(font);
    return document;
}

// The resolution that Qt's HTML layout measures CSS pixels against: the
// screen's, whatever the device the document is laid out for.
int cssResolution()
{
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(10000);
    device.setDotsPerMeterY(10000);
    std::unique_ptr<QTextDocument> probe(newDocument(device));
    probe->setHtml(QStringLiteral("<p style=\"margin: 0\">x</p><p style=\"margin: 1000px 0 0 0\">x</p>"));
    const QAbstractTextDocumentLayout *layout = probe->documentLayout();
    const QRectF first = layout->blockBoundingRect(probe->firstBlock());
    const QRectF second = layout->blockBoundingRect(probe->firstBlock().next());
    return qRound(1000.0 * device.logicalDpiY() / (second.top() - first.bottom()));
}

// How many device pixels one unit of absolute letter spacing adds after a
// character, laid out as the document is.
double devicePixelsPerSpacingUnit(QImage &layoutDevice)
{
    const auto width = [&layoutDevice](double spacing) {
        std::unique_ptr<QTextDocument> probe(newDocument(layoutDevice));
        QTextCharFormat format;
        format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        format.setFontLetterSpacing(spacing);
        QTextCursor(probe.get()).insertText(QStringLiteral("MMMMMMMMMM"), format);
        probe->documentLayout()->documentSize();
        return probe->firstBlock().layout()->lineAt(0).naturalTextWidth();
    };
    return (width(100) - width(0)) / 1000.0;
}

// Qt scales the HTML's lengths from CSS pixels to the pixels of the layout,
// except a paragraph's margins across and its first line's indent, and it
// keeps letter spacing in a unit of its own: those are scaled here, so that
// every length measures on paper what the template says.
void scaleUnscaledLengths(QTextDocument &document, double devicePixelsPerCss, double devicePixelsPerSpacingUnit)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        if (format.leftMargin() == 0 && format.rightMargin() == 0 && format.textIndent() == 0)
            continue;
        format.setLeftMargin(format.leftMargin() * devicePixelsPerCss);
        format.setRightMargin(format.rightMargin() * devicePixelsPerCss);
        format.setTextIndent(format.textIndent() * devicePixelsPerCss);
        QTextCursor(block).setBlockFormat(format);
    }

    struct Run {
        int position;
        int length;
        double spacing;
    };
    QList<Run> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.fontLetterSpacingType() == QFont::AbsoluteSpacing && format.fontLetterSpacing() != 0)
                runs.append({fragment.position(), fragment.length(), format.fontLetterSpacing()});
        }
    }
    for (const Run &run : runs) {
        QTextCursor cursor(&document);
        cursor.setPosition(run.position);
        cursor.setPosition(run.position + run.length, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        format.setFontLetterSpacing(run.spacing * devicePixelsPerCss / devicePixelsPerSpacingUnit);
        cursor.mergeCharFormat(format);
    }
}

// QTextLayout::draw also draws the last line above its clip, so a paragraph
// that runs on over a page end would stand a second time, unseen above the
// margin, at the top of the next page, and twice in the file's text. Such a
// paragraph is split in two where the page ends.
bool splitFirstParagraphAtAPageEnd(QTextDocument &document)
{
    const qreal pageHeight = document.pageSize().height();
    const auto page = [pageHeight](qreal y) { return int(std::floor((y + 0.01) / pageHeight)); };
    document.documentLayout()->documentSize(); // lays out every block
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (layout->lineCount() < 2)
            continue;
        const qreal top = document.documentLayout()->blockBoundingRect(block).top() - layout->lineAt(0).y();
        for (int line = 1; line < layout->lineCount(); ++line) {
            if (page(top + layout->lineAt(line).y()) == page(top + layout->lineAt(line - 1).y()))
                continue;
            QTextBlockFormat before = block.blockFormat();
            QTextBlockFormat after = before;
            before.setBottomMargin(0);
            after.setTopMargin(0);
            after.setTextIndent(0); // it goes on, it does not begin
            QTextCursor cursor(block);
            cursor.setBlockFormat(before);
            cursor.setPosition(block.position() + layout->lineAt(line).textStart());
            cursor.insertBlock(after, cursor.charFormat());
            return true;
        }
    }
    return false;
}

void splitParagraphsAtPageEnds(QTextDocument &document)
{
    // Laid out afresh as a whole after each split: after a change inside a
    // table Qt lays out only part of what follows.
    for (int split = 0; split < 1000 && splitFirstParagraphAtAPageEnd(document); ++split)
        document.markContentsDirty(0, document.characterCount());
}

} // namespace

ReportError::ReportError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

Rows rowsOf(const data::Dataset &dataset)
{
    Rows rows;
    if (!dataset.active())
        return rows;
    for (int position = 0; position < dataset.recordCount(); ++position) {
        Row row;
        for (int column = 0; column < dataset.columnCount(); ++column) {
            const QString name = dataset.columnInfo(column).name.toUpper();
            if (!row.contains(name)) // the first of two equal names, as fields are found
                row.insert(name, dataset.valueAt(position, column));
        }
        rows << row;
    }
    return rows;
}

Report::Report() = default;
Report::~Report() = default;
Report::Report(Report &&) noexcept = default;
Report &Report::operator=(Report &&) noexcept = default;

void Report::load(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        throw ReportError(QStringLiteral("Ne postoji fajl: ") + path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Fajl %1 se ne može pročitati: %2").arg(path, file.errorString()));
    m_fileName = path;
    setTemplate(QString::fromUtf8(file.readAll()), QFileInfo(path).absolutePath());
}

void Report::setTemplate(const QString &text, const QString &folder)
{
    const QString upper = templatetext::upperCaseNames(text);
    compiled(upper, m_fileName);
    m_template = upper;
    m_folder = folder;
    m_texts = templatetext::textObjects(text);
}

QString Report::html() const
{
    mu::mustache renderer = compiled(m_template, m_fileName);
    mu::data root(mu::data::type::object);
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it)
        root.set(utf8(it.key()), valueData(it.value()));
    for (auto it = m_sources.cbegin(); it != m_sources.cend(); ++it)
        root.set(utf8(it.key()), rowsData(it.value()));
    // A source in lines of N, where the template asks for one.
    static const QRegularExpression inLinesName(QStringLiteral("^(.+)_PO(\\d+)$"));
    for (const QString &name : templatetext::tagNames(m_template)) {
        const QRegularExpressionMatch m = inLinesName.match(name);
        if (m.hasMatch() && m_sources.contains(m.captured(1)) && m.captured(2).toInt() > 0)
            root.set(utf8(name), rowsData(inLines(m_sources.value(m.captured(1)), m.captured(2).toInt())));
    }
    const QDate today = QDate::currentDate();
    root.set("_DATUM", utf8(format::dateToText(today)));
    root.set("_GODINA", std::to_string(today.year()));
    const std::string html = renderer.render(root);
    if (!renderer.is_valid())
        throw ReportError(QStringLiteral("Šablon %1 nije ispravan: %2").arg(m_fileName, fromUtf8(renderer.error_message())));
    return fromUtf8(html);
}

std::unique_ptr<PreparedReport> Report::prepare() const
{
    std::unique_ptr<PreparedReport> prepared(new PreparedReport);
    QImage &device = prepared->m_layoutDevice;
    device = QImage(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(kLayoutDotsPerMetre);
    device.setDotsPerMeterY(kLayoutDotsPerMetre);
    const int cssDpi = cssResolution();
    const QString laidOut = templatetext::toPixels(html(), cssDpi / kMillimetresPerInch);

    prepared->m_document.reset(newDocument(device));
    QTextDocument &document = *prepared->m_document;
    for (const QString &source : templatetext::imageSources(laidOut)) {
        const QImage image(QDir(m_folder).filePath(source));
        if (!image.isNull())
            document.addResource(QTextDocument::ImageResource, QUrl(source), image);
    }
    document.setHtml(laidOut);
    scaleUnscaledLengths(document, double(device.logicalDpiY()) / cssDpi, devicePixelsPerSpacingUnit(device));
    const QRectF printable = pageLayout().paintRect(QPageLayout::Millimeter);
    // Whole pixels: a line that meets a fractional page end may be drawn across it.
    const QSizeF page = printable.size() * device.logicalDpiY() / kMillimetresPerInch;
    document.setPageSize(QSizeF(std::floor(page.width()), std::floor(page.height())));
    splitParagraphsAtPageEnds(document);
    return prepared;
}

QPageLayout Report::pageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

PreparedReport::PreparedReport() = default;
PreparedReport::~PreparedReport() = default;

int PreparedReport::pageCount() const
{
    return m_document->pageCount();
}

QString PreparedReport::title() const
{
    return m_document->metaInformation(QTextDocument::DocumentTitle);
}

void PreparedReport::print(QPagedPaintDevice *device) const
{
    device->setPageLayout(Report::pageLayout());
    QPainter painter;
    if (!painter.begin(device))
        throw ReportError(QStringLiteral("Štampanje nije moguće započeti."));
    const double scaleX = double(device->logicalDpiX()) / m_layoutDevice.logicalDpiX();
    const double scaleY = double(device->logicalDpiY()) / m_layoutDevice.logicalDpiY();
    const QPageRanges ranges = device->pageRanges();
    bool first = true;
    for (int page = 0; page < pageCount(); ++page) {
        if (!ranges.isEmpty() && !ranges.contains(page + 1))
            continue;
        if (!first)
            device->newPage();
        first = false;
        paintPage(painter, page, scaleX, scaleY);
    }
}

void PreparedReport::exportPdf(const QString &path) const
{
    QPdfWriter writer(path);
    writer.setResolution(kPdfResolution);
    writer.setTitle(title());
    writer.setCreator(QStringLiteral("Velmora"));
    try {
        print(&writer);
    } catch (const ReportError &) {
        throw ReportError(QStringLiteral("Fajl nije snimljen: ") + path);
    }
}

void PreparedReport::paintPage(QPainter &painter, int page, double scaleX, double scaleY) const
{
    const QSizeF size = m_document->pageSize();
    const QRectF view(0, page * size.height(), size.width(), size.height());
    painter.save();
    painter.scale(scaleX, scaleY);
    painter.translate(0, -view.top());
    painter.setClipRect(view);
    // A line moved onto the next page starts at the page's end; drawn here too
    // it would be cut off, yet stand twice in the file's text.
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = view.adjusted(0, 1, 0, -1);
    context.palette.setColor(QPalette::Text, Qt::black);
    m_document->documentLayout()->draw(&painter, context);
    painter.restore();
}

} // namespace velmora::report

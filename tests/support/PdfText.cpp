/*
 * Extracts a PDF's text with the pdftotext and pdftoppm command-line tools. pdftotext -bbox gives
 * each word with its page and box, and pdftotext -layout gives a whitespace-squeezed copy of the
 * whole text. find looks for a phrase as consecutive words in the word list, and inOrder searches
 * the flat text. pageImage renders one page on demand from the stored path.
 */
#include "PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace velmora::test {
namespace {

// One point is 1/72 inch, so this is 25.4 / 72 ≈ 0.3528 mm; a word at xMin 72 lands at 25.4 mm.
constexpr double kMillimetresPerPoint = 25.4 / 72.0;

QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A run that does not finish within 60 s, crashes or exits non-zero logs its stderr and yields
    // an empty result instead of stopping the test.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

// simplified() trims the text and turns every run of whitespace into one space, so column gaps
// from -layout compare like single spaces.
QString squeezed(const QString &text)
{
    return text.simplified();
}

} // namespace

PdfText::PdfText(const QString &path)
    : m_path(path)
{
    QXmlStreamReader xml(run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")}));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            // Pages count from 1: each word comes after its page's start element and takes the
            // running count.
            ++m_pages;
        } else if (xml.name() == QLatin1String("word")) {
            const auto at = [&xml](const char *name) { return xml.attributes().value(QLatin1String(name)).toDouble() * kMillimetresPerPoint; };
            PdfWord word;
            word.page = m_pages;
            word.box = QRectF(QPointF(at("xMin"), at("yMin")), QPointF(at("xMax"), at("yMax")));
            word.text = xml.readElementText();
            m_words << word;
        }
    }
    m_text = squeezed(QString::fromUtf8(run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")})));
}

QRectF PdfText::find(const QString &phrase, int from, int *next, int *page) const
{
    // Words are compared whole and exactly, so the part "Ukupno" does not match the word
    // "Ukupno:".
    const QStringList parts = phrase.split(u' ', Qt::SkipEmptyParts);
    for (int i = qMax(from, 0); i + parts.size() <= m_words.size(); ++i) {
        bool match = true;
        for (int j = 0; j < parts.size() && match; ++j)
            match = m_words[i + j].text == parts[j];
        if (!match)
            continue;
        QRectF box = m_words[i].box;
        for (int j = 1; j < parts.size(); ++j)
            box = box.united(m_words[i + j].box);
        // next points just past the match, so passing it back as from finds the following
        // occurrence; a two-word match at index 5 gives next 7.
        if (next)
            *next = i + int(parts.size());
        if (page)
            *page = m_words[i].page;
        return box;
    }
    // No match yields a null QRectF and leaves next and page unchanged.
    return QRectF();
}

bool PdfText::inOrder(const QStringList &phrases, QString *missing) const
{
    qsizetype at = 0;
    for (const QString &phrase : phrases) {
        // Each phrase must start at or after the end of the previous one. With text "a b c", the
        // list {"b", "a"} finds b at 2, moves on to 3 and then misses a.
        const qsizetype found = m_text.indexOf(squeezed(phrase), at);
        if (found < 0) {
            if (missing)
                *missing = phrase;
            return false;
        }
        at = found + squeezed(phrase).size();
    }
    return true;
}

QImage PdfText::pageImage(int page, int dotsPerInch) const
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("page"));
    // -f and -l both set to page render only that 1-based page. -singlefile makes pdftoppm write
    // root.pgm with no page-number suffix, and -gray makes it grayscale.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-gray"), QStringLiteral("-r"), QString::number(dotsPerInch), QStringLiteral("-f"),
                                     QString::number(page), QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"),
                                     m_path, root});
    // The image is loaded before dir goes out of scope and removes the file; a failed render gives
    // a null QImage.
    return QImage(root + QStringLiteral(".pgm"));
}

} // namespace velmora::test

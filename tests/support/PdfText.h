#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

namespace velmora::test {

// A word of a PDF page as poppler's pdftotext reads it, its box in
// millimetres from the page's top left corner.
struct PdfWord {
    int page = 0; // from 1
    QRectF box;
    QString text;
};

// What a real PDF reader finds in a file: pdftotext (poppler-utils). A file
// that the reader refuses fails the test that asks.
class PdfText {
public:
    explicit PdfText(const QString &path);

    int pageCount() const { return m_pages; }
    const QList<PdfWord> &words() const { return m_words; }
    // The text as laid out on the pages, every run of white space one space.
    const QString &text() const { return m_text; }
    // The box around the first run of consecutive words that reads phrase
    // (from word `from` on), or an empty box; `*next` is the word after it.
    QRectF find(const QString &phrase, int from = 0, int *next = nullptr, int *page = nullptr) const;
    // Whether the phrases stand in the text in this order.
    bool inOrder(const QStringList &phrases, QString *missing = nullptr) const;

    // A page drawn in grey at a resolution (pdftoppm), for what is not text.
    QImage pageImage(int page, int dotsPerInch) const;

private:
    QString m_path;
    int m_pages = 0;
    QList<PdfWord> m_words;
    QString m_text;
};

} // namespace velmora::test

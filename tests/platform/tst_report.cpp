/*
 * Tests report::Report, which fills an HTML template's {{…}} tags from named data sources and text
 * objects. It also tests PreparedReport, which lays the result out in pages for PDF export and
 * printing. The helper row builds a data row, fromText sets a template from a string, and pdf
 * exports a prepared report into the test's temporary directory. The early tests compare the
 * filled HTML. The later ones read the exported PDF back through test::PdfText and check positions
 * in millimetres, page counts and pixels. initTestCase applies the program's formatting settings
 * first, because dates and numbers in the output depend on them.
 */
#include "platform/core/Formatting.h"
#include "platform/report/Report.h"
#include "platform/report/TemplateText.h"
#include "support/PdfText.h"
#include "support/TestMain.h"

#include <QDateTime>
#include <QFile>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextDocument>

using namespace velmora;

namespace {

report::Row row(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    report::Row r;
    for (const auto &[name, value] : values)
        r.insert(QString::fromUtf8(name).toUpper(), value);
    return r;
}

report::Report fromText(const QString &text, const QString &folder = QString())
{
    report::Report r;
    // setTemplate throws ReportError for a malformed template, as templateErrors checks; folder is
    // where relative picture paths are looked up.
    r.setTemplate(text, folder);
    return r;
}

} // namespace

class tst_Report : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString pdf(const report::Report &r, const QString &name = QStringLiteral("r.pdf"))
    {
        const QString path = m_dir.filePath(name);
        // prepare returns an owned PreparedReport that lives only for this export.
        r.prepare()->exportPdf(path);
        return path;
    }

private slots:
    // Sets the date and number formats that the expected texts below rely on.
    void initTestCase() { format::applyProgramSettings(); }

    void sections_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Section and source names match in any case, and the section repeats once per row.
        QTest::newRow("a section per row, names in any case")
            << "{{#Dijagnoze}}[{{dijagnoza}}]{{/DIJAGNOZE}}" << "[Angina pektoris][Hipertenzija]";
        // A null value prints nothing and counts as false, so the nested DODATAK section is
        // skipped for the second row.
        QTest::newRow("an empty value prints nothing and is false")
            << "{{#dijagnoze}}{{DIJAGNOZA}}{{#DODATAK}} {{DODATAK}}{{/DODATAK}}.{{/dijagnoze}}" << "Angina pektoris stabilna.Hipertenzija.";
        // _broj counts rows from 1; _prvi is true on the first row and _poslednji on the last.
        QTest::newRow("first, last and number of a row")
            << "{{#dijagnoze}}{{_broj}}{{#_prvi}}<{{/_prvi}}{{#_poslednji}}>{{/_poslednji}} {{/dijagnoze}}" << "1< 2> ";
        QTest::newRow("inverted section over an empty value") << "{{#dijagnoze}}{{^DODATAK}}bez{{/DODATAK}}{{/dijagnoze}}" << "bez";
        // Inside a section the outer source poseta is still reachable, here only on the first row,
        // so the second row prints just the bar.
        QTest::newRow("outer names inside a section")
            << "{{#dijagnoze}}{{#_prvi}}{{#poseta}}{{LEKAR}}{{/poseta}}{{/_prvi}}|{{/dijagnoze}}" << "Dr Ana Ilić||";
        // A midnight QDateTime prints as a date alone in the program's format, the string " 17 "
        // is trimmed, and 72.5 gets a decimal comma.
        QTest::newRow("dates in the program's format, values trimmed, numbers") << "{{#poseta}}{{DATUM}}|{{broj}}|{{TEZINA}}{{/poseta}}"
                                                                                << "01.03.2006|17|72,5";
        // Values are HTML-escaped, the apostrophe as &#39;.
        QTest::newRow("HTML characters escaped") << "{{#poseta}}{{NAPOMENA}}{{/poseta}}" << "&lt;b&gt; &amp; D&#39;Arc &quot;x&quot;";
        // A _po3 suffix on a source name groups its rows by three, and _kolone walks the rows of
        // one group, where _poslednji marks the last in that group; four rows give (A,B,C)(D).
        QTest::newRow("rows three to a line")
            << "{{#grupe_po3}}({{#_kolone}}{{NAZIV}}{{^_poslednji}},{{/_poslednji}}{{/_kolone}}){{/grupe_po3}}" << "(A,B,C)(D)";
        // A source with no rows prints its section zero times, and its inverted section prints.
        QTest::newRow("an empty source prints no section") << "{{#nema}}x{{/nema}}{{^nema}}prazno{{/nema}}" << "prazno";
    }

    void sections()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        report::Report r = fromText(text);
        r.setDataSource(QStringLiteral("dijagnoze"), {row({{"DIJAGNOZA", " Angina pektoris "}, {"DODATAK", "stabilna"}}),
                                                      row({{"DIJAGNOZA", "Hipertenzija"}, {"DODATAK", QVariant()}})});
        r.setDataSource(QStringLiteral("Poseta"), {row({{"LEKAR", "Dr Ana Ilić"},
                                                        {"DATUM", QDateTime(QDate(2006, 3, 1), QTime(0, 0))},
                                                        {"Broj", " 17 "},
                                                        {"TEZINA", 72.5},
                                                        {"NAPOMENA", "<b> & D'Arc \"x\""}})});
        // Only GRUPE is registered; the template reaches it as grupe_po3.
        r.setDataSource(QStringLiteral("GRUPE"), {row({{"NAZIV", "A"}}), row({{"NAZIV", "B"}}), row({{"NAZIV", "C"}}), row({{"NAZIV", "D"}})});
        r.setDataSource(QStringLiteral("nema"), {});
        QCOMPARE(r.html(), expected);
    }

    void textObjects()
    {
        report::Report r = fromText(QStringLiteral("<head><meta name=\"mUpravnik\" content=\"Upravnik klinike\">"
                                                   "<meta content='A &amp; B' name='mDirektor'><meta charset=\"utf-8\"></head>"
                                                   "[{{mUpravnik}}][{{mDirektor}}][{{MUPRAVNIK2}}]{{#_godina}}{{/_godina}}"));
        // Text objects come from meta tags that have a name, in either attribute order,
        // upper-cased and listed in name order; the charset meta has no name and adds none.
        QCOMPARE(r.textObjects(), (QStringList{"MDIREKTOR", "MUPRAVNIK"}));
        // text returns the content with its entity decoded, and html escapes it again.
        QCOMPARE(r.text(QStringLiteral("mDirektor")), QStringLiteral("A & B"));
        // A placeholder that has no meta tag prints empty.
        QVERIFY(r.html().endsWith(QStringLiteral("[Upravnik klinike][A &amp; B][]")));
        r.setText(QStringLiteral("MUPRAVNIK"), QStringLiteral("Dr Marko Marić"));
        // setText also accepts a name that has no meta tag, and the placeholder then prints the
        // given text.
        r.setText(QStringLiteral("mUpravnik2"), QStringLiteral("Dr Ana Ilić"));
        QVERIFY(r.html().endsWith(QStringLiteral("[Dr Marko Marić][A &amp; B][Dr Ana Ilić]")));

        report::Report dated = fromText(QStringLiteral("{{_godina}} {{_datum}}"));
        // _godina and _datum give the current year and today's date in the program's format.
        QCOMPARE(dated.html(), QStringLiteral("%1 %2").arg(QDate::currentDate().year()).arg(format::dateToText(QDate::currentDate())));
    }

    void templateErrors()
    {
        const QString missing = m_dir.filePath(QStringLiteral("Stampa/Nema.html"));
        report::Report r;
        // Loading a missing file throws; the same call is repeated to check the message, which
        // carries the full path.
        QVERIFY_THROWS_EXCEPTION(report::ReportError, r.load(missing));
        try {
            r.load(missing);
        } catch (const report::ReportError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Ne postoji fajl: ") + missing);
        }
        // An unclosed section is rejected when the template is set, before any data is given.
        QVERIFY_THROWS_EXCEPTION(report::ReportError, fromText(QStringLiteral("{{#a}} nezatvoren")));

        // Both the file name and the content hold non-ASCII letters, which load must read back
        // unchanged.
        QFile file(m_dir.filePath(QStringLiteral("Šablon.html")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<p>Čačak {{#a}}{{x}}{{/a}}</p>");
        file.close();
        r.load(file.fileName());
        r.setDataSource(QStringLiteral("A"), {row({{"x", "Ćuprija"}})});
        // fileName returns the path given to load.
        QCOMPARE(r.fileName(), file.fileName());
        QCOMPARE(r.html(), QStringLiteral("<p>Čačak Ćuprija</p>"));
    }

    void templateText()
    {
        // Names in tags are upper-cased, including the {{{ }}} and {{& }} forms and a non-ASCII
        // letter, while comments and {{.}} stay as they are.
        QCOMPARE(report::templatetext::upperCaseNames(QStringLiteral("{{#a b}}{{{ č }}}{{& x}}{{! komentar}}{{/a b}}{{.}}")),
                 QStringLiteral("{{#A B}}{{{ Č }}}{{& X}}{{! komentar}}{{/A B}}{{.}}"));
        // Millimetres and points in attributes and styles are scaled by the factor, here 2 pixels
        // per millimetre: 42 mm gives 84.000, 1.5 mm gives 3.000, and 3 pt (3/72 inch, about 1.058
        // mm) gives 2.117; text between tags is left alone.
        QCOMPARE(report::templatetext::toPixels(QStringLiteral("<td width=\"42mm\" style=\"letter-spacing: 3pt; margin: 1.5mm 0\">12mm</td>"), 2),
                 QStringLiteral("<td width=\"84.000\" style=\"letter-spacing: 2.117px; margin: 3.000px 0\">12mm</td>"));
        // Tag and attribute names match in any case, with either quote kind, in document order.
        QCOMPARE(report::templatetext::imageSources(QStringLiteral("<img width=\"1\" src=\"logo.png\"><IMG SRC='a b.png'>")),
                 (QStringList{"logo.png", "a b.png"}));
    }

    // Lengths in millimetres land where they say on an A4 page with 10 mm margins.
    void millimetresOnPaper()
    {
        report::Report r = fromText(QStringLiteral(
            "<html><head><title>Proba</title></head><body style=\"font-family: Arial; font-size: 10pt\">"
            "<table width=\"190mm\" cellspacing=\"0\" cellpadding=\"0\"><tr><td width=\"46mm\"></td>"
            "<td width=\"90mm\" style=\"padding-top: 5mm\"><p style=\"margin: 0; line-height: 5mm\">Levo</p></td>"
            "<td width=\"54mm\" style=\"padding-top: 5mm\"><p align=\"right\" style=\"margin: 0; line-height: 5mm\">Desno</p></td></tr></table>"
            "<p style=\"margin: 30mm 0 0 0; line-height: 5mm; font-weight: bold\">RAZMAKNUTO PISMO</p>"
            "<p style=\"margin: 0; line-height: 5mm; font-weight: bold; letter-spacing: 3pt\">RAZMAKNUTO PISMO</p>"
            "<p style=\"margin: 0 0 0 35mm; line-height: 5mm\">Uvučeno</p><p style=\"margin: 0; text-indent: 22mm\">Prvi red</p>"
            "<table style=\"margin-left: 107mm\" cellspacing=\"0\" cellpadding=\"0\"><tr><td>Tabela</td></tr></table>"
            "</body></html>"));
        const QString path = pdf(r);
        const test::PdfText text(path);
        QCOMPARE(text.pageCount(), 1);
        const QRectF left = text.find(QStringLiteral("Levo"));
        // The first column is 46 mm wide and the margin 10 mm, so the left cell's text starts at
        // 56 mm.
        QVERIFY(qAbs(left.left() - 56) < 0.5);
        // The 5 mm top padding under the 10 mm margin puts the text top just past 15 mm.
        QVERIFY2(left.top() > 15 && left.top() < 16.5, qPrintable(QString::number(left.top())));
        // Right-aligned text ends at the right margin, 210 minus 10 mm.
        QVERIFY(qAbs(text.find(QStringLiteral("Desno")).right() - 200) < 0.5);
        // Each of the 16 characters is 3 points wider apart.
        const QRectF plain = text.find(QStringLiteral("RAZMAKNUTO PISMO"));
        const QRectF spaced = text.find(QStringLiteral("RAZMAKNUTO PISMO"), 3);
        // With a 5 mm line height, the spaced line sits 5 mm below the plain one.
        QVERIFY(qAbs(spaced.top() - plain.top() - 5) < 0.2);
        const double extra = spaced.width() - plain.width();
        // 16 characters have 15 gaps, so the extra width is 15 × 3 pt, that is 45/72 inch or about
        // 15.9 mm, within 1 mm.
        QVERIFY2(qAbs(extra - 15 * 3 * 25.4 / 72) < 1, qPrintable(QString::number(extra)));
        // Margins across and indents, which Qt leaves in screen pixels, in millimetres too.
        for (const auto &[word, left] : {std::pair{"Uvučeno", 45.0}, std::pair{"Prvi", 32.0}, std::pair{"Tabela", 117.0}})
            QVERIFY2(qAbs(text.find(QString::fromUtf8(word)).left() - left) < 0.5, word);
    }

    // A text longer than a page goes on over the next pages, whole lines only,
    // and what follows it comes after it.
    void longTextFlowsOntoPages()
    {
        QStringList lines;
        QStringList sentences;
        // 150 short lines joined by line breaks and 150 sentences in one paragraph, so both a
        // pre-wrapped cell and a wrapped one cross page ends.
        for (int i = 1; i <= 150; ++i) {
            lines << QStringLiteral("Red %1 dugog teksta.").arg(i);
            sentences << QStringLiteral("Rečenica %1 jednog pasusa koji se prelama preko strana.").arg(i);
        }
        report::Report r = fromText(QStringLiteral("<table width=\"190mm\" cellspacing=\"0\" cellpadding=\"0\">{{#v}}<tr>"
                                                   "<td width=\"31mm\"><b>{{NASLOV}}</b></td>"
                                                   "<td width=\"159mm\" style=\"white-space: pre-wrap\">{{TEKST}}</td></tr>{{/v}}</table>"
                                                   "<p>Kraj.</p>"));
        r.setDataSource(QStringLiteral("v"), {row({{"NASLOV", "Anamneza:"}, {"TEKST", lines.join(u'\n')}}),
                                              row({{"NASLOV", "Objektivni nalaz:"}, {"TEKST", sentences.join(u' ')}})});
        const std::unique_ptr<report::PreparedReport> prepared = r.prepare();
        // This much text is expected to need at least four pages.
        QVERIFY(prepared->pageCount() >= 4);
        const QString path = m_dir.filePath(QStringLiteral("dugo.pdf"));
        prepared->exportPdf(path);
        const test::PdfText text(path);
        // The PDF has the same number of pages that prepare counted.
        QCOMPARE(text.pageCount(), prepared->pageCount());
        // All lines, then all sentences, then the closing paragraph must appear in reading order
        // across the pages.
        QVERIFY(text.inOrder(lines + sentences + QStringList{QStringLiteral("Kraj.")}));
        for (const QString &line : lines + sentences) // a line across a page end is not printed twice
            QCOMPARE(text.text().count(line.section(u' ', 0, 1) + u' '), 1);
        for (const test::PdfWord &word : text.words())
            QVERIFY2(word.box.top() >= 9.5 && word.box.bottom() <= 287.5, qPrintable(word.text));
        int page = 0;
        text.find(QStringLiteral("Kraj."), 0, nullptr, &page);
        // find's last argument receives the page number, counted from 1, so the closing paragraph
        // must land on the last page.
        QCOMPARE(page, prepared->pageCount());

        // The pages a print dialog asks for, and no others.
        {
            QPdfWriter writer(m_dir.filePath(QStringLiteral("druga.pdf")));
            QPageRanges ranges;
            // Page numbers in QPageRanges start at 1, so this asks for the second page alone.
            ranges.addPage(2);
            writer.setPageRanges(ranges);
            prepared->print(&writer);
        }
        const test::PdfText second(m_dir.filePath(QStringLiteral("druga.pdf")));
        QCOMPARE(second.pageCount(), 1);
        // The first line sits on page one, so it must be absent from the printed second page.
        QVERIFY(second.find(QStringLiteral("Red 1 dugog")).isEmpty());
    }

    void pictureBesideTheTemplate()
    {
        QImage logo(100, 100, QImage::Format_RGB32);
        logo.fill(Qt::black);
        QVERIFY(logo.save(m_dir.filePath(QStringLiteral("znak.png"))));
        // The folder argument lets the relative src find the picture next to the template.
        report::Report r = fromText(QStringLiteral("<p style=\"margin: 0; font-size: 1pt\"><img src=\"znak.png\" width=\"42mm\" height=\"42mm\"></p>"),
                                    m_dir.path());
        const test::PdfText text(pdf(r, QStringLiteral("znak.pdf")));
        // Dark from the margin to 42 mm further, at 50 dots per inch.
        const QImage page = text.pageImage(1, 50);
        // Converts millimetres to pixels at 50 dots per inch (for example 51 mm gives 100 pixels)
        // and counts a pixel as dark below gray 64.
        const auto dark = [&page](double xMm, double yMm) { return qGray(page.pixel(int(xMm / 25.4 * 50), int(yMm / 25.4 * 50))) < 64; };
        // The 42 mm picture starts at the 10 mm margin and so covers 10 to 52 mm both ways, which
        // puts points at 11 and 51 mm inside it.
        QVERIFY(dark(11, 11) && dark(51, 51) && dark(51, 11));
        // 54 mm lies past the picture on either axis, and 8 mm is in the margin.
        QVERIFY(!dark(54, 30) && !dark(30, 54) && !dark(8, 8));
    }

    void pdfThatCannotBeWritten()
    {
        const QString path = m_dir.filePath(QStringLiteral("nema/fascikle/r.pdf"));
        try {
            // The folder does not exist, so the export fails with the path in the message.
            fromText(QStringLiteral("x")).prepare()->exportPdf(path);
            QFAIL("no error");
        } catch (const report::ReportError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Fajl nije snimljen: ") + path);
        }
    }
};

VELMORA_TEST_MAIN(tst_Report)
#include "tst_report.moc"

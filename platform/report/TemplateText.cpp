/*
 * Rewrites and reads report templates as plain text, using regular expressions and no layout.
 * upperCaseNames and tagNames walk the Mustache tags, textObjects collects the meta name/content
 * pairs, toPixels turns millimetre and point lengths inside HTML tags into pixels, and
 * imageSources lists the img files. The two tag functions share one tag pattern, built once, so
 * they agree on what a tag is. The rewriting functions copy the text between matches unchanged and
 * rebuild only the matched spans. Attribute values come back with their HTML entities unescaped.
 */
#include "TemplateText.h"

#include <QRegularExpression>

namespace velmora::report::templatetext {
namespace {

// {{name}}, {{#name}}, {{^name}}, {{/name}}, {{&name}}, {{{name}}}; not
// comments ({{! }}), partials ({{> }}) or delimiter changes ({{= =}}).
const QRegularExpression &mustacheTag()
{
    // Group 1 is the optional third brace, group 2 the sigil with its spaces, group 3 the name and
    // group 4 the closing spaces and braces. A name may not start with a brace, !, >, = or space,
    // which leaves out comments, partials and delimiter changes. The name is matched lazily, so
    // trailing spaces fall to group 4: "{{ #abc }}" gives " #", "abc" and " }}".
    static const QRegularExpression tag(QStringLiteral(R"(\{\{(\{?)(\s*[#^/&]?\s*)([^{}!>=\s][^{}]*?)(\s*\}?\}\}))"));
    return tag;
}

QString attribute(const QString &tag, const QString &name)
{
    // The value must be in double or single quotes; an unquoted value does not match and gives an
    // empty string. The first match in the tag wins.
    const QRegularExpression value(QStringLiteral(R"re(\b%1\s*=\s*(?:"([^"]*)"|'([^']*)'))re").arg(name),
                                   QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = value.match(tag);
    if (!m.hasMatch())
        return QString();
    // capturedStart(1) is -1 when the single-quoted branch matched, so group 2 is taken then.
    return m.capturedStart(1) >= 0 ? m.captured(1) : m.captured(2);
}

bool hasAttribute(const QString &tag, const QString &name)
{
    // This tells an attribute with an empty value from an absent one, which attribute() cannot do,
    // since both return an empty string.
    return tag.contains(QRegularExpression(QStringLiteral(R"(\b%1\s*=)").arg(name), QRegularExpression::CaseInsensitiveOption));
}

QString unescapeEntities(QString text)
{
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&nbsp;"), QString(QChar(0xA0)));
    // &amp; goes last, so "&amp;lt;" ends as "&lt;" and not "<".
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

// Millimetres, and in CSS letter spacing in points, as pixels.
QString lengths(QString text, double pixelsPerMillimetre, bool css)
{
    // Points become millimetres by 25.4/72 and then pixels: 3pt is about 1.058 mm, which gives
    // "4.233px" at 4 px/mm.
    static const QRegularExpression spacing(QStringLiteral(R"((letter-spacing\s*:\s*)(\d+(?:\.\d+)?)\s*pt\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression millimetres(QStringLiteral(R"((\d+(?:\.\d+)?)\s*mm\b)"), QRegularExpression::CaseInsensitiveOption);
    // Outside CSS the unit is left off, as HTML attributes take plain numbers: "42mm" at 4 px/mm
    // becomes "168.000".
    const QString unit = css ? QStringLiteral("px") : QString();
    const auto pixels = [&](double mm) { return QString::number(mm * pixelsPerMillimetre, 'f', 3) + unit; };
    if (css) {
        // The search resumes in the already rewritten text. The new value ends in "px", not "pt",
        // so it does not match again, and the millimetre pass below also leaves it alone.
        for (QRegularExpressionMatch m = spacing.match(text); m.hasMatch(); m = spacing.match(text, m.capturedStart() + 1))
            text.replace(m.capturedStart(), m.capturedLength(), m.captured(1) + pixels(m.captured(2).toDouble() * 25.4 / 72.0));
    }
    // The rewritten number carries no "mm", so resuming one character past the match start cannot
    // match it again.
    for (QRegularExpressionMatch m = millimetres.match(text); m.hasMatch(); m = millimetres.match(text, m.capturedStart() + 1))
        text.replace(m.capturedStart(), m.capturedLength(), pixels(m.captured(1).toDouble()));
    return text;
}

} // namespace

QString upperCaseNames(const QString &text)
{
    QString result;
    result.reserve(text.size());
    qsizetype last = 0;
    for (auto it = mustacheTag().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        result += QStringView(text).mid(last, m.capturedStart() - last);
        // Only the name is upper-cased; sigils, spaces and braces stay as written.
        result += QStringLiteral("{{") + m.captured(1) + m.captured(2) + m.captured(3).toUpper() + m.captured(4);
        last = m.capturedEnd();
    }
    // The text after the last tag is appended; a text with no tags comes back unchanged.
    result += QStringView(text).mid(last);
    return result;
}

QStringList tagNames(const QString &text)
{
    QStringList names;
    for (auto it = mustacheTag().globalMatch(text); it.hasNext();)
        names << it.next().captured(3);
    return names;
}

QMap<QString, QString> textObjects(const QString &html)
{
    static const QRegularExpression meta(QStringLiteral(R"(<meta\b[^>]*>)"), QRegularExpression::CaseInsensitiveOption);
    QMap<QString, QString> objects;
    for (auto it = meta.globalMatch(html); it.hasNext();) {
        const QString tag = it.next().captured();
        // A meta without a name, or with no content attribute, is skipped. A later meta with the
        // same upper-case name overwrites an earlier one.
        const QString name = attribute(tag, QStringLiteral("name")).trimmed();
        if (!name.isEmpty() && hasAttribute(tag, QStringLiteral("content")))
            objects.insert(name.toUpper(), unescapeEntities(attribute(tag, QStringLiteral("content"))));
    }
    return objects;
}

QString toPixels(const QString &html, double pixelsPerMillimetre)
{
    // Any <...> without nested angle brackets counts as a tag; lengths in the text between tags
    // are copied untouched.
    static const QRegularExpression tag(QStringLiteral(R"(<[^<>]*>)"));
    static const QRegularExpression style(QStringLiteral(R"re(\bstyle\s*=\s*("[^"]*"|'[^']*'))re"), QRegularExpression::CaseInsensitiveOption);
    QString result;
    result.reserve(html.size());
    qsizetype last = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        result += QStringView(html).mid(last, m.capturedStart() - last);
        // CSS lengths in style="...", plain numbers in the other attributes (width="42mm").
        QString text = m.captured();
        qsizetype from = 0;
        // from moves past the converted CSS, so the same style attribute is not converted twice.
        for (QRegularExpressionMatch s = style.match(text); s.hasMatch(); s = style.match(text, from)) {
            const QString css = lengths(s.captured(1), pixelsPerMillimetre, true);
            text.replace(s.capturedStart(1), s.capturedLength(1), css);
            from = s.capturedStart(1) + css.size();
        }
        // The whole tag passes again without CSS units. The style values now end in "px", so only
        // the other attributes' millimetres change here.
        result += lengths(text, pixelsPerMillimetre, false);
        last = m.capturedEnd();
    }
    result += QStringView(html).mid(last);
    return result;
}

QStringList imageSources(const QString &html)
{
    static const QRegularExpression image(QStringLiteral(R"(<img\b[^>]*>)"), QRegularExpression::CaseInsensitiveOption);
    QStringList sources;
    for (auto it = image.globalMatch(html); it.hasNext();) {
        // Empty sources are skipped and repeats are dropped, keeping the order in which they first
        // appear.
        const QString source = unescapeEntities(attribute(it.next().captured(), QStringLiteral("src")));
        if (!source.isEmpty() && !sources.contains(source))
            sources << source;
    }
    return sources;
}

} // namespace velmora::report::templatetext

/*
 * Turns a filter text into a tree of nodes, each bound to a column store, and tells for a store
 * row whether it passes. The Parser drops spaces and comments from the dialect's tokens and reads
 * them by precedence: OR over AND over NOT, parentheses and single comparisons. Each comparison
 * becomes a node chosen by the column's storage (integer, real or text) and by the literal's kind.
 * LIKE patterns are compiled once into tokens and, where they allow it, into a plain prefix or
 * contains test. Text is compared folded on both sides, and any error throws DatasetError. The
 * static helpers numberLiteral and likeLiteral turn what a user typed into literals the Parser
 * reads.
 */
#include "FilterExpression.h"

#include "ColumnStore.h"
#include "DatasetError.h"
#include "TextFold.h"
#include "platform/db/Dialect.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

#include <cstring>

namespace velmora::data {

// The base of the tree: eval answers for one store row index whether it passes.
struct FilterExpression::Node {
    virtual ~Node() = default;
    virtual bool eval(size_t row) const = 0;
};

namespace {

using Node = FilterExpression::Node;

// Short-circuits, so b is not evaluated for a row that a rejects.
struct And : Node {
    std::unique_ptr<Node> a, b;
    bool eval(size_t row) const override { return a->eval(row) && b->eval(row); }
};
struct Or : Node {
    std::unique_ptr<Node> a, b;
    bool eval(size_t row) const override { return a->eval(row) || b->eval(row); }
};
struct Not : Node {
    std::unique_ptr<Node> a;
    bool eval(size_t row) const override { return !a->eval(row); }
};
// negate set turns this into IS NOT NULL.
struct IsNull : Node {
    const ColumnStore *column;
    bool negate;
    bool eval(size_t row) const override { return column->isNull(row) != negate; }
};

// The byte length of the UTF-8 sequence whose lead byte is at i: 0xC3 gives 2, 0xE2 gives 3. A
// continuation or invalid byte counts as 1, so a scan always moves forward.
size_t utf8Length(std::string_view s, size_t i)
{
    const auto b = static_cast<unsigned char>(s[i]);
    return b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
}

// A LIKE pattern read once: % (and * of the original client cursor) for any
// run of characters, _ for one, and a character in brackets ([%], [_], [*],
// [[]) for itself, so a typed wildcard can stand for its own letter.
struct LikeToken {
    enum Kind : uint8_t { Byte, One, Any } kind;
    char byte;
};

// Example: "ab[_]%" gives Byte a, Byte b, Byte _, Any. A bracketed character of several bytes
// ("[é]") becomes one Byte token per byte and i skips them plus both brackets. A "[" not followed
// by one character and "]" is an ordinary byte.
std::vector<LikeToken> compileLike(std::string_view pattern)
{
    std::vector<LikeToken> tokens;
    for (size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (c == '%' || c == '*') {
            tokens.push_back({LikeToken::Any, 0});
            ++i;
        } else if (c == '_') {
            tokens.push_back({LikeToken::One, 0});
            ++i;
        } else if (c == '[' && i + 1 < pattern.size() && i + 1 + utf8Length(pattern, i + 1) < pattern.size()
                   && pattern[i + 1 + utf8Length(pattern, i + 1)] == ']') {
            const size_t length = utf8Length(pattern, i + 1);
            for (size_t k = 0; k < length; ++k)
                tokens.push_back({LikeToken::Byte, pattern[i + 1 + k]});
            i += length + 2;
        } else {
            tokens.push_back({LikeToken::Byte, c});
            ++i;
        }
    }
    return tokens;
}

// A greedy scan that remembers the last Any. On a mismatch it goes back there and lets Any swallow
// one more byte. Trace for text "abc" and "a%c": a matches, % is noted at t=1, c fails against b,
// the retry at t=2 matches c, and the pattern is used up, so the result is true. One matches a
// whole UTF-8 character.
bool likeMatch(std::string_view text, const std::vector<LikeToken> &pattern)
{
    size_t t = 0, p = 0, starP = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p].kind == LikeToken::Any) {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && pattern[p].kind == LikeToken::One) {
            t += utf8Length(text, t);
            ++p;
        } else if (p < pattern.size() && pattern[p].kind == LikeToken::Byte && pattern[p].byte == text[t]) {
            ++p;
            ++t;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Trailing Any tokens match the empty rest of the text.
    while (p < pattern.size() && pattern[p].kind == LikeToken::Any)
        ++p;
    return p == pattern.size();
}

// The pattern was folded before compiling, and each row's text is folded by foldedText, so both
// sides compare in the same form.
struct Like : Node {
    const ColumnStore *column;
    std::vector<LikeToken> pattern;
    enum class Shape { Prefix, Contains, General } shape = Shape::General;
    std::string literal; // for Prefix and Contains
    // Scratch space that foldedText may fill, reused from row to row. It is mutable because eval
    // is const.
    mutable std::string buffer;
    bool eval(size_t row) const override
    {
        // NULL never matches. For a Prefix test on a text column, rows that mayBeginWith rules out
        // against the literal are rejected before any folding.
        if (column->isNull(row) || (shape == Shape::Prefix && column->storage() == ColumnStore::Storage::Text
                                       && !mayBeginWith(column->text(row), literal)))
            return false;
        // For Prefix the literal's length is passed as the limit; the other shapes pass npos.
        const std::string_view t = column->foldedText(row, buffer, shape == Shape::Prefix ? literal.size() : std::string_view::npos);
        switch (shape) {
        case Shape::Prefix:
            return t.size() >= literal.size() && std::memcmp(t.data(), literal.data(), literal.size()) == 0;
        case Shape::Contains:
            return t.find(literal) != std::string_view::npos;
        case Shape::General:
            break;
        }
        // Only patterns with One, or with Any between literal bytes, reach the general matcher.
        return likeMatch(t, pattern);
    }
    // The common shapes (text%, %text%) compare bytes without the general matcher.
    void findShape()
    {
        // Sets literal only when every token in [from, to) is a byte, so a failed check leaves it
        // as it was.
        const auto literalBetween = [&](size_t from, size_t to) {
            std::string bytes;
            for (size_t i = from; i < to; ++i) {
                if (pattern[i].kind != LikeToken::Byte)
                    return false;
                bytes += pattern[i].byte;
            }
            literal = bytes;
            return true;
        };
        const size_t n = pattern.size();
        // "abc%" gives Prefix "abc". It is checked first, and "%abc%" fails it because its first
        // token is Any. A lone "%" gives Prefix with an empty literal, and "%%" gives Contains
        // with an empty one; both match every non-NULL row.
        if (n >= 1 && pattern[n - 1].kind == LikeToken::Any && literalBetween(0, n - 1))
            shape = Shape::Prefix;
        else if (n >= 2 && pattern[0].kind == LikeToken::Any && pattern[n - 1].kind == LikeToken::Any && literalBetween(1, n - 1))
            shape = Shape::Contains;
    }
};

enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

// Falls through to false for an Op value outside the switch.
template <class T>
bool compareWith(Op op, const T &a, const T &b)
{
    switch (op) {
    case Op::Eq: return a == b;
    case Op::Ne: return a != b;
    case Op::Lt: return a < b;
    case Op::Gt: return a > b;
    case Op::Le: return a <= b;
    case Op::Ge: return a >= b;
    }
    return false;
}

// A NULL value fails every operator, Ne included.
struct CompareInteger : Node {
    const ColumnStore *column;
    Op op;
    qint64 value;
    bool eval(size_t row) const override { return !column->isNull(row) && compareWith(op, column->integer(row), value); }
};
// A whole-number column against a value with a fraction or beyond 64 bits.
struct CompareIntegerWithReal : Node {
    const ColumnStore *column;
    Op op;
    double value;
    bool eval(size_t row) const override { return !column->isNull(row) && compareWith(op, double(column->integer(row)), value); }
};
struct CompareReal : Node {
    const ColumnStore *column;
    Op op;
    double value;
    bool eval(size_t row) const override { return !column->isNull(row) && compareWith(op, column->real(row), value); }
};
// Folded UTF-8 strings are compared byte by byte, so the order of < and > is the byte order of the
// folded text.
struct CompareText : Node {
    const ColumnStore *column;
    Op op;
    std::string value; // folded
    mutable std::string buffer;
    bool eval(size_t row) const override
    {
        return !column->isNull(row) && compareWith(op, column->foldedText(row, buffer), std::string_view(value));
    }
};
struct Constant : Node {
    bool value;
    bool eval(size_t) const override { return value; }
};

// The literal of a number: digits with one decimal point, or a decimal comma
// as the user types it, optionally negative. Nothing else (no exponent, no
// sign "+", no "inf") is a number of the filter.
bool isDigits(const QString &text)
{
    // Only non-empty runs of ASCII digits pass. An empty part, as after the point in "5.", fails.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// A whole number that fits 64 bits, or else a finite floating-point number.
QVariant numberValue(const QString &literal)
{
    // Without a point the literal is first tried as a 64-bit integer: "42" gives qint64 42. One
    // that overflows, or one with a point ("12.5"), is read as a double. A non-finite result gives
    // an invalid QVariant.
    bool ok = false;
    if (!literal.contains(u'.')) {
        const qint64 n = literal.toLongLong(&ok);
        if (ok)
            return n;
    }
    const double d = literal.toDouble(&ok);
    return ok && std::isfinite(d) ? QVariant(d) : QVariant();
}

class Parser {
public:
    // Deeper nesting and longer expressions than any the grid builds are refused,
    // so that neither the reading nor the evaluation can exhaust the stack.
    static constexpr int kMaxDepth = 64;
    // Terms are counted in parseNot, once per comparison, so the 257th comparison throws.
    static constexpr int kMaxTerms = 256;

    // The text and resolver are held by reference and must outlive the Parser. Only tokens that
    // are neither Space nor Comment are kept.
    Parser(const QString &text, const FilterExpression::Resolver &resolver)
        : m_text(text)
        , m_resolver(resolver)
    {
        for (const db::dialect::Token &t : db::dialect::tokenize(text)) {
            if (t.kind != db::dialect::TokenKind::Space && t.kind != db::dialect::TokenKind::Comment)
                m_tokens.push_back(t);
        }
    }

    // The whole input must be used up: "A = 1 B" throws "unexpected 'B'".
    std::unique_ptr<Node> parse()
    {
        auto node = parseOr();
        if (m_pos != m_tokens.size())
            error(QStringLiteral("unexpected '%1'").arg(tokenText(m_pos)));
        return node;
    }

private:
    [[noreturn]] void error(const QString &what) const
    {
        // The message includes at most the first 200 characters of the filter.
        throw DatasetError(QStringLiteral("Filter se ne može primeniti (%1): %2").arg(what, m_text.left(200)));
    }
    QString tokenText(size_t i) const
    {
        return i < m_tokens.size() ? m_text.mid(m_tokens[i].begin, m_tokens[i].length) : QString();
    }
    // Matches a keyword in any letter case ("or", "Or"), but only on a Word token, so a quoted
    // "OR" is not a keyword.
    bool word(const char *w) const
    {
        return m_pos < m_tokens.size() && m_tokens[m_pos].kind == db::dialect::TokenKind::Word
               && tokenText(m_pos).compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool punct(const char *p) const { return m_pos < m_tokens.size() && tokenText(m_pos) == QLatin1String(p); }
    bool number(size_t i) const { return i < m_tokens.size() && m_tokens[i].kind == db::dialect::TokenKind::Number; }

    // Depth counts the NOT and parentheses now open; each caller decrements after its inner parse
    // returns. A throw abandons the Parser, so nothing is restored.
    void enter()
    {
        if (++m_depth > kMaxDepth)
            error(QStringLiteral("too deep"));
    }

    // Left-associative. Each operand is a parseAnd, so "A=1 OR B=2 AND C=3" gives Or(A=1, And(B=2,
    // C=3)).
    std::unique_ptr<Node> parseOr()
    {
        auto left = parseAnd();
        while (word("OR")) {
            ++m_pos;
            auto node = std::make_unique<Or>();
            node->a = std::move(left);
            node->b = parseAnd();
            left = std::move(node);
        }
        return left;
    }
    std::unique_ptr<Node> parseAnd()
    {
        auto left = parseNot();
        while (word("AND")) {
            ++m_pos;
            auto node = std::make_unique<And>();
            node->a = std::move(left);
            node->b = parseNot();
            left = std::move(node);
        }
        return left;
    }
    std::unique_ptr<Node> parseNot()
    {
        if (word("NOT")) {
            enter();
            ++m_pos;
            auto node = std::make_unique<Not>();
            // Recursing here lets NOT repeat, as in "NOT NOT A=1".
            node->a = parseNot();
            --m_depth;
            return node;
        }
        if (punct("(")) {
            enter();
            ++m_pos;
            auto inner = parseOr();
            if (!punct(")"))
                error(QStringLiteral("missing ')'"));
            ++m_pos;
            --m_depth;
            // The grouped node is returned as it is; parentheses leave no node of their own.
            return inner;
        }
        if (++m_terms > kMaxTerms)
            error(QStringLiteral("too many terms"));
        return parseComparison();
    }

    const ColumnStore *parseField()
    {
        if (m_pos >= m_tokens.size())
            error(QStringLiteral("a field name is missing"));
        const auto &t = m_tokens[m_pos];
        QString name = tokenText(m_pos);
        // The delimiters of [Name] and "Name" are stripped before the resolver looks the name up.
        if (t.kind == db::dialect::TokenKind::BracketName || t.kind == db::dialect::TokenKind::QuotedName)
            name = name.mid(1, name.size() - 2);
        else if (t.kind != db::dialect::TokenKind::Word)
            error(QStringLiteral("'%1' is not a field name").arg(name));
        ++m_pos;
        const ColumnStore *column = m_resolver(name);
        if (!column)
            error(QStringLiteral("unknown field '%1'").arg(name));
        return column;
    }

    // A literal value: 'text', N'text', or a number (FilterExpression::numberLiteral).
    QVariant parseValue()
    {
        if (m_pos >= m_tokens.size())
            error(QStringLiteral("a value is missing"));
        const auto &t = m_tokens[m_pos];
        QString text = tokenText(m_pos);
        if (t.kind == db::dialect::TokenKind::String || t.kind == db::dialect::TokenKind::NString) {
            if (t.kind == db::dialect::TokenKind::NString)
                text = text.mid(1);
            if (text.size() < 2 || !text.endsWith(u'\'') || !t.complete)
                error(QStringLiteral("unterminated text"));
            ++m_pos;
            return text.mid(1, text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        }
        QString literal;
        // The minus is its own token before the number.
        if (punct("-")) {
            literal = QStringLiteral("-");
            ++m_pos;
        }
        if (!number(m_pos))
            error(QStringLiteral("'%1' is not a value").arg(tokenText(m_pos)));
        const QString digits = tokenText(m_pos++);
        const qsizetype point = digits.indexOf(u'.');
        // A number token with a point needs digits on both sides, so ".5" and a token with an
        // exponent are refused.
        if (point < 0 ? !isDigits(digits) : !isDigits(digits.left(point)) || !isDigits(digits.mid(point + 1)))
            error(QStringLiteral("'%1' is not a number").arg(digits));
        literal += digits;
        // A decimal comma as typed: "A = 3,5" arrives as 3 , 5 and is joined into "3.5". This
        // happens only when the first part has no point.
        if (point < 0 && punct(",") && number(m_pos + 1) && isDigits(tokenText(m_pos + 1))) {
            literal += u'.' + tokenText(m_pos + 1);
            m_pos += 2;
        }
        const QVariant value = numberValue(literal);
        if (!value.isValid())
            error(QStringLiteral("'%1' is too large").arg(literal));
        return value;
    }

    std::unique_ptr<Node> never(Op op)
    {
        // A value the column cannot hold: equal to none of its values, unequal to all.
        auto node = std::make_unique<Constant>();
        // Eq and every ordering operator give false, and Ne gives true. Unlike the compare nodes,
        // this Ne is true for NULL rows too.
        node->value = op == Op::Ne;
        return node;
    }

    std::unique_ptr<Node> parseComparison()
    {
        const ColumnStore *column = parseField();
        if (word("IS")) {
            ++m_pos;
            auto node = std::make_unique<IsNull>();
            node->column = column;
            node->negate = false;
            if (word("NOT")) {
                node->negate = true;
                ++m_pos;
            }
            // The only forms read here are IS NULL and IS NOT NULL.
            if (!word("NULL"))
                error(QStringLiteral("NULL expected"));
            ++m_pos;
            return node;
        }
        if (word("LIKE")) {
            ++m_pos;
            const QVariant pattern = parseValue();
            auto node = std::make_unique<Like>();
            node->column = column;
            // The pattern is folded before compiling, as the row text is at eval.
            node->pattern = compileLike(folded(pattern.toString().toStdString()));
            node->findShape();
            return node;
        }
        Op op;
        if (punct("="))
            op = Op::Eq;
        else if (punct("<") || punct(">") || punct("!")) {
            const QString first = tokenText(m_pos);
            const QString second = tokenText(m_pos + 1);
            if (first == u"<" && second == u">") op = Op::Ne;
            else if (first == u"!" && second == u"=") op = Op::Ne;
            else if (first == u"<" && second == u"=") op = Op::Le;
            else if (first == u">" && second == u"=") op = Op::Ge;
            else if (first == u"<") op = Op::Lt;
            else if (first == u">") op = Op::Gt;
            else error(QStringLiteral("unknown operator"));
            if (op == Op::Ne || op == Op::Le || op == Op::Ge)
                ++m_pos;
        } else {
            error(QStringLiteral("an operator is missing after the field name"));
        }
        // Steps past the operator's last token.
        ++m_pos;
        const QVariant value = parseValue();
        const bool dateColumn = column->info().type == db::ColumnType::DateTime;
        switch (column->storage()) {
        case ColumnStore::Storage::Integer: {
            // A literal with a fraction or beyond 64 bits, against a whole-number column that is
            // not a date, compares as a double rather than being coerced: "Qty > 2.5".
            if (value.typeId() == QMetaType::Double && !dateColumn) {
                auto node = std::make_unique<CompareIntegerWithReal>();
                node->column = column;
                node->op = op;
                node->value = value.toDouble();
                return node;
            }
            const QVariant v = column->coerce(value);
            if (!v.isValid())
                return never(op);
            auto node = std::make_unique<CompareInteger>();
            node->column = column;
            node->op = op;
            // A date column stores integers, so the coerced date is compared as its stored
            // milliseconds.
            node->value = dateColumn ? db::toStoredMsecs(v.toDateTime()) : v.toLongLong();
            return node;
        }
        case ColumnStore::Storage::Real: {
            const QVariant v = column->coerce(value);
            if (!v.isValid())
                return never(op);
            auto node = std::make_unique<CompareReal>();
            node->column = column;
            node->op = op;
            node->value = v.toDouble();
            return node;
        }
        // A text column compares the literal's text form: "A = 5" compares against the folded "5".
        case ColumnStore::Storage::Text:
            break;
        }
        auto node = std::make_unique<CompareText>();
        node->column = column;
        node->op = op;
        node->value = folded(value.toString().toStdString());
        return node;
    }

    const QString &m_text;
    const FilterExpression::Resolver &m_resolver;
    std::vector<db::dialect::Token> m_tokens;
    size_t m_pos = 0;
    int m_depth = 0;
    int m_terms = 0;
};

} // namespace

// Parse errors throw out of the constructor, so an expression exists only for text that was fully
// read.
FilterExpression::FilterExpression(const QString &text, const Resolver &resolver)
    : m_root(Parser(text, resolver).parse())
{
}

FilterExpression::~FilterExpression() = default;
FilterExpression::FilterExpression(FilterExpression &&) noexcept = default;

bool FilterExpression::matches(size_t row) const
{
    // row is an index into the column stores the resolver returned.
    return m_root->eval(row);
}

QString FilterExpression::numberLiteral(const QString &typed)
{
    // Trims the input, takes a leading minus, splits at the first '.' or ',' and rebuilds with
    // '.': "-3,5" gives "-3.5". "1.2.3", "abc" and values too large all give an empty string.
    QString text = typed.trimmed();
    QString sign;
    if (text.startsWith(u'-')) {
        sign = QStringLiteral("-");
        text = text.mid(1);
    }
    const qsizetype separator = text.indexOf(QRegularExpression(QStringLiteral("[.,]")));
    const QString whole = separator < 0 ? text : text.left(separator);
    const QString fraction = separator < 0 ? QString() : text.mid(separator + 1);
    const QString literal = sign + whole + (separator < 0 ? QString() : u'.' + fraction);
    if (!isDigits(whole) || (separator >= 0 && !isDigits(fraction)) || !numberValue(literal).isValid())
        return QString();
    return literal;
}

QString FilterExpression::likeLiteral(const QString &typed)
{
    // Wildcards and '[' are wrapped in brackets so they match themselves: "50%_a" gives
    // "50[%][_]a". Quotes are doubled ("O'Neil" gives "O''Neil") for use inside '...'; the outer
    // quotes are not added.
    QString escaped;
    escaped.reserve(typed.size());
    for (const QChar c : typed) {
        if (c == u'%' || c == u'_' || c == u'*' || c == u'[')
            escaped += u'[' + QString(c) + u']';
        else if (c == u'\'')
            escaped += QStringLiteral("''");
        else
            escaped += c;
    }
    return escaped;
}

} // namespace velmora::data

/*
 * Keeps one dataset column in chunked arrays chosen by its type: integers (32-bit until a value
 * needs 64), reals, or text kept as addresses into an arena. Each append converts a value of
 * another kind through coerce or number formatting and lands in the column's own storage. Null is
 * a flag in m_null for integer and real storage, and the address TextArena::kNone for text. Any
 * append or setValue drops the cached collation ranks, and buildRanks computes them again when a
 * sort needs them. foldedText and looseText fold a row's text for comparisons.
 */
#include "ColumnStore.h"

#include "Collation.h"
#include "TextFold.h"
#include "platform/core/Formatting.h"
#include "platform/db/DateText.h"

#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace velmora::data {
namespace {

// Boolean and DateTime share integer storage with Integer and SmallInt; any other type, an unknown
// one included, is kept as text.
ColumnStore::Storage storageFor(db::ColumnType type)
{
    switch (type) {
    case db::ColumnType::Integer:
    case db::ColumnType::SmallInt:
    case db::ColumnType::Boolean:
    case db::ColumnType::DateTime:
        return ColumnStore::Storage::Integer;
    case db::ColumnType::Float:
        return ColumnStore::Storage::Real;
    default:
        return ColumnStore::Storage::Text;
    }
}

// Packs the first eight key bytes big-endian, padding with zero bytes, so comparing two prefixes
// orders like comparing those bytes unsigned; "AB" gives 0x4142000000000000.
uint64_t prefixOf(std::string_view key)
{
    uint64_t p = 0;
    for (size_t i = 0; i < 8; ++i)
        p = (p << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return p;
}

bool fitsInt32(qint64 v)
{
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

} // namespace

// m_wide picks the 64-bit array from the start; otherwise the column begins at 32 bits and widens
// on the first value outside that range.
ColumnStore::ColumnStore(const db::ColumnInfo &info)
    : m_info(info)
    , m_storage(storageFor(info.type))
    // Dates are milliseconds; expressions may count past 32 bits.
    , m_wide(info.type == db::ColumnType::DateTime || info.baseTable.isEmpty())
{
}

// Copies every 32-bit value into a new 64-bit array before the out-of-range value is stored, so
// earlier rows keep their values; nothing here narrows the column again.
void ColumnStore::widen()
{
    ChunkedArray<qint64> wide;
    for (size_t i = 0; i < m_ints32.size(); ++i)
        wide.push_back(m_ints32[i]);
    m_ints64 = std::move(wide);
    m_ints32.clear();
    m_wide = true;
}

// The value array and the null flags grow together, and m_size counts rows the same way for all
// three storages.
void ColumnStore::pushInteger(qint64 value, bool null)
{
    if (!m_wide && !fitsInt32(value))
        widen();
    if (m_wide)
        m_ints64.push_back(value);
    else
        m_ints32.push_back(int32_t(value));
    m_null.push_back(null ? 1 : 0);
    ++m_size;
}

// The row must already exist; widening first keeps a value such as 3000000000 from being cut to 32
// bits.
void ColumnStore::storeInteger(size_t row, qint64 value)
{
    if (!m_wide && !fitsInt32(value))
        widen();
    if (m_wide)
        m_ints64[row] = value;
    else
        m_ints32[row] = int32_t(value);
}

// Text has no null flag: a row is null when its address is kNone.
void ColumnStore::pushText(std::string_view utf8)
{
    m_addresses.push_back(m_arena.append(utf8.data(), utf8.size()));
    ++m_size;
}

// Number storage keeps a 0 placeholder with its null flag set, so the value and flag arrays stay
// the same length.
void ColumnStore::appendNull()
{
    switch (m_storage) {
    case Storage::Integer:
        pushInteger(0, true);
        break;
    case Storage::Real:
        m_reals.push_back(0);
        m_null.push_back(1);
        ++m_size;
        break;
    case Storage::Text:
        m_addresses.push_back(TextArena::kNone);
        ++m_size;
        break;
    }
    if (m_ranksBuilt)
        dropRanks();
}

// The branches that return hand the value to another append, which drops the ranks itself. A text
// column gets the decimal digits; 24 bytes hold any qint64, sign included.
void ColumnStore::appendInteger(qint64 value)
{
    switch (m_storage) {
    case Storage::Integer:
        pushInteger(value, false);
        break;
    case Storage::Real:
        appendReal(double(value));
        return;
    case Storage::Text: {
        char buffer[24];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        appendText(std::string_view(buffer, size_t(end - buffer)));
        return;
    }
    }
    if (m_ranksBuilt)
        dropRanks();
}

void ColumnStore::appendReal(double value)
{
    switch (m_storage) {
    case Storage::Real:
        m_reals.push_back(value);
        m_null.push_back(0);
        ++m_size;
        break;
    case Storage::Integer:
        appendInteger(qint64(value));
        return;
    case Storage::Text:
        appendText(format::numberToText(value).toStdString());
        return;
    }
    if (m_ranksBuilt)
        dropRanks();
}

// A text that coerce cannot read becomes a null row rather than an error.
void ColumnStore::appendText(std::string_view utf8)
{
    switch (m_storage) {
    case Storage::Text:
        pushText(utf8);
        break;
    case Storage::Integer:
    case Storage::Real: {
        // A text in a number or date column: a driver that has no declared type for it.
        const QVariant v = coerce(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
        if (!v.isValid())
            appendNull();
        else if (m_storage == Storage::Real)
            appendReal(v.toDouble());
        else if (m_info.type == db::ColumnType::DateTime)
            appendInteger(db::toStoredMsecs(v.toDateTime()));
        else
            appendInteger(v.toLongLong());
        return;
    }
    }
    if (m_ranksBuilt)
        dropRanks();
}

// Appending a null first creates the row that setValue then writes; a value coerce refuses leaves
// that row null.
void ColumnStore::appendVariant(const QVariant &value)
{
    appendNull();
    setValue(m_size - 1, value);
}

// Ranks are popped rather than dropped, because the rows that remain keep their order.
void ColumnStore::popBack()
{
    --m_size;
    switch (m_storage) {
    case Storage::Integer:
        if (m_wide)
            m_ints64.pop_back();
        else
            m_ints32.pop_back();
        m_null.pop_back();
        break;
    case Storage::Real:
        m_reals.pop_back();
        m_null.pop_back();
        break;
    case Storage::Text:
        m_addresses.pop_back();
        break;
    }
    if (m_ranksBuilt)
        m_ranks.pop_back();
}

// DateTime milliseconds come back as a date-time and Boolean as a bool; every other integer column
// returns qint64.
QVariant ColumnStore::value(size_t row) const
{
    if (isNull(row))
        return QVariant();
    switch (m_storage) {
    case Storage::Integer:
        if (m_info.type == db::ColumnType::DateTime)
            return db::fromStoredMsecs(integer(row));
        if (m_info.type == db::ColumnType::Boolean)
            return integer(row) != 0;
        return integer(row);
    case Storage::Real:
        return m_reals[row];
    case Storage::Text: {
        const std::string_view t = text(row);
        return QString::fromUtf8(t.data(), qsizetype(t.size()));
    }
    }
    return QVariant();
}

// An invalid QVariant is the answer for null or unreadable input, and callers store it as null.
QVariant ColumnStore::coerce(const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    const bool isText = value.typeId() == QMetaType::QString;
    switch (m_storage) {
    case Storage::Integer:
        if (m_info.type == db::ColumnType::DateTime) {
            if (value.typeId() == QMetaType::QDateTime)
                return value;
            if (value.typeId() == QMetaType::QDate)
                return value.toDate().startOfDay();
            // Text is tried as ISO first, then as a date with an optional H:mm:ss after a space; a
            // time that is missing or unreadable becomes midnight.
            const QString text = value.toString().trimmed();
            qint64 msecs = 0;
            const QByteArray utf8 = text.toUtf8();
            if (db::parseIsoDateTime(std::string_view(utf8.constData(), size_t(utf8.size())), &msecs))
                return db::fromStoredMsecs(msecs);
            bool ok = false;
            const QDate date = format::textToDate(text.section(u' ', 0, 0), &ok);
            if (!ok || !date.isValid())
                return QVariant();
            const QTime time = QTime::fromString(text.section(u' ', 1), QStringLiteral("H:mm:ss"));
            return QDateTime(date, time.isValid() ? time : QTime(0, 0));
        } else {
            if (value.typeId() == QMetaType::Bool)
                return qint64(value.toBool() ? 1 : 0);
            // A whole number, also one written with a fraction of zero; never a
            // fraction rounded, nor a number beyond 64 bits cut down.
            const auto whole = [](double d) -> QVariant {
                // Exactly 2^63 is refused because qint64 ends at 2^63-1, while -2^63 fits. So 3.0
                // gives 3, 3.5 is refused and 1e19 is refused.
                if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
                    return QVariant();
                return qint64(d);
            };
            if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
                return whole(value.toDouble());
            bool ok = false;
            // A plain integer is tried first; a text that fails it goes on to the yes/no words and
            // then to the general number form, so "12,0" or "12.0" can still give 12 when
            // textToNumber reads it.
            const qint64 n = isText ? value.toString().trimmed().toLongLong(&ok) : value.toLongLong(&ok);
            if (ok)
                return n;
            if (isText) {
                const QString t = value.toString().trimmed();
                // A column of the server's own yes/no type; the program's flags are
                // numbers, whose "Da"/"Ne" the dataset reads through their fields.
                if (m_info.type == db::ColumnType::Boolean) {
                    // The short forms match lower case only: "t" and "f", not "T" or "F".
                    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("t"))
                        return qint64(1);
                    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("f"))
                        return qint64(0);
                }
                const double d = format::textToNumber(t, &ok);
                if (ok)
                    return whole(d);
            }
            return QVariant();
        }
    case Storage::Real: {
        bool ok = false;
        // Text goes through the program's number parser; other types go through QVariant's own
        // conversion.
        const double d = isText ? format::textToNumber(value.toString(), &ok) : value.toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    case Storage::Text:
        // Date-times and doubles use the program's formatting so they read the same as typed
        // values; other types use toString.
        if (value.typeId() == QMetaType::QDateTime)
            return format::dateTimeToText(value.toDateTime());
        if (value.typeId() == QMetaType::Double)
            return format::numberToText(value.toDouble());
        return value.toString();
    }
    return QVariant();
}

void ColumnStore::setValue(size_t row, const QVariant &raw)
{
    const QVariant value = coerce(raw);
    switch (m_storage) {
    case Storage::Integer:
        m_null[row] = value.isValid() ? 0 : 1;
        // A refused value stores 0 with the null flag set, which matches what appendNull writes.
        storeInteger(row, !value.isValid()                              ? 0
                          : m_info.type == db::ColumnType::DateTime ? db::toStoredMsecs(value.toDateTime())
                                                                    : value.toLongLong());
        break;
    case Storage::Real:
        m_null[row] = value.isValid() ? 0 : 1;
        m_reals[row] = value.isValid() ? value.toDouble() : 0;
        break;
    case Storage::Text:
        if (!value.isValid()) {
            m_addresses[row] = TextArena::kNone;
        } else {
            const QByteArray utf8 = value.toString().toUtf8();
            // The new text is appended to the arena; the row's earlier bytes are not removed here.
            m_addresses[row] = m_arena.append(utf8.constData(), size_t(utf8.size()));
        }
        break;
    }
    if (m_ranksBuilt)
        dropRanks();
}

void ColumnStore::dropRanks() const
{
    // A new text has no rank among the others yet: the next sort ranks them all again.
    m_ranksBuilt = false;
    m_ranks.clear();
}

// Rows of a non-text column all get rank 0, since no texts are collected.
void ColumnStore::buildRanks() const
{
    // One ICU sort key per different text: a column of names or places holds
    // a few thousand different ones among a million rows.
    constexpr uint32_t kNull = std::numeric_limits<uint32_t>::max();
    std::vector<uint32_t> textOfRow(m_size, kNull);
    std::vector<std::string_view> texts;
    if (m_storage == Storage::Text) {
        std::unordered_map<std::string_view, uint32_t> numbers;
        for (size_t row = 0; row < m_size; ++row) {
            if (isNull(row))
                continue;
            // Keys are views into the arena and are valid only while the column is unchanged,
            // which holds for this local map.
            const auto [it, added] = numbers.try_emplace(text(row), uint32_t(texts.size()));
            if (added)
                texts.push_back(it->first);
            textOfRow[row] = it->second;
        }
    }
    TextArena keys;
    std::vector<uint32_t> keyOf(texts.size());
    std::vector<uint64_t> prefixOfKey(texts.size());
    Collation &collation = Collation::serbian();
    std::string key;
    for (size_t i = 0; i < texts.size(); ++i) {
        key.clear();
        collation.appendSortKey(texts[i], key);
        keyOf[i] = keys.append(key.data(), key.size());
        prefixOfKey[i] = prefixOf(key);
    }
    // The 8-byte prefixes settle most comparisons without reading the full keys; equal prefixes
    // fall back to a whole-key comparison.
    const auto compare = [&](uint32_t a, uint32_t b) {
        if (prefixOfKey[a] != prefixOfKey[b])
            return prefixOfKey[a] < prefixOfKey[b] ? -1 : 1;
        return keys.at(keyOf[a]).compare(keys.at(keyOf[b]));
    };
    std::vector<uint32_t> order(texts.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return compare(a, b) < 0; });
    // Texts with equal keys share a rank; NULL keeps 0.
    std::vector<uint32_t> rankOf(texts.size());
    uint32_t rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        // Ranks start at 1 and rise only when the key changes, so 0 stays free for null. Texts
        // "b","a","b" sort as a,b and give the rows 2,1,2.
        if (i == 0 || compare(order[i - 1], order[i]) != 0)
            ++rank;
        rankOf[order[i]] = rank;
    }
    m_ranks.clear();
    for (size_t row = 0; row < m_size; ++row)
        m_ranks.push_back(textOfRow[row] == kNull ? 0 : rankOf[textOfRow[row]]);
    m_ranksBuilt = true;
}

namespace {

// Folds a text into buffer; with `atLeast` below its size, only its first
// `atLeast` bytes (to the end of a letter), unless they fold shorter than that:
// then the whole text.
template <class Usual, class General>
std::string_view foldBeginning(std::string_view t, std::string &buffer, size_t atLeast, Usual usual, General general)
{
    // The cut moves past UTF-8 continuation bytes (10xxxxxx) so it ends between letters. For
    // "abčd" with atLeast 3, byte 3 is the second byte of č, so the cut becomes 4. Folding can
    // shorten a text, and when the folded part is under atLeast the whole text is folded.
    if (atLeast < t.size()) {
        size_t cut = atLeast;
        while (cut < t.size() && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80)
            ++cut; // not inside a letter
        const std::string_view part = foldBeginning(t.substr(0, cut), buffer, std::string_view::npos, usual, general);
        if (part.size() >= atLeast)
            return part;
    }
    // The fast fold runs first; kUnusual sends the text to the general fold, which writes into the
    // same buffer.
    if (buffer.size() < foldRoom(t.size()))
        buffer.resize(foldRoom(t.size()));
    size_t size = usual(t.data(), t.size(), buffer.data());
    if (size == kUnusual) [[unlikely]]
        size = general(t, buffer.data());
    return std::string_view(buffer.data(), size);
}

} // namespace

std::string_view ColumnStore::foldedText(size_t row, std::string &buffer, size_t atLeast) const
{
    // A non-text column has nothing to fold and answers an empty view.
    if (m_storage != Storage::Text)
        return {};
    return foldBeginning(text(row), buffer, atLeast, foldUsual, foldInto);
}

std::string_view ColumnStore::looseText(size_t row, std::string &buffer, size_t atLeast) const
{
    if (m_storage != Storage::Text)
        return {};
    return foldBeginning(text(row), buffer, atLeast, looseUsual, looseInto);
}

size_t ColumnStore::memoryBytes() const
{
    // Every array is counted, including those the storage leaves empty, such as the 32-bit array
    // after widening.
    return m_null.memoryBytes() + m_ints32.memoryBytes() + m_ints64.memoryBytes() + m_reals.memoryBytes()
           + m_addresses.memoryBytes() + m_arena.memoryBytes()
           + m_ranks.memoryBytes();
}

} // namespace velmora::data

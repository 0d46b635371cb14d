#pragma once

#include "ChunkedArray.h"
#include "platform/db/Types.h"

#include <QVariant>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::data {

// One result column held as a typed array: integers (32-bit, or 64-bit for
// dates as stored milliseconds and for values that need it), floating-point
// numbers, or UTF-8 text in block arenas. The sort ranks of a text column are
// built beside the values at the first sort and dropped by any change.
class ColumnStore {
public:
    enum class Storage { Integer, Real, Text };

    explicit ColumnStore(const db::ColumnInfo &info);

    const db::ColumnInfo &info() const { return m_info; }
    Storage storage() const { return m_storage; }
    size_t size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    // Loading: one value per row, in row order.
    void appendNull();
    void appendInteger(qint64 value);
    void appendReal(double value);
    void appendText(std::string_view utf8);
    void appendDateTime(qint64 storedMsecs) { appendInteger(storedMsecs); }
    void appendVariant(const QVariant &value);
    void popBack();

    bool isNull(size_t row) const
    {
        return m_storage == Storage::Text ? m_addresses[row] == TextArena::kNone : m_null[row] != 0;
    }
    qint64 integer(size_t row) const { return m_wide ? m_ints64[row] : qint64(m_ints32[row]); }
    double real(size_t row) const { return m_reals[row]; }
    std::string_view text(size_t row) const
    {
        const uint32_t address = m_addresses[row];
        return address == TextArena::kNone ? std::string_view() : m_arena.at(address);
    }
    // The value in the column's own kind (QDateTime for dates); invalid for NULL.
    QVariant value(size_t row) const;
    void setValue(size_t row, const QVariant &value);

    // A text value folded for searching (see folded() and loose()), written
    // into `buffer`, which the caller keeps for the next row: a search folds
    // as it scans, and the column holds no folded copy of a million texts.
    // Empty for NULL and for a column that is not text. Given `atLeast`, it
    // may fold only the text's beginning, as long as that gives at least
    // `atLeast` bytes: enough to compare a prefix of that length.
    std::string_view foldedText(size_t row, std::string &buffer, size_t atLeast = std::string_view::npos) const;
    std::string_view looseText(size_t row, std::string &buffer, size_t atLeast = std::string_view::npos) const;
    // The place of a text value in Serbian collation order: equal texts have
    // equal ranks, NULL ranks 0, below every text. Built for all rows at first
    // use, from one ICU sort key per different text; a change to the column
    // drops the ranks, and the next sort builds them again.
    uint32_t sortRank(size_t row) const
    {
        if (!m_ranksBuilt) [[unlikely]]
            buildRanks();
        return m_ranks[row];
    }

    // Converts a value given as text or number to this column's kind; invalid
    // when it does not convert.
    QVariant coerce(const QVariant &value) const;

    size_t memoryBytes() const;

private:
    void buildRanks() const;
    void dropRanks() const;
    void pushInteger(qint64 value, bool null);
    void storeInteger(size_t row, qint64 value);
    void widen();
    void pushText(std::string_view utf8);

    db::ColumnInfo m_info;
    Storage m_storage;
    bool m_wide = false;
    size_t m_size = 0;
    ChunkedArray<uint8_t> m_null;
    ChunkedArray<int32_t> m_ints32;
    ChunkedArray<qint64> m_ints64;
    ChunkedArray<double> m_reals;
    ChunkedArray<uint32_t> m_addresses; // TextArena::kNone for NULL
    TextArena m_arena;

    mutable bool m_ranksBuilt = false;
    mutable ChunkedArray<uint32_t> m_ranks;
};

} // namespace velmora::data

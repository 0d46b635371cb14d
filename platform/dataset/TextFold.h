#pragma once

#include <string>
#include <string_view>

namespace velmora::data {

// Case folding of UTF-8 text for searching: "ČAČAK" and "čačak" fold alike.
// ASCII takes a fast path; other letters go through Unicode case folding.
std::string folded(std::string_view utf8);

// A looser fold for a search that found nothing: letters without their
// diacritics and Cyrillic as Latin, "dj" as "d", so that "djordjevic",
// "dordevic" and "ђорђевић" all fold as "Đorđević" does ("dordevic"), and
// "cacak" as "Čačak".
std::string loose(std::string_view utf8);
// False when the text's fold, or its loose fold, cannot begin with `prefix`
// (folded alike): seen at the first byte when that is an ASCII letter or sign,
// so a prefix search folds only the few texts that begin as it does.
inline bool mayBeginWith(std::string_view text, std::string_view prefix)
{
    if (text.empty() || prefix.empty())
        return true;
    const auto c = static_cast<unsigned char>(text[0]);
    if (c >= 0x80 || c == 0)
        return true;
    return (c >= 'A' && c <= 'Z' ? c | 0x20 : c) == static_cast<unsigned char>(prefix[0]);
}

// True when the loose fold of the text is its fold (ASCII with no "dj" in
// either case and no NUL): a search needs no second look at it.
bool foldsAsLoose(std::string_view utf8);

// The same into a buffer of at least foldRoom(utf8.size()) bytes, for a
// search that folds a million texts as it scans; they return the bytes written.
// (Folding changes a letter's UTF-8 length by half at most: 2 bytes to 3.)
constexpr size_t foldRoom(size_t size) { return size + size / 2 + 1; }
size_t foldInto(std::string_view utf8, char *out);
size_t looseInto(std::string_view utf8, char *out);

// The same for the usual text (ASCII, and letters of two bytes whose forms
// take no more room than they do), into `out`, which may be the text itself:
// the length written, or kUnusual for a text that needs foldInto() or
// looseInto() (`out` then holds a part). ASCII goes eight bytes at a time.
constexpr size_t kUnusual = size_t(-1);
size_t foldUsual(const char *utf8, size_t size, char *out);
size_t looseUsual(const char *utf8, size_t size, char *out);

} // namespace velmora::data

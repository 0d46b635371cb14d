#include "TextFold.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace velmora::data {
namespace {

inline char *writeUtf8(char32_t cp, char *out)
{
    if (cp < 0x80) {
        *out++ = char(cp);
    } else if (cp < 0x800) {
        *out++ = char(0xC0 | (cp >> 6));
        *out++ = char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = char(0xE0 | (cp >> 12));
        *out++ = char(0x80 | ((cp >> 6) & 0x3F));
        *out++ = char(0x80 | (cp & 0x3F));
    } else {
        *out++ = char(0xF0 | (cp >> 18));
        *out++ = char(0x80 | ((cp >> 12) & 0x3F));
        *out++ = char(0x80 | ((cp >> 6) & 0x3F));
        *out++ = char(0x80 | (cp & 0x3F));
    }
    return out;
}

// Decodes the code point at s[i]; 0 with length 0 for a malformed byte.
char32_t decode(std::string_view s, size_t i, size_t *length)
{
    const auto b = static_cast<unsigned char>(s[i]);
    char32_t cp = 0;
    size_t len = 0;
    if (b < 0x80) {
        *length = 1;
        return b;
    }
    if ((b & 0xE0) == 0xC0) {
        cp = b & 0x1F;
        len = 2;
    } else if ((b & 0xF0) == 0xE0) {
        cp = b & 0x0F;
        len = 3;
    } else if ((b & 0xF8) == 0xF0) {
        cp = b & 0x07;
        len = 4;
    }
    bool valid = len > 0 && i + len <= s.size();
    for (size_t k = 1; valid && k < len; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        valid = (c & 0xC0) == 0x80;
        cp = (cp << 6) | (c & 0x3F);
    }
    *length = valid ? len : 0;
    return valid ? cp : 0;
}

// The Latin letters of the Serbian Cyrillic alphabet, lower case, U+0430 to
// U+045F; the letters of other Cyrillic alphabets keep their nearest one.
const char *const kCyrillic[] = {
    "a", "b", "v", "g", "d", "e", "z", "z", "i", "j", "k", "l", "m", "n", "o", "p", // а б в г д е ж з и й к л м н о п
    "r", "s", "t", "u", "f", "h", "c", "c", "s", "s", "", "i", "", "e", "ju", "ja", // р с т у ф х ц ч ш щ ъ ы ь э ю я
    "e", "e", "d", "g", "e", "s", "i", "i", "j", "lj", "nj", "c", "k", "i", "u", "dz", // ѐ ё ђ ѓ є ѕ і ї ј љ њ ћ ќ ѝ ў џ
};

// The loose form of a letter outside ASCII, already case-folded (cp >= 0x80).
char *writeLoose(char32_t cp, char *out)
{
    if (cp >= 0x0430 && cp <= 0x045F) {
        const char *latin = kCyrillic[cp - 0x0430];
        const size_t n = std::strlen(latin);
        std::memcpy(out, latin, n);
        return out + n;
    }
    if (cp == 0x0111) { // đ
        *out++ = 'd';
        return out;
    }
    // Other letters lose their accents: č, ć, š, ž and the rest.
    if (cp < 0x10000) {
        const QString decomposed = QChar(char16_t(cp)).decomposition();
        if (!decomposed.isEmpty() && decomposed.at(0).unicode() < 0x80) {
            *out++ = char(decomposed.at(0).toLower().unicode());
            return out;
        }
    }
    return writeUtf8(cp, out);
}

// The two-byte letters (U+0080 to U+07FF, Latin with diacritics and Cyrillic
// among them), worked out once: the folded letter, and its loose form.
struct TwoByteLetter {
    char16_t folded;
    uint8_t looseLength; // 0..3 bytes
    char loose[3];
};

const std::array<TwoByteLetter, 0x780> &twoByteLetters()
{
    static const std::array<TwoByteLetter, 0x780> table = [] {
        std::array<TwoByteLetter, 0x780> letters{};
        for (char32_t cp = 0x80; cp < 0x800; ++cp) {
            TwoByteLetter &letter = letters[cp - 0x80];
            letter.folded = char16_t(QChar::toCaseFolded(cp));
            if (letter.folded >= 0x80) {
                char bytes[4];
                letter.looseLength = uint8_t(writeLoose(letter.folded, bytes) - bytes);
                std::memcpy(letter.loose, bytes, letter.looseLength);
            }
        }
        return letters;
    }();
    return table;
}

inline bool isTwoByteLetter(char32_t cp)
{
    return cp >= 0x80 && cp < 0x800;
}

// The well-formed two-byte letter at p, or 0 (then the general way decodes what is there).
inline char32_t twoByteLetterAt(const char *p, const char *end)
{
    const auto b = static_cast<unsigned char>(p[0]);
    if ((b & 0xE0) != 0xC0 || end - p < 2 || (static_cast<unsigned char>(p[1]) & 0xC0) != 0x80)
        return 0;
    const char32_t cp = char32_t(b & 0x1F) << 6 | (static_cast<unsigned char>(p[1]) & 0x3F);
    return isTwoByteLetter(cp) ? cp : 0; // an over-long form is no letter of its own
}

constexpr uint64_t kHighBits = 0x8080808080808080ull;

// Eight bytes with their ASCII capitals lower-cased: a byte from 'A' to 'Z'
// gains 0x20; a byte past ASCII stays as it is.
inline uint64_t lowerAscii(uint64_t w)
{
    const uint64_t ascii = w & ~kHighBits;
    const uint64_t fromA = ascii + 0x3F3F3F3F3F3F3F3Full; // high bit set from 'A' (0x41) on
    const uint64_t pastZ = ascii + 0x2525252525252525ull; // high bit set past 'Z' (0x5A)
    return w | ((fromA & ~pastZ & ~w & kHighBits) >> 2);
}

inline bool hasZeroByte(uint64_t w)
{
    return ((w - 0x0101010101010101ull) & ~w & kHighBits) != 0;
}

// One to eight bytes as a word (zero past them), read and written in whole
// pieces that may overlap: no byte goes through memory on its own.
inline uint64_t loadBytes(const char *p, size_t n)
{
    if (n == 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    }
    if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        return a | uint64_t(b) << (8 * (n - 4));
    }
    if (n >= 2) {
        uint16_t a, b;
        std::memcpy(&a, p, 2);
        std::memcpy(&b, p + n - 2, 2);
        return a | uint64_t(b) << (8 * (n - 2));
    }
    return static_cast<unsigned char>(*p);
}

inline void storeBytes(char *p, uint64_t w, size_t n)
{
    if (n == 8) {
        std::memcpy(p, &w, 8);
    } else if (n >= 4) {
        const auto a = uint32_t(w), b = uint32_t(w >> (8 * (n - 4)));
        std::memcpy(p, &a, 4);
        std::memcpy(p + n - 4, &b, 4);
    } else if (n >= 2) {
        const auto a = uint16_t(w), b = uint16_t(w >> (8 * (n - 2)));
        std::memcpy(p, &a, 2);
        std::memcpy(p + n - 2, &b, 2);
    } else {
        *p = char(w);
    }
}

// Up to eight bytes of a text read as a word; the number of its leading
// ASCII bytes in *ascii. Only the text's own bytes are read and written.
inline uint64_t loadWord(const char *p, size_t n, size_t *ascii)
{
    const uint64_t w = loadBytes(p, n);
    const uint64_t high = w & kHighBits;
    *ascii = std::min(n, high ? size_t(std::countr_zero(high)) / 8 : size_t(8));
    return w;
}

size_t foldUsualWords(const char *text, size_t size, char *out)
{
    const auto &letters = twoByteLetters();
    const char *p = text;
    const char *const end = text + size;
    char *o = out;
    while (p < end) {
        size_t ascii = 0;
        const uint64_t w = loadWord(p, std::min<size_t>(8, size_t(end - p)), &ascii);
        if (ascii > 0) {
            storeBytes(o, lowerAscii(w), ascii);
            p += ascii;
            o += ascii;
            continue;
        }
        const char32_t cp = twoByteLetterAt(p, end);
        const char16_t folded = cp ? letters[cp - 0x80].folded : 0;
        if (!isTwoByteLetter(folded))
            return kUnusual;
        o[0] = char(0xC0 | (folded >> 6));
        o[1] = char(0x80 | (folded & 0x3F));
        p += 2;
        o += 2;
    }
    return size;
}

size_t looseUsualWords(const char *text, size_t size, char *out)
{
    const auto &letters = twoByteLetters();
    const char *p = text;
    const char *const end = text + size;
    char *o = out; // never past p when out is text: no form here is longer than its letter
    while (p < end) {
        size_t ascii = 0;
        const uint64_t w = loadWord(p, std::min<size_t>(8, size_t(end - p)), &ascii);
        if (ascii > 0) {
            const uint64_t lower = lowerAscii(w);
            const uint64_t mask = ascii == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * ascii)) - 1;
            // No "j" to join to a "d", no NUL to leave out: the bytes as they are.
            if (!hasZeroByte((lower ^ 0x6A6A6A6A6A6A6A6Aull) | ~mask) && !hasZeroByte(w | ~mask)) {
                storeBytes(o, lower, ascii);
                o += ascii;
                p += ascii;
                continue;
            }
            for (size_t i = 0; i < ascii; ++i) {
                const char c = char((lower >> (8 * i)) & 0xFF);
                if (c != 0 && !(c == 'j' && o > out && o[-1] == 'd'))
                    *o++ = c;
            }
            p += ascii;
            continue;
        }
        const char32_t cp = twoByteLetterAt(p, end);
        if (!cp)
            return kUnusual;
        const TwoByteLetter &letter = letters[cp - 0x80];
        if (letter.folded < 0x80 || letter.looseLength > 2)
            return kUnusual;
        o[0] = letter.loose[0]; // a byte past the form's is overwritten next, or not read
        o[1] = letter.loose[1];
        o += letter.looseLength;
        p += 2;
    }
    return size_t(o - out);
}

} // namespace

size_t foldUsual(const char *text, size_t size, char *out)
{
    return foldUsualWords(text, size, out);
}

size_t looseUsual(const char *text, size_t size, char *out)
{
    return looseUsualWords(text, size, out);
}

size_t foldInto(std::string_view s, char *out)
{
    const auto &letters = twoByteLetters();
    const char *p = s.data();
    const char *const end = p + s.size();
    char *o = out;
    while (p < end) {
        if (end - p >= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            if ((w & kHighBits) == 0) {
                w = lowerAscii(w);
                std::memcpy(o, &w, 8);
                p += 8;
                o += 8;
                continue;
            }
        }
        const auto b = static_cast<unsigned char>(*p);
        if (b < 0x80) {
            *o++ = unsigned(b - 'A') < 26u ? char(b + 32) : char(b);
            ++p;
            continue;
        }
        if (const char32_t cp = twoByteLetterAt(p, end)) {
            o = writeUtf8(letters[cp - 0x80].folded, o);
            p += 2;
            continue;
        }
        size_t length = 0;
        const char32_t cp = decode(s, size_t(p - s.data()), &length);
        if (length == 0) { // a malformed byte is copied as it is
            *o++ = char(b);
            ++p;
            continue;
        }
        p += length;
        o = writeUtf8(QChar::toCaseFolded(cp), o);
    }
    return size_t(o - out);
}

size_t looseInto(std::string_view s, char *out)
{
    const auto &letters = twoByteLetters();
    const char *const end = s.data() + s.size();
    char *o = out;
    // "dj" is how "đ" is written without the letter: both fold to "d".
    const auto ascii = [&](char c) {
        if (c == 'j' && o > out && o[-1] == 'd')
            return;
        *o++ = c;
    };
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            if (b != 0)
                ascii(unsigned(b - 'A') < 26u ? char(b + 32) : char(b));
            ++i;
            continue;
        }
        if (const char32_t cp = twoByteLetterAt(s.data() + i, end)) {
            const TwoByteLetter &letter = letters[cp - 0x80];
            if (letter.folded < 0x80) {
                ascii(char(letter.folded));
            } else {
                std::memcpy(o, letter.loose, letter.looseLength);
                o += letter.looseLength;
            }
            i += 2;
            continue;
        }
        size_t length = 0;
        const char32_t cp = decode(s, i, &length);
        if (length == 0) { // a malformed byte is left out
            ++i;
            continue;
        }
        i += length;
        const char32_t lower = QChar::toCaseFolded(cp); // an over-long form may decode to ASCII, even to 0
        if (lower == 0)
            continue;
        if (lower < 0x80)
            ascii(char(lower));
        else
            o = writeLoose(lower, o);
    }
    return size_t(o - out);
}

bool foldsAsLoose(std::string_view utf8)
{
    char previous = 0;
    for (const char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80 || c == 0 || ((c | 0x20) == 'j' && (previous | 0x20) == 'd'))
            return false;
        previous = c;
    }
    return true;
}

std::string loose(std::string_view utf8)
{
    std::string out(foldRoom(utf8.size()), '\0');
    out.resize(looseInto(utf8, out.data()));
    return out;
}

std::string folded(std::string_view utf8)
{
    std::string out(foldRoom(utf8.size()), '\0');
    out.resize(foldInto(utf8, out.data()));
    return out;
}

} // namespace velmora::data

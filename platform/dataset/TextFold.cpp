#include "TextFold.h"

#include <QChar>
#include <QString>

namespace velmora::data {
namespace {

void appendUtf8(char32_t cp, std::string &out)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

// Decodes the code point at s[i]; 0 with length 1 for a malformed byte.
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
    *length = valid ? len : 1;
    return valid ? cp : 0;
}

// The Latin letters of the Serbian Cyrillic alphabet, lower case, U+0430 to
// U+045F; the letters of other Cyrillic alphabets keep their nearest one.
const char *const kCyrillic[] = {
    "a", "b", "v", "g", "d", "e", "z", "z", "i", "j", "k", "l", "m", "n", "o", "p", // а б в г д е ж з и й к л м н о п
    "r", "s", "t", "u", "f", "h", "c", "c", "s", "s", "", "i", "", "e", "ju", "ja", // р с т у ф х ц ч ш щ ъ ы ь э ю я
    "e", "e", "d", "g", "e", "s", "i", "i", "j", "lj", "nj", "c", "k", "i", "u", "dz", // ѐ ё ђ ѓ є ѕ і ї ј љ њ ћ ќ ѝ ў џ
};

} // namespace

void appendLoose(std::string_view s, std::string &out)
{
    size_t i = 0;
    while (i < s.size()) {
        size_t length = 1;
        char32_t cp = decode(s, i, &length);
        i += length;
        if (cp >= 'A' && cp <= 'Z')
            cp += 32;
        else if (cp >= 0x80)
            cp = QChar::toCaseFolded(cp);
        if (cp == 0)
            continue;
        if (cp < 0x80) {
            // "dj" is how "đ" is written without the letter: both fold to "d".
            if (cp == 'j' && !out.empty() && out.back() == 'd')
                continue;
            out.push_back(char(cp));
            continue;
        }
        if (cp >= 0x0430 && cp <= 0x045F) {
            out += kCyrillic[cp - 0x0430];
            continue;
        }
        if (cp == 0x0111) { // đ
            out.push_back('d');
            continue;
        }
        // Other letters lose their accents: č, ć, š, ž and the rest.
        if (cp < 0x10000) {
            const QString decomposed = QChar(char16_t(cp)).decomposition();
            if (!decomposed.isEmpty() && decomposed.at(0).unicode() < 0x80) {
                out.push_back(char(decomposed.at(0).toLower().unicode()));
                continue;
            }
        }
        appendUtf8(cp, out);
    }
}

std::string loose(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    appendLoose(utf8, out);
    return out;
}

void appendFolded(std::string_view s, std::string &out)
{
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out.push_back(b >= 'A' && b <= 'Z' ? char(b + 32) : char(b));
            ++i;
            continue;
        }
        // Decode one code point; malformed bytes are copied as they are.
        char32_t cp = 0;
        size_t len = 0;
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
        bool valid = len > 0 && i + len <= n;
        for (size_t k = 1; valid && k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            valid = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!valid) {
            out.push_back(char(b));
            ++i;
            continue;
        }
        appendUtf8(QChar::toCaseFolded(cp), out);
        i += len;
    }
}

std::string folded(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    appendFolded(utf8, out);
    return out;
}

} // namespace velmora::data

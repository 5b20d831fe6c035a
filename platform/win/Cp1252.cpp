/*
 * Converts text between UTF-8 and single-byte code page 1252, and upper-cases and compares such
 * text byte by byte. Both directions share the table for 0x80..0x9F; the other bytes equal their
 * code points. The string converters handle one character at a time through Cp1252ToCodePoint or
 * CodePointToCp1252. Text in the locale's character set is first brought to UTF-8 with iconv where
 * needed, then takes the same path as other UTF-8 text.
 */
#include "platform/win/Cp1252.h"


#include <array>
#include <cerrno>
#include <cstring>
#include <strings.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

namespace win {
namespace {

// Code points of bytes 0x80..0x9F; the five undefined bytes keep their
// C1 control code point so every byte survives a round trip.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Three bytes are enough here, since the highest code point the table yields is 0x2122. For
// example 0x20AC is written as E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

char32_t Cp1252ToCodePoint(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        return kHighControls[byte - 0x80];
    }
    return byte;
}

// The code points 0x80..0x9F go through the table search, not the direct range: 0x81 is found
// there, but 0x80 is not, because byte 0x80 stands for 0x20AC, so it gives -1.
int CodePointToCp1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        return static_cast<int>(cp);
    }
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == cp) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        AppendUtf8(out, Cp1252ToCodePoint(static_cast<unsigned char>(c)));
    }
    return out;
}

// The lead byte gives the length and the top bits, and each continuation byte adds six more. For
// C2 B5 the lead leaves 2, and (2 << 6) | 0x35 is 0xB5, stored as one byte.
std::string Utf8ToCp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t cp = 0;
        if (lead < 0x80) {
            length = 1;
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            cp = lead & 0x07;
        }
        // A length of 0 marks a byte that cannot start a character. The size test comes before the
        // loop so that a sequence cut off at the end is not read past the text.
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto cont = static_cast<unsigned char>(text[i + k]);
            if ((cont & 0xC0) != 0x80) {
                valid = false;
            } else {
                cp = (cp << 6) | (cont & 0x3F);
            }
        }
        if (!valid) {
            out += '?';
            // Moving on by one byte lets decoding resume at the next valid lead. A cut-off E2 82
            // at the end therefore gives two question marks.
            ++i;
            continue;
        }
        const int byte = CodePointToCp1252(cp);
        out += byte < 0 ? '?' : static_cast<char>(byte);
        i += length;
    }
    return out;
}

// A character that was replaced by '?' comes back different from the input, while a real '?' comes
// back the same.
bool FitsCp1252(std::string_view text) {
    return Cp1252ToUtf8(Utf8ToCp1252(text)) == text;
}

const char* const OutsideCp1252Message =
    "This text holds characters that cannot be stored: only the letters and signs of Western "
    "European languages can be kept";
const char* const OutsideCp1252Caption = "Text Cannot Be Stored";

unsigned char Cp1252ToUpper(unsigned char b) {
    if (b >= 'a' && b <= 'z') {
        return static_cast<unsigned char>(b - 0x20);
    }
    // 0xF7 is the division sign, which has no case; without the exception it would turn into the
    // multiplication sign 0xD7.
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7) {
        return static_cast<unsigned char>(b - 0x20);
    }
    switch (b) {
    case 0x9A: return 0x8A; // š
    case 0x9C: return 0x8C; // œ
    case 0x9E: return 0x8E; // ž
    case 0xFF: return 0x9F; // ÿ
    default: return b;
    }
}

// The order is that of the upper-cased byte values, not of a dictionary, so accented letters sort
// after Z. When one text is the start of the other, the shorter sorts first.
int Cp1252CompareNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const int ca = Cp1252ToUpper(static_cast<unsigned char>(a[i]));
        const int cb = Cp1252ToUpper(static_cast<unsigned char>(b[i]));
        if (ca != cb) {
            return ca - cb;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool Cp1252EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && Cp1252CompareNoCase(a, b) == 0;
}

namespace {

// The codeset of the environment's LC_CTYPE locale, without changing this
// process's own locale.
std::string LocaleCodeset() {
    std::string codeset;
    if (locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
        // The name belongs to the locale object, so it is copied before the object is freed.
        codeset = nl_langinfo_l(CODESET, locale);
        freelocale(locale);
    }
    return codeset;
}

bool IsUtf8OrAscii(const std::string& codeset) {
    // The codeset is empty when the environment's locale could not be loaded; such text is then
    // read as UTF-8.
    return codeset.empty() || strcasecmp(codeset.c_str(), "UTF-8") == 0 || strcasecmp(codeset.c_str(), "UTF8") == 0 ||
           codeset == "ANSI_X3.4-1968" || codeset == "ASCII";
}

} // namespace

std::string LocaleTextToCp1252(std::string_view text) {
    const std::string codeset = LocaleCodeset();
    if (IsUtf8OrAscii(codeset)) {
        return Utf8ToCp1252(text);
    }
    iconv_t converter = iconv_open("UTF-8", codeset.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return Utf8ToCp1252(text);
    }
    std::string utf8;
    std::string input(text);
    char* in = input.data();
    std::size_t inLeft = input.size();
    char buffer[256];
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        // A full buffer ends the call with E2BIG, and the loop goes round for the rest. What was
        // converted before any stop is appended first, so the '?' lands in the right place.
        const std::size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
        utf8.append(buffer, out);
        if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
            utf8 += '?'; // a byte the locale's set does not have
            ++in;
            --inLeft;
        }
    }
    iconv_close(converter);
    return Utf8ToCp1252(utf8);
}

} // namespace win

#include "app/patients/PatientFieldRules.h"

#include "platform/win/DateFormat.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

namespace calyra {
namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[static_cast<size_t>(month - 1)];
}

// Where day, month and year stand in the user's short date: found by
// formatting a date whose three parts differ.
struct DateOrder {
    int day = 1;
    int month = 0;
    int year = 2;
};

DateOrder UserDateOrder() {
    SYSTEMTIME probe{};
    probe.wYear = 2003;
    probe.wMonth = 11;
    probe.wDay = 22;
    char text[64] = {};
    DateOrder order;
    if (GetDateFormat(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &probe, nullptr, text, sizeof text) <=
        1) {
        return order;
    }
    const char* day = std::strstr(text, "22");
    const char* month = std::strstr(text, "11");
    const char* year = std::strstr(text, "03");
    if (!day || !month || !year) {
        return order;
    }
    auto rank = [&](const char* p) {
        return static_cast<int>(p > day) + static_cast<int>(p > month) + static_cast<int>(p > year);
    };
    order.day = rank(day);
    order.month = rank(month);
    order.year = rank(year);
    return order;
}

} // namespace

char FilterNameKey(char key) {
    if (key == kBackspace || key == '\'' || key == '-') {
        return key;
    }
    return IsAsciiLetter(key) ? Upper(key) : 0;
}

char FilterStrictNameKey(char key) {
    if (key == kBackspace) {
        return key;
    }
    return IsAsciiLetter(key) ? Upper(key) : 0;
}

char FilterGenderKey(char key) {
    if (key == kBackspace) {
        return key;
    }
    const char upper = Upper(key);
    return upper == 'M' || upper == 'F' ? upper : 0;
}

char FilterIdKey(char key) {
    if (key == kBackspace) {
        return key;
    }
    if (key == ' ' || key == '\t' || key == '\n' || key == '\r' || key == '\v' || key == '\f') {
        return 0;
    }
    if (IsControl(key)) {
        return 0;
    }
    return IsAsciiLetter(key) ? Upper(key) : key;
}

bool HasControlCharacter(const std::string& text) {
    for (char c : text) {
        if (IsControl(c)) {
            return true;
        }
    }
    return false;
}

std::string WithoutControlCharacters(std::string text) {
    for (char& c : text) {
        if (IsControl(c)) {
            c = ' ';
        }
    }
    return text;
}

std::string ConvertMonthNames(const std::string& text) {
    static constexpr std::array<const char*, 12> months{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    const std::string input = text.substr(0, 51);
    std::string out;
    size_t i = 0;
    while (i < input.size()) {
        const char c = input[i];
        if (!IsAsciiLetter(c)) {
            out += c;
            ++i;
            continue;
        }
        if (i + 3 <= input.size()) {
            const std::string group{Upper(input[i]), Upper(input[i + 1]), Upper(input[i + 2])};
            for (size_t k = 0; k < months.size(); ++k) {
                if (group == months[k]) {
                    char number[4];
                    std::snprintf(number, sizeof number, "%02d", static_cast<int>(k + 1));
                    out += number;
                    break;
                }
            }
        }
        i += 3;
    }
    return out;
}

bool ParseShortDateText(const std::string& text, SYSTEMTIME& date) {
    std::vector<int> numbers;
    std::vector<size_t> digits;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            long value = 0;
            size_t count = 0;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
                if (count < 6) {
                    value = value * 10 + (text[i] - '0');
                }
                ++count;
                ++i;
            }
            if (count > 4) {
                return false;
            }
            numbers.push_back(static_cast<int>(value));
            digits.push_back(count);
        } else if (c == '/' || c == '-' || c == '.' || c == ' ') {
            ++i;
        } else {
            return false;
        }
    }
    if (numbers.size() != 3) {
        return false;
    }
    const DateOrder order = UserDateOrder();
    int year = numbers[static_cast<size_t>(order.year)];
    const int month = numbers[static_cast<size_t>(order.month)];
    const int day = numbers[static_cast<size_t>(order.day)];
    if (digits[static_cast<size_t>(order.year)] <= 2) {
        // A two-digit year means the nearest century, as the date boxes read it.
        year += year < 50 ? 2000 : 1900;
    }
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month)) {
        return false;
    }
    date = SYSTEMTIME{};
    date.wYear = static_cast<WORD>(year);
    date.wMonth = static_cast<WORD>(month);
    date.wDay = static_cast<WORD>(day);
    return true;
}

} // namespace calyra

/*
 * Translates between locale encodings, Windows code pages and Firebird character set names, and
 * works out the server name and status text of a connection. GetDefaultCharSet chains the two
 * lookups: the locale's codeset name becomes a code page, which becomes a Firebird name. An
 * encoding that the lookups do not know passes through as 65001 and ends as "UTF8".
 */
#include "app/patients/DatabaseConfig.h"

#include "app/shell/ProgramStrings.h"
#include "platform/owl/Module.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

namespace calyra {

int NewInstallationState = 0;

std::string CharSetForCodePage(int codePage) {
    switch (codePage) {
    case 874:
        return "TIS620";
    case 932:
        return "SJIS_0208";
    case 936:
        return "GB_2312";
    case 949:
        return "KSC_5601";
    case 950:
        return "BIG5";
    // This page lies outside the 28591 to 28599 range computed below, so it needs its own case.
    case 28603:
        return "ISO8859_13";
    default:
        break;
    }
    // The last digit carries over: 1252 gives "WIN1252", and in the next range 28592 gives
    // "ISO8859_2".
    if (codePage >= 1250 && codePage <= 1258)
        return "WIN125" + std::to_string(codePage - 1250);
    if (codePage >= 28591 && codePage <= 28599)
        return "ISO8859_" + std::to_string(codePage - 28590);
    return "UTF8";
}

namespace {

// Upper case without '-' and '_', so "ISO-8859-1", "iso8859_1" and
// "ISO_8859-1" compare alike.
std::string Normalised(const std::string& name) {
    std::string out;
    // The unsigned type matters: std::toupper is undefined for the negative values a plain char
    // can hold.
    for (const unsigned char c : name) {
        if (c != '-' && c != '_')
            out += static_cast<char>(std::toupper(c));
    }
    return out;
}

} // namespace

int CodePageForCodeset(const std::string& codeset) {
    const std::string name = Normalised(codeset);
    struct Alias {
        const char* name;
        int codePage;
    };
    // Entries must be written as Normalised leaves them, in upper case without '-' or '_':
    // "EUC-KR" is found as "EUCKR".
    static const Alias aliases[] = {
        {"TIS620", 874},  {"CP874", 874},  {"SHIFTJIS", 932}, {"SJIS", 932},
        {"CP932", 932},   {"GB2312", 936}, {"GBK", 936},      {"CP936", 936},
        {"EUCKR", 949},   {"CP949", 949},  {"BIG5", 950},     {"CP950", 950},
        {"ISO885913", 28603},
    };
    for (const Alias& alias : aliases) {
        if (name == alias.name)
            return alias.codePage;
    }
    for (const char* prefix : {"CP", "WINDOWS"}) {
        const std::string p = prefix;
        // Exactly four characters must follow the prefix: "windows-1251" gives 1251. If they are
        // not digits, atoi's result misses the range and the search goes on.
        if (name.size() == p.size() + 4 && name.compare(0, p.size(), p) == 0) {
            const int page = std::atoi(name.c_str() + p.size());
            if (page >= 1250 && page <= 1258)
                return page;
        }
    }
    // The exact length keeps two-digit parts out: "ISO-8859-15" is not taken for part 1 but falls
    // through to 65001.
    if (name.size() == 8 && name.compare(0, 7, "ISO8859") == 0 && name[7] >= '1' &&
        name[7] <= '9')
        return 28590 + (name[7] - '0');
    return 65001;
}

std::string GetDefaultCharSet() {
    // The codeset of the user's locale, without changing this process's
    // own locale.
    std::string codeset;
    if (locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0))) {
        // The text is copied before freelocale, since it may belong to the locale object. If
        // newlocale fails, codeset stays empty and the result is "UTF8".
        codeset = nl_langinfo_l(CODESET, locale);
        freelocale(locale);
    }
    return CharSetForCodePage(CodePageForCodeset(codeset));
}

std::string ServerForKind(int kind, const std::string& stored) {
    switch (kind) {
    case LocalServerDatabase:
        return "localhost";
    case LocalFileDatabase:
        return {};
    // Any kind other than the two above, an unknown number included, gets the stored name.
    default:
        return stored;
    }
}

std::string DatabaseStatusText(const OWL::TModule& strings, bool hasDatabase,
                               const std::string& server) {
    UINT state = IDS_CONNECTION_NONE;
    // The test is on the text alone: an empty name, as for a file opened without a server, counts
    // as local just like "localhost".
    if (hasDatabase)
        state = !server.empty() && server != "localhost" ? IDS_CONNECTION_SERVER
                                                         : IDS_CONNECTION_LOCAL;
    return strings.LoadString(IDS_DATABASE_CONNECTION) + strings.LoadString(state);
}

} // namespace calyra

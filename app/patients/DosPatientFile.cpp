/*
 * Turns the text of a DOS patient file into a PatientRecord. ReadDosPatientFile reads up to six
 * lines and SplitDosPatientName takes the first one apart. The name, birth date and Id then pass
 * through a TOldPatientRecord, whose CheckDate and CheckID run after the fields are set and before
 * the conversion.
 */
#include "app/patients/DosPatientFile.h"

#include "database/TOldPatientRecord.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

namespace calyra {

namespace {

// One line of at most kDosPatientLineLength characters, without its line
// end (CR LF or LF); false at the end of the text.
bool ReadLine(std::istream& in, std::string& line) {
    line.clear();
    if (!std::getline(in, line)) {
        return false;
    }
    // The cut comes before the line end is stripped: 256 characters and a CR arrive as 257, and
    // the cut itself removes the CR.
    if (line.size() > kDosPatientLineLength) {
        line.resize(kDosPatientLineLength);
    }
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.pop_back();
    }
    return true;
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) {
        words.push_back(word);
    }
    return words;
}

} // namespace

TDosPatientName SplitDosPatientName(const std::string& line) {
    std::string name = line;
    // "Doe, John Q" becomes " John Q Doe" and splits into John, Q and Doe. Only the first comma
    // counts, and words past the third are not used.
    if (const std::size_t comma = name.find(','); comma != std::string::npos) {
        name = name.substr(comma + 1) + " " + name.substr(0, comma);
    }
    const std::vector<std::string> words = Words(name);
    TDosPatientName result;
    if (words.size() >= 3) {
        result.FirstName = words[0];
        result.Initial = words[1];
        result.LastName = words[2];
    } else if (words.size() == 2) {
        result.FirstName = words[0];
        result.LastName = words[1];
    } else if (words.size() == 1) {
        result.LastName = words[0];
    }
    return result;
}

PatientRecord ReadDosPatientFile(std::istream& in) {
    std::string lines[6];
    for (std::string& line : lines) {
        if (!ReadLine(in, line)) {
            break;
        }
    }
    const TDosPatientName name = SplitDosPatientName(lines[0]);
    std::string id = lines[5];
    // toupper is undefined for negative values, so each character goes through unsigned char
    // first.
    std::transform(id.begin(), id.end(), id.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    TOldPatientRecord old;
    old.FirstName(name.FirstName.c_str());
    old.Initial(name.Initial.c_str());
    old.LastName(name.LastName.c_str());
    old.DOB(lines[3].c_str());
    old.PatientId(id.c_str());
    old.CheckDate();
    old.CheckID();
    return PatientRecord(old);
}

} // namespace calyra

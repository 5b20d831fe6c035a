#include "database/PatientRecord.h"

#include "database/BirthDateText.h"
#include "database/ShortDate.h"

#include <istream>
#include <ostream>

namespace {

const char* const EmptyMark = "*";
const char* const UserDefinedMark = "%uD";
const char* const BirthDateMark = "%doB";

SYSTEMTIME DateOnly(unsigned short year, unsigned short month, unsigned short day) {
    SYSTEMTIME date;
    date.wYear = year;
    date.wMonth = month;
    date.wDay = day;
    return date;
}

void SetBirthDateFromText(PatientRecord& record) {
    const clyrdb::BirthDateParts parts = clyrdb::ReadBirthDateText(record.DOB);
    record.SetBirthDate(static_cast<unsigned short>(parts.year),
                        static_cast<unsigned short>(parts.month),
                        static_cast<unsigned short>(parts.day));
}

} // namespace

PatientRecord::PatientRecord() = default;

PatientRecord::PatientRecord(TOldPatientRecord& old)
    : DOB(old.DOB()), FirstName(old.FirstName()), Initial(old.Initial()), LastName(old.LastName()),
      Sex(old.Sex().empty() ? std::string("F") : std::string(old.Sex())),
      PatientId(old.PatientId()) {
    const clyrdb::BirthDateParts parts = clyrdb::ReadBirthDateText(DOB);
    BirthDate =
        DateOnly(static_cast<unsigned short>(parts.year), static_cast<unsigned short>(parts.month),
                 static_cast<unsigned short>(parts.day));
}

PatientRecord::~PatientRecord() = default;

void PatientRecord::SetBirthDate(unsigned short year, unsigned short month, unsigned short day) {
    BirthDate = DateOnly(year, month, day);
    FormatShortDate(BirthDate, DOB);
}

void PatientRecord::GetBirthDate(unsigned short& year, unsigned short& month,
                                 unsigned short& day) const {
    year = BirthDate.wYear;
    month = BirthDate.wMonth;
    day = BirthDate.wDay;
}

bool PatientRecord::operator==(const TOldPatientRecord& old) const {
    return FirstName == old.FirstName() && Initial == old.Initial() && LastName == old.LastName() &&
           Sex == old.Sex() && DOB == old.DOB() && PatientId == old.PatientId();
}

bool PatientRecord::operator==(const PatientRecord& other) const {
    return FirstName == other.FirstName && Initial == other.Initial && LastName == other.LastName &&
           Sex == other.Sex && PatientId == other.PatientId && UserDefined == other.UserDefined &&
           BirthDate.wYear == other.BirthDate.wYear && BirthDate.wMonth == other.BirthDate.wMonth &&
           BirthDate.wDay == other.BirthDate.wDay;
}

bool PatientRecord::MatchInfo(const PatientRecord& other) const {
    const auto contradicts = [](const std::string& a, const std::string& b) {
        return !a.empty() && !b.empty() && a != b;
    };
    if (contradicts(FirstName, other.FirstName) || contradicts(Initial, other.Initial) ||
        contradicts(LastName, other.LastName) || contradicts(Sex, other.Sex))
        return false;
    if (BirthDate.wYear != 0 && BirthDate.wYear != other.BirthDate.wYear)
        return false;
    if (BirthDate.wMonth != 0 && BirthDate.wMonth != other.BirthDate.wMonth)
        return false;
    if (BirthDate.wDay != 0 && BirthDate.wDay != other.BirthDate.wDay)
        return false;
    return true;
}

std::ostream& operator<<(std::ostream& out, const PatientRecord& record) {
    out << record.FirstName << '\n'
        << (record.Initial.empty() ? EmptyMark : record.Initial.c_str()) << '\n'
        << record.LastName << '\n'
        << record.Sex << '\n'
        << record.DOB << '\n'
        << (record.PatientId.empty() ? EmptyMark : record.PatientId.c_str()) << '\n';
    if (!record.UserDefined.empty())
        out << UserDefinedMark << '\n' << record.UserDefined << '\n';
    out << BirthDateMark << '\n'
        << record.BirthDate.wYear << '\n'
        << record.BirthDate.wMonth << '\n'
        << record.BirthDate.wDay << '\n';
    return out;
}

std::istream& operator>>(std::istream& in, PatientRecord& record) {
    in >> record.FirstName >> record.Initial >> record.LastName >> record.Sex >> record.DOB;
    if (record.Initial == EmptyMark)
        record.Initial.clear();

    std::string id;
    if (in >> id) {
        if (id == EmptyMark)
            id.clear();
        std::erase(id, ' ');
        record.PatientId = id;
    }

    std::string word;
    in >> word;
    if (in && word == UserDefinedMark) {
        in >> record.UserDefined;
        word.clear();
        in >> word;
    }

    bool dateTextSet = false;
    if (in && word == BirthDateMark) {
        unsigned short year = 0;
        unsigned short month = 0;
        unsigned short day = 0;
        in >> year;
        if (in)
            in >> month;
        if (in)
            in >> day;
        if (in) {
            record.BirthDate = DateOnly(year, month, day);
            dateTextSet = FormatShortDate(record.BirthDate, record.DOB);
        }
    }
    if (!dateTextSet)
        SetBirthDateFromText(record);
    return in;
}

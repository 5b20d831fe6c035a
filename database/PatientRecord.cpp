/*
 * Holds the patient record's conversions, comparisons and stream operators. The birth date is kept
 * twice, as text in DOB and as numbers in BirthDate, and SetBirthDate writes both. The stream
 * operators leave the file layout to PatientInfoFile and add only the handling of stream state and
 * of the members the file does not carry.
 */
#include "database/PatientRecord.h"

#include "database/BirthDateText.h"
#include "database/PatientInfoFile.h"
#include "database/ShortDate.h"

#include <istream>
#include <optional>
#include <ostream>

namespace {

SYSTEMTIME DateOnly(unsigned short year, unsigned short month, unsigned short day) {
    SYSTEMTIME date;
    date.wYear = year;
    date.wMonth = month;
    date.wDay = day;
    return date;
}

} // namespace

PatientRecord::PatientRecord() = default;

// An empty sex becomes "F". The birth-date text is taken over as it was written, and the numeric
// date is read from it afterwards; going through SetBirthDate would rewrite that text.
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

// Compares the birth date as text, so the same day written in another form counts as a difference.
bool PatientRecord::operator==(const TOldPatientRecord& old) const {
    return FirstName == old.FirstName() && Initial == old.Initial() && LastName == old.LastName() &&
           Sex == old.Sex() && DOB == old.DOB() && PatientId == old.PatientId();
}

// Compares the numeric birth date and leaves out its text, which may be written differently for
// the same day. Notes, picture and patient number are not compared either.
bool PatientRecord::operator==(const PatientRecord& other) const {
    return FirstName == other.FirstName && Initial == other.Initial && LastName == other.LastName &&
           Sex == other.Sex && PatientId == other.PatientId && UserDefined == other.UserDefined &&
           BirthDate.wYear == other.BirthDate.wYear && BirthDate.wMonth == other.BirthDate.wMonth &&
           BirthDate.wDay == other.BirthDate.wDay;
}

// A looser test than equality: a text that is empty on either side contradicts nothing, so an
// initial "J" matches a missing one but not "K". The Patient Id plays no part.
bool PatientRecord::MatchInfo(const PatientRecord& other) const {
    const auto contradicts = [](const std::string& a, const std::string& b) {
        return !a.empty() && !b.empty() && a != b;
    };
    if (contradicts(FirstName, other.FirstName) || contradicts(Initial, other.Initial) ||
        contradicts(LastName, other.LastName) || contradicts(Sex, other.Sex))
        return false;
    // A zero part is a wildcard only in this record: year 0 here matches 1950 there, but 1950 here
    // does not match 0 there. Swapping the two records can therefore change the answer.
    if (BirthDate.wYear != 0 && BirthDate.wYear != other.BirthDate.wYear)
        return false;
    if (BirthDate.wMonth != 0 && BirthDate.wMonth != other.BirthDate.wMonth)
        return false;
    if (BirthDate.wDay != 0 && BirthDate.wDay != other.BirthDate.wDay)
        return false;
    return true;
}

std::ostream& operator<<(std::ostream& out, const PatientRecord& record) {
    return out << PatientInfoFile::Format(record);
}

std::istream& operator>>(std::istream& in, PatientRecord& record) {
    // The rest of the stream is the file; one byte over the bound is
    // enough to refuse it.
    std::string text(PatientInfoFile::MaxBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Cut to the bytes really read, or the zero bytes of the buffer would be parsed as part of the
    // file.
    text.resize(static_cast<std::size_t>(in.gcount()));
    std::optional<PatientRecord> read = PatientInfoFile::Parse(text);
    if (!read) {
        // The caller's record has not been touched at this point, so a refused file leaves it
        // whole.
        in.setstate(std::ios::failbit);
        return in;
    }
    // What the file does not hold stays the record's own.
    read->Notes = std::move(record.Notes);
    // These members are carried over only after a successful parse and before the assignment
    // below, which replaces the whole record.
    read->PatImage = record.PatImage;
    read->PatNum = record.PatNum;
    record = std::move(*read);
    // The whole file was read: the stream stays usable for the caller's
    // check, as after reading the last field.
    in.clear(in.rdstate() & ~std::ios::failbit);
    return in;
}

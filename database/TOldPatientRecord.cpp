/*
 * Keeps a patient record as one raw byte block and maps each text field onto a fixed slice of it.
 * Setters clear their slice and copy a bounded text into it, and getters return views into the
 * same block, so a view shows new bytes once its field is set again. Reading from a stream
 * replaces the whole block and then tidies the date and the identifier, while Assign leaves the
 * bytes as given.
 */
#include "database/TOldPatientRecord.h"

#include "database/BirthDateText.h"
#include "database/Cp1252.h"

#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>

TOldPatientRecord::TOldPatientRecord() {
    std::memset(bytes_, 0, Size);
}

std::string_view TOldPatientRecord::Field(Span span) const {
    const char* begin = bytes_ + span.offset;
    return std::string_view(begin, strnlen(begin, span.width));
}

char* TOldPatientRecord::Clear(Span span) {
    char* begin = bytes_ + span.offset;
    std::memset(begin, 0, span.width);
    return begin;
}

// The callers pass a count one below the field's width, so the last byte stays zero. The text must
// not lie in the same field, which is cleared before the copy.
void TOldPatientRecord::CopyAtMost(Span span, const char* text, std::size_t count) {
    char* field = Clear(span);
    if (text != nullptr)
        std::memcpy(field, text, strnlen(text, count));
}

void TOldPatientRecord::CopyAlphaNumeric(Span span, const char* text, std::size_t count) {
    char* field = Clear(span);
    if (text == nullptr)
        return;
    // The limit counts characters read, not kept: the first name "Anne-Marie Louise" is cut to
    // "Anne-Marie Loui" and stored as "AnneMarieLoui".
    const std::size_t length = strnlen(text, count);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (clyrdb::IsCp1252AlphaNumeric(text[i]))
            field[kept++] = text[i];
    }
}

void TOldPatientRecord::FirstName(const char* text) {
    CopyAlphaNumeric(FirstNameAt, text, 15);
}

void TOldPatientRecord::Initial(const char* text) {
    char* field = Clear(InitialAt);
    if (text != nullptr && clyrdb::IsCp1252AlphaNumeric(text[0]))
        field[0] = text[0];
}

void TOldPatientRecord::LastName(const char* text) {
    CopyAlphaNumeric(LastNameAt, text, 25);
}

void TOldPatientRecord::Sex(const char* text) {
    CopyAtMost(SexAt, text, 1);
}

void TOldPatientRecord::Assign(const char* bytes, std::size_t count) {
    std::memset(bytes_, 0, Size);
    if (bytes != nullptr)
        std::memcpy(bytes_, bytes, count < Size ? count : Size);
}

void TOldPatientRecord::DOB(const char* text) {
    CopyAtMost(DOBAt, text, 13);
}

void TOldPatientRecord::PatientId(const char* text) {
    CopyAtMost(PatientIdAt, text, 8);
}

void TOldPatientRecord::ClyPatientNumber(const char* text) {
    CopyAtMost(ClyPatientNumberAt, text, 8);
}

void TOldPatientRecord::CheckDate() {
    const clyrdb::BirthDateParts parts = clyrdb::ReadBirthDateText(DOB());
    if (!parts.yearFound || !parts.monthAndDayFound)
        return;
    // Built outside the record because DOB clears the field before copying.
    char text[48];
    std::snprintf(text, sizeof text, "%d/%d/%d", parts.month, parts.day, parts.year);
    DOB(text);
}

void TOldPatientRecord::CheckID() {
    char* field = bytes_ + PatientIdAt.offset;
    // Works back from the end, so inner blanks stay and an all-blank identifier becomes empty.
    std::size_t length = PatientId().size();
    while (length > 0 && field[length - 1] == ' ')
        field[--length] = '\0';
}

std::ostream& operator<<(std::ostream& out, const TOldPatientRecord* record) {
    out.write(record->bytes_, TOldPatientRecord::Size);
    return out;
}

std::istream& operator>>(std::istream& in, TOldPatientRecord* record) {
    std::memset(record->bytes_, 0, TOldPatientRecord::Size);
    in.read(record->bytes_, TOldPatientRecord::Size);
    record->CheckDate();
    record->CheckID();
    return in;
}

#pragma once

// The fixed-width 78-byte patient record of the old DOS-era trace folders
// (PATIENT.INF) and of the old flat-file patient database. The record is held
// exactly as it is stored: text fields padded with zero bytes.

#include "shared/Export.h"

#include <cstddef>
#include <iosfwd>
#include <string_view>

class CLY_EXPORT TOldPatientRecord {
public:
    static constexpr std::size_t Size = 78;

    // All 78 bytes zero.
    TOldPatientRecord();

    // Setters: each clears its whole field first. Names keep only the letters
    // and digits among the first 15 (first name) or 25 (last name)
    // characters; the initial is kept only when it is a letter or digit.
    void FirstName(const char* text);
    void Initial(const char* text);
    void LastName(const char* text);
    void Sex(const char* text);
    void DOB(const char* text);
    void PatientId(const char* text);
    void ClyPatientNumber(const char* text);

    // The fields as text, each ending at its first zero byte or its width.
    std::string_view FirstName() const { return Field(FirstNameAt); }
    std::string_view Initial() const { return Field(InitialAt); }
    std::string_view LastName() const { return Field(LastNameAt); }
    std::string_view Sex() const { return Field(SexAt); }
    std::string_view DOB() const { return Field(DOBAt); }
    std::string_view PatientId() const { return Field(PatientIdAt); }
    std::string_view ClyPatientNumber() const { return Field(ClyPatientNumberAt); }

    // Rewrites the date of birth as month/day/year with a four-digit year
    // ("%d/%d/%d"); a text that does not name all three parts stays as it is.
    void CheckDate();
    // Removes trailing blanks from the patient identifier.
    void CheckID();

    // The 78 stored bytes.
    const char* Bytes() const { return bytes_; }
    // Takes the first `count` (at most 78) stored bytes as they stand; the
    // rest of the record becomes zero.
    void Assign(const char* bytes, std::size_t count);

    // Writes the 78 bytes; a short write marks the stream bad.
    friend CLY_EXPORT std::ostream& operator<<(std::ostream& out, const TOldPatientRecord* record);
    // Reads 78 bytes (zero-filled when the stream runs out), then applies
    // CheckDate and CheckID.
    friend CLY_EXPORT std::istream& operator>>(std::istream& in, TOldPatientRecord* record);

private:
    // Offset and width of each field in the stored record.
    struct Span {
        std::size_t offset;
        std::size_t width;
    };
    static constexpr Span FirstNameAt{0, 16};
    static constexpr Span InitialAt{16, 2};
    static constexpr Span LastNameAt{18, 26};
    static constexpr Span SexAt{44, 2};
    static constexpr Span DOBAt{46, 14};
    static constexpr Span PatientIdAt{60, 9};
    static constexpr Span ClyPatientNumberAt{69, 9};

    std::string_view Field(Span span) const;
    char* Clear(Span span);
    void CopyAtMost(Span span, const char* text, std::size_t count);
    void CopyAlphaNumeric(Span span, const char* text, std::size_t count);

    char bytes_[Size];
};

#pragma once

// A patient as the system passes it around: between the database, the
// patient forms, the current-patient state of the program and the patient
// file PATINFO.CLY of the old trace folders.

#include "database/TOldPatientRecord.h"
#include "platform/win/FileTime.h"
#include "shared/Export.h"

#include <iosfwd>
#include <string>

class CLY_EXPORT PatientRecord {
public:
    // All texts empty, no picture, not stored, birth date 0/0/0.
    PatientRecord();
    // Converts an old fixed-width record: names, sex ("F" when empty), the
    // date-of-birth text unchanged and the birth date read from it.
    explicit PatientRecord(TOldPatientRecord& old);
    ~PatientRecord();

    // Sets the birth date (time and day of week 0) and, when the date can be
    // formatted, its text in the user's short date format.
    void SetBirthDate(unsigned short year, unsigned short month, unsigned short day);
    void GetBirthDate(unsigned short& year, unsigned short& month, unsigned short& day) const;
    const char* GetBirthDate() const { return DOB.c_str(); }

    // Same names, sex, date-of-birth text and identifier as the old record.
    bool operator==(const TOldPatientRecord& old) const;
    // Same names, sex, identifier, user-defined text and birth date parts.
    bool operator==(const PatientRecord& other) const;
    // True unless the two records contradict each other: an empty text on
    // either side and a date part 0 on this side match anything.
    bool MatchInfo(const PatientRecord& other) const;

    std::string DOB;
    SYSTEMTIME BirthDate;
    std::string FirstName;
    std::string Initial;
    std::string LastName;
    std::string Sex;
    std::string PatientId;
    std::string UserDefined;
    std::string Notes;
    int PatImage = 0;
    int PatNum = 0;
};

// The text form of PATINFO.CLY (PatientInfoFile): one field a line.
CLY_EXPORT std::ostream& operator<<(std::ostream& out, const PatientRecord& record);
// Reads the rest of the stream as that text form, each field whole; sets
// failbit, leaving the record unchanged, when it is not one.
CLY_EXPORT std::istream& operator>>(std::istream& in, PatientRecord& record);

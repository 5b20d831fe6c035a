#pragma once

// The patient file "PATINFO.CLY" of the trace folders, as text.
//
// Layout: one field a line, separated by line feeds (a carriage return
// before a line feed is dropped when read): first name; middle initial, or
// "*" when empty; last name; sex; birth-date text; Patient Id, or "*" when
// empty; when the user-defined text is not empty, a line "%uD" and that
// text; a line "%doB" and the birth year, month and day, one a line.
//
// Every field is read as its whole line, so names with blanks, quotes or
// tabs come back as they were written. A field that a plain line cannot
// carry (a line break, a carriage return, a backslash, or an initial or
// Patient Id that is just "*") makes the writer escape every text field
// ("\\" a backslash, "\n" a line feed, "\r" a carriage return, "\*" a
// field that is a star) and end the file with a line "%esc" that tells
// the reader so. Files without that line are read as plain lines, as
// every earlier writer made them; a file whose fields are all on one line
// is read as words separated by white space.
//
// The file comes from outside (another program, a disk): its size and its
// fields are bounded, and any bytes either give a record or are refused.

#include "database/PatientRecord.h"
#include "shared/Export.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class CLY_EXPORT PatientInfoFile {
public:
    // Larger files are refused.
    static constexpr std::size_t MaxBytes = 64 * 1024;
    // A longer field refuses the file.
    static constexpr std::size_t MaxField = 4096;

    // The file's text for `record`.
    static std::string Format(const PatientRecord& record);
    // The record the text describes; nullopt unless it holds the six
    // fields up to the Patient Id within the bounds. The birth date comes
    // from the "%doB" block when it holds three numbers, else from the
    // birth-date text. Notes, picture and patient number stay empty.
    static std::optional<PatientRecord> Parse(std::string_view text);
};

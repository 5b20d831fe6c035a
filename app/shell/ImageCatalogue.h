#pragma once

// The catalogue of a reference-image library ("images.txt"): one picture a
// line, its file name first and its description after it. Reading it is a
// pure function over the file's bytes, so that hostile or damaged
// catalogues can be tried without a window.
//
// The format, as the shipped libraries write it:
//   - a line ends at a line feed; at most 254 characters make one line, the
//     rest of a longer line is read as the next line;
//   - the first empty line (a line feed at the start or right after another)
//     ends the catalogue, and so does the end of the file;
//   - leading white space is skipped; the file name runs to the next white
//     space (a reference library's names are cut at 13 characters, the rest
//     then starts the description); white space after it is skipped and the
//     rest of the line is the description; a line without a file name is
//     ignored;
//   - a NUL byte ends the text of its line.
// The carriage return of a CRLF line ends the file name like any white
// space, and is not part of the description.
//
// Names become paths below one root, and nothing may leave it: a reference
// library's name is a plain file name in the library's folder (no
// separator, not "." or ".."); a comparable-views name is a relative path
// below the image folder (either separator), which after resolving "." and
// ".." still lies inside it. A line whose name breaks this is skipped.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calyra {

// One picture of a catalogue: its description (the list's text and the
// window's title) and its file name (relative to its root, with '/' as the
// separator).
struct TImageRecord {
    std::string Description;
    std::string FileName;
};

// The two kinds of library: the reference libraries name files of their own
// folder (at most 13 characters); the comparable views name files below
// the image folder, sub-folder included.
enum class TCatalogueKind { Reference, ComparableViews };

// The longest name of a reference library (an 8.3 name).
constexpr std::size_t kReferenceNameLength = 13;
// The most of a catalogue or a description text that is read.
constexpr std::size_t kMaxCatalogueBytes = std::size_t{1} << 20;
constexpr std::size_t kMaxDescriptionBytes = std::size_t{1} << 20;

// The records of a catalogue's bytes, in file order.
std::vector<TImageRecord> ReadImageCatalogue(std::string_view bytes, TCatalogueKind kind);

// The name as a path relative to its root ('\' taken as '/', "." and ".."
// resolved), or "" when the kind does not allow it.
std::string SafeCatalogueName(std::string_view name, TCatalogueKind kind);

// `folder` and `name` joined with one '/'.
std::string JoinPath(const std::string& folder, const std::string& name);

// The description text beside a picture: its path with the file name's
// extension replaced by ".txt" (or ".txt" appended).
std::string DescriptionTextPath(const std::string& imagePath);

// Whether `path` is a regular file (asked without opening it, so that a
// pipe or a device named like a picture never blocks the program).
bool IsRegularFile(const std::string& path);
// Whether `path` is a regular file that opens for reading.
bool CanReadFile(const std::string& path);

// The file's bytes (at most `limit`); nothing when it is not a regular
// file or cannot be opened.
std::optional<std::string> ReadFileBytes(const std::string& path, std::size_t limit);

} // namespace calyra

/*
 * Turns the bytes of a picture catalogue into records and supplies the path and file helpers
 * around it. ReadImageCatalogue cuts the bytes into lines, ParseLine splits a line into name and
 * description, and SafeCatalogueName decides whether the name may become a path; a refused name
 * drops its line without stopping the reading. None of this touches a file or keeps state between
 * calls. The last functions do ask the file system, and report failure through their return value.
 */
#include "app/shell/ImageCatalogue.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace calyra {

namespace {

// The most characters read as one line.
constexpr std::size_t kLineLength = 254;

// White space as the C library's isspace knows it in the "C" locale.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool HasControlCharacter(std::string_view text) {
    for (char c : text) {
        // Plain char may be signed, so without the cast a byte such as 0xE9 would compare as
        // negative and count as a control character.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

std::size_t SkipSpace(std::string_view line, std::size_t at) {
    while (at < line.size() && IsSpace(line[at])) {
        ++at;
    }
    return at;
}

// One line's record; false when the line names no picture.
bool ParseLine(std::string_view line, TCatalogueKind kind, TImageRecord& record) {
    std::size_t at = SkipSpace(line, 0);
    const std::size_t nameStart = at;
    // Only a reference name is cut by length, and the loop stops without skipping anything:
    // "ABCDEFGH.JPEGX rest" gives the name "ABCDEFGH.JPEG" and the description "X rest".
    while (at < line.size() && !IsSpace(line[at]) &&
           (kind != TCatalogueKind::Reference || at - nameStart < kReferenceNameLength)) {
        ++at;
    }
    const std::string_view name = line.substr(nameStart, at - nameStart);
    if (name.empty()) {
        return false;
    }
    at = SkipSpace(line, at);
    std::string_view description = line.substr(at);
    // Only carriage returns are taken off the end; trailing blanks stay in the description.
    while (!description.empty() && description.back() == '\r') {
        description.remove_suffix(1);
    }
    record.FileName = SafeCatalogueName(name, kind);
    if (record.FileName.empty()) {
        return false;
    }
    record.Description = std::string(description);
    return true;
}

} // namespace

std::vector<TImageRecord> ReadImageCatalogue(std::string_view bytes, TCatalogueKind kind) {
    std::vector<TImageRecord> records;
    records.reserve(50);
    bytes = bytes.substr(0, kMaxCatalogueBytes);
    std::size_t at = 0;
    bool lineStart = true; // at the start of the file or right after a line feed
    while (at < bytes.size()) {
        // A blank CRLF line does not end the catalogue: it starts with a carriage return, so it
        // reaches ParseLine, which finds no name and ignores it.
        if (lineStart && bytes[at] == '\n') {
            break; // the empty line that ends the catalogue
        }
        std::size_t end = at;
        while (end < bytes.size() && end - at < kLineLength && bytes[end] != '\n') {
            ++end;
        }
        std::string_view line = bytes.substr(at, end - at);
        // The line feed is consumed with its line, even right after 254 characters, so such a line
        // is not followed by a false empty one. A line of 300 characters gives pieces of 254 and
        // 46, and lineStart is false between them. A piece that does not start a line never begins
        // with a line feed, so every pass moves forward.
        lineStart = end < bytes.size() && bytes[end] == '\n';
        at = lineStart ? end + 1 : end;
        // The cut comes after `at` has moved on, so text behind the NUL is dropped and the next
        // line still starts in the right place.
        if (const std::size_t nul = line.find('\0'); nul != std::string_view::npos) {
            line = line.substr(0, nul);
        }
        TImageRecord record;
        if (ParseLine(line, kind, record)) {
            records.push_back(std::move(record));
        }
    }
    return records;
}

std::string SafeCatalogueName(std::string_view name, TCatalogueKind kind) {
    if (name.empty() || HasControlCharacter(name)) {
        return {};
    }
    if (kind == TCatalogueKind::Reference) {
        if (name.find_first_of("/\\") != std::string_view::npos || name == "." || name == "..") {
            return {};
        }
        return std::string(name);
    }
    if (name.front() == '/' || name.front() == '\\') {
        return {}; // absolute
    }
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    // `at` may equal the size after a trailing separator, which gives one last empty part; the
    // step past the end then stops the loop. "a\..\b/c.jpg" pushes a, pops it, and leaves
    // "b/c.jpg".
    while (at <= name.size()) {
        std::size_t end = name.find_first_of("/\\", at);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        const std::string_view part = name.substr(at, end - at);
        if (part == "..") {
            if (parts.empty()) {
                return {}; // above the image folder
            }
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string path;
    for (std::string_view part : parts) {
        if (!path.empty()) {
            path += '/';
        }
        path += part;
    }
    // A name that is only its folder names no picture.
    const char last = name.back();
    if (last == '/' || last == '\\') {
        return {};
    }
    return path;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        return name;
    }
    return folder.back() == '/' ? folder + name : folder + '/' + name;
}

std::string DescriptionTextPath(const std::string& imagePath) {
    const std::size_t slash = imagePath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = imagePath.rfind('.');
    // A dot that belongs to a folder is no extension: "my.lib/pic" becomes "my.lib/pic.txt", while
    // "pics/a.b.jpg" becomes "pics/a.b.txt".
    if (dot == std::string::npos || dot < nameStart) {
        return imagePath + ".txt";
    }
    return imagePath.substr(0, dot) + ".txt";
}

bool IsRegularFile(const std::string& path) {
    // With the error code, a missing or unreachable path gives false instead of an exception.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool CanReadFile(const std::string& path) {
    return IsRegularFile(path) && std::ifstream(path, std::ios::binary).is_open();
}

std::optional<std::string> ReadFileBytes(const std::string& path, std::size_t limit) {
    if (!IsRegularFile(path)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string bytes;
    char piece[4096];
    while (in && bytes.size() < limit) {
        // The last piece usually comes up short and sets the stream's fail state, but gcount still
        // tells how much arrived. With a limit of 5000 the reads ask for 4096 and then 904 bytes;
        // a longer file is cut, not refused.
        in.read(piece, static_cast<std::streamsize>(std::min(sizeof piece, limit - bytes.size())));
        bytes.append(piece, static_cast<std::size_t>(in.gcount()));
    }
    return bytes;
}

} // namespace calyra

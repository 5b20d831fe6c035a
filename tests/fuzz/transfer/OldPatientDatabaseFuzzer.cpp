// The old patient database of any bytes: patient folders with records of
// any length and content, and an index of any bytes. The rebuild never
// writes outside the data folder, and the index it leaves holds one whole
// record per patient counted.

#include "app/patients/OldPatientDatabase.h"
#include "database/TOldPatientRecord.h"
#include "platform/win/MessageBox.h"
#include "tests/fuzz/transfer/FuzzFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Folder names an old disk may hold: numbers, a letter, mixed case.
const char* const kFolders[] = {"1", "22", "7a", "B1", "300", "09"};
const char* const kRecordNames[] = {"PATIENT.INF", "patient.inf", "Patient.Inf", "NOTES.TXT"};

} // namespace

// Each input lists folders (a buffer of 32 KiB for every listing) and
// reads and writes files; the sanitizer's quarantine of freed memory
// (256 MiB by default) would keep those buffers out of use for thousands
// of inputs, so that each touched fresh pages: a smaller quarantine, still
// hundreds of inputs deep, keeps the inputs fast.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
    return "quarantine_size_mb=16";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto quiet = win::SetMessageBoxHandler(
        [](HWND, const std::string&, const std::string&, UINT) { return IDNO; });
    (void)quiet;
    // The folders on a memory file system where there is one: the rebuild
    // writes each record and the index safely (synced to the disk), which
    // would otherwise take most of the time.
    static const bool memory = setenv("TMPDIR", access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp", 1) == 0;
    (void)memory;
    const std::string input(reinterpret_cast<const char*>(data), size);

    // Any bytes as one record: its birth date normalises without harm.
    {
        std::istringstream in(input);
        TOldPatientRecord record;
        calyra::ReadOldPatientRecord(in, record);
        calyra::NormaliseBirthDate(record);
        if (record.DOB().size() > 13)
            std::abort();
    }

    FuzzFolder folder;
    if (folder.Path().empty())
        return 0;
    // Chunks: a selector byte, a length byte, then that many record bytes.
    // A later chunk for the same file replaces an earlier one, so each file
    // is written once, with its last bytes.
    std::map<std::string, std::string> files;
    std::size_t at = 0;
    while (at + 2 <= input.size()) {
        const unsigned char selector = static_cast<unsigned char>(input[at]);
        const std::size_t length = static_cast<unsigned char>(input[at + 1]);
        at += 2;
        std::string bytes = input.substr(at, length);
        at += bytes.size();
        const std::string name = selector == 0xFF
                                     ? std::string("PATIENTS.DB")
                                     : std::string(kFolders[selector % 6]) + "/" + kRecordNames[(selector / 6) % 4];
        files[name] = std::move(bytes);
    }
    for (const auto& [name, bytes] : files)
        folder.Write(name, bytes);

    calyra::TClyDataBase db(folder.Path(), false, false);
    int count = 0;
    if (db.RebuildPatientIndex(count)) {
        const std::filesystem::path index(db.GetIndexPath());
        std::error_code error;
        const auto written = std::filesystem::file_size(index, error);
        if (!error && written != static_cast<std::uintmax_t>(count) * TOldPatientRecord::Size)
            std::abort();
    }
    return 0;
}

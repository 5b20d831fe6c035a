// Conversion of the old flat-file patient database: the patients file
// "PATIENTS.DB" (fixed 78-byte records) and, beside it, one folder per
// patient with that patient's recording files. Every record becomes a new
// PATIENT row and every recording of its folder a TRACE row holding the
// file, gzip-compressed, byte for byte as it was found.
//
// Each patient is written in a transaction of its own: it is committed with
// all its traces, or rolled back alone when something fails, and the run
// goes on with the next record. Paths are built from the patients file's
// folder; the process's current folder is never changed.

#include "database/ColumnText.h"
#include "database/ErrorBox.h"
#include "database/FileBlob.h"
#include "database/FileCompression.h"
#include "database/FirebirdDatabase.h"
#include "database/OldRecordingHeader.h"
#include "database/ScopedTempFile.h"
#include "database/TOldPatientRecord.h"
#include "database/Transactions.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageBox.h"
#include "platform/win/RegularFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* ConversionCaption = "Database Conversion Error";

void ShowConversionError(const std::string& text, bool beep) {
    if (beep)
        MessageBeep(MB_ICONEXCLAMATION);
    MessageBox(GetFocus(), text.c_str(), ConversionCaption, MB_OK | MB_ICONEXCLAMATION);
}

bool IsEnterableFolder(const std::string& folder) {
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           ::access(folder.c_str(), R_OK | X_OK) == 0;
}

// A patient folder's name as the old program made it: letters and digits
// only, so that it names a folder directly inside the old database's own
// folder and nowhere else.
bool IsPatientFolderName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0;
    });
}

// The patient's folder inside `root` (ending in '/'), or none when the
// record's number cannot name one there or no real folder has that name (a
// link could lead elsewhere).
std::optional<std::string> PatientFolder(const std::string& root, std::string_view number) {
    if (!IsPatientFolderName(number))
        return std::nullopt;
    const std::string folder = root + std::string(number);
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        ::access(folder.c_str(), R_OK | X_OK) != 0)
        return std::nullopt;
    return folder + "/";
}

bool HasRecordingExtension(const fs::path& name) {
    const std::string extension = name.extension().string();
    return extension.size() == 4 && extension[0] == '.' &&
           std::toupper(static_cast<unsigned char>(extension[1])) == 'T' &&
           std::toupper(static_cast<unsigned char>(extension[2])) == 'R' &&
           std::toupper(static_cast<unsigned char>(extension[3])) == 'C';
}

// The recording files of a patient folder: regular files (not links) named
// "*.TRC" in any case, in the order of their names.
std::vector<std::string> RecordingFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        std::error_code statusError;
        if (it->symlink_status(statusError).type() == fs::file_type::regular &&
            HasRecordingExtension(path.filename()))
            names.push_back(path.filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The header bytes of a file: as many as its first word says, at most the
// header this system knows. None when the file cannot be opened.
std::optional<std::vector<unsigned char>> ReadHeaderBytes(const std::string& path) {
    std::ifstream in;
    if (!win::OpenRegularFile(path, in))
        return std::nullopt;
    unsigned char length[2] = {};
    in.read(reinterpret_cast<char*>(length), sizeof length);
    const auto headerLength = static_cast<std::uint16_t>(length[0] | (length[1] << 8));
    std::vector<unsigned char> bytes(in.gcount() == 2 ? clyrdb::OldHeaderBytes(headerLength) : 0);
    in.clear();
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

// Creates `blob` and fills it with the gzip-compressed file (zlib level 6),
// staged in a temporary file that goes in every case. False when anything
// of it failed; the blob then holds nothing to keep.
bool StoreFileInBlob(const std::string& path, IBPP::Blob& blob) {
    clyrdb::ScopedTempFile compressed("CLY");
    if (!compressed.Valid() || !file_compress(path.c_str(), compressed.Path().c_str(), "wb6 "))
        return false;
    try {
        return clyrdb::CopyFileIntoBlob(compressed.Path(), blob);
    } catch (const IBPP::Exception&) {
        return false;
    }
}

void SetOptionalText(IBPP::Statement& st, int param, const std::optional<std::string>& value) {
    if (value)
        st->Set(param, *value);
    else
        st->SetNull(param);
}

IBPP::Date DatabaseDate(const clyrdb::RecordDate& date) {
    return IBPP::Date(date.year, date.month, date.day);
}

// One run of the conversion over the patients file.
class OldDatabaseConversion {
public:
    OldDatabaseConversion(IBPP::Database db, std::string root, bool (*progress)(int))
        : db_(std::move(db)), root_(std::move(root)), progress_(progress) {}

    // Reads and converts records until the file ends or the user stops.
    void Run(std::istream& patients) {
        Report();
        while (!stopped_) {
            TOldPatientRecord record;
            patients >> &record;
            // End of file, or a last record shorter than a whole one.
            if (!patients)
                break;
            ConvertPatient(record);
        }
    }

private:
    struct Patient {
        std::string firstName;
        std::string initial;
        std::string lastName;
        std::string patientId;
        int patnum = 0;
    };

    // Calls the progress function with the patients completed so far;
    // true from it stops the run.
    void Report() {
        if (progress_ != nullptr && progress_(completed_))
            stopped_ = true;
    }

    void ConvertPatient(const TOldPatientRecord& record) {
        Patient patient{std::string(record.FirstName()), std::string(record.Initial()),
                        std::string(record.LastName()), std::string(record.PatientId()), 0};
        IBPP::Transaction tr = clyrdb::StartTransaction(db_);
        try {
            if (!patient.patientId.empty() && PatientIdInUse(tr, patient.patientId))
                patient.patientId.clear();
            patient.patnum = NewPatientNumber(tr);
        } catch (const IBPP::Exception&) {
            // The database cannot give new rows at all: the run ends here.
            RollBack(tr);
            throw;
        }
        if (!InsertPatient(tr, record, patient)) {
            RollBack(tr);
            return;
        }
        try {
            if (const std::optional<std::string> folder = PatientFolder(root_, record.ClyPatientNumber()))
                ConvertRecordings(tr, *folder, patient);
            tr->Commit();
            ++completed_;
        } catch (const IBPP::Exception& failure) {
            // Nothing of this patient is kept; the next one goes on.
            RollBack(tr);
            ShowConversionError(failure.ErrorMessage(), false);
        }
    }

    static void RollBack(IBPP::Transaction& tr) {
        try {
            if (tr->Started())
                tr->Rollback();
        } catch (const IBPP::Exception&) {
        }
    }

    // Whether a patient already has this identifier; a failed look-up
    // counts as no.
    bool PatientIdInUse(IBPP::Transaction& tr, const std::string& patientId) {
        try {
            IBPP::Statement st = IBPP::StatementFactory(db_, tr);
            st->Prepare("select PATNUM from PATIENT where PATIENTID = ?");
            st->Set(1, patientId);
            st->Execute();
            return st->Fetch();
        } catch (const IBPP::Exception&) {
            return false;
        }
    }

    int NewPatientNumber(IBPP::Transaction& tr) {
        IBPP::Statement st = IBPP::StatementFactory(db_, tr);
        st->Execute("SELECT GEN_ID(PATNUM_GEN, 1) FROM RDB$DATABASE");
        int32_t patnum = 0;
        if (!st->Fetch() || st->Get(1, patnum))
            throw IBPP::LogicException("ConvertDB", "No patient number.");
        return patnum;
    }

    // Inserts the patient row; false, after a message, when the database
    // refuses it.
    bool InsertPatient(IBPP::Transaction& tr, const TOldPatientRecord& record, const Patient& patient) {
        // A birth date that names no day of the calendar is stored as
        // 1 January 1900.
        const clyrdb::RecordDate birth =
            clyrdb::CalendarDateOr1900(clyrdb::ReadDateText(record.DOB().substr(0, 13)));
        try {
            IBPP::Statement st = IBPP::StatementFactory(db_, tr);
            st->Prepare("insert into patient values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            st->Set(1, static_cast<int32_t>(patient.patnum));
            st->Set(2, DatabaseDate(birth));
            clyrdb::SetColumnText(st, 3, patient.firstName);
            st->Set(4, std::string(record.Sex()));
            if (patient.initial.empty())
                st->SetNull(5);
            else
                clyrdb::SetColumnText(st, 5, patient.initial);
            clyrdb::SetColumnText(st, 6, patient.lastName);
            clyrdb::SetColumnText(st, 7, patient.patientId);
            st->SetNull(8);
            st->SetNull(9);
            st->Set(10, static_cast<int16_t>(0));
            st->SetNull(11);
            st->Execute();
            return true;
        } catch (const IBPP::Exception&) {
            ShowConversionError(clyrdb::FormatText("Error inserting patient: %s %s. %s, Patient ID: %s\n",
                                                   patient.firstName.c_str(), patient.initial.c_str(),
                                                   patient.lastName.c_str(), patient.patientId.c_str()),
                                true);
            return false;
        }
    }

    // Every recording file of the patient's folder, each followed by a
    // progress call; the user's stop ends the loop after the file.
    void ConvertRecordings(IBPP::Transaction& tr, const std::string& folder, const Patient& patient) {
        for (const std::string& name : RecordingFiles(folder)) {
            const std::string path = folder + name;
            const std::optional<std::vector<unsigned char>> bytes = ReadHeaderBytes(path);
            if (!bytes)
                continue;
            const clyrdb::OldRecordingHeader header =
                clyrdb::ReadOldRecordingHeader(bytes->data(), bytes->size());
            if (header.isRecording) {
                IBPP::Blob blob = IBPP::BlobFactory(db_, tr);
                if (StoreFileInBlob(path, blob))
                    InsertTrace(tr, header, blob, fs::path(name).stem().string(), patient);
            }
            Report();
            if (stopped_)
                break;
        }
    }

    void InsertTrace(IBPP::Transaction& tr, const clyrdb::OldRecordingHeader& header,
                     IBPP::Blob& blob, const std::string& traceId, const Patient& patient) {
        try {
            IBPP::Statement st = IBPP::StatementFactory(db_, tr);
            st->Prepare("insert into trace (DATAEGN, DATAEMG, DATAJVA, DATAMAST, DATAMATSCAN, DATATSCAN, "
                        "RECORDDATE, TRACECOMMENT, TRACEDATA, TRACEID, PATNUM) "
                        "values(?, ?, ?, ?, ?,  ?, ?, ?, ?, ?,  ?)");
            SetOptionalText(st, 1, header.category.egn);
            SetOptionalText(st, 2, header.category.emg);
            SetOptionalText(st, 3, header.category.jva);
            SetOptionalText(st, 4, header.category.mast);
            st->Set(5, static_cast<int16_t>(header.category.matScan));
            st->Set(6, static_cast<int16_t>(header.category.tScan));
            st->Set(7, DatabaseDate(header.date));
            st->Set(8, header.description);
            st->Set(9, blob);
            st->Set(10, traceId);
            st->Set(11, static_cast<int32_t>(patient.patnum));
            st->Execute();
        } catch (const IBPP::Exception&) {
            ShowConversionError(
                clyrdb::FormatText("Error inserting trace file: %s, Patient Number %d ", traceId.c_str(),
                                   patient.patnum) +
                    clyrdb::FormatText("(Name: %s %s %s, ID: %s)\n", patient.firstName.c_str(),
                                       patient.initial.c_str(), patient.lastName.c_str(),
                                       patient.patientId.c_str()),
                true);
        }
    }

    IBPP::Database db_;
    std::string root_;
    bool (*progress_)(int);
    int completed_ = 0;
    bool stopped_ = false;
};

} // namespace

bool FirebirdDatabase::ConvertDB(const char* path, bool (*progress)(int)) {
    const fs::path patientsFile(path != nullptr ? path : "");
    std::string root = patientsFile.parent_path().string();
    if (root.empty())
        root = ".";
    if (!IsEnterableFolder(root)) {
        ShowConversionError("Can't find old database folder.", true);
        return false;
    }
    std::ifstream patients;
    if (!win::OpenRegularFile(patientsFile.string(), patients)) {
        ShowConversionError(clyrdb::FormatText("Can't open %s.", patientsFile.c_str()), true);
        return false;
    }
    OldDatabaseConversion conversion(db, root + "/", progress);
    conversion.Run(patients);
    return true;
}

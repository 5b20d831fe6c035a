// Storing and reopening recordings of 1, 10 and 60 minutes (8 channels,
// 12 bits, 1000 Hz) through the database next to in-memory anchors on the
// same recording file bytes, in the same run; the patient list of 10,000
// patients; and one answer of the query server for practice-management
// software (a patient by id, that patient's traces) in a database of
// 100,000 patients.
//
// The anchors of storing and reopening, each a floor the real path cannot
// go below on one core, because it does the same compression work plus
// more (writing the recording file, the blob segments, the row, the
// commit; reading the blob, building the recording):
// - BM_LibdeflateCompress6: one libdeflate level-6 gzip compression of the
//   whole recording file, single-threaded, from memory into a pre-faulted
//   buffer. The store on one core is measured against it (x_libdeflate);
//   with several cores the store compresses chunks in parallel and may go
//   below it.
// - BM_ZlibDeflate6: zlib's deflate at level 6 with the gzip wrapper, the
//   same way from memory into a pre-faulted buffer: what the store cost
//   before, without its file and database work. Its size is the ceiling of
//   the stored blob's (ratio counters).
// - BM_LibdeflateDecompress: libdeflate decompressing the stored stream's
//   gzip members one after another into a pre-faulted buffer of the file's
//   size. The reopening is measured against it (x_libdeflate).
// - BM_ZlibInflate: zlib's inflate of zlib's own level-6 stream the same
//   way: what the reopening cost before, without its database work.
// The in-memory anchors touch no file and pay for no fresh pages: their
// buffers are allocated and written once before timing.
// - BM_DurableFloor: the same libdeflate compression, then the stream
//   written to a new file beside the database with one write and made
//   durable with one fdatasync: the floor of a store that is on disk when
//   it says so. The store is measured against it (x_durable).
// - BM_FileGunzip: the stored stream read from a file (in the page cache)
//   and its members decompressed by libdeflate into a fresh buffer of the
//   recording file's size, as a bare program reads a gzip file into
//   memory, with both buffers laid out as the reopening lays out its own
//   (huge pages, pages made present in one call): the floor of a
//   reopening from a file. BM_OpenTraceBesideFile runs the reopening and
//   this floor in turns in one case and gives their ratio (x_file).
// Beside them, BM_BlobWrite is the database's own share of a store (the
// stored bytes written into a blob and committed, no compressing): the
// store cannot be faster than it either (x_blob). BM_BlobRead is the
// database's share of a reopening (a transaction, the select, the blob read
// whole); on one core the reopening cannot be faster than it and the
// decompression one after the other (x_read_and_decompress).
//
// The store writes over one row each time (replace by identifier), so the
// database does not grow by a recording per iteration.
//
// Run it pinned: taskset -c 3 for one core (the store then compresses on
// one thread), taskset -c 3-5 for three cores.
//
// The database is made the way the program creates one (its creation
// script run through the client library, pages of 16 KB), then the version
// row is stamped. It keeps forced writes on. CALYRA_BENCH_PAGE_SIZE=4096
// makes it with 4 KB pages instead, as databases made before are.

#include "app/patients/QueryAnswers.h"
#include "bench/support/BenchMain.h"
#include "data/RawDataFile.h"
#include "database/DatabaseCreation.h"
#include "database/DatabaseScript.h"
#include "database/FirebirdDatabase.h"
#include "database/TraceCompressor.h"
#include "database/TraceInflater.h"
#include "platform/win/LargeBuffer.h"
#include "platform/win/MessageBox.h"

#include "bench/support/StoredRecording.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>
#include <libdeflate.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// The Firebird client library keeps character-set converters it never
// frees; the leak checker of the sanitizer build is told to leave them be.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfbclient.so\n";
}

namespace {

constexpr unsigned Rate = benchrec::kStoredRate;
constexpr unsigned FramesAMinute = 60 * Rate;
constexpr int Patients = 10000;
constexpr int QueryPatients = 100000;

std::unique_ptr<RawDataFile12> MakeRecording(unsigned frames) {
    return benchrec::MakeStoredRecording(frames, 12345);
}

class Workspace {
public:
    explicit Workspace(int patients = Patients) {
        std::string pattern = (fs::temp_directory_path() / "clyrdb-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no scratch folder");
        folder = pattern;
        databasePath = folder / "bench.fdb";
        CreateDatabase();
        database = std::make_unique<FirebirdDatabase>("", databasePath.string(), "SYSDBA",
                                                      "masterkey", "UTF8");
        database->Connect();
        AddPatients(patients);
    }

    ~Workspace() {
        database.reset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    fs::path folder;
    fs::path databasePath;
    std::unique_ptr<FirebirdDatabase> database;

private:
    // As the program makes a new database; with CALYRA_BENCH_PAGE_SIZE set
    // (4096: a database made before pages grew), isql runs the creation
    // script behind a CREATE DATABASE statement with that page size.
    void CreateDatabase() {
        const char* pageSize = std::getenv("CALYRA_BENCH_PAGE_SIZE");
        if (pageSize == nullptr || *pageSize == '\0') {
            clyrdb::CreateDatabaseFromScript("", databasePath.string(), "masterkey");
        } else {
            const fs::path script = folder / "create.sql";
            {
                std::ifstream in(DatabaseScriptPath(), std::ios::binary);
                std::ofstream out(script, std::ios::binary);
                out << "CREATE DATABASE '" << databasePath.string()
                    << "' USER 'SYSDBA' PASSWORD 'masterkey' PAGE_SIZE " << std::atoi(pageSize)
                    << " DEFAULT CHARACTER SET UTF8;\n"
                    << in.rdbuf();
            }
            const std::string command = "isql-fb -q -i '" + script.string() + "' > /dev/null 2>&1";
            if (std::system(command.c_str()) != 0 || !fs::exists(databasePath))
                throw std::runtime_error("isql-fb could not create the database");
        }
        FirebirdDatabase stamp("", databasePath.string(), "SYSDBA", "masterkey", "UTF8");
        try {
            stamp.Connect();
        } catch (const DBVersionException&) {
        }
        IBPP::Database db = stamp.GetDatabase();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr, "insert into VERSION values(?, ?)");
        st->Set(1, static_cast<int32_t>(3));
        st->Set(2, static_cast<int32_t>(2));
        st->Execute();
        tr->Commit();
    }

    // The patients in one transaction, with notes on every tenth.
    void AddPatients(int patients) {
        IBPP::Database db = database->GetDatabase();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st =
            IBPP::StatementFactory(db, tr,
                                   "insert into PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, "
                                   "INITIAL, LNAME, PATIENTID, PATNOTES, "
                                   "PATUSERDEFINED) values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 1; i <= patients; ++i) {
            st->Set(1, static_cast<int32_t>(i));
            st->Set(2, IBPP::Date(1940 + i % 60, 1 + i % 12, 1 + i % 28));
            st->Set(3, "First" + std::to_string(i));
            st->Set(4, std::string(i % 2 ? "F" : "M"));
            st->Set(5, std::string("Q"));
            st->Set(6, "Last" + std::to_string(i));
            st->Set(7, "ID-" + std::to_string(i));
            if (i % 10 == 0) {
                IBPP::Blob notes = IBPP::BlobFactory(db, tr);
                notes->Save("Notes of patient " + std::to_string(i));
                st->Set(8, notes);
            } else {
                st->SetNull(8);
            }
            st->Set(9, std::string(i % 3 ? "" : "chart"));
            st->Execute();
        }
        tr->Commit();
    }
};

Workspace& Space() {
    static Workspace space;
    return space;
}

Workspace& QuerySpace() {
    static Workspace space(QueryPatients);
    return space;
}

// ---- Storing and reopening ------------------------------------------------

// One length of recording: its file bytes, zlib's and the trace
// compressor's gzip streams of them, a stored trace, and pre-faulted
// buffers for the anchors, made once per length.
struct Length {
    std::unique_ptr<RawDataFile12> recording;
    std::string file;           // the recording file's bytes
    std::string zlibStream;     // zlib level 6, one member
    std::string traceStream;    // what the store writes into the blob
    std::vector<unsigned char> output; // pre-faulted, room for either
    std::string traceNumber;    // a stored copy to reopen
    unsigned frames = 0;
};

// Every byte of the buffer written once, so that timing never pays for
// fresh pages.
void Prefault(std::vector<unsigned char>& buffer, std::size_t size) {
    buffer.assign(size, 0);
    std::memset(buffer.data(), 1, buffer.size());
}

std::string ZlibGzip(const std::string& bytes, unsigned char* out, std::size_t room) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = out;
    z.avail_out = static_cast<uInt>(room);
    const int status = deflate(&z, Z_FINISH);
    const std::size_t made = room - z.avail_out;
    deflateEnd(&z);
    return status == Z_STREAM_END ? std::string(reinterpret_cast<char*>(out), made) : std::string();
}

std::size_t ZlibGunzip(const std::string& stream, unsigned char* out, std::size_t room) {
    z_stream z{};
    inflateInit2(&z, 15 + 16);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out;
    z.avail_out = static_cast<uInt>(room);
    const int status = inflate(&z, Z_FINISH);
    const std::size_t made = room - z.avail_out;
    inflateEnd(&z);
    return status == Z_STREAM_END ? made : 0;
}

// libdeflate over every member of the stream, one after another.
std::size_t LibdeflateGunzip(libdeflate_decompressor* d, const void* stream, std::size_t size,
                             unsigned char* out, std::size_t room) {
    const auto* bytes = static_cast<const unsigned char*>(stream);
    std::size_t in = 0, made = 0;
    while (in < size) {
        std::size_t used = 0, written = 0;
        if (libdeflate_gzip_decompress_ex(d, bytes + in, size - in, out + made,
                                          room - made, &used, &written) != LIBDEFLATE_SUCCESS)
            return 0;
        in += used;
        made += written;
    }
    return made;
}

std::size_t LibdeflateGunzip(libdeflate_decompressor* d, const std::string& stream,
                             unsigned char* out, std::size_t room) {
    return LibdeflateGunzip(d, stream.data(), stream.size(), out, room);
}

Length& LengthOf(int minutes) {
    static std::map<int, Length> made;
    auto found = made.find(minutes);
    if (found != made.end())
        return found->second;
    Workspace& space = Space();
    Length entry;
    entry.frames = static_cast<unsigned>(minutes) * FramesAMinute;
    entry.recording = MakeRecording(entry.frames);
    const fs::path file = space.folder / ("length-" + std::to_string(minutes) + ".trc");
    {
        std::ofstream out(file, std::ios::binary);
        entry.recording->save(out);
    }
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        entry.file = bytes.str();
    }
    Prefault(entry.output, entry.file.size() + entry.file.size() / 8 + (1 << 20));
    entry.zlibStream = ZlibGzip(entry.file, entry.output.data(), entry.output.size());
    clyrdb::TraceCompressor compressor(file.string());
    if (compressor.Start()) {
        const char* piece = nullptr;
        std::size_t size = 0;
        while (compressor.Next(piece, size) && size > 0)
            entry.traceStream.append(piece, size);
    }
    const int number = space.database->StoreTrace(entry.recording.get(), 1,
                                                   ("OPEN" + std::to_string(minutes)).c_str(),
                                                   false, 0);
    entry.traceNumber = std::to_string(number);
    fs::remove(file);
    return made.emplace(minutes, std::move(entry)).first->second;
}

// Mean seconds of each anchor per length, measured in this run.
std::map<std::pair<std::string, int>, double>& AnchorSeconds() {
    static std::map<std::pair<std::string, int>, double> seconds;
    return seconds;
}

template <typename Step>
void TimeAnchor(benchmark::State& state, const char* name, Step step) {
    const int minutes = static_cast<int>(state.range(0));
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        step();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    AnchorSeconds()[{name, minutes}] = total / static_cast<double>(state.iterations());
}

void SetRatio(benchmark::State& state, const char* counter, const char* anchor, double mean) {
    const auto found = AnchorSeconds().find({anchor, static_cast<int>(state.range(0))});
    if (found != AnchorSeconds().end() && found->second > 0)
        state.counters[counter] = mean / found->second;
}

void BM_ZlibDeflate6(benchmark::State& state) {
    Length& entry = LengthOf(static_cast<int>(state.range(0)));
    std::size_t size = 0;
    TimeAnchor(state, "zlib", [&] {
        size = ZlibGzip(entry.file, entry.output.data(), entry.output.size()).size();
    });
    state.counters["MB"] = static_cast<double>(entry.file.size()) / 1e6;
    state.counters["ratio"] = static_cast<double>(size) / static_cast<double>(entry.file.size());
}

void BM_LibdeflateCompress6(benchmark::State& state) {
    Length& entry = LengthOf(static_cast<int>(state.range(0)));
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
    std::size_t size = 0;
    TimeAnchor(state, "libdeflate", [&] {
        size = libdeflate_gzip_compress(compressor, entry.file.data(), entry.file.size(),
                                        entry.output.data(), entry.output.size());
    });
    libdeflate_free_compressor(compressor);
    state.counters["ratio"] = static_cast<double>(size) / static_cast<double>(entry.file.size());
}

// The durable floor: compressing as BM_LibdeflateCompress6 does, then one
// write of the stream into a new file in the database's folder (the same
// file system) and one fdatasync. The file is removed after each
// iteration, outside the timing.
void BM_DurableFloor(benchmark::State& state) {
    Length& entry = LengthOf(static_cast<int>(state.range(0)));
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
    const fs::path file = Space().folder / "durable-floor.gz";
    bool failed = false;
    TimeAnchor(state, "durable", [&] {
        const std::size_t size = libdeflate_gzip_compress(
            compressor, entry.file.data(), entry.file.size(), entry.output.data(), entry.output.size());
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || size == 0) {
            failed = true;
        } else {
            std::size_t done = 0;
            while (done < size) {
                const ssize_t wrote = ::write(fd, entry.output.data() + done, size - done);
                if (wrote <= 0)
                    break;
                done += static_cast<std::size_t>(wrote);
            }
            failed = failed || done != size || ::fdatasync(fd) != 0;
        }
        if (fd >= 0)
            ::close(fd);
    });
    libdeflate_free_compressor(compressor);
    std::error_code ignored;
    fs::remove(file, ignored);
    if (failed)
        state.SkipWithError("the durable floor could not write its file");
}

void BM_StoreTrace(benchmark::State& state) {
    Workspace& space = Space();
    Length& entry = LengthOf(static_cast<int>(state.range(0)));
    // The stored stream is never larger than zlib's own.
    if (entry.traceStream.empty() || entry.traceStream.size() > entry.zlibStream.size())
        state.SkipWithError("the trace stream is larger than zlib's");
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int number = space.database->StoreTrace(entry.recording.get(), 1, "BENCH", true, 0);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (number <= 0)
            state.SkipWithError("StoreTrace failed");
    }
    SetRatio(state, "x_durable", "durable", total / static_cast<double>(state.iterations()));
    SetRatio(state, "x_libdeflate", "libdeflate", total / static_cast<double>(state.iterations()));
    SetRatio(state, "x_blob", "blob", total / static_cast<double>(state.iterations()));
    state.counters["threads"] = clyrdb::TraceCompressor::DefaultThreads();
    state.counters["ratio"] =
        static_cast<double>(entry.traceStream.size()) / static_cast<double>(entry.file.size());
    state.counters["of_zlib"] =
        static_cast<double>(entry.traceStream.size()) / static_cast<double>(entry.zlibStream.size());
    state.counters["peak_MB"] =
        static_cast<double>(
            clyrdb::TraceCompressor::PeakBufferBytes(clyrdb::TraceCompressor::DefaultThreads())) /
        1e6;
}

// The store's compressing alone: the trace compressor over the recording
// file (in the page cache, as the store writes it just before), on as many
// threads as the store uses, its pieces appended to a buffer of the right
// size. Against BM_LibdeflateCompress6 (x_libdeflate) it shows what the
// chunks, the threads and the file reads cost or save, apart from the
// database.
void BM_TraceCompressor(benchmark::State& state) {
    Length& entry = LengthOf(static_cast<int>(state.range(0)));
    const fs::path file = Space().folder / ("compress-" + std::to_string(state.range(0)) + ".trc");
    {
        std::ofstream out(file, std::ios::binary);
        out << entry.file;
    }
    std::string stream;
    stream.reserve(entry.traceStream.size());
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        stream.clear();
        clyrdb::TraceCompressor compressor(file.string());
        const char* piece = nullptr;
        std::size_t size = 0;
        if (!compressor.Start())
            state.SkipWithError("the compressor did not start");
        while (compressor.Next(piece, size) && size > 0)
            stream.append(piece, size);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (stream != entry.traceStream)
        state.SkipWithError("the stream differs from the stored one");
    SetRatio(state, "x_libdeflate", "libdeflate", total / static_cast<double>(state.iterations()));
    state.counters["threads"] = clyrdb::TraceCompressor::DefaultThreads();
    fs::remove(file);
}

// The database's part of a store alone: the stored stream written into a
// new blob in segments of 32767 bytes, the row updated and the transaction
// committed, as the store does it, without the compressing. On this
// engine's defaults (forced writes, 4 KB pages) it waits on the disk for
// most of its time.
void BM_BlobWrite(benchmark::State& state) {
    Length& entry = LengthOf(static_cast<int>(state.range(0)));
    IBPP::Database db = Space().database->GetDatabase();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Blob blob = IBPP::BlobFactory(db, tr);
        blob->Create();
        for (std::size_t at = 0; at < entry.traceStream.size(); at += 32767) {
            const std::size_t size = std::min<std::size_t>(32767, entry.traceStream.size() - at);
            blob->Write(entry.traceStream.data() + at, static_cast<int>(size));
        }
        blob->Close();
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Prepare("update TRACE set TRACEDATA = ? where TRACENUM = ?");
        st->Set(1, blob);
        st->Set(2, static_cast<int32_t>(std::stoi(entry.traceNumber)));
        st->Execute();
        tr->Commit();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    AnchorSeconds()[{"blob", static_cast<int>(state.range(0))}] =
        total / static_cast<double>(state.iterations());
}

void BM_ZlibInflate(benchmark::State& state) {
    Length& entry = LengthOf(static_cast<int>(state.range(0)));
    std::size_t made = 0;
    TimeAnchor(state, "inflate", [&] {
        made = ZlibGunzip(entry.zlibStream, entry.output.data(), entry.output.size());
    });
    if (made != entry.file.size())
        state.SkipWithError("inflate failed");
    state.counters["MB"] = static_cast<double>(made) / 1e6;
}

void BM_LibdeflateDecompress(benchmark::State& state) {
    Length& entry = LengthOf(static_cast<int>(state.range(0)));
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    std::size_t made = 0;
    TimeAnchor(state, "libdeflate_d", [&] {
        made = LibdeflateGunzip(decompressor, entry.traceStream, entry.output.data(),
                                entry.output.size());
    });
    libdeflate_free_decompressor(decompressor);
    if (made != entry.file.size())
        state.SkipWithError("libdeflate failed");
}

// The file floor of a reopening: the stored stream, kept in a file that
// stays in the page cache, opened and read whole, and its members
// decompressed one after another by libdeflate into a buffer of the
// recording file's size. Both buffers are new each time and laid out as the
// reopening lays out its own (huge pages, every page made present in one
// call before it is written), so that neither pays a fault per 4 KiB page.
class FileFloor {
public:
    explicit FileFloor(int minutes)
        : entry_(LengthOf(minutes)),
          file_(Space().folder / ("stream-" + std::to_string(minutes) + ".gz")),
          decompressor_(libdeflate_alloc_decompressor()) {
        std::ofstream out(file_, std::ios::binary);
        out << entry_.traceStream;
    }
    ~FileFloor() {
        libdeflate_free_decompressor(decompressor_);
        std::error_code ignored;
        fs::remove(file_, ignored);
    }
    FileFloor(const FileFloor&) = delete;
    FileFloor& operator=(const FileFloor&) = delete;

    // One reopening from the file; false when it did not give the recording
    // file's bytes.
    bool Run() {
        const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat status {};
        if (fd < 0 || ::fstat(fd, &status) != 0) {
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        const auto size = static_cast<std::size_t>(status.st_size);
        const LargeBytes stream(size);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t got = ::read(fd, stream.get() + done, size - done);
            if (got <= 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        ::close(fd);
        const LargeBytes samples(entry_.file.size());
        const std::size_t made = LibdeflateGunzip(decompressor_, stream.get(), done, samples.get(), entry_.file.size());
        benchmark::DoNotOptimize(samples.get());
        return made == entry_.file.size();
    }

private:
    // A new buffer as the program makes a large one, with its pages present.
    class LargeBytes {
    public:
        explicit LargeBytes(std::size_t size) : bytes_(win::AllocateLargeBuffer(std::max<std::size_t>(size, 1))) {
            clyrdb::PrepareForWriting(bytes_, size);
        }
        ~LargeBytes() { win::FreeLargeBuffer(bytes_); }
        LargeBytes(const LargeBytes&) = delete;
        LargeBytes& operator=(const LargeBytes&) = delete;
        unsigned char* get() const { return bytes_; }

    private:
        unsigned char* bytes_;
    };

    Length& entry_;
    fs::path file_;
    libdeflate_decompressor* decompressor_;
};

void BM_FileGunzip(benchmark::State& state) {
    FileFloor floor(static_cast<int>(state.range(0)));
    bool made = true;
    TimeAnchor(state, "file", [&] { made = floor.Run() && made; });
    if (!made)
        state.SkipWithError("the file floor did not decompress the stream");
}

// The database's part of a reopening alone: a transaction, the trace's
// blob selected and read whole, in reads of 32767 bytes, into a
// pre-faulted buffer, as the reopening reads it, without decompressing.
void BM_BlobRead(benchmark::State& state) {
    Length& entry = LengthOf(static_cast<int>(state.range(0)));
    IBPP::Database db = Space().database->GetDatabase();
    std::size_t total = 0;
    TimeAnchor(state, "blob_read", [&] {
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Execute("select TRACEDATA from trace where TRACENUM = " + entry.traceNumber);
        IBPP::Blob blob = IBPP::BlobFactory(db, tr);
        if (st->Fetch())
            st->Get(1, blob);
        blob->Open();
        total = 0;
        int read = 0;
        while ((read = blob->Read(entry.output.data() + total, 32767)) > 0)
            total += static_cast<std::size_t>(read);
        blob->Close();
        tr->Commit();
    });
    if (total != entry.traceStream.size())
        state.SkipWithError("the blob was not read whole");
}

void BM_OpenTrace(benchmark::State& state) {
    Length& entry = LengthOf(static_cast<int>(state.range(0)));
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<RawDataFile> opened(Space().database->OpenTrace(entry.traceNumber.c_str()));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (opened == nullptr || opened->SampleCount() != entry.frames)
            state.SkipWithError("OpenTrace failed");
    }
    const double mean = total / static_cast<double>(state.iterations());
    SetRatio(state, "x_libdeflate", "libdeflate_d", mean);
    SetRatio(state, "x_inflate", "inflate", mean);
    // Against the database's read and libdeflate's decompression one after
    // the other: the floor of a reopening on one core.
    const int minutes = static_cast<int>(state.range(0));
    const auto read = AnchorSeconds().find({"blob_read", minutes});
    const auto decompress = AnchorSeconds().find({"libdeflate_d", minutes});
    if (read != AnchorSeconds().end() && decompress != AnchorSeconds().end())
        state.counters["x_read_and_decompress"] = mean / (read->second + decompress->second);
}

// The reopening and its file floor in turns, the order swapped every
// iteration, so that both meet the same machine: "x_file" is the
// reopening's time over the floor's within this one run, which drift between
// cases minutes apart cannot skew. The time reported is the reopening's.
void BM_OpenTraceBesideFile(benchmark::State& state) {
    Length& entry = LengthOf(static_cast<int>(state.range(0)));
    FileFloor floor(static_cast<int>(state.range(0)));
    double programTotal = 0;
    double floorTotal = 0;
    bool floorFirst = true;
    for (auto _ : state) {
        double program = 0;
        double anchor = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const auto start = std::chrono::steady_clock::now();
            if ((turn == 0) == floorFirst) {
                if (!floor.Run())
                    state.SkipWithError("the file floor did not decompress the stream");
                anchor = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            } else {
                std::unique_ptr<RawDataFile> opened(Space().database->OpenTrace(entry.traceNumber.c_str()));
                program = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                if (opened == nullptr || opened->SampleCount() != entry.frames)
                    state.SkipWithError("OpenTrace failed");
            }
        }
        floorFirst = !floorFirst;
        state.SetIterationTime(program);
        programTotal += program;
        floorTotal += anchor;
    }
    state.counters["file_ms"] = benchmark::Counter(floorTotal * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["x_file"] = floorTotal > 0 ? programTotal / floorTotal : 0.0;
}

void BM_GetPatientListOf10000(benchmark::State& state) {
    Workspace& space = Space();
    std::size_t length = 0;
    for (auto _ : state)
        length = space.database->GetPatientList(0).size();
    state.counters["bytes"] = static_cast<double>(length);
}

// One query of the practice-management link as the server answers it: the
// patient among 100,000, then that patient's traces; the patient named by
// its id (argument 0) or by its number (argument 1).
void BM_AnswerQueryOf100000(benchmark::State& state) {
    Workspace& space = QuerySpace();
    calyra::query::QueryRecord patient;
    patient.Tag = calyra::query::kQueryTag;
    patient.Kind = 1;
    if (state.range(0) == 0)
        patient.PatientId = "ID-" + std::to_string(QueryPatients / 2);
    else
        patient.Number = std::to_string(QueryPatients / 2);
    calyra::query::QueryRecord traces = patient;
    traces.Kind = 2;
    traces.Mode = 1;
    std::size_t length = 0;
    for (auto _ : state) {
        length = calyra::query::AnswerQuery(*space.database, patient, nullptr).size();
        benchmark::DoNotOptimize(calyra::query::AnswerQuery(*space.database, traces, nullptr));
    }
    if (length < 10)
        state.SkipWithError("the patient was not found");
    state.counters["bytes"] = static_cast<double>(length);
}

// Each length: the anchors first, then the path measured against them.
BENCHMARK(BM_ZlibDeflate6)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibdeflateCompress6)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TraceCompressor)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DurableFloor)->Arg(1)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BlobWrite)->Arg(1)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_StoreTrace)->Arg(1)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ZlibInflate)->Arg(1)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibdeflateDecompress)->Arg(1)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileGunzip)->Arg(1)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BlobRead)->Arg(1)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenTrace)->Arg(1)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenTraceBesideFile)->Arg(1)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_GetPatientListOf10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AnswerQueryOf100000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Message boxes are recorded, never shown.
    win::MessageBoxRecorder boxes;
    const int result = calybench::RunBenchmarks(argc, argv);
    return result != 0 ? result : (boxes.Count() == 0 ? 0 : 1);
}

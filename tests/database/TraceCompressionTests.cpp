// The trace blob's gzip stream: the chunked, threaded compressor and the
// reader that opens it, without a database.

#include "bench/support/StoredRecording.h"
#include "database/FileCompression.h"
#include "database/TraceCompressor.h"
#include "database/TraceInflater.h"
#include "tests/database/Recordings.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include <zlib.h>

namespace dbtest {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The members the compressor makes of `size` bytes: one when they fit in
// a chunk, else a small first one, then chunks.
int MemberCount(std::size_t size, std::size_t chunk) {
    const std::size_t first =
        size > chunk ? std::min(clyrdb::TraceCompressor::FirstChunkSize, chunk) : chunk;
    return 1 + static_cast<int>(size > first ? (size - first + chunk - 1) / chunk : 0);
}

// The whole gzip stream the compressor makes of the file, or "<failed>".
std::string Compress(const std::string& path, unsigned threads, std::size_t chunk) {
    clyrdb::TraceCompressor compressor(path, threads, chunk);
    if (!compressor.Start())
        return "<failed>";
    std::string stream;
    for (;;) {
        const char* piece = nullptr;
        std::size_t size = 0;
        if (!compressor.Next(piece, size))
            return "<failed>";
        if (size == 0)
            return stream;
        if (size > clyrdb::TraceCompressor::PieceSize)
            return "<piece too long>";
        stream.append(piece, size);
    }
}

// zlib's own inflate, one member after another: the content and the
// number of members; "<bad>" unless the stream is complete members only.
struct Members {
    std::string content;
    int count = 0;
};
Members InflateMembers(const std::string& stream) {
    Members result;
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK)
        return {"<bad>", 0};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    z.avail_in = static_cast<uInt>(stream.size());
    std::vector<char> out(1 << 16);
    while (z.avail_in > 0) {
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        const int status = inflate(&z, Z_NO_FLUSH);
        result.content.append(out.data(), out.size() - z.avail_out);
        if (status == Z_STREAM_END) {
            ++result.count;
            inflateReset(&z);
        } else if (status != Z_OK) {
            inflateEnd(&z);
            return {"<bad>", 0};
        }
    }
    inflateEnd(&z);
    return result;
}

// The reader's output when the caller reads `step` bytes at a time, handed
// the stream in blob segments; "<refused>" when it refuses the stream.
std::string ReadBack(const std::string& stream, std::size_t step, unsigned threads = 0) {
    std::size_t offset = 0;
    clyrdb::TraceInflater inflater(
        [&](void* buffer, std::size_t room) {
            const std::size_t take = std::min({room, std::size_t{32767}, stream.size() - offset});
            std::memcpy(buffer, stream.data() + offset, take);
            offset += take;
            return take;
        },
        clyrdb::TraceInflater::MaxImageBytes, 0, threads);
    std::string out;
    std::vector<char> buffer(step);
    for (;;) {
        const std::size_t made = inflater.Read(buffer.data(), buffer.size());
        if (made == 0)
            break;
        out.append(buffer.data(), made);
    }
    return inflater.Finished() ? out : "<refused>";
}

class TraceCompressionTest : public ::testing::Test {
protected:
    calytest::ScratchFolder folder;
    std::string PathOf(const char* name) { return (folder.Path() / name).string(); }
};

// The 10-minute recording the store benchmark measures, in chunks that
// make several members: any number of threads writes the same bytes, which
// zlib reads member by member, gzip -t accepts, the program's file
// decompression and the trace reader turn back into the file, and which
// are no larger than zlib's own single "wb6 " stream of the same file.
TEST_F(TraceCompressionTest, BenchmarkRecordingMakesAStandardGzipStreamNoLargerThanZlibs) {
    const std::string path = PathOf("recording.trc");
    {
        auto recording = benchrec::MakeStoredRecording(10 * 60 * benchrec::kStoredRate, 12345);
        std::ofstream out(path, std::ios::binary);
        ASSERT_TRUE(recording->save(out));
    }
    const std::string image = ReadFile(path);
    ASSERT_GT(image.size(), 4 * clyrdb::TraceCompressor::ChunkSize);

    const std::string one = Compress(path, 1, clyrdb::TraceCompressor::ChunkSize);
    const std::string several = Compress(path, 4, clyrdb::TraceCompressor::ChunkSize);
    ASSERT_GT(one.size(), 100u);
    EXPECT_TRUE(one == several) << "the stream depends on the number of threads";

    const Members members = InflateMembers(several);
    EXPECT_EQ(members.count, MemberCount(image.size(), clyrdb::TraceCompressor::ChunkSize));
    EXPECT_TRUE(members.content == image);

    const std::string stored = PathOf("stored.gz");
    WriteFile(stored, several);
    EXPECT_EQ(std::system(("gzip -t '" + stored + "'").c_str()), 0);
    ASSERT_TRUE(file_uncompress(stored.c_str()));
    EXPECT_TRUE(ReadFile(stored) == image);

    EXPECT_TRUE(ReadBack(several, 1 << 22) == image);

    const std::string zlibs = PathOf("zlib.gz");
    ASSERT_TRUE(file_compress(path.c_str(), zlibs.c_str(), "wb6 "));
    const auto zlibSize = ReadFile(zlibs).size();
    EXPECT_LE(several.size(), zlibSize);
    std::printf("trace stream %zu bytes, zlib's %zu bytes, file %zu bytes\n", several.size(),
                zlibSize, image.size());
}

TEST_F(TraceCompressionTest, SmallChunksAndEmptyOrMissingFiles) {
    RecordingPlan plan;
    plan.frames = 3000;
    const std::string image = SavedImage(*MakeRecording(plan));
    const std::string path = PathOf("small.trc");
    WriteFile(path, image);
    struct Case {
        unsigned threads;
        std::size_t chunk;
    };
    for (const Case& c : {Case{1, 1000}, Case{3, 1000}, Case{8, 7}, Case{2, image.size()},
                          Case{5, image.size() + 1}}) {
        SCOPED_TRACE(testing::Message() << c.threads << " threads, chunks of " << c.chunk);
        const std::string stream = Compress(path, c.threads, c.chunk);
        const Members members = InflateMembers(stream);
        EXPECT_EQ(members.count, MemberCount(image.size(), c.chunk));
        EXPECT_TRUE(members.content == image);
        EXPECT_TRUE(ReadBack(stream, 4096) == image);
    }

    // An empty file is one empty member.
    const std::string empty = PathOf("empty.trc");
    WriteFile(empty, "");
    const Members none = InflateMembers(Compress(empty, 4, 1000));
    EXPECT_EQ(none.count, 1);
    EXPECT_EQ(none.content, "");

    clyrdb::TraceCompressor missing(PathOf("missing.trc"), 2);
    EXPECT_FALSE(missing.Start());
}

// A caller that gives up part way stops the threads and leaves nothing
// running.
TEST_F(TraceCompressionTest, GivingUpEarlyStopsTheThreads) {
    const std::string path = PathOf("big.trc");
    WriteFile(path, std::string(3u << 20, 'x'));
    clyrdb::TraceCompressor compressor(path, 4, 4096);
    ASSERT_TRUE(compressor.Start());
    const char* piece = nullptr;
    std::size_t size = 0;
    ASSERT_TRUE(compressor.Next(piece, size));
    EXPECT_GT(size, 0u);
}

// Whatever the caller's read size, the reader gives the same output: small
// reads go through its staging buffer (which grows for a member larger
// than its first guess), large ones straight into the caller's buffer.
TEST_F(TraceCompressionTest, ReaderGivesTheSameOutputForEveryReadSize) {
    RecordingPlan plan;
    plan.channels = {4, 5, 6, 7, 8, 9, 10, 11};
    plan.frames = 400000; // 6.4 MB: one member larger than the first guess
    const std::string image = SavedImage(*MakeRecording(plan));
    ASSERT_GT(image.size(), std::size_t{5} << 20);
    // Members of 1000 bytes, most of the image, and 10 bytes: the size
    // field at the end of the data says 10.
    const std::string stream = Gzip(image.substr(0, 1000)) +
                               Gzip(image.substr(1000, image.size() - 1010)) +
                               Gzip(image.substr(image.size() - 10));
    for (std::size_t step : {std::size_t{1} << 10, std::size_t{1} << 16, std::size_t{1} << 20,
                             image.size(), image.size() + 12345}) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(ReadBack(stream, step) == image);
    }
    // The single member that older versions wrote.
    EXPECT_TRUE(ReadBack(Gzip(image), 4096) == image);
    EXPECT_TRUE(ReadBack(Gzip(image), image.size()) == image);
}

// gzip of `bytes` in stored blocks: the compressed data holds the bytes
// as they are.
std::string GzipStored(const std::string& bytes) {
    z_stream z{};
    deflateInit2(&z, 0, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(bytes.size() + bytes.size() / 100 + 1024, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

// A large read spreads the members over threads by where each next member
// seems to start; members whose data looks like a member start inside, or
// whose size fields lie, are found out and read one after another, with
// the same output as on one thread.
TEST_F(TraceCompressionTest, MembersSpreadOverThreadsGiveWhatOneThreadGives) {
    RecordingPlan plan;
    plan.channels = {4, 5, 6, 7, 8, 9, 10, 11};
    plan.frames = 60000;
    std::string image = SavedImage(*MakeRecording(plan));
    // Sample bytes that read as a gzip member's start, with a size field
    // before them that fits.
    const std::string fake("\x10\x00\x00\x00\x1f\x8b\x08\x00", 8);
    for (std::size_t at = 5000; at + fake.size() < image.size(); at += 50000)
        image.replace(at, fake.size(), fake);
    const std::string path = PathOf("fake.trc");
    WriteFile(path, image);
    std::string stored;
    for (std::size_t at = 0; at < image.size(); at += 100000)
        stored += GzipStored(image.substr(at, 100000));
    const std::string streams[] = {Compress(path, 3, 100000), stored};
    for (const std::string& stream : streams) {
        EXPECT_TRUE(ReadBack(stream, image.size(), 1) == image);
        EXPECT_TRUE(ReadBack(stream, image.size(), 4) == image);
        EXPECT_TRUE(ReadBack(stream, 1 << 18, 4) == image);
    }
    // A size field that lies (the second member's, just before the third)
    // fails that member's check however the members are read.
    std::string lying = streams[0];
    const std::size_t third = lying.find(std::string("\x1f\x8b\x08\x00", 4), 20);
    ASSERT_NE(third, std::string::npos);
    const std::size_t next = lying.find(std::string("\x1f\x8b\x08\x00", 4), third + 20);
    ASSERT_NE(next, std::string::npos);
    lying[next - 4] = static_cast<char>(lying[next - 4] ^ 1);
    EXPECT_EQ(ReadBack(lying, image.size(), 1), "<refused>");
    EXPECT_EQ(ReadBack(lying, image.size(), 4), "<refused>");
}

// A member's size field is never trusted: one that lies fails the member's
// own check, whichever way it lies, as do a damaged CRC and a stream cut at
// a member boundary before the recording is complete.
TEST_F(TraceCompressionTest, LyingSizeFieldsDamagedChecksAndShortStreamsAreRefused) {
    RecordingPlan plan;
    plan.frames = 3000;
    const std::string image = SavedImage(*MakeRecording(plan));
    const std::string whole = Gzip(image);
    auto withTail = [&](std::uint32_t value, std::size_t at) {
        std::string bytes = whole;
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
        return bytes;
    };
    const std::size_t sizeField = whole.size() - 4;
    const std::size_t crcField = whole.size() - 8;
    for (std::size_t step : {std::size_t{4096}, std::size_t{1} << 20}) {
        SCOPED_TRACE(step);
        EXPECT_EQ(ReadBack(withTail(0xffffffffu, sizeField), step), "<refused>");
        EXPECT_EQ(ReadBack(withTail(1, sizeField), step), "<refused>");
        EXPECT_EQ(ReadBack(withTail(static_cast<std::uint32_t>(image.size() + 1), sizeField), step),
                  "<refused>");
        EXPECT_EQ(ReadBack(withTail(0x12345678u, crcField), step), "<refused>");
        // Complete members, but the recording stops short of its header's
        // promise: the reader hands out what there is, the recording
        // reader (below) refuses it.
        EXPECT_EQ(ReadBack(Gzip(image.substr(0, 1000)), step), image.substr(0, 1000));
    }
    std::size_t offset = 0;
    const std::string shortStream = Gzip(image.substr(0, 1000)) + Gzip(image.substr(1000, 2000));
    clyrdb::TraceInflater inflater([&](void* buffer, std::size_t room) {
        const std::size_t take = std::min(room, shortStream.size() - offset);
        std::memcpy(buffer, shortStream.data() + offset, take);
        offset += take;
        return take;
    });
    EXPECT_EQ(clyrdb::ReadInflatedRecording(inflater), nullptr);
}

} // namespace
} // namespace dbtest

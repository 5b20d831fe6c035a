// Save and full read of a 10-minute recording (16 channels, 16 bits,
// 1000 Hz: 19.2 MB of samples) to and from a file in the page cache, beside
// plain read() and write() calls of the same number of bytes.
//
// The recording's jaw channels open and close every two seconds with a rest
// at occlusion between; EMG channels carry bursts. Two read cases: an image
// whose statistics were taken before it was saved (the usual case: reading
// then recomputes only the jaw-tracking results), and one without them
// (reading also takes the statistics and searches centric occlusion).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "data/ChannelRecord.h"
#include "data/RawDataFile.h"

namespace {

constexpr unsigned int Frames = 600000; // 10 minutes at 1000 Hz
constexpr unsigned int Channels = 16;
constexpr unsigned int SampleBytes = Frames * Channels * 2;

unsigned short SampleOf(unsigned int frame, unsigned int slot) {
    const double t = frame / 1000.0;
    const double cycle = std::fmod(t, 2.0);
    const double opening = cycle < 1.2 ? std::sin(std::numbers::pi * cycle / 1.2) : 0.0;
    switch (slot) {
    case 0: // vertical
        return static_cast<unsigned short>(12000 + 30000 * opening);
    case 1: // anterior/posterior
        return static_cast<unsigned short>(30000 - 6000 * opening);
    case 2: // lateral
        return static_cast<unsigned short>(29491 + 2000 * std::sin(t));
    default: {
        // EMG and rotation channels: bursts over a baseline, deterministic noise.
        const unsigned int noise = (frame * 2654435761u + slot * 40503u) >> 20;
        return static_cast<unsigned short>(32768 + (noise % 4000) * (opening > 0.5 ? 3 : 1) - 4000);
    }
    }
}

std::unique_ptr<RawDataFile16> MakeRecording() {
    auto recording = std::make_unique<RawDataFile16>(SampleBytes);
    const int numbers[Channels] = {1, 0, 3, 2, 12, 13, 4, 5, 6, 7, 8, 9, 10, 11, 255, 255};
    std::vector<ChannelRecord> channels;
    for (int number : numbers) {
        channels.emplace_back(number, 0, 1, "Ch");
    }
    recording->InitializeSampling(Channels, channels.data(), false);
    recording->SampleRate(1000);
    recording->SamplePeriod(Frames);
    recording->EnableTranslationData();
    recording->EnableRotationData();
    recording->EnableMusclesA();
    recording->EnableMusclesB();
    recording->PatientName("Benchmark Patient");
    unsigned short frame[Channels];
    for (unsigned int f = 0; f < Frames; ++f) {
        for (unsigned int s = 0; s < Channels; ++s) {
            frame[s] = SampleOf(f, s);
        }
        recording->write_sample(frame, Channels);
    }
    return recording;
}

// The recording and its two images on disk, made once per run.
struct Files {
    std::unique_ptr<RawDataFile16> recording = MakeRecording();
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("calyra-bench-recording-" + std::to_string(getpid()));
    std::filesystem::path withStatistics = folder / "with-statistics.trc";
    std::filesystem::path withoutStatistics = folder / "without-statistics.trc";
    std::filesystem::path scratch = folder / "scratch.trc";
    std::size_t imageBytes = 0;

    Files() {
        std::filesystem::create_directories(folder);
        {
            std::ofstream out(withoutStatistics, std::ios::binary);
            recording->save(out);
        }
        recording->CalculateStatistics(recording->SampleCount(), true);
        {
            std::ofstream out(withStatistics, std::ios::binary);
            recording->save(out);
        }
        imageBytes = std::filesystem::file_size(withStatistics);
    }
    ~Files() { std::filesystem::remove_all(folder); }
};

Files& TheFiles() {
    static Files files;
    return files;
}

void ReadRecording(benchmark::State& state, const std::filesystem::path& path) {
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        RawDataFile16 recording(in);
        if (recording.FileStatus() != RawDataFile::StatusGood) {
            state.SkipWithError("recording did not read back");
            break;
        }
        benchmark::DoNotOptimize(recording.MaxOpeningVelocity());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TheFiles().imageBytes));
}

void BM_FullRead(benchmark::State& state) {
    ReadRecording(state, TheFiles().withStatistics);
}

void BM_FullReadWithStatistics(benchmark::State& state) {
    ReadRecording(state, TheFiles().withoutStatistics);
}

// The jaw-tracking evaluation that every full read ends with (one pass over
// every 10th frame), on its own.
void BM_JawTrackingResults(benchmark::State& state) {
    RawDataFile16& recording = *TheFiles().recording;
    for (auto _ : state) {
        recording.CalculateEGNMeasurements();
        benchmark::DoNotOptimize(recording.MaxOpeningVelocity());
    }
}

void PlainRead(benchmark::State& state, bool freshBuffer) {
    Files& files = TheFiles();
    std::vector<char> kept(files.imageBytes);
    for (auto _ : state) {
        std::unique_ptr<char[]> fresh;
        char* buffer = kept.data();
        if (freshBuffer) {
            fresh.reset(new char[files.imageBytes]);
            buffer = fresh.get();
        }
        const int fd = open(files.withStatistics.c_str(), O_RDONLY);
        std::size_t done = 0;
        while (done < files.imageBytes) {
            const ssize_t n = read(fd, buffer + done, files.imageBytes - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        close(fd);
        benchmark::DoNotOptimize(buffer[done - 1]);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files.imageBytes));
}

void BM_PlainRead(benchmark::State& state) {
    PlainRead(state, false);
}

void BM_PlainReadIntoNewMemory(benchmark::State& state) {
    PlainRead(state, true);
}

void BM_Save(benchmark::State& state) {
    Files& files = TheFiles();
    for (auto _ : state) {
        std::ofstream out(files.scratch, std::ios::binary | std::ios::trunc);
        if (!files.recording->save(out)) {
            state.SkipWithError("save failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files.imageBytes));
}

void BM_PlainWrite(benchmark::State& state) {
    Files& files = TheFiles();
    std::vector<char> image(files.imageBytes, '\x5A');
    for (auto _ : state) {
        const int fd = open(files.scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::size_t done = 0;
        while (done < image.size()) {
            const ssize_t n = write(fd, image.data() + done, image.size() - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        close(fd);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files.imageBytes));
}

} // namespace

BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullReadWithStatistics)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JawTrackingResults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadIntoNewMemory)->Unit(benchmark::kMillisecond);

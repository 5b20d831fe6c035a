// Uploading a 60-minute recording (eight EMG muscles at 1000 Hz, about
// 58 MB as a recording file) through the direct-upload path: the
// anonymised copy written and gzip-compressed, then streamed to the usage
// server. The server runs as a process of its own (the tests' local HTTPS
// server), so the figures are the client's alone.
//
// Counters: the compressed file's size, and the peak growth of the
// process's resident memory during the upload against that size. The
// upload streams the file in base64 pieces, so the growth stays well under
// twice the compressed file.

#include "app/patients/DirectUpload.h"
#include "app/reports/OnlineEndpoints.h"
#include "app/reports/OnlineTransport.h"
#include "bench/support/BenchMain.h"
#include "bench/support/EMGRecording.h"
#include "platform/win/Registry.h"
#include "tests/support/TestReportServer.h"

#include <benchmark/benchmark.h>

#include <QProcess>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

constexpr unsigned kRate = 1000;
constexpr unsigned kFrames = 60 * 60 * kRate;

// A kB figure of /proc/self/status ("VmRSS", "VmHWM").
long StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return std::atol(line.c_str() + prefix.size());
        }
    }
    return 0;
}

// Resets the peak of the resident memory to what is resident now.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

class Server {
public:
    Server() {
        process_.setProgram(QString::fromUtf8(CALYRA_TEST_REPORT_SERVER));
        process_.setArguments({QStringLiteral("--usage-account"), QStringLiteral("bench:bench")});
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start();
        if (!process_.waitForStarted(10000) || !process_.waitForReadyRead(30000)) {
            throw std::runtime_error("the local server did not start");
        }
        const QByteArray line = process_.readLine().trimmed();
        if (!line.startsWith("PORT ")) {
            throw std::runtime_error("the local server gave no port");
        }
        port_ = line.mid(5).toInt();
    }
    ~Server() {
        process_.terminate();
        process_.waitForFinished(10000);
    }
    int Port() const { return port_; }

private:
    QProcess process_;
    int port_ = 0;
};

void BM_DirectUpload60Minutes(benchmark::State& state) {
    std::string folder = (fs::temp_directory_path() / "calyra-upload-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        state.SkipWithError("no scratch folder");
        return;
    }
    for (const char* hive : {"user", "machine", "tmp"}) {
        fs::create_directory(fs::path(folder) / hive);
        fs::permissions(fs::path(folder) / hive, fs::perms::owner_all, fs::perm_options::replace);
    }
    setenv("CALYRA_USER_REGISTRY_DIR", (fs::path(folder) / "user").c_str(), 1);
    setenv("CALYRA_MACHINE_REGISTRY_DIR", (fs::path(folder) / "machine").c_str(), 1);
    setenv("TMPDIR", (fs::path(folder) / "tmp").c_str(), 1);

    Server server;
    online::AddTrustedCaFile(testsupport::TestReportServer::TestCaFile());
    const std::string url = "https://localhost:" + std::to_string(server.Port());
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_CURRENT_USER, online::UpdatesKey().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                   nullptr);
    RegSetValueEx(key, online::kUsageServerUrlValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(url.c_str()),
                  static_cast<DWORD>(url.size() + 1));
    RegCloseKey(key);

    std::unique_ptr<RawDataFile> recording = benchrec::MakeClenchRecording(kRate, kFrames);
    double compressedBytes = 0;
    double peakGrowth = 0;
    bool sent = true;
    for (auto _ : state) {
        const calyra::TUploadFile file = calyra::PrepareUploadFile(*recording, 1);
        if (file.Path.empty()) {
            state.SkipWithError("the upload file was not written");
            break;
        }
        struct stat info {};
        ::stat(file.Path.c_str(), &info);
        compressedBytes = static_cast<double>(info.st_size);
        calyra::TTraceUpload upload;
        upload.Path = file.Path;
        upload.FileName = "24051401.TRC";
        upload.Compressed = file.Compressed;
        upload.UserName = "Dr Bench";
        upload.Attn = "Lab";
        upload.Text = "\r\nSender's e-mail address: bench@example.org";
        upload.Account = {"bench", "bench"};
        std::string detail;
        const long before = StatusKilobytes("VmRSS");
        ResetPeak();
        const calyra::TUploadResult result = calyra::UploadTraceFile(upload, detail);
        const long peak = StatusKilobytes("VmHWM");
        peakGrowth = static_cast<double>(peak - before) * 1024.0;
        sent = sent && result == calyra::TUploadResult::Sent;
        calyra::RemoveUploadFile(file.Path);
    }
    state.counters["compressed_MB"] = compressedBytes / 1e6;
    state.counters["peak_growth_MB"] = peakGrowth / 1e6;
    state.counters["peak_over_file"] = compressedBytes > 0 ? peakGrowth / compressedBytes : 0;
    state.counters["answered_iOK"] = sent ? 1 : 0;
    fs::remove_all(folder);
}

BENCHMARK(BM_DirectUpload60Minutes)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) { return calybench::RunQtBenchmarks(argc, argv); }

// Writing about 150 settings values to the registry form of the settings
// store, as the program does when it closes: each value replaced on disk on
// its own (a flushed file replacement per value), and all of them in one
// batch (one replacement). The hives live in a scratch folder below the
// system's temporary folder.

#include <benchmark/benchmark.h>

#include "platform/vcl/IniFiles.h"
#include "platform/win/Registry.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr int kValues = 150;

class ScratchHives {
public:
    ScratchHives() {
        folder_ =
            std::filesystem::temp_directory_path() / ("calyra-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_ / "user");
        std::filesystem::create_directories(folder_ / "machine");
        setenv("CALYRA_USER_REGISTRY_DIR", (folder_ / "user").c_str(), 1);
        setenv("CALYRA_MACHINE_REGISTRY_DIR", (folder_ / "machine").c_str(), 1);
    }
    ~ScratchHives() { std::filesystem::remove_all(folder_); }

private:
    std::filesystem::path folder_;
};

void WriteAll(VCL::TCustomIniFile& store, int round) {
    for (int i = 0; i < kValues; ++i) {
        const std::string section = i % 3 == 0 ? "HARDWARE" : i % 3 == 1 ? "CALYRA" : "FONT";
        store.WriteInteger(section, "Value" + std::to_string(i), round + i);
    }
}

void BM_SaveValueByValue(benchmark::State& state) {
    ScratchHives hives;
    VCL::TRegistryIniFile store("Software\\Halvorstead\\Calyra\\CALYRA.INI");
    int round = 0;
    for (auto _ : state) {
        WriteAll(store, ++round);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_SaveValueByValue)->Unit(benchmark::kMillisecond);

void BM_SaveInOneBatch(benchmark::State& state) {
    ScratchHives hives;
    VCL::TRegistryIniFile store("Software\\Halvorstead\\Calyra\\CALYRA.INI");
    int round = 0;
    for (auto _ : state) {
        win::RegistryBatch batch(HKEY_CURRENT_USER);
        WriteAll(store, ++round);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_SaveInOneBatch)->Unit(benchmark::kMillisecond);

} // namespace

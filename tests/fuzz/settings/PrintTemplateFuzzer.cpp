// libFuzzer target: arbitrary bytes as the stored form of a print template
// (a damaged or hand-edited settings section). The first line is the
// "PageOrientations" value, each further line a "Region%d" value in turn.
// The template read from it must keep its regions in order, one to a
// cell; written back and read again it must be the same (its orientation
// list too, unless the writer reports entries left out, and then the ones
// it kept come back whole); and closing up its pages must lose no region.

#include "app/reports/PrintTemplate.h"
#include "platform/vcl/IniFiles.h"
#include "tests/fuzz/settings/SettingsFuzzSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

namespace {

// One settings section in memory.
class MemorySection : public VCL::TCustomIniFile {
public:
    MemorySection() : VCL::TCustomIniFile("memory") {}
    std::string ReadString(const std::string&, const std::string& key,
                           const std::string& defaultValue) override {
        const auto it = Values.find(key);
        return it == Values.end() ? defaultValue : it->second;
    }
    void WriteString(const std::string&, const std::string& key,
                     const std::string& value) override {
        Values[key] = value;
    }
    void EraseSection(const std::string&) override { Values.clear(); }
    std::map<std::string, std::string> Values;
};

constexpr const char* kSection = "PrintTemplate1";
constexpr std::size_t kMaxOrientationText = 119;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    MemorySection stored;
    std::size_t start = 0;
    for (int line = 0; start <= input.size(); ++line) {
        std::size_t end = input.find('\n', start);
        if (end == std::string::npos) {
            end = input.size();
        }
        const std::string value = input.substr(start, end - start);
        stored.WriteString(kSection,
                           line == 0 ? "PageOrientations" : "Region" + std::to_string(line), value);
        start = end + 1;
    }

    TPrintTemplate read("EMG");
    read.Read(stored, kSection);
    for (int i = 1; i < read.GetRegionCount(); ++i) {
        const TPrintRegion& a = read.GetRegion(i - 1);
        const TPrintRegion& b = read.GetRegion(i);
        if (std::make_tuple(a.GetPage(), a.GetRow(), a.GetColumn()) >=
            std::make_tuple(b.GetPage(), b.GetRow(), b.GetColumn())) {
            settingsfuzz::Lost("the regions read are out of order or share a cell");
        }
    }

    MemorySection written;
    const bool whole = read.Write(written, kSection);
    TPrintTemplate again("EMG");
    again.Read(written, kSection);
    if (again.GetRegionCount() != read.GetRegionCount()) {
        settingsfuzz::Lost("the regions written read back differently");
    }
    for (int i = 0; i < read.GetRegionCount(); ++i) {
        if (!(again.GetRegion(i) == read.GetRegion(i))) {
            settingsfuzz::Lost("a region written reads back differently");
        }
    }
    // Every orientation entry comes back when the writer says so; else the
    // leading entries come back, none of them cut.
    const auto& before = read.GetPageOrientations();
    const auto& after = again.GetPageOrientations();
    if (whole ? after != before
              : after.size() >= before.size() ||
                    !std::equal(after.begin(), after.end(), before.begin())) {
        settingsfuzz::Lost("the page orientations written read back differently");
    }
    if (written.Values["PageOrientations"].size() > kMaxOrientationText) {
        settingsfuzz::Lost("the page orientations written are longer than a reader takes");
    }

    TPrintTemplate compacted(read);
    compacted.CompactPages();
    if (compacted.GetRegionCount() != read.GetRegionCount()) {
        settingsfuzz::Lost("closing up the pages lost a region");
    }
    return 0;
}

// The readers of old trace folders on any bytes: the companion files of
// the DOS program's recordings (a length-prefixed description and a text
// line) and a ".TRC" file. Every list line stays within its length.

#include "app/patients/DosTraceFolder.h"
#include "data/RawDataFile.h"
#include "platform/win/MessageBox.h"
#include "tests/fuzz/transfer/FuzzFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto quiet = win::SetMessageBoxHandler(
        [](HWND, const std::string&, const std::string&, UINT) { return IDOK; });
    (void)quiet;
    const std::string input(reinterpret_cast<const char*>(data), size);
    FuzzFolder folder;
    if (folder.Path().empty())
        return 0;
    folder.Write("pat.fil", "");
    folder.Write("ABCDEFB.SON", "");
    folder.Write("abcdefb.des", input);
    folder.Write("ABCDEFC.CLY", "");
    folder.Write("ABCDEFC.dat", input);
    folder.Write("ABCDEFI.CL2", "");
    folder.Write("ABCDEFI.D2", input);
    folder.Write("x.trc", input);

    const calyra::TLegacyListing listing = calyra::ListLegacyRecordings(folder.Path());
    if (listing.Lines.size() != listing.Records.size() || listing.Lines.size() > 2)
        std::abort();
    for (const std::string& line : listing.Lines) {
        if (line.size() > calyra::kMaxListLine)
            std::abort();
    }
    std::vector<std::string> unreadable;
    const std::vector<calyra::TFileRecord> traces =
        calyra::ListTraceFiles(folder.Path(), calyra::TTraceKindTexts{}, unreadable);
    if (traces.size() + unreadable.size() != 1)
        std::abort();
    for (const calyra::TFileRecord& record : traces) {
        if (record.ListText.size() > calyra::kMaxListLine)
            std::abort();
    }
    return 0;
}

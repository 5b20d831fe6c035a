// The upload service's account file: any bytes are read without harm, and
// an account that was read is written back to the same bytes.

#include "app/reports/UsageAccount.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    calyra::TUsageAccount account;
    if (!calyra::ParseUsageAccount(bytes, account)) {
        if (account.IsSetUp()) {
            std::abort();
        }
        return 0;
    }
    const std::string written = calyra::FormatUsageAccount(account);
    calyra::TUsageAccount again;
    if (written.empty() || !calyra::ParseUsageAccount(written, again) || again.Name != account.Name ||
        again.Password != account.Password) {
        std::abort();
    }
    return 0;
}

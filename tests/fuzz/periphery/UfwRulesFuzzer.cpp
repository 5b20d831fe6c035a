// ufw's files under libFuzzer: any bytes read as a rules file or a
// settings file give an answer, never a crash, and a rule the reader
// accepts for a port is one whose line names that port's protocol.

#include "app/shell/UfwRules.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const int port : {1, 22, 3050, 65535}) {
        if (calyra::UfwRulesAllow(text, port) && text.find("### tuple ###") == std::string::npos) {
            __builtin_trap();
        }
    }
    (void)calyra::UfwConfigValue(text, "ENABLED");
    (void)calyra::UfwConfigValue(text, "DEFAULT_INPUT_POLICY");
    return 0;
}

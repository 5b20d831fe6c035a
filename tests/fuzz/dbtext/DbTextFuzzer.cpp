// Database text of any bytes: UTF-8 (valid or not) read back as code page
// 1252 never grows and survives a second round; statement texts parse into
// markers whose count matches the names found, and a condition joins any of
// them without losing text.

#include "platform/ibo/IB_SqlText.h"
#include "platform/win/Cp1252.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    const std::string program = win::Utf8ToCp1252(input);
    if (program.size() > input.size())
        std::abort();
    // Program text goes to the engine as UTF-8 and comes back unchanged.
    if (win::Utf8ToCp1252(win::Cp1252ToUtf8(program)) != program)
        std::abort();

    const IBO::detail::ParsedSql parsed = IBO::detail::ParseParameters(input);
    size_t markers = 0;
    for (size_t i = 0; i < parsed.text.size(); ++i)
        markers += parsed.text[i] == '?' ? 1 : 0;
    if (markers < parsed.params.size())
        std::abort();
    const std::string joined = IBO::detail::AddCondition(input, "K = ?");
    if (joined.size() < input.size() || joined.find("K = ?") == std::string::npos)
        std::abort();
    return 0;
}

// Feeds arbitrary bytes to the SOAP envelope reader and the readers of its
// values: any input must end in a clean refusal or a readable envelope.

#include "app/reports/SoapEnvelope.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    soap::ReadLimits limits;
    limits.maxBytes = 1 << 20;
    soap::Envelope envelope;
    std::string error;
    if (soap::ReadEnvelope(bytes, limits, envelope, error)) {
        for (const auto& [name, part] : envelope.parts) {
            QString text;
            QByteArray raw;
            std::int32_t i = 0;
            std::uint32_t u = 0;
            soap::ReadText(&part, text);
            soap::ReadBytes(&part, raw);
            soap::ReadInt(&part, i);
            soap::ReadUnsignedInt(&part, u);
            for (const auto& [memberName, member] : part.members) {
                soap::ReadText(&member, text);
                soap::ReadBytes(&member, raw);
                soap::ReadInt(&member, i);
            }
        }
    }
    return 0;
}

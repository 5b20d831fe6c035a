#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The 2740-byte recording header, held as the exact little-endian image that
// is stored at the start of a recording file. Every field is read and written
// at its byte offset with explicit little-endian conversion, so the image is
// the same on any host and no field is ever accessed unaligned.
class RecordingHeader {
public:
    static constexpr std::size_t Size = 2740;

    // Field offsets in bytes from the start of the image.
    static constexpr std::size_t HeaderLength = 0;           // u16
    static constexpr std::size_t VersionWord = 2;            // u16
    static constexpr std::size_t DataByteCount = 4;          // u32
    static constexpr std::size_t SamplePeriod = 8;           // u32, ms
    static constexpr std::size_t SampleCount = 12;           // u32, frames
    static constexpr std::size_t SampleRate = 16;            // u16
    static constexpr std::size_t DataWidth = 18;             // u16
    static constexpr std::size_t DataStart = 20;             // u32, samples
    static constexpr std::size_t DataEnd = 24;               // u32, samples
    static constexpr std::size_t NumberOfChannels = 28;      // u16
    static constexpr std::size_t TraceType = 30;             // i16
    static constexpr std::size_t ChannelsPresent = 32;       // u16
    static constexpr std::size_t Metronome = 34;             // u16
    static constexpr std::size_t GainMultipliers = 36;       // float[4]
    static constexpr std::size_t ChannelNumbers = 52;        // i8[16]
    static constexpr std::size_t GainCodes = 68;             // byte[16]
    static constexpr std::size_t ChannelLabels = 84;         // char[16][10]
    static constexpr std::size_t Description = 244;          // char[128]
    static constexpr std::size_t PatientName = 372;          // char[26]
    static constexpr std::size_t PatientId = 398;            // char[10]
    static constexpr std::size_t Date = 408;                 // char[12]
    static constexpr std::size_t QuickScan = 420;            // u16
    static constexpr std::size_t StatisticsComputed = 422;   // u16
    static constexpr std::size_t Maximum = 424;              // u16[16]
    static constexpr std::size_t Minimum = 456;              // u16[16]
    static constexpr std::size_t Average = 488;              // i32[16]
    static constexpr std::size_t LateralDeflection = 552;    // i16
    static constexpr std::size_t MaximumOpening = 554;       // u16
    static constexpr std::size_t OldUserPoint = 556;         // i16[3]
    static constexpr std::size_t MaximumValue = 562;         // u16
    static constexpr std::size_t ChewingSide = 564;          // i16
    static constexpr std::size_t BolusType = 566;            // char[11]
    static constexpr std::size_t Magnifications = 577;       // byte[16]
    static constexpr std::size_t ScaleFactor = 593;          // float
    static constexpr std::size_t DoctorName = 597;           // char[26]
    static constexpr std::size_t StartTime = 623;            // FILETIME
    static constexpr std::size_t OldMarkedPoints = 631;      // i16[3][3]
    static constexpr std::size_t EMGLevels = 649;            // float[4][8]
    static constexpr std::size_t UserPoint = 777;            // i32[3]
    static constexpr std::size_t UserOpenPoint = 789;        // i32[3]
    static constexpr std::size_t UserClosePoint = 801;       // i32[3]
    static constexpr std::size_t UserForwardPoint = 813;     // i32[3]
    static constexpr std::size_t EGNMeasurementsCalculated = 825; // u16
    static constexpr std::size_t RestingEGN = 827;           // byte
    static constexpr std::size_t MaxOpeningVelocity = 828;   // float
    static constexpr std::size_t MaxClosingVelocity = 832;   // float
    static constexpr std::size_t TENSPulsePresent = 836;     // u16
    static constexpr std::size_t PulsePosition = 838;        // float[3]
    static constexpr std::size_t RestPosition = 850;         // float[3]
    static constexpr std::size_t TapPosition = 862;          // float[3]
    static constexpr std::size_t ProtrusionPresent = 874;    // u16
    static constexpr std::size_t ProtrusionOffset = 876;     // u32
    static constexpr std::size_t ProtrusionLength = 880;     // float
    static constexpr std::size_t PulseTapFrontalAngle = 884; // float
    static constexpr std::size_t PulseTapSagittalAngle = 888; // float
    static constexpr std::size_t RestTapAPDistance = 892;    // float
    static constexpr std::size_t MinimumFrontalRotation = 896;    // float
    static constexpr std::size_t MaximumFrontalRotation = 900;    // float
    static constexpr std::size_t MinimumHorizontalRotation = 904; // float
    static constexpr std::size_t MaximumHorizontalRotation = 908; // float
    static constexpr std::size_t MinimumSagittalRotation = 912;   // float
    static constexpr std::size_t MaximumSagittalRotation = 916;   // float
    static constexpr std::size_t MaximumSlant = 920;         // float
    static constexpr std::size_t MaxOpenPosition = 924;      // float[3]
    static constexpr std::size_t LateralToLeft = 936;        // float
    static constexpr std::size_t LateralToRight = 940;       // float
    static constexpr std::size_t MarkedTargetPosition = 944; // float[3]
    static constexpr std::size_t MarkedOpenPosition = 956;   // float[3]
    static constexpr std::size_t MarkedClosePosition = 968;  // float[3]
    static constexpr std::size_t MarkedForwardPosition = 980; // float[3]
    static constexpr std::size_t EMGFunction = 992;          // u16
    static constexpr std::size_t EGNFunction = 994;          // u16
    static constexpr std::size_t EGNType = 996;              // u16
    static constexpr std::size_t BiteRegEMGLabels = 998;     // char[8][10]
    static constexpr std::size_t HardwareGains = 1078;       // double[16], by channel number
    static constexpr std::size_t COFrame = 1206;             // u32
    static constexpr std::size_t LeftExcursion = 1210;       // i32
    static constexpr std::size_t RightExcursion = 1214;      // i32
    static constexpr std::size_t Protrusion = 1218;          // i32
    static constexpr std::size_t ProtrusionDirection = 1222; // i32
    static constexpr std::size_t VoltageScaleFactor = 1226;  // float
    static constexpr std::size_t NumberOfPauses = 1230;      // i32
    static constexpr std::size_t OldPauses = 1234;           // i32 values, older files
    static constexpr std::size_t ZQVToothWidth = 1246;       // float
    static constexpr std::size_t ZQVGoldenVertical = 1250;   // float
    static constexpr std::size_t ShimbashiNumber = 1254;     // float
    static constexpr std::size_t ZQVEMGLevels = 1258;        // float[8][8]
    static constexpr std::size_t ZQVPositions = 1514;        // i16[8][3]
    static constexpr std::size_t NumberOfZQVMarkers = 1562;  // i16
    static constexpr std::size_t ZQVEMGValueCount = 1564;    // i16
    static constexpr std::size_t ZQVEdgePosition = 1566;     // i16[3]
    static constexpr std::size_t MagnetScale = 1572;         // float
    static constexpr std::size_t MarkedVerticalPosition = 1576; // float
    static constexpr std::size_t Pauses = 1580;              // i32[10]
    static constexpr std::size_t Reserved = 1620;            // 4 bytes
    static constexpr std::size_t SectionHeaders = 1624;      // char[11][100]
    static constexpr std::size_t NumberOfPositionMarkers = 2724; // i32
    static constexpr std::size_t PositionMarkers = 2728;     // u32[3]

    // Table sizes and text field sizes (bytes, terminator included).
    static constexpr int Slots = 16;
    static constexpr int GainCodeCount = 4;
    static constexpr int MaxPauses = 10;
    static constexpr int SectionCount = 11;
    static constexpr int MaxPositionMarkers = 3;
    static constexpr int MaxZQVMarkers = 8;
    static constexpr int EMGLevelsPerRow = 8;
    static constexpr int BiteRegLabelCount = 8;
    static constexpr std::size_t LabelField = 10;
    static constexpr std::size_t DescriptionField = 128;
    static constexpr std::size_t NameField = 26;
    static constexpr std::size_t PatientIdField = 10;
    static constexpr std::size_t DateField = 12;
    static constexpr std::size_t BolusTypeField = 11;
    static constexpr std::size_t SectionHeaderField = 100;

    // The format mark in the high byte of the version word, and the version
    // this system writes.
    static constexpr std::uint16_t FormatMark = 0x7F00;
    static constexpr std::uint16_t CurrentVersionWord = 0x7F07;

    RecordingHeader() { Clear(); }

    void Clear() { std::memset(bytes_, 0, Size); }
    unsigned char* Bytes() { return bytes_; }
    const unsigned char* Bytes() const { return bytes_; }

    std::uint8_t U8(std::size_t at) const { return bytes_[at]; }
    void SetU8(std::size_t at, std::uint8_t v) { bytes_[at] = v; }
    std::int8_t I8(std::size_t at) const { return static_cast<std::int8_t>(bytes_[at]); }
    void SetI8(std::size_t at, std::int8_t v) { bytes_[at] = static_cast<std::uint8_t>(v); }

    std::uint16_t U16(std::size_t at) const {
        return static_cast<std::uint16_t>(bytes_[at] | (bytes_[at + 1] << 8));
    }
    void SetU16(std::size_t at, std::uint16_t v) {
        bytes_[at] = static_cast<std::uint8_t>(v);
        bytes_[at + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    std::int16_t I16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
    void SetI16(std::size_t at, std::int16_t v) { SetU16(at, static_cast<std::uint16_t>(v)); }

    std::uint32_t U32(std::size_t at) const {
        return static_cast<std::uint32_t>(bytes_[at]) | (static_cast<std::uint32_t>(bytes_[at + 1]) << 8) |
               (static_cast<std::uint32_t>(bytes_[at + 2]) << 16) |
               (static_cast<std::uint32_t>(bytes_[at + 3]) << 24);
    }
    void SetU32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes_[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    }
    std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
    void SetI32(std::size_t at, std::int32_t v) { SetU32(at, static_cast<std::uint32_t>(v)); }

    std::uint64_t U64(std::size_t at) const {
        return static_cast<std::uint64_t>(U32(at)) | (static_cast<std::uint64_t>(U32(at + 4)) << 32);
    }
    void SetU64(std::size_t at, std::uint64_t v) {
        SetU32(at, static_cast<std::uint32_t>(v));
        SetU32(at + 4, static_cast<std::uint32_t>(v >> 32));
    }

    float F32(std::size_t at) const {
        std::uint32_t bits = U32(at);
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    void SetF32(std::size_t at, float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        SetU32(at, bits);
    }
    double F64(std::size_t at) const {
        std::uint64_t bits = U64(at);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    void SetF64(std::size_t at, double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        SetU64(at, bits);
    }

    // A text field: NUL-terminated narrow text inside its field. The readers
    // force the last byte of every text field to NUL, so Text never runs past
    // its field even for a damaged image.
    const char* Text(std::size_t at) const { return reinterpret_cast<const char*>(bytes_ + at); }
    char* MutableText(std::size_t at) { return reinterpret_cast<char*>(bytes_ + at); }
    // Copies at most maxLength characters of text and terminates the field;
    // the rest of the field is cleared. A null text clears the field.
    void SetText(std::size_t at, std::size_t fieldSize, std::size_t maxLength, const char* text) {
        std::memset(bytes_ + at, 0, fieldSize);
        if (text == nullptr) {
            return;
        }
        std::size_t n = 0;
        while (n < maxLength && n + 1 < fieldSize && text[n] != '\0') {
            ++n;
        }
        std::memcpy(bytes_ + at, text, n);
    }
    void TerminateText(std::size_t at, std::size_t fieldSize) { bytes_[at + fieldSize - 1] = 0; }

private:
    unsigned char bytes_[Size];
};

// The header fields of a recording: channel table, data-present bits,
// pauses and sections, markers, marked positions, stored levels and the
// descriptive fields. Every index a caller passes is checked against its
// table, and every stored count is clamped to its table when it is used, so
// a damaged header can never lead outside the 2740 bytes.

#include <algorithm>
#include <cctype>
#include <cstring>

#include "data/RawDataFile.h"

using H = RecordingHeader;

namespace {

// Text limits given to SetText together with the size of the whole field.
constexpr int LabelLength = 9;
constexpr int SectionHeaderLength = 99;

// Brings a stored count into 0 to tableSize: with a table of 10, -3 becomes 0 and 500 becomes 10.
// The wide parameter takes 16-bit and 32-bit counts alike.
int ClampCount(long long stored, int tableSize) {
    return static_cast<int>(std::clamp<long long>(stored, 0, tableSize));
}

// Valid indexes run from 0 to tableSize - 1, so a table size of 0 accepts none.
bool InTable(long long index, int tableSize) {
    return index >= 0 && index < tableSize;
}

} // namespace

// ---- Channel table --------------------------------------------------------------

void RawDataFile::AddChannel(int number, unsigned char gain, const char* label) {
    // Appends to the next free slot. The raw count is used here rather than the clamped
    // NumberOfChannels, and a count at or beyond the table leaves the header unchanged. The caller
    // gets no sign that a channel was refused.
    const int slot = header_.U16(H::NumberOfChannels);
    if (slot >= H::Slots) {
        return;
    }
    header_.SetU8(H::ChannelNumbers + slot, static_cast<std::uint8_t>(number));
    header_.SetU8(H::GainCodes + slot, gain);
    header_.SetText(H::ChannelLabels + slot * H::LabelField, H::LabelField, LabelLength, label);
    // The count is raised last, once number, gain and label are in the slot it makes visible.
    header_.SetU16(H::NumberOfChannels, static_cast<std::uint16_t>(slot + 1));
}

int RawDataFile::GetChannelNumber(int slot) const {
    // The byte is read as signed, so a stored 255 comes back as -1, the same answer as for a slot
    // outside the table. The check is against the whole table, not against the channels in use.
    return InTable(slot, H::Slots) ? header_.I8(H::ChannelNumbers + slot) : -1;
}

unsigned char RawDataFile::ChannelGain(int slot) const {
    return InTable(slot, H::Slots) ? header_.U8(H::GainCodes + slot) : 0;
}

const char* RawDataFile::ChannelLabel(int slot) const {
    return InTable(slot, H::Slots) ? header_.Text(H::ChannelLabels + slot * H::LabelField) : "";
}

// Turns a channel number into its position in the header tables; the lookups by channel number
// depend on it. The search covers only the slots in use, and if a number occurs twice the lowest
// slot wins.
int RawDataFile::SlotOf(int number) const {
    // Channel numbers are stored as bytes: 255 and -1 both mean "no channel".
    if (number < -1 || number > 255) {
        return -1;
    }
    const auto stored = static_cast<std::uint8_t>(number);
    const int channels = NumberOfChannels();
    for (int slot = 0; slot < channels; ++slot) {
        if (header_.U8(H::ChannelNumbers + slot) == stored) {
            return slot;
        }
    }
    return -1;
}

// Reports a missing channel as 255, where SlotOf says -1, so callers must not test this result for
// a negative value.
int RawDataFile::GetChannelOrder(int number) const {
    const int slot = SlotOf(number);
    return slot < 0 ? 255 : slot;
}

bool RawDataFile::ChannelPresent(int number) const {
    return SlotOf(number) >= 0;
}

// Clamped, so loops up to this count stay inside the slot tables even if the stored value is
// larger.
unsigned short RawDataFile::NumberOfChannels() const {
    return std::min<unsigned short>(header_.U16(H::NumberOfChannels), H::Slots);
}

// ---- Data-present bits ------------------------------------------------------------

namespace {
// One bit for each kind of data, all kept in a single 16-bit header word, so the values must stay
// distinct powers of two.
constexpr std::uint16_t MusclesABit = 0x01;
constexpr std::uint16_t MusclesBBit = 0x02;
constexpr std::uint16_t MusclesCBit = 0x04;
constexpr std::uint16_t MusclesDBit = 0x08;
constexpr std::uint16_t TranslationBit = 0x10;
constexpr std::uint16_t RotationBit = 0x20;
constexpr std::uint16_t VibrationBit = 0x40;
constexpr std::uint16_t TScanBit = 0x80;
constexpr std::uint16_t MatScanBit = 0x100;
} // namespace

unsigned short RawDataFile::ChannelsPresent() const {
    return header_.U16(H::ChannelsPresent);
}

// The Enable methods OR their bit into the word and keep the others: 0x01 with the translation bit
// added becomes 0x11. None of them clears a bit, and enabling twice changes nothing.
void RawDataFile::EnableMusclesA() { header_.SetU16(H::ChannelsPresent, ChannelsPresent() | MusclesABit); }
void RawDataFile::EnableMusclesB() { header_.SetU16(H::ChannelsPresent, ChannelsPresent() | MusclesBBit); }
void RawDataFile::EnableMusclesC() { header_.SetU16(H::ChannelsPresent, ChannelsPresent() | MusclesCBit); }
void RawDataFile::EnableMusclesD() { header_.SetU16(H::ChannelsPresent, ChannelsPresent() | MusclesDBit); }
void RawDataFile::EnableTranslationData() { header_.SetU16(H::ChannelsPresent, ChannelsPresent() | TranslationBit); }
void RawDataFile::EnableRotationData() { header_.SetU16(H::ChannelsPresent, ChannelsPresent() | RotationBit); }
void RawDataFile::EnableVibrationData() { header_.SetU16(H::ChannelsPresent, ChannelsPresent() | VibrationBit); }
void RawDataFile::EnableTScanData() { header_.SetU16(H::ChannelsPresent, ChannelsPresent() | TScanBit); }
void RawDataFile::EnableMatScanData() { header_.SetU16(H::ChannelsPresent, ChannelsPresent() | MatScanBit); }

// Each query masks out its own bit; with 0x11 stored, MusclesAData and TranslationData are true
// and the others false.
bool RawDataFile::MusclesAData() const { return (ChannelsPresent() & MusclesABit) != 0; }
bool RawDataFile::MusclesBData() const { return (ChannelsPresent() & MusclesBBit) != 0; }
bool RawDataFile::MusclesCData() const { return (ChannelsPresent() & MusclesCBit) != 0; }
bool RawDataFile::MusclesDData() const { return (ChannelsPresent() & MusclesDBit) != 0; }
bool RawDataFile::TranslationData() const { return (ChannelsPresent() & TranslationBit) != 0; }
bool RawDataFile::RotationData() const { return (ChannelsPresent() & RotationBit) != 0; }
bool RawDataFile::VibrationData() const { return (ChannelsPresent() & VibrationBit) != 0; }
bool RawDataFile::TScanData() const { return (ChannelsPresent() & TScanBit) != 0; }
bool RawDataFile::MatScanData() const { return (ChannelsPresent() & MatScanBit) != 0; }

// ---- Pauses and sections -------------------------------------------------------------

int RawDataFile::NumberOfPauses() const {
    return ClampCount(header_.I32(H::NumberOfPauses), H::MaxPauses);
}

// Appends a frame number to the pause list. A continuous recording takes no pauses, and a full
// table refuses the new one; both cases return false and leave the header as it was.
bool RawDataFile::AddPause(int frame) {
    // The clamped count decides where to write, so a stored count of -5 is treated as 0: the pause
    // goes into the first entry and the count becomes 1.
    const int count = NumberOfPauses();
    if (continuous_ || count >= H::MaxPauses) {
        return false;
    }
    header_.SetI32(H::Pauses + 4 * static_cast<std::size_t>(count), frame);
    header_.SetI32(H::NumberOfPauses, count + 1);
    return true;
}

void RawDataFile::DeleteLastPause() {
    const int count = NumberOfPauses();
    if (count > 0) {
        // The entry is zeroed as well as uncounted, so the unused end of the table holds no old
        // frame number.
        header_.SetI32(H::Pauses + 4 * static_cast<std::size_t>(count - 1), 0);
        header_.SetI32(H::NumberOfPauses, count - 1);
    }
}

void RawDataFile::ClearPauses() {
    header_.SetI32(H::NumberOfPauses, 0);
    // Clears the whole table, not just the counted entries, so leftovers past a damaged count go
    // too.
    for (int i = 0; i < H::MaxPauses; ++i) {
        header_.SetI32(H::Pauses + 4 * static_cast<std::size_t>(i), 0);
    }
}

// Only counted pauses can be read. The 0 for a bad index cannot be told from a pause at frame 0,
// so callers should stay below NumberOfPauses.
int RawDataFile::GetPause(int i) const {
    return InTable(i, NumberOfPauses()) ? header_.I32(H::Pauses + 4 * static_cast<std::size_t>(i)) : 0;
}

// An index outside the table is ignored without notice; the matching getter answers such an index
// with an empty string.
void RawDataFile::SaveSectionHeader(int i, const char* text) {
    if (InTable(i, H::SectionCount)) {
        header_.SetText(H::SectionHeaders + i * H::SectionHeaderField, H::SectionHeaderField,
                        SectionHeaderLength, text);
    }
}

const char* RawDataFile::GetSectionHeader(int i) const {
    return InTable(i, H::SectionCount) ? header_.Text(H::SectionHeaders + i * H::SectionHeaderField) : "";
}

// ---- Position markers -------------------------------------------------------------------

int RawDataFile::GetNumberOfPositionMarkers() const {
    return ClampCount(header_.I32(H::NumberOfPositionMarkers), H::MaxPositionMarkers);
}

// Markers are kept in the order they were saved, without sorting or a check for duplicates. The
// result is false when the table is full.
bool RawDataFile::SavePositionMarker(unsigned int frame) {
    const int count = GetNumberOfPositionMarkers();
    if (count >= H::MaxPositionMarkers) {
        return false;
    }
    header_.SetU32(H::PositionMarkers + 4 * static_cast<std::size_t>(count), frame);
    header_.SetI32(H::NumberOfPositionMarkers, count + 1);
    return true;
}

// Closes the gap by moving later markers down one place: deleting index 1 from 10, 20, 30 leaves
// 10, 30, 0 and a count of 2. Indexes a caller holds for later markers are therefore one too high
// afterwards.
bool RawDataFile::DeletePositionMarker(int i) {
    const int count = GetNumberOfPositionMarkers();
    if (count == 0 || !InTable(i, count)) {
        return false;
    }
    // The shift runs over the whole table, and the condition k + 1 keeps the read of the next
    // entry inside it. The last entry has no successor and is zeroed after the loop.
    for (int k = i; k + 1 < H::MaxPositionMarkers; ++k) {
        header_.SetU32(H::PositionMarkers + 4 * static_cast<std::size_t>(k),
                       header_.U32(H::PositionMarkers + 4 * static_cast<std::size_t>(k + 1)));
    }
    header_.SetU32(H::PositionMarkers + 4 * (H::MaxPositionMarkers - 1), 0);
    header_.SetI32(H::NumberOfPositionMarkers, count - 1);
    return true;
}

// Checked against the table size rather than the count, so an entry past the last marker returns
// whatever the header holds there.
unsigned int RawDataFile::GetPositionMarker(int i) const {
    return InTable(i, H::MaxPositionMarkers) ? header_.U32(H::PositionMarkers + 4 * static_cast<std::size_t>(i)) : 0;
}

// ---- Marked jaw positions ---------------------------------------------------------------------

void RawDataFile::MarkPointAt(std::size_t at, int vertical, int ap, int lateral) {
    // Writes three 32-bit values at steps of 4 bytes from the given offset. The version word is
    // set along with them because GetPointAt uses it to choose between the two layouts.
    header_.SetI32(at, vertical);
    header_.SetI32(at + 4, ap);
    header_.SetI32(at + 8, lateral);
    header_.SetU16(H::VersionWord, H::CurrentVersionWord);
}

void RawDataFile::GetPointAt(std::size_t at, std::size_t oldAt, int& vertical, int& ap, int& lateral) const {
    // Images before version 5 keep the points as 16-bit triples.
    if ((header_.U16(H::VersionWord) & 0xFF) >= 5) {
        vertical = header_.I32(at);
        ap = header_.I32(at + 4);
        lateral = header_.I32(at + 8);
    } else {
        vertical = header_.I16(oldAt);
        ap = header_.I16(oldAt + 2);
        lateral = header_.I16(oldAt + 4);
    }
}

// The four Mark methods differ only in the offset they pass, and each must use the same offset as
// its getter below.
void RawDataFile::MarkUserPoint(int v, int a, int l) { MarkPointAt(H::UserPoint, v, a, l); }
void RawDataFile::MarkUserOpenPoint(int v, int a, int l) { MarkPointAt(H::UserOpenPoint, v, a, l); }
void RawDataFile::MarkUserClosePoint(int v, int a, int l) { MarkPointAt(H::UserClosePoint, v, a, l); }
void RawDataFile::MarkUserForwardPoint(int v, int a, int l) { MarkPointAt(H::UserForwardPoint, v, a, l); }

void RawDataFile::GetUserPoint(int& v, int& a, int& l) const { GetPointAt(H::UserPoint, H::OldUserPoint, v, a, l); }
void RawDataFile::GetUserOpenPoint(int& v, int& a, int& l) const {
    // In the old layout the open, close and forward points follow one another, each three 16-bit
    // values or 6 bytes long, which gives the offsets 0, 6 and 12. The plain user point has an old
    // field of its own.
    GetPointAt(H::UserOpenPoint, H::OldMarkedPoints, v, a, l);
}
void RawDataFile::GetUserClosePoint(int& v, int& a, int& l) const {
    GetPointAt(H::UserClosePoint, H::OldMarkedPoints + 6, v, a, l);
}
void RawDataFile::GetUserForwardPoint(int& v, int& a, int& l) const {
    GetPointAt(H::UserForwardPoint, H::OldMarkedPoints + 12, v, a, l);
}

// The zero has no field of its own: it is kept in the statistics, as the minimum of channel 1 and
// the averages of channels 0 and 3. Setting it thus changes what GetMinimum and GetAverage return
// for those channels, and anything that rewrites these statistics moves the zero. A coordinate
// whose channel is absent is dropped.
void RawDataFile::SetJawtrackerZero(int vertical, int ap, int lateral) {
    const int s1 = SlotOf(1);
    const int s0 = SlotOf(0);
    const int s3 = SlotOf(3);
    if (s1 >= 0) {
        // The minimum field is 16 bits wide and unsigned, so a vertical value comes back unchanged
        // only between 0 and 65535. The two averages keep all 32 bits.
        header_.SetU16(H::Minimum + 2 * static_cast<std::size_t>(s1), static_cast<std::uint16_t>(vertical));
    }
    if (s0 >= 0) {
        header_.SetI32(H::Average + 4 * static_cast<std::size_t>(s0), ap);
    }
    if (s3 >= 0) {
        header_.SetI32(H::Average + 4 * static_cast<std::size_t>(s3), lateral);
    }
}

// Reads the same three fields as SetJawtrackerZero, finding the slots anew because channels can
// sit in any order. A missing channel gives 0 for its coordinate.
void RawDataFile::GetJawtrackerZero(int& vertical, int& ap, int& lateral) const {
    const int s1 = SlotOf(1);
    const int s0 = SlotOf(0);
    const int s3 = SlotOf(3);
    vertical = s1 >= 0 ? header_.U16(H::Minimum + 2 * static_cast<std::size_t>(s1)) : 0;
    ap = s0 >= 0 ? header_.I32(H::Average + 4 * static_cast<std::size_t>(s0)) : 0;
    lateral = s3 >= 0 ? header_.I32(H::Average + 4 * static_cast<std::size_t>(s3)) : 0;
}

void RawDataFile::MarkVerticalPosition(float position) {
    header_.SetF32(H::MarkedVerticalPosition, position);
}

float RawDataFile::GetMarkedVerticalPosition() const {
    return header_.F32(H::MarkedVerticalPosition);
}

// ---- EMG levels and bite-registration labels ------------------------------------------------------

namespace {

// Copies one row of consecutive 4-byte floats out of the header. The offset is not checked here,
// so callers must validate the row index first.
EMGLevelRow ReadRow(const RecordingHeader& header, std::size_t at) {
    EMGLevelRow row{};
    for (std::size_t i = 0; i < row.size(); ++i) {
        row[i] = header.F32(at + 4 * i);
    }
    return row;
}

} // namespace

// Stores one row of levels for a marked position; there are four rows, chosen by type. The
// caller's array must hold count values or a full row, whichever is less. A shorter count leaves
// the rest of the row with its former values.
void RawDataFile::SaveEMGLevels(MarkedPositionType type, float* levels, int count) {
    if (!InTable(type, 4) || levels == nullptr) {
        return;
    }
    // A row takes 4 bytes for each level, so type 2 starts two full rows after the start of the
    // table.
    const std::size_t row = H::EMGLevels + static_cast<std::size_t>(type) * 4 * H::EMGLevelsPerRow;
    const int n = std::clamp(count, 0, H::EMGLevelsPerRow);
    for (int i = 0; i < n; ++i) {
        header_.SetF32(row + 4 * static_cast<std::size_t>(i), levels[i]);
    }
}

// Returns a copy, so later changes to the header do not reach it. A type outside the four rows
// gives a row of zeros.
EMGLevelRow RawDataFile::GetEMGLevels(MarkedPositionType type) const {
    if (!InTable(type, 4)) {
        return {};
    }
    return ReadRow(header_, H::EMGLevels + static_cast<std::size_t>(type) * 4 * H::EMGLevelsPerRow);
}

void RawDataFile::SetBiteRegEMGLabel(int i, const char* label) {
    if (InTable(i, H::BiteRegLabelCount)) {
        header_.SetText(H::BiteRegEMGLabels + i * H::LabelField, H::LabelField, LabelLength, label);
    }
}

const char* RawDataFile::GetBiteRegEMGLabel(int i) const {
    return InTable(i, H::BiteRegLabelCount) ? header_.Text(H::BiteRegEMGLabels + i * H::LabelField) : "";
}

// ---- ZQV markers ---------------------------------------------------------------------------------

namespace {

// Offset of a marker's levels in a table of full-length rows. Neither this nor ZQVPositionAt
// checks n; each caller has to do that.
std::size_t ZQVLevelsAt(int n) {
    return H::ZQVEMGLevels + static_cast<std::size_t>(n) * 4 * H::EMGLevelsPerRow;
}

std::size_t ZQVPositionAt(int n) {
    // A position is three 16-bit values, so marker 2 starts 12 bytes into the table.
    return H::ZQVPositions + static_cast<std::size_t>(n) * 6;
}

} // namespace

short RawDataFile::GetNumZQVPositions() const {
    return static_cast<short>(ClampCount(header_.I16(H::NumberOfZQVMarkers), H::MaxZQVMarkers));
}

// One value count serves all the markers, because the header has a single field for it.
short RawDataFile::GetNumberOfZQVEMGChannels() const {
    return static_cast<short>(ClampCount(header_.I16(H::ZQVEMGValueCount), H::EMGLevelsPerRow));
}

// Writes position and levels at marker n, where either pointer may be null to leave that part of
// the marker alone. A position must hold three values, and levels at least as many as the clamped
// count.
void RawDataFile::SaveZQVEMGPosition(short n, short* position, float* levels, int count) {
    if (!InTable(n, H::MaxZQVMarkers)) {
        return;
    }
    const int values = std::clamp(count, 0, H::EMGLevelsPerRow);
    // Replaces the shared value count even when levels is null, so the latest call decides what
    // GetNumberOfZQVEMGChannels reports.
    header_.SetI16(H::ZQVEMGValueCount, static_cast<std::int16_t>(values));
    const int markers = GetNumZQVPositions();
    if (markers < H::MaxZQVMarkers) {
        header_.SetI16(H::NumberOfZQVMarkers, static_cast<std::int16_t>(markers + 1));
    }
    if (position != nullptr) {
        for (int k = 0; k < 3; ++k) {
            header_.SetI16(ZQVPositionAt(n) + 2 * static_cast<std::size_t>(k), position[k]);
        }
    }
    if (levels != nullptr) {
        for (int i = 0; i < values; ++i) {
            header_.SetF32(ZQVLevelsAt(n) + 4 * static_cast<std::size_t>(i), levels[i]);
        }
    }
}

// Always fills all three values of a non-null array, with zeros if n is outside the table, so the
// caller never reads an unset element.
void RawDataFile::GetZQVEMGPosition(short n, short* position) const {
    if (position == nullptr) {
        return;
    }
    for (int k = 0; k < 3; ++k) {
        position[k] = InTable(n, H::MaxZQVMarkers) ? header_.I16(ZQVPositionAt(n) + 2 * static_cast<std::size_t>(k)) : 0;
    }
}

EMGLevelRow RawDataFile::GetZQVEMGLevels(short n) const {
    return InTable(n, H::MaxZQVMarkers) ? ReadRow(header_, ZQVLevelsAt(n)) : EMGLevelRow{};
}

// Removes a marker and closes the gap. With 4 markers, deleting index 1 moves 2 and 3 down to 1
// and 2, zeroes row 3 and stores a count of 3. A negative argument becomes a very large unsigned
// number and is refused by the range check.
void RawDataFile::DeleteZQVMarker(unsigned int n) {
    const int count = GetNumZQVPositions();
    if (n >= static_cast<unsigned int>(count)) {
        return;
    }
    unsigned char* bytes = header_.Bytes();
    for (int k = static_cast<int>(n); k + 1 < count; ++k) {
        // Position and levels live in separate tables joined only by the index, so both rows must
        // move in the same pass or a marker would take on another one's levels.
        std::memmove(bytes + ZQVPositionAt(k), bytes + ZQVPositionAt(k + 1), 6);
        std::memmove(bytes + ZQVLevelsAt(k), bytes + ZQVLevelsAt(k + 1), 4 * H::EMGLevelsPerRow);
    }
    // The former last row is now a duplicate or the deleted marker itself, so it is cleared before
    // the count drops.
    std::memset(bytes + ZQVPositionAt(count - 1), 0, 6);
    std::memset(bytes + ZQVLevelsAt(count - 1), 0, 4 * H::EMGLevelsPerRow);
    header_.SetI16(H::NumberOfZQVMarkers, static_cast<std::int16_t>(count - 1));
}

// The coordinates are narrowed to 16 bits, so only values from -32768 to 32767 come back
// unchanged, unlike the 32-bit user points.
void RawDataFile::MarkZQVEdgePosition(int vertical, int ap, int lateral) {
    header_.SetI16(H::ZQVEdgePosition, static_cast<std::int16_t>(vertical));
    header_.SetI16(H::ZQVEdgePosition + 2, static_cast<std::int16_t>(ap));
    header_.SetI16(H::ZQVEdgePosition + 4, static_cast<std::int16_t>(lateral));
}

void RawDataFile::GetZQVEdgePosition(int& vertical, int& ap, int& lateral) const {
    vertical = header_.I16(H::ZQVEdgePosition);
    ap = header_.I16(H::ZQVEdgePosition + 2);
    lateral = header_.I16(H::ZQVEdgePosition + 4);
}

float RawDataFile::GetZQVToothWidth() const { return header_.F32(H::ZQVToothWidth); }
void RawDataFile::SetZQVToothWidth(float width) { header_.SetF32(H::ZQVToothWidth, width); }
float RawDataFile::GetZQVGoldenVertical() const { return header_.F32(H::ZQVGoldenVertical); }
void RawDataFile::SetZQVGoldenVertical(float vertical) { header_.SetF32(H::ZQVGoldenVertical, vertical); }
float RawDataFile::GetShimbashiNumber() const { return header_.F32(H::ShimbashiNumber); }
void RawDataFile::SetShimbashiNumber(float number) { header_.SetF32(H::ShimbashiNumber, number); }

// ---- Descriptive fields ---------------------------------------------------------------------------

const char* RawDataFile::Description() const { return header_.Text(H::Description); }
// The text setters pass two sizes, the whole field and the text limit, so a change to a field's
// size in the header layout has to be matched here.
void RawDataFile::Description(const char* text) { header_.SetText(H::Description, H::DescriptionField, 126, text); }
const char* RawDataFile::PatientName() const { return header_.Text(H::PatientName); }
void RawDataFile::PatientName(const char* name) { header_.SetText(H::PatientName, H::NameField, 24, name); }
const char* RawDataFile::DoctorName() const { return header_.Text(H::DoctorName); }
void RawDataFile::DoctorName(const char* name) { header_.SetText(H::DoctorName, H::NameField, 24, name); }
const char* RawDataFile::PatientId() const { return header_.Text(H::PatientId); }
void RawDataFile::PatientId(const char* id) { header_.SetText(H::PatientId, H::PatientIdField, 8, id); }

// Writes a copy with a number in place of the name and an empty ID. The header itself is altered
// for the time of the save and then restored, so nothing else should read or change these fields
// meanwhile. The doctor's name, the date and the description are written as they are.
bool RawDataFile::SaveAnonymised(std::ostream& out, int number) {
    // Held as strings of their own, since the setters below overwrite the very fields the getters
    // read.
    const std::string name = PatientName();
    const std::string id = PatientId();
    // Setting a text clears its whole field, so no character of the former
    // name or ID survives in the copy.
    PatientName(std::to_string(number).c_str());
    PatientId("");
    // The result is kept rather than returned at once, so the name and ID are put back after a
    // failed save too.
    const bool saved = save(out);
    PatientName(name.c_str());
    PatientId(id.c_str());
    return saved;
}
const char* RawDataFile::Date() const { return header_.Text(H::Date); }
void RawDataFile::Date(const char* date) { header_.SetText(H::Date, H::DateField, 10, date); }
const char* RawDataFile::BolusType() const { return header_.Text(H::BolusType); }
void RawDataFile::BolusType(char* type) { header_.SetText(H::BolusType, H::BolusTypeField, 10, type); }
short RawDataFile::ChewingSide() const { return header_.I16(H::ChewingSide); }
void RawDataFile::ChewingSide(short side) { header_.SetI16(H::ChewingSide, side); }

void RawDataFile::GetTime(FILETIME& time) const {
    // Images of version 2 and below carry no start time.
    if ((header_.U16(H::VersionWord) & 0xFF) <= 2) {
        time.dwLowDateTime = 0;
        time.dwHighDateTime = 0;
        return;
    }
    // The 64-bit time is stored as two 32-bit halves, low half first; SetTime writes them in the
    // same order.
    time.dwLowDateTime = header_.U32(H::StartTime);
    time.dwHighDateTime = header_.U32(H::StartTime + 4);
}

void RawDataFile::SetTime(FILETIME& time) {
    header_.SetU32(H::StartTime, time.dwLowDateTime);
    header_.SetU32(H::StartTime + 4, time.dwHighDateTime);
}

// From here to EGNFunction, each getter and setter pair uses the same width and sign for its
// field. A change to one side alone would misread stored values, and no range is checked.
unsigned short RawDataFile::Metronome() const { return header_.U16(H::Metronome); }
void RawDataFile::Metronome(unsigned short value) { header_.SetU16(H::Metronome, value); }
short RawDataFile::TraceType() const { return header_.I16(H::TraceType); }
void RawDataFile::TraceType(short type) { header_.SetI16(H::TraceType, type); }
short RawDataFile::QuickScan() const { return header_.I16(H::QuickScan); }
void RawDataFile::QuickScan(short flag) { header_.SetI16(H::QuickScan, flag); }
unsigned short RawDataFile::SampleRate() const { return header_.U16(H::SampleRate); }
void RawDataFile::SampleRate(unsigned short rate) { header_.SetU16(H::SampleRate, rate); }
// Stored apart from the sample rate: setting either one does not update the other.
unsigned int RawDataFile::SamplePeriod() const { return header_.U32(H::SamplePeriod); }
void RawDataFile::SamplePeriod(unsigned int milliseconds) { header_.SetU32(H::SamplePeriod, milliseconds); }
short RawDataFile::LateralDeflection() const { return header_.I16(H::LateralDeflection); }
void RawDataFile::LateralDeflection(short value) { header_.SetI16(H::LateralDeflection, value); }
unsigned short RawDataFile::MaximumOpening() const { return header_.U16(H::MaximumOpening); }
void RawDataFile::MaximumOpening(unsigned short value) { header_.SetU16(H::MaximumOpening, value); }
int RawDataFile::LeftExcursion() const { return header_.I32(H::LeftExcursion); }
void RawDataFile::LeftExcursion(int value) { header_.SetI32(H::LeftExcursion, value); }
int RawDataFile::RightExcursion() const { return header_.I32(H::RightExcursion); }
void RawDataFile::RightExcursion(int value) { header_.SetI32(H::RightExcursion, value); }
int RawDataFile::Protrusion() const { return header_.I32(H::Protrusion); }
void RawDataFile::Protrusion(int value) { header_.SetI32(H::Protrusion, value); }
int RawDataFile::ProtrusionDirection() const { return header_.I32(H::ProtrusionDirection); }
void RawDataFile::ProtrusionDirection(int value) { header_.SetI32(H::ProtrusionDirection, value); }
EMGFunctionType RawDataFile::EMGFunction() const { return header_.U16(H::EMGFunction); }
void RawDataFile::EMGFunction(EMGFunctionType function) { header_.SetU16(H::EMGFunction, function); }
EGNFunctionType RawDataFile::EGNFunction() const { return header_.U16(H::EGNFunction); }
void RawDataFile::EGNFunction(EGNFunctionType function) { header_.SetU16(H::EGNFunction, function); }
void RawDataFile::SetEGNType(EGNType type) { header_.SetU16(H::EGNType, type); }

// ---- Stored jaw-tracking results -------------------------------------------------------------------

namespace {

// Copies three consecutive floats into the caller's array, which must have room for all of them. A
// null pointer is ignored.
void ReadTriple(const RecordingHeader& header, std::size_t at, float* position) {
    if (position == nullptr) {
        return;
    }
    for (std::size_t k = 0; k < 3; ++k) {
        position[k] = header.F32(at + 4 * k);
    }
}

} // namespace

// The flags among these results are 16-bit words, and any value other than zero counts as true.
// The getters only report what the header holds; they calculate nothing, so this flag should be
// consulted before the results are used.
bool RawDataFile::EGNMeasurementsCalculated() const { return header_.U16(H::EGNMeasurementsCalculated) != 0; }
unsigned char RawDataFile::RestingEGN() const { return header_.U8(H::RestingEGN); }
float RawDataFile::MaxOpeningVelocity() const { return header_.F32(H::MaxOpeningVelocity); }
float RawDataFile::MaxClosingVelocity() const { return header_.F32(H::MaxClosingVelocity); }
bool RawDataFile::TENSPulsePresent() const { return header_.U16(H::TENSPulsePresent) != 0; }
void RawDataFile::GetPulsePosition(float* p) const { ReadTriple(header_, H::PulsePosition, p); }
void RawDataFile::GetRestPosition(float* p) const { ReadTriple(header_, H::RestPosition, p); }
void RawDataFile::GetTapPosition(float* p) const { ReadTriple(header_, H::TapPosition, p); }
bool RawDataFile::ProtrusionPresent() const { return header_.U16(H::ProtrusionPresent) != 0; }
unsigned int RawDataFile::ProtrusionOffset() const { return header_.U32(H::ProtrusionOffset); }
float RawDataFile::ProtrusionLength() const { return header_.F32(H::ProtrusionLength); }
float RawDataFile::PulseTapFrontalAngle() const { return header_.F32(H::PulseTapFrontalAngle); }
float RawDataFile::PulseTapSagittalAngle() const { return header_.F32(H::PulseTapSagittalAngle); }
float RawDataFile::RestTapAPDistance() const { return header_.F32(H::RestTapAPDistance); }
float RawDataFile::MinimumFrontalRotation() const { return header_.F32(H::MinimumFrontalRotation); }
float RawDataFile::MaximumFrontalRotation() const { return header_.F32(H::MaximumFrontalRotation); }
float RawDataFile::MinimumHorizontalRotation() const { return header_.F32(H::MinimumHorizontalRotation); }
float RawDataFile::MaximumHorizontalRotation() const { return header_.F32(H::MaximumHorizontalRotation); }
float RawDataFile::MinimumSagittalRotation() const { return header_.F32(H::MinimumSagittalRotation); }
float RawDataFile::MaximumSagittalRotation() const { return header_.F32(H::MaximumSagittalRotation); }
float RawDataFile::MaximumSlant() const { return header_.F32(H::MaximumSlant); }
void RawDataFile::GetMaxOpenPosition(float* p) const { ReadTriple(header_, H::MaxOpenPosition, p); }
float RawDataFile::LateralToLeft() const { return header_.F32(H::LateralToLeft); }
float RawDataFile::LateralToRight() const { return header_.F32(H::LateralToRight); }
// These float triples are separate fields from the integer points written by the MarkUser methods,
// so marking a point does not by itself change them.
void RawDataFile::GetMarkedTargetPosition(float* p) const { ReadTriple(header_, H::MarkedTargetPosition, p); }
void RawDataFile::GetMarkedOpenPosition(float* p) const { ReadTriple(header_, H::MarkedOpenPosition, p); }
void RawDataFile::GetMarkedClosePosition(float* p) const { ReadTriple(header_, H::MarkedClosePosition, p); }
void RawDataFile::GetMarkedForwardPosition(float* p) const { ReadTriple(header_, H::MarkedForwardPosition, p); }

// ---- Stored statistics -------------------------------------------------------------------------------

unsigned short RawDataFile::GetMinimum(int number) const {
    const int slot = SlotOf(number);
    return slot < 0 ? 0 : header_.U16(H::Minimum + 2 * static_cast<std::size_t>(slot));
}

unsigned short RawDataFile::GetMaximum(int number) const {
    const int slot = SlotOf(number);
    return slot < 0 ? 0 : header_.U16(H::Maximum + 2 * static_cast<std::size_t>(slot));
}

unsigned short RawDataFile::GetAverage(int number) const {
    const int slot = SlotOf(number);
    // The average is stored in 32 bits but returned in 16: 70000 would come back as 4464.
    // GetJawtrackerZero reads the same field at its full width.
    return slot < 0 ? 0 : static_cast<unsigned short>(header_.I32(H::Average + 4 * static_cast<std::size_t>(slot)));
}

// Clears the averages of channels 4 to 11 only. The averages of channels 0 and 3 hold part of the
// jaw-tracker zero and must stay untouched.
void RawDataFile::ZeroEMGAverages() {
    const int channels = NumberOfChannels();
    for (int slot = 0; slot < channels; ++slot) {
        const int number = GetChannelNumber(slot);
        if (number >= 4 && number <= 11) {
            header_.SetI32(H::Average + 4 * static_cast<std::size_t>(slot), 0);
        }
    }
}

// ---- Muscle labels ---------------------------------------------------------------------------------------

namespace {

std::string UpperCase(const char* text) {
    std::string upper(text);
    for (char& c : upper) {
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char above 127 can have.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

} // namespace

// True only for channels 4 to 11 whose whole label is one of the four names, in either case. So
// "ta-r" matches, while a label with a trailing space or any other addition does not.
bool RawDataFile::IsElevatorMuscle(int number) const {
    if (number < 4 || number > 11) {
        return false;
    }
    const int slot = SlotOf(number);
    if (slot < 0) {
        return false;
    }
    const std::string label = UpperCase(ChannelLabel(slot));
    return label == "TA-R" || label == "TA-L" || label == "MM-R" || label == "MM-L";
}

// Side 1 looks for "-L" in the label and every other value for "-R", so a label "MM-L" is on the
// working side for 1 and not for 2. The channel range is not limited here; an absent channel or a
// label with neither mark gives false.
bool RawDataFile::IsWorkingSide(int number, short side) const {
    const int slot = SlotOf(number);
    if (slot < 0) {
        return false;
    }
    const std::string label = UpperCase(ChannelLabel(slot));
    return label.find(side == 1 ? "-L" : "-R") != std::string::npos;
}

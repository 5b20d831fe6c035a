/*
 * Keeps the vibration windows marked in a joint-sound recording, together with tooth contacts and
 * masks, and turns them into the left and right figures of the summary table. A window is checked
 * for clipped signals, handed to the marker list, measured and then averaged with the others; the
 * user can refuse it at several points along the way. The table's spectral figures are measured on
 * the averaged spectra, which are dropped and rebuilt as windows change. Adding or removing a mask
 * marks the overlapping windows afresh, so they pass through the same checks and questions again.
 */
#include "views/jva/JVASummaryDocument.h"

#include "views/jva/JVAViewModule.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

using clydocvw::LoadAppString;

// ---------------------------------------------------------------------------
// Markers

TJVARecord::TJVARecord(unsigned start, unsigned length, short number)
    : TDataMarker(start, length, number) {}

TJVARecord::~TJVARecord() = default;

// The record keeps ownership of the spectrum. A side that is neither left nor right gives null, as
// does a side whose spectrum has not been set.
FFT_Results* TJVARecord::GetSpectrum(int side) const {
    return side == JVALeftSide    ? LeftSpectrum.get()
           : side == JVARightSide ? RightSpectrum.get()
                                  : nullptr;
}

// Takes ownership in every case: a spectrum for an unknown side is deleted at once, so the caller
// must not use or free the pointer afterwards except through the record.
void TJVARecord::SetSpectrum(int side, FFT_Results* spectrum) {
    if (side == JVALeftSide)
        LeftSpectrum.reset(spectrum);
    else if (side == JVARightSide)
        RightSpectrum.reset(spectrum);
    else
        delete spectrum;
}

bool TJVARecord::IsLimited(int side) const {
    return side == JVALeftSide ? LeftLimited : side == JVARightSide && RightLimited;
}

void TJVARecord::SetLimited(int side, bool limited) {
    if (side == JVALeftSide)
        LeftLimited = limited;
    else if (side == JVARightSide)
        RightLimited = limited;
}

// An unknown side gives kNoOnset, the same answer as a side without an onset.
int TJVARecord::GetOnset(int side) const {
    return side == JVALeftSide ? LeftOnset : side == JVARightSide ? RightOnset : kNoOnset;
}

void TJVARecord::SetOnset(int side, int sample) {
    if (side == JVALeftSide)
        LeftOnset = sample;
    else if (side == JVARightSide)
        RightOnset = sample;
}

// Side and index are both checked before the array is read, so a bad request gives 0.0. That
// cannot be told from a measured zero.
double TJVARecord::GetValue(int side, int index) const {
    if ((side != JVALeftSide && side != JVARightSide) || index < 0 || index >= JVAValueCount)
        return 0.0;
    return Values(side)[index];
}

TJVANoiseRecord::TJVANoiseRecord(unsigned start, unsigned length) : TJVARecord(start, length, 0) {
    Label = "N";
}

TJVANoiseRecord::~TJVANoiseRecord() = default;

TToothContactMarker::TToothContactMarker(unsigned start, unsigned length, short number)
    : TDataMarker(start, length, number) {
    Label = "TC";
    Color = GetGridColor();
}

TToothContactMarker::TToothContactMarker(const TToothContactMarker& other) : TDataMarker(other) {
    Label = other.Label;
    Color = other.Color;
}

// Assigns field by field. Erasing from the middle of the tooth contact list moves the later
// contacts down by assignment, so a field left out here would stay with the wrong contact.
TToothContactMarker& TToothContactMarker::operator=(const TToothContactMarker& other) {
    Label = other.Label;
    Start = other.Start;
    Length = other.Length;
    MarkerNumber = other.MarkerNumber;
    Color = other.Color;
    return *this;
}

TToothContactMarker::~TToothContactMarker() = default;

// The base starts with number 0 and the real number is then set through Number, so whatever that
// call does beyond storing the value also happens for a new mask.
TDataMask::TDataMask(unsigned start, unsigned length, short number)
    : TDataMarker(start, length, 0) {
    Number(number);
}

TDataMask::~TDataMask() = default;

// ---------------------------------------------------------------------------
// Construction

namespace {

constexpr const char* kPropertyName = "JVA Summary";

// Strings of the main program's table.
constexpr UINT IDS_JVA_SUMMARY = 1083;
constexpr UINT IDS_LIMITED_VIBRATION = 1154;
constexpr UINT IDS_WARNING = 1155;
constexpr UINT IDS_LIMITED_JAW_TRACKER = 1156;
constexpr UINT IDS_USE_ENTERED_SLANT = 1183;
constexpr UINT IDS_TOTAL_INTEGRAL = 5029;
constexpr UINT IDS_LOW_INTEGRAL = 5030;
constexpr UINT IDS_HIGH_INTEGRAL = 5031;
constexpr UINT IDS_RATIO = 5032;
constexpr UINT IDS_PEAK_AMPLITUDE = 5033;
constexpr UINT IDS_PEAK_FREQUENCY = 5034;
constexpr UINT IDS_MEDIAN_FREQUENCY = 5035;
constexpr UINT IDS_DISTANCE_TO_CO = 5036;
constexpr UINT IDS_MAX_OPENING = 5041;
constexpr UINT IDS_LATERAL_DEFLECTION = 5042;
constexpr UINT IDS_VELOCITY = 5047;
constexpr UINT IDS_ESTIMATED_VELOCITY = 5048;
constexpr UINT IDS_PROTRUSION = 5094;
constexpr UINT IDS_EXCURSIONS = 5095;

// The label buffer of the summary table holds 40 characters.
constexpr std::size_t kLabelSize = 40;

// A modal question owned by the focus window, after a question beep.
int Ask(const std::string& text, const std::string& caption, UINT type) {
    MessageBeep(MB_ICONQUESTION);
    return MessageBox(GetFocus(), text.c_str(), caption.c_str(), type);
}

// Serves formats with one or two integers: a surplus argument is ignored by snprintf, so b may be
// left out for a format that uses one. Results are cut at 255 characters.
std::string FormatInt(const std::string& format, int a, int b = 0) {
    char text[256];
    std::snprintf(text, sizeof text, format.c_str(), a, b);
    return text;
}

std::string FormatTexts(const std::string& format, const std::string& a, const std::string& b) {
    char text[512];
    std::snprintf(text, sizeof text, format.c_str(), a.c_str(), b.c_str());
    return text;
}

// Cuts the text to 39 characters, which leaves room for the terminating zero in a 40-character
// buffer.
std::string Label(UINT id) {
    std::string text = LoadAppString(id);
    if (text.size() >= kLabelSize)
        text.resize(kLabelSize - 1);
    return text;
}

} // namespace

// Without a recording the constructor stops early and the label list stays empty. Otherwise the
// cutoff frequency has to be set before BuildLabels, which prints it into three of the labels.
TJVASummaryDocument::TJVASummaryDocument(OWL::TDocument* parent) : TSummaryDocument(parent) {
    Masks.reserve(16);
    RawDataFile* data = GetData();
    if (!data)
        return;
    AnalysisType = "JVA";
    CalculateOnsetThreshold();
    CutoffFrequency = GetJVACutoffFrequency();
    UpperFrequency = 500;
    if (data->ChannelPresent(1)) {
        // The position found from channel 1's maximum is used for the opening and, outside a quick
        // scan, for the lateral deflection too, so both values belong to the same moment.
        const unsigned fMax = data->GetOffset(1, data->GetMaximum(1));
        MaxOpening = data->GetSlant(fMax);
        if (data->QuickScan() != 0) {
            LateralDeflection = data->LateralDeflection();
        } else {
            LateralDeflection = data->GetEGNChannelValue(3, fMax);
            // The comparison uses the measured opening rounded to a whole number, halves upwards.
            // With 45 entered, a measured 44.6 rounds to 45 and raises no question, and MaxOpening
            // stays 44.6; a measured 44.2 rounds to 44 and the user is asked.
            const int measured = static_cast<int>(std::floor(MaxOpening + 0.5));
            const int entered = data->MaximumOpening();
            if (measured < entered &&
                Ask(FormatInt(LoadAppString(IDS_USE_ENTERED_SLANT), entered, measured),
                    LoadAppString(IDS_JVA_SUMMARY), MB_YESNO | MB_ICONQUESTION) == IDYES)
                MaxOpening = entered;
        }
    }
    BuildLabels();
}

TJVASummaryDocument::~TJVASummaryDocument() = default;

// The first eleven labels are always present and keep their positions. The excursion and
// protrusion rows follow only when the recording holds values of 0 or more, so protrusion is at
// index 11 or 12 depending on the row before it. Formatted labels are cut a second time because
// the inserted numbers can lengthen them.
void TJVASummaryDocument::BuildLabels() {
    Labels.clear();
    Labels.push_back(Label(IDS_TOTAL_INTEGRAL));
    Labels.push_back(Label(IDS_MAX_OPENING));
    Labels.push_back(FormatInt(Label(IDS_LOW_INTEGRAL), CutoffFrequency).substr(0, kLabelSize - 1));
    Labels.push_back(
        FormatInt(Label(IDS_HIGH_INTEGRAL), CutoffFrequency).substr(0, kLabelSize - 1));
    Labels.push_back(
        FormatInt(Label(IDS_RATIO), CutoffFrequency, CutoffFrequency).substr(0, kLabelSize - 1));
    Labels.push_back(Label(IDS_PEAK_AMPLITUDE));
    Labels.push_back(Label(IDS_PEAK_FREQUENCY));
    Labels.push_back(Label(IDS_MEDIAN_FREQUENCY));
    RawDataFile* data = GetData();
    Labels.push_back(Label(data && data->QuickScan() != 0 ? IDS_ESTIMATED_VELOCITY : IDS_VELOCITY));
    Labels.push_back(Label(IDS_DISTANCE_TO_CO));
    Labels.push_back(Label(IDS_LATERAL_DEFLECTION));
    if (data && (data->LeftExcursion() >= 0 || data->RightExcursion() >= 0))
        Labels.push_back(Label(IDS_EXCURSIONS));
    if (data && data->Protrusion() >= 0)
        Labels.push_back(Label(IDS_PROTRUSION));
}

// Null when there is no data document or when it is of another type, so callers have to test the
// result.
TDataDocument* TJVASummaryDocument::GetTraceDocument() const {
    return dynamic_cast<TDataDocument*>(DataDocument);
}

// The pointer refers to the stored string and is valid only until BuildLabels fills the list
// again.
const char* TJVASummaryDocument::GetLabel(short index) const {
    return index >= 0 && index < NumberOfLabels() ? Labels[static_cast<std::size_t>(index)].c_str()
                                                  : nullptr;
}

// A classification for an unknown side is not stored and is destroyed when the call returns.
void TJVASummaryDocument::SetClassification(
    int side, std::unique_ptr<TJVAAutoClassification> classification) {
    if (side == JVALeftSide)
        LeftClassification = std::move(classification);
    else if (side == JVARightSide)
        RightClassification = std::move(classification);
}

// Flags set here last until the next change of the windows, when UpdateLimitedFlags derives them
// again from the records.
void TJVASummaryDocument::SetLimitedFlags(bool left, bool right) {
    LeftLimitedFlag = left;
    RightLimitedFlag = right;
}

// A negative count becomes 0. The frequency range is brought up to date straight away because it
// has to follow the bin count.
void TJVASummaryDocument::SetNumberOfBins(short bins) {
    NumberOfBins = std::max<int>(0, bins);
    UpdateFrequencyRange();
}

// Returns the averaged figure, or 0.0 for a bad side or index. For the onset distance a value of
// -1 means that none of the windows had an onset on that side.
double TJVASummaryDocument::GetMeasurement(int side, short index) const {
    if (index < 0 || index >= JVAValueCount)
        return 0.0;
    if (side == JVALeftSide)
        return LeftValues[index];
    if (side == JVARightSide)
        return RightValues[index];
    return 0.0;
}

FFT_Results* TJVASummaryDocument::GetAverage(int side) const {
    return side == JVALeftSide    ? LeftAverage.get()
           : side == JVARightSide ? RightAverage.get()
                                  : nullptr;
}

double TJVASummaryDocument::LastToothContactPercentage(int side) const {
    return side == JVALeftSide || side == JVARightSide ? ToothContactPercent[side] : 0.0;
}

// ---------------------------------------------------------------------------
// Document operations

bool TJVASummaryDocument::Close() {
    return TSummaryDocument::Close();
}

bool TJVASummaryDocument::CanClose() {
    return TSummaryDocument::CanClose();
}

// Matches only this document's own property; null or any other name gives 0, meaning not found.
int TJVASummaryDocument::FindProperty(const char* name) {
    return name && std::strcmp(name, kPropertyName) == 0 ? kJVASummaryProperty : 0;
}

int TJVASummaryDocument::PropertyFlags(int index) {
    return index == kJVASummaryProperty ? 1 : TSummaryDocument::PropertyFlags(index);
}

const char* TJVASummaryDocument::PropertyName(int index) {
    return index == kJVASummaryProperty ? kPropertyName : TSummaryDocument::PropertyName(index);
}

void TJVASummaryDocument::NotifyTraceViews(int event, LPARAM item) {
    if (DataDocument)
        DataDocument->NotifyViews(event, item);
}

// CalculateAverages creates the averages only when they are absent and adds into whatever is
// there. Dropping them first makes it start from new spectra with the current number of bins.
void TJVASummaryDocument::DropAverages() {
    LeftAverage.reset();
    RightAverage.reset();
}

// Null when the marker at this index is not a vibration window.
TJVARecord* TJVASummaryDocument::GetRecord(short index) const {
    return dynamic_cast<TJVARecord*>(GetMark(index));
}

// ---------------------------------------------------------------------------
// Vibration windows

bool TJVASummaryDocument::Mark(unsigned start, unsigned length) {
    return MarkWindow(start, length) != nullptr;
}

// Returns the new record, owned by the marker list, or null when the window was refused by a
// check, by the list or by the user. Refusals before the record enters the list leave the
// measurements alone; later ones take it out again through UnMark.
TJVARecord* TJVASummaryDocument::MarkWindow(unsigned start, unsigned length) {
    RawDataFile* data = GetData();
    if (!CanMeasure(start, length)) {
        MessageBeep(MB_ICONERROR);
        MessageBox(GetFocus(),
                   "This window cannot be analyzed: it must lie inside the recording and be "
                   "a power of two samples long (at least 2).",
                   LoadAppString(IDS_WARNING).c_str(), MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    auto record = std::make_unique<TJVARecord>(start, length, 0);

    // A clipped vibration signal.
    const bool leftClipped = data->CheckForLimiting(kJVALeftChannel, 2, 2, start, length);
    const bool rightClipped = data->CheckForLimiting(kJVARightChannel, 2, 2, start, length);
    if (leftClipped || rightClipped) {
        if (Ask(LoadAppString(IDS_LIMITED_VIBRATION), LoadAppString(IDS_WARNING),
                MB_YESNO | MB_ICONINFORMATION) != IDYES)
            return nullptr;
        // The flags are stored in the record itself, so that UpdateLimitedFlags can work out the
        // document's flags again after any window is removed.
        record->SetLimited(JVALeftSide, leftClipped);
        record->SetLimited(JVARightSide, rightClipped);
    }

    // A jaw tracker at the end of its range in the window's middle frame.
    if (data->TranslationData()) {
        // Samples are stored frame by frame with the channels interleaved. For start 1000 and
        // length 1024 the middle frame is 1512; with 8 channels, slot 2 is found at 1512 x 8 + 2 =
        // 12098.
        const unsigned middle = start + length / 2;
        const unsigned top = data->MaximumValue();
        bool railed = false;
        for (int channel : {1, 0, 3}) {
            // Slot 255 stands for a channel that the recording does not hold; using it as an index
            // would read a sample of some other frame.
            const int slot = data->GetChannelOrder(channel);
            if (slot == 255)
                continue;
            const unsigned sample =
                (*data)[middle * data->NumberOfChannels() + static_cast<unsigned>(slot)];
            railed = railed || sample == 0 || sample == top;
        }
        if (railed) {
            if (Ask(LoadAppString(IDS_LIMITED_JAW_TRACKER), LoadAppString(IDS_WARNING),
                    MB_YESNO | MB_ICONINFORMATION) != IDYES)
                return nullptr;
            // The tracker describes the jaw and not one joint, so both sides are flagged, even if
            // only one vibration channel was clipped.
            record->SetLimited(JVALeftSide, true);
            record->SetLimited(JVARightSide, true);
        }
    }

    // If the list refuses the record, the unique_ptr still owns it and frees it on return.
    // Ownership is given up only after the list has accepted it.
    if (!TSummaryDocument::Mark(record.get()))
        return nullptr;
    TJVARecord* result = record.release(); // the marker list owns it now

    // The old averages go before the bin count changes, since the new ones are sized from it: a
    // window of 1024 samples gives 512 bins. The range is updated before the record is measured,
    // and the latest window decides the bin count for the whole document.
    DropAverages();
    NumberOfBins = static_cast<int>(length / 2);
    UpdateFrequencyRange();
    MeasureRecord(*result);

    // A likely tooth contact.
    std::string warning;
    // The percentages are those of the last measurement, so this must follow MeasureRecord. The
    // question appears only when the warning applies; any answer but Yes removes the window.
    if (ToothContactWarning(LastToothContactPercentage(JVALeftSide),
                            LastToothContactPercentage(JVARightSide), warning) &&
        Ask(warning, clyjvavw::Module().LoadString(clyjvavw::IDS_TOOTH_CONTACT_WARNING),
            MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
        // The record must not be touched once it has been unmarked. Clearing the pointer makes the
        // overlap and mirror checks below skip it and makes the method return null.
        UnMark(result);
        result = nullptr;
    }

    // A declared tooth contact under the window.
    if (result && OverlapsToothContact(result)) {
        if (Ask(clyjvavw::Module().LoadString(clyjvavw::IDS_TOOTH_CONTACT_OVERLAP),
                clyjvavw::Module().LoadString(clyjvavw::IDS_TOOTH_CONTACT_WARNING),
                MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
            UnMark(result);
            result = nullptr;
        }
    }

    CalculateAverages();

    // Onsets less than 10 ms apart: possibly one joint's vibration heard in
    // the other. The sweep view asks and sets the mirror state; without an
    // answer the window is not kept.
    if (result && MirrorQuery() && MirrorVibration == JVAMirrorUndetermined) {
        const int l = result->GetOnset(JVALeftSide);
        const int r = result->GetOnset(JVARightSide);
        // Whole-number arithmetic: at 2000 samples per second 10 ms are 20 samples. Onsets at 300
        // and 312 then raise the question, while 300 and 320 do not, because the gap must be
        // smaller than the limit. A negative onset on either side means there is nothing to
        // compare.
        const int apart = static_cast<int>(data->SampleRate()) * 10 / 1000;
        if (l >= 0 && r >= 0 && std::abs(l - r) < apart) {
            // The state is read again right after this call, so a view has to set its answer
            // before it returns from the notification.
            NotifyTraceViews(kMirrorQuestion, reinterpret_cast<LPARAM>(result));
            if (MirrorVibration == JVAMirrorUndetermined) {
                UnMark(result);
                result = nullptr;
            }
        }
    }

    UpdateLimitedFlags();
    SetNarrativeText(std::string());
    SetDirty(true);
    return result;
}

// Warns when either side lies strictly above 70 percent; otherwise the text is left as it was.
// Percentages are rounded and shown as at least 5: left 82.5 and right 2 appear as 83% and 5%,
// while exactly 70 on both sides gives no warning.
bool TJVASummaryDocument::ToothContactWarning(double left, double right, std::string& text) {
    if (!(left > 70.0 || right > 70.0))
        return false;
    auto percent = [](double p) {
        return FormatInt("%d%%", std::max(5, static_cast<int>(std::floor(p + 0.5))));
    };
    text = FormatTexts(clyjvavw::Module().LoadString(clyjvavw::IDS_TOOTH_CONTACT_PROBABILITY),
                       percent(left), percent(right));
    return true;
}

// Takes the same path as MarkWindow but asks nothing: limiting is recorded without a question, and
// a window that cannot be measured gives null without a message. The narrative text and the dirty
// flag are left alone, so a restored analysis does not count as changed.
TJVARecord* TJVASummaryDocument::RestoreMark(unsigned start, unsigned length) {
    RawDataFile* data = GetData();
    if (!CanMeasure(start, length))
        return nullptr;
    auto record = std::make_unique<TJVARecord>(start, length, 0);
    record->SetLimited(JVALeftSide, data->CheckForLimiting(kJVALeftChannel, 2, 2, start, length));
    record->SetLimited(JVARightSide, data->CheckForLimiting(kJVARightChannel, 2, 2, start, length));
    if (!TSummaryDocument::Mark(record.get()))
        return nullptr;
    TJVARecord* result = record.release();
    DropAverages();
    NumberOfBins = static_cast<int>(length / 2);
    UpdateFrequencyRange();
    MeasureRecord(*result);
    CalculateAverages();
    UpdateLimitedFlags();
    return result;
}

// The marker leaves the list first, so the averages and flags are worked out from the remaining
// windows only. When none remain, the mirror answer is forgotten and the document no longer counts
// as changed.
void TJVASummaryDocument::UnMark(TDataMarker* marker) {
    TSummaryDocument::UnMark(marker);
    DropAverages();
    CalculateAverages();
    UpdateLimitedFlags();
    SetNarrativeText(std::string());
    if (NumberOfMarks() == 0) {
        MirrorVibration = JVAMirrorUndetermined;
        SetDirty(false);
    }
}

// Masks and the noise record go together with the windows; the list of tooth contacts is not
// touched here. CalculateAverages runs on the emptied list to set the table's values back to zero.
void TJVASummaryDocument::UnMarkAll() {
    Masks.clear();
    TSummaryDocument::UnMarkAll();
    Noise.reset();
    DropAverages();
    LeftLimitedFlag = false;
    RightLimitedFlag = false;
    MirrorVibration = JVAMirrorUndetermined;
    CalculateAverages();
    SetDirty(false);
}

// Starts from false and looks at every record, because a flag that several windows share may only
// be cleared when the last of them is gone.
void TJVASummaryDocument::UpdateLimitedFlags() {
    bool left = false;
    bool right = false;
    for (const auto& marker : Markers) {
        if (const auto* record = dynamic_cast<const TJVARecord*>(marker.get())) {
            left = left || record->IsLimited(JVALeftSide);
            right = right || record->IsLimited(JVARightSide);
        }
    }
    LeftLimitedFlag = left;
    RightLimitedFlag = right;
}

// Onset figures are averaged over the windows that have an onset, spectra over all windows. With
// onset distances 4, -1 and 6 the average distance is (4 + 6) / 2 = 5, while the summed spectra
// are divided by 3. The spectral figures are then measured on the averaged spectrum and are not
// means of the single windows' figures.
void TJVASummaryDocument::CalculateAverages() {
    if (!LeftAverage)
        LeftAverage = std::make_unique<FFT_Results>(NumberOfBins);
    if (!RightAverage)
        RightAverage = std::make_unique<FFT_Results>(NumberOfBins);
    std::fill(std::begin(LeftValues), std::end(LeftValues), 0.0);
    std::fill(std::begin(RightValues), std::end(RightValues), 0.0);

    // These arrays are indexed directly by side, so the left side must be 0 and the right side 1,
    // in the same order as in the averages and values arrays below.
    double sum7[2] = {};
    double sum8[2] = {};
    int onsets[2] = {};
    int count = 0;
    FFT_Results* averages[2] = {LeftAverage.get(), RightAverage.get()};
    for (const auto& marker : Markers) {
        const auto* record = dynamic_cast<const TJVARecord*>(marker.get());
        if (!record)
            continue;
        for (int side : {JVALeftSide, JVARightSide}) {
            const double* v = record->Values(side);
            // A negative distance marks a window without an onset; adding its -1 would pull the
            // mean down.
            if (v[JVAOnsetDistance] >= 0.0) {
                sum7[side] += v[JVAOnsetDistance];
                sum8[side] += v[JVAOnsetVelocity];
                ++onsets[side];
            }
            // Spectra of windows of another length add only their common bins.
            if (const FFT_Results* spectrum = record->GetSpectrum(side)) {
                const int bins = std::min(spectrum->Count(), averages[side]->Count());
                for (int i = 0; i < bins; ++i)
                    (*averages[side])[i] += (*spectrum)[i];
            }
        }
        ++count;
    }
    // With no windows the values stay at zero and the views are not notified from here; callers
    // that need a redraw have to notify them themselves.
    if (count == 0)
        return;
    if (count > 1) {
        // The divisor is the number of windows, also for bins that a shorter spectrum did not
        // reach. With 512 average bins and two windows of 512 and 256 bins, bins 256 to 511 hold
        // half of the longer window's values.
        const double factor = 1.0 / count;
        for (FFT_Results* average : averages)
            for (int i = 0; i < average->Count(); ++i)
                (*average)[i] *= factor;
    }
    double* values[2] = {LeftValues, RightValues};
    for (int side : {JVALeftSide, JVARightSide}) {
        if (onsets[side] > 0) {
            values[side][JVAOnsetDistance] = sum7[side] / onsets[side];
            values[side][JVAOnsetVelocity] = sum8[side] / onsets[side];
        } else {
            // -1 keeps a missing onset apart from a real distance of 0. The velocity keeps the 0
            // set above.
            values[side][JVAOnsetDistance] = -1.0;
        }
    }
    MeasureSpectrum(LeftAverage.get(), LeftValues);
    MeasureSpectrum(RightAverage.get(), RightValues);
    NotifyViews(kSummaryChanged);
}

// Works from the spectra already stored in the records, so no window is marked again and no
// question is asked. The frequency range has to be updated first because the figures are to be
// measured against it.
void TJVASummaryDocument::RecalculateMeasurements() {
    UpdateFrequencyRange();
    DropAverages();
    for (const auto& marker : Markers) {
        if (auto* record = dynamic_cast<TJVARecord*>(marker.get())) {
            MeasureSpectrum(record->GetRightSpectrum(), record->GetRightValues());
            MeasureSpectrum(record->GetLeftSpectrum(), record->GetLeftValues());
        }
    }
    CalculateAverages();
    // CalculateAverages returns without notifying when there are no windows, so the views are told
    // here in any case.
    NotifyViews(kSummaryChanged);
}

// ---------------------------------------------------------------------------
// Tooth contacts

TToothContactMarker* TJVASummaryDocument::MarkToothContact(unsigned start, unsigned length) {
    ToothContacts.emplace_back(start, length, NextToothContactNumber);
    // Numbers count downwards and are not given out again when a contact is removed.
    --NextToothContactNumber;
    ToothContacts.back().SetColor(GetGridColor());
    NotifyTraceViews(kSummaryChanged);
    SetDirty(true);
    // The pointer refers into the list and should not be kept: adding or erasing contacts can move
    // the elements.
    return &ToothContacts.back();
}

// Returns a copy, so changing it does not affect the list. A bad index gives a marker with the
// highest possible start and length 0, which callers can recognise.
TToothContactMarker TJVASummaryDocument::GetToothContact(short index) const {
    if (index < 0 || index >= NumberOfToothContacts())
        return TToothContactMarker(0xFFFFFFFFu, 0, 0);
    return ToothContacts[static_cast<std::size_t>(index)];
}

bool TJVASummaryDocument::OverlapsToothContact(const TDataMarker* marker) const {
    if (!marker)
        return false;
    return std::any_of(
        ToothContacts.begin(), ToothContacts.end(),
        [marker](const TToothContactMarker& contact) { return contact.Overlaps(marker); });
}

void TJVASummaryDocument::UnMarkToothContact(const TDataMarker* marker) {
    if (!marker)
        return;
    // The marker may be one of the tooth contacts: keep its range.
    const unsigned start = marker->GetStart();
    const unsigned length = marker->GetLength();
    for (auto it = ToothContacts.begin(); it != ToothContacts.end();) {
        if (it->Overlaps(start, length)) {
            // erase returns the following element, so the iterator advances by itself only when
            // nothing was removed. The views are notified once for each contact taken out.
            it = ToothContacts.erase(it);
            NotifyTraceViews(kSummaryChanged);
            SetDirty(true);
        } else {
            ++it;
        }
    }
}

// ---------------------------------------------------------------------------
// Masks

void TJVASummaryDocument::Mask(unsigned start, unsigned length) {
    SetDirty(true);
    if (IsSaved())
        CheckForNewAnalysis();
    // The ends are kept in 64 bits so that start + length cannot wrap around. Start 4294967000
    // with length 1000 ends at 4294968000, which is limited further down to 4294967295 and gives a
    // length of 295.
    std::uint64_t lo = start;
    std::uint64_t hi = static_cast<std::uint64_t>(start) + length;
    // The probe keeps the requested range while lo and hi grow. A mask at 100 of length 50 and a
    // request at 140 of length 100 merge into start 100, length 140. Testing the original range is
    // enough as long as stored masks do not overlap each other, which this merging maintains.
    const TDataMask probe(start, length, 0);
    std::vector<std::shared_ptr<TDataMask>> merged;
    for (const auto& mask : Masks) {
        if (mask->Overlaps(&probe)) {
            lo = std::min<std::uint64_t>(lo, mask->GetStart());
            hi = std::max<std::uint64_t>(hi, static_cast<std::uint64_t>(mask->GetStart()) +
                                                 mask->GetLength());
            DropAverages();
            merged.push_back(mask);
        }
    }
    // Erasing inside the loop above would invalidate its iterators, so the overlapped masks are
    // collected first and removed here.
    for (const auto& mask : merged)
        Masks.erase(std::find(Masks.begin(), Masks.end(), mask));
    hi = std::min<std::uint64_t>(hi, UINT_MAX);
    const auto maskStart = static_cast<unsigned>(lo);
    const auto maskLength = static_cast<unsigned>(hi - lo);
    Masks.push_back(
        std::make_shared<TDataMask>(maskStart, maskLength, static_cast<short>(Masks.size())));
    // The merged mask is already in the list at this point, so the windows are measured with it in
    // place.
    RemeasureOverlapping(maskStart, maskLength);
    // The averages are absent when a merge dropped them and no window was marked again, or when
    // the last window was refused early in MarkWindow.
    if (!LeftAverage)
        CalculateAverages();
    SetNarrativeText(std::string());
}

void TJVASummaryDocument::UnMask(TDataMarker* mask) {
    auto it = std::find_if(Masks.begin(), Masks.end(),
                           [mask](const std::shared_ptr<TDataMask>& m) { return m.get() == mask; });
    if (it == Masks.end())
        return;
    // The range is copied before erasing, since the mask may cease to exist with its list entry.
    // The mask has to be out of the list before the windows are measured again.
    const unsigned start = (*it)->GetStart();
    const unsigned length = (*it)->GetLength();
    Masks.erase(it);
    RemeasureOverlapping(start, length);
    SetNarrativeText(std::string());
}

void TJVASummaryDocument::UnMaskAt(unsigned sample) {
    // UnMask changes Masks, so the loop runs over a copy, whose shared pointers also keep each
    // mask alive during its call.
    const std::vector<std::shared_ptr<TDataMask>> masks = Masks;
    for (const auto& mask : masks) {
        if (mask->Contains(sample)) {
            UnMask(mask.get());
            SetDirty(true);
        }
    }
}

TDataMask* TJVASummaryDocument::GetMask(short index) const {
    return index >= 0 && index < NumberOfMasks() ? Masks[static_cast<std::size_t>(index)].get()
                                                 : nullptr;
}

void TJVASummaryDocument::RemeasureOverlapping(unsigned start, unsigned length) {
    // Each window in the list now is visited once; windows added here are not.
    const std::vector<std::shared_ptr<TDataMarker>> before = Markers;
    // The copied list keeps the markers alive and the iteration valid while Markers changes
    // underneath. A marker that has left the real list in the meantime is skipped.
    for (const auto& marker : before) {
        if (!marker->Overlaps(start, length))
            continue;
        if (std::find(Markers.begin(), Markers.end(), marker) == Markers.end())
            continue;
        const unsigned s = marker->GetStart();
        const unsigned l = marker->GetLength();
        // Calls the base method and not this class's UnMark, which would reset the mirror answer
        // and clear the dirty flag if this were the only window. Start and length were copied
        // beforehand because the marker is leaving the list.
        TSummaryDocument::UnMark(marker.get());
        DropAverages();
        // The window is marked as if new, so the limiting and tooth contact questions can come up
        // again, and a refusal drops the window for good.
        MarkWindow(s, l);
    }
}

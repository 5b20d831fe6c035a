// The JVA sweep view's analysis commands: the noise window at the cursor
// and AutoNoise, Find Vibration, Mark Similar Vibrations, the quick-scan
// measurements and the hand-off of a marked vibration to the wavelet
// transform. The sample work is in JVASweepAnalysis.cpp; here the commands
// check what they need, drive the summary and move the zoom.

#include "views/jva/JVASweepView.h"

#include "views/jva/JVASummaryDocument.h"
#include "views/jva/JVASweepAnalysis.h"
#include "views/jva/QSDialog.h"
#include "views/wavelet/Wavelet3DDocument.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DataMarker.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/Frame.h"
#include "platform/win/Registry.h"
#include "shared/RegistryPaths.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace clyjvavw;

namespace {

// The sub-key of the program key that holds the JVA settings.
const char* const kJVASettingsSubKey = "\\JVA";
const char* const kAutoNoiseValue = "AutoNoise";

// Largest jaw-opening difference (channel 1 values) between a similar
// vibration's onset and the marked one's.
constexpr double kSimilarOpeningTolerance = 4.0;
// Frames over which the jaw's velocity at an onset is estimated.
constexpr int kVelocityFrames = 5;

void WriteAutoNoiseSetting(bool on) {
    HKEY key = nullptr;
    const std::string path = RegistryRootKey + kJVASettingsSubKey;
    if (RegCreateKeyEx(RegistryRoot, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                       nullptr) != ERROR_SUCCESS) {
        return;
    }
    const DWORD value = on ? 1 : 0;
    RegSetValueEx(key, kAutoNoiseValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                  sizeof value);
    RegCloseKey(key);
}

// A new[] copy of `values`, for a document that takes its arrays over.
float* ToOwnedArray(const std::vector<float>& values) {
    auto* array = new float[values.empty() ? 1 : values.size()];
    std::copy(values.begin(), values.end(), array);
    return array;
}

} // namespace

// ---------------------------------------------------------------------------
// Noise

void TJVASweepView::CmMeasureNoise() {
    unsigned start = 0;
    unsigned length = 0;
    if (!Summary || !WindowAtCursor(start, length)) {
        return;
    }
    Summary->MeasureNoise(start, length);
    if (TJVANoiseRecord* noise = Summary->GetNoiseRecord()) {
        noise->SetColor(GetGridColor());
        DrawMarker(noise);
    }
    Invalidate(false);
}

void TJVASweepView::AutoMeasureNoise() {
    RawDataFile* recording = Document->GetData();
    if (!Summary || !recording || QuickScan || Summary->NumberOfMarks() > 0 ||
        Summary->GetNoiseRecord()) {
        return;
    }
    const unsigned chosen = QuietestStillWindow(*Summary, *recording, ZoomWidth);
    // Without a still stretch the window at sample 0, as long as the
    // recording allows.
    const unsigned length = FittingWindowLength(ZoomWidth, recording->SampleCount());
    if (length == 0) {
        return;
    }
    Summary->MeasureNoise(chosen, length);
    if (TJVANoiseRecord* noise = Summary->GetNoiseRecord()) {
        noise->SetColor(GetGridColor());
        DrawMarker(noise);
    }
    Invalidate(false);
}

void TJVASweepView::CmAutoMeasureNoise() {
    AutoNoise = !AutoNoise;
    WriteAutoNoiseSetting(AutoNoise);
    if (AutoNoise && ZoomView) {
        AutoMeasureNoise();
    }
}

// ---------------------------------------------------------------------------
// Finding vibrations

void TJVASweepView::CmFindVibration() {
    RawDataFile* recording = Document->GetData();
    if (!ZoomView || !Summary || !recording || !ZoomCursor) {
        return;
    }
    const unsigned right = static_cast<unsigned>(std::max(0, ZoomCursor->GetRect().left)) +
                           static_cast<unsigned>(std::max(0, ZoomCursor->GetWidth())) + 1;
    const unsigned from = SampleNumberFromCursor(right);
    const unsigned count = recording->SampleCount();
    const unsigned none = TJVASummaryDocument::kNoVibrationOnset;
    const unsigned onset =
        EarlierOnset(Summary->FindVibrationOnset(from, count, kLeftJointChannel),
                     Summary->FindVibrationOnset(from, count, kRightJointChannel), none);
    if (onset == none) {
        return; // no further vibration: the zoom stays
    }
    MoveZoomTo(ZoomStartForOnset(onset, ZoomWidth, count));
}

bool TJVASweepView::FindSimilarVibration(TDataMarker* marker, unsigned& position, int channel) {
    RawDataFile* recording = Document->GetData();
    if (!ZoomView || !Summary || !recording || !marker) {
        position = 0;
        return false;
    }
    const unsigned count = recording->SampleCount();
    const unsigned onset = Summary->FindVibrationOnset(position, count, channel);
    if (onset == TJVASummaryDocument::kNoVibrationOnset || onset >= count) {
        position = 0;
        return false;
    }
    position = onset;
    // The jaw must be as far open as at the marked vibration...
    const unsigned markedFrame =
        std::min(marker->GetStart() + ZoomWidth / 2, count > 0 ? count - 1 : 0);
    const double opening = recording->GetEGNChannelValue(kVerticalChannel, onset);
    const double markedOpening = recording->GetEGNChannelValue(kVerticalChannel, markedFrame);
    if (std::fabs(opening - markedOpening) > kSimilarOpeningTolerance) {
        return false;
    }
    // ...and move the same way.
    const auto* record = dynamic_cast<const TJVARecord*>(marker);
    const int side = channel == kLeftJointChannel ? JVALeftSide : JVARightSide;
    const double markedVelocity = record ? record->GetValue(side, JVAOnsetVelocity) : 0.0;
    const double velocity = recording->Velocity(onset, kVelocityFrames);
    return markedVelocity > 0 ? velocity >= 0 : velocity <= 0;
}

void TJVASweepView::CmMarkSimilarVibrations() {
    RawDataFile* recording = Document->GetData();
    if (!ZoomView || !Summary || !recording || QuickScan || Summary->NumberOfMarks() != 1) {
        return;
    }
    TDataMarker* marked = Summary->GetMark(static_cast<short>(0));
    const auto* record = dynamic_cast<const TJVARecord*>(marked);
    if (!record) {
        return;
    }
    const int channel = record->GetValue(JVALeftSide, JVAPeakAmplitude) >
                                record->GetValue(JVARightSide, JVAPeakAmplitude)
                            ? kLeftJointChannel
                            : kRightJointChannel;
    const unsigned count = recording->SampleCount();
    const unsigned half = ZoomWidth / 2;
    const unsigned step = std::max(1u, ZoomWidth / 4);
    // The last start at which a whole zoom window fits (0 when the
    // recording is shorter than one).
    const unsigned lastCentre = std::max(half, count > half ? count - half : 0);
    unsigned pos = 0;
    for (;;) {
        pos += step;
        const bool similar = FindSimilarVibration(marked, pos, channel);
        if (pos == 0 || pos >= count) {
            break;
        }
        if (!similar) {
            continue;
        }
        bool atEnd = false;
        if (pos > lastCentre) {
            pos = lastCentre;
            atEnd = true;
        }
        pos = std::max(pos, half);
        MoveZoomTo(pos - half);
        if (!Summary->GetMark(pos)) {
            MarkWindow();
        }
        if (atEnd || Summary->NumberOfMarks() >= TJVASummaryDocument::kMaxVibrations) {
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// Quick-scan measurements

void TJVASweepView::CmEditROMDeflection() {
    RawDataFile* recording = Document->GetData();
    if (!Summary || !recording || !QuickScan || Summary->NumberOfMarks() > 0) {
        return;
    }
    const int slot = recording->GetChannelOrder(kVerticalChannel);
    if (slot < 0) {
        return;
    }
    const unsigned maximum = recording->GetMaximum(kVerticalChannel);
    const unsigned minimum = recording->GetMinimum(kVerticalChannel);
    const unsigned range = maximum > minimum ? maximum - minimum : 0;
    const double perUnit = recording->gain_as_float(slot) * 80.0;
    const int opening = static_cast<int>(range * perUnit + 0.5);
    TQSTransferBuffer buffer = MakeQSTransferBuffer(opening, recording->LateralDeflection());

    if (TQSDialog(this, TQSDialog::kDialogId, &buffer).Execute() != IDOK) {
        return;
    }
    const int entered = QSNumberFromText(buffer.Opening);
    // A flat channel 1 has no range to scale: the entered opening is kept
    // as the summary's value alone.
    if (const double factor = OpeningScaleFactor(entered, perUnit, range); factor > 0.0) {
        recording->ScaleChannel(kVerticalChannel, factor, 0, recording->SampleCount());
    }
    Summary->SetMaxOpening(entered);
    Document->SetDirty(true);
    const int deflection = QSDeflection(buffer);
    recording->LateralDeflection(static_cast<short>(deflection));
    Summary->SetLateralDeflection(deflection);
    Summary->NotifyViews(vnDataChanged, 0);
    Invalidate(true);
}

// ---------------------------------------------------------------------------
// Wavelet hand-off

void TJVASweepView::CmWaveletTransform() {
    if (ViewOpen(WaveletView)) {
        if (OWL::TWindow* frame = FrameOf(WaveletView)) {
            frame->ShowWindow(SW_SHOWNORMAL);
        }
        return;
    }
    RawDataFile* recording = Document->GetData();
    if (!Summary || !recording) {
        return;
    }
    TDataMarker* vibration =
        WaveletVibration(*Summary, ZoomCursor != nullptr, CursorCentreSample());
    if (!vibration) {
        return;
    }
    SetCapture();
    Hourglass(true);
    WaveletInput input = PrepareWaveletInput(*Summary, *recording, *vibration);
    // The document is the summary's child and takes the arrays over.
    auto* wavelet = new TWavelet_3D_Document(Summary);
    const int samples = static_cast<int>(input.first.size());
    wavelet->SetSignalData(ToOwnedArray(input.first), ToOwnedArray(input.second), input.firstLabel,
                           input.secondLabel, samples, TWavelet_3D_Document::kDefaultScales,
                           TWavelet_3D_Document::kDefaultMaximumScales, 1.0);
    wavelet->SetSlantData(ToOwnedArray(input.slant), static_cast<int>(input.slant.size()),
                          static_cast<int>(input.windowStart), static_cast<int>(input.windowEnd));
    wavelet->SetTimeScale(input.samplesPerMillisecond);
    wavelet->SetVerticalScale(1.0f);
    wavelet->WaveletTransform();
    wavelet->SetTitle(Document->GetTitle());
    WaveletView = OpenView("WAVELET", *wavelet);
    Hourglass(false);
    ReleaseCapture();
}

void TJVASweepView::TaperMask(const TDataMask& mask, const TDataMarker& vibration, float* signal) {
    TaperSignal(static_cast<long>(mask.GetStart()) - static_cast<long>(vibration.GetStart()),
                mask.GetLength(), vibration.GetLength(), signal);
}

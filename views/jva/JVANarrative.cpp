// The narrative of a joint-vibration summary, written from its averages
// whenever the summary's narrative is requested while empty.

#include "views/jva/JVANarrative.h"

#include "data/RawDataFile.h"
#include "views/jva/JVASummaryDocument.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace clyjvavw {
namespace {

constexpr const char* kBreak = "\r\n";

// Value indexes of a side's averages.
enum Value {
    TotalIntegral = 0,
    LowIntegral = 1,
    HighIntegral = 2,
    Ratio = 3,
    PeakAmplitude = 4,
    PeakFrequency = 5,
    MedianFrequency = 6,
    OnsetDistance = 7,
    OnsetVelocity = 8,
};

template <typename... Args> std::string Format(const char* format, Args... args) {
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

const char* SizeWord(double energy) {
    if (energy < 20)
        return "small";
    if (energy < 80)
        return "medium";
    if (energy < 300)
        return "large";
    return "very large";
}

std::string DeflectionSentence(const JVANarrativeFacts& facts) {
    const float deflection = static_cast<float>(facts.LateralDeflection);
    const char* sentence = "The patient's mandible deflected %2.f mm to the %s (from midline) at "
                           "the maximum opening of %2.f mm.  ";
    if (deflection < 0)
        return Format(sentence, static_cast<double>(-deflection), "right", facts.MaxOpening);
    if (deflection > 0)
        return Format(sentence, static_cast<double>(deflection), "left", facts.MaxOpening);
    return Format("The patient's maximum opening was %3.1f mm with no deflection from midline.  ",
                  facts.MaxOpening);
}

// The sentences of one joint's averages. A side without an onset says only
// that no vibration was found; the left side ends that with a line end.
std::string SideSentences(const double* v, const JVANarrativeFacts& facts, bool lineEndWhenNone) {
    if (v[OnsetDistance] < 0)
        return std::string("No vibration was found. ") + (lineEndWhenNone ? kBreak : "");
    std::string text;
    const char* direction = static_cast<float>(v[OnsetVelocity]) > 0 ? "opening" : "closing";
    if (v[OnsetDistance] > 0) {
        const char* onset =
            facts.QuickScan
                ? "The onset of the vibration occurred at an estimated %3.1f mm from C.O. during "
                  "%s, with the mandible moving at an estimated %4.1f mm/sec.  "
                : "The onset of the vibration occurred at an average distance of %3.1f mm from "
                  "C.O. during %s, with the mandible moving at %4.1f mm/sec.  ";
        text += Format(onset, v[OnsetDistance], direction, std::fabs(v[OnsetVelocity]));
    }
    text += Format("Analysis shows the average total integral (energy) was %4.1f with a peak "
                   "amplitude of %3.1f, indicating a %s amplitude vibration. ",
                   v[TotalIntegral], v[PeakAmplitude], SizeWord(v[TotalIntegral]));
    text += Format("The peak frequency was %3d Hz and the median frequency was %3d Hz.  ",
                   static_cast<int>(v[PeakFrequency]), static_cast<int>(v[MedianFrequency]));
    // The integrals are split at the summary's cut-off frequency.
    text += Format("The ratio of energy above %d Hz (%3.1f) to the energy below %d Hz (%3.1f) was "
                   "%04.2f.  ",
                   facts.CutoffFrequency, v[HighIntegral], facts.CutoffFrequency, v[LowIntegral],
                   v[Ratio]);
    text += kBreak;
    return text;
}

// The share of the originator's energy that its mirror image carries.
std::string TransferSentence(double mirrorEnergy, double originEnergy, const char* side) {
    const int percent = static_cast<int>(100.0 * mirrorEnergy / originEnergy + 0.5);
    return Format("%d%c of the vibration energy was transferred to the %s side.", percent, '%',
                  side);
}

} // namespace

std::string JVANarrativeText(const JVANarrativeFacts& facts) {
    if (facts.Vibrations < 2)
        return {};
    const double* left = facts.Left;
    const double* right = facts.Right;
    std::string text = "Joint Vibration Analysis Results\r\n";
    text += kBreak;
    text += DeflectionSentence(facts);
    text += Format("(Numerical values calculated by averaging %d vibrations.)", facts.Vibrations);
    text += kBreak;

    // A mirror-image vibration is reported on its originating side only.
    if (facts.MirrorState != 2) {
        text += "\r\nLeft Side:\r\n";
        text += SideSentences(left, facts, true);
        if (left[OnsetDistance] >= 0 && facts.MirrorState == 3 && left[TotalIntegral] > 0)
            text += TransferSentence(right[TotalIntegral], left[TotalIntegral], "right");
    }
    if (facts.MirrorState == 3)
        return text;
    text += "\r\nRight Side:\r\n";
    text += SideSentences(right, facts, false);
    if (right[OnsetDistance] >= 0 && facts.MirrorState == 2 && right[TotalIntegral] > 0)
        text += TransferSentence(left[TotalIntegral], right[TotalIntegral], "left");
    return text;
}

} // namespace clyjvavw

void TJVASummaryDocument::GenerateNarrative() {
    clyjvavw::JVANarrativeFacts facts;
    for (short i = 0; i < 9; ++i) {
        facts.Left[i] = GetMeasurement(0, i);
        facts.Right[i] = GetMeasurement(1, i);
    }
    facts.Vibrations = NumberOfMarks();
    facts.MirrorState = GetMirrorVibration();
    facts.LateralDeflection = GetLateralDeflection();
    facts.MaxOpening = GetMaxOpening();
    const RawDataFile* recording = GetData();
    facts.QuickScan = recording && recording->QuickScan() != 0;
    facts.CutoffFrequency = GetCutoffFrequency();
    // The generated text replaces the narrative as it stands; the caller
    // (GetNarrative) hands it on, so no view is told here.
    Narrative = clyjvavw::JVANarrativeText(facts);
}

#pragma once

// The plain-language report of a joint-vibration summary: a heading, the
// maximum opening and lateral deflection, and for each reported joint the
// onset, energy, frequency and energy-ratio sentences of its averages, with
// the share of energy a mirror-image vibration transferred to the other
// side. TJVASummaryDocument::GenerateNarrative fills its narrative with it.

#include "shared/Export.h"

#include <string>

namespace clyjvavw {

// What the narrative is written from.
struct JVANarrativeFacts {
    // The per-side averages (left, right), in the summary's value order:
    // total integral, integral below and above the cut-off, their ratio,
    // peak amplitude, peak and median frequency, onset distance (mm, -1
    // for none) and onset velocity (mm/s, positive while opening).
    double Left[9] = {};
    double Right[9] = {};
    int Vibrations = 0; // number of vibration markers
    // 0 undetermined, 1 no mirror image, 2 the left vibration is the right's
    // mirror image, 3 the right vibration is the left's.
    int MirrorState = 0;
    double LateralDeflection = 0; // mm, positive to the left
    double MaxOpening = 0;        // mm
    bool QuickScan = false;       // onset values are estimates
    int CutoffFrequency = 300;    // Hz, the frequency the integrals are split at
};

// The narrative text; empty for fewer than two vibrations.
CLY_EXPORT std::string JVANarrativeText(const JVANarrativeFacts& facts);

} // namespace clyjvavw

#pragma once

// The narrative of a jaw-tracking recording: a few English sentences about
// the maximum opening, deflection, velocities, lateral excursions,
// protrusion, rest position and TENS response, taken from the results the
// recording keeps in its header (not from the marked windows). The builder
// is chosen by the recording's EGN function (the recording type): range of
// motion, JT/TENS, freeway space, or the general text for the others.
//
// The EGN and X-Y summaries generate their narratives with it; the
// narrative view TEGNNarrativeView shows and edits the text.

#include "docview/NarrativeView.h"
#include "shared/Export.h"

#include <string>

class RawDataFile;

namespace clyegnvw {

// The optional sentences a summary asks for.
struct NarrativeSwitches {
    bool VelocitySentence = false; // maximum opening and closing velocity
    bool LateralSentence = false;  // lateral excursions or movements
};

CLY_EXPORT void RangeOfMotionNarrative(std::string& narrative, const RawDataFile& recording,
                                       const NarrativeSwitches& switches);
CLY_EXPORT void TENSNarrative(std::string& narrative, const RawDataFile& recording);
CLY_EXPORT void FreewaySpaceNarrative(std::string& narrative, const RawDataFile& recording);
CLY_EXPORT void GeneralNarrative(std::string& narrative, const RawDataFile& recording,
                                 const NarrativeSwitches& switches);

// Empties the narrative and writes the text for the recording's EGN
// function (1 range of motion, 2 JT/TENS, 3 freeway space, any other value
// the general text).
CLY_EXPORT void BuildEGNNarrative(std::string& narrative, const RawDataFile& recording,
                                  const NarrativeSwitches& switches);

} // namespace clyegnvw

// The narrative view of an EGN or X-Y summary ("EGN Narrative").
class CLY_EXPORT TEGNNarrativeView : public TNarrativeView {
public:
    // Shows the summary's narrative, generated first when it is empty.
    TEGNNarrativeView(OWL::TDocument& doc, OWL::TWindow* parent = nullptr);

    static const char* StaticName();
    const char* GetViewName() override;
};

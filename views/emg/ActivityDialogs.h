#pragma once

// The dialogs of the activity picture's commands:
//   TActivityEMGThresholdDialog  the six level thresholds, accepted only in
//                                increasing order within each group
//   TEMGChannelDialog            up to four labelled check boxes (muscle or
//                                channel pairs); boxes without a text stay
//                                disabled

#include "platform/owl/Dialog.h"
#include "shared/Export.h"

#include <cstdint>

#pragma pack(push, 1)
// Resting low, medium, high, then functional low, medium, high.
struct ActivityThresholdBuffer {
    char Texts[6][6] = {};
};

// Four check states (1 ticked), then the four captions.
struct ActivityChannelBuffer {
    std::uint16_t Checks[4] = {};
    char Texts[4][22] = {};
};
#pragma pack(pop)

class CLY_EXPORT TActivityEMGThresholdDialog : public OWL::TDialog {
public:
    TActivityEMGThresholdDialog(OWL::TWindow* parent, ActivityThresholdBuffer* buffer,
                                OWL::TResId id, OWL::TModule* module);
    // Only with both groups in strictly increasing order; a warning beep
    // otherwise.
    bool CanClose() override;

private:
    ActivityThresholdBuffer* Buffer;
};

// Whether the six texts read as two strictly increasing triples.
CLY_EXPORT bool ActivityThresholdsIncrease(const ActivityThresholdBuffer& buffer);

class CLY_EXPORT TEMGChannelDialog : public OWL::TDialog {
public:
    TEMGChannelDialog(OWL::TWindow* parent, ActivityChannelBuffer* buffer, const char* caption,
                      OWL::TResId id, OWL::TModule* module);

protected:
    // Enables and captions the boxes that have a text; sets the caption.
    void SetupWindow() override;

private:
    ActivityChannelBuffer* Buffer;
    const char* Caption;
};

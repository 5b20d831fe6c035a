#pragma once

// TRMSParamDialog (dialog 160 of this library, "RMS Parameters"): the RMS
// time constant and the RMS threshold of the EMG side of a chewing
// examination. It opens centred over its parent and closes on OK only with
// a time constant of at least 1 ms that fits in the recording and a
// threshold of 0 or more; a refused value is explained in a message box
// and the dialog stays open.

#include "platform/owl/Dialog.h"
#include "shared/Export.h"

#include <cstdint>

namespace OWL {
class TEdit;
}

namespace win {
class ResourceModule;
}

// The dialog's transfer buffer: the two edit texts with their terminating
// zeros, then the two values they hold after OK.
#pragma pack(push, 1)
struct TRMSParamBuffer {
    char TimeConstantText[6] = {};
    char ThresholdText[4] = {};
    std::int32_t TimeConstant = 100; // ms
    std::int32_t Threshold = 0;      // µV
};
#pragma pack(pop)
static_assert(sizeof(TRMSParamBuffer) == 18);

class CLY_EXPORT TRMSParamDialog : public OWL::TDialog {
public:
    static constexpr int kDialogId = 160;
    static constexpr int kTimeConstantId = 161;
    static constexpr int kThresholdId = 162;
    // The largest values the two edits can hold.
    static constexpr std::int32_t kLargestTimeConstant = 99999;
    static constexpr std::int32_t kLargestThreshold = 999;

    // Shows the buffer's values (each limited to what its edit holds).
    // `recordingMs` is the length of the recording in ms: a longer time
    // constant is refused (0: no such limit).
    TRMSParamDialog(OWL::TWindow* parent, TRMSParamBuffer* buffer, std::int32_t recordingMs,
                    OWL::TResId id = kDialogId, OWL::TModule* module = nullptr);
    ~TRMSParamDialog() override;

    // Takes the texts into the buffer's values; false (with a message)
    // while one of them is refused.
    bool CanClose() override;

    OWL::TEdit* TimeConstantEdit() const { return TimeConstant; }
    OWL::TEdit* ThresholdEdit() const { return Threshold; }

    // Dialog 160 and the texts of its messages.
    static void AddDialogResource(win::ResourceModule& resources);

protected:
    void SetupWindow() override;

private:
    void Refuse(unsigned textId, std::int32_t limit, OWL::TEdit* edit);

    TRMSParamBuffer* Buffer;
    std::int32_t RecordingMs;
    OWL::TEdit* TimeConstant;
    OWL::TEdit* Threshold;
};

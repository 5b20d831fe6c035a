#pragma once

// The two dialogs of the EMG summary view that edit the normal ranges:
//   TEMGThresholdDialog     resting and functional ranges, the balance and
//                           synergy limits in percent, the clench and
//                           swallow limits of the elevator muscles
//   TEMGZQVThresholdDialog  median-frequency and muscle-percentage limits
// Their transfer buffers are packed texts (and check states) in the order
// the dialogs create their controls; the functions below fill a buffer
// from a summary's ranges and take the accepted values back.

#include "platform/owl/Dialog.h"
#include "shared/Export.h"
#include "views/emg/EMGSummaryDocument.h"

#include <cstdint>

#pragma pack(push, 1)
struct TEMGThresholdBuffer {
    char SynergyLow[5] = {};     // 393, percent
    char SynergyHigh[5] = {};    // 394, percent
    char SwallowLow[4] = {};     // 400, µV
    char SwallowHigh[4] = {};    // 401, µV
    char ClenchLow[4] = {};      // 398, µV
    char ClenchHigh[4] = {};     // 399, µV
    char RestingLow[5] = {};     // 391, µV
    char RestingHigh[5] = {};    // 392, µV
    std::uint16_t RestingEnabled = 0;    // 396
    std::uint16_t FunctionalEnabled = 0; // 397
};

struct TEMGZQVThresholdBuffer {
    char MedianFrequencyLow[5] = {};  // 420, Hz
    char MedianFrequencyHigh[5] = {}; // 421, Hz
    char PercentageLow[5] = {};       // 418
    char PercentageHigh[5] = {};      // 419
};
#pragma pack(pop)

class CLY_EXPORT TEMGThresholdDialog : public OWL::TDialog {
public:
    TEMGThresholdDialog(OWL::TWindow* parent, TEMGThresholdBuffer* buffer, OWL::TResId id,
                        OWL::TModule* module);
};

class CLY_EXPORT TEMGZQVThresholdDialog : public OWL::TDialog {
public:
    TEMGZQVThresholdDialog(OWL::TWindow* parent, TEMGZQVThresholdBuffer* buffer, OWL::TResId id,
                           OWL::TModule* module);
};

// The buffers as the dialogs show a summary's ranges, and the ranges with
// the accepted texts applied. A limit that reads as 0 or less leaves the
// ratio it divides unchanged.
CLY_EXPORT TEMGThresholdBuffer ThresholdBufferFor(const TEMGSummaryDocument::Ranges& ranges);
CLY_EXPORT void ApplyThresholdBuffer(const TEMGThresholdBuffer& buffer,
                                     TEMGSummaryDocument::Ranges& ranges);
CLY_EXPORT TEMGZQVThresholdBuffer ZQVThresholdBufferFor(const TEMGSummaryDocument::Ranges& ranges);
CLY_EXPORT void ApplyZQVThresholdBuffer(const TEMGZQVThresholdBuffer& buffer,
                                        TEMGSummaryDocument::Ranges& ranges);

/*
 * Builds two OWL dialogs for editing limits and converts between a summary's numeric ranges and
 * the fixed-size texts those dialogs transfer. A caller fills a buffer from the ranges, runs a
 * dialog on it and, if the user accepts, applies the buffer to the ranges. Each number is
 * formatted into its field on the way in and parsed from it on the way back. The synergy pair is
 * stored as ratios but shown as reciprocal percentages, so low and high change places in both
 * directions.
 */
#include "views/emg/EMGThresholdDialogs.h"

#include "docview/InputDialogs.h"
#include "platform/owl/CheckBox.h"
#include "platform/owl/Controls.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The dialog owns the new edit, and the edit owns its validator, so nothing here is deleted by
// hand. Without EnableTransfer the edit would take no part in the exchange with the buffer.
OWL::TEdit* AddEdit(OWL::TDialog* dialog, int id, UINT limit, OWL::TValidator* validator,
                    OWL::TModule* module) {
    auto* edit = new OWL::TEdit(dialog, id, limit, module);
    edit->SetValidator(validator);
    edit->EnableTransfer();
    return edit;
}

// The text into a field, cut to leave room for the terminating zero.
template <std::size_t N> void Copy(char (&field)[N], const char* text) {
    // Clearing the whole field first supplies the terminating zero, since at most N - 1 characters
    // are copied after it.
    std::memset(field, 0, N);
    std::memcpy(field, text, std::min(std::strlen(text), N - 1));
}

template <std::size_t N> void Put(char (&field)[N], const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    Copy(field, text);
}

// Numbers under three digits are padded on the left, so 80 becomes " 80"; atof skips that space
// when Read parses the field.
template <std::size_t N> void PutInt(char (&field)[N], int value) {
    char text[32];
    std::snprintf(text, sizeof text, "%3d", value);
    Copy(field, text);
}

// A field's text (it ends at its zero or at its size) as a decimal number.
template <std::size_t N> double Read(const char (&field)[N]) {
    // A completely filled field has no zero of its own, so the length is bounded by N and the
    // string adds the terminator atof needs. Blank or non-numeric text reads as 0.
    return std::atof(std::string(field, strnlen(field, N)).c_str());
}

} // namespace

TEMGThresholdDialog::TEMGThresholdDialog(OWL::TWindow* parent, TEMGThresholdBuffer* buffer,
                                         OWL::TResId id, OWL::TModule* module)
    : OWL::TDialog(parent, id, module) {
    // Each edit's limit equals the size of its buffer field, terminating zero included (5 for
    // SynergyLow, 4 for SwallowLow). Change the limit, the field and the creation order together,
    // or every later control reads from the wrong offset.
    AddEdit(this, 393, 5, new TIntegerRangeValidator(25, 200), module);
    AddEdit(this, 394, 5, new TIntegerRangeValidator(25, 200), module);
    AddEdit(this, 400, 4, new TIntegerRangeValidator(1, 30), module);
    AddEdit(this, 401, 4, new TIntegerRangeValidator(5, 80), module);
    AddEdit(this, 398, 4, new TIntegerRangeValidator(1, 200), module);
    AddEdit(this, 399, 4, new TIntegerRangeValidator(200, 400), module);
    AddEdit(this, 391, 5, new TFloatRangeValidator(1.0f, 5.0f), module);
    AddEdit(this, 392, 5, new TFloatRangeValidator(1.0f, 5.0f), module);
    // The check boxes come last because their two 16-bit states close the buffer.
    for (int box : {396, 397}) {
        auto* check = new OWL::TCheckBox(this, box, module);
        check->EnableTransfer();
    }
    // OWL keeps this pointer rather than a copy, so the buffer must outlive the dialog.
    SetTransferBuffer(buffer);
}

TEMGZQVThresholdDialog::TEMGZQVThresholdDialog(OWL::TWindow* parent, TEMGZQVThresholdBuffer* buffer,
                                               OWL::TResId id, OWL::TModule* module)
    : OWL::TDialog(parent, id, module) {
    AddEdit(this, 420, 5, new TIntegerRangeValidator(1, 500), module);
    AddEdit(this, 421, 5, new TIntegerRangeValidator(1, 500), module);
    AddEdit(this, 418, 5, new TIntegerRangeValidator(1, 200), module);
    AddEdit(this, 419, 5, new TIntegerRangeValidator(150, 300), module);
    SetTransferBuffer(buffer);
}

TEMGThresholdBuffer ThresholdBufferFor(const TEMGSummaryDocument::Ranges& ranges) {
    TEMGThresholdBuffer b;
    // The reciprocal turns the upper ratio into the lower percentage: FunctionalHigh 1.25 gives
    // 100 / 1.25 = 80, and FunctionalLow 0.8 gives 125. Adding 0.5 before the truncating cast
    // rounds to the nearest whole percent.
    PutInt(b.SynergyLow, static_cast<int>(100.0 / ranges.FunctionalHigh + 0.5));
    PutInt(b.SynergyHigh, static_cast<int>(100.0 / ranges.FunctionalLow + 0.5));
    Put(b.SwallowLow, "%3.0f", ranges.SwallowLow);
    Put(b.SwallowHigh, "%3.0f", ranges.SwallowHigh);
    Put(b.ClenchLow, "%3.0f", ranges.ClenchLow);
    Put(b.ClenchHigh, "%3.0f", ranges.ClenchHigh);
    Put(b.RestingLow, "%3.1f", ranges.RestingLow);
    Put(b.RestingHigh, "%3.1f", ranges.RestingHigh);
    b.RestingEnabled = ranges.RestingEnabled ? 1 : 0;
    b.FunctionalEnabled = ranges.FunctionalEnabled ? 1 : 0;
    return b;
}

void ApplyThresholdBuffer(const TEMGThresholdBuffer& b, TEMGSummaryDocument::Ranges& ranges) {
    // The inverse of the fill step: 80 percent gives back 1.25. The test also covers a blank
    // field, which reads as 0 and would otherwise be a divisor.
    if (const double low = Read(b.SynergyLow); low > 0)
        ranges.FunctionalHigh = static_cast<float>(100.0 / low);
    if (const double high = Read(b.SynergyHigh); high > 0)
        ranges.FunctionalLow = static_cast<float>(100.0 / high);
    ranges.SwallowLow = static_cast<float>(Read(b.SwallowLow));
    ranges.SwallowHigh = static_cast<float>(Read(b.SwallowHigh));
    ranges.ClenchLow = static_cast<float>(Read(b.ClenchLow));
    ranges.ClenchHigh = static_cast<float>(Read(b.ClenchHigh));
    ranges.RestingLow = static_cast<float>(Read(b.RestingLow));
    ranges.RestingHigh = static_cast<float>(Read(b.RestingHigh));
    // Only the checked state, 1, switches a range on; any other value counts as off.
    ranges.RestingEnabled = b.RestingEnabled == 1;
    ranges.FunctionalEnabled = b.FunctionalEnabled == 1;
}

TEMGZQVThresholdBuffer ZQVThresholdBufferFor(const TEMGSummaryDocument::Ranges& ranges) {
    TEMGZQVThresholdBuffer b;
    // The cast truncates, so 0.5 is added first: 149.6 becomes 150.1 and is shown as 150.
    PutInt(b.MedianFrequencyLow, static_cast<int>(ranges.MedianFrequencyLow + 0.5));
    PutInt(b.MedianFrequencyHigh, static_cast<int>(ranges.MedianFrequencyHigh + 0.5));
    PutInt(b.PercentageLow, static_cast<int>(ranges.PercentageLow + 0.5));
    PutInt(b.PercentageHigh, static_cast<int>(ranges.PercentageHigh + 0.5));
    return b;
}

void ApplyZQVThresholdBuffer(const TEMGZQVThresholdBuffer& b, TEMGSummaryDocument::Ranges& ranges) {
    ranges.MedianFrequencyLow = static_cast<float>(Read(b.MedianFrequencyLow));
    ranges.MedianFrequencyHigh = static_cast<float>(Read(b.MedianFrequencyHigh));
    ranges.PercentageLow = static_cast<float>(Read(b.PercentageLow));
    ranges.PercentageHigh = static_cast<float>(Read(b.PercentageHigh));
}

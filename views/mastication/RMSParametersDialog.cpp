/*
 * Edits two numbers by way of text, in one buffer that the caller owns. The constructor writes the
 * buffer's numbers into its text fields, and the transfer mechanism carries those texts into the
 * two edits and back again. On OK, CanClose fetches the texts, parses and checks them, and stores
 * the numbers only when both pass; otherwise Refuse explains the limit and puts the focus back on
 * the edit concerned. The template and the message texts come from AddDialogResource, under the
 * same ids the other methods use.
 */
#include "views/mastication/RMSParametersDialog.h"

#include "platform/owl/Controls.h"
#include "platform/owl/Module.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Resources.h"
#include "views/mastication/MasticationDialogs.h"
#include "views/mastication/MasticationViewModule.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace clychwvw;

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// A number into a text field with its terminating zero; a number too
// long for the field leaves it empty.
template <std::size_t N> void PutNumber(char (&field)[N], long value) {
    // to_chars writes no terminating zero, so the field is cleared first and its last byte kept
    // out of reach: ThresholdText[4] takes at most three characters. After a failure the contents
    // are unspecified, hence the second clearing.
    std::memset(field, 0, N);
    const std::to_chars_result written = std::to_chars(field, field + N - 1, value);
    if (written.ec != std::errc()) {
        std::memset(field, 0, N);
    }
}

// A field's text as a number (atol: leading blanks, a sign, digits).
template <std::size_t N> long NumberOf(const char (&field)[N]) {
    // One byte more than the field, so that atol finds a zero even when all N bytes are used. An
    // empty field reads as 0, which CanClose refuses as a time constant but accepts as a
    // threshold.
    char text[N + 1] = {};
    std::memcpy(text, field, N);
    return std::atol(text);
}

} // namespace

TRMSParamDialog::TRMSParamDialog(OWL::TWindow* parent, TRMSParamBuffer* buffer,
                                 std::int32_t recordingMs, OWL::TResId id, OWL::TModule* module)
    : OWL::TDialog(parent, id, module ? module : &clychwvw::Module()), Buffer(buffer),
      RecordingMs(std::max<std::int32_t>(0, recordingMs)) {
    if (Buffer) {
        // What the edits cannot hold is shown as the most they can.
        // The packed buffer's numbers are read by value: a reference to
        // them would be misaligned.
        const std::int32_t timeConstant = Buffer->TimeConstant;
        const std::int32_t threshold = Buffer->Threshold;
        // Only the text is limited: a stored 250000 shows as 99999, while Buffer->TimeConstant
        // keeps 250000 until OK is accepted.
        PutNumber(Buffer->TimeConstantText, std::clamp<std::int32_t>(timeConstant, 0, kLargestTimeConstant));
        PutNumber(Buffer->ThresholdText, std::clamp<std::int32_t>(threshold, 0, kLargestThreshold));
    }
    OWL::TModule* own = GetModule();
    // The edits are created in the order of the buffer's text fields, because the transfer walks
    // the children in creation order and each takes its own bytes. sizeof does not evaluate its
    // operand, so a null Buffer does no harm here.
    TimeConstant = new OWL::TEdit(this, kTimeConstantId, sizeof Buffer->TimeConstantText, own);
    TimeConstant->EnableTransfer();
    Threshold = new OWL::TEdit(this, kThresholdId, sizeof Buffer->ThresholdText, own);
    Threshold->EnableTransfer();
    SetTransferBuffer(Buffer);
}

TRMSParamDialog::~TRMSParamDialog() = default;

void TRMSParamDialog::SetupWindow() {
    OWL::TDialog::SetupWindow();
    CentreOverParent(*this);
}

void TRMSParamDialog::Refuse(unsigned textId, std::int32_t limit, OWL::TEdit* edit) {
    OWL::TModule& module = clychwvw::Module();
    const std::string format = module.LoadString(textId);
    // The limit goes where the text asks for it; the text is never used as
    // a format.
    std::string text = format;
    // Only the first %d is replaced; a text without one is shown unchanged.
    if (const std::size_t at = text.find("%d"); at != std::string::npos) {
        text.replace(at, 2, std::to_string(limit));
    }
    const std::string caption = module.LoadString(IDS_RMS_PARAMETERS_TITLE);
    MessageBox(GetHandle(), text.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
    if (edit && edit->IsWindow()) {
        edit->SetFocus();
    }
}

bool TRMSParamDialog::CanClose() {
    if (!OWL::TDialog::CanClose()) {
        return false;
    }
    if (!Buffer) {
        return true;
    }
    // The buffer still holds the texts from before the editing, so the edits are read into it
    // before anything is parsed.
    TransferData(OWL::tdGetData);
    const long timeConstant = NumberOf(Buffer->TimeConstantText);
    const long threshold = NumberOf(Buffer->ThresholdText);
    // A recording of 30000 ms limits the time constant to 30000; a length of 0 leaves the edit's
    // own 99999.
    const std::int32_t longest =
        RecordingMs > 0 ? std::min(RecordingMs, kLargestTimeConstant) : kLargestTimeConstant;
    if (timeConstant <= 0 || timeConstant > longest) {
        Refuse(IDS_RMS_TIME_CONSTANT_RANGE, longest, TimeConstant);
        return false;
    }
    // There is no upper test because the three characters the field has room for cannot spell more
    // than 999.
    if (threshold < 0) {
        Refuse(IDS_RMS_THRESHOLD_RANGE, kLargestThreshold, Threshold);
        return false;
    }
    // Reached only when both values have passed, so a refusal leaves both numbers as they were,
    // though the texts in the buffer have already changed.
    Buffer->TimeConstant = static_cast<std::int32_t>(timeConstant);
    Buffer->Threshold = static_cast<std::int32_t>(threshold);
    return true;
}

void TRMSParamDialog::AddDialogResource(win::ResourceModule& resources) {
    win::DialogTemplate d;
    d.caption = "RMS Parameters";
    d.x = 50;
    d.y = 50;
    d.cx = 145;
    d.cy = 113;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    d.fontName = "MS Sans Serif";
    d.fontPointSize = 10;
    const DWORD edit = kChild | WS_TABSTOP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL;
    // The escape \xB5 ends before the V only because V is no hexadecimal digit; a unit starting
    // with A to F would be swallowed by it.
    d.items = {
        {"STATIC", "RMS Time constant (ms)", -1, 12, 18, 82, 8, kChild | SS_LEFT},
        {"STATIC", "RMS Threshold (\xB5V)", -1, 12, 46, 82, 8, kChild | SS_LEFT},
        {"EDIT", "", kTimeConstantId, 104, 16, 24, 12, edit},
        {"EDIT", "", kThresholdId, 104, 44, 24, 12, edit},
        {"BUTTON", "OK", IDOK, 19, 89, 42, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"BUTTON", "Cancel", IDCANCEL, 89, 89, 42, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON},
    };
    resources.AddDialog(kDialogId, std::move(d));
    resources.AddStrings({
        {IDS_RMS_PARAMETERS_TITLE, "RMS Parameters"},
        {IDS_RMS_TIME_CONSTANT_RANGE,
         "The RMS time constant must be from 1 ms to %d ms, and no longer than the recording."},
        {IDS_RMS_THRESHOLD_RANGE, "The RMS threshold must be from 0 to %d \xB5V."},
    });
}

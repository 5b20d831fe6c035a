// The trace-comment edit: the recording's description built from the
// stock trace comments, asked for by command 121 and by saving a recording
// that has no description.

#include "app/shell/CALYRAApp.h"

#include "app/settings/CommentForms.h"
#include "app/shell/ClyDocManager.h"
#include "docview/DataDocument.h"
#include "platform/owl/Frame.h"
#include "platform/owl/StatusBar.h"

namespace {

// Tells the T-Scan link that a recording's description changed (wParam 1).
constexpr UINT kMsgDescriptionChanged = 0x8021;

} // namespace

int CALYRAApp::EditTraceComments(TDataDocument* doc, bool saving) {
    RawDataFile* recording = doc ? doc->GetData() : nullptr;
    if (!recording) {
        return IDCANCEL;
    }
    calyra::TCommentTransfer transfer;
    transfer.Comments = TraceComments;
    transfer.Text =
        std::string(recording->Description()).substr(0, calyra::TCommentDialog::kTextLimit);
    calyra::TCommentDialog dialog(GetMainWindow(), transfer, saving);
    const int result = dialog.Execute();
    if (result == IDOK && transfer.Text != recording->Description()) {
        doc->SetDescription(transfer.Text.c_str());
        AddTraceTab(*doc);
        if (OWL::TFrameWindow* main = GetMainWindow(); main && main->IsWindow()) {
            main->SendMessage(kMsgDescriptionChanged, 1, reinterpret_cast<LPARAM>(doc));
        }
    }
    return result;
}

void CALYRAApp::CmTraceComments() {
    if (TDataDocument* data = CurrentTraceDocument(GetClyDocManager())) {
        EditTraceComments(data, false);
    }
}

void CALYRAApp::CeTraceComments(OWL::TCommandEnabler& enabler) {
    enabler.Enable(CurrentTraceDocument(GetClyDocManager()) != nullptr);
}

void CALYRAApp::ShowStatusText(const char* text) {
    if (StatusBar) {
        StatusBar->SetText(text);
    }
}

// Saving documents to the patient database, exporting a recording to a
// file, closing, deleting and discarding documents, and the trace-comment
// edit that saving asks for when a recording has no description.

#include "app/shell/ClyDocManager.h"

#include "app/shell/ProgramStrings.h"
#include "database/PendingReports.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/NotebookDocument.h"
#include "docview/SummaryDocument.h"
#include "image/ImageDocument.h"
#include "platform/owl/Application.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Notifications of the T-Scan link about recordings (to the main window).
constexpr UINT kMsgRecordingSaved = 0x8012;   // 1 saved, 0 discarded
// Sent by FlushDocument when a recording is left with nothing more to save. The No answer returns
// earlier and sends kMsgRecordingSaved with 0 instead.
constexpr UINT kMsgRecordingClosing = 0x8020; // 0

// Brings the MDI child of the document's first view up, restored.
void ShowFirstView(OWL::TDocument& doc) {
    // A document may have no view, and a view no window or parent, so each step is checked and a
    // missing link leaves the screen as it is.
    OWL::TView* view = doc.GetViewList();
    OWL::TWindow* window = view ? view->GetWindow() : nullptr;
    OWL::TWindow* frame = window ? window->GetParentO() : nullptr;
    if (frame) {
        frame->ShowWindow(SW_SHOWNORMAL);
        frame->BringWindowToTop();
    }
}

bool HasEmptyDescription(TDataDocument& doc) {
    // A document without a recording gives false, so callers skip the description edit and go
    // straight on to storing.
    RawDataFile* recording = doc.GetData();
    return recording && recording->Description()[0] == '\0';
}

} // namespace

void TClyDocManager::NotifyLink(UINT msg, WPARAM code, OWL::TDocument& doc) {
    // The message is sent, not posted: the receiver has finished with the document pointer in
    // LPARAM before this returns. That matters because callers may delete the document afterwards.
    // Without a live main window the notice is dropped.
    OWL::TFrameWindow* main = GetApplication() ? GetApplication()->GetMainWindow() : nullptr;
    if (main && main->IsWindow()) {
        main->SendMessage(msg, code, reinterpret_cast<LPARAM>(&doc));
    }
}

void TClyDocManager::ShowSavedInStatusBar() {
    if (TDocManagerHost* app = GetHost()) {
        app->ShowStatusText(ProgramString(calyra::IDS_FILES_SAVED).c_str());
    }
}

void TClyDocManager::MinimizeWindowCallback(OWL::TWindow* window) {
    if (window) {
        window->ShowWindow(SW_MINIMIZE);
    }
}

// ---- saving ---------------------------------------------------------------------

bool TClyDocManager::FlushDocument(OWL::TDocument& doc) {
    TDocManagerHost* app = GetHost();
    // True tells the caller that the document may go, false that it must stay open. Without a host
    // there is nothing to store into, so closing is not held up.
    if (!app) {
        return true;
    }
    auto* data = dynamic_cast<TDataDocument*>(&doc);
    if (!app->IsPatientSelected()) {
        // Nothing is stored without a patient; but a recording the
        // database does not hold (one opened from the command line) would
        // be gone without a word, so it is asked about all the same.
        const bool unstored = data && data->GetTraceNumber() == 0 && !app->IsLiveDocument(doc);
        // Only a changed recording with trace number 0 that is not live leads to a question here.
        // Any other document passes as flushed without being stored.
        return !unstored || FlushWithoutPatient(*data);
    }
    // The recording branch below does not return after a successful store, so this test decides
    // whether the work is done. If the document still counts as changed, for example because
    // Commit failed, the user is asked again.
    while (doc.IsDirty()) {
        if (doc.GetViewList()) {
            ShowFirstView(doc);
        }
        auto* summary = dynamic_cast<TSummaryDocument*>(&doc);
        const UINT answer =
            PostDocError(doc, summary ? calyra::IDS_SUMMARY_NOT_SAVED : calyra::IDS_FILE_NOT_SAVED,
                         MB_YESNOCANCEL);
        if (answer == IDNO) {
            // No means the changes are dropped. If Revert cannot do that, the document stays open,
            // since closing it would lose changes that are neither saved nor discarded.
            if (!doc.Revert(true)) {
                return false;
            }
            if (data) {
                NotifyLink(kMsgRecordingSaved, 0, doc);
            }
            return true;
        }
        // Cancel, or any answer other than Yes and No, keeps the document open and changed.
        if (answer != IDYES) {
            return false;
        }
        if (data) {
            // The description is settled before StoreTrace, so that the trace is stored with it.
            // Leaving the edit with anything but OK calls off the whole save, and nothing has been
            // written by then.
            if (HasEmptyDescription(*data) && app->EditTraceComments(data, true) != IDOK) {
                return false;
            }
            // StoreTrace comes before Commit: a recording the database did not take is never
            // committed, so its changes are still there for another try.
            if (!app->StoreTrace(data)) {
                MessageBox(MainWindowHandle(), "Unable to save trace.", "Error", MB_OK);
                return false;
            }
            if (data->Commit(false)) {
                NotifyLink(kMsgRecordingSaved, 1, doc);
            }
        } else if (summary) {
            // A summary hangs below its recording, so the recording at the root is stored first if
            // it has changes. The result returned is that of the summary's own Commit.
            SaveDataDocument(*summary);
            return summary->Commit(false);
        } else if (auto* image = dynamic_cast<TImageDocument*>(&doc)) {
            // An image is committed first and then handed to the host. The host's answer decides
            // whether the document may close. The notebook branch follows the same order.
            image->Commit(false);
            return app->StorePatientImage(image);
        } else if (auto* notebook = dynamic_cast<TNotebookDocument*>(&doc)) {
            notebook->Commit(false);
            return app->UpdatePatientNotes(notebook);
        }
        // Any other kind: asked again while it stays changed.
    }
    // Reached when the document had no changes to begin with or the loop has saved them, so a
    // recording is announced as closing only once it is settled.
    if (data) {
        NotifyLink(kMsgRecordingClosing, 0, doc);
    }
    return true;
}

void TClyDocManager::SaveDataDocument(OWL::TDocument& summary) {
    OWL::TDocument* root = &summary;
    // Climbs to the topmost document. For a summary two levels below its recording, the loop takes
    // two steps and ends at the one without a parent.
    while (root->GetParentDoc()) {
        root = root->GetParentDoc();
    }
    auto* data = dynamic_cast<TDataDocument*>(root);
    TDocManagerHost* app = GetHost();
    // Does nothing when the root is not a recording or its own dirty flag is clear, so calling
    // this for a summary of a stored recording writes nothing twice.
    if (!app || !data || !data->GetDirtyFlag()) {
        return;
    }
    if (app->StoreTrace(data) && data->Commit(false)) {
        NotifyLink(kMsgRecordingSaved, 1, *data);
    }
}

void TClyDocManager::CmSaveTrace() {
    TDocManagerHost* app = GetHost();
    OWL::TDocument* root = GetCurrentRootDoc();
    if (!app || !app->IsPatientSelected() || !root) {
        return;
    }
    auto* data = dynamic_cast<TDataDocument*>(root);
    // Asked before the test for changes below, so a recording without a description gets its
    // chance even when nothing else was edited, and a change made by the edit is seen by that
    // test.
    if (data && HasEmptyDescription(*data) && app->EditTraceComments(data, true) != IDOK) {
        return;
    }
    if (!root->IsDirty()) {
        PostDocError(*root, calyra::IDS_ALREADY_SAVED, MB_OK);
        return;
    }
    if (auto* image = dynamic_cast<TImageDocument*>(root)) {
        // Commit runs before the host stores the image, so a failed store has to set the dirty
        // flag again. Otherwise the image would pass for saved and could be closed without a
        // question. The notebook below is treated alike.
        image->Commit(false);
        if (!app->StorePatientImage(image)) {
            image->SetDirty(true);
        } else {
            ShowSavedInStatusBar();
        }
        return;
    }
    if (auto* notebook = dynamic_cast<TNotebookDocument*>(root)) {
        notebook->Commit(false);
        if (!app->UpdatePatientNotes(notebook)) {
            notebook->SetDirty(true);
        } else {
            ShowSavedInStatusBar();
        }
        return;
    }
    if (!data) {
        return;
    }
    // IsDirty was true above, yet the recording's own flag can be clear. In that case StoreTrace
    // is skipped and only Commit runs.
    if (data->GetDirtyFlag()) {
        Hourglass(true);
        const bool stored = app->StoreTrace(data);
        // The hourglass is taken down before the result is looked at, so it is gone on both paths
        // and does not stay up behind the error box.
        Hourglass(false);
        if (!stored) {
            // The recording stays open with its changes; the user is told.
            MessageBox(MainWindowHandle(), "Unable to save trace.", "Error", MB_OK);
            return;
        }
    }
    // The status text and the notice to the link wait for Commit, so neither reports a save that
    // did not complete.
    if (!data->Commit(false)) {
        return;
    }
    ShowSavedInStatusBar();
    NotifyLink(kMsgRecordingSaved, 1, *data);
}

void TClyDocManager::CmSaveAll() {
    TDocManagerHost* app = GetHost();
    if (!app) {
        return;
    }
    bool result = true;
    // The loop walks a copy of the list, so a change to the manager's own list during a save
    // cannot upset the iteration. Unchanged and live documents are passed over.
    for (OWL::TDocument* doc : std::vector<OWL::TDocument*>(GetDocList())) {
        if (!doc->IsDirty() || IsLiveDocument(*doc)) {
            continue;
        }
        if (auto* data = dynamic_cast<TDataDocument*>(doc)) {
            if (app->StoreTrace(data)) {
                // Commit stands to the left of && so that it runs even after an earlier failure.
                // With the operands swapped, one false result would keep later documents from
                // being committed.
                result = data->Commit(false) && result;
                if (result) {
                    NotifyLink(kMsgRecordingSaved, 1, *data);
                }
            }
        } else if (auto* image = dynamic_cast<TImageDocument*>(doc)) {
            ShowFirstView(*image);
            result = image->Commit(false) && result;
            if (!app->StorePatientImage(image)) {
                image->SetDirty(true);
            }
        } else if (auto* notebook = dynamic_cast<TNotebookDocument*>(doc)) {
            result = notebook->Commit(false) && result;
            app->UpdatePatientNotes(notebook);
        }
    }
    if (result) {
        ShowSavedInStatusBar();
    }
}

// ---- exporting ------------------------------------------------------------------

OWL::TDocTemplate* TClyDocManager::ChooseExportTemplate(OWL::TDocument& doc) {
    std::vector<OWL::TDocTemplate*> offered;
    for (OWL::TDocTemplate* tpl : GetTemplates()) {
        // Offers only templates that are visible, can write and accept this kind of document. With
        // none left, no path is asked for.
        if (tpl->IsVisible() && !tpl->IsFlagSet(OWL::dtReadOnly) && tpl->IsMyKindOfDoc(doc)) {
            offered.push_back(tpl);
        }
    }
    if (offered.empty()) {
        return nullptr;
    }
    std::string path = doc.GetDocPath() ? doc.GetDocPath() : "";
    // The choice counts from 1, and 0 or less means none was made. With three templates offered, a
    // result of 2 picks offered[1]. The document takes the path before the template is returned,
    // so the caller can write to GetDocPath.
    const int chosen = SelectDocPath(offered, path, OWL::dtNoReadOnly, true);
    if (chosen <= 0 || !doc.SetDocPath(path.c_str())) {
        return nullptr;
    }
    return offered[static_cast<std::size_t>(chosen - 1)];
}

void TClyDocManager::CmExportTrace() {
    TDocManagerHost* app = GetHost();
    OWL::TDocument* root = GetCurrentRootDoc();
    if (!app || !app->IsPatientSelected() || !root) {
        return;
    }
    OWL::TDocTemplate* tpl = ChooseExportTemplate(*root);
    if (!tpl) {
        return;
    }
    if (tpl != root->GetTemplate()) {
        root->SetTemplate(tpl);
    }
    // Only Yes removes the names; any other answer writes the recording with its patient's name.
    const bool removeNames =
        MessageBox(MainWindowHandle(), ProgramString(calyra::IDS_REMOVE_PHI).c_str(),
                   ProgramString(calyra::IDS_EXPORT_DATA).c_str(), MB_YESNO) == IDYES;
    auto* data = dynamic_cast<TDataDocument*>(root);
    RawDataFile* recording = data ? data->GetData() : nullptr;
    if (!recording || !root->GetDocPath()) {
        return;
    }
    // The file carries the sent-traces number instead of the name; the
    // open recording keeps its patient's name. Without a logged number the
    // departure could not be traced back, so nothing is written.
    const int number = removeNames ? app->LogSentTrace(recording->PatientName(), recording->Description()) : 0;
    // The number must exist before writing starts, because SaveAnonymised puts it into the file.
    if (removeNames && number == 0) {
        return;
    }
    std::ofstream out(root->GetDocPath(), std::ios::binary | std::ios::trunc);
    bool written = false;
    if (out) {
        written = removeNames ? recording->SaveAnonymised(out, number) : recording->save(out);
        // Closing flushes what is still buffered, so a late write error, such as a full disk,
        // shows in the stream state that the next test reads. Testing before the close would miss
        // it.
        out.close();
    }
    if (written && out) {
        root->SetDirty(false);
    } else if (removeNames) {
        // The entry was logged before the write, so a failed write takes it back. The log then
        // lists no file that was never finished.
        app->DeleteSentTraceLogEntry(number);
    }
}

// ---- closing, deleting, discarding -----------------------------------------------

void TClyDocManager::CmCloseDocument() {
    TDocManagerHost* app = GetHost();
    if (app && app->IsPrinting()) {
        return;
    }
    OWL::TDocument* root = GetCurrentRootDoc();
    // CanClose comes first, as it can still refuse. Only after Close has succeeded is the document
    // announced and deleted.
    if (!root || !root->CanClose()) {
        return;
    }
    if (!root->Close()) {
        PostDocError(*root, calyra::IDS_UNABLE_TO_CLOSE, MB_OK);
        return;
    }
    // Posted while the document still exists, because the event carries a reference to it. After
    // the delete, root must not be used.
    PostEvent(OWL::dnClose, *root);
    delete root;
}


bool TClyDocManager::FlushWithoutPatient(TDataDocument& data) {
    // Every answer returns, so the question is put once at most. A recording without changes skips
    // it and counts as flushed.
    while (data.IsDirty()) {
        if (data.GetViewList()) {
            ShowFirstView(data);
        }
        const UINT answer = PostDocError(data, calyra::IDS_FILE_NOT_SAVED, MB_YESNOCANCEL);
        if (answer == IDNO) {
            if (!data.Revert(true)) {
                return false;
            }
            NotifyLink(kMsgRecordingSaved, 0, data);
            return true;
        }
        if (answer != IDYES) {
            return false;
        }
        // A recording is stored for its patient: it stays open until one
        // is selected.
        MessageBox(MainWindowHandle(),
                   "No patient is selected, and a recording is stored for its patient.\n\n"
                   "Select the patient of this recording, then close the recording again to store it.",
                   "Save Recording", MB_ICONINFORMATION | MB_OK);
        // Yes also ends in false: nothing has been stored, and a true result would let the
        // recording close and be lost.
        return false;
    }
    return true;
}
bool TClyDocManager::CloseDocument(OWL::TDocument* doc) {
    TDocManagerHost* app = GetHost();
    // Unlike CmCloseDocument, this takes the document from the caller and reports the outcome.
    // True means that it has been deleted and the caller's pointer is dead; false means that it is
    // still open.
    if (!doc || (app && app->IsPrinting()) || !doc->CanClose()) {
        return false;
    }
    if (!doc->Close()) {
        PostDocError(*doc, calyra::IDS_UNABLE_TO_CLOSE, MB_OK);
        return false;
    }
    PostEvent(OWL::dnClose, *doc);
    delete doc;
    return true;
}

void TClyDocManager::CmDeleteTrace() {
    TDocManagerHost* app = GetHost();
    auto* data = dynamic_cast<TDataDocument*>(GetCurrentRootDoc());
    if (!app || !data) {
        return;
    }
    const std::string caption = ProgramString(calyra::IDS_DELETE_TRACE_DOCUMENT);
    // The note about pending report requests is added to the question, so the user sees it before
    // deciding.
    const std::string question = ProgramString(calyra::IDS_DELETE_TRACE_QUESTION) +
                                 clyrdb::PendingReportsNote(app->PendingReportRequests(data), "trace");
    if (MessageBox(MainWindowHandle(), question.c_str(), caption.c_str(), MB_YESNO) != IDYES) {
        return;
    }
    // The database goes first. If it refuses, the open document has not been touched and stays
    // usable.
    if (!app->DeleteTrace(data)) {
        MessageBeep(MB_ICONHAND);
        MessageBox(MainWindowHandle(), ProgramString(calyra::IDS_DELETE_TRACE_FAILED).c_str(),
                   caption.c_str(), MB_OK);
        return;
    }
    // CanClose is not called on this road, so nobody is asked to save a recording that was just
    // deleted.
    data->Revert(true);
    // Announced as closed, so its tab goes with it.
    PostEvent(OWL::dnClose, *data);
    delete data;
}

void TClyDocManager::CmDiscardAll() {
    MessageBeep(MB_ICONQUESTION);
    if (MessageBox(MainWindowHandle(), "Are you sure you want to discard all files?", "Confirm",
                   MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    // A copy is needed here, as the loop deletes documents while it runs.
    for (OWL::TDocument* doc : std::vector<OWL::TDocument*>(GetDocList())) {
        // A live view's document goes with its view, not with the others.
        if (IsLiveDocument(*doc)) {
            continue;
        }
        // The one question above covers all documents. Changes are reverted before the close is
        // announced, and no document is asked about again.
        if (doc->IsDirty()) {
            doc->Revert(true);
        }
        PostEvent(OWL::dnClose, *doc);
        delete doc;
    }
}

// What the application does when the document manager makes or closes a
// document or a view, bringing a document to the front, and opening the
// files dropped on the main window.

#include "app/shell/CALYRAApp.h"

#include "app/shell/ClyDocManager.h"
#include "app/shell/MDIFrame.h"
#include "app/shell/ProgramStrings.h"
#include "docview/DataDocument.h"
#include "image/ImageDocument.h"
#include "platform/freeimage/PictureFile.h"
#include "platform/owl/DropInfo.h"
#include "platform/win/MessageBox.h"

#include <strings.h>

namespace {

// Views are told with this that their document was brought to the front.
constexpr int kVnDocumentActivated = 108;

// A dot in a folder name does not count: "/data.trc/rec" has no extension, while "/data/rec.Trc"
// matches because case is ignored.
bool HasTraceExtension(const std::string& path) {
    const std::size_t name = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (name != std::string::npos && dot < name)) {
        return false;
    }
    return strcasecmp(path.c_str() + dot, ".TRC") == 0;
}

} // namespace

void CALYRAApp::EvNewView(OWL::TView& view) { EvViewCreated(view); }

void CALYRAApp::EvCloseView(OWL::TView& view) { EvViewClosed(view); }

void CALYRAApp::EvNewDocument(OWL::TDocument& doc) { EvDocumentCreated(doc); }

void CALYRAApp::EvCloseDocument(OWL::TDocument& doc) { EvDocumentClosed(doc); }

void CALYRAApp::EvDocumentCreated(OWL::TDocument& doc) {
    // Only a document without a path gets its trace id here; for dropped recordings
    // OpenDroppedFiles assigns it after opening.
    if (!doc.GetDocPath()) {
        AssignTraceId(dynamic_cast<TDataDocument*>(&doc));
    }
    AddTraceTab(doc);
    ClearViewsMenu();
}

void CALYRAApp::EvDocumentClosed(OWL::TDocument& doc) { RemoveTraceTab(doc); }

void CALYRAApp::EvViewCreated(OWL::TView& view) {
    auto* frame = dynamic_cast<OWL::TMDIFrame*>(GetMainWindow());
    OWL::TMDIClient* client = frame ? frame->GetClientWindow() : nullptr;
    OWL::TWindow* window = view.GetWindow();
    // Without an MDI client to hold it or a window to show, the view gets neither a child frame
    // nor an entry in the views menu.
    if (!client || !window) {
        return;
    }
    auto* child = new CALYRAMDIChild(*client, nullptr, window, false, this);
    child->SetCaption(view.GetViewName());
    if (OWL::TMenuDescr* menu = view.GetViewMenu()) {
        child->SetMenuDescr(*menu);
    }
    // A child window needs its parent's handle, so it is created at once only when the main frame
    // already has a window.
    if (frame->IsWindow()) {
        child->Create();
    }
    AddViewToViewsMenu(view);
}

void CALYRAApp::EvViewClosed(OWL::TView& view) {
    if (!view.HasDocument()) {
        return;
    }
    OWL::TDocument* root = &view.GetDocument();
    while (root->GetParentDoc()) {
        root = root->GetParentDoc();
    }
    // The notice starts at the root document, even when the view belonged to a child document. The
    // last argument leaves out the closing view itself.
    root->NotifyViews(OWL::vnViewClosed, reinterpret_cast<LPARAM>(&view), &view);
}

void CALYRAApp::ActivateDocument(OWL::TDocument* doc) {
    // Nothing is raised or restored while Tiling is set.
    if (!doc || Tiling) {
        return;
    }
    for (OWL::TView* view = doc->GetViewList(); view; view = doc->NextView(view)) {
        OWL::TWindow* window = view->GetWindow();
        // The parent of the view's window is the MDI child that EvViewCreated put around it; a
        // view without one has nothing to raise.
        OWL::TWindow* frame = window ? window->GetParentO() : nullptr;
        if (!frame) {
            continue;
        }
        // Raising alone would leave a minimised window an icon, so it is restored first.
        if (frame->IsIconic()) {
            frame->ShowWindow(SW_RESTORE);
        }
        frame->BringWindowToTop();
    }
    // The loop runs over a copy of the list, so a change to the document's children during
    // activation cannot upset it.
    for (OWL::TDocument* child : std::vector<OWL::TDocument*>(doc->GetChildDocs())) {
        ActivateDocument(child);
    }
    // The recursion builds the menu for the child documents first, so the call for the outermost
    // document comes last and its menu is the one that stays.
    BuildViewsMenu(*doc);
    doc->NotifyViews(kVnDocumentActivated, 0);
}

LRESULT CALYRAApp::EvDropFiles(WPARAM drop, LPARAM) {
    OWL::TDropInfo dropInfo(reinterpret_cast<HDROP>(drop));
    // Without a selected patient the whole drop is refused. DragFinish is still called, because it
    // releases the memory Windows holds for the drop.
    if (!IsPatientSelected()) {
        MessageBeep(MB_ICONEXCLAMATION);
        MessageBox(GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr,
                   LoadString(calyra::IDS_SELECT_PATIENT_TO_DROP).c_str(),
                   LoadString(calyra::IDS_DRAG_DROP_ERROR).c_str(), MB_OK | MB_ICONSTOP);
        dropInfo.DragFinish();
        return 0;
    }
    // Names and positions are copied out first, so opening the files works on its own list and not
    // on the drop handle, which DragFinish ends.
    std::vector<TFileDrop> files;
    const UINT count = dropInfo.DragQueryFileCount();
    for (UINT i = 0; i < count; ++i) {
        TFileDrop file;
        file.FileName = dropInfo.DragQueryFile(i);
        OWL::TPoint point;
        file.InClientArea = dropInfo.DragQueryPoint(point);
        file.Point = point;
        files.push_back(file);
    }
    OpenDroppedFiles(files);
    dropInfo.DragFinish();
    return 0;
}

void CALYRAApp::OpenDroppedFiles(const std::vector<TFileDrop>& files) {
    TClyDocManager* manager = GetClyDocManager();
    for (const TFileDrop& drop : files) {
        // A ".TRC" file for which no template is found is not given up: it goes on to the picture
        // attempt below.
        OWL::TDocTemplate* tpl =
            manager && HasTraceExtension(drop.FileName) ? TraceTemplateForFile(drop.FileName) : nullptr;
        if (tpl) {
            bool cancelled = false;
            if (OWL::TDocument* doc = OpenTraceDocument(*tpl, drop.FileName, cancelled)) {
                AssignTraceId(dynamic_cast<TDataDocument*>(doc));
                // Not stored yet: closing it offers to save it to the database.
                if (auto* trace = dynamic_cast<TDataDocument*>(doc)) {
                    trace->SetDatabaseTrace(Database, 0);
                }
                doc->SetDirty(true);
            }
            // A recording that did not open, or whose read the user
            // stopped, is not offered as a picture.
            continue;
        }
        fipImage image;
        // Loading serves as the test whether the file is a picture; the document is given the
        // path, not the loaded image.
        if (freeimage::LoadPictureFile(drop.FileName.c_str(), image)) {
            auto* doc = new TImageDocument();
            OWL::TDocTemplate* imageTpl = manager ? manager->FindTemplateByKey("IMAGE") : nullptr;
            // A missing manager also leads here, so the manager is not null when the view is
            // created below. The document has no other owner yet and is deleted.
            if (!imageTpl) {
                delete doc;
                continue;
            }
            doc->SetDocPath(drop.FileName.c_str());
            doc->SetTemplate(imageTpl);
            manager->CreateView(*doc, imageTpl);
            doc->SetDirty(true);
            continue;
        }
        // Reached when a file is neither opened as a recording nor readable as a picture; the
        // remaining files are still tried.
        MessageBox(GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr, "Unsupported file format.",
                   "Error loading file", MB_OK);
    }
}

#pragma once

// The program's frame and documents as the view tests set them up and
// take them down: an application with its MDI frame and document manager,
// trace documents, and sizing a view's MDI child.

#include "tests/docview/core/TestRecordings.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "platform/owl/Application.h"
#include "platform/owl/DocView.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Window.h"

#include <memory>
#include <vector>

namespace docviewtest {

// Gives the application its main window (the frame, of this size, not yet
// created) and a document manager.
inline void SetMainFrame(OWL::TApplication& app, OWL::TMDIFrame* frame, int width, int height) {
    frame->Attr.W = width;
    frame->Attr.H = height;
    app.SetMainWindow(frame);
    app.SetDocManager(new OWL::TDocManager(2, &app));
}

// The same for a new application ("Calyra", kept in `app`) and a new plain
// MDI frame, which it returns.
inline OWL::TMDIFrame* StartApplication(std::unique_ptr<OWL::TApplication>& app, int width,
                                        int height) {
    app = std::make_unique<OWL::TApplication>("Calyra");
    auto* frame = new OWL::TMDIFrame("Calyra", 0);
    SetMainFrame(*app, frame, width, height);
    return frame;
}

// Deletes every document of the application (their views go with them),
// dirty or not.
inline void DeleteDocuments(OWL::TApplication& app) {
    for (OWL::TDocument* doc : std::vector<OWL::TDocument*>(app.GetDocManager()->GetDocList())) {
        doc->SetDirty(false);
        delete doc;
    }
}

// A trace document holding the recording, with nothing to save.
inline TDataDocument* NewTraceDocument(std::unique_ptr<RawDataFile> recording) {
    auto* document = new TDataDocument(nullptr);
    document->AttachData(recording.release());
    document->SetDirty(false);
    return document;
}

// Sizes a view's MDI child so the view gets this client size; false when
// the view has no parent window to size.
inline bool SizeClient(OWL::TWindow& view, int width, int height) {
    OWL::TWindow* child = view.GetParentO();
    if (!child) {
        return false;
    }
    RECT outer{0, 0, width, height};
    ::AdjustWindowRectEx(&outer, child->Attr.Style, FALSE, child->Attr.ExStyle);
    child->SetWindowPos(nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                        SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    ProcessEvents();
    return true;
}

} // namespace docviewtest

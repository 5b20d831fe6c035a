#pragma once

// TJawSweepCompanions: what a jaw-tracking sweep view tells the views that
// arrange its companions around it. Zooming a jaw-tracking sweep view
// (TSweepView::BeginZoom) opens its zoom view and, beside it, a jaw-tracking
// summary with its summary view, an X-Y view and an EMG levels view; its
// command 354 opens a 3-D skull view. A view that places those windows (the
// combined EMG and jaw-tracking sweep) reaches them only through this
// interface, so it needs no link to the jaw-tracking library.
//
// Every accessor answers what the sweep view holds now: null for a view it
// has not opened or that has closed. The pointers do not own: the views
// belong to their frames and the summary to the document manager.

#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

namespace OWL {
class TView;
}
class TEMGLevelView;
class TSummaryDocument;
class TZoomView;

class CLY_EXPORT TJawSweepCompanions {
public:
    virtual ~TJawSweepCompanions();

    // The jaw-tracking summary document whose marks the sweep view shows.
    virtual TSummaryDocument* JawSummaryDocument() = 0;
    // The summary view of that document (template "EGNSUM").
    virtual OWL::TView* JawSummaryView() = 0;
    // The X-Y view of the recording (template "XY").
    virtual OWL::TView* JawXYView() = 0;
    // The EMG levels (bar graph) view (template "EMGBAR").
    virtual TEMGLevelView* JawLevelView() = 0;
    // The sweep view's own zoom view.
    virtual TZoomView* JawZoomView() = 0;
    // The 3-D skull view opened by command 354 (template "SKULL").
    virtual OWL::TView* JawSkullView() = 0;
    // Where the sweep view places its summary view, in MDI client
    // coordinates (x, y, width, height); the arranging view hands it over.
    virtual OWL::TRect JawSummaryRect() const = 0;
    virtual void SetJawSummaryRect(const OWL::TRect& rect) = 0;
};

#pragma once

// What the sweep and zoom view tests share: an application with an MDI
// frame, a document manager holding the templates of the combined sweep
// ("COMBO") and the zoom view ("ZOOM"), and probe classes that open the
// views' state to the tests.

#include "tests/docview/core/TestRecordings.h"

#include "docview/DataDocument.h"
#include "docview/SweepView.h"
#include "docview/ZoomView.h"
#include "platform/owl/Application.h"
#include "platform/owl/DocView.h"
#include "platform/owl/Frame.h"

#include <QEvent>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace viewtest {

// The sweep view with its state open to the tests, and a count of the
// marking operations a derived view would do.
class SweepProbe : public TSweepView {
public:
    explicit SweepProbe(TDataDocument& doc) : TSweepView(doc) {}
    static const char* StaticName() { return TSweepView::StaticName(); }

    void MarkWindow() override { ++Marks; }
    void UnMarkAll() override { ++UnMarkAlls; }
    int NumberOfMarkers() override { return Markers; }

    using TSweepView::ChannelMask;
    using TSweepView::ClientRect;
    using TSweepView::DragDC;
    using TSweepView::Dragging;
    using TSweepView::Graph;
    using TSweepView::GridOn;
    using TSweepView::LabelBar;
    using TSweepView::LabelButton;
    using TSweepView::LabelRec;
    using TSweepView::Multiplier;
    using TSweepView::Origin;
    using TSweepView::SlowDivisor;
    using TSweepView::SlowDrawing;
    using TSweepView::SlowRedraw;
    using TSweepView::SlowRepeat;
    using TSweepView::ZoomCursor;
    using TSweepView::ZoomRequest;
    using TSweepView::ZoomView;
    using TSweepView::ZoomWidth;

    int Marks = 0;
    int UnMarkAlls = 0;
    int Markers = 0;
};

class ZoomProbe : public TZoomView {
public:
    explicit ZoomProbe(TDataDocument& doc) : TZoomView(doc) {}
    static const char* StaticName() { return TZoomView::StaticName(); }

    using TSweepView::ClientRect;
    using TSweepView::Graph;
    using TSweepView::GridOn;
    using TSweepView::Origin;
    using TSweepView::ReadoutRegion;
    using TZoomView::CursorDrawn;
    using TZoomView::CursorX;
    using TZoomView::Horizontal4X;
    using TZoomView::ReadoutOn;
    using TZoomView::ReadoutText;
    using TZoomView::ReferenceSample;
    using TZoomView::RequestedFirstSample;
    using TZoomView::RequestedWidth;
    using TZoomView::ShownFirstSample;
    using TZoomView::ShownWidth;
};

// A view that hears the document's events, to see what the views send.
class EventListener : public OWL::TWindowView {
public:
    explicit EventListener(OWL::TDocument& doc) : OWL::TWindowView(doc) {}
    static const OWL::TResponseTable<EventListener> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }
    bool VnData(LPARAM item) { return Record(101, item); }
    bool VnSync(LPARAM item) { return Record(106, item); }
    bool VnMarked(LPARAM item) { return Record(107, item); }
    bool Record(int event, LPARAM item) {
        Events.emplace_back(event, item);
        return true;
    }
    // The items of the events with this number, in order.
    std::vector<LPARAM> Items(int event) const;
    std::vector<std::pair<int, LPARAM>> Events;
};

// An application that records the commands reaching it.
class TestApp : public OWL::TApplication {
public:
    TestApp() : OWL::TApplication("Calyra") {}
    static const OWL::TResponseTable<TestApp> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }
    void CmAddView() { ++AddViews; }
    int AddViews = 0;
};

// Runs the event loop until `done` holds; false when it still does not
// after ten seconds.
bool WaitFor(const std::function<bool()>& done);

// Saves the window as the screen shows it, its child windows included.
void SaveScreenPng(const OWL::TWindow& window, const std::string& name);

using SweepTemplate = OWL::TDocTemplateT<TDataDocument, SweepProbe>;
using ZoomTemplate = OWL::TDocTemplateT<TDataDocument, ZoomProbe>;

class ViewTest : public ::testing::Test {
public:
    // Sends a key press (and release) to a window as the keyboard would.
    static void PressKey(OWL::TWindow& window, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static void HoldKey(OWL::TWindow& window, int qtKey, bool down);

protected:
    void SetUp() override;
    void TearDown() override;
    // The application's main window (a plain MDI frame); a test that looks
    // at what reaches the main window gives its own.
    virtual OWL::TMDIFrame* NewFrame() { return new OWL::TMDIFrame("Calyra", 0); }

    // A trace document holding the generated recording, shown in a sweep
    // view in an MDI child of the given client size.
    SweepProbe* OpenSweep(const docviewtest::RecordingOptions& options = {}, int width = 1000,
                          int height = 600);
    // The document of the last OpenSweep.
    TDataDocument& Document() { return *document_; }
    ZoomProbe* Zoom(SweepProbe& view) { return dynamic_cast<ZoomProbe*>(view.ZoomView); }

    // Sizes a view's MDI child so the view gets this client size.
    void SizeClient(OWL::TWindow& view, int width, int height);
    // Paints what is invalid now.
    static void Repaint(OWL::TWindow& window);
    // The colour of a pixel of a window's back buffer (device coordinates).
    static OWL::TColor Pixel(const OWL::TWindow& window, int x, int y);
    // The same at a logical point of the views' y-up mapping.
    static OWL::TColor LogicalPixel(const OWL::TWindow& window, int x, int y);
    // Pixels of colour c in a device rectangle of the back buffer.
    static int Count(const OWL::TWindow& window, OWL::TColor c, const QRect& area);

    // Mouse input in client pixels.
    static void Mouse(OWL::TWindow& window, QEvent::Type type, Qt::MouseButton button, int x, int y);

    std::unique_ptr<TestApp> app_;
    OWL::TMDIFrame* frame_ = nullptr;
    SweepTemplate sweepTemplate_{"Combined Sweep", "COMBO", nullptr, nullptr, 0};
    ZoomTemplate zoomTemplate_{"Zoom", "ZOOM", nullptr, nullptr, OWL::dtHidden};
    TDataDocument* document_ = nullptr;
    docviewtest::AppStringsScope strings_;
    docviewtest::UserRegistryScope registry_;
};

} // namespace viewtest

#pragma once

// What the multi-sweep view tests share: the view with its state open to
// the tests, a stand-in for the jaw-tracking sweep view (it opens the
// companions the multi-sweep view arranges), and a generated recording
// with jaw tracking and eight muscles.

#include "views/zqv/MultiSweepView.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/EMGLevelView.h"
#include "docview/JawSweepCompanions.h"
#include "docview/SummaryDocument.h"
#include "docview/SweepView.h"
#include "docview/ZoomView.h"
#include "platform/owl/DocView.h"

#include <memory>

namespace zqvtest {

class MultiProbe : public TMultiSweepView {
public:
    explicit MultiProbe(TDataDocument& doc) : TMultiSweepView(doc) {}
    using TMultiSweepView::ActivityView;
    using TMultiSweepView::EGNSummaryView;
    using TMultiSweepView::EGNZoomView;
    using TMultiSweepView::EMGChannelCount;
    using TMultiSweepView::EMGLevelView;
    using TMultiSweepView::Layout;
    using TMultiSweepView::LevelPaneWidth;
    using TMultiSweepView::LowGain;
    using TMultiSweepView::Origin;
    using TMultiSweepView::SummaryDoc;
    using TMultiSweepView::SummaryView;
    using TMultiSweepView::XYView;
    using TMultiSweepView::ZoomCursor;
    using TMultiSweepView::ZoomView;
    using TMultiSweepView::ZoomWidth;
};

// A jaw-tracking summary: plain windows as marks.
class JawSummary : public TSummaryDocument {
public:
    explicit JawSummary(OWL::TDocument* parent) : TSummaryDocument(parent) {}
    using TSummaryDocument::Mark;
    bool Mark(unsigned start, unsigned length) override;
    bool Open(int, const char* = nullptr) override { return true; }
    bool Close() override { return true; }
    bool CanClose() override { return true; }
    void GenerateNarrative() override {}
};

// A window that only stands in a place.
class PlainView : public OWL::TWindowView {
public:
    explicit PlainView(OWL::TDocument& doc) : OWL::TWindowView(doc) {}
    const char* GetViewName() override { return "Plain"; }
};

// The jaw-tracking sweep as the multi-sweep view sees it: zooming opens a
// zoom view ("ZOOM"), a summary with its view ("EGNSUM"), an X-Y view
// ("XY") and the EMG levels view ("EMGBAR"); command 354 opens a skull
// view ("SKULL").
class FakeJawSweep : public TSweepView, public TJawSweepCompanions {
public:
    explicit FakeJawSweep(TDataDocument& doc) : TSweepView(doc) {}

    static const OWL::TResponseTable<FakeJawSweep> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    bool BeginZoom(bool minimizeOthers) override;
    void CmSkull();

    TSummaryDocument* JawSummaryDocument() override { return Summary; }
    OWL::TView* JawSummaryView() override { return SummaryView; }
    OWL::TView* JawXYView() override { return XY; }
    TEMGLevelView* JawLevelView() override { return Levels; }
    TZoomView* JawZoomView() override { return ZoomView; }
    OWL::TView* JawSkullView() override { return Skull; }
    OWL::TRect JawSummaryRect() const override { return SummaryPlace; }
    void SetJawSummaryRect(const OWL::TRect& rect) override { SummaryPlace = rect; }

    int Zooms = 0;
    JawSummary* Summary = nullptr;
    OWL::TView* SummaryView = nullptr;
    OWL::TView* XY = nullptr;
    TEMGLevelView* Levels = nullptr;
    OWL::TView* Skull = nullptr;
    OWL::TRect SummaryPlace{0, 0, 0, 0};

private:
    OWL::TView* Open(const char* key, OWL::TDocument& doc);
};

// A recording with jaw tracking (channels 0, 1, 3) and eight muscles (4 to
// 11), `frames` frames at `rate` per second; its EMG function is stated
// unless `function` is 0. Every channel has the magnification given.
std::unique_ptr<RawDataFile> JawAndMuscles(unsigned frames = 12000, unsigned short rate = 1000,
                                           int function = 1, unsigned char magnification = 10);

} // namespace zqvtest

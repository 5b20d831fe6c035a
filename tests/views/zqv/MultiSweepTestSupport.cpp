/*
 * Carries out the test doubles' side of a zoom. Zooming the fake sweep opens the zoom view and
 * then its companions by template key, on the sweep's own document except for the summary view,
 * which gets a summary document made at the first zoom.
 */
#include "tests/views/zqv/MultiSweepTestSupport.h"

#include "tests/docview/core/TestRecordings.h"

namespace zqvtest {

bool JawSummary::Mark(unsigned start, unsigned length) {
    auto* marker = new TDataMarker(start, length, 0);
    if (!TSummaryDocument::Mark(marker)) {
        // The summary keeps a marker it accepts; a refused one has no other owner, so it is
        // deleted here.
        delete marker;
        return false;
    }
    return true;
}

const OWL::TResponseTable<FakeJawSweep> FakeJawSweep::ResponseTable{
    {&TSweepView::ResponseTable}, {OWL::OnCommand(clyzqvvw::CM_SKULL, &FakeJawSweep::CmSkull)}};

OWL::TView* FakeJawSweep::Open(const char* key, OWL::TDocument& doc) {
    OWL::TDocManager& manager = GetDocument().GetDocManager();
    OWL::TDocTemplate* tpl = manager.MatchTemplate(key);
    return tpl ? manager.CreateView(doc, tpl) : nullptr;
}

bool FakeJawSweep::BeginZoom(bool) {
    if (ZoomView) {
        return false;
    }
    ++Zooms;
    OpenZoomView("ZOOM");
    // A later zoom reuses the summary, so its marks outlast a closed zoom.
    if (!Summary) {
        Summary = new JawSummary(Document);
    }
    SummaryView = Open("EGNSUM", *Summary);
    XY = Open("XY", *Document);
    Levels = dynamic_cast<TEMGLevelView*>(Open("EMGBAR", *Document));
    return true;
}

void FakeJawSweep::CmSkull() {
    Skull = Open("SKULL", *Document);
}

std::unique_ptr<RawDataFile> JawAndMuscles(unsigned frames, unsigned short rate, int function,
                                           unsigned char magnification) {
    docviewtest::RecordingOptions options;
    options.frames = frames;
    options.rate = rate;
    options.magnification = magnification;
    std::unique_ptr<RawDataFile> recording = docviewtest::MakeRecording(options);
    recording->EMGFunction(static_cast<EMGFunctionType>(function));
    return recording;
}

} // namespace zqvtest

/*
 * Gives the chewing tests one place for their pictures and one way to build and draw a graph.
 * MakeGraph takes its size from a canvas and DrawGraph paints on one, so both should get the same
 * canvas.
 */
#include "tests/views/mastication/MasticationTestSupport.h"

#include "tests/docview/core/TestRecordings.h"

#include "data/RawDataFile.h"
#include "docview/DisplaySettings.h"
#include "views/mastication/ChewXYGraph.h"

namespace chewtest {

std::filesystem::path OutputFolder() { return docviewtest::OutputFolder("mastication"); }

std::filesystem::path SavePng(const QImage& image, const std::string& name) {
    return docviewtest::SavePngIn("mastication", image, name);
}

std::unique_ptr<TChew_XYGraph> MakeGraph(RawDataFile& recording,
                                         const docviewtest::Canvas& canvas) {
    double scales[16];
    // All sixteen entries are filled, so none is handed to the graph uninitialised, however many
    // channels the recording has.
    for (int slot = 0; slot < 16; ++slot) {
        scales[slot] = recording.ChannelMagnification(slot);
    }
    return std::make_unique<TChew_XYGraph>(0, 0, 0, 0, canvas.Width(), canvas.Height(), &recording,
                                           scales, GlobalGraphColors(), 1.0, 2);
}

void DrawGraph(TChew_XYGraph& graph, docviewtest::Canvas& canvas, bool grid, int live) {
    OWL::TRect rect = canvas.Rect();
    SetupDC(canvas.DC(), rect);
    graph.Grid(grid);
    graph.Show(canvas.DC());
    graph.InitializeData(canvas.DC(), true);
    graph.DrawData(canvas.DC(), live, 0);
}

} // namespace chewtest

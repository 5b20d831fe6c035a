#pragma once

// What the mastication view tests share: PNG output under
// test-output/mastication/ and a chewing X-Y graph drawn on a canvas as
// the chewing X-Y view draws it.

#include "tests/docview/core/Canvas.h"

#include <QImage>

#include <filesystem>
#include <memory>
#include <string>

class RawDataFile;
class TChew_XYGraph;

namespace chewtest {

// test-output/mastication/ (created).
std::filesystem::path OutputFolder();
std::filesystem::path SavePng(const QImage& image, const std::string& name);

// A graph over the whole canvas, as the chewing X-Y view builds it: the
// recording's own magnifications, the process-wide colours, scale factor
// 1.0 and unit 2.
std::unique_ptr<TChew_XYGraph> MakeGraph(RawDataFile& recording, const docviewtest::Canvas& canvas);
// SetupDC on the canvas, then Grid(grid), Show, InitializeData and
// DrawData(dc, live, 0).
void DrawGraph(TChew_XYGraph& graph, docviewtest::Canvas& canvas, bool grid = true, int live = 0);

} // namespace chewtest

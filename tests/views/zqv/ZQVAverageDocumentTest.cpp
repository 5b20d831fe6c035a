// The ZQV average document: one filtered copy per recording, shared by all
// ZQV views of it and owned by the data document; the mean of the averaged
// points between two samples; the description limit.

#include "tests/views/zqv/ZQVTestSupport.h"

#include "views/emg/EMGAverageDocument.h"
#include "views/zqv/ZQVAverageDocument.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <string>

using namespace zqvtest;

namespace {

TEST_F(ZQVTest, FourViewsOfOneRecordingShareOneFilteredCopy) {
    Recording options;
    options.Frames = 60000; // a minute at 1000 Hz
    TDataDocument* doc = Trace(options);
    std::vector<ZQVProbe*> views;
    for (int i = 0; i < 4; ++i) {
        views.push_back(OpenZQV(*doc, 800, 500));
        ASSERT_NE(views.back(), nullptr);
    }
    EXPECT_EQ(AverageDocuments(*doc), 1);
    TZQVAverageDocument* shared = TZQVAverageDocument::Find(*doc);
    ASSERT_NE(shared, nullptr);
    for (ZQVProbe* view : views)
        EXPECT_EQ(view->GetAverageDocument(), shared);
    // The copy holds the recording's frames once and the averaged points.
    const std::size_t bytes = shared->MemoryBytes();
    EXPECT_GE(bytes, std::size_t{60000} * 8 * 2);
    std::cout << "[ memory ] 4 ZQV views, 60000 frames x 8 channels: " << AverageDocuments(*doc)
              << " filtered copy of " << bytes << " bytes (" << 4 * bytes
              << " bytes with one per view)\n";
    RecordProperty("FilteredCopies", AverageDocuments(*doc));
    RecordProperty("FilteredCopyBytes", static_cast<int>(bytes));

    // Closing the views leaves the copy with the data document; a new view
    // takes it up again.
    for (ZQVProbe* view : views)
        delete view->GetParentO();
    docviewtest::ProcessEvents();
    EXPECT_EQ(TZQVAverageDocument::Find(*doc), shared);
    ZQVProbe* again = OpenZQV(*doc, 800, 500);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetAverageDocument(), shared);
    EXPECT_EQ(AverageDocuments(*doc), 1);
}

TEST_F(ZQVTest, TheCopyIsNotConfusedWithAnEMGAverageDocument) {
    TDataDocument* doc = Trace({});
    // The EMG library's averaged view keeps its own document on the trace.
    auto* emgAverage = new TEMGAverageDocument(doc);
    ASSERT_EQ(doc->GetChildDocs().size(), 1u);
    EXPECT_EQ(TZQVAverageDocument::Find(*doc), nullptr);
    TZQVAverageDocument& zqv = TZQVAverageDocument::ForDocument(*doc);
    EXPECT_NE(static_cast<TEMGAverageDocument*>(&zqv), emgAverage);
    EXPECT_EQ(&TZQVAverageDocument::ForDocument(*doc), &zqv);
    EXPECT_EQ(doc->GetChildDocs().size(), 2u);
    EXPECT_EQ(zqv.GetParentDoc(), doc);
    EXPECT_TRUE(zqv.Averaged);
    EXPECT_TRUE(zqv.Close());
    EXPECT_TRUE(zqv.CanClose());
}

TEST_F(ZQVTest, AverageBetweenTakesThePointsFromInclusiveToExclusive) {
    Recording options;
    options.Frames = 1000;
    options.Bursts = {{0, 1000}};
    TDataDocument* doc = Trace(options);
    TZQVAverageDocument& average = TZQVAverageDocument::ForDocument(*doc);
    // 32 ms at 1000 Hz: points every 32 frames from frame 0.
    ASSERT_EQ(average.GetPointCount(), 31u);
    const std::vector<unsigned>& samples = average.GetPointSamples();
    const std::vector<double>& values = average.GetPointValues(5);
    auto mean = [&](std::size_t first, std::size_t last) {
        double sum = 0.0;
        for (std::size_t p = first; p < last; ++p)
            sum += values[p];
        return sum / static_cast<double>(last - first);
    };
    struct Case {
        unsigned from, to;
        std::size_t first, last; // expected points [first, last); empty: 0.0
    };
    const Case cases[] = {
        {0, 1000, 0, 31}, // every point
        {0, 32, 0, 1},    // point 1 lies at the exclusive end
        {32, 33, 1, 2},   // a stretch starting on a point includes it
        {33, 64, 0, 0},   // no point inside
        {samples[5], samples[9], 5, 9},
        {500, 400, 0, 0},   // reversed: nothing
        {5000, 9000, 0, 0}, // past the recording
    };
    for (const Case& c : cases) {
        const double expected = c.last > c.first ? mean(c.first, c.last) : 0.0;
        EXPECT_DOUBLE_EQ(average.AverageBetween(5, c.from, c.to), expected)
            << c.from << ".." << c.to;
    }
    // A channel number outside 4 to 11 has no points.
    EXPECT_EQ(average.AverageBetween(2, 0, 1000), 0.0);
    EXPECT_EQ(average.AverageBetween(12, 0, 1000), 0.0);
}

TEST_F(ZQVTest, TheDescriptionKeepsAtMost126CharactersAndTheDocumentClean) {
    TDataDocument* doc = Trace({});
    TZQVAverageDocument& average = TZQVAverageDocument::ForDocument(*doc);
    const std::string longText(200, 'x');
    average.SetDirty(true);
    average.SetDescription(longText.c_str());
    EXPECT_FALSE(average.GetDirtyFlag());
    ASSERT_NE(average.GetAveragedData(), nullptr);
    EXPECT_EQ(std::string(average.GetAveragedData()->Description()), longText.substr(0, 126));
    average.SetDescription(nullptr);
    EXPECT_STREQ(average.GetAveragedData()->Description(), "");
}

} // namespace

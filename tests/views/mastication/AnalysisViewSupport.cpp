/*
 * Prepares the cycle sweep tests, builds an analysed chewing recording and prints views for
 * checking. Printout paints a view into a PDF file, then reads that file back as text and as an
 * image, which ExpectPageStartsAtTheTop can inspect.
 */
#include "tests/views/mastication/AnalysisViewSupport.h"

#include "tests/docview/core/TestApplication.h"
#include "tests/support/PdfPages.h"
#include "tests/views/mastication/MasticationTestSupport.h"

#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/DC.h"
#include "platform/owl/Window.h"
#include "views/mastication/analysis/MasticationDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace chewtest {

void CycleSweepTest::SetUp() {
    viewtest::ViewTest::SetUp();
    SetBackgroundColor(OWL::TColor::Black);
    GlobalStartingCycleNumber(1);
    GlobalDefaultNumberOfCycles(15);
}

std::vector<TCycle> CycleSweepTest::GeneratedCycles() const {
    std::vector<TCycle> cycles;
    short number = 1;
    for (const chewrec::GeneratedCycle& g : generated_.cycles) {
        const auto frame = [](double f) { return static_cast<std::uint32_t>(std::lround(f)); };
        // Positions are rounded to the nearest frame, and the end is then taken one frame earlier:
        // a generated end of 1000.4 gives 999.
        cycles.emplace_back(frame(g.start), frame(g.occlusionStart), frame(g.turningPoint),
                            number++, frame(g.end) - 1, frame(g.occlusionStart) + 50);
    }
    return cycles;
}

TMasticationDocument* AnalysedChewing(const chewrec::ChewingOptions& options,
                                      TDataDocument*& recordingDoc) {
    recordingDoc = docviewtest::NewTraceDocument(chewrec::MakeChewingRecording(options).recording);
    auto* analysis = new TMasticationDocument(recordingDoc);
    // The order matters: the average pattern is computed from the cycles that Analyze finds.
    analysis->Analyze();
    analysis->CalculateACP();
    return analysis;
}

QImage Printout(OWL::TWindow& view, const std::string& title, const std::string& name,
                std::string* text, double pageWidthMm) {
    const auto pdf = OutputFolder() / (name + ".pdf");
    {
        // The inner scope destroys the print context before the file is read back below.
        OWL::TPrintDC dc(pdf.string(), 100, pageWidthMm);
        EXPECT_GT(dc.StartDoc(title.c_str()), 0);
        EXPECT_GT(dc.StartPage(), 0);
        OWL::TRect rect(0, 0, 800, 1100);
        view.Paint(dc, false, rect);
        dc.EndPage();
        dc.EndDoc();
    }
    if (text)
        *text = calytest::PdfText(pdf);
    const auto pages = calytest::RasterisePdf(pdf, 100, OutputFolder() / name);
    // A wrong page count is recorded without stopping; with no pages the caller gets a null image,
    // which ExpectPageStartsAtTheTop rejects.
    EXPECT_EQ(pages.size(), 1u);
    return pages.empty() ? QImage() : pages.front();
}

void ExpectPageStartsAtTheTop(const QImage& page, int buttonHeight) {
    ASSERT_FALSE(page.isNull());
    EXPECT_FALSE(calytest::IsInk(page.pixel(page.width() - 5, page.height() - 5)));
    EXPECT_FALSE(calytest::IsInk(page.pixel(page.width() - 5, 5)));
    int firstInk = -1;
    // Rows are scanned downward until one has ink; if none has, firstInk stays -1 and the
    // assertion after the loop fails.
    for (int y = 0; y < page.height() && firstInk < 0; ++y) {
        if (calytest::InkIn(page, QRect(0, y, 300, 1)) > 0)
            firstInk = y;
    }
    ASSERT_GE(firstInk, 0);
    EXPECT_LT(firstInk, buttonHeight);
}

} // namespace chewtest

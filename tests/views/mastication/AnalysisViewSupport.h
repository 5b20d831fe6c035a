#pragma once

// What the tests of the views over a mastication analysis share: the
// cycle sweeps' fixture, a real analysis of generated chewing, and a
// summary page on paper.

#include "tests/docview/views/ViewTestSupport.h"
#include "tests/views/mastication/ChewingRecording.h"

#include "views/mastication/analysis/Cycle.h"

#include <QImage>

#include <string>
#include <vector>

class TDataDocument;
class TMasticationDocument;

namespace OWL {
class TWindow;
}

namespace chewtest {

// The cycle sweeps' tests: a black background, cycles numbered from 1 and
// 15 of them a page; the generated recording in `generated_`.
class CycleSweepTest : public viewtest::ViewTest {
protected:
    void SetUp() override;
    // The generated cycles as the jaw-tracking analysis would list them.
    std::vector<TCycle> GeneratedCycles() const;

    chewrec::ChewingRecording generated_;
};

// A trace document of generated chewing with nothing to save (kept in
// `recordingDoc`) and a mastication analysis under it, its cycles found and
// their average pattern computed.
TMasticationDocument* AnalysedChewing(const chewrec::ChewingOptions& options,
                                      TDataDocument*& recordingDoc);

// The view's page printed on one PDF page at 100 dots per inch (a
// document of this title, the page `pageWidthMm` wide) and rendered back
// at the same resolution: one page pixel a logical unit. The page's text
// goes to `text` when asked. The files are kept in the test output.
QImage Printout(OWL::TWindow& view, const std::string& title, const std::string& name,
                std::string* text = nullptr, double pageWidthMm = 210.0);
// A printed summary page: white at its right corners, its first line of
// ink (in the left 300 pixels) above `buttonHeight`, where the screen
// keeps the buttons.
void ExpectPageStartsAtTheTop(const QImage& page, int buttonHeight);

} // namespace chewtest

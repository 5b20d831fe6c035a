#pragma once

// What the text view tests share: an application with an MDI frame and a
// document manager, the main program's strings and a private registry;
// printing a view to a PDF page rasterised back with pdftoppm; reading
// pixels of images.

#include "tests/docview/core/TestRecordings.h"

#include "platform/owl/Application.h"
#include "platform/owl/DocView.h"
#include "platform/owl/Frame.h"

#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace texttest {

class TextViewTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes a view of `doc` from `tpl` in an MDI child of the given client size.
    OWL::TView* OpenView(OWL::TDocument& doc, OWL::TDocTemplate& tpl, int width = 600,
                         int height = 400);

    std::unique_ptr<OWL::TApplication> app_;
    OWL::TMDIFrame* frame_ = nullptr;
    docviewtest::AppStringsScope strings_;
    docviewtest::UserRegistryScope registry_;
};

// Sizes a view's MDI child so the view gets this client size.
void SizeClient(OWL::TWindow& view, int width, int height);

// Prints the window's Paint on one PDF page (`dpi` device units per inch)
// and rasterises the page at the same resolution; a null image when
// printing or rasterising failed. The files are kept in the test output.
QImage PrintPage(OWL::TWindow& window, const std::string& name, int dpi = 72);

// The clipboard's picture (a 24- or 32-bit packed DIB) as an image; null
// when there is none.
QImage ClipboardPicture();

// Pixels darker than mid grey within the rectangle.
int DarkPixels(const QImage& image, const QRect& area);
// The rows of the rectangle holding dark pixels, gathered into runs of
// adjacent rows: the number of text lines there.
int InkLines(const QImage& image, const QRect& area);
// The lowest row with a dark pixel in the rectangle, -1 when there is none.
int LastInkRow(const QImage& image, const QRect& area);

} // namespace texttest

// The PDF component: Qt PDF is not in the process until the first file is
// opened; then the file's pages, their size in points and their rendering
// come from the reader module; a file that is not a PDF is refused with
// the reason.

#include "platform/pdf/Pdf.h"
#include "tests/support/LoadedObjects.h"

#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// One QGuiApplication for the program: writing and rendering pages need it.
class GuiApplication : public ::testing::Environment {
public:
    void SetUp() override { app_ = new QGuiApplication(argc_, argv_); }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    int argc_ = 1;
    char name_[16] = "pdf_tests";
    char* argv_[2] = {name_, nullptr};
    QGuiApplication* app_ = nullptr;
};

[[maybe_unused]] const auto* const kApplication =
    ::testing::AddGlobalTestEnvironment(new GuiApplication);

// Two A5 pages; the first has a black square in its upper left quarter.
std::string WritePdf(const QTemporaryDir& dir) {
    const QString path = dir.filePath("two.pdf");
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A5));
    writer.setResolution(72);
    {
        QPainter painter(&writer);
        painter.fillRect(QRect(0, 0, 100, 100), Qt::black);
        writer.newPage();
    }
    return path.toStdString();
}

TEST(PdfTest, OpensPagesThroughTheReaderLoadedWithTheFirstFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = WritePdf(dir);
    EXPECT_FALSE(calytest::IsLoaded("libQt6Pdf"));

    PDF::TPdf pdf;
    int changes = 0;
    pdf.OnPageChange = [&] { ++changes; };
    pdf.SetFileName(path);
    pdf.SetActive(true);
    EXPECT_TRUE(calytest::IsLoaded("libQt6Pdf"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(pdf.GetPageCount(), 2);
    EXPECT_EQ(pdf.GetPageNumber(), 1);
    // A5 is 420 x 595 points.
    EXPECT_NEAR(pdf.GetPageWidth(), 420.0, 1.0);
    EXPECT_NEAR(pdf.GetPageHeight(), 595.0, 1.0);

    // Rendered at one pixel a point: the square's inside is black, the rest
    // of the page white.
    const QImage page = pdf.RenderPage(420, 595);
    ASSERT_EQ(page.size(), QSize(420, 595));
    EXPECT_EQ(page.pixel(50, 50), qRgb(0, 0, 0));
    EXPECT_EQ(page.pixel(300, 400), qRgb(255, 255, 255));

    pdf.SetPageNumber(5);
    EXPECT_EQ(pdf.GetPageNumber(), 2);
    EXPECT_EQ(pdf.RenderPage(420, 595).pixel(50, 50), qRgb(255, 255, 255));
}

TEST(PdfTest, RefusesFilesThatAreNotPdfsWithTheReason) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string text = dir.filePath("note.pdf").toStdString();
    std::ofstream(text) << "not a PDF at all";
    const struct {
        std::string Path;
        std::string Reason;
    } cases[] = {
        {text, "The file is not a PDF document, or it is damaged."},
        {dir.filePath("missing.pdf").toStdString(), "The file does not exist or cannot be read."},
    };
    for (const auto& c : cases) {
        PDF::TPdf pdf;
        pdf.SetFileName(c.Path);
        try {
            pdf.SetActive(true);
            ADD_FAILURE() << c.Path << " opened";
        } catch (const PDF::EPdfError& e) {
            EXPECT_EQ(std::string(e.what()), c.Reason);
        }
        EXPECT_FALSE(pdf.GetActive());
        EXPECT_EQ(pdf.GetPageCount(), 0);
    }
}

} // namespace

/*
 * Runs an application with an MDI frame around each test, opens document views in it and turns
 * what they paint into images that can be measured. SetUp must come first, since OpenView works
 * through the application's document manager; TearDown removes the documents while the application
 * still exists. Printed pages take the way through a PDF file and pdftoppm, and clipboard pictures
 * are decoded from their DIB bytes. The pixel functions share one threshold for dark and clip the
 * area to the image, so an area outside it counts as empty.
 */
#include "tests/docview/text/TextTestSupport.h"

#include "tests/docview/core/TestApplication.h"

#include "platform/owl/Clipboard.h"
#include "platform/owl/DC.h"
#include "platform/owl/Window.h"

#include <QProcess>

#include <cstring>
#include <filesystem>

namespace texttest {

void TextViewTest::SetUp() {
    docviewtest::EnsureQtApp();
    frame_ = docviewtest::StartApplication(app_, 1200, 900);
    ASSERT_TRUE(frame_->Create());
}

void TextViewTest::TearDown() {
    docviewtest::DeleteDocuments(*app_);
    app_.reset();
    docviewtest::ProcessEvents();
}

OWL::TView* TextViewTest::OpenView(OWL::TDocument& doc, OWL::TDocTemplate& tpl, int width,
                                   int height) {
    doc.SetTemplate(&tpl);
    OWL::TView* view = app_->GetDocManager()->CreateView(doc, &tpl);
    // A null view goes back to the caller as it is, and a view without a window is returned
    // unsized.
    if (view && view->GetWindow()) {
        SizeClient(*view->GetWindow(), width, height);
    }
    return view;
}

void SizeClient(OWL::TWindow& view, int width, int height) {
    // A failed assertion leaves only this function. OpenView carries on and returns the view, with
    // the failure recorded.
    ASSERT_TRUE(docviewtest::SizeClient(view, width, height)) << "the view has no MDI child";
}

QImage PrintPage(OWL::TWindow& window, const std::string& name, int dpi) {
    const std::filesystem::path pdf = docviewtest::OutputFolder() / (name + ".pdf");
    const std::filesystem::path prefix = docviewtest::OutputFolder() / name;
    // Removes the PDF of an earlier run, so that a failed print cannot be mistaken for a page.
    std::filesystem::remove(pdf);
    {
        // The inner block destroys the print DC before pdftoppm is started on its file.
        OWL::TPrintDC dc(pdf.string(), dpi);
        if (dc.StartDoc(name.c_str()) <= 0 || dc.StartPage() <= 0) {
            return {};
        }
        OWL::TRect rect = window.GetClientRect();
        window.Paint(dc, false, rect);
        if (dc.EndPage() <= 0 || dc.EndDoc() <= 0) {
            return {};
        }
    }
    QProcess render;
    // With -singlefile the output is the prefix plus ".png", without a page number, which is the
    // name loaded below.
    render.start("pdftoppm",
                 {"-png", "-r", QString::number(dpi), "-singlefile",
                  QString::fromStdString(pdf.string()), QString::fromStdString(prefix.string())});
    // Also false when the program could not be started or takes longer than 60 seconds.
    if (!render.waitForFinished(60000) || render.exitCode() != 0) {
        return {};
    }
    return QImage(QString::fromStdString(prefix.string() + ".png"));
}

QImage ClipboardPicture() {
    OWL::TClipboard clipboard(nullptr);
    // The handle stays the clipboard's property: it is locked and unlocked here but not freed.
    HANDLE dib = clipboard.GetClipboardData(CF_DIB);
    if (!dib) {
        return {};
    }
    const auto* bytes = static_cast<const unsigned char*>(::GlobalLock(static_cast<HGLOBAL>(dib)));
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes, sizeof header);
    QImage image;
    // Other depths, such as 8-bit pictures with a palette, leave the image null.
    if (header.biBitCount == 24 || header.biBitCount == 32) {
        const int width = header.biWidth;
        const int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
        const int pixelBytes = header.biBitCount / 8;
        // DIB rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes are 15, stored as 16.
        const int rowBytes = ((width * pixelBytes) + 3) & ~3;
        const unsigned char* bits = bytes + header.biSize;
        image = QImage(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            // A positive height means that the bottom row is stored first. With 10 rows, y = 0
            // reads row 9.
            const int row = header.biHeight < 0 ? y : height - 1 - y;
            const unsigned char* p = bits + static_cast<std::size_t>(row) * rowBytes;
            for (int x = 0; x < width; ++x, p += pixelBytes) {
                // The bytes are stored as blue, green, red.
                image.setPixel(x, y, qRgb(p[2], p[1], p[0]));
            }
        }
    }
    ::GlobalUnlock(static_cast<HGLOBAL>(dib));
    return image;
}

namespace {

// A grey of 127 is dark and 128 is not, so the views' background of 192 does not count as ink.
bool Dark(QRgb p) {
    return qGray(p) < 128;
}

} // namespace

int DarkPixels(const QImage& image, const QRect& area) {
    int count = 0;
    const QRect box = area.intersected(image.rect());
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            count += Dark(image.pixel(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// A row without ink ends the current run. Ink in rows 3 to 8 and 12 to 17 gives 2.
int InkLines(const QImage& image, const QRect& area) {
    const QRect box = area.intersected(image.rect());
    int lines = 0;
    bool inLine = false;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        bool ink = false;
        for (int x = box.left(); x <= box.right() && !ink; ++x) {
            ink = Dark(image.pixel(x, y));
        }
        if (ink && !inLine) {
            ++lines;
        }
        inLine = ink;
    }
    return lines;
}

// Searches upwards, so the first hit is the answer. The row is counted from the top of the image,
// not of the area.
int LastInkRow(const QImage& image, const QRect& area) {
    const QRect box = area.intersected(image.rect());
    for (int y = box.bottom(); y >= box.top(); --y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (Dark(image.pixel(x, y))) {
                return y;
            }
        }
    }
    return -1;
}

} // namespace texttest

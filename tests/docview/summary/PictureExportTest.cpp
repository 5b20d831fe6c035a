// Pictures of views: saving a window's or a bitmap's picture through the
// save dialog, the save flags by file name, and clipboard copies at the
// window's size or a requested one.

#include "docview/DataDocument.h"
#include "docview/DocViewModule.h"
#include "docview/EGN3DView.h"
#include "docview/PictureExport.h"
#include "docview/SweepView.h"
#include "tests/docview/core/TestRecordings.h"

#include "platform/freeimage/fipWinImage.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/DC.h"
#include "platform/owl/FileDialog.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Window.h"
#include "platform/win/MessageBox.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace OWL;

namespace {

// Paints a picture that depends on its size: the left half red, the right
// half blue, and a green column at x = 10. Remembers what it was asked.
class PictureWindow : public TWindow {
public:
    // Attr must hold the size before Create, which each test calls itself or leaves out on
    // purpose. Several tests count on the 200 x 100 default when they check the size of a picture.
    explicit PictureWindow(int width = 200, int height = 100) : TWindow(nullptr, "Picture") {
        Attr.W = width;
        Attr.H = height;
    }
    // The bands follow the rectangle handed in, so one pixel on each side of the red and blue
    // border shows the size painted for: the border lies between x = 99 and 100 at a width of 200,
    // and between 399 and 400 at 800.
    void Paint(TDC& dc, bool, TRect& rect) override {
        PaintRects.push_back(rect);
        TBrush red(TColor(200, 0, 0));
        TBrush blue(TColor(0, 0, 200));
        TBrush green(TColor(0, 180, 0));
        dc.FillRect(TRect(0, 0, rect.Width() / 2, rect.Height()), red);
        dc.FillRect(TRect(rect.Width() / 2, 0, rect.Width(), rect.Height()), blue);
        // Filled last, because the column lies inside the red half and would vanish under it. The
        // right edge of a rectangle is exclusive, so 10 to 11 is one pixel wide.
        dc.FillRect(TRect(10, 0, 11, rect.Height()), green);
    }
    // Keeps every new size in order before the base class handles it. Tests clear the list after
    // Create, so that it then holds only the resizing done by the call under test.
    void EvSize(UINT type, const TSize& size) override {
        Sizes.push_back(size);
        TWindow::EvSize(type, size);
    }
    std::vector<TRect> PaintRects;
    std::vector<TSize> Sizes;
};

// A colour as 0x00RRGGBB.
std::uint32_t Rgb(int r, int g, int b) { return static_cast<std::uint32_t>((r << 16) | (g << 8) | b); }

// The colour at (x, y), top row 0, of an image of 24 or 32 bits.
std::uint32_t At(fipWinImage& image, unsigned x, unsigned y) {
    RGBQUAD q;
    // FreeImage counts rows from the bottom, so the row is turned round: in a picture 100 high, y
    // = 0 reads row 99 and y = 99 reads row 0. The subtraction is unsigned, so y must be below the
    // height.
    FreeImage_GetPixelColor(image, x, image.getHeight() - 1 - y, &q);
    return Rgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// What the save dialog was shown, and what it answers.
struct DialogScript {
    int Calls = 0;
    std::string ShownName;
    std::string Filter;
    std::string DefExt;
    std::string InitialDir;
    int FilterIndex = 0;
    DWORD Flags = 0;
    int MaxPath = 0;
    TWindow* Owner = nullptr;
    std::string Answer; // empty: cancel

    // The returned function holds a pointer to this object, so the script must stay alive and in
    // place while the driver is installed. Answer is read at each call, which lets a test change
    // it between two saves.
    TFileDialogDriver Driver() {
        return [this](TOpenSaveDialog& dialog) {
            ++Calls;
            // A reference, not a copy: the file name set below has to reach the dialog's own data,
            // where the code that opened the dialog looks for it.
            TOpenSaveDialog::TData& data = dialog.GetData();
            ShownName = data.FileName;
            Filter = data.Filter;
            DefExt = data.DefExt;
            InitialDir = data.InitialDir;
            FilterIndex = data.FilterIndex;
            Flags = data.Flags;
            MaxPath = data.MaxPath;
            Owner = dialog.GetParentO();
            // The request is recorded before this point, so a cancelled dialog counts in Calls as
            // well.
            if (Answer.empty()) {
                return IDCANCEL;
            }
            data.SetFileName(Answer.c_str());
            return IDOK;
        };
    }
};

// Replaces the save dialog by a script for the length of one test. Script starts with an empty
// Answer, so a test that sets none acts as a user who cancels.
class PictureExportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { docviewtest::EnsureQtApp(); }
    // The driver in force before is what SetFileDialogDriver returns; it is kept here so the
    // destructor can put it back.
    PictureExportTest() : Previous(SetFileDialogDriver(Script.Driver())) {
        Folder = docviewtest::ScratchFolder("picture-export");
    }
    // Must happen in the destructor's body: the members are destroyed after it, and the scripted
    // driver still points into Script.
    ~PictureExportTest() override { SetFileDialogDriver(std::move(Previous)); }

    std::string PathOf(const std::string& name) const { return (Folder / name).string(); }

    // The picture on the clipboard, read back.
    static bool ClipboardPicture(fipWinImage& image) {
        // Open only for the length of this function. A clipboard still held by the test would make
        // the next copy fail, as the tests with a held clipboard show.
        TClipboard clipboard(nullptr);
        HANDLE dib = clipboard.GetClipboardData(CF_DIB);
        // False when the clipboard has no bitmap or it cannot be read. The handle belongs to the
        // clipboard, so the picture is read while the clipboard is open.
        return dib && image.copyFromHandle(dib);
    }

    // Declared before Previous, whose initializer calls Script.Driver(). Members are built in the
    // order of declaration, so swapping the two would use Script before it exists.
    DialogScript Script;
    TFileDialogDriver Previous;
    std::filesystem::path Folder;
    // Takes the message boxes shown during the test, so that a test can count them and read their
    // text.
    win::MessageBoxRecorder Boxes;
};

} // namespace

// The whole path is searched for "jpg" in upper or lower case, not just its extension. So
// "scan.jpg.png" and a folder named "jpgs" give 128, while "sweep.jpeg" does not contain "jpg" and
// gives 0. An empty or null path gives 0.
TEST(PictureSaveFlagsTest, HighestJpegQualityWhenThePathContainsJpg) {
    struct Case {
        const char* path;
        int flags;
    };
    const Case cases[] = {
        {"sweep.jpg", 128},       {"SWEEP.JPG", 128},        {"sweep.jpeg", 0},
        {"scan.jpg.png", 128},    {"/data/jpgs/scan.png", 128}, {"sweep.png", 0},
        {"sweep.tif", 0},         {"", 0},                   {nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "(null)");
        EXPECT_EQ(PictureSaveFlags(c.path), c.flags);
    }
}

TEST_F(PictureExportTest, SaveAsImageAsksWithThePictureFiltersAndSavesTheCapture) {
    PictureWindow window;
    ASSERT_TRUE(window.Create());
    Script.Answer = PathOf("sweep.png");
    // No window handle is passed here, and the dialog is then owned by the pictured window itself,
    // as the check of Owner below expects.
    SaveAsImage(nullptr, &window, "Sweep View");

    EXPECT_EQ(Script.Calls, 1);
    EXPECT_EQ(Script.ShownName, "Sweep View");
    EXPECT_EQ(Script.Filter,
              "JPEG File (*.JPG)|*.jpg|TIFF File (*.TIF)|*.tif|PNG File (*.PNG)|*.png|BMP File (*.BMP)|*.bmp");
    EXPECT_EQ(Script.DefExt, "JPG");
    EXPECT_EQ(Script.InitialDir, "");
    // Filter indexes count from 1, so this preselects JPEG, in line with the default extension.
    // The answer ends in ".png" all the same, and that ending decides the format.
    EXPECT_EQ(Script.FilterIndex, 1);
    EXPECT_EQ(Script.Flags, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
    EXPECT_EQ(Script.MaxPath, 260);
    EXPECT_EQ(Script.Owner, &window);

    fipWinImage saved;
    ASSERT_TRUE(saved.load(Script.Answer.c_str()));
    EXPECT_EQ(saved.getWidth(), 200u);
    EXPECT_EQ(saved.getHeight(), 100u);
    EXPECT_EQ(saved.getBitsPerPixel(), 24u);
    // PNG loses nothing, so the colours can be compared exactly. At a width of 200, x = 5 is red,
    // x = 10 is the green column, and x = 150 is past the border at 100; y = 99 is the last row.
    EXPECT_EQ(At(saved, 5, 50), Rgb(200, 0, 0));
    EXPECT_EQ(At(saved, 10, 50), Rgb(0, 180, 0));
    EXPECT_EQ(At(saved, 150, 99), Rgb(0, 0, 200));
    EXPECT_EQ(Boxes.Count(), 0u);
}

TEST_F(PictureExportTest, TheFileNameChoosesFormatAndJpegQuality) {
    PictureWindow window(320, 160);
    ASSERT_TRUE(window.Create());
    const std::pair<const char*, FREE_IMAGE_FORMAT> formats[] = {
        {"a.jpg", FIF_JPEG}, {"b.jpeg", FIF_JPEG}, {"c.tif", FIF_TIFF}, {"d.bmp", FIF_BMP}, {"e.PNG", FIF_PNG}};
    for (const auto& [name, format] : formats) {
        SCOPED_TRACE(name);
        Script.Answer = PathOf(name);
        SaveAsImage(nullptr, &window, "View");
        // The type is read from the file's contents, so this checks what was really written and
        // not merely the name it was given.
        EXPECT_EQ(FreeImage_GetFileType(Script.Answer.c_str(), 0), format);
    }
    // ".jpg" is saved at the highest quality, ".jpeg" at the library's default.
    EXPECT_GT(std::filesystem::file_size(Folder / "a.jpg"), std::filesystem::file_size(Folder / "b.jpeg"));
    EXPECT_EQ(Boxes.Count(), 0u);
}

TEST_F(PictureExportTest, CancellingOrAFailedCaptureWritesAndShowsNothing) {
    PictureWindow window;
    // The capture comes before the dialog: when it yields nothing, the user is not asked for a
    // file name, and Calls stays 0.
    SaveAsImage(nullptr, &window, "View"); // no window yet: nothing to capture
    EXPECT_EQ(Script.Calls, 0);
    SaveAsImage(nullptr, nullptr, "View");
    EXPECT_EQ(Script.Calls, 0);

    ASSERT_TRUE(window.Create());
    SaveAsImage(nullptr, &window, "View"); // the user cancels
    EXPECT_EQ(Script.Calls, 1);
    EXPECT_TRUE(std::filesystem::is_empty(Folder));
    EXPECT_EQ(Boxes.Count(), 0u);
}

TEST_F(PictureExportTest, AFailedSaveShowsTheSystemsReasonUnderImageSaveError) {
    PictureWindow window;
    // Stands for the application's main window; just its handle is passed on, while the picture
    // comes from the other window.
    PictureWindow application;
    ASSERT_TRUE(window.Create());
    ASSERT_TRUE(application.Create());
    // The scratch folder starts empty and nobody creates this subfolder, so opening the file fails
    // with ENOENT, whose system text the box must show.
    Script.Answer = PathOf("missing-folder/sweep.png");
    SaveAsImage(application.GetHandle(), &window, "View");
    // An ASSERT, because the next line reads the first box and there must be one.
    ASSERT_EQ(Boxes.Count(), 1u);
    const auto box = Boxes.Boxes()[0];
    EXPECT_EQ(box.caption, "Image Save Error");
    EXPECT_EQ(box.text, std::strerror(ENOENT));
    EXPECT_EQ(box.type, MB_ICONEXCLAMATION | MB_OK);
}

TEST_F(PictureExportTest, SaveOglAsImageSavesTheBitmapAndReportsNothing) {
    TScreenDC screen;
    TBitmap bitmap(screen, 40, 30);
    {
        // The inner scope ends the memory DC before the bitmap is saved, since a bitmap can be
        // selected into just one device context at a time.
        TMemoryDC dc(bitmap);
        TBrush yellow(TColor(250, 220, 0));
        dc.FillRect(TRect(0, 0, 40, 30), yellow);
        // One black pixel in the last column of the last row shows in the saved file whether the
        // picture was cut short or turned upside down.
        dc.SetPixel(39, 29, TColor(0, 0, 0));
    }
    // Never created: the dialog takes it as owner, while the picture comes from the bitmap alone.
    PictureWindow parent;
    Script.Answer = PathOf("scene.bmp");
    SaveOGLAsImage(&bitmap, &parent, "3D View");
    EXPECT_EQ(Script.ShownName, "3D View");
    EXPECT_EQ(Script.Owner, &parent);
    fipWinImage saved;
    ASSERT_TRUE(saved.load(Script.Answer.c_str()));
    EXPECT_EQ(saved.getBitsPerPixel(), 24u);
    EXPECT_EQ(At(saved, 0, 0), Rgb(250, 220, 0));
    EXPECT_EQ(At(saved, 39, 29), Rgb(0, 0, 0));
    EXPECT_TRUE(bitmap.IsValid()); // still the caller's

    // Unlike SaveAsImage, this function stays silent when the file cannot be written; the box
    // count below remains 0.
    Script.Answer = PathOf("missing-folder/scene.bmp");
    SaveOGLAsImage(&bitmap, &parent, "3D View");
    EXPECT_EQ(Boxes.Count(), 0u);
    // A null bitmap is turned away before the dialog opens, so Calls stays at 2, one for each of
    // the two saves above.
    SaveOGLAsImage(nullptr, &parent, "3D View");
    EXPECT_EQ(Script.Calls, 2);
}

TEST_F(PictureExportTest, CopyViewToClipboardAtTheWindowsSize) {
    PictureWindow window;
    ASSERT_TRUE(window.Create());
    // A requested size counts only when both numbers are given. With 800 x 0 or 0 x 600 the copy
    // is made at the window's own 200 x 100, without any resizing.
    for (const auto& [w, h] : {std::pair{0, 0}, std::pair{800, 0}, std::pair{0, 600}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        window.Sizes.clear();
        ASSERT_TRUE(CopyViewToClipboard(window.GetHandle(), &window, w, h));
        EXPECT_TRUE(window.Sizes.empty()); // not resized
        fipWinImage copy;
        ASSERT_TRUE(ClipboardPicture(copy));
        EXPECT_EQ(copy.getWidth(), 200u);
        EXPECT_EQ(copy.getHeight(), 100u);
        EXPECT_EQ(copy.getBitsPerPixel(), 24u);
        EXPECT_EQ(At(copy, 99, 0), Rgb(200, 0, 0));
        EXPECT_EQ(At(copy, 100, 0), Rgb(0, 0, 200));
        EXPECT_EQ(window.PaintRects.back(), TRect(0, 0, 200, 100));
    }
}

TEST_F(PictureExportTest, CopyViewToClipboardAtARequestedSizeRestoresTheWindow) {
    PictureWindow window;
    ASSERT_TRUE(window.Create());
    // Drops the sizes reported while the window was created, so that the two entries checked below
    // come from the copy.
    window.Sizes.clear();
    ASSERT_TRUE(CopyViewToClipboard(nullptr, &window, 800, 600));
    fipWinImage copy;
    ASSERT_TRUE(ClipboardPicture(copy));
    EXPECT_EQ(copy.getWidth(), 800u);
    EXPECT_EQ(copy.getHeight(), 600u);
    // Painted afresh for 800 x 600, the border lies at 800 / 2 = 400: x = 399 is the last red
    // column and x = 400 the first blue one. Rows 599 and 0 cover both ends of the height.
    EXPECT_EQ(At(copy, 399, 599), Rgb(200, 0, 0));
    EXPECT_EQ(At(copy, 400, 0), Rgb(0, 0, 200));
    EXPECT_EQ(window.PaintRects.back(), TRect(0, 0, 800, 600));
    ASSERT_EQ(window.Sizes.size(), 2u); // resized for the copy, then back
    EXPECT_EQ(window.Sizes[0], TSize(800, 600));
    EXPECT_EQ(window.Sizes[1], TSize(200, 100));
    EXPECT_EQ(window.GetClientRect(), TRect(0, 0, 200, 100));

    // Redrawing is on again: the window repaints at its own size.
    window.PaintRects.clear();
    // Invalidate marks the window for painting and UpdateWindow paints it at once, so the new
    // rectangle is in the list when the next line looks.
    window.Invalidate();
    window.UpdateWindow();
    ASSERT_FALSE(window.PaintRects.empty());
    EXPECT_EQ(window.PaintRects.back(), TRect(0, 0, 200, 100));
}

TEST_F(PictureExportTest, CopyViewToClipboardFailsWithoutAWindow) {
    PictureWindow window;
    EXPECT_FALSE(CopyViewToClipboard(nullptr, &window, 0, 0)); // not created
    EXPECT_FALSE(CopyViewToClipboard(nullptr, nullptr, 0, 0));
    PictureWindow empty;
    ASSERT_TRUE(empty.Create());
    // The window exists but has no area, a different case from a window that was never created.
    empty.MoveWindow(0, 0, 0, 0);
    ASSERT_TRUE(empty.GetClientRect().IsEmpty());
    EXPECT_FALSE(CopyViewToClipboard(nullptr, &empty, 0, 0)); // nothing to picture
    // A failed copy after resizing still puts the size back.
    PictureWindow busy;
    ASSERT_TRUE(busy.Create());
    TClipboard held(nullptr); // the clipboard is open elsewhere
    EXPECT_FALSE(CopyViewToClipboard(nullptr, &busy, 300, 200));
    EXPECT_EQ(busy.GetClientRect(), TRect(0, 0, 200, 100));
}

TEST_F(PictureExportTest, ASweepViewOfATraceIsSavedAndCopiedAsItShows) {
    docviewtest::AppStringsScope strings;
    // Both scopes are declared before the document, so the strings and the redirected registry
    // outlast the document and its view.
    docviewtest::UserRegistryScope registry;
    TDataDocument document;
    document.AttachData(docviewtest::MakeRecording().release());
    auto* view = new TSweepView(document, nullptr); // the document owns it
    view->Attr.W = 640;
    view->Attr.H = 400;
    ASSERT_TRUE(view->Create());
    view->UpdateWindow();
    // A deep copy, because the back buffer may be painted again before the comparison below.
    const QImage shown = view->GetBackBuffer()->copy();
    docviewtest::SavePng(shown, "picture-export-sweep-shown.png");

    Script.Answer = PathOf("sweep.png");
    // Sent as a menu command, so the path from the command to the export is tested too, including
    // the view name that the dialog proposes.
    view->HandleMessage(WM_COMMAND, clydocvw::CM_SAVEASIMAGE, 0);
    ASSERT_EQ(Script.Calls, 1);
    EXPECT_EQ(Script.ShownName, view->GetViewName());
    fipWinImage saved;
    ASSERT_TRUE(saved.load(Script.Answer.c_str()));
    ASSERT_EQ(saved.getWidth(), 640u);
    ASSERT_EQ(saved.getHeight(), 400u);
    int differing = 0;
    // Compares every 7th row and every 5th column, 58 x 128 = 7424 points, which is quick and
    // still covers the whole picture. Each point must match exactly.
    for (unsigned y = 0; y < 400; y += 7) {
        for (unsigned x = 0; x < 640; x += 5) {
            const QRgb pixel = shown.pixel(static_cast<int>(x), static_cast<int>(y));
            differing += At(saved, x, y) != Rgb(qRed(pixel), qGreen(pixel), qBlue(pixel)) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);

    // The message carries the wanted width and height as its two parameters, and a result other
    // than 0 means that the copy was made.
    ASSERT_NE(view->HandleMessage(clydocvw::WM_COPYVIEW, 800, 500), 0);
    fipWinImage copy;
    ASSERT_TRUE(ClipboardPicture(copy));
    EXPECT_EQ(copy.getWidth(), 800u);
    EXPECT_EQ(copy.getHeight(), 500u);
    EXPECT_EQ(view->GetClientRect(), TRect(0, 0, 640, 400));
    QImage copied(800, 500, QImage::Format_RGB32);
    for (unsigned y = 0; y < 500; ++y) {
        for (unsigned x = 0; x < 800; ++x) {
            // At returns no alpha, so the top byte is set to opaque, as the RGB32 format expects.
            copied.setPixel(static_cast<int>(x), static_cast<int>(y), 0xFF000000u | At(copy, x, y));
        }
    }
    docviewtest::SavePng(copied, "picture-export-sweep-copied-800x500.png");
    // The copy is a picture of the trace painted at that size: mostly graph
    // background, with the traces in their colours across the whole width.
    int background = 0;
    int muscle = 0; // muscle channel 1 is drawn in red
    for (unsigned y = 0; y < 500; ++y) {
        for (unsigned x = 0; x < 800; ++x) {
            background += At(copy, x, y) == Rgb(0, 0, 0) ? 1 : 0;
            // Red counts only in the last 99 columns, 701 to 799. A trace painted for the window's
            // 640 columns and not for 800 would not reach them.
            muscle += At(copy, x, y) == Rgb(255, 0, 0) && x > 700 ? 1 : 0;
        }
    }
    EXPECT_GT(background, 800 * 500 / 2);
    EXPECT_LT(background, 800 * 500);
    EXPECT_GT(muscle, 0);
}

namespace {

// The 3D jaw-motion view of a generated recording, 300 x 200.
class JawView {
public:
    // The recording is attached before the view is made, so the view finds its data from the
    // start.
    JawView() {
        Document.AttachData(docviewtest::MakeRecording().release());
        View = new TEGN3DView(Document, nullptr); // the document owns it
        View->Attr.W = 300;
        View->Attr.H = 200;
        View->Create();
    }
    TDataDocument Document;
    // Not deleted here: the view goes when Document is destroyed.
    TEGN3DView* View;
};

TEST_F(PictureExportTest, AnOpenGLViewIsCopiedForPaperAtARequestedSize) {
    JawView jaw;
    ASSERT_TRUE(jaw.View->HasRenderingContext());
    ASSERT_TRUE(CopyOGLViewToClipboard(nullptr, jaw.View, jaw.View->GetScene(), 800, 600));
    fipWinImage copy;
    ASSERT_TRUE(ClipboardPicture(copy));
    EXPECT_EQ(copy.getWidth(), 800u);
    EXPECT_EQ(copy.getHeight(), 600u);
    EXPECT_EQ(copy.getBitsPerPixel(), 24u);
    // Drawn for paper: white around the grid box; the box's floor grey.
    EXPECT_EQ(At(copy, 2, 2), Rgb(255, 255, 255));
    int grey = 0;
    // Row 450 lies three quarters down the 600 rows. Pixels of exactly the floor's grey are
    // counted, because the lines cross the row at places that the test does not fix.
    for (unsigned x = 0; x < 800; ++x) {
        const std::uint32_t c = At(copy, x, 450);
        grey += c == Rgb(128, 128, 128) ? 1 : 0;
    }
    EXPECT_GT(grey, 3); // floor lines cross the row
    // The window and the scene are back at their own size.
    EXPECT_EQ(jaw.View->GetClientRect(), TRect(0, 0, 300, 200));
    // The scene has a size and a printing state of its own besides the window's. All of them must
    // come back, or the view would go on drawing as it did for the copy.
    EXPECT_EQ(jaw.View->GetScene()->GetWidth(), 300);
    EXPECT_EQ(jaw.View->GetScene()->GetHeight(), 200);
    EXPECT_FALSE(jaw.View->GetScene()->IsPrinting());

    // The copy-view message does the same at the window's size.
    ASSERT_EQ(jaw.View->HandleMessage(clydocvw::WM_COPYVIEW, 0, 0), 1);
    // The same image object is filled again; the sizes below show that the 800 x 600 picture was
    // replaced.
    ASSERT_TRUE(ClipboardPicture(copy));
    EXPECT_EQ(copy.getWidth(), 300u);
    EXPECT_EQ(copy.getHeight(), 200u);
}

TEST_F(PictureExportTest, AnOpenGLCopyFailsWithoutAWindowOrScene) {
    JawView jaw;
    // View and scene are checked apart from each other: a valid scene does not make up for a
    // missing view, nor the reverse.
    EXPECT_FALSE(CopyOGLViewToClipboard(nullptr, nullptr, jaw.View->GetScene(), 0, 0));
    EXPECT_FALSE(CopyOGLViewToClipboard(nullptr, jaw.View, nullptr, 0, 0));
    // The clipboard open elsewhere: no copy, the size comes back.
    TClipboard held(nullptr);
    EXPECT_FALSE(CopyOGLViewToClipboard(nullptr, jaw.View, jaw.View->GetScene(), 640, 480));
    EXPECT_EQ(jaw.View->GetClientRect(), TRect(0, 0, 300, 200));
}

TEST_F(PictureExportTest, AnOpenGLViewIsSavedUnderItsViewName) {
    JawView jaw;
    Script.Answer = PathOf("jaw.png");
    jaw.View->HandleMessage(WM_COMMAND, clydocvw::CM_SAVEASIMAGE, 0);
    ASSERT_EQ(Script.Calls, 1);
    EXPECT_EQ(Script.ShownName, "3D Jaw Tracker");
    EXPECT_EQ(Script.Owner, jaw.View);
    fipWinImage saved;
    ASSERT_TRUE(saved.load(Script.Answer.c_str()));
    EXPECT_EQ(saved.getWidth(), 300u);
    EXPECT_EQ(saved.getHeight(), 200u);
    // The saved picture has the white surroundings too, as the copy for paper does.
    EXPECT_EQ(At(saved, 2, 2), Rgb(255, 255, 255));
    // Cancelling writes nothing.
    Script.Answer.clear();
    jaw.View->HandleMessage(WM_COMMAND, clydocvw::CM_SAVEASIMAGE, 0);
    EXPECT_EQ(Script.Calls, 2);
    EXPECT_TRUE(Boxes.Boxes().empty());
}

} // namespace

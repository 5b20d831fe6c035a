/*
 * Tests the picture document, its view inside an MDI child, the properties dialog and the
 * free-standing image window. MakePicture builds a four-colour image in memory and SavePicture
 * puts one on disk, so a probe near a corner shows which part of the picture was drawn there.
 * MdiFixture creates the frame and client; OpenView or Open then places the window under test in a
 * child. Input goes in through SendMessage, and results are read from the document, back buffer,
 * clipboard, cursor count or a menu recorder. Dialogs are answered by a driver callback that has
 * to be installed before the command is sent.
 */
#include "image/ImageView.h"
#include "image/ImageDialog.h"
#include "image/ImageDocument.h"
#include "image/ImageModule.h"
#include "image/ImageWindow.h"
#include "image/PictureSupport.h"
#include "image/TagWindow.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/Controls.h"
#include "platform/owl/Cursor.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Gdi.h"
#include "platform/owl/Menu.h"
#include "tests/image/ImageTestSupport.h"
#include "tests/image/TestBitmaps.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstring>

using imagetest::HostWindow;
using imagetest::Surface;
using testbmp::Rgb;

namespace {

// The picture of the tests: quadrants red, green (top right), blue (bottom
// left) and white, 24 bits.
std::uint32_t Quadrant(unsigned x, unsigned y, unsigned w, unsigned h) {
    // Halves are cut by integer division, so an odd size gives the extra column or row to the
    // right or bottom.
    const bool right = x >= w / 2;
    const bool bottom = y >= h / 2;
    if (!right && !bottom) {
        return Rgb(255, 0, 0);
    }
    if (right && !bottom) {
        return Rgb(0, 255, 0);
    }
    if (!right) {
        return Rgb(0, 0, 255);
    }
    return Rgb(255, 255, 255);
}

// Returns a new image that the caller must hand on or free: documents take it over through
// SetDocImage, and SavePicture wraps it in a unique_ptr.
fipWinImage* MakePicture(unsigned w, unsigned h) {
    auto* image = new fipWinImage(FIT_BITMAP, w, h, 24);
    for (unsigned y = 0; y < h; ++y) {
        BYTE* row = FreeImage_GetScanLine(*image, static_cast<int>(h - 1 - y));
        for (unsigned x = 0; x < w; ++x) {
            const std::uint32_t c = Quadrant(x, y, w, h);
            // The bytes go in as blue, green, red. Red, 0xFF0000, is thus stored as 0, 0, 255.
            row[3 * x] = static_cast<BYTE>(c);
            row[3 * x + 1] = static_cast<BYTE>(c >> 8);
            row[3 * x + 2] = static_cast<BYTE>(c >> 16);
        }
    }
    return image;
}

std::string SavePicture(const std::string& name, unsigned w, unsigned h) {
    const std::string path = testbmp::TempFolder() + name;
    std::unique_ptr<fipWinImage> image(MakePicture(w, h));
    // The file format follows from the extension, so the name must carry one that FreeImage knows.
    image->save(path.c_str());
    return path;
}

std::uint32_t BufferPixel(const OWL::TWindow& window, int x, int y) {
    return window.GetBackBuffer()->pixel(x, y) & 0xFFFFFF;
}

// A document whose views hear event 110.
class TitleListener : public OWL::TWindowView {
public:
    // Joins the view to the document, so a listener is declared after its document and goes away
    // before it.
    explicit TitleListener(OWL::TDocument& doc) : OWL::TWindowView(doc) {}
    static const OWL::TResponseTable<TitleListener> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }
    bool VnTitle(LPARAM) {
        ++Heard;
        return true;
    }
    // Counts the notifications, so a test can tell one from none or from a repeat.
    int Heard = 0;
};
// The base table comes first, which keeps the inherited responses; the second entry routes
// notification 110 to VnTitle.
const OWL::TResponseTable<TitleListener> TitleListener::ResponseTable{
    {&OWL::TWindowView::ResponseTable}, {OWL::OnViewNotify(110, &TitleListener::VnTitle)}};

// An MDI frame of a known size with its client.
class MdiFixture : public ::testing::Test {
protected:
    // The order is fixed: the Qt application, then the frame's size, then Create, and only after
    // that the client window, which is read from the created frame.
    void SetUp() override {
        imagetest::EnsureQtApp();
        frame_ = std::make_unique<OWL::TMDIFrame>("Calyra", 0);
        frame_->Attr.W = 1000;
        frame_->Attr.H = 800;
        ASSERT_TRUE(frame_->Create());
        client_ = frame_->GetClientWindow();
        ASSERT_NE(client_, nullptr);
    }
    // Documents are locals of the test bodies, so they are already gone when the frame is
    // destroyed here. Running the event queue afterwards keeps leftovers out of the next test.
    void TearDown() override {
        frame_.reset();
        imagetest::ProcessEvents();
    }

    // A view of the document in an MDI child.
    TImageView* OpenView(TImageDocument& doc, OWL::TMDIChild*& child) {
        auto* view = new TImageView(doc);
        child = new OWL::TMDIChild(*client_, "child", view);
        // EXPECT is used because the fatal ASSERT macros need a function returning void, and this
        // one returns the view.
        EXPECT_TRUE(child->Create());
        return view;
    }

    OWL::TSize ClientArea() const { return client_->GetClientRect().Size(); }

    // The outer size of an MDI child whose client area is `client`.
    static OWL::TSize FrameFor(const OWL::TWindow& child, const OWL::TSize& client) {
        // Starts from the client area at the origin and lets Windows add the borders and caption
        // for the child's styles. Left and top become negative, hence the subtractions. FALSE
        // means that no menu bar is counted.
        RECT r{0, 0, client.cx, client.cy};
        AdjustWindowRectEx(&r, child.Attr.Style, FALSE, child.Attr.ExStyle);
        return OWL::TSize(r.right - r.left, r.bottom - r.top);
    }

    std::unique_ptr<OWL::TMDIFrame> frame_;
    // Belongs to frame_ and is valid between SetUp and TearDown.
    OWL::TMDIClient* client_ = nullptr;
};

} // namespace

TEST(PictureFitTest, ShrinksByQuartersUntilThePictureFits) {
    struct Case {
        OWL::TSize picture;
        OWL::TSize area;
        OWL::TSize shown;
    };
    // Each step keeps three quarters, cut to whole pixels: 3000 x 2000 goes through 2250 x 1500,
    // 1687 x 1125 and 1265 x 843 to 948 x 632. A side equal to the area still shrinks, so 1000 x
    // 10 becomes 750 x 7. An empty area leaves the size alone.
    const std::vector<Case> cases = {
        {{3000, 2000}, {1000, 800}, {948, 632}}, {{640, 480}, {1000, 800}, {640, 480}},
        {{500, 2000}, {1000, 800}, {157, 632}},  {{1000, 10}, {1000, 800}, {750, 7}},
        {{3000, 2000}, {0, 0}, {3000, 2000}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clydib::ShrinkToArea(c.picture, c.area), c.shown)
            << c.picture.cx << "x" << c.picture.cy;
    }
}

TEST(ImageDocumentTest, HoldsPictureTitleDescriptionAndNumber) {
    TImageDocument doc;
    TitleListener listener(doc);
    EXPECT_FALSE(doc.IsDirty());
    EXPECT_EQ(doc.GetImageNumber(), 0);
    EXPECT_EQ(doc.PropertyCount(), 10);

    // Set beforehand so that the check after SetDocImage proves that a new picture clears the
    // mark.
    doc.SetDirty(true);
    fipWinImage* picture = MakePicture(8, 6);
    doc.SetDocImage(picture, "Panorama", "Upper jaw", 42);
    EXPECT_FALSE(doc.IsDirty());
    EXPECT_EQ(doc.GetImage(), picture);
    EXPECT_EQ(doc.GetImageTitle(), "Panorama");
    EXPECT_EQ(doc.GetDescription(), "Upper jaw");
    EXPECT_EQ(doc.GetImageNumber(), 42);

    // A new description marks the document as changed but sends no event 110; Commit clears the
    // mark.
    doc.SetDescription("Lower jaw");
    EXPECT_TRUE(doc.IsDirty());
    EXPECT_EQ(listener.Heard, 0);
    EXPECT_TRUE(doc.Commit(true));
    EXPECT_FALSE(doc.IsDirty());

    // Unlike the description, a new title notifies the views, once, and also becomes the
    // document's own title. Close then clears the mark without a Commit.
    doc.SetImageTitle("Bite wing");
    EXPECT_TRUE(doc.IsDirty());
    EXPECT_EQ(listener.Heard, 1);
    EXPECT_STREQ(doc.GetTitle(), "Bite wing");
    EXPECT_TRUE(doc.Close());
    EXPECT_FALSE(doc.IsDirty());

    // A new picture replaces (and frees) the old one.
    doc.SetDocImage(MakePicture(2, 2), "", "", 0);
    EXPECT_EQ(doc.GetImage()->getWidth(), 2u);
}

TEST(ImageDocumentTest, OpensItsPathAtTheFirstRequest) {
    const std::string path = SavePicture("document.png", 30, 20);
    TImageDocument doc;
    doc.SetDocPath(path.c_str());
    // Setting the path is enough: the first GetImage reads the file. The later call must return
    // the same pointer, so the picture is not loaded again.
    fipWinImage* picture = doc.GetImage();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getWidth(), 30u);
    EXPECT_STREQ(doc.GetTitle(), path.c_str());
    EXPECT_EQ(doc.GetImage(), picture);

    TImageDocument empty;
    // With neither path nor picture there is nothing to open, so GetImage gives null and Open
    // fails.
    EXPECT_EQ(empty.GetImage(), nullptr);
    EXPECT_FALSE(empty.Open(0));
}

TEST(ImageDocumentTest, UnreadableFilesGiveNoPicture) {
    const std::string folder = testbmp::TempFolder();
    testbmp::WriteFile(folder + "empty.jpg", {});
    testbmp::WriteFile(folder + "text.png", {'h', 'e', 'l', 'l', 'o'});
    const std::string good = SavePicture("good.png", 16, 16);
    auto bytes = testbmp::ReadFile(good);
    // Half a PNG still starts like a valid file and breaks off later. It must be refused as a
    // whole, not shown in part.
    bytes.resize(bytes.size() / 2);
    testbmp::WriteFile(folder + "half.png", bytes);
    for (const std::string name : {"missing.png", "empty.jpg", "text.png", "half.png"}) {
        SCOPED_TRACE(name);
        // A fresh document for each name, so no path or state carries over from the file before.
        TImageDocument doc;
        doc.SetDocPath((folder + name).c_str());
        EXPECT_EQ(doc.GetImage(), nullptr);
        EXPECT_FALSE(doc.Open(0));
    }
}

TEST(ImageDocumentTest, TemplateOpensPictureFilesWithTheirView) {
    // The template makes a view along with the document, so Qt has to be ready.
    imagetest::EnsureQtApp();
    OWL::TDocManager manager;
    OWL::TDocTemplateT<TImageDocument, TImageView> images("Images", "*.png;*.bmp", "", "png",
                                                          OWL::dtAutoOpen);
    manager.AttachTemplate(images);
    const std::string path = SavePicture("template.png", 12, 9);
    auto* doc = dynamic_cast<TImageDocument*>(manager.CreateDoc(&images, path.c_str()));
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->GetImage(), nullptr);
    EXPECT_EQ(doc->GetImage()->getHeight(), 9u);
    ASSERT_EQ(doc->GetViewCount(), 1);
    EXPECT_STREQ(doc->GetViewList()->GetViewName(), "Image View");
    EXPECT_EQ(manager.CreateDoc(&images, (testbmp::TempFolder() + "none.png").c_str()), nullptr);
    // The failed attempt leaves no entry behind; the list still holds just the first document.
    EXPECT_EQ(manager.GetDocList().size(), 1u);
}

TEST_F(MdiFixture, ViewSizesItsChildToThePictureAndShowsIt) {
    TImageDocument doc;
    doc.SetDocImage(MakePicture(3000, 2000), "Panorama", "", 7);
    OWL::TMDIChild* child = nullptr;
    TImageView* view = OpenView(doc, child);
    EXPECT_STREQ(view->GetViewName(), "Image View");
    EXPECT_STREQ(child->GetCaption(), "Panorama");
    // The client's size depends on the frame's borders, so the expected size is computed from the
    // actual area instead of being written as a number.
    const OWL::TSize shown = clydib::ShrinkToArea({3000, 2000}, ClientArea());
    EXPECT_EQ(child->GetWindowRect().Size(), FrameFor(*child, shown));
    EXPECT_EQ(view->GetClientRect().Size(), shown);

    // A picture that fits shows at its natural size, drawn over the whole view.
    doc.SetDocImage(MakePicture(120, 80), "Small", "", 7);
    // Moves the child and makes it larger than the picture needs, so the restore has to change the
    // size and yet keep the corner at (40, 30).
    child->MoveWindow(40, 30, 500, 400, true);
    view->SendMessage(WM_COMMAND, clydib::CM_RESTOREIMAGE, 0);
    EXPECT_EQ(child->GetWindowRect().Size(), FrameFor(*child, {120, 80}));
    EXPECT_EQ(view->GetClientRect().Size(), OWL::TSize(120, 80));
    OWL::TPoint corner = child->GetWindowRect().TopLeft();
    client_->ScreenToClient(corner);
    EXPECT_EQ(corner, OWL::TPoint(40, 30)); // back at its place
    const OWL::TSize area = view->GetClientRect().Size();
    // The fit is set for the current client area before repainting, so the buffer matches the size
    // that FitPicture computes below.
    view->EvSize(SIZE_RESTORED, area);
    view->Invalidate(true);
    view->UpdateWindow();
    const OWL::TSize fitted = clydib::FitPicture({120, 80}, area, SIZE_RESTORED);
    // The probes sit two or three pixels inside three corners of the fitted picture, well away
    // from the colour borders in the middle and from the edge.
    EXPECT_EQ(BufferPixel(*view, 2, 2), Rgb(255, 0, 0));
    EXPECT_EQ(BufferPixel(*view, fitted.cx - 3, 2), Rgb(0, 255, 0));
    EXPECT_EQ(BufferPixel(*view, 2, fitted.cy - 3), Rgb(0, 0, 255));

    // A maximised child is shown normal again.
    child->ShowWindow(SW_MAXIMIZE);
    // Sent while the child is zoomed; the message must first take it out of that state.
    EXPECT_EQ(view->SendMessage(clydib::WM_RESTOREIMAGE), 0);
    EXPECT_FALSE(child->IsZoomed());
}

TEST_F(MdiFixture, ViewFitsWithTheAspectRatioAndKeepsTheFitForAnEmptyClient) {
    TImageDocument doc;
    doc.SetDocImage(MakePicture(160, 120), "", "", 0);
    doc.SetTitle("untitled");
    OWL::TMDIChild* child = nullptr;
    TImageView* view = OpenView(doc, child);
    EXPECT_STREQ(child->GetCaption(), "untitled"); // no picture title: the document's

    child->MoveWindow(0, 0, 400, 300, true);
    // The 400 x 300 is the outer size, so the client area is read back and is what the picture
    // gets fitted to.
    const OWL::TSize area = view->GetClientRect().Size();
    view->EvSize(SIZE_RESTORED, area);
    view->EvSize(SIZE_RESTORED, OWL::TSize(0, 50)); // leaves the fit alone
    view->Invalidate(true);
    view->UpdateWindow();
    const OWL::TSize fitted = clydib::FitPicture({160, 120}, area, SIZE_RESTORED);
    EXPECT_EQ(BufferPixel(*view, 2, fitted.cy - 2), Rgb(0, 0, 255));
    // The borders decide whether the width or the height limits the fit, so the background strip
    // may lie to the right or below. Each strip is probed only if it exists.
    if (fitted.cx < area.cx) {
        EXPECT_EQ(BufferPixel(*view, fitted.cx + 1, 2), Rgb(216, 216, 216));
    }
    if (fitted.cy < area.cy) {
        EXPECT_EQ(BufferPixel(*view, 2, fitted.cy + 1), Rgb(216, 216, 216));
    }
    const std::string path = imagetest::SaveWindowPng(*view, "imageview.png");
    EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
}

TEST_F(MdiFixture, CopyIsOfferedOnlyForAValidPicture) {
    TImageDocument doc;
    OWL::TMDIChild* child = nullptr;
    TImageView* view = OpenView(doc, child);
    // The view is opened on a document without a picture. A second enabler is used later, so the
    // earlier answer cannot colour the new one.
    OWL::TCommandEnabler disabled(clydib::CM_EDITCOPY);
    view->EvCommandEnable(disabled);
    EXPECT_FALSE(disabled.GetEnabled());

    doc.SetDocImage(MakePicture(6, 4), "", "", 0);
    OWL::TCommandEnabler enabled(clydib::CM_EDITCOPY);
    view->EvCommandEnable(enabled);
    EXPECT_TRUE(enabled.GetEnabled());
    view->SendMessage(WM_COMMAND, clydib::CM_EDITCOPY, 0);
    ASSERT_TRUE(OpenClipboard(nullptr));
    fipWinImage pasted;
    // The clipboard owns the DIB handle, so the picture is copied out of it before CloseClipboard.
    EXPECT_TRUE(pasted.copyFromHandle(GetClipboardData(CF_DIB)));
    CloseClipboard();
    EXPECT_EQ(pasted.getWidth(), 6u);
    EXPECT_EQ(pasted.getHeight(), 4u);
}

TEST_F(MdiFixture, PropertiesDialogEditsTitleAndDescription) {
    TImageDocument doc;
    doc.SetDocImage(MakePicture(6, 4), "Old title", "Old description", 3);
    OWL::TMDIChild* child = nullptr;
    TImageView* view = OpenView(doc, child);

    struct Case {
        const char* title;
        const char* description;
        int button;
        const char* expectTitle;
        const char* expectDescription;
    };
    // The rows build on one another, as they share one document. The second sets "New title",
    // which the third and fourth then expect; the Cancel row must leave both texts as the third
    // row left them.
    const std::vector<Case> cases = {
        {"", "", IDOK, "Old title", "Old description"},
        {"New title", "", IDOK, "New title", "Old description"},
        {"", "New description", IDOK, "New title", "New description"},
        {"Ignored", "Ignored", IDCANCEL, "New title", "New description"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        std::string shownTitle;
        std::string shownDescription;
        // The driver acts as the user: it reads what the dialog shows, fills in the row's texts
        // and closes with the row's button. It captures locals by reference, so the previous
        // driver is put back before they go out of scope.
        const auto previous = OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
            EXPECT_EQ(dialog.GetResId().GetInt(), clydib::kImagePropertiesDialog);
            char buffer[300];
            dialog.GetDlgItemText(TImageDialog::kTitleEdit, buffer, sizeof buffer);
            shownTitle = buffer;
            dialog.GetDlgItemText(TImageDialog::kDescriptionEdit, buffer, sizeof buffer);
            shownDescription = buffer;
            dialog.SetDlgItemText(TImageDialog::kTitleEdit, c.title);
            dialog.SetDlgItemText(TImageDialog::kDescriptionEdit, c.description);
            dialog.CloseWindow(c.button);
        });
        const std::string before = doc.GetImageTitle();
        const std::string beforeDescription = doc.GetDescription();
        // SendMessage returns after the dialog has closed, so the results can be checked at once.
        view->SendMessage(WM_COMMAND, clydib::CM_EDITCAPTION, 0);
        OWL::SetDialogDriver(previous);
        EXPECT_EQ(shownTitle, before);
        EXPECT_EQ(shownDescription, beforeDescription);
        EXPECT_EQ(doc.GetImageTitle(), c.expectTitle);
        EXPECT_EQ(doc.GetDescription(), c.expectDescription);
        // The child's caption must follow the title after OK and stay put after Cancel.
        EXPECT_STREQ(child->GetCaption(), doc.GetImageTitle().c_str());
    }
}

TEST_F(MdiFixture, PropertiesDialogCutsLongTexts) {
    TImageDocument doc;
    doc.SetDocImage(MakePicture(6, 4), std::string(60, 't'), std::string(300, 'd'), 3);
    OWL::TMDIChild* child = nullptr;
    TImageView* view = OpenView(doc, child);
    std::string shownTitle;
    std::string shownDescription;
    const auto previous = OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
        // Larger than both texts, so the cuts found below come from the dialog and not from this
        // buffer.
        char buffer[400];
        dialog.GetDlgItemText(TImageDialog::kTitleEdit, buffer, sizeof buffer);
        shownTitle = buffer;
        dialog.GetDlgItemText(TImageDialog::kDescriptionEdit, buffer, sizeof buffer);
        shownDescription = buffer;
        dialog.CloseWindow(IDOK);
    });
    view->SendMessage(WM_COMMAND, clydib::CM_EDITCAPTION, 0);
    OWL::SetDialogDriver(previous);
    // 60 characters are cut to 39 and 300 to 256.
    EXPECT_EQ(shownTitle, std::string(39, 't'));
    EXPECT_EQ(shownDescription, std::string(256, 'd'));
    // OK writes back what the dialog held, so even an unedited long title is shortened in the
    // document.
    EXPECT_EQ(doc.GetImageTitle(), std::string(39, 't'));
}

TEST_F(MdiFixture, ClickShowsTheDescriptionTagAndMovingHidesIt) {
    TImageDocument doc;
    doc.SetDocImage(MakePicture(60, 40), "", "Crown on 36", 0);
    OWL::TMDIChild* child = nullptr;
    TImageView* view = OpenView(doc, child);
    // The starting value of the cursor count; the test compares with it because the count is
    // shared by the whole process.
    const int shown = win::CursorShowCount();

    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 12));
    ASSERT_NE(view->GetTagWindow(), nullptr);
    EXPECT_EQ(view->GetTagWindow()->GetText(), "Crown on 36");
    // The cursor is hidden while the tag is up. The hide must be undone exactly once, or the count
    // would drift with each click.
    EXPECT_EQ(win::CursorShowCount(), shown - 1);
    // The move reports the very point of the click, and still the tag goes. TImageWindow differs
    // here: it tolerates a few pixels.
    view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 12));
    EXPECT_EQ(view->GetTagWindow(), nullptr);
    EXPECT_EQ(win::CursorShowCount(), shown);

    doc.SetDocImage(MakePicture(60, 40), "", "", 0);
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 12));
    EXPECT_EQ(view->GetTagWindow(), nullptr);
    EXPECT_EQ(win::CursorShowCount(), shown);
}

TEST_F(MdiFixture, MenusOpenAtTheClickAndAtTheTopLeftCorner) {
    TImageDocument doc;
    doc.SetDocImage(MakePicture(60, 40), "", "", 0);
    OWL::TMDIChild* child = nullptr;
    TImageView* view = OpenView(doc, child);
    // Must exist before the click, since it records the popup menus opened from here on.
    OWL::TPopupMenuRecorder menus;

    view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 15));
    ASSERT_EQ(menus.Count(), 1u);
    // A copy, so the first menu's data stays usable after the second menu has been recorded.
    const auto menu = menus.Menus()[0];
    OWL::TPoint click(20, 15);
    // Mouse messages carry client coordinates while popup menus open at screen points, so the
    // click is converted before comparing.
    view->ClientToScreen(click);
    EXPECT_EQ(menu.ScreenPoint, click);
    EXPECT_TRUE(menu.Flags & TPM_RIGHTBUTTON);
    ASSERT_EQ(menu.Items.size(), 3u);
    EXPECT_EQ(menu.Items[0].Text, "&Copy\tCtrl+C");
    EXPECT_EQ(menu.Items[0].Id, clydib::CM_EDITCOPY);
    EXPECT_TRUE(menu.Items[0].Enabled);
    EXPECT_EQ(menu.Items[1].Text, "&Properties");
    EXPECT_EQ(menu.Items[1].Id, clydib::CM_EDITCAPTION);
    EXPECT_EQ(menu.Items[2].Text, "&Restore\tCtrl+R");
    EXPECT_EQ(menu.Items[2].Id, clydib::CM_RESTOREIMAGE);

    // The context menu key has no mouse position, so the view's top left corner serves instead.
    view->SendMessage(WM_KEYDOWN, VK_APPS, 1);
    ASSERT_EQ(menus.Count(), 2u);
    OWL::TPoint corner(0, 0);
    view->ClientToScreen(corner);
    EXPECT_EQ(menus.Menus()[1].ScreenPoint, corner);
    EXPECT_EQ(menus.Menus()[1].Items.size(), 3u);
}

TEST_F(MdiFixture, CopyDrawsPartOfThePictureUnstretched) {
    TImageDocument doc;
    doc.SetDocImage(MakePicture(20, 10), "", "", 0);
    OWL::TMDIChild* child = nullptr;
    TImageView* view = OpenView(doc, child);
    Surface surface(30, 30);
    OWL::TRect dest(5, 5, 13, 9);
    // Both rectangles are 8 x 4, so source (x, y) lands at (x - 3, y + 2). Column 10, the first
    // green one, appears at 7, and (12, 8) shows source (15, 6), which is white. Right and bottom
    // edges are exclusive: (13, 8) and (5, 9) keep the surface's fill colour.
    OWL::TRect src(8, 3, 16, 7); // crosses the red/green border at x = 10
    view->Copy(surface.DC(), dest, src, nullptr);
    EXPECT_EQ(surface.Pixel(5, 5), Rgb(255, 0, 0));
    EXPECT_EQ(surface.Pixel(6, 5), Rgb(255, 0, 0));
    EXPECT_EQ(surface.Pixel(7, 5), Rgb(0, 255, 0));
    EXPECT_EQ(surface.Pixel(12, 8), Rgb(255, 255, 255));
    EXPECT_EQ(surface.Pixel(13, 8), Rgb(1, 2, 3));
    EXPECT_EQ(surface.Pixel(5, 9), Rgb(1, 2, 3));
}

// ---------------------------------------------------------------------------
// The free image window.

namespace {

class ImageWindowTest : public MdiFixture {
protected:
    // An image window as the client of an MDI child.
    TImageWindow* Open(TImageWindow* window) {
        child_ = new OWL::TMDIChild(*client_, "picture", window);
        EXPECT_TRUE(child_->Create());
        return window;
    }
    // Set by Open; a test that builds its own child leaves it null.
    OWL::TMDIChild* child_ = nullptr;
};

// The MDI client, as the parent of the child, records commands.
class RecordingChild : public OWL::TMDIChild {
public:
    using OWL::TMDIChild::TMDIChild;
    std::vector<UINT> Commands;
    // Notes the id and still passes it on, so the child behaves as an ordinary one.
    LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override {
        Commands.push_back(id);
        return OWL::TMDIChild::EvCommand(id, control, notifyCode);
    }
};

} // namespace

TEST_F(ImageWindowTest, TagStaysForFivePixelsAndGoesAtSix) {
    const std::string path = SavePicture("window.png", 80, 60);
    // No parent is given, because the MDI child made in Open takes the window as its client.
    TImageWindow* window = Open(new TImageWindow(nullptr, "Picture", path.c_str(), "Caries"));
    struct Case {
        int dx;
        int dy;
        bool stays;
    };
    // Each axis is judged alone: (5, -5) stays although it is about 7 pixels away in a straight
    // line, while 6 on either axis is too far in both directions.
    for (const auto& c : std::vector<Case>{{5, 0, true},
                                           {0, 5, true},
                                           {5, -5, true},
                                           {6, 0, false},
                                           {0, -6, false},
                                           {-6, 6, false}}) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        window->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30));
        ASSERT_NE(window->GetTagWindow(), nullptr);
        // With the mouse captured, the window keeps getting moves after the pointer has left it.
        // The capture must end together with the tag.
        EXPECT_EQ(GetCapture(), window->GetHandle());
        window->SendMessage(WM_MOUSEMOVE, MK_LBUTTON,
                            MAKELPARAM(static_cast<WORD>(30 + c.dx), static_cast<WORD>(30 + c.dy)));
        EXPECT_EQ(window->GetTagWindow() != nullptr, c.stays);
        EXPECT_EQ(GetCapture() == window->GetHandle(), c.stays);
        // 70 pixels away on both axes, this removes a tag that stayed, so the next row starts
        // without tag or capture.
        window->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));
        EXPECT_EQ(window->GetTagWindow(), nullptr);
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

TEST_F(ImageWindowTest, MovingOverTheTagHidesItThroughTheWindow) {
    TImageWindow* window =
        Open(new TImageWindow(nullptr, "Picture", MakePicture(80, 60), "Filling"));
    // The press puts up the tag, and the moves below then go to the tag itself, as they would with
    // the pointer resting on it.
    window->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    TTagWindow* tag = window->GetTagWindow();
    ASSERT_NE(tag, nullptr);
    // Within the tag's corner: nothing; further in: the window hears the
    // move at its own coordinates and, 6 pixels away, hides the tag.
    tag->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    // Lets a move that was passed on by way of the queue reach the window before the tag is
    // checked.
    imagetest::ProcessEvents();
    EXPECT_EQ(window->GetTagWindow(), tag);
    tag->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(12, 8));
    imagetest::ProcessEvents();
    EXPECT_EQ(window->GetTagWindow(), nullptr);
}

TEST_F(ImageWindowTest, NoDescriptionNoTagAndNoCapture) {
    // A null description is allowed. The press then has nothing to show, so it must not take the
    // mouse either.
    TImageWindow* window = Open(new TImageWindow(nullptr, "Picture", MakePicture(40, 30), nullptr));
    window->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    EXPECT_EQ(window->GetTagWindow(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ImageWindowTest, UnreadableFileLeavesAnInvalidPicture) {
    TImageWindow* window = Open(new TImageWindow(nullptr, "Picture", "/nonexistent.png", ""));
    // The constructor accepts a missing file: the window is created and its image object exists,
    // but is not valid.
    EXPECT_FALSE(window->GetImage().isValid());
    OWL::TCommandEnabler copy(clydib::CM_EDITCOPY);
    window->EvCommandEnable(copy);
    EXPECT_FALSE(copy.GetEnabled());

    // Loading a good file, then a broken one.
    window->LoadImageFile(SavePicture("reload.png", 50, 40).c_str());
    EXPECT_TRUE(window->GetImage().isValid());
    testbmp::WriteFile(testbmp::TempFolder() + "broken.png", {'x'});
    window->LoadImageFile((testbmp::TempFolder() + "broken.png").c_str());
    // A failed load does not fall back on the good picture loaded before, so the repaint below
    // finds plain background.
    EXPECT_FALSE(window->GetImage().isValid());
    window->EvSize(SIZE_RESTORED, OWL::TSize(50, 40));
    window->Invalidate(true);
    window->UpdateWindow();
    EXPECT_EQ(BufferPixel(*window, 10, 10), Rgb(216, 216, 216));
}

TEST_F(ImageWindowTest, SizesItselfAndItsFrameToThePicture) {
    TImageWindow* window =
        Open(new TImageWindow(nullptr, "Picture", MakePicture(200, 100), "Panorama"));
    child_->MoveWindow(10, 10, 90, 70, true);
    window->SendMessage(WM_COMMAND, clydib::CM_RESTOREIMAGE, 0);
    EXPECT_EQ(child_->GetWindowRect().Size(), FrameFor(*child_, {200, 100}));
    // Made small again so that the message, like the command before it, has something to restore;
    // both must reach the same size.
    child_->MoveWindow(10, 10, 90, 70, true);
    EXPECT_EQ(window->SendMessage(clydib::WM_RESTOREIMAGE), 0);
    EXPECT_EQ(child_->GetWindowRect().Size(), FrameFor(*child_, {200, 100}));
    EXPECT_EQ(window->GetClientRect().Size(), OWL::TSize(200, 100));

    const OWL::TSize area = window->GetClientRect().Size();
    window->EvSize(SIZE_RESTORED, area);
    window->Invalidate(true);
    window->UpdateWindow();
    const OWL::TSize fitted = clydib::FitPicture({200, 100}, area, SIZE_RESTORED);
    // White at the bottom right and green at the top right show that the whole picture was drawn
    // and the right way up.
    EXPECT_EQ(BufferPixel(*window, fitted.cx - 3, fitted.cy - 3), Rgb(255, 255, 255));
    EXPECT_EQ(BufferPixel(*window, fitted.cx - 3, 2), Rgb(0, 255, 0));
}

TEST_F(ImageWindowTest, LibraryCommandReachesTheParentAsCommand32778) {
    auto* window = new TImageWindow(nullptr, "Picture", MakePicture(20, 20), "");
    // Built by hand and not through Open, as the test needs a child that records its commands.
    auto* child = new RecordingChild(*client_, "picture", window);
    ASSERT_TRUE(child->Create());
    window->SendMessage(WM_COMMAND, clydib::CM_IMAGELIBRARY, 0);
    imagetest::ProcessEvents();
    // The comparison covers the whole list: the parent gets one command, under the parent's id and
    // not the window's own.
    EXPECT_EQ(child->Commands, std::vector<UINT>{clydib::CM_PICTUREPARENT});

    OWL::TPopupMenuRecorder menus;
    window->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(4, 4));
    ASSERT_EQ(menus.Count(), 1u);
    const auto items = menus.Menus()[0].Items;
    // Here the middle entry is Library, where the document's view offers Properties.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].Text, "&Copy\tCtrl+C");
    EXPECT_EQ(items[1].Text, "&Library\tCtrl+L");
    EXPECT_EQ(items[1].Id, clydib::CM_IMAGELIBRARY);
    EXPECT_EQ(items[2].Text, "&Restore\tCtrl+R");
}

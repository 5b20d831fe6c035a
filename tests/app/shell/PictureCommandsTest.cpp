// The application's picture commands on a started program: pasting the
// clipboard's picture (a plain one, an encoded one, none, and picture
// bombs), Ctrl+I, the palette messages and the pictures kept among the
// program's resources.

#include "app/shell/AboutArtwork.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/MDIFrame.h"
#include "image/ImageDocument.h"
#include "image/ImageWindow.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Keyboard.h"
#include "platform/win/MessageBox.h"
#include "tests/app/shell/PictureFixtures.h"
#include "tests/app/shell/StartedProgram.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using picturetest::Near;

namespace {

// Red on the left and blue on the right differ strongly in both channels, so a mirrored picture or
// swapped red and blue channels would fail the colour checks.
const QColor kRed(220, 20, 30);
const QColor kBlue(20, 40, 210);

// A started program with one known patient, plus shortcuts the tests use to reach its MDI client,
// its image documents and its keyboard handling.
struct PictureProgram : shelltest::StartedProgramWithPatient {
    explicit PictureProgram(const std::string& name) : StartedProgramWithPatient(name, Patient()) {}

    // Static because the constructor calls it to build the base class's argument, before the
    // object itself exists.
    static PatientRecord Patient() {
        PatientRecord patient;
        patient.FirstName = "Ada";
        patient.LastName = "Picture";
        patient.Sex = "F";
        patient.PatientId = "PIC-1";
        patient.SetBirthDate(1980, 2, 3);
        return patient;
    }

    // The cast is dereferenced unchecked, so the main window must exist and be a TMDIFrame when
    // this is called.
    OWL::TMDIClient& Client() {
        return *dynamic_cast<OWL::TMDIFrame*>(App.GetMainWindow())->GetClientWindow();
    }
    // Walks the document manager's list and keeps what casts to TImageDocument. The vector is a
    // snapshot of borrowed pointers: ask again after each command that may open or close a
    // document.
    std::vector<TImageDocument*> ImageDocuments() {
        std::vector<TImageDocument*> found;
        for (OWL::TDocument* doc : App.GetClyDocManager()->GetDocList()) {
            if (auto* image = dynamic_cast<TImageDocument*>(doc)) {
                found.push_back(image);
            }
        }
        return found;
    }
    // The message carries only the letter, so Ctrl is first recorded as held down and the message
    // then handed to the application. Ctrl is released before returning, or later key presses
    // would still count as Ctrl combinations. The result tells whether the application took the
    // key.
    bool PressCtrlI() {
        win::detail::RecordKeyEvent(VK_CONTROL, true);
        MSG msg{App.GetMainWindow()->GetHandle(), WM_KEYDOWN, 'I', 1, 0, {}};
        const bool taken = App.ProcessAppMsg(msg);
        win::detail::RecordKeyEvent(VK_CONTROL, false);
        return taken;
    }
};

// The colour of a picture of the image library at (x, y) from the top.
QColor PictureColour(fipWinImage& image, unsigned x, unsigned y) {
    // FreeImage counts rows from the bottom, so y is turned over: in a picture 40 high, y = 20
    // from the top reads row 40 - 1 - 20 = 19. y must be below the height, or the unsigned
    // subtraction wraps around.
    RGBQUAD quad{};
    FreeImage_GetPixelColor(static_cast<FIBITMAP*>(image), x, image.getHeight() - 1 - y, &quad);
    return QColor(quad.rgbRed, quad.rgbGreen, quad.rgbBlue);
}

// The clipboard takes ownership of `mime`, so a caller must neither delete it nor offer the same
// object twice.
void SetClipboard(QMimeData* mime) {
    QGuiApplication::clipboard()->setMimeData(mime);
}

// Offers the bytes under their MIME type just as they are, with no check that they decode, which
// lets the tests offer bombs and damaged files too. The caller owns the result until SetClipboard
// hands it over.
QMimeData* Encoded(const char* format, const QByteArray& bytes) {
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(format), bytes);
    return mime;
}

// Pastes the same picture twice through command 24330, once from encoded bytes and once from a
// decoded image, and examines both documents together at the end.
TEST(PictureCommandsTest, APastedPictureOpensAsANewUnsavedImageDocument) {
    PictureProgram program("paste");
    // Counted beforehand so that the final check measures only what the two pastes added.
    const std::size_t children = program.Client().GetMDIChildren().size();

    // A picture as another program of the desktop offers it (encoded), and
    // one held decoded: both open with their colours where they were.
    for (bool encoded : {true, false}) {
        SCOPED_TRACE(encoded ? "encoded" : "decoded");
        const QImage picture = picturetest::TwoColours(60, 40, kRed, kBlue);
        if (encoded) {
            SetClipboard(Encoded("image/png", picturetest::PngBytes(picture)));
        } else {
            QGuiApplication::clipboard()->setImage(picture);
        }
        ASSERT_TRUE(program.Enabled(24330));
        EXPECT_TRUE(program.App.RouteCommand(24330));
    }
    const auto documents = program.ImageDocuments();
    ASSERT_EQ(documents.size(), 2u);
    for (TImageDocument* doc : documents) {
        EXPECT_TRUE(doc->IsDirty()) << "not stored yet";
        EXPECT_EQ(doc->GetImageNumber(), 0);
        fipWinImage* image = doc->GetImage();
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->getWidth(), 60u);
        ASSERT_EQ(image->getHeight(), 40u);
        // The colours meet at x = 30, so x = 5 and x = 55 lie well inside the left and right
        // halves. The tolerance of 2 leaves room for rounding only.
        EXPECT_TRUE(Near(PictureColour(*image, 5, 20), kRed, 2));
        EXPECT_TRUE(Near(PictureColour(*image, 55, 20), kBlue, 2));
    }
    EXPECT_EQ(program.Client().GetMDIChildren().size(), children + 2) << "each in its own view";
}

// The clipboard holds a usable picture throughout, so the patient flag alone decides whether the
// key is taken and a document opens.
TEST(PictureCommandsTest, CtrlIPastesOnlyWhileAPatientIsSelected) {
    PictureProgram program("paste-key");
    QGuiApplication::clipboard()->setImage(picturetest::TwoColours(20, 20, kRed, kBlue));
    program.App.PatientSelected = false;
    EXPECT_FALSE(program.PressCtrlI());
    EXPECT_TRUE(program.ImageDocuments().empty());
    program.App.PatientSelected = true;
    EXPECT_TRUE(program.PressCtrlI());
    EXPECT_EQ(program.ImageDocuments().size(), 1u);
}

TEST(PictureCommandsTest, NoPictureOrAPictureBombOpensNothing) {
    PictureProgram program("paste-refused");
    // Lives through the whole test, so the count at the end covers each refused paste: refusing
    // must be silent as well as open nothing.
    win::MessageBoxRecorder boxes;
    const std::size_t children = program.Client().GetMDIChildren().size();

    // Text only: the command is greyed and does nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("no picture here"));
    EXPECT_FALSE(program.Enabled(24330));
    program.App.RouteCommand(24330);

    // Headers that promise gigapixels: offered, but never decoded.
    struct Bomb {
        const char* format;
        QByteArray bytes;
    };
    // The sizes differ to cover more than one limit: 100000 x 100000 is 10,000 million pixels and
    // 60000 x 60000 is 3,600 million, while 20000 x 20000 is 400 million, a count that still fits
    // in 32 bits.
    const Bomb bombs[] = {{"image/png", picturetest::PngBomb(100000, 100000)},
                          {"image/bmp", picturetest::BmpBomb(60000, 60000)},
                          {"image/png", picturetest::PngBomb(20000, 20000)}};
    for (const Bomb& bomb : bombs) {
        SCOPED_TRACE(bomb.format);
        SetClipboard(Encoded(bomb.format, bomb.bytes));
        EXPECT_TRUE(program.Enabled(24330));
        program.App.RouteCommand(24330);
        // Asks the clipboard directly as well, since the refusal must hold for whoever reads the
        // bitmap formats and not just for the paste command. It is created inside the loop so that
        // it is gone before the next bomb is offered.
        OWL::TClipboard clipboard(nullptr);
        ASSERT_TRUE(clipboard.IsOpen());
        EXPECT_EQ(clipboard.GetClipboardData(CF_DIB), nullptr);
        EXPECT_EQ(clipboard.GetClipboardData(CF_BITMAP), nullptr);
    }
    // Damaged picture bytes: nothing either.
    SetClipboard(Encoded("image/png", QByteArray("\x89PNG\r\n\x1a\nbroken", 14)));
    program.App.RouteCommand(24330);

    EXPECT_TRUE(program.ImageDocuments().empty());
    EXPECT_EQ(program.Client().GetMDIChildren().size(), children);
    EXPECT_EQ(boxes.Count(), 0u);
}

// A child that records the palette messages it hears; the first
// WM_PALETTECHANGED it hears it answers with one of its own to the main
// window, as a child that realises its palette would.
class PaletteChild : public CALYRAMDIChild {
public:
    PaletteChild(OWL::TMDIClient& client, OWL::TWindow* view, HWND main)
        : CALYRAMDIChild(client, "palette", view), Main(main) {}
    // The answer is sent from inside the handler, while the main window is still passing the first
    // message round; that nesting is what provokes a loop. Both palette messages stop here, and
    // the others go on to the base class.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_PALETTECHANGED) {
            Changed.push_back(reinterpret_cast<HWND>(wParam));
            ::SendMessage(Main, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(GetHandle()), 0);
            return 0;
        }
        if (msg == calyra::kMsgRealizePalette) {
            Realise.push_back(reinterpret_cast<HWND>(wParam));
            return 0;
        }
        return CALYRAMDIChild::WindowProc(msg, wParam, lParam);
    }
    // The window that gets the answers; the test passes the program's main window.
    HWND Main;
    std::vector<HWND> Changed;
    std::vector<HWND> Realise;
};

// Uses three children with the middle one active, so that a message meant for the active child can
// be told from one sent to the first child or to them all.
TEST(PictureCommandsTest, PaletteMessagesReachTheChildrenOnceWithoutLooping) {
    PictureProgram program("palette");
    HWND main = program.App.GetMainWindow()->GetHandle();
    std::vector<PaletteChild*> children;
    std::vector<OWL::TWindow*> views;
    for (int i = 0; i < 3; ++i) {
        auto* view = new OWL::TWindow(nullptr, "view");
        auto* child = new PaletteChild(program.Client(), view, main);
        ASSERT_TRUE(child->Create());
        children.push_back(child);
        views.push_back(view);
    }
    program.Client().ActivateChild(children[1]);
    for (PaletteChild* child : children) {
        // Drops whatever creating and activating the children recorded, so that the counts below
        // start from zero.
        child->Realise.clear();
    }

    // This goes to the active child alone, passed on as kMsgRealizePalette with the view's window
    // in wParam.
    EXPECT_EQ(::SendMessage(main, WM_QUERYNEWPALETTE, 0, 0), FALSE);
    EXPECT_TRUE(children[0]->Realise.empty());
    ASSERT_EQ(children[1]->Realise.size(), 1u);
    EXPECT_EQ(children[1]->Realise[0], views[1]->GetHandle()) << "the view's window";

    ::SendMessage(main, WM_PALETTECHANGED, 0, 0);
    // Each child answers with another WM_PALETTECHANGED to the main window. Were those passed on
    // too, the counts would exceed one or the calls would never end. The children see the main
    // window as the sender, although the test sent 0.
    for (PaletteChild* child : children) {
        ASSERT_EQ(child->Changed.size(), 1u) << "once each, however the children answer";
        EXPECT_EQ(child->Changed[0], main);
    }
    // The guard is down again afterwards.
    ::SendMessage(main, WM_PALETTECHANGED, 0, 0);
    // One from the first round and one from this: a guard left up would keep the count at 1.
    EXPECT_EQ(children[2]->Changed.size(), 2u);
}

// Tries three bad numbers first: 9999 was not added, 9998 holds plain text and 9997 holds a bomb.
// Then the program's own photograph must open in one new child.
TEST(PictureCommandsTest, AResourcePictureOpensInItsOwnChildAndABadOneOpensNothing) {
    PictureProgram program("resource-picture");
    win::ResourceModule& resources = program.App.GetResources();
    resources.AddData(10, 9998, std::vector<BYTE>{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
    const QByteArray bomb = picturetest::PngBomb(90000, 90000);
    resources.AddData(10, 9997, bomb.constData(), static_cast<std::size_t>(bomb.size()));
    const std::size_t before = program.Client().GetMDIChildren().size();

    EXPECT_FALSE(program.App.ShowResourceImage(9999, "Missing", ""));
    EXPECT_FALSE(program.App.ShowResourceImage(9998, "Undecodable", ""));
    EXPECT_FALSE(program.App.ShowResourceImage(9997, "Bomb", ""));
    EXPECT_EQ(program.Client().GetMDIChildren().size(), before);

    ASSERT_TRUE(program.App.ShowResourceImage(static_cast<int>(calyra::IDR_HIDDEN_PHOTOGRAPH),
                                              "You found the easter egg!", "The Calyra bench"));
    const auto children = program.Client().GetMDIChildren();
    ASSERT_EQ(children.size(), before + 1);
    // Relies on the newest child standing last in the client's list; the caption check confirms it
    // is the right one.
    OWL::TMDIChild* child = children.back();
    EXPECT_EQ(child->GetCaption(), std::string("You found the easter egg!"));
    auto* window = dynamic_cast<TImageWindow*>(child->GetClientWindow());
    ASSERT_NE(window, nullptr);
    fipWinImage& photo = window->GetImage();
    ASSERT_EQ(photo.getWidth(), 640u);
    ASSERT_EQ(photo.getHeight(), 480u);
    // The monitor's dark screen and the brown desk below it: the colours of
    // the drawing survived the JPEG resource in their channels.
    EXPECT_TRUE(Near(PictureColour(photo, 205, 100), calyra::kPhotographScreen, 16));
    // Brown has clearly more red than blue, so swapped channels would turn the difference
    // negative. A margin of 30 is used rather than an exact colour because JPEG shifts values
    // slightly.
    const QColor desk = PictureColour(photo, 320, 440);
    EXPECT_GT(desk.red(), desk.blue() + 30);
    // Takes the two added resources out again, leaving the module as the test found it.
    resources.RemoveData(10, 9998);
    resources.RemoveData(10, 9997);
}

} // namespace

// The reference-image libraries on a started program with a library folder
// of its own: the pop-up menu, the "Image Library" dialog and the pictures
// it opens, the comparable views, the library errors, and the libraries
// that ship with the program.

#include "app/shell/CALYRAApp.h"
#include "app/shell/ImageCatalogue.h"
#include "app/shell/ImageLibraryDialog.h"
#include "app/shell/MDIFrame.h"
#include "app/shell/ReferenceImages.h"
#include "docview/DisplaySettings.h"
#include "docview/TextWindow.h"
#include "image/ImageWindow.h"
#include "platform/freeimage/PictureFile.h"
#include "platform/help/Help.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Menu.h"
#include "platform/win/MessageBox.h"
#include "tests/app/shell/PictureFixtures.h"
#include "tests/app/shell/StartedProgram.h"

#include <QApplication>
#include <QListWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using picturetest::Near;

namespace {

// The red parts lie 210 apart, so a comparison with some tolerance can still tell the two halves
// of a test picture from each other.
const QColor kGreen(30, 180, 60);
const QColor kOrange(240, 140, 20);

// Runs the next TImageDialog with `drive` in place of the user.
class DialogDriver {
public:
    // Runs counts each dialog handed to the driver, while Captions and `drive` follow only once
    // the cast has succeeded: ASSERT_NE returns from the lambda alone, so a wrong dialog fails the
    // test without being driven. The lambda keeps `this`, so the object has to stay where it was
    // built while it is installed.
    explicit DialogDriver(std::function<void(calyra::TImageDialog&)> drive) {
        previous_ = OWL::SetDialogDriver([this, drive](OWL::TDialog& dialog) {
            dialog.ShowWindow(SW_SHOW);
            ++Runs;
            auto* images = dynamic_cast<calyra::TImageDialog*>(&dialog);
            ASSERT_NE(images, nullptr);
            Captions.push_back(images->GetCaption());
            drive(*images);
        });
    }
    // Putting the earlier driver back lets drivers nest by scope, and keeps the installed lambda
    // from being called with a dead `this`.
    ~DialogDriver() { OWL::SetDialogDriver(previous_); }
    int Runs = 0;
    std::vector<std::string> Captions;

private:
    OWL::TDialogDriver previous_;
};

// The items of the list shown in the dialog.
std::vector<std::string> ListItems(calyra::TImageDialog& dialog) {
    // Read back from the control and not from the catalogue, so an entry the program refused is
    // seen to be absent.
    std::vector<std::string> items;
    for (int i = 0; i < dialog.List->GetCount(); ++i) {
        items.push_back(dialog.List->GetString(i));
    }
    return items;
}

// Each test gets its own fixture object, and with it a newly started program and newly written
// libraries. The tests steer the program through RouteCommand and then look at the recorded
// message boxes and the MDI children.
class ReferenceImagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        boxes_.Clear(); // what the start-up showed
        images_ = program_.Environment.Folder() / "IMAGES";
        const fs::path library = images_ / "LIB";
        picturetest::WriteFile(library / "GOOD.PNG",
                               picturetest::PngBytes(picturetest::TwoColours(160, 120, kGreen, kOrange)));
        // Belongs to GOOD.PNG by its base name. SECOND.PNG gets no such text, so one selection
        // covers both cases.
        picturetest::WriteFile(library / "GOOD.txt", "The good picture's description.");
        picturetest::WriteFile(library / "SECOND.PNG",
                               picturetest::PngBytes(picturetest::TwoColours(80, 60, kOrange, kGreen)));
        // Present but unreadable, unlike MISSING.PNG, which the catalogue names and nobody writes.
        // The first is reported, the second is passed over.
        picturetest::WriteFile(library / "BROKEN.PNG", "this is no picture");
        // 100000 by 100000 is 10,000,000,000 pixels, about 30 GB at three bytes each. The picture
        // has to end in an error message like the broken one, not in a window.
        picturetest::WriteFile(library / "HUGE.PNG", picturetest::PngBomb(100000, 100000));
        // A readable picture one level above LIB: when the list leaves it out, the reason is its
        // path and not a missing or damaged file.
        picturetest::WriteFile(images_ / "SECRET.PNG",
                               picturetest::PngBytes(picturetest::TwoColours(20, 20, kGreen, kGreen)));
        // The file name runs to the first space and the rest is the title, so "GOOD.PNG Good
        // picture" is listed as "Good picture". Six entries go in and five are expected in the
        // list.
        picturetest::WriteFile(library / "images.txt",
                               "GOOD.PNG Good picture\r\n"
                               "MISSING.PNG Missing picture\r\n"
                               "BROKEN.PNG Broken picture\r\n"
                               "HUGE.PNG Huge picture\r\n"
                               "../SECRET.PNG Outside the library\r\n"
                               "SECOND.PNG Second picture\r\n");
        // The comparable views name their pictures with the sub-folder.
        const fs::path compare = images_ / "CMP";
        picturetest::WriteFile(compare / "A.PNG",
                               picturetest::PngBytes(picturetest::TwoColours(100, 80, kGreen, kOrange)));
        picturetest::WriteFile(compare / "B.PNG",
                               picturetest::PngBytes(picturetest::TwoColours(100, 80, kOrange, kGreen)));
        picturetest::WriteFile(compare / "BROKEN.PNG", "no picture");
        // Names here start from the images folder, with either slash, and the lines end in a bare
        // line feed. The last entry climbs two levels from CMP and so lands beside the images
        // folder, outside it. Only View A and View B are expected to open.
        picturetest::WriteFile(compare / "images.txt",
                               "CMP/A.PNG View A\nCMP\\B.PNG View B\nCMP/BROKEN.PNG Broken\n"
                               "CMP/../../outside.png Escape\n");
        // A folder without images.txt. Together with GONE, which is never created, it separates
        // the two library errors.
        fs::create_directories(images_ / "EMPTY");

        CALYRAApp& app = program_.App;
        // The closing slash is needed because the library paths below are made by plain
        // concatenation: without it "LIB/" would run into the folder's name.
        app.ImageFolder = images_.string() + "/";
        // Replaces the libraries from the start-up. The last argument is the command that opens
        // the library. 171 and 174 share one folder, so a difference between their dialogs cannot
        // come from the files. 176 and 191 are left out on purpose for the error test.
        app.ImageLibraries = {
            TLibraryRecord("Test Library", "LIB/", app.ImageFolder + "LIB/", 171),
            TLibraryRecord("Stage I", "LIB/", app.ImageFolder + "LIB/", 174),
            TLibraryRecord("No Catalogue", "EMPTY/", app.ImageFolder + "EMPTY/", 186),
            TLibraryRecord("Gone", "GONE/", app.ImageFolder + "GONE/", 187),
            TLibraryRecord("Comparable", "CMP/", app.ImageFolder + "CMP/", 190),
        };
    }

    // Needs the started program's main window to be an MDI frame.
    OWL::TMDIClient& Client() {
        return *dynamic_cast<OWL::TMDIFrame*>(program_.App.GetMainWindow())->GetClientWindow();
    }
    // Runs the event loop until the comparable views being opened are all
    // open and tiled.
    void FinishComparableViews() { shelltest::FinishComparableViews(program_.App); }
    // Keeps the order of GetMDIChildren, which the tests compare as the order of opening.
    std::vector<std::string> ChildTitles() {
        std::vector<std::string> titles;
        for (OWL::TMDIChild* child : Client().GetMDIChildren()) {
            titles.emplace_back(child->GetCaption());
        }
        return titles;
    }
    void CloseChildren() {
        Client().CloseChildren();
        docviewtest::ProcessEvents();
    }

    // Declared before program_, so it is built first and already records while the program starts,
    // and it is destroyed after the program. SetUp then clears what the start-up left.
    win::MessageBoxRecorder boxes_;
    shelltest::StartedProgram program_{"reference-images"};
    fs::path images_;
};

TEST_F(ReferenceImagesTest, ChosenPicturesOpenWithTheirDescriptionsAndBadOnesAreReported) {
    // The driver has to be in place before RouteCommand, because the dialog runs inside that call
    // and its effects are checked as soon as it returns.
    DialogDriver driver([](calyra::TImageDialog& d) {
        // Only the names inside the library are listed, in catalogue order.
        EXPECT_EQ(ListItems(d), (std::vector<std::string>{"Good picture", "Missing picture", "Broken picture",
                                                          "Huge picture", "Second picture"}));
        EXPECT_FALSE(d.Characteristics->IsWindowEnabled()) << "not a stage library";
        // Takes all five listed items, so good, missing and unreadable pictures pass through one
        // OK.
        for (int i = 0; i < 5; ++i) {
            d.List->SetSel(i, true);
        }
        d.IncludeDescription->Check();
        QApplication::processEvents();
        d.GetWidget()->grab().save(
            QString::fromStdString((shelltest::OutputFolder() / "reference-library.png").string()));
        d.CmOk();
    });
    program_.App.RouteCommand(171);
    EXPECT_EQ(driver.Runs, 1);
    EXPECT_EQ(driver.Captions, (std::vector<std::string>{"Test Library"}));

    // The missing picture is passed over silently; the two that cannot be
    // read are reported; the good one brings its description text along.
    const auto shown = boxes_.Boxes();
    // One box each for BROKEN.PNG and HUGE.PNG.
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& box : shown) {
        EXPECT_EQ(box.text, "Unsupported image format.");
        EXPECT_EQ(box.caption, "Error loading image");
    }
    // The title comes twice because the picture and its description text open as separate children
    // under the same catalogue name, the picture first.
    EXPECT_EQ(ChildTitles(), (std::vector<std::string>{"Good picture", "Good picture", "Second picture"}));

    const auto children = Client().GetMDIChildren();
    auto* picture = dynamic_cast<TImageWindow*>(children[0]->GetClientWindow());
    auto* text = dynamic_cast<TTextWindow*>(children[1]->GetClientWindow());
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "The good picture's description.");
    // The text window's own caption is the library's title, while the child around it carries the
    // picture's.
    EXPECT_EQ(std::string(text->GetCaption()), "Test Library");
    // No description text beside the second picture: no text window.
    EXPECT_NE(dynamic_cast<TImageWindow*>(children[2]->GetClientWindow()), nullptr);

    // The window shows the picture, fitted with its aspect kept from the
    // top left: green on the left, orange on the right.
    docviewtest::ProcessEvents();
    const QImage shot = picture->GetWidget()->grab().toImage();
    shot.save(QString::fromStdString((shelltest::OutputFolder() / "reference-image.png").string()));
    // Multiplying before dividing matters, since 160 / 120 alone would be 1 in integers. A 400 by
    // 240 shot gives min(400, 320) = 320 and a height of 240; a 200 by 300 shot gives min(200,
    // 400) = 200 and a height of 150.
    const int fittedWidth = std::min(shot.width(), shot.height() * 160 / 120);
    const int fittedHeight = fittedWidth * 120 / 160;
    ASSERT_GT(fittedWidth, 40);
    // One eighth and seven eighths of the width keep well away from the seam between the colours
    // and from the edges: at 320 by 240 the points are (40, 120) and (280, 120).
    EXPECT_TRUE(Near(picturetest::PixelAt(shot, fittedWidth / 8, fittedHeight / 2), kGreen));
    EXPECT_TRUE(Near(picturetest::PixelAt(shot, fittedWidth * 7 / 8, fittedHeight / 2), kOrange));
}

TEST_F(ReferenceImagesTest, CancelOpensNothingAndADescriptionTextOnlyWhenAsked) {
    {
        // An item is selected and the description ticked before cancelling, so the empty child
        // list shows that Cancel drops both. The block ends this driver before the next is
        // installed.
        DialogDriver driver([](calyra::TImageDialog& d) {
            d.List->SetSel(0, true);
            d.IncludeDescription->Check();
            d.CmCancel();
        });
        program_.App.RouteCommand(171);
        EXPECT_EQ(driver.Runs, 1);
    }
    EXPECT_TRUE(ChildTitles().empty());
    // A double click takes the item at once, without the text window.
    {
        DialogDriver driver([](calyra::TImageDialog& d) {
            d.List->SetSel(0, true);
            auto* list = dynamic_cast<QListWidget*>(d.List->GetWidget());
            ASSERT_NE(list, nullptr);
            // Emitting the list's signal stands in for the mouse. Neither CmOk nor CmCancel is
            // called, so the double click itself has to end the dialog.
            Q_EMIT list->itemDoubleClicked(list->item(0));
        });
        program_.App.RouteCommand(171);
    }
    EXPECT_EQ(ChildTitles(), (std::vector<std::string>{"Good picture"}));
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(ReferenceImagesTest, StageLibrariesOfferTheirCharacteristicsAndTheHelpButtonItsTopic) {
    HelpRecorder help;
    WinHelpPath(std::string("/opt/calyra/help/calyra.htm"));
    DialogDriver driver([](calyra::TImageDialog& d) {
        EXPECT_TRUE(d.Characteristics->IsWindowEnabled());
        // WM_COMMAND carries the control's id in the low word and BN_CLICKED in the high word, so
        // the dialog handles this as a button press. It stays open after both presses until
        // CmCancel.
        d.HandleMessage(WM_COMMAND, MAKEWPARAM(calyra::TImageDialog::kCharacteristicsId, BN_CLICKED), 0);
        d.HandleMessage(WM_COMMAND, MAKEWPARAM(calyra::TImageDialog::kHelpId, BN_CLICKED), 0);
        d.CmCancel();
    });
    program_.App.RouteCommand(174);
    EXPECT_EQ(driver.Captions, (std::vector<std::string>{"Stage I"}));
    const auto requests = help.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Command, HH_HELP_CONTEXT);
    // The characteristics topic has the same number as the library's command, 174, while the help
    // button asks for topic 103.
    EXPECT_EQ(requests[0].Data, 174u);
    EXPECT_EQ(requests[1].Data, 103u);
    EXPECT_EQ(requests[1].File, "/opt/calyra/help/calyra.htm");
}

TEST_F(ReferenceImagesTest, AMissingFolderOrCatalogueIsReported) {
    // No dialog is expected; the driver would close a stray one and count it in Runs.
    DialogDriver driver([](calyra::TImageDialog& d) { d.CmCancel(); });
    struct Case {
        UINT command;
        const char* text;
    };
    // 187: its folder is gone; 176: no library of that command; 186: no
    // catalogue in its folder; 191: a comparable view of no library.
    const Case cases[] = {{187, "Image directory not found."},
                          {176, "Image directory not found."},
                          {186, "Images not found."},
                          {191, "Image directory not found."}};
    for (const Case& c : cases) {
        // Cleared on each pass, so the single box expected belongs to this command alone.
        boxes_.Clear();
        program_.App.RouteCommand(c.command);
        const auto shown = boxes_.Boxes();
        ASSERT_EQ(shown.size(), 1u) << c.command;
        EXPECT_EQ(shown[0].text, c.text);
        EXPECT_EQ(shown[0].caption, "Image Library Error");
        EXPECT_EQ(shown[0].type & MB_ICONSTOP, MB_ICONSTOP);
    }
    EXPECT_EQ(driver.Runs, 0);
    EXPECT_TRUE(ChildTitles().empty());
}

TEST_F(ReferenceImagesTest, ComparableViewsOpenEveryPictureTiledBesideTheMinimisedChildren) {
    // A picture already open is minimised first.
    ASSERT_TRUE(program_.App.ShowResourceImage(915, "Open before", ""));
    // Kept across the command, to see afterwards that this same child was minimised.
    OWL::TMDIChild* before = Client().GetMDIChildren().front();

    program_.App.RouteCommand(190);
    // The command returns before all the views are open, so titles and positions are settled only
    // after this wait.
    FinishComparableViews();
    EXPECT_TRUE(before->IsIconic());
    EXPECT_EQ(ChildTitles(), (std::vector<std::string>{"Open before", "View A", "View B"}));
    EXPECT_EQ(boxes_.Count(), 0u) << "a bad picture of the comparable views is passed over silently";

    // Tiled: the two new children side by side without overlapping.
    const auto children = Client().GetMDIChildren();
    // Index 0 is the minimised child, so the views start at 1.
    const OWL::TRect a = children[1]->GetWindowRect();
    const OWL::TRect b = children[2]->GetWindowRect();
    EXPECT_FALSE(children[1]->IsIconic());
    // Two rectangles are apart if one ends where the other begins, or earlier, on either axis.
    // Touching edges count as apart: a right of 300 beside a left of 300 passes.
    EXPECT_TRUE(a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top);
    QApplication::processEvents();
    program_.App.GetMainWindow()->GetWidget()->window()->grab().save(
        QString::fromStdString((shelltest::OutputFolder() / "comparable-views.png").string()));
}

TEST_F(ReferenceImagesTest, ALargeComparableLibraryOpensFromTheEventLoopAndIsTiledAfterItsLast) {
    // Pictures large enough that one slice of the event loop cannot open
    // them all.
    const fs::path many = images_ / "MANY";
    QByteArray catalogue;
    // Encoded once and written under 60 names. At 1600 by 1200 that makes 1.92 million pixels a
    // picture and about 115 million in all.
    const QByteArray bytes = picturetest::PngBytes(picturetest::TwoColours(1600, 1200, kGreen, kOrange));
    constexpr int kPictures = 60;
    for (int i = 0; i < kPictures; ++i) {
        const std::string name = "P" + std::to_string(i) + ".PNG";
        picturetest::WriteFile(many / name, bytes);
        catalogue += QByteArray::fromStdString("MANY/" + name + " Picture " + std::to_string(i) + "\r\n");
    }
    picturetest::WriteFile(many / "images.txt", catalogue);
    CALYRAApp& app = program_.App;
    // SetUp gives 191 no library, so this record is the only one for the command.
    app.ImageLibraries.emplace_back("Many", "MANY/", app.ImageFolder + "MANY/", 191);

    app.RouteCommand(191);
    // The first picture shows as soon as the command returns.
    ASSERT_FALSE(ChildTitles().empty());
    EXPECT_EQ(ChildTitles().front(), "Picture 0");
    // The app still holds the loader after the last picture, so Finished() can be asked once the
    // wait is over.
    ASSERT_NE(app.ComparableViewsLoader, nullptr);
    FinishComparableViews();
    ASSERT_TRUE(app.ComparableViewsLoader->Finished());
    const auto children = Client().GetMDIChildren();
    ASSERT_EQ(children.size(), static_cast<std::size_t>(kPictures));
    EXPECT_EQ(ChildTitles().back(), "Picture " + std::to_string(kPictures - 1));
    // Tiled: the first and the last child do not lie on each other.
    const OWL::TRect first = children.front()->GetWindowRect();
    const OWL::TRect last = children.back()->GetWindowRect();
    EXPECT_NE(first, last);

    // Opening another library while one still opens replaces the first.
    app.RouteCommand(191);
    // Counts the 60 children of the first run, which are still open, along with those the second
    // run has opened by now.
    const std::size_t opened = Client().GetMDIChildren().size();
    app.RouteCommand(190);
    FinishComparableViews();
    EXPECT_LT(Client().GetMDIChildren().size(), opened + kPictures + 2)
        << "the replaced library stopped opening its pictures";
    // The two entries after View B in that catalogue open no window, so View B is the last child.
    EXPECT_EQ(ChildTitles().back(), "View B");
}

TEST_F(ReferenceImagesTest, TheLibraryMenuPopsUpAndItsChoiceOpensTheLibrary) {
    OWL::TPopupMenuRecorder menus;
    // Queued once although the menu pops up twice, hence the single caption expected at the end.
    menus.QueueChoice(171);
    DialogDriver driver([](calyra::TImageDialog& d) { d.CmCancel(); });
    for (UINT command : {103u, 32778u}) {
        program_.App.RouteCommand(command);
    }
    docviewtest::ProcessEvents(); // the chosen command is posted
    ASSERT_EQ(menus.Count(), 2u);
    const OWL::TPopupMenuRequest request = menus.Menus()[0];
    EXPECT_EQ(request.Owner, program_.App.GetMainWindow()->GetHandle());
    // Every library command of the menu, in the menu's order.
    std::vector<UINT> ids;
    // A std::function and not `auto`, because the lambda has to call itself by name for submenus.
    // An item with items of its own is descended into and its own id is not collected; separators
    // are skipped.
    std::function<void(const std::vector<OWL::TPopupMenuItem>&)> collect =
        [&](const std::vector<OWL::TPopupMenuItem>& items) {
            for (const auto& item : items) {
                if (!item.Items.empty()) {
                    collect(item.Items);
                } else if (!item.Separator) {
                    ids.push_back(item.Id);
                    // Holds for commands without a library too: 172 has none in this fixture, yet
                    // its item has to be enabled.
                    EXPECT_TRUE(item.Enabled) << item.Text;
                }
            }
        };
    collect(request.Items);
    // 25 ids, grouped as the menu shows them and not by number: 186 and 194 stand between 179 and
    // 187.
    EXPECT_EQ(ids, (std::vector<UINT>{170, 171, 172, 173, 174, 175, 176, 177, 178, 179, 186, 194, 187, 188, 189,
                                      195, 190, 191, 192, 193, 180, 181, 182, 183, 184}));
    EXPECT_EQ(driver.Captions, (std::vector<std::string>{"Test Library"}));
}

// The libraries a fresh installation's settings list: each has its folder
// beside the program, a catalogue, and pictures that open.
TEST(ShippedReferenceImagesTest, EveryFactoryLibraryOpensRealPictures) {
    win::MessageBoxRecorder boxes;
    shelltest::StartedProgram program("shipped-images");
    CALYRAApp& app = program.App;
    // As many as the library commands the menu test collects.
    ASSERT_EQ(app.ImageLibraries.size(), 25u);
    for (const TLibraryRecord& library : app.ImageLibraries) {
        // Adds the library's title to a failure inside the loop, which would otherwise not tell
        // which of the 25 it was.
        SCOPED_TRACE(library.GetTitle());
        ASSERT_TRUE(fs::is_directory(library.GetPath()));
        const auto bytes = calyra::ReadFileBytes(calyra::JoinPath(library.GetPath(), "images.txt"), 1 << 20);
        ASSERT_TRUE(bytes.has_value());
        const bool comparable = calyra::IsComparableViewsCommand(static_cast<UINT>(library.GetId()));
        const auto records = calyra::ReadImageCatalogue(
            *bytes, comparable ? calyra::TCatalogueKind::ComparableViews : calyra::TCatalogueKind::Reference);
        // Without a minimum, a catalogue whose lines were all dropped would pass, as the loop
        // below would have nothing to check.
        ASSERT_GE(records.size(), 2u);
        for (const calyra::TImageRecord& record : records) {
            // Comparable catalogues already name the sub-folder. An entry such as "CMP/A.PNG"
            // joined to the library's own path would give CMP/CMP/A.PNG, so it is joined to the
            // images folder.
            const std::string path = calyra::JoinPath(comparable ? app.ImageFolder : library.GetPath(), record.FileName);
            fipImage picture;
            // EXPECT and not ASSERT, so one run lists every picture that fails to load.
            EXPECT_TRUE(freeimage::LoadPictureFile(path.c_str(), picture)) << path;
        }
    }
    // The comparable diagrams open four windows.
    boxes.Clear();
    app.RouteCommand(190);
    shelltest::FinishComparableViews(app);
    const auto children =
        dynamic_cast<OWL::TMDIFrame*>(app.GetMainWindow())->GetClientWindow()->GetMDIChildren();
    EXPECT_EQ(children.size(), 4u);
    EXPECT_EQ(boxes.Count(), 0u);
}

} // namespace

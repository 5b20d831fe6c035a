// The activity picture and its views: the artwork under the default
// indicator places, the indicator squares at the displayed size (clamped
// into the picture), the modes and the positioning outlines with labels,
// dragging an indicator and the stored fractions, the settings under
// "\EMG\Activity", the thresholds and muscle-pair dialogs, and the views'
// names, menu and resting command.

#include "tests/docview/core/TestRecordings.h"
#include "tests/support/PdfPages.h"
#include "tests/views/emg/EmgTestRecordings.h"
#include "tests/views/emg/EmgViewTestSupport.h"

#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/CheckBox.h"
#include "platform/owl/Controls.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/Printer.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Resources.h"
#include "shared/RegistryPaths.h"
#include "views/emg/ActivityArtwork.h"
#include "views/emg/ActivityDialogs.h"
#include "views/emg/ActivityView.h"
#include "views/emg/ActivityWindow.h"
#include "views/emg/EMGSummaryDocument.h"
#include "views/emg/EMGSummaryResources.h"
#include "views/emg/EMGViewModule.h"

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace clyemgvw;

namespace {

const char* kLabels[8] = {"TA-R", "TA-L", "MM-R", "MM-L", "DA-R", "DA-L", "SCM-R", "SCM-L"};

std::string RegistryText(const char* name) {
    HKEY key = nullptr;
    const std::string path = RegistryRootKey + "\\EMG\\Activity";
    if (RegOpenKeyEx(RegistryRoot, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<no key>";
    char text[64] = {};
    DWORD size = sizeof text - 1;
    DWORD type = 0;
    const LONG result = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? std::string(text, strnlen(text, size)) : "<no value>";
}

void WriteRegistryText(const char* name, const char* text) {
    HKEY key = nullptr;
    const std::string path = RegistryRootKey + "\\EMG\\Activity";
    ASSERT_EQ(RegCreateKeyEx(RegistryRoot, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text)));
    RegCloseKey(key);
}

void Type(OWL::TDialog& dialog, int id, const char* text) {
    auto* edit = dynamic_cast<OWL::TEdit*>(dialog.GetDlgItemWindow(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->SetText(text);
}

class ActivityTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        // A picture of this process's own: tests running side by side
        // would otherwise read one another's half-written file.
        picture_ = (emgtest::OutputFolder() / ("activity-picture-" + std::to_string(getpid()) + ".bmp")).string();
        ASSERT_TRUE(WriteActivityPicture(picture_, false));
        host_ = std::make_unique<emgtest::HostWindow>(700, 450);
        ASSERT_TRUE(host_->Create());
    }
    void TearDown() override {
        host_.reset();
        data_.reset();
        std::filesystem::remove(picture_);
    }
    // The picture window at the picture's own size, set up with eight labels.
    TActivityWindow& Window(int count = 8, bool resting = false) {
        window_ = new TActivityWindow(host_.get(), "EMG Activity", picture_.c_str());
        EXPECT_TRUE(window_->Create());
        window_->MoveWindow(0, 0, kActivityPictureWidth, kActivityPictureHeight, true);
        window_->SetupAnimation(count, resting, kLabels, 100);
        return *window_;
    }
    QImage Image() const { return *window_->GetBackBuffer(); }
    void Repaint() {
        window_->Invalidate(false);
        window_->UpdateWindow();
    }

    docviewtest::AppStringsScope strings_;
    docviewtest::UserRegistryScope registry_;
    win::MessageBoxRecorder boxes_;
    std::string picture_;
    std::unique_ptr<emgtest::HostWindow> host_;
    std::unique_ptr<TDataDocument> data_;
    TActivityWindow* window_ = nullptr;
};

TEST_F(ActivityTest, TheArtworkShadesTheMusclesUnderTheDefaultPlaces) {
    for (bool female : {false, true}) {
        const std::vector<BYTE> file = ActivityPictureFile(female);
        QImage image;
        ASSERT_TRUE(image.loadFromData(file.data(), static_cast<int>(file.size()), "BMP"));
        EXPECT_EQ(image.size(), QSize(kActivityPictureWidth, kActivityPictureHeight));
        emgtest::SavePng(image, female ? "activity-artwork-female.png" : "activity-artwork-male.png");
        // The middle of every default square is muscle.
        Window();
        for (int i = 0; i < 8; ++i) {
            const OWL::TRect square = window_->IndicatorSquare(i);
            const QPoint centre((square.left + square.right) / 2, (square.top + square.bottom) / 2);
            EXPECT_EQ(image.pixel(centre) & 0xFFFFFF, kActivityMuscleRgb) << i << (female ? " female" : " male");
        }
        window_->Destroy();
        delete window_;
        window_ = nullptr;
    }
}

// The build puts both face pictures beside the programs, drawn from the
// same artwork; a picture window opened on one shows the shaded muscles.
TEST_F(ActivityTest, TheFacePicturesBesideTheProgramAreTheArtwork) {
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    for (bool female : {false, true}) {
        const std::filesystem::path path = folder / (female ? "fface.bmp" : "mface.bmp");
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        const std::vector<BYTE> bytes{std::istreambuf_iterator<char>(in), {}};
        EXPECT_TRUE(bytes == ActivityPictureFile(female)) << path;

        window_ = new TActivityWindow(host_.get(), "EMG Activity", path.string().c_str());
        ASSERT_TRUE(window_->Create());
        EXPECT_TRUE(window_->CreationOK());
        window_->MoveWindow(0, 0, kActivityPictureWidth, kActivityPictureHeight, true);
        window_->SetupAnimation(8, false, kLabels, 100);
        Repaint();
        const OWL::TRect square = window_->IndicatorSquare(1);
        const QPoint centre((square.left + square.right) / 2, (square.top + square.bottom) / 2);
        EXPECT_EQ(Image().pixel(centre) & 0xFFFFFF, kActivityMuscleRgb) << path;
        window_->Destroy();
        delete window_;
        window_ = nullptr;
    }
}

TEST_F(ActivityTest, AMissingPictureFailsCreation) {
    TActivityWindow missing(nullptr, "EMG Activity", "/nonexistent/face.bmp");
    EXPECT_FALSE(missing.CreationOK());
    TActivityWindow& window = Window();
    EXPECT_TRUE(window.CreationOK());
}

TEST_F(ActivityTest, IndicatorSquaresFollowTheDisplayedSize) {
    TActivityWindow& window = Window();
    EXPECT_EQ(window.DisplayedPicture(), OWL::TSize(566, 332));
    EXPECT_EQ(window.IndicatorSide(), 56);
    EXPECT_EQ(window.IndicatorSquare(0), OWL::TRect(395, 72, 451, 128));
    ASSERT_EQ(window.IndicatorSquares().size(), 8u);
    // Half the size: the same fractions, side 28.
    window.MoveWindow(0, 0, 283, 166, true);
    EXPECT_EQ(window.DisplayedPicture(), OWL::TSize(283, 166));
    EXPECT_EQ(window.IndicatorSide(), 28);
    EXPECT_EQ(window.IndicatorSquares()[0].left, 197);
    EXPECT_EQ(window.IndicatorSquares()[0].top, 36);
}

TEST_F(ActivityTest, ASquarePastTheEdgeIsMovedInside) {
    WriteRegistryText("Indicator1X", "0.99");
    WriteRegistryText("Indicator1Y", "0.98");
    WriteRegistryText("Indicator2X", "-0.5");
    TActivityWindow& window = Window();
    EXPECT_EQ(window.IndicatorSquare(0), OWL::TRect(566 - 56 - 1, 332 - 56 - 1, 566 - 1, 332 - 1));
    EXPECT_EQ(window.IndicatorSquare(1).left, 0);
}

TEST_F(ActivityTest, PositioningShowsOutlinesAndLabels) {
    TActivityWindow& window = Window();
    window.SetMode(EMGModePositioning);
    Repaint();
    emgtest::SavePng(Image(), "activity-positioning.png");
    const QImage image = Image();
    for (const OWL::TRect& square : window.IndicatorSquares()) {
        // The label in green at the square's top-left corner.
        EXPECT_GT(emgtest::CountColour(image, qRgb(0, 255, 0), QRect(square.left, square.top, 56, 16)), 5);
    }
    // Display mode: the picture without outlines or labels.
    window.SetMode(EMGModeDisplay);
    Repaint();
    emgtest::SavePng(Image(), "activity-display.png");
    EXPECT_EQ(emgtest::CountColour(Image(), qRgb(0, 255, 0), Image().rect()), 0);
    OWL::TCommandEnabler move(CM_MOVEINDICATORS);
    window.DispatchCommandEnable(move);
    EXPECT_TRUE(move.GetEnabled());
    ASSERT_TRUE(window.DispatchCommand(CM_MOVEINDICATORS));
    EXPECT_EQ(window.GetMode(), EMGModePositioning);
    OWL::TCommandEnabler again(CM_MOVEINDICATORS);
    window.DispatchCommandEnable(again);
    EXPECT_FALSE(again.GetEnabled());
}

TEST_F(ActivityTest, ModeTransitions) {
    TActivityWindow& window = Window();
    EXPECT_EQ(window.GetMode(), EMGModeNone);
    float levels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // No DC outside display mode: nothing is taken.
    window.UpdateDisplay(levels, nullptr);
    EXPECT_EQ(window.GetLastLevels()[0], 0.0f);
    // Esc leaves positioning.
    window.SetMode(EMGModePositioning);
    window.EvKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(window.GetMode(), EMGModeDisplay);
    // An update in positioning mode rebuilds and switches to display.
    window.SetMode(EMGModePositioning);
    window.UpdateDisplay(levels, nullptr);
    EXPECT_EQ(window.GetMode(), EMGModeDisplay);
    EXPECT_EQ(window.GetLastLevels()[7], 8.0f);
}

TEST_F(ActivityTest, IndicatorsShowTheLevelsAgainstTheThresholds) {
    TActivityWindow& window = Window(8, false); // functional: 5, 100, 500
    ASSERT_EQ(window.GetIndicators().size(), 8u);
    window.SetMode(EMGModeDisplay);
    float levels[8] = {800, 2.5f, 300, 0, 24, 100, 500, 5};
    window.UpdateDisplay(levels, nullptr);
    Repaint();
    const QImage image = Image();
    emgtest::SavePng(image, "activity-levels.png");
    auto centre = [&window, &image](int k) {
        const OWL::TRect square = window.IndicatorSquares()[static_cast<std::size_t>(k)];
        return QColor(image.pixel((square.left + square.right) / 2, (square.top + square.bottom) / 2));
    };
    auto near = [](QColor c, int r, int g, int b) {
        return std::abs(c.red() - r) <= 8 && std::abs(c.green() - g) <= 8 && std::abs(c.blue() - b) <= 8;
    };
    // Discs of alpha 192 over the muscle colour (196, 98, 92).
    EXPECT_TRUE(near(centre(0), 240, 24, 23)) << centre(0).name().toStdString(); // red
    EXPECT_TRUE(near(centre(1), 48, 216, 23)) << centre(1).name().toStdString(); // small green
    // Two discs: the second over the first over the muscle.
    EXPECT_TRUE(near(centre(2), 251, 53, 6)) << centre(2).name().toStdString(); // red over yellow
    EXPECT_TRUE(near(centre(3), 196, 98, 92)) << centre(3).name().toStdString(); // no disc
    EXPECT_TRUE(near(centre(4), 204, 245, 6)) << centre(4).name().toStdString(); // yellow over green
    // A level of 0 leaves the picture under the square as it was.
    const OWL::TRect quiet = window.IndicatorSquares()[3];
    EXPECT_EQ(emgtest::CountColour(image, qRgb(0xC4, 0x62, 0x5C), QRect(quiet.left + 20, quiet.top + 20, 16, 16)), 256);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(window.GetLastLevels()[static_cast<std::size_t>(k)], levels[k]);
}

// A printed page shows the picture and each indicator over it at the
// page's scale: an indicator's square holds the picture and the disc, not
// a black block.
TEST_F(ActivityTest, APrintedPageShowsTheIndicatorsOverThePicture) {
    TActivityWindow& window = Window(4, false); // functional: 5, 100, 500
    window.SetMode(EMGModeDisplay);
    float levels[4] = {800, 2.5f, 300, 0};
    window.UpdateDisplay(levels, nullptr);
    const std::filesystem::path pdf = emgtest::OutputFolder() / "activity-print.pdf";
    OWL::TPrinter printer;
    printer.SetOutputFile(pdf.string());
    printer.SetPage(297.0, 210.0, 100);
    OWL::TWindowPrintout printout("EMG Activity", &window);
    ASSERT_TRUE(printer.Print(host_.get(), printout));
    const auto pages = calytest::RasterisePdf(pdf, 100, emgtest::OutputFolder() / "activity-print");
    ASSERT_EQ(pages.size(), 1u);
    const QImage& page = pages[0];

    // The picture fills the window; where its ink lies on the page gives
    // the page's scale. The picture's grey background is ink to its edges:
    // from its top-left corner, the ink runs right and down to its ends.
    auto inked = [&page](int x, int y) { return QColor(page.pixel(x, y)).lightness() < 250; };
    int left = -1, top = -1;
    for (int y = 0; y < page.height() && top < 0; ++y)
        for (int x = 0; x < page.width() && top < 0; ++x)
            if (inked(x, y)) {
                left = x;
                top = y;
            }
    ASSERT_GE(left, 0);
    int right = left, bottom = top;
    while (right + 1 < page.width() && inked(right + 1, top + 2))
        ++right;
    while (bottom + 1 < page.height() && inked(left + 2, bottom + 1))
        ++bottom;
    ASSERT_GT(right, left);
    // The whole picture at the page's scale: its ink has the picture's shape.
    const OWL::TSize picture = window.DisplayedPicture();
    const double scale = (right - left + 1) / static_cast<double>(picture.cx);
    ASSERT_GT(scale, 1.5); // the page has more pixels than the window
    EXPECT_NEAR((bottom - top + 1) / scale, picture.cy, 0.03 * picture.cy);
    auto onPage = [&](const OWL::TRect& r) {
        return QRect(left + static_cast<int>(r.left * scale), top + static_cast<int>(r.top * scale),
                     static_cast<int>(r.Width() * scale), static_cast<int>(r.Height() * scale));
    };
    // The share of black pixels in a square: on the page as on the screen.
    auto blackShare = [](const QImage& image, const QRect& area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                n += c.red() < 40 && c.green() < 40 && c.blue() < 40;
            }
        return n / static_cast<double>(area.width() * area.height());
    };
    Repaint();
    const QImage screen = Image();
    for (int k = 0; k < 4; ++k) {
        const OWL::TRect square = window.IndicatorSquares()[static_cast<std::size_t>(k)];
        const QRect shown(square.left, square.top, square.Width(), square.Height());
        EXPECT_LT(blackShare(page, onPage(square)), blackShare(screen, shown) + 0.05)
            << "indicator " << k;
    }
    // The first indicator's disc is red at the square's centre.
    const QColor disc = page.pixelColor(onPage(window.IndicatorSquares()[0]).center());
    EXPECT_GT(disc.red(), 200) << disc.name().toStdString();
    EXPECT_LT(disc.green(), 80) << disc.name().toStdString();
}

TEST_F(ActivityTest, DraggingAnIndicatorStoresItsFraction) {
    TActivityWindow& window = Window();
    window.SetMode(EMGModePositioning);
    const OWL::TRect start = window.IndicatorSquares()[0];
    window.EvLButtonDown(0, OWL::TPoint(start.left + 10, start.top + 10));
    // Centred on the click.
    EXPECT_EQ(window.IndicatorSquares()[0].left, start.left + 10 - 28);
    window.EvMouseMove(0, OWL::TPoint(300, 200));
    EXPECT_EQ(window.IndicatorSquares()[0], OWL::TRect(272, 172, 328, 228));
    // A move that would leave the client area stops at the last place.
    window.EvMouseMove(0, OWL::TPoint(560, 200));
    EXPECT_EQ(window.IndicatorSquares()[0], OWL::TRect(272, 172, 328, 228));
    window.EvLButtonUp(0, OWL::TPoint(560, 200));
    EXPECT_FLOAT_EQ(window.GetLocations().X(0), 272.0f / 566.0f);
    EXPECT_FLOAT_EQ(window.GetLocations().Y(0), 172.0f / 332.0f);
    // A click outside every square does nothing; nor does any click in
    // display mode.
    window.EvLButtonDown(0, OWL::TPoint(5, 5));
    window.EvMouseMove(0, OWL::TPoint(100, 100));
    EXPECT_EQ(window.IndicatorSquares()[0], OWL::TRect(272, 172, 328, 228));
    // The fractions go to the settings when the window goes.
    window.Destroy();
    delete window_;
    window_ = nullptr;
    char expected[32];
    std::snprintf(expected, sizeof expected, "%f", static_cast<double>(272.0f / 566.0f));
    EXPECT_EQ(RegistryText("Indicator1X"), expected);
    EXPECT_EQ(RegistryText("Indicator8Y"), "0.650602");
}

TEST_F(ActivityTest, ThresholdsComeFromTheSettingsAndTheDialog) {
    TActivityWindow& fresh = Window();
    EXPECT_EQ(fresh.GetThresholds(), (std::array<float, 6>{1.5f, 2.5f, 4.0f, 5.0f, 100.0f, 500.0f}));
    fresh.Destroy();
    delete window_;
    WriteRegistryText("Resting2", "3");
    WriteRegistryText("Functional3", "junk");
    TActivityWindow& window = Window();
    EXPECT_FLOAT_EQ(window.GetThresholds()[1], 3.0f);
    EXPECT_FLOAT_EQ(window.GetThresholds()[5], 0.0f); // not a number reads as 0

    // The dialog shows "%4.1f" texts; OK only in increasing order.
    int beeps = 0;
    OWL::TDialogDriver previous = OWL::SetDialogDriver([&beeps](OWL::TDialog& dialog) {
        char text[8] = {};
        dialog.GetDlgItemText(411, text, sizeof text);
        EXPECT_STREQ(text, " 1.5");
        Type(dialog, 416, "400");
        Type(dialog, 412, "1.5");
        const unsigned before = win::MessageBeepCount();
        dialog.CloseWindow(IDOK); // 1.5, 1.5, 4: refused
        beeps = static_cast<int>(win::MessageBeepCount() - before);
        EXPECT_TRUE(dialog.IsWindow());
        Type(dialog, 412, "2");
        dialog.CloseWindow(IDOK);
    });
    window.DispatchCommand(CM_ACTIVITYTHRESHOLDS);
    OWL::SetDialogDriver(previous);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(window.GetThresholds(), (std::array<float, 6>{1.5f, 2.0f, 4.0f, 5.0f, 100.0f, 400.0f}));
    EXPECT_EQ(RegistryText("Resting2"), "2");
    EXPECT_EQ(RegistryText("Functional3"), "400");

    struct Case {
        const char* texts[6];
        bool accepted;
    };
    const Case cases[] = {
        {{"1.5", "2.0", "2.5", "5", "100", "300"}, true},
        {{"1.5", "1.5", "2.5", "5", "100", "300"}, false},
        {{"1.5", "2.0", "2.5", "5", "300", "100"}, false},
        {{"", "2.0", "2.5", "5", "100", "300"}, true}, // empty reads 0; the validator refuses it first
    };
    for (const Case& c : cases) {
        ActivityThresholdBuffer buffer;
        for (int i = 0; i < 6; ++i)
            std::snprintf(buffer.Texts[i], sizeof buffer.Texts[i], "%s", c.texts[i]);
        EXPECT_EQ(ActivityThresholdsIncrease(buffer), c.accepted) << c.texts[0] << " " << c.texts[1];
    }
}

TEST_F(ActivityTest, TheMusclesDialogSwitchesPairs) {
    TActivityWindow& window = Window(4);
    OWL::TDialogDriver previous = OWL::SetDialogDriver([](OWL::TDialog& dialog) {
        EXPECT_EQ(dialog.GetCaption(), std::string("EMG Activity Display"));
        // The pairs the recording lacks keep their default names, greyed.
        const char* captions[4] = {"TA-R\\TA-L", "MM-R\\MM-L", "SCM-R\\SCM-L", "DA-R\\DA-L"};
        for (int k = 0; k < 4; ++k) {
            auto* box = dynamic_cast<OWL::TCheckBox*>(dialog.GetDlgItemWindow(106 + k));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->IsWindowEnabled(), k < 2) << k;
            EXPECT_EQ(box->GetCaption(), std::string(captions[k])) << k;
            EXPECT_EQ(box->GetCheck(), BST_CHECKED) << k;
        }
        dynamic_cast<OWL::TCheckBox*>(dialog.GetDlgItemWindow(107))->SetCheck(BST_UNCHECKED);
        dialog.CloseWindow(IDOK);
    });
    window.DispatchCommand(CM_MUSCLES);
    OWL::SetDialogDriver(previous);
    EXPECT_FALSE(window.PairEnabled(1));
    ASSERT_EQ(window.IndicatorSquares().size(), 2u);
    EXPECT_EQ(window.IndicatorIndices(), (std::vector<int>{0, 1}));
    // Cancel changes nothing.
    previous = OWL::SetDialogDriver([](OWL::TDialog& dialog) {
        dynamic_cast<OWL::TCheckBox*>(dialog.GetDlgItemWindow(106))->SetCheck(BST_UNCHECKED);
        dialog.CloseWindow(IDCANCEL);
    });
    window.DispatchCommand(CM_MUSCLES);
    OWL::SetDialogDriver(previous);
    EXPECT_TRUE(window.PairEnabled(0));
}

TEST_F(ActivityTest, TheViewsNameThemselvesAndSwitchToRestingThresholds) {
    EMGActivityImage(picture_);
    data_ = std::make_unique<TDataDocument>();
    data_->AttachData(emgtest::ClenchRecording().release());
    auto* summary = new TEMGSummaryDocument(data_.get());
    auto* view = new TActivityView(*summary, host_.get());
    ASSERT_TRUE(view->CreationOK());
    ASSERT_TRUE(view->Create());
    EXPECT_STREQ(view->GetViewName(), "EMG Activity");
    EXPECT_EQ(view->GetWindow(), view);
    EXPECT_FALSE(view->SetDocTitle("x", 0));
    ASSERT_NE(view->GetViewMenu(), nullptr);
    EXPECT_EQ(view->GetViewMenu()->GetId().GetInt(), kActivityViewMenu);
    view->SetupAnimation(8, false, kLabels, 100);
    OWL::TCommandEnabler before(CM_ACTIVITYRESTING);
    view->DispatchCommandEnable(before);
    EXPECT_EQ(before.GetCheck(), 0);
    ASSERT_TRUE(view->DispatchCommand(CM_ACTIVITYRESTING));
    EXPECT_TRUE(view->IsResting());
    EXPECT_EQ(view->IndicatorSquares().size(), 8u);
    OWL::TCommandEnabler after(CM_ACTIVITYRESTING);
    view->DispatchCommandEnable(after);
    EXPECT_EQ(after.GetCheck(), 1);
    bool answer = false;
    EXPECT_TRUE(view->DispatchViewNotify(101, 0, answer));
    EXPECT_TRUE(answer);

    auto* average = new TAverageActivityView(*summary, host_.get());
    EXPECT_STREQ(average->GetViewName(), "Average EMG Activity");
    const win::MenuTemplate* menu = clyemgvw::Module().GetResources().FindMenu(kActivityViewMenu);
    ASSERT_NE(menu, nullptr);
    std::vector<UINT> ids;
    for (const auto& item : menu->items.at(0).children)
        ids.push_back(item.id);
    EXPECT_EQ(ids, (std::vector<UINT>{CM_MOVEINDICATORS, CM_MUSCLES, CM_ACTIVITYTHRESHOLDS, CM_ACTIVITYRESTING}));
    EMGActivityImage("");
    // Without the picture file the view is not usable.
    TActivityView missing(*summary, nullptr);
    EXPECT_FALSE(missing.CreationOK());
}

} // namespace

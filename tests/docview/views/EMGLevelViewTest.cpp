// The EMG level view: which channels get a bar and where, the full scale
// by the display scale, levels over the 400 ms window (analytic fixtures),
// drawing on screen and on paper, the copy of the levels as text.

#include "tests/docview/views/ViewTestSteps.h"
#include "tests/docview/views/ViewTestSupport.h"

#include "data/ChannelRecord.h"
#include "data/RawDataFile.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/EMGIndicator.h"
#include "docview/EMGLevelView.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/Menu.h"
#include "platform/win/Resources.h"
#include "tests/support/ChildProcess.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

using namespace viewtest;
using OWL::TColor;
using OWL::TRect;

namespace {

using viewtest::OpenView;
using viewtest::TraceDocument;
using LevelTemplate = OWL::TDocTemplateT<TDataDocument, TEMGLevelView>;

// A 16-bit recording at 1000 Hz with the vertical jaw channel and the EMG
// channels given: channel n alternates by +-d around the middle, d chosen
// so its level (mean deviation x gain x 1600) comes as close as the
// samples allow to target[n] microvolts. The exact levels go to `levels`.
std::unique_ptr<RawDataFile> SquareWaveRecording(const std::map<int, double>& target,
                                                 unsigned frames, std::map<int, double>& levels) {
    // The jaw channel takes slot 0. The EMG channels follow in ascending number because std::map
    // iterates in key order, so {9, ..} and {4, ..} give slot 1 to channel 4 and slot 2 to channel
    // 9.
    std::vector<ChannelRecord> records{ChannelRecord(1, 0, 1, "Vert")};
    for (const auto& [number, microvolts] : target) {
        records.emplace_back(number, 0, 1, ("M" + std::to_string(number)).c_str());
    }
    const auto channels = static_cast<unsigned>(records.size());
    // Two bytes per 16-bit sample: 3000 frames of 5 channels need 30000 bytes.
    auto recording = std::make_unique<RawDataFile16>(frames * channels * 2);
    recording->InitializeSampling(channels, records.data(), false);
    recording->SampleRate(1000);
    recording->EnableMusclesA();
    std::vector<int> deviation(channels, 0);
    for (unsigned slot = 1; slot < channels; ++slot) {
        // The gain is looked up by slot but the target by channel number, so the number is read
        // back from the recording before target.at(), which throws for a channel that is not in
        // the map.
        const int number = recording->GetChannelNumber(static_cast<int>(slot));
        const double unit = recording->gain_as_float(static_cast<int>(slot)) * 1600.0;
        // A deviation is a whole number of converter units, so the level reached can miss the
        // target by up to half a unit. Tests therefore compare against `levels`, computed from the
        // rounded deviation, and not against the target.
        deviation[slot] = static_cast<int>(std::lround(target.at(number) / unit));
        levels[number] = deviation[slot] * unit;
    }
    std::vector<unsigned short> frame(channels);
    for (unsigned f = 0; f < frames; ++f) {
        frame[0] = 20000;
        for (unsigned slot = 1; slot < channels; ++slot) {
            // Even frames lie d below 32768 and odd ones d above. With an even frame count the
            // average is exactly 32768 and each sample is d away from it, so the mean deviation is
            // d over whatever frames a window covers. 32768 + d has to stay below 65536 to fit the
            // sample.
            frame[slot] =
                static_cast<unsigned short>(32768 + (f % 2 ? deviation[slot] : -deviation[slot]));
        }
        recording->write_sample(frame.data(), static_cast<int>(channels));
    }
    // Runs after the last write, since the channel averages that levels are measured from come out
    // of the samples.
    recording->CalculateStatistics(recording->SampleCount(), true);
    return recording;
}

// Opens the level view through its own document template. The tests then move the view with
// UpdateDisplay(sample), and read the result from the indicators, from the window's pixels or from
// the clipboard.
class EMGLevelViewTest : public ViewTest {
protected:
    void SetUp() override {
        // The base fixture goes first because the next line already works through app_.
        ViewTest::SetUp();
        app_->GetDocManager()->AttachTemplate(levelTemplate_);
    }

    // Takes over the recording and leaves its document in document_. A second call in the same
    // test replaces that document, so work with the view from the latest call.
    TEMGLevelView* Open(std::unique_ptr<RawDataFile> recording, int width = 800, int height = 600) {
        document_ = TraceDocument(std::move(recording), levelTemplate_);
        return OpenView<TEMGLevelView>(*app_, *document_, levelTemplate_, width, height);
    }
    TEMGLevelView* Open(const docviewtest::RecordingOptions& options, int width = 800,
                        int height = 600) {
        return Open(docviewtest::MakeRecording(options), width, height);
    }

    LevelTemplate levelTemplate_{"EMG Levels", "EMGBAR", nullptr, nullptr, OWL::dtHidden};
};

// The standard recording has eight EMG channels, numbered 4 to 11, and indicator i stands for
// channel 4 + i.
TEST_F(EMGLevelViewTest, EveryEMGChannelGetsABarTwoPerRow) {
    TEMGLevelView* view = Open(docviewtest::RecordingOptions{});
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->GetViewName(), "Muscle Levels");
    ASSERT_EQ(view->NumberOfIndicators(), 8);
    EXPECT_EQ(view->GetWindowFrames(), 400);
    // 800 x 600: rows of 100 starting 25 down, 140 apart; bars 100 wide at
    // 125 and 475.
    for (int i = 0; i < 8; ++i) {
        // Even indices go to the left column and odd ones to the right, and i / 2 is the row: i =
        // 5 gives left 475 and top 25 + 2 * 140 = 305, so the bar ends at 575, 405.
        const int left = i % 2 == 0 ? 125 : 475;
        const int top = 25 + (i / 2) * 140;
        const TEMGIndicator* bar = view->GetIndicator(i);
        EXPECT_EQ(bar->BarRect(), TRect(left, top, left + 100, top + 100)) << i;
        EXPECT_TRUE(bar->Vertical());
        // Graph colours are indexed by channel number, not by position in the view, hence the
        // offset of 4.
        EXPECT_EQ(bar->Colour(), GlobalGraphColors()[4 + i]);
        EXPECT_EQ(bar->Divisions(), 10);
        EXPECT_EQ(bar->Where(), ReadingRight);
    }
    EXPECT_EQ(view->GetIndicator(0)->Label(), "LTA");
    docviewtest::SaveWindowPng(*view, "emg_level_view.png");
}

TEST_F(EMGLevelViewTest, ItsMenuOffersTheCopyWithCtrlC) {
    TEMGLevelView* view = Open(docviewtest::RecordingOptions{});
    ASSERT_NE(view->GetViewMenu(), nullptr);
    EXPECT_EQ(view->GetViewMenu()->GetId().GetInt(), clydocvw::kEMGLevelViewMenu);
    EXPECT_EQ(view->GetViewMenu()->GetGroupCount(OWL::TMenuDescr::ContainerGroup), 1);
    win::ResourceModule& r = clydocvw::Module().GetResources();
    const win::MenuTemplate* menu = r.FindMenu(clydocvw::kEMGLevelViewMenu);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->items.size(), 1u);
    EXPECT_EQ(menu->items[0].text, "&Options");
    ASSERT_EQ(menu->items[0].children.size(), 1u);
    EXPECT_EQ(menu->items[0].children[0].text, "&Copy to Clipboard");
    EXPECT_EQ(menu->items[0].children[0].id, clydocvw::CM_EDITCOPY);
    const auto* keys = r.FindAccelerators(clydocvw::kEMGLevelViewAccelerators);
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(keys->size(), 1u);
    EXPECT_EQ((*keys)[0].key, 'C');
    // Masked, so that further flags on the accelerator do not matter as long as Control is among
    // them.
    EXPECT_EQ((*keys)[0].flags & FCONTROL, FCONTROL);
    EXPECT_EQ((*keys)[0].command, clydocvw::CM_EDITCOPY);
}

// Two of the eight channels drop out. They are recognised by colour 8 and by the labels LDA and
// RSCM, which must not turn up on one of the six bars left.
TEST_F(EMGLevelViewTest, JointSoundChannelsOfAVibrationRecordingGetNoBar) {
    docviewtest::RecordingOptions options;
    options.vibration = true;
    TEMGLevelView* view = Open(options);
    ASSERT_EQ(view->NumberOfIndicators(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NE(view->GetIndicator(i)->Colour(), GlobalGraphColors()[8]);
        EXPECT_NE(view->GetIndicator(i)->Label(), "LDA");
        EXPECT_NE(view->GetIndicator(i)->Label(), "RSCM");
    }
}

TEST_F(EMGLevelViewTest, LevelsAreTheMeanDeviationInMicrovolts) {
    std::map<int, double> levels;
    TEMGLevelView* view =
        Open(SquareWaveRecording({{4, 100.0}, {5, 50.0}, {6, 170.0}, {7, 20.0}}, 3000, levels));
    ASSERT_EQ(view->NumberOfIndicators(), 4);
    // The 400-frame window around 1500 covers 1300 to 1700, well inside the 3000 frames, so
    // nothing is cut off here.
    view->UpdateDisplay(1500, nullptr);
    for (int i = 0; i < 4; ++i) {
        // The tolerance is relative, a millionth of the level, so the 20 µV channel is held as
        // strictly as the 170 µV one.
        EXPECT_NEAR(view->GetLevel(i), levels[4 + i], levels[4 + i] * 1e-6) << i;
    }
    EXPECT_EQ(view->GetCurrentSample(), 1500u);
    view->Invalidate(true);
    Repaint(*view);
    docviewtest::SaveWindowPng(*view, "emg_level_view_levels.png");

    // The bars (150 high, ticks every 15) fill to level / full scale
    // (200 µV) of their height from the bottom: channel 4 half, channel 6
    // 85 %.
    const TRect first = view->GetIndicator(0)->BarRect();
    ASSERT_EQ(first.Height(), 150);
    const int x = (first.left + first.right) / 2;
    // 100 of 200 µV fills 75 of the 150 pixels. Probing at 70 and 80 brackets that edge and stays
    // off the ticks at 60, 75 and 90.
    EXPECT_EQ(Pixel(*view, x, first.bottom - 70), GlobalGraphColors()[4]);
    EXPECT_EQ(Pixel(*view, x, first.bottom - 80), GetBackgroundColor());
    const TRect third = view->GetIndicator(2)->BarRect();
    // 170 / 200 * 150 = 127.5 pixels, bracketed by 124 and 131, which both lie between the ticks
    // at 120 and 135.
    EXPECT_EQ(Pixel(*view, x, third.bottom - 124), GlobalGraphColors()[6]);
    EXPECT_EQ(Pixel(*view, x, third.bottom - 131), GetBackgroundColor());
}

TEST_F(EMGLevelViewTest, TheWindowIsCutAtTheEndsOfTheRecording) {
    // Levels from the samples themselves over the frames the window covers,
    // for each sample width (8-bit samples are bytes in the buffer).
    for (int width : {16, 12, 8}) {
        SCOPED_TRACE(width);
        docviewtest::RecordingOptions options;
        options.width = width;
        TEMGLevelView* view = Open(options);
        RawDataFile* recording = Document().GetData();
        const unsigned channels = recording->NumberOfChannels();
        const int slot = recording->GetChannelOrder(4);
        // Works out the expected level of channel 4 over the half-open frame range [first, end),
        // independently of the view.
        auto level = [&](unsigned first, unsigned end) {
            double sum = 0.0;
            for (unsigned f = first; f < end; ++f) {
                // Samples are interleaved by frame, so the index is frame times channel count plus
                // slot. GetAverage takes the channel number, while gain_as_float below takes the
                // slot; mixing them up would read another channel.
                sum += std::abs(static_cast<int>((*recording)[f * channels + slot]) -
                                recording->GetAverage(4));
            }
            // Divides by the frames really covered. At an end of the recording that is 300 and not
            // 400, so a cut window is not diluted by missing frames.
            return recording->gain_as_float(slot) * 1600.0 / (end - first) * sum;
        };
        struct Case {
            unsigned sample;
            unsigned first;
            unsigned end;
        } cases[] = {{100, 0, 300}, {2500, 2300, 2700}, {4900, 4700, 5000}};
        // The window reaches 200 frames to each side: 100 would start at -100 and is cut to
        // 0..300, 2500 gives the full 2300..2700, and 4900 would end at 5100 and is cut at frame
        // 5000.
        for (const Case& c : cases) {
            view->UpdateDisplay(c.sample, nullptr);
            EXPECT_NEAR(view->GetLevel(0), level(c.first, c.end), 1e-3) << c.sample;
        }
        // A window wholly past the end shows nothing: the levels stay 0.
        view->UpdateDisplay(20000, nullptr);
        // The same view has just shown sample 4900, so a level left over from that call would fail
        // here.
        EXPECT_EQ(view->GetLevel(0), 0.0f);
    }
}

TEST_F(EMGLevelViewTest, FullScaleFollowsTheDisplayScale) {
    TEMGLevelView* view = Open(docviewtest::RecordingOptions{});
    const struct {
        double scale;
        float fullScale;
    } cases[] = {{0.5, 400.0f}, {1.0, 200.0f}, {2.0, 50.0f}, {5.0, 10.0f},
                 {10.0, 5.0f},  {20.0, 2.5f},  {3.0, 200.0f}};
    for (const auto& c : cases) {
        // The change goes through the document alone. The view and its indicators have to pick it
        // up without a call to UpdateDisplay.
        Document().ChangeScale(c.scale);
        EXPECT_EQ(view->GetFullScale(), c.fullScale) << c.scale;
        EXPECT_EQ(view->GetIndicator(0)->FullScale(), c.fullScale);
    }
    // The caption "%g µV scale" sits at the bottom left.
    Document().ChangeScale(0.5);
    Repaint(*view);
    docviewtest::SaveWindowPng(*view, "emg_level_view_half_scale.png");
    const OWL::TRect client = view->GetClientRect();
    const QRect caption(0, client.bottom - 16, 100, 16);
    // The caption area holds 1600 pixels. More than 20 of them must differ from the background,
    // which shows that text is there without depending on the font.
    EXPECT_GT(100 * 16 - Count(*view, GetBackgroundColor(), caption), 20);
}

TEST_F(EMGLevelViewTest, WithoutEMGChannelsOnlyTheBackgroundShows) {
    docviewtest::RecordingOptions options;
    options.emg = false;
    TEMGLevelView* view = Open(options);
    EXPECT_EQ(view->NumberOfIndicators(), 0);
    const OWL::TRect client = view->GetClientRect();
    // Every client pixel must be background, so the scale caption has to be absent too, not just
    // the bars.
    EXPECT_EQ(Count(*view, GetBackgroundColor(), QRect(0, 0, client.right, client.bottom)),
              client.right * client.bottom);
}

TEST_F(EMGLevelViewTest, ANewRecordingForTheDocumentRebuildsTheBars) {
    TEMGLevelView* view = Open(docviewtest::RecordingOptions{});
    ASSERT_EQ(view->NumberOfIndicators(), 8);
    docviewtest::RecordingOptions fewer;
    fewer.vibration = true;
    fewer.frames = 100;
    // release() hands the raw pointer to the document, which owns the recording from here on.
    Document().AttachData(docviewtest::MakeRecording(fewer).release()); // the old one is deleted
    // Frame 4000 lies far past the 100 frames of the new recording, so the view must cope with a
    // stale position while it rebuilds.
    view->UpdateDisplay(4000, nullptr);
    Repaint(*view);
    EXPECT_EQ(view->NumberOfIndicators(), 6);
    // Still 400 although the recording has just 100 frames: the window length follows from the
    // sampling rate, not from the recording's length.
    EXPECT_EQ(view->GetWindowFrames(), 400);
}

TEST_F(EMGLevelViewTest, CopyPutsLabelsAndLevelsOnTheClipboardAsText) {
    std::map<int, double> levels;
    TEMGLevelView* view = Open(SquareWaveRecording({{4, 100.0}, {9, 37.0}}, 1000, levels));
    view->UpdateDisplay(500, nullptr);
    char expected[128];
    // One line of labels and one of levels, each entry followed by a tab, the last one too. Levels
    // are rounded to whole microvolts and padded to five places, so 37 reads as three spaces and
    // "37".
    std::snprintf(expected, sizeof expected, "M4\tM9\t\n%5.0f\t%5.0f\t", levels[4], levels[9]);
    EXPECT_EQ(view->LevelsText(), expected);

    view->SendMessage(WM_COMMAND, clydocvw::CM_EDITCOPY, 0);
    OWL::TClipboard clipboard(view->GetHandle());
    ASSERT_TRUE(clipboard.IsOpen());
    // The handle stays the clipboard's property, so the test locks and unlocks it but must not
    // free it.
    HANDLE data = clipboard.GetClipboardData(CF_TEXT);
    ASSERT_NE(data, nullptr);
    const auto* text = static_cast<const char*>(::GlobalLock(static_cast<HGLOBAL>(data)));
    EXPECT_STREQ(text, expected);
    ::GlobalUnlock(static_cast<HGLOBAL>(data));
}

TEST_F(EMGLevelViewTest, CtrlCTypedOnTheViewCopiesTheLevels) {
    std::map<int, double> levels;
    TEMGLevelView* view = Open(SquareWaveRecording({{4, 100.0}, {9, 37.0}}, 1000, levels));
    view->UpdateDisplay(500, nullptr);
    QWidget* window = view->GetWidget()->window();
    window->show();
    window->activateWindow();
    // Key input needs an active window with the focus in the view; without this wait the key press
    // could go nowhere.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    view->GetWidget()->setFocus();
    QCoreApplication::processEvents();
    {
        // Emptied first, so text from an earlier copy cannot pass for the result. The inner block
        // closes the clipboard again before the key press, because the copy has to open it itself.
        OWL::TClipboard clipboard(view->GetHandle());
        ASSERT_TRUE(clipboard.IsOpen());
        clipboard.EmptyClipboard();
    }

    // Sent to whichever widget has the focus, as real typing would be, so the accelerator is
    // exercised and not just the command handler.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);

    OWL::TClipboard clipboard(view->GetHandle());
    ASSERT_TRUE(clipboard.IsOpen());
    HANDLE data = clipboard.GetClipboardData(CF_TEXT);
    ASSERT_NE(data, nullptr);
    const auto* text = static_cast<const char*>(::GlobalLock(static_cast<HGLOBAL>(data)));
    EXPECT_EQ(text, view->LevelsText());
    ::GlobalUnlock(static_cast<HGLOBAL>(data));
}

TEST_F(EMGLevelViewTest, PrintsOnWhiteWithBlackText) {
    std::map<int, double> levels;
    TEMGLevelView* view = Open(SquareWaveRecording({{4, 100.0}, {5, 150.0}}, 1000, levels));
    view->UpdateDisplay(500, nullptr);
    const std::filesystem::path pdf = docviewtest::OutputFolder() / "emg_level_view_print.pdf";
    // Removes the result of an earlier run, which could otherwise be converted in place of a
    // failed print.
    std::filesystem::remove(pdf);
    {
        // Printing and rasterising both use 100 dots per inch, so a page pixel matches a client
        // coordinate and BarRect() can be used on the image. The block destroys the device context
        // before the PDF is read.
        OWL::TPrintDC dc(pdf.string(), 100);
        ASSERT_GT(dc.StartDoc("Levels"), 0);
        ASSERT_GT(dc.StartPage(), 0);
        OWL::TRect rect = view->GetClientRect();
        view->Paint(dc, false, rect);
        ASSERT_GT(dc.EndPage(), 0);
        ASSERT_GT(dc.EndDoc(), 0);
    }
    // No extension here: with -singlefile, pdftoppm appends ".png" itself. The tool has to be on
    // the path, or the status check fails.
    const std::filesystem::path png = docviewtest::OutputFolder() / "emg_level_view_print";
    const int status = std::system(
        ("pdftoppm -r 100 -png -singlefile '" + pdf.string() + "' '" + png.string() + "'").c_str());
    ASSERT_EQ(status, 0);
    QImage page((png.string() + ".png").c_str());
    ASSERT_FALSE(page.isNull());
    auto at = [&page](int x, int y) {
        return TColor(qRed(page.pixel(x, y)), qGreen(page.pixel(x, y)), qBlue(page.pixel(x, y)));
    };
    const TRect bar = view->GetIndicator(0)->BarRect();
    const int x = (bar.left + bar.right) / 2;
    EXPECT_EQ(at(x, bar.top + 10), TColor::White);             // the empty part of the bar
    // Channel 4 stands at about 100 of 200 µV, so the lower half of its bar is filled: 30 above
    // the bottom lies in the level, 10 below the top in the empty part.
    EXPECT_EQ(at(x, bar.bottom - 30), GlobalGraphColors()[4]); // the level
    EXPECT_EQ(at(790, 590), TColor::White);                    // the background
    // The caption in black at the bottom left.
    int black = 0;
    for (int y = 580; y < 600; ++y) {
        for (int px = 0; px < 100; ++px) {
            // The threshold of 80 also accepts dark grey, since smoothed glyph edges are not pure
            // black.
            black += qGray(page.pixel(px, y)) < 80 ? 1 : 0;
        }
    }
    EXPECT_GT(black, 20);
}

} // namespace

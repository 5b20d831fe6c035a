// The averaged EMG sweep: its traces and the values written under each
// channel (drawn and probed), the number of point labels for the
// recording's length, the multiplier chosen by the first EMG channel, the
// raw display, the filter width dialog on the shared copy, the hand-over to
// the EMG sweep, and recordings with nothing to average.

#include "tests/docview/core/TestApplication.h"
#include "tests/views/zqv/ZQVTestSupport.h"

#include "views/zqv/ZQVAverageDocument.h"
#include "views/zqv/ZQVViewModule.h"

#include "docview/DataChannel.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/InputDialogs.h"
#include "docview/SweepGraph.h"
#include "platform/owl/Controls.h"
#include "platform/owl/Dialog.h"
#include "platform/win/Resources.h"
#include "platform/win/WinMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>

using namespace zqvtest;

namespace {

// Pixels of text ink (the light grey of the grid colour, anti-aliased) in
// a device rectangle.
int TextInk(const OWL::TWindow& view, const QRect& area) {
    int count = 0;
    const QImage* image = view.GetBackBuffer();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image && image->rect().contains(x, y)) {
                const QRgb p = image->pixel(x, y);
                count += qRed(p) >= 0xB0 && qGreen(p) >= 0xB0 && qBlue(p) >= 0xB0 ? 1 : 0;
            }
    return count;
}

// The device rectangle below a label's reference point, as tall as the text.
QRect LabelArea(const OWL::TWindow& view, const TZQV_EMGSweepView::TValueLabel& label, int width) {
    const int top = view.GetClientRect().bottom - label.Y;
    const int left = label.Bold ? label.X - width / 2 : label.X;
    return QRect(left, top, width, std::abs(FontSize()));
}

TEST_F(ZQVTest, DrawsTheFilteredTracesWithPointValuesAndStretchMeans) {
    Recording options; // 5 s at 1000 Hz, bursts over [1000, 2000)
    options.Amplitude = 1000;
    options.Pauses = {2500, 3500};
    TDataDocument* doc = Trace(options);
    ZQVProbe* view = OpenZQV(*doc);
    ASSERT_NE(view, nullptr);
    SaveZQVPng(*view, "zqv_emg_averaged_view.png");
    EXPECT_STREQ(view->GetViewName(), "EMG Averaged View");
    ASSERT_NE(dynamic_cast<TSweepAverageGraph*>(view->GetGraph()), nullptr);

    // 5 seconds: 20 point values per channel; two pauses: three stretch means.
    for (int number = 4; number <= 11; ++number) {
        const auto labels = view->ChannelLabels(number);
        const auto bold =
            std::count_if(labels.begin(), labels.end(), [](const auto& l) { return l.Bold; });
        EXPECT_EQ(labels.size() - static_cast<std::size_t>(bold), 20u) << number;
        EXPECT_EQ(bold, 3) << number;
    }

    // Channel 7 (index 3) bursts at ±4000 counts in [1000, 2000): the first
    // stretch [0, 2500) averages 4000 x 1000 / 2500 counts (less the
    // filter's rise), the others nothing.
    TZQVAverageDocument* average = view->GetAverageDocument();
    const double factor = average->GetAveragedData()->gain_as_float(3) * 1600.0;
    const auto labels = view->ChannelLabels(7);
    std::vector<TZQV_EMGSweepView::TValueLabel> means;
    for (const auto& l : labels)
        if (l.Bold)
            means.push_back(l);
    ASSERT_EQ(means.size(), 3u);
    const double first = average->AverageBetween(7, 0, 2500);
    EXPECT_NEAR(first, 4000.0 * 1000 / 2500, 4000.0 * 40 / 2500);
    char text[32];
    std::snprintf(text, sizeof text, "%3.1f", first * factor);
    EXPECT_EQ(means[0].Text, text);
    EXPECT_EQ(means[1].Text, "0.0");
    EXPECT_EQ(means[2].Text, "0.0");
    // Each mean is centred on its stretch: [0, 2500), [2500, 3500), [3500, end).
    const double perPixel = view->GetGraph()->DataFactor();
    const int left = view->Origin.x + 1;
    const unsigned end = doc->GetData()->SampleCount();
    EXPECT_NEAR(means[0].X, left + 1250 / perPixel, 1.0);
    EXPECT_NEAR(means[1].X, left + 3000 / perPixel, 1.0);
    EXPECT_NEAR(means[2].X, left + (3500 + end) / 2.0 / perPixel, 1.0);

    // Ink: every label of channel 7 is written where it says, and the
    // envelope stands above the zero line only inside the burst.
    for (const auto& l : labels)
        EXPECT_GT(TextInk(*view, LabelArea(*view, l, 24)), 3) << l.Text << " at " << l.X;
    TDataChannel* channel = view->GetGraph()->GetDataChannel(7);
    ASSERT_NE(channel, nullptr);
    const OWL::TColor colour = GlobalGraphColors()[7];
    const int zero = view->GetClientRect().bottom - channel->Origin().y;
    auto trace = [&](unsigned sample) {
        const int x = left + static_cast<int>(sample / perPixel);
        return Count(*view, colour, QRect(x - 2, zero - 40, 5, 38));
    };
    EXPECT_GT(trace(1500), 5 * 10);
    EXPECT_EQ(trace(3000), 0);
}

TEST_F(ZQVTest, TheNumberOfPointLabelsFollowsTheRecordingsLength) {
    struct Case {
        unsigned frames;
        unsigned short rate;
        unsigned labels;
    };
    const Case cases[] = {
        {5000, 1000, 20},  // 5 s: 4 a second
        {15000, 1000, 30}, // 15 s: 2 a second
        {60000, 1000, 60}, // 60 s: 1 a second
        {500, 1000, 4},    // under a second counts as one
        {100, 1000, 3},    // fewer points (3) than labels: one per point
        {20, 1000, 0},     // shorter than the filter: no point, no label
        {0, 1000, 0},      // empty
        {400, 0, 4},       // no sample rate: one second, 200 points
    };
    for (const Case& c : cases) {
        Recording options;
        options.Frames = c.frames;
        options.Rate = c.rate;
        options.Bursts = {{0, c.frames}};
        TDataDocument* doc = Trace(options);
        ZQVProbe* view = OpenZQV(*doc, 900, 600);
        ASSERT_NE(view, nullptr);
        const TZQV_EMGSweepView::TLabelSpacing spacing = view->LabelSpacing();
        EXPECT_EQ(spacing.Count, c.labels) << c.frames << " frames at " << c.rate;
        const unsigned points = view->GetAverageDocument()->GetPointCount();
        if (c.labels > 0) {
            // The step spreads the labels over all points.
            EXPECT_LE((c.labels - 1) * spacing.Step, points - 1.0);
            EXPECT_GE(spacing.Step, 1.0);
        }
        for (const auto& l : view->ChannelLabels(4)) {
            EXPECT_EQ(l.Text.find("nan"), std::string::npos);
            EXPECT_EQ(l.Text.find("inf"), std::string::npos);
        }
        if (c.frames == 5000)
            SaveZQVPng(*view, "zqv_emg_averaged_view_900x600.png");
        delete doc;
    }
}

TEST_F(ZQVTest, GainCodes32And48GetAWiderNumberFormat) {
    Recording options;
    options.Channels = {{4, 0}, {5, 32}, {6, 48}, {7, 16}};
    TDataDocument* doc = Trace(options);
    ZQVProbe* view = OpenZQV(*doc);
    ASSERT_NE(view, nullptr);
    // The first point lies before the bursts: a value of 0.
    const struct {
        int number;
        const char* text;
    } cases[] = {{4, "0.0"}, {5, "  0.0"}, {6, "  0.0"}, {7, "0.0"}};
    for (const auto& c : cases) {
        const auto labels = view->ChannelLabels(c.number);
        ASSERT_FALSE(labels.empty()) << c.number;
        EXPECT_EQ(labels.front().Text, c.text) << c.number;
    }
}

TEST_F(ZQVTest, TheFirstEMGChannelsMagnificationChoosesTheMultiplier) {
    struct Case {
        std::vector<Channel> channels;
        bool vibration;
        double multiplier;
    };
    const Case cases[] = {
        {{{4, 0, 1}, {5, 0, 10}}, false, 8.0},  // channel 4 decides
        {{{4, 0, 10}, {5, 0, 1}}, false, 32.0}, // above 5: four times
        {{{4, 0, 5}}, false, 8.0},              // 5 is not above 5
        {{{8, 0, 10}, {9, 0, 1}}, true, 8.0},   // 8 carries vibrations: 9 decides
        {{{8, 0, 10}, {9, 0, 1}}, false, 32.0},
        {{{11, 0, 10}}, true, 8.0},    // no EMG channel left
        {{{0}, {1}, {3}}, false, 8.0}, // jaw channels only
    };
    for (const Case& c : cases) {
        Recording options;
        options.Channels = c.channels;
        options.Vibration = c.vibration;
        TDataDocument* doc = Trace(options);
        ZQVProbe* view = OpenZQV(*doc, 600, 400);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GraphMultiplier(), c.multiplier)
            << c.channels.front().Number << " " << c.vibration;
        delete doc;
    }
}

TEST_F(ZQVTest, ARecordingWithoutEMGChannelsShowsNoValues) {
    Recording options;
    options.Channels = {{0}, {1}, {3}};
    TDataDocument* doc = Trace(options);
    ZQVProbe* view = OpenZQV(*doc);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetAverageDocument()->GetPointCount(), 156u); // 5000 frames, 32 frames a point
    for (int number = 4; number <= 11; ++number)
        EXPECT_TRUE(view->ChannelLabels(number).empty()) << number;
    SaveZQVPng(*view, "zqv_emg_averaged_view_no_emg.png");
    // The whole plot is free of text ink below the header.
    const QRect plot(view->Origin.x + 1, 40, view->GetClientRect().right - view->Origin.x - 2,
                     view->GetClientRect().bottom - 80);
    EXPECT_EQ(TextInk(*view, plot), 0);
}

TEST_F(ZQVTest, TheAKeyTogglesTheRawDisplayForEveryViewOfTheRecording) {
    Recording options;
    options.Amplitude = 1000;
    TDataDocument* doc = Trace(options);
    ZQVProbe* first = OpenZQV(*doc, 800, 500);
    ZQVProbe* second = OpenZQV(*doc, 800, 500);
    ASSERT_TRUE(first && second);
    OWL::TCommandEnabler ticked(clyzqvvw::CM_AVERAGED);
    first->CmAveragedEnable(ticked);
    EXPECT_EQ(ticked.GetCheck(), OWL::TCommandEnabler::Checked);

    PressKey(*first, Qt::Key_A);
    EXPECT_FALSE(first->GetAverageDocument()->Averaged);
    Repaint(*first);
    Repaint(*second);
    for (ZQVProbe* view : {first, second}) {
        ASSERT_NE(view->GetGraph(), nullptr);
        EXPECT_EQ(dynamic_cast<TSweepAverageGraph*>(view->GetGraph()), nullptr);
        EXPECT_EQ(view->GetGraph()->GetRecording(), doc->GetData());
    }
    SaveZQVPng(*first, "zqv_emg_raw_view.png");
    OWL::TCommandEnabler unticked(clyzqvvw::CM_AVERAGED);
    first->CmAveragedEnable(unticked);
    EXPECT_EQ(unticked.GetCheck(), OWL::TCommandEnabler::Unchecked);
    // The raw trace crosses below its zero line (the averaged one never does).
    TDataChannel* channel = first->GetGraph()->GetDataChannel(7);
    ASSERT_NE(channel, nullptr);
    const int zero = first->GetClientRect().bottom - channel->Origin().y;
    const double perPixel = first->GetGraph()->DataFactor();
    const int x = first->Origin.x + static_cast<int>(1500 / perPixel);
    EXPECT_GT(Count(*first, GlobalGraphColors()[7], QRect(x - 2, zero + 3, 5, 20)), 0);

    first->SendMessage(WM_COMMAND, clyzqvvw::CM_AVERAGED);
    EXPECT_TRUE(second->GetAverageDocument()->Averaged);
    EXPECT_EQ(second->GetGraph(), nullptr); // dropped; the next paint builds the averaged one
    Repaint(*second);
    EXPECT_NE(dynamic_cast<TSweepAverageGraph*>(second->GetGraph()), nullptr);
}

TEST_F(ZQVTest, TheFilterWidthDialogChangesTheSharedCopyForEveryView) {
    TDataDocument* doc = Trace({});
    ZQVProbe* first = OpenZQV(*doc, 800, 500);
    ZQVProbe* second = OpenZQV(*doc, 800, 500);
    ASSERT_TRUE(first && second);
    TZQVAverageDocument* average = first->GetAverageDocument();
    ASSERT_EQ(average->GetFilterWidthMs(), 32);
    ASSERT_EQ(average->GetPointCount(), 156u);

    int resource = 0, minimum = 0, maximum = 0;
    std::string caption, shown;
    bool refusesZero = false, refuses301 = false, takes300 = false;
    OWL::TDialogDriver previous = OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
        resource = dialog.GetResId().GetInt();
        caption = dialog.GetCaption();
        if (auto* integer = dynamic_cast<TIntegerDialog*>(&dialog)) {
            minimum = integer->GetMinimum();
            maximum = integer->GetMaximum();
        }
        auto* edit = dynamic_cast<OWL::TEdit*>(dialog.ChildWithId(kNumberEditId));
        ASSERT_NE(edit, nullptr);
        shown = edit->GetText();
        if (OWL::TValidator* validator = edit->GetValidator()) {
            refusesZero = !validator->IsValid("0");
            refuses301 = !validator->IsValid("301");
            takes300 = validator->IsValid("300");
        }
        edit->SetText("64");
        dialog.CloseWindow(IDOK);
    });
    first->SendMessage(WM_COMMAND, clyzqvvw::CM_FILTERWIDTH);
    OWL::SetDialogDriver(previous);

    EXPECT_EQ(resource, clyzqvvw::kIntegerDialog);
    EXPECT_EQ(caption, "Enter the filter width (in milliseconds)");
    EXPECT_EQ(shown, "32");
    EXPECT_EQ(minimum, 1);
    EXPECT_EQ(maximum, 300);
    EXPECT_TRUE(refusesZero);
    EXPECT_TRUE(refuses301);
    EXPECT_TRUE(takes300);
    // One copy, filtered again; both views drop their graphs and draw it.
    EXPECT_EQ(AverageDocuments(*doc), 1);
    EXPECT_EQ(average->GetFilterWidthMs(), 64);
    EXPECT_EQ(average->GetPointCount(), 78u);
    EXPECT_EQ(TEMGAverageDocument::ReadFilterWidthSetting(), 64);
    EXPECT_EQ(first->GetGraph(), nullptr);
    EXPECT_EQ(second->GetGraph(), nullptr);
    Repaint(*second);
    ASSERT_NE(second->GetGraph(), nullptr);
    EXPECT_EQ(second->GetGraph()->GetRecording(), average->GetAveragedData());

    // Texts outside the range never reach the document.
    for (const char* text : {"0", "301", "-5", "abc", ""}) {
        second->ApplyFilterWidth(text);
        EXPECT_EQ(average->GetFilterWidthMs(), 64) << '"' << text << '"';
    }
    second->ApplyFilterWidth("300");
    EXPECT_EQ(average->GetFilterWidthMs(), 300);
}

// The EMG sweep views of a document (the ZQV views, EMG sweeps too, not counted).
int EMGSweeps(const TDataDocument& doc) {
    int sweeps = 0;
    for (OWL::TView* v = doc.GetViewList(); v; v = doc.NextView(v))
        sweeps += typeid(*v) == typeid(TEMGSweepView) ? 1 : 0;
    return sweeps;
}

TEST_F(ZQVTest, ZoomHandsOverToTheEMGSweepUnlessTheDocumentIsDirty) {
    EMGSweepTemplate emgSweep{"EMGSweep", "EMGSWP", nullptr, nullptr, OWL::dtHidden};
    EMGZoomTemplate emgZoom{"EMG Zoom", "ZOOMEM", nullptr, nullptr, OWL::dtHidden};
    // Dialogs the EMG sweep may ask (the recording's EMG function) are cancelled.
    OWL::TDialogDriver previous =
        OWL::SetDialogDriver([](OWL::TDialog& dialog) { dialog.CloseWindow(IDCANCEL); });

    // Without the template nothing happens.
    TDataDocument* clean = Trace({});
    ZQVProbe* view = OpenZQV(*clean, 800, 500);
    ASSERT_NE(view, nullptr);
    PressKey(*view, Qt::Key_F6);
    docviewtest::ProcessEvents();
    EXPECT_EQ(clean->GetViewCount(), 1);

    app_->GetDocManager()->AttachTemplate(emgSweep);
    app_->GetDocManager()->AttachTemplate(emgZoom);
    // A clean document: the EMG sweep opens and zooms (its zoom view opens
    // too), and this view closes (F6 arrives as the key-down message; the
    // key's release would go to a closed window).
    view->EvKeyDown(VK_F6, 1, 0);
    EXPECT_EQ(EMGSweeps(*clean), 1);
    EXPECT_TRUE(viewtest::WaitFor([&] {
        for (OWL::TView* v = clean->GetViewList(); v; v = clean->NextView(v))
            if (v == view)
                return false;
        return true;
    }));
    EXPECT_GE(clean->GetViewCount(), 2); // the EMG sweep and its zoom view

    // A dirty document: this view stays, and a second zoom reuses the open
    // EMG sweep.
    TDataDocument* dirty = Trace({});
    ZQVProbe* kept = OpenZQV(*dirty, 800, 500);
    ASSERT_NE(kept, nullptr);
    dirty->SetDirty(true);
    kept->SendMessage(WM_COMMAND, clydocvw::CM_ZOOM);
    docviewtest::ProcessEvents();
    EXPECT_EQ(EMGSweeps(*dirty), 1);
    kept->SendMessage(WM_COMMAND, clydocvw::CM_ZOOM);
    docviewtest::ProcessEvents();
    EXPECT_EQ(EMGSweeps(*dirty), 1);
    EXPECT_TRUE(kept->IsWindow());
    bool listed = false;
    for (OWL::TView* v = dirty->GetViewList(); v; v = dirty->NextView(v))
        listed = listed || v == kept;
    EXPECT_TRUE(listed);

    OWL::SetDialogDriver(previous);
    docviewtest::DeleteDocuments(*app_);
}

TEST_F(ZQVTest, SwitchingToTheAveragedEMGViewBringsItToTheFront) {
    TDataDocument* doc = Trace({});
    ZQVProbe* view = OpenZQV(*doc, 800, 500);
    ASSERT_NE(view, nullptr);
    TDataDocument* other = Trace({});
    ZQVProbe* otherView = OpenZQV(*other, 800, 500);
    ASSERT_NE(otherView, nullptr);
    // Another kind of view: passed on.
    EXPECT_TRUE(doc->NotifyViews(vnSwitchViewGroup, 3));
    EXPECT_FALSE(otherView->GetParentO()->IsIconic());
    // Kind 7: every MDI child is minimised, this one restored in front.
    EXPECT_FALSE(doc->NotifyViews(vnSwitchViewGroup, 7));
    docviewtest::ProcessEvents();
    EXPECT_TRUE(otherView->GetParentO()->IsIconic());
    EXPECT_FALSE(view->GetParentO()->IsIconic());
}

} // namespace

namespace {

TEST(ZQVModuleTest, Menu307ListsTheViewsCommandsWithTheirHints) {
    docviewtest::EnsureQtApp();
    const win::MenuTemplate* menu =
        clyzqvvw::Module().GetResources().FindMenu(clyzqvvw::kZQVSweepViewMenu);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->items.size(), 1u);
    EXPECT_EQ(menu->items[0].text, "&Options");
    std::vector<std::string> texts;
    for (const auto& item : menu->items[0].children) {
        std::string entry = item.separator ? "-" : item.text;
        if (item.IsPopup()) {
            entry += ":";
            for (const auto& sub : item.children)
                entry += " " + std::to_string(sub.id);
        } else if (!item.separator) {
            entry += " " + std::to_string(item.id);
        }
        texts.push_back(entry);
    }
    EXPECT_EQ(texts,
              (std::vector<std::string>{"&Comments... 121", "&Grid 23577", "&Noise Test... 313",
                                        "Vertical &Scale: 18894 18890 18891 18892 18893",
                                        "S&low Redraw: 396 397 398 399", "-", "&Filter Width 511",
                                        "Averaged 1318", "&Zoom 23550"}));
    EXPECT_EQ(clyzqvvw::Module().LoadString(511), "Change the amount of EMG filtering");
    EXPECT_EQ(clyzqvvw::Module().LoadString(385), "Enter the filter width (in milliseconds)");
}

} // namespace

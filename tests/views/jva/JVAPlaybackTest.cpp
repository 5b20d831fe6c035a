// Playback of the joint sounds: the settings, the frame counts, the soft
// clipping and the PCM samples, the sound prepared from a recording (its
// pitch, its channels, its centre), the dialogs, the player, and the sweep
// view's playback: the speed asked on every play, the sound prepared once
// per speed, cancelling, looping with Ctrl, Esc, the face and the cursor
// following the sound, and a device that cannot play.
//
// The sound output is the silent one (CALYRA_AUDIO=silent): it takes every
// call and keeps time as a device would.

#include "views/jva/JVAPlayback.h"

#include "views/jva/FaceView.h"
#include "views/jva/JVASweepView.h"
#include "views/jva/JVAViewModule.h"
#include "views/jva/WaveFile.h"
#include "views/jva/WavePlayer.h"

#include "docview/ScreenLayout.h"
#include "platform/owl/CheckBox.h"
#include "platform/owl/Controls.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/ProgressBar.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "shared/RegistryPaths.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/docview/views/ViewPlacement.h"
#include "tests/docview/views/ViewTestSteps.h"
#include "tests/docview/views/ViewTestSupport.h"
#include "tests/views/jva/JVATestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFont>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace clyjvavw;

namespace {

using viewtest::OpenView;
using viewtest::TraceDocument;
// Every test of this program plays into the silent output.
[[maybe_unused]] const bool kSilentOutput = setenv("CALYRA_AUDIO", "silent", 1) == 0;

// ---------------------------------------------------------------------------
// Recordings and measurements

// A recording of `seconds` at `rate` with a tone of `hertz` on the left
// joint (channel 11) and, when `rightHertz` is not 0, one on the right
// joint (channel 8), both of `amplitude` counts of a 12-bit converter.
std::unique_ptr<RawDataFile> ToneRecording(double seconds, unsigned short rate, double hertz,
                                           double rightHertz = 0.0, double amplitude = 400.0) {
    jvatest::JVARecordingOptions options;
    options.Rate = rate;
    options.Frames = static_cast<unsigned>(seconds * rate);
    options.Width = 12;
    options.Bursts.push_back({11, 0, options.Frames, hertz, amplitude});
    if (rightHertz > 0.0) {
        options.Bursts.push_back({8, 0, options.Frames, rightHertz, amplitude});
    }
    return jvatest::MakeJVARecording(options);
}

// One channel (0 left, 1 right) of a stereo sound.
std::vector<double> ChannelOf(const WaveFile& sound, int channel) {
    const auto& samples = sound.DataChunk().Samples;
    std::vector<double> values;
    for (std::size_t i = static_cast<std::size_t>(channel); i < samples.size(); i += 2) {
        values.push_back(samples[i]);
    }
    return values;
}

// The strength of `hertz` in values [first, end) at 44100 per second.
double Strength(const std::vector<double>& values, std::size_t first, std::size_t end,
                double hertz) {
    double re = 0.0;
    double im = 0.0;
    for (std::size_t i = first; i < end; ++i) {
        const double phase = 2.0 * M_PI * hertz * static_cast<double>(i) / kPlaybackSampleRate;
        re += values[i] * std::cos(phase);
        im += values[i] * std::sin(phase);
    }
    return std::hypot(re, im) / static_cast<double>(end - first);
}

// Of the candidate frequencies, the one strongest in the middle half.
double StrongestOf(const std::vector<double>& values, const std::vector<double>& candidates) {
    const std::size_t first = values.size() / 4;
    const std::size_t end = values.size() * 3 / 4;
    double best = 0.0;
    double strongest = -1.0;
    for (double hertz : candidates) {
        const double s = Strength(values, first, end, hertz);
        if (s > strongest) {
            strongest = s;
            best = hertz;
        }
    }
    return best;
}

// Writes the playback settings; an empty octave text leaves the value out.
void StorePlaybackSettings(const char* octaves, DWORD filter) {
    const std::string path = RegistryRootKey + kPlaybackSubKey;
    RegDeleteTree(RegistryRoot, path.c_str());
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(RegistryRoot, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                             nullptr),
              ERROR_SUCCESS);
    if (octaves && *octaves) {
        RegSetValueEx(key, "Octaves", 0, REG_SZ, reinterpret_cast<const BYTE*>(octaves),
                      static_cast<DWORD>(std::strlen(octaves) + 1));
    }
    RegSetValueEx(key, "Filter", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&filter),
                  sizeof(filter));
    RegCloseKey(key);
}

// ---------------------------------------------------------------------------
// Numbers

TEST(PlaybackNumbers, FrameCountsStretchTheRecordingTo44100PerSecond) {
    struct Case {
        unsigned count;
        unsigned rate;
        double speed;
        unsigned frames;
    };
    const Case cases[] = {
        {20000, 2000, 1.0, 441000},  // 10 s at 2000 Hz: 10 s of sound
        {20000, 2000, 0.5, 882000},  // half speed: twice as long
        {20000, 2000, 0.25, 1764000}, // quarter speed
        {40000, 4000, 1.0, 441000},
        // 3333 x 0.25 truncates to 833 per second: 1000 x 44100 / 833.
        {1000, 3333, 0.25, 52941},
        {1000, 0, 1.0, 0}, // no rate, no sound
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlaybackFrameCount(c.count, c.rate, c.speed), c.frames)
            << c.count << " at " << c.rate << " x " << c.speed;
    }
    EXPECT_EQ(PlaybackSpeedFactor(1), 1.0);
    EXPECT_EQ(PlaybackSpeedFactor(2), 0.5);
    EXPECT_EQ(PlaybackSpeedFactor(3), 0.25);
}

TEST(PlaybackNumbers, SoftClippingStaysBelowFullScale) {
    EXPECT_EQ(SoftClip(0.0f), 0.0f);
    EXPECT_EQ(SoftClip(1.0f), 0.0f);
    float largest = 0.0f;
    for (int i = -1000; i <= 1000; ++i) {
        const float x = static_cast<float>(i) / 1000.0f;
        const float y = SoftClip(x);
        ASSERT_LT(std::fabs(y), 1.0f) << x;
        EXPECT_FLOAT_EQ(SoftClip(-x), -y) << x;
        largest = std::max(largest, std::fabs(y));
    }
    // It does reach close to full scale, where the signal is loud.
    EXPECT_GT(largest, 0.95f);
}

TEST(PlaybackNumbers, PcmSamplesAreSignedAndCentredOnZero) {
    struct Case {
        float y;
        int sample;
    };
    const Case cases[] = {
        {0.0f, 0},      {1.0f, 32767},   {-1.0f, -32767}, {0.5f, 16383},
        {-0.5f, -16383}, {2.0f, 32767},  {-2.0f, -32768}, {1e-6f, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PcmSample(c.y), c.sample) << c.y;
    }
    EXPECT_EQ(PcmSample(std::nanf("")), 0);
}

TEST(PlaybackNumbers, SpeedButtonsAndChoicesMatch) {
    for (int choice = 1; choice <= 3; ++choice) {
        const TPlaybackSpeedStruct buffer = SpeedBufferFor(choice);
        EXPECT_EQ(buffer.Normal + buffer.Half + buffer.Quarter, 1) << choice;
        EXPECT_EQ(SpeedChoiceOf(buffer), choice);
    }
}

// ---------------------------------------------------------------------------
// Settings and resampling

class PlaybackSettingsTest : public ::testing::Test {
protected:
    docviewtest::UserRegistryScope registry_;
};

TEST_F(PlaybackSettingsTest, MissingValuesAreWrittenWithTheirDefaults) {
    RegDeleteTree(RegistryRoot, (RegistryRootKey + kPlaybackSubKey).c_str());
    const PlaybackSettings settings = ReadPlaybackSettings();
    EXPECT_EQ(settings.PitchFactor, 4.0f);
    EXPECT_TRUE(settings.SoftClipping);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(RegistryRoot, (RegistryRootKey + kPlaybackSubKey).c_str(), 0, KEY_READ,
                           &key),
              ERROR_SUCCESS);
    char text[16] = {};
    DWORD type = 0;
    DWORD size = sizeof(text);
    ASSERT_EQ(RegQueryValueEx(key, "Octaves", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_STREQ(text, "4");
    DWORD filter = 0;
    size = sizeof(filter);
    ASSERT_EQ(RegQueryValueEx(key, "Filter", nullptr, &type, reinterpret_cast<BYTE*>(&filter), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(filter, 1u);
    RegCloseKey(key);
}

TEST_F(PlaybackSettingsTest, OctavesOfZeroOrBelowKeepTheFactorFour) {
    struct Case {
        const char* octaves;
        DWORD filter;
        float factor;
        bool clipping;
    };
    const Case cases[] = {
        {"2", 1, 2.0f, true}, {"2.5", 0, 2.5f, false}, {"0", 1, 4.0f, true},
        {"-1", 1, 4.0f, true}, {"many", 7, 4.0f, true},
    };
    for (const Case& c : cases) {
        StorePlaybackSettings(c.octaves, c.filter);
        const PlaybackSettings settings = ReadPlaybackSettings();
        EXPECT_EQ(settings.PitchFactor, c.factor) << c.octaves;
        EXPECT_EQ(settings.SoftClipping, c.clipping) << c.octaves;
    }
}

TEST(PlaybackResampling, InterpolatesTruncatesAndScalesByTheDataWidth) {
    jvatest::JVARecordingOptions options;
    options.Rate = 2000;
    options.Frames = 100;
    options.Width = 12;
    auto recording = jvatest::MakeJVARecording(options);
    const int slot = recording->GetChannelOrder(11);
    const unsigned channels = recording->NumberOfChannels();
    for (unsigned frame = 0; frame < 100; ++frame) {
        recording->write(frame * channels + static_cast<unsigned>(slot),
                         static_cast<unsigned short>(1000 + 10 * frame));
    }
    const std::vector<float> values = ResampleChannel(*recording, 11, 500, 0.25);
    ASSERT_EQ(values.size(), 500u);
    auto scaled = [](double raw) { return static_cast<float>(raw * 2.0 / 4096.0 - 1.0); };
    EXPECT_FLOAT_EQ(values[0], scaled(1000));
    // A quarter of the way from 1000 to 1010: 1002.5, truncated.
    EXPECT_FLOAT_EQ(values[1], scaled(1002));
    EXPECT_FLOAT_EQ(values[6], scaled(1015));
    // Past the last frame: the last frame.
    EXPECT_FLOAT_EQ(values[499], scaled(1990));
    EXPECT_TRUE(ResampleChannel(*recording, 5, 10, 1.0).empty());
}

// ---------------------------------------------------------------------------
// The prepared sound

class PlaybackWaveTest : public ::testing::Test {
protected:
    docviewtest::UserRegistryScope registry_;
};

TEST_F(PlaybackWaveTest, TheSoundIsStereo16BitAt44100AsLongAsTheRecordingAtItsSpeed) {
    auto recording = ToneRecording(0.5, 2000, 100.0);
    std::unique_ptr<WaveFile> normal = MakePlaybackWave(recording.get(), 1.0, nullptr);
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->Format().Channels, 2);
    EXPECT_EQ(normal->Format().SamplesPerSecond, 44100u);
    EXPECT_EQ(normal->Format().BitsPerSample, 16);
    EXPECT_EQ(normal->Frames(), 22050u);
    std::unique_ptr<WaveFile> half = MakePlaybackWave(recording.get(), 0.5, nullptr);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->Frames(), 44100u);
}

TEST_F(PlaybackWaveTest, TheOctavesSettingRaisesThePitch) {
    // 100 Hz on the left joint, silence on the right one; no clipping, so
    // the tone comes out as it was shifted.
    auto recording = ToneRecording(1.0, 2000, 100.0);
    struct Case {
        const char* octaves;
        double hertz;
    };
    const Case cases[] = {{"2", 200.0}, {"0", 400.0}, {"-1", 400.0}, {"", 400.0}};
    for (const Case& c : cases) {
        StorePlaybackSettings(c.octaves, 0);
        std::unique_ptr<WaveFile> sound = MakePlaybackWave(recording.get(), 1.0, nullptr);
        ASSERT_NE(sound, nullptr);
        const std::vector<double> left = ChannelOf(*sound, 0);
        EXPECT_EQ(StrongestOf(left, {100.0, 200.0, 300.0, 400.0, 800.0}), c.hertz)
            << "Octaves \"" << c.octaves << "\"";
    }
}

TEST_F(PlaybackWaveTest, TheSamplesAreCentredOnZeroLeftFromChannel11RightFrom8) {
    StorePlaybackSettings("4", 1);
    // A loud tone on the left joint, a softer one on the right joint.
    jvatest::JVARecordingOptions options;
    options.Rate = 2000;
    options.Frames = 2000;
    options.Width = 12;
    options.Bursts = {{11, 0, 2000, 60.0, 800.0}, {8, 0, 2000, 90.0, 200.0}};
    auto recording = jvatest::MakeJVARecording(options);
    std::unique_ptr<WaveFile> sound = MakePlaybackWave(recording.get(), 1.0, nullptr);
    ASSERT_NE(sound, nullptr);
    for (int channel = 0; channel < 2; ++channel) {
        const std::vector<double> values = ChannelOf(*sound, channel);
        const std::size_t first = values.size() / 4;
        const std::size_t end = values.size() * 3 / 4;
        double sum = 0.0;
        double low = 0.0;
        double high = 0.0;
        for (std::size_t i = first; i < end; ++i) {
            sum += values[i];
            low = std::min(low, values[i]);
            high = std::max(high, values[i]);
        }
        const double mean = sum / static_cast<double>(end - first);
        ASSERT_GT(high, 1000.0) << channel;
        // Swings both ways about 0; the mean stays near 0 (the old offset
        // formula put it at +16384).
        EXPECT_LT(low, -1000.0) << channel;
        EXPECT_LT(std::fabs(mean), 0.05 * high) << channel;
    }
    // The left ear hears the 60 Hz joint (channel 11), the right ear the
    // 90 Hz one (channel 8), each four times higher.
    EXPECT_EQ(StrongestOf(ChannelOf(*sound, 0), {240.0, 360.0}), 240.0);
    EXPECT_EQ(StrongestOf(ChannelOf(*sound, 1), {240.0, 360.0}), 360.0);
    // Every frame is filled, the last one too.
    const auto& samples = sound->DataChunk().Samples;
    EXPECT_EQ(samples.size(), 2u * sound->Frames());
}

TEST_F(PlaybackWaveTest, ARecordingWithoutJointChannelsIsReported) {
    jvatest::JVARecordingOptions options;
    options.Rate = 2000;
    options.Frames = 1000;
    options.Channels = {1, 0, 3, 8};
    auto recording = jvatest::MakeJVARecording(options);
    win::MessageBoxRecorder boxes;
    EXPECT_EQ(MakePlaybackWave(recording.get(), 1.0, nullptr), nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Playback");
    EXPECT_EQ(boxes.Boxes()[0].text, "The joint sounds could not be prepared for playback.");
}

// ---------------------------------------------------------------------------
// Dialogs and the player

class PlaybackDialogTest : public viewtest::ViewTest {
protected:
    void TearDown() override {
        OWL::SetDialogDriver(nullptr);
        viewtest::ViewTest::TearDown();
    }
};

TEST_F(PlaybackDialogTest, TheProgressDialogShowsItsTextAndABarAcrossItsMiddle) {
    TProgressDialog dialog(frame_, kProgressDialogId, "Processing");
    ASSERT_TRUE(dialog.Create());
    EXPECT_TRUE(dialog.GetWidget()->isModal());
    auto* text = dynamic_cast<OWL::TStatic*>(dialog.GetDlgItemWindow(IDC_PROGRESS_TEXT));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "Processing");
    OWL::TProgressBar* bar = dialog.GetProgressBar();
    ASSERT_NE(bar, nullptr);
    const OWL::TRect client = dialog.GetClientRect();
    const QRect placed = bar->GetWidget()->geometry();
    const int height = GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(placed.x(), 20);
    EXPECT_EQ(placed.width(), client.Width() - 40);
    EXPECT_EQ(placed.height(), height);
    EXPECT_EQ(placed.y(), client.Height() / 2 - height / 2);
    // A long sound counts more than 65535 steps.
    bar->SetRange(0, 100000);
    bar->SetPosition(70000);
    EXPECT_EQ(bar->GetPosition(), 70000);
    // Cancel marks the dialog; it stays open.
    dynamic_cast<OWL::TButton*>(dialog.GetDlgItemWindow(IDCANCEL))->Click();
    EXPECT_TRUE(dialog.IsCancelled());
    EXPECT_TRUE(dialog.IsWindow());
}

TEST_F(PlaybackDialogTest, TheSpeedDialogShowsTheSpeedAndReturnsTheChoice) {
    TPlaybackSpeedStruct buffer = SpeedBufferFor(2);
    bool shownHalf = false;
    bool centred = false;
    int width = 0;
    OWL::SetDialogDriver([&](OWL::TDialog& d) {
        width = d.GetWidget()->width();
        auto radio = [&d](int id) { return dynamic_cast<OWL::TRadioButton*>(d.GetDlgItemWindow(id)); };
        shownHalf = radio(IDC_SPEED_HALF)->GetCheck() == BST_CHECKED &&
                    radio(IDC_SPEED_NORMAL)->GetCheck() == BST_UNCHECKED;
        const OWL::TRect own = d.GetWindowRect();
        const OWL::TRect over = frame_->GetWindowRect();
        centred = std::abs((own.left + own.right) - (over.left + over.right)) <= 1 &&
                  std::abs((own.top + own.bottom) - (over.top + over.bottom)) <= 1;
        radio(IDC_SPEED_HALF)->Uncheck();
        radio(IDC_SPEED_QUARTER)->Check();
        d.CloseWindow(IDOK);
    });
    TPlaybackDialog dialog(frame_, &buffer, kPlaybackDialogId);
    EXPECT_EQ(dialog.Execute(), IDOK);
    EXPECT_TRUE(shownHalf);
    EXPECT_TRUE(centred);
    EXPECT_EQ(SpeedChoiceOf(buffer), 3);
    // The title bar holds the whole caption, in a bold font, beside its
    // icon and three buttons (each about a title bar's height wide): none
    // of it is cut.
    const int titleBar = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int caption = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Select Playback Speed"));
    EXPECT_GE(width, caption + 4 * titleBar) << "caption " << caption << ", title bar " << titleBar;
}

// A window that counts the player's done messages.
class DoneListener : public OWL::TWindow {
public:
    DoneListener() : OWL::TWindow(nullptr, "listener") {}
    static const OWL::TResponseTable<DoneListener> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }
    LRESULT EvDone(WPARAM, LPARAM) {
        ++Done;
        return 0;
    }
    int Done = 0;
};

const OWL::TResponseTable<DoneListener> DoneListener::ResponseTable{
    {&OWL::TWindow::ResponseTable}, {OWL::OnMessage(WM_PLAYBACKDONE, &DoneListener::EvDone)}};

TEST_F(PlaybackDialogTest, ThePlayerReportsTheEndOfTheSoundAndOfAStop) {
    DoneListener listener;
    ASSERT_TRUE(listener.Create());
    WaveFile sound(2, 44100, 4410, 16); // 0.1 s
    WavePlayer player;
    EXPECT_EQ(player.GetPlaybackPosition(), 0.0);
    ASSERT_TRUE(player.Play(listener.GetHandle(), &sound));
    EXPECT_TRUE(player.IsPlaying());
    ASSERT_TRUE(viewtest::WaitFor([&] { return listener.Done == 1; }));
    EXPECT_TRUE(player.IsBufferDone());
    // Played again, it starts over; a stop reports at once.
    player.Restart();
    EXPECT_FALSE(player.IsBufferDone());
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    ASSERT_TRUE(viewtest::WaitFor([&] { return listener.Done == 2; }));
    player.Cleanup();
    EXPECT_FALSE(player.IsOpen());
    EXPECT_EQ(player.GetPlaybackPosition(), 0.0);

    // A sound the output cannot take leaves nothing open.
    WaveFile foreign(3, 44100, 100, 16);
    EXPECT_FALSE(player.Play(listener.GetHandle(), &foreign));
    EXPECT_FALSE(player.IsOpen());
    EXPECT_FALSE(player.IsPlaying());
}

// ---------------------------------------------------------------------------
// The sweep view's playback

class PlaybackProbe : public TJVASweepView {
public:
    explicit PlaybackProbe(TDataDocument& doc) : TJVASweepView(doc) {}
    using TJVASweepView::LoopPlayback;
    using TJVASweepView::Player;
    using TJVASweepView::PlaybackSpeed;
    using TJVASweepView::PlaybackTimer;
    using TJVASweepView::Sound;
    using TJVASweepView::SoundSamples;
    using TJVASweepView::ZoomWidth;
};

class SweepPlaybackTest : public viewtest::ViewTest {
protected:
    void SetUp() override {
        viewtest::ViewTest::SetUp();
        app_->GetDocManager()->AttachTemplate(sweep_);
        app_->GetDocManager()->AttachTemplate(face_);
        StorePlaybackSettings("4", 1);
        // The speed dialog answers with the speed the test asks for.
        OWL::SetDialogDriver([this](OWL::TDialog& d) {
            if (!dynamic_cast<TPlaybackDialog*>(&d)) {
                return;
            }
            ++speedQuestions_;
            const int ids[] = {IDC_SPEED_NORMAL, IDC_SPEED_HALF, IDC_SPEED_QUARTER};
            for (int i = 0; i < 3; ++i) {
                auto* radio = dynamic_cast<OWL::TRadioButton*>(d.GetDlgItemWindow(ids[i]));
                radio->SetCheck(i + 1 == speed_ ? BST_CHECKED : BST_UNCHECKED);
            }
            if (duringQuestion_) {
                duringQuestion_();
            }
            d.CloseWindow(IDOK);
        });
    }
    void TearDown() override {
        OWL::SetDialogDriver(nullptr);
        viewtest::ViewTest::TearDown();
    }

    PlaybackProbe* Open(std::unique_ptr<RawDataFile> recording) {
        document_ = TraceDocument(std::move(recording), sweep_);
        return OpenView<PlaybackProbe>(*app_, *document_, sweep_, 800, 400);
    }
    // A view's frame rectangle in MDI client coordinates.
    OWL::TRect Placed(OWL::TWindow* window) { return viewtest::PlacedInClient(*frame_, window); }
    // Ends playback with Esc and waits until the device is released.
    void Escape(PlaybackProbe& view) {
        PressKey(view, Qt::Key_Escape);
        EXPECT_EQ(view.PlaybackTimer, 0u);
        EXPECT_FALSE(view.IsPlaying());
        EXPECT_TRUE(viewtest::WaitFor([&] { return !view.Player->IsOpen(); }));
    }
    // The progress dialog's Cancel, clicked as the user would.
    static void ClickCancel() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible() || !widget->isModal()) {
                continue;
            }
            for (QPushButton* button : widget->findChildren<QPushButton*>()) {
                if (button->text() == "Cancel") {
                    button->click();
                }
            }
        }
    }
    // What the end of the session does: every modal window is closed.
    static void CloseModalWindows() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible() &&
                                                               dialog->isModal()) {
                dialog->reject();
            }
        }
    }

    using SweepTemplate = OWL::TDocTemplateT<TDataDocument, PlaybackProbe>;
    using FaceTemplate = OWL::TDocTemplateT<TDataDocument, TFaceView>;
    SweepTemplate sweep_{"TMJ Vibrations (JVA Sweep)", "JVASWEEP", nullptr, nullptr, 0};
    FaceTemplate face_{"Animation", "FACE", nullptr, nullptr, OWL::dtHidden};
    int speed_ = 1;
    int speedQuestions_ = 0;
    std::function<void()> duringQuestion_;
};

TEST_F(SweepPlaybackTest, PlayingPreparesTheSoundOncePerSpeedAndPlacesTheViews) {
    PlaybackProbe* view = Open(ToneRecording(1.0, 2000, 100.0));
    ASSERT_NE(view, nullptr);
    OWL::TCommandEnabler ce(CM_PLAYJVASOUNDS);
    view->DispatchCommandEnable(ce);
    EXPECT_TRUE(ce.GetEnabled());
    EXPECT_EQ(view->GetZoomCursor(), nullptr);

    view->SendMessage(WM_COMMAND, CM_PLAYJVASOUNDS, 0);
    EXPECT_EQ(speedQuestions_, 1);
    ASSERT_NE(view->Sound, nullptr);
    EXPECT_EQ(view->Sound->Frames(), 44100u);
    EXPECT_EQ(view->SoundSamples, 2000u);
    EXPECT_NE(view->PlaybackTimer, 0u);
    EXPECT_TRUE(view->IsPlaying());
    EXPECT_FALSE(view->LoopPlayback);
    // The face beside the sweep at the top right, the sweep at the top left
    // with a zoom cursor.
    const OWL::TRect area = frame_->GetClientWindow()->GetClientRect();
    const int W = area.Width();
    const int H = area.Height();
    ASSERT_NE(view->GetFaceView(), nullptr);
    EXPECT_EQ(Placed(view->GetFaceView()->GetWindow()), OWL::TRect(W / 2, 0, W / 2, H / 2));
    EXPECT_EQ(Placed(view), OWL::TRect(0, 0, W / 2, H / 2));
    EXPECT_NE(view->GetZoomCursor(), nullptr);
    // A second play while playing does nothing.
    view->CmPlaySounds();
    EXPECT_EQ(speedQuestions_, 1);
    Escape(*view);

    // The same speed again: asked, but not prepared again.
    WaveFile* prepared = view->Sound;
    view->CmPlaySounds();
    EXPECT_EQ(speedQuestions_, 2);
    EXPECT_EQ(view->Sound, prepared);
    EXPECT_TRUE(view->IsPlaying());
    Escape(*view);

    // Half speed: a new sound twice as long.
    speed_ = 2;
    view->CmPlaySounds();
    EXPECT_EQ(view->PlaybackSpeed, 2);
    ASSERT_NE(view->Sound, nullptr);
    EXPECT_EQ(view->Sound->Frames(), 88200u);
    Escape(*view);
}

TEST_F(SweepPlaybackTest, CancellingThePreparationLeavesNoSoundAndTheNextPlayPreparesAgain) {
    // Cancel in the progress dialog, and the end of the session closing it.
    const std::vector<std::function<void()>> cancels = {&ClickCancel, &CloseModalWindows};
    for (const auto& cancel : cancels) {
        PlaybackProbe* view = Open(ToneRecording(20.0, 2000, 100.0));
        ASSERT_NE(view, nullptr);
        win::MessageBoxRecorder boxes;
        // Due as soon as the preparation waits.
        duringQuestion_ = [&cancel] { QTimer::singleShot(0, cancel); };
        view->CmPlaySounds();
        duringQuestion_ = nullptr;
        EXPECT_EQ(view->Sound, nullptr);
        EXPECT_EQ(view->PlaybackTimer, 0u);
        EXPECT_FALSE(view->IsPlaying());
        EXPECT_EQ(view->GetFaceView(), nullptr);
        EXPECT_EQ(boxes.Count(), 0u);
        delete view->GetParentO();
        docviewtest::ProcessEvents();
    }
    // Played again, the sound is prepared anew.
    PlaybackProbe* view = Open(ToneRecording(0.5, 2000, 100.0));
    ASSERT_NE(view, nullptr);
    duringQuestion_ = [] { QTimer::singleShot(0, &ClickCancel); };
    view->CmPlaySounds();
    duringQuestion_ = nullptr;
    EXPECT_EQ(view->Sound, nullptr);
    const int asked = speedQuestions_;
    view->CmPlaySounds();
    EXPECT_EQ(speedQuestions_, asked + 1);
    ASSERT_NE(view->Sound, nullptr);
    EXPECT_TRUE(view->IsPlaying());
    Escape(*view);
}

TEST_F(SweepPlaybackTest, WithCtrlTheSoundRepeatsUntilEsc) {
    PlaybackProbe* view = Open(ToneRecording(0.25, 2000, 100.0));
    ASSERT_NE(view, nullptr);
    HoldKey(*view, Qt::Key_Control, true);
    view->CmPlaySounds();
    HoldKey(*view, Qt::Key_Control, false);
    ASSERT_TRUE(view->LoopPlayback);
    ASSERT_TRUE(view->IsPlaying());
    // The sound reaches its end and starts over: the position falls back.
    double highest = 0.0;
    bool restarted = false;
    ASSERT_TRUE(viewtest::WaitFor([&] {
        const double position = view->Player->GetPlaybackPosition();
        restarted = restarted || (highest > 0.6 && position < highest - 0.3);
        highest = std::max(highest, position);
        return restarted;
    }));
    EXPECT_TRUE(view->IsPlaying());
    EXPECT_NE(view->PlaybackTimer, 0u);
    Escape(*view);
    EXPECT_FALSE(view->LoopPlayback);
}

TEST_F(SweepPlaybackTest, WithoutCtrlTheEndOfTheSoundEndsPlayback) {
    PlaybackProbe* view = Open(ToneRecording(0.25, 2000, 100.0));
    ASSERT_NE(view, nullptr);
    view->CmPlaySounds();
    ASSERT_TRUE(view->IsPlaying());
    ASSERT_TRUE(viewtest::WaitFor([&] { return !view->Player->IsOpen(); }));
    EXPECT_EQ(view->PlaybackTimer, 0u);
    EXPECT_FALSE(view->IsPlaying());
}

TEST_F(SweepPlaybackTest, ClosingTheViewWhilePlayingReleasesTheSound) {
    PlaybackProbe* view = Open(ToneRecording(0.5, 2000, 100.0));
    ASSERT_NE(view, nullptr);
    win::MessageBoxRecorder boxes;
    HoldKey(*view, Qt::Key_Control, true);
    view->CmPlaySounds();
    HoldKey(*view, Qt::Key_Control, false);
    ASSERT_TRUE(view->IsPlaying());
    delete view->GetParentO();
    // Past the sound's end: its report, if any, finds no view and no
    // timer of the view fires.
    QEventLoop pause;
    QTimer::singleShot(700, &pause, &QEventLoop::quit);
    pause.exec();
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(SweepPlaybackTest, TheCursorAndTheFaceFollowTheSound) {
    PlaybackProbe* view = Open(ToneRecording(2.0, 2000, 100.0));
    ASSERT_NE(view, nullptr);
    view->CmPlaySounds();
    auto* face = dynamic_cast<TFaceView*>(view->GetFaceView());
    ASSERT_NE(face, nullptr);
    // The window timer moves the face along.
    ASSERT_TRUE(viewtest::WaitFor([&] { return face->CurrentSample() > 0; }));
    // A tick shows the sample being played, less the zoom width, and the
    // zoom cursor stands on it.
    const double zoom = view->ZoomWidth;
    const double before = view->SoundSamples * view->Player->GetPlaybackPosition() - zoom;
    view->EvTimer(123);
    const double after = view->SoundSamples * view->Player->GetPlaybackPosition() - zoom;
    const int shown = face->CurrentSample();
    EXPECT_GE(shown, static_cast<int>(std::trunc(before)));
    EXPECT_LE(shown, static_cast<int>(std::trunc(after)));
    const unsigned cursor = view->SampleNumberFromCursor(view->GetZoomCursor()->GetPosition());
    const double samplesPerPixel = 2.0 * view->SoundSamples / view->GetClientRect().Width();
    EXPECT_NEAR(static_cast<double>(cursor), shown, samplesPerPixel + 1.0);
    // Marking waits while the sound plays.
    EXPECT_TRUE(view->IsPlaying());
    Escape(*view);
}

TEST_F(SweepPlaybackTest, AnOutputThatCannotPlayIsReportedAndNoTimerRuns) {
    PlaybackProbe* view = Open(ToneRecording(0.5, 2000, 100.0));
    ASSERT_NE(view, nullptr);
    // A prepared sound the output refuses (three channels).
    view->Sound = new WaveFile(3, 44100, 1000, 16);
    win::MessageBoxRecorder boxes;
    view->CmPlaySounds();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Playback");
    EXPECT_EQ(boxes.Boxes()[0].text,
              "The joint sounds cannot be played: the sound output could not be opened.");
    EXPECT_EQ(view->PlaybackTimer, 0u);
    EXPECT_FALSE(view->IsPlaying());
    EXPECT_FALSE(view->Player->IsOpen());
}

} // namespace

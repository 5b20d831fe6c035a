// A stored EMG analysis opened in the EMG sweep view: every way of marking
// (F7, Mark Window/FFTs, Mark Window/Cutoff, Ctrl+F7 and the menu's Mark
// Entire Trace) at low and high sample rates, stored and reopened under the
// same or another noise frequency, comes back with every number the
// summary view shows as it was stored; a summary holds windows of one
// width and one cleaning, marking another asks first; windows measured
// again after a settings change stay cleaned as they were.

#include "views/emg/EMGNoiseRemoval.h"
#include "views/emg/EMGSummaryDocument.h"
#include "views/emg/EMGSweepView.h"
#include "views/emg/EMGZoomView.h"

#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/SweepView.h"
#include "platform/owl/Application.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/DocView.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/docview/summary/StoredAnalysisTest.h"
#include "tests/docview/views/ViewTestSupport.h"
#include "tests/views/emg/EmgTestRecordings.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace clyemgvw;

namespace {

class SweepProbe : public TEMGSweepView {
public:
    explicit SweepProbe(TDataDocument& doc) : TEMGSweepView(doc) {}
    static const char* StaticName() { return TEMGSweepView::StaticName(); }
    using TEMGSweepView::ZoomWidth;
};

// Every number the summary view shows: the number of windows; of each
// window its first sample, width and, per muscle, level, onset time, onset
// sample and median frequency; of each muscle its mean, standard
// deviation, mean onset time, balance and synergy ratio (109 numbers for
// two windows of eight muscles, 75 for one).
using Numbers = std::vector<std::pair<std::string, double>>;

Numbers SummaryNumbers(TEMGSummaryDocument& s) {
    Numbers numbers;
    auto add = [&numbers](std::string name, double value) {
        numbers.emplace_back(std::move(name), value);
    };
    add("windows", s.NumberOfMarkers());
    for (short w = 0; w < s.NumberOfMarkers(); ++w) {
        const auto* r = dynamic_cast<const TEMGRecord*>(s.GetMark(w));
        const std::string window = "window " + std::to_string(w + 1) + " ";
        add(window + "start", r ? r->GetStart() : -1.0);
        add(window + "width", r ? r->GetLength() : -1.0);
        for (int m = 0; r && m < 8; ++m) {
            const std::string muscle = window + "muscle " + std::to_string(m) + " ";
            add(muscle + "level", r->Level(m));
            add(muscle + "onset time", r->OnsetTime(m));
            add(muscle + "onset sample", r->OnsetSample(m));
            add(muscle + "median frequency", r->MedianFrequency(m));
        }
    }
    for (int m = 0; m < 8; ++m) {
        const std::string muscle = "muscle " + std::to_string(m) + " ";
        add(muscle + "mean", s.Mean(m));
        add(muscle + "standard deviation", s.StandardDeviation(m));
        add(muscle + "mean onset", s.Timing(m));
        add(muscle + "balance", s.BalanceRatios()[static_cast<std::size_t>(m)]);
        add(muscle + "synergy", s.SynergyRatios()[static_cast<std::size_t>(m)]);
    }
    return numbers;
}

// The numbers that differ, one line each; empty when all are equal.
std::string Differences(const Numbers& was, const Numbers& is) {
    if (was.size() != is.size()) {
        return "stored " + std::to_string(was.size()) + " numbers, reopened " +
               std::to_string(is.size());
    }
    std::string lines;
    int differ = 0;
    for (std::size_t i = 0; i < was.size(); ++i) {
        if (was[i].second != is[i].second) {
            char line[160];
            std::snprintf(line, sizeof line, "%s: stored %.10g, reopened %.10g\n",
                          was[i].first.c_str(), was[i].second, is[i].second);
            lines += line;
            ++differ;
        }
    }
    return differ == 0 ? std::string()
                       : std::to_string(differ) + " of " + std::to_string(was.size()) +
                             " numbers differ:\n" + lines;
}

// How a test marks windows, as the user would.
enum class Marking { F7, Spectra, Cutoff, CtrlF7, EntireTraceMenu };

const char* NameOf(Marking marking) {
    switch (marking) {
    case Marking::F7: return "F7";
    case Marking::Spectra: return "Mark Window/FFTs";
    case Marking::Cutoff: return "Mark Window/Cutoff";
    case Marking::CtrlF7: return "Ctrl+F7";
    case Marking::EntireTraceMenu: return "Mark Entire Trace (menu)";
    }
    return "?";
}

class EMGSweepAnalysisTest : public docviewtest::StoredAnalysisTest {
protected:
    void SetUp() override {
        StoredAnalysisTest::SetUp();
        app_ = std::make_unique<OWL::TApplication>("Calyra");
        frame_ = new OWL::TMDIFrame("Calyra", 0);
        frame_->Attr.W = 1400;
        frame_->Attr.H = 1000;
        app_->SetMainWindow(frame_);
        app_->SetDocManager(new OWL::TDocManager(2, app_.get()));
        app_->GetDocManager()->AttachTemplate(sweep_);
        app_->GetDocManager()->AttachTemplate(zoom_);
        ASSERT_TRUE(frame_->Create());
        noiseFrequency_ = Noisebust_Frequency();
        // The cutoff removes up to 100 Hz on the temporalis and masseter
        // channels (4 to 7); the others lose only what every cleaning does.
        TEMGCutoffSettings::Write("100", {true, true, false, false});
    }
    void TearDown() override {
        CloseDocuments();
        app_.reset();
        docviewtest::ProcessEvents();
        Noisebust_Frequency(noiseFrequency_);
        StoredAnalysisTest::TearDown();
    }
    // Closes every document and its views without asking to save.
    void CloseDocuments() {
        for (OWL::TDocument* doc :
             std::vector<OWL::TDocument*>(app_->GetDocManager()->GetDocList())) {
            doc->SetDirty(false);
            delete doc;
        }
        docviewtest::ProcessEvents();
    }
    // A sweep view of a fresh copy of a clenching recording of six seconds
    // with mains hum; with `samples`, the recording holds those samples (the
    // trace as another view left it).
    SweepProbe* Open(unsigned short rate, const std::vector<unsigned short>* samples = nullptr) {
        emgtest::ClenchSignal signal;
        signal.Rate = rate;
        signal.Clenches = {{rate * 3u / 2u, rate * 5u / 2u}, {rate * 9u / 2u, rate * 11u / 2u}};
        signal.HumCounts = 300.0;
        auto* doc = new TDataDocument(nullptr);
        doc->SetTemplate(&sweep_);
        doc->AttachData(emgtest::MakeClenchRecording(rate * 6u, signal).release());
        if (samples) {
            for (unsigned i = 0; i < samples->size(); ++i)
                doc->GetData()->write(i, (*samples)[i]);
        }
        doc->SetDatabaseTrace(database.get(), kTrace);
        doc->SetDirty(false);
        auto* view = dynamic_cast<SweepProbe*>(app_->GetDocManager()->CreateView(*doc, &sweep_));
        docviewtest::ProcessEvents();
        return view;
    }
    static std::vector<unsigned short> Samples(SweepProbe& view) {
        RawDataFile& recording = *dynamic_cast<TDataDocument&>(view.GetDocument()).GetData();
        std::vector<unsigned short> samples(recording.DataEnd());
        for (unsigned i = 0; i < samples.size(); ++i)
            samples[i] = recording[i];
        return samples;
    }
    static void CursorTo(SweepProbe& view, unsigned sample) {
        view.MoveZoom(view.CursorPositionFromSample(sample));
    }
    // Marks as the user does with `marking`, the zoom window at `sample`.
    void Mark(SweepProbe& view, Marking marking, unsigned sample) {
        CursorTo(view, sample);
        switch (marking) {
        case Marking::F7:
            viewtest::ViewTest::PressKey(view, Qt::Key_F7);
            break;
        case Marking::Spectra: {
            // The spectra's channel pairs are cancelled: the window is
            // marked all the same.
            OWL::TDialogDriver previous = OWL::SetDialogDriver(
                [](OWL::TDialog& dialog) { dialog.CloseWindow(IDCANCEL); });
            view.SendMessage(WM_COMMAND, CM_MARKFFTS);
            OWL::SetDialogDriver(previous);
            break;
        }
        case Marking::Cutoff:
            view.SendMessage(WM_COMMAND, CM_MARKCUTOFF);
            break;
        case Marking::CtrlF7:
            viewtest::ViewTest::HoldKey(view, Qt::Key_Control, true);
            viewtest::ViewTest::PressKey(view, Qt::Key_F7, Qt::ControlModifier);
            viewtest::ViewTest::HoldKey(view, Qt::Key_Control, false);
            break;
        case Marking::EntireTraceMenu:
            view.SendMessage(WM_COMMAND, CM_MARKENTIREWINDOW);
            break;
        }
        docviewtest::ProcessEvents();
    }
    // Stores the summary of the view as a functional analysis; its number.
    int Store(SweepProbe& view) {
        TEMGSummaryDocument* summary = view.GetSummaryDocument();
        summary->SetDisplayMode(EMGTypeFunctional);
        summary->SetTitle("exp1");
        EXPECT_TRUE(summary->Commit(true));
        return summary->GetAnalysisNumber();
    }
    // Opens the stored analysis in a new sweep view of the trace as the
    // first view left it.
    SweepProbe* Reopen(SweepProbe& first, int number) {
        const std::vector<unsigned short> samples = Samples(first);
        RawDataFile& recording = *dynamic_cast<TDataDocument&>(first.GetDocument()).GetData();
        SweepProbe* second = Open(static_cast<unsigned short>(recording.SampleRate()), &samples);
        EXPECT_NE(second, nullptr);
        if (second) {
            EXPECT_EQ(second->EvOpenAnalysis(static_cast<WPARAM>(number), 0), 0);
        }
        return second;
    }

    docviewtest::UserRegistryScope registry_;
    docviewtest::AppStringsScope strings_;
    std::unique_ptr<OWL::TApplication> app_;
    OWL::TMDIFrame* frame_ = nullptr;
    int noiseFrequency_ = 60;
    OWL::TDocTemplateT<TDataDocument, SweepProbe> sweep_{"EMGSweep", "EMGSWP", nullptr, nullptr,
                                                         OWL::dtHidden};
    OWL::TDocTemplateT<TDataDocument, TEMGZoomView> zoom_{"EMG Zoom", "ZOOMEM", nullptr, nullptr,
                                                          OWL::dtHidden};
};

TEST_F(EMGSweepAnalysisTest, AStoredAnalysisIsMarkedAgainAsItWasMarked) {
    SweepProbe* first = Open(1000);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->BeginZoom(true));
    docviewtest::ProcessEvents();
    first->MoveZoom(first->CursorPositionFromSample(1500));
    first->EvMark();
    TEMGSummaryDocument* stored = first->GetSummaryDocument();
    ASSERT_EQ(stored->NumberOfMarkers(), 1);
    const unsigned start = stored->GetMark(static_cast<short>(0))->GetStart();
    ASSERT_EQ(stored->GetMark(static_cast<short>(0))->GetLength(), 960u);
    stored->SetTitle("Clench");
    ASSERT_TRUE(stored->Commit(true));
    const int number = stored->GetAnalysisNumber();
    ASSERT_GT(number, 0);
    EXPECT_EQ(QueryInt("select EMGMARKERWIDTH from EMGSUMMARY"), 960);

    // Another view of the recording as stored opens the analysis.
    SweepProbe* second = Open(1000);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->EvOpenAnalysis(static_cast<WPARAM>(number), 0), 0);
    TEMGSummaryDocument* reopened = second->GetSummaryDocument();
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(reopened->NumberOfMarkers(), 1);
    EXPECT_EQ(second->ZoomWidth, 1024u);
    EXPECT_EQ(reopened->GetMark(static_cast<short>(0))->GetStart(), start);
    EXPECT_EQ(reopened->GetMark(static_cast<short>(0))->GetLength(), 960u);
    EXPECT_EQ(reopened->GetAnalysisNumber(), number);
    EXPECT_TRUE(reopened->IsSaved());
    EXPECT_FALSE(reopened->GetDirtyFlag());
    EXPECT_FALSE(second->GetDocument().IsDirty());
}

// Marking measures a cleaned copy of the window: the recording keeps what
// was recorded, and the windows measure below their raw level. Stored and
// reopened, the summary keeps its display mode, narrative and means.
TEST_F(EMGSweepAnalysisTest, MarkingLeavesTheRecordingAsRecorded) {
    SweepProbe* first = Open(1000);
    ASSERT_NE(first, nullptr);
    RawDataFile& recorded = *dynamic_cast<TDataDocument&>(first->GetDocument()).GetData();
    const std::vector<unsigned short> samples = Samples(*first);
    ASSERT_TRUE(first->BeginZoom(true));
    docviewtest::ProcessEvents();
    // The user widens the sweep before marking: its pixels now cover other
    // samples than those of a sweep opened later.
    first->GetParentO()->SetWindowPos(nullptr, 0, 0, 1310, 700, SWP_NOZORDER);
    docviewtest::ProcessEvents();
    for (unsigned sample : {1490u, 3077u}) {
        first->MoveZoom(first->CursorPositionFromSample(sample));
        first->EvMark();
    }
    TEMGSummaryDocument* stored = first->GetSummaryDocument();
    ASSERT_EQ(stored->NumberOfMarkers(), 2);
    for (unsigned i = 0; i < samples.size(); ++i)
        ASSERT_EQ(recorded[i], samples[i]) << "sample " << i << " was rewritten";
    EXPECT_FALSE(first->GetDocument().GetDirtyFlag());
    auto* raw = new TEMGSummaryDocument(&first->GetDocument());
    for (short w = 0; w < stored->NumberOfMarkers(); ++w) {
        const TDataMarker* marker = stored->GetMark(w);
        const TEMGRecord* measured = raw->MarkWindow(marker->GetStart(), marker->GetLength());
        ASSERT_NE(measured, nullptr);
        for (int m = 0; m < stored->NumberOfChannels(); ++m)
            EXPECT_LT(dynamic_cast<TEMGRecord*>(stored->GetMark(w))->Level(m), measured->Level(m))
                << "window " << w << " muscle " << m;
    }
    raw->SetDirty(false);

    const int number = Store(*first);
    const std::string narrative = stored->GetNarrative();
    SweepProbe* second = Reopen(*first, number);
    ASSERT_NE(second, nullptr);
    TEMGSummaryDocument* reopened = second->GetSummaryDocument();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->DisplayMode(), EMGTypeFunctional);
    EXPECT_EQ(reopened->GetNarrative(), narrative);
    EXPECT_EQ(Differences(SummaryNumbers(*stored), SummaryNumbers(*reopened)), "");
    for (int m = 0; m < stored->NumberOfChannels(); ++m) {
        const std::string mean = QueryText(
            "select cast(EMGCHANNELAVE as varchar(40)) from EMGCHANNEL where EMGCHANNELNUM = " +
            std::to_string(stored->ChannelNumber(m)));
        EXPECT_NEAR(std::stod(mean), reopened->Mean(m), 1e-9 * reopened->Mean(m)) << m;
    }
}

// Every way of marking, at 500, 1000 and 2000 samples per second, stored
// under one noise frequency and reopened under the same or another one:
// every number comes back as stored. The windows are cleaned at the high
// rates (or with Ctrl held) of the mains noise, or below the cutoff after
// Mark Window/Cutoff; with no noise frequency they are not cleaned.
TEST_F(EMGSweepAnalysisTest, EveryWayOfMarkingReopensWithEveryNumberAsStored) {
    struct Setting {
        int stored, reopened;
    };
    const Setting settings[] = {{60, 60}, {60, 50}, {50, 60}, {0, 60}, {60, 0}};
    const Marking markings[] = {Marking::F7, Marking::Spectra, Marking::Cutoff, Marking::CtrlF7,
                                Marking::EntireTraceMenu};
    int cases = 0;
    for (unsigned short rate : {500, 1000, 2000}) {
        for (Marking marking : markings) {
            for (const Setting& setting : settings) {
                SCOPED_TRACE(std::string(NameOf(marking)) + " at " + std::to_string(rate) +
                             " Hz, stored at " + std::to_string(setting.stored) +
                             " Hz, reopened at " + std::to_string(setting.reopened) + " Hz");
                Execute("delete from ANALYSIS");
                Noisebust_Frequency(setting.stored);
                SweepProbe* first = Open(rate);
                ASSERT_NE(first, nullptr);
                ASSERT_TRUE(first->BeginZoom(true));
                docviewtest::ProcessEvents();
                const bool whole =
                    marking == Marking::CtrlF7 || marking == Marking::EntireTraceMenu;
                Mark(*first, marking, whole ? 0u : rate * 149u / 100u);
                if (!whole)
                    Mark(*first, marking, rate * 4077u / 1000u);
                TEMGSummaryDocument* stored = first->GetSummaryDocument();
                ASSERT_EQ(stored->NumberOfMarkers(), whole ? 1 : 2);
                // The zoom window: a second's samples, or half of the power of
                // two above the whole trace; cleaned at the high rates or with
                // Ctrl held, while a noise frequency is set.
                const unsigned zoom = (whole ? 4096u : 1024u) * rate / 1000u;
                const bool cleaned =
                    setting.stored > 0 && (rate >= 1000 || marking == Marking::CtrlF7);
                EXPECT_EQ(first->ZoomWidth, zoom);
                EXPECT_EQ(stored->GetMark(short{0})->GetLength(), cleaned ? zoom - 64 : zoom);
                const int number = Store(*first);
                ASSERT_GT(number, 0);

                Noisebust_Frequency(setting.reopened);
                SweepProbe* second = Reopen(*first, number);
                ASSERT_NE(second, nullptr);
                TEMGSummaryDocument* reopened = second->GetSummaryDocument();
                ASSERT_NE(reopened, nullptr);
                EXPECT_EQ(Differences(SummaryNumbers(*stored), SummaryNumbers(*reopened)), "");
                EXPECT_EQ(second->ZoomWidth, first->ZoomWidth);
                ++cases;
                CloseDocuments();
            }
        }
    }
    EXPECT_EQ(cases, 75);
}

// The cleaning a reopened window was found to have: that of its marking,
// whatever the noise frequency is when it is reopened.
TEST_F(EMGSweepAnalysisTest, AReopenedWindowIsCleanedAsItWasMarked) {
    struct Case {
        Marking marking;
        int stored, reopened;
        TEMGCleaning::Kind how;
        double frequency;
    } cases[] = {
        {Marking::F7, 60, 50, TEMGCleaning::Kind::Mains, 60.0},
        {Marking::F7, 50, 60, TEMGCleaning::Kind::Mains, 50.0},
        {Marking::F7, 60, 0, TEMGCleaning::Kind::Mains, 60.0},
        {Marking::F7, 0, 60, TEMGCleaning::Kind::None, 0.0},
        {Marking::Cutoff, 60, 60, TEMGCleaning::Kind::Cutoff, 0.0},
        {Marking::Cutoff, 60, 0, TEMGCleaning::Kind::Cutoff, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(NameOf(c.marking)) + " stored at " + std::to_string(c.stored) +
                     " Hz, reopened at " + std::to_string(c.reopened) + " Hz");
        Execute("delete from ANALYSIS");
        Noisebust_Frequency(c.stored);
        SweepProbe* first = Open(1000);
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(first->BeginZoom(true));
        docviewtest::ProcessEvents();
        Mark(*first, c.marking, 1490);
        const int number = Store(*first);
        Noisebust_Frequency(c.reopened);
        SweepProbe* second = Reopen(*first, number);
        ASSERT_NE(second, nullptr);
        ASSERT_EQ(second->GetSummaryDocument()->NumberOfMarkers(), 1);
        const auto* record =
            dynamic_cast<const TEMGRecord*>(second->GetSummaryDocument()->GetMark(short{0}));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->Cleaning().How, c.how);
        EXPECT_EQ(record->Cleaning().Frequency, c.frequency);
        if (c.how == TEMGCleaning::Kind::Cutoff) {
            EXPECT_EQ(record->Cleaning().Cutoff, 100);
        }
    }
}

// A summary holds windows of one width and one cleaning: marking a window
// of another width (the noise frequency set to 0 since) or cleaned in
// another way (another frequency, or below the cutoff) asks first. No
// marks nothing; Yes unmarks the others. Either way the summary stored
// reopens, under yet another noise frequency, with every number.
TEST_F(EMGSweepAnalysisTest, ASummaryHoldsWindowsOfOneWidthAndOneCleaning) {
    const std::string otherWidth =
        "The summary holds windows marked at another width, and a summary keeps one width for "
        "all its windows. Unmark them and mark this window?";
    const std::string otherCleaning =
        "The summary holds windows cleaned of noise in another way, and a summary keeps one "
        "cleaning for all its windows. Unmark them and mark this window?";
    struct Step {
        int hertz;
        Marking marking;
        unsigned sample;
    };
    struct Case {
        const char* what;
        Step first, second;
        std::string question; // empty: none
        unsigned secondWidth;
    } cases[] = {
        {"60 Hz, then 0 Hz", {60, Marking::F7, 1035}, {0, Marking::F7, 3000}, otherWidth, 1024},
        {"0 Hz, then 60 Hz", {0, Marking::F7, 1035}, {60, Marking::F7, 3000}, otherWidth, 960},
        {"60 Hz, then 50 Hz", {60, Marking::F7, 1035}, {50, Marking::F7, 3000}, otherCleaning, 960},
        {"mains, then cutoff", {60, Marking::F7, 1035}, {60, Marking::Cutoff, 3000}, otherCleaning,
         960},
        {"cutoff, then mains", {60, Marking::Cutoff, 1035}, {60, Marking::F7, 3000}, otherCleaning,
         960},
        {"F7, then Ctrl+F7", {60, Marking::F7, 1035}, {60, Marking::CtrlF7, 0},
         "The summary holds windows marked at another width, and a summary keeps one width for "
         "all its windows. Unmark them and mark the entire trace?",
         4032},
        {"60 Hz twice", {60, Marking::F7, 1035}, {60, Marking::F7, 3000}, "", 960},
    };
    for (const Case& c : cases) {
        for (int answer : {IDNO, IDYES}) {
            SCOPED_TRACE(std::string(c.what) + (answer == IDYES ? ", Yes" : ", No"));
            Execute("delete from ANALYSIS");
            Noisebust_Frequency(c.first.hertz);
            SweepProbe* view = Open(1000);
            ASSERT_NE(view, nullptr);
            ASSERT_TRUE(view->BeginZoom(true));
            docviewtest::ProcessEvents();
            Mark(*view, c.first.marking, c.first.sample);
            TEMGSummaryDocument* summary = view->GetSummaryDocument();
            ASSERT_EQ(summary->NumberOfMarkers(), 1);
            const unsigned firstWidth = summary->GetMark(short{0})->GetLength();

            Noisebust_Frequency(c.second.hertz);
            win::MessageBoxRecorder boxes;
            boxes.QueueAnswer(answer);
            Mark(*view, c.second.marking, c.second.sample);
            if (c.question.empty()) {
                EXPECT_EQ(boxes.Count(), 0u);
                ASSERT_EQ(summary->NumberOfMarkers(), 2);
            } else {
                ASSERT_EQ(boxes.Count(), 1u);
                EXPECT_EQ(boxes.Boxes()[0].text, c.question);
                EXPECT_EQ(boxes.Boxes()[0].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
                ASSERT_EQ(summary->NumberOfMarkers(), 1);
                EXPECT_EQ(summary->GetMark(short{0})->GetLength(),
                          answer == IDYES ? c.secondWidth : firstWidth);
            }
            // A third window marked as the summary's windows were joins them
            // without a question: a declined Mark Window/Cutoff is not kept
            // for the next mark.
            const bool took = answer == IDYES || c.question.empty();
            const Step& kept = took ? c.second : c.first;
            if (kept.marking != Marking::CtrlF7) {
                Noisebust_Frequency(kept.hertz);
                Mark(*view, kept.marking, 5000);
                EXPECT_EQ(boxes.Count(), c.question.empty() ? 0u : 1u);
                ASSERT_EQ(summary->NumberOfMarkers(), took && c.question.empty() ? 3 : 2);
                for (short w = 0; w < summary->NumberOfMarkers(); ++w) {
                    EXPECT_EQ(summary->GetMark(w)->GetLength(),
                              summary->GetMark(short{0})->GetLength())
                        << w;
                }
            }

            const int number = Store(*view);
            Noisebust_Frequency(c.second.hertz == 50 ? 60 : 50);
            SweepProbe* second = Reopen(*view, number);
            ASSERT_NE(second, nullptr);
            EXPECT_EQ(Differences(SummaryNumbers(*summary),
                                  SummaryNumbers(*second->GetSummaryDocument())),
                      "");
            CloseDocuments();
        }
    }
}

// A summary whose stored means no cleaning measures again (stored by an
// earlier version from a recording changed since, or without its muscle
// rows) reopens as earlier versions reopened it: a window whose width is
// no power of two cleaned of the mains noise at today's frequency.
TEST_F(EMGSweepAnalysisTest, ASummaryNoCleaningMeasuresAgainReopensAsBefore) {
    for (const char* change : {"update EMGCHANNEL set EMGCHANNELAVE = EMGCHANNELAVE + 1",
                               "delete from EMGCHANNEL"}) {
        SCOPED_TRACE(change);
        Execute("delete from ANALYSIS");
        Noisebust_Frequency(60);
        SweepProbe* first = Open(1000);
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(first->BeginZoom(true));
        docviewtest::ProcessEvents();
        Mark(*first, Marking::F7, 1490);
        Mark(*first, Marking::F7, 4077);
        const int number = Store(*first);
        Execute(change);

        Noisebust_Frequency(50);
        SweepProbe* second = Reopen(*first, number);
        ASSERT_NE(second, nullptr);
        // What earlier versions measured: each window as it was marked,
        // cleaned at 50 Hz.
        auto* before = new TEMGSummaryDocument(&second->GetDocument());
        before->SetDisplayMode(EMGTypeFunctional);
        TEMGSummaryDocument* stored = first->GetSummaryDocument();
        for (short w = 0; w < stored->NumberOfMarkers(); ++w)
            ASSERT_NE(before->MarkWindow(stored->GetMark(w)->GetStart() - 32, 1024,
                                         TEMGCleaning::Mains(50)),
                      nullptr);
        EXPECT_EQ(Differences(SummaryNumbers(*before),
                              SummaryNumbers(*second->GetSummaryDocument())),
                  "");
        before->SetDirty(false);
        CloseDocuments();
    }
}

// Measuring the windows again after a settings change (the spectra's
// Expand Range twice) cleans each window as it was cleaned.
TEST_F(EMGSweepAnalysisTest, MeasuringAgainKeepsEachWindowsCleaning) {
    for (Marking marking : {Marking::F7, Marking::Cutoff, Marking::CtrlF7}) {
        SCOPED_TRACE(NameOf(marking));
        SweepProbe* view = Open(1000);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->BeginZoom(true));
        docviewtest::ProcessEvents();
        Mark(*view, marking, marking == Marking::CtrlF7 ? 0u : 1490u);
        if (marking != Marking::CtrlF7)
            Mark(*view, marking, 4077);
        TEMGSummaryDocument* summary = view->GetSummaryDocument();
        const Numbers marked = SummaryNumbers(*summary);
        summary->RecalculateNumerics();
        EXPECT_EQ(Differences(marked, SummaryNumbers(*summary)), "");
        CloseDocuments();
    }
}

} // namespace

// The program's template registry, and the document manager's choice of a
// recording's first view over the full list of trace views.

#include "app/shell/ClyDocManager.h"
#include "app/shell/ClyDocTemplate.h"
#include "app/shell/ProgramStrings.h"
#include "app/shell/TemplateRegistry.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/SweepView.h"
#include "platform/owl/Application.h"
#include "tests/docview/core/TestRecordings.h"
#include "views/jva/JVASweepView.h"
#include "views/zqv/MultiSweepView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace OWL;

namespace {

// Registers the templates outside ZQV mode and checks them twice: straight from the list, row by
// row, and then through a document manager that looks them up by key.
TEST(TemplateRegistryTest, RegistersTheExistingPairsInOrderAndFindsThemByKey) {
    docviewtest::EnsureQtApp();
    TApplication program("Calyra");
    calyra::AddProgramStrings(program.GetResources());
    calyra::TTemplateList list;
    calyra::RegisterDocumentTemplates(list, program, false);

    // The last field tells whether the template is a TClyDocTemplate, the kind that carries a view
    // mask.
    struct Row {
        const char* key;
        const char* description;
        long flags;
        bool masked;
    };
    // The order is part of what is checked, as a key can stand in several rows: "*.TRC" does, and
    // a lookup for a trace file takes the first. 0x52000000 is 0x50000000 plus the bit that marks
    // a template as hidden.
    const std::vector<Row> expected = {
        {"*.TRC", "TMJ Vibrations (JVA Sweep)", 0x50000000, true},
        {"*.TRC", "Muscles (EMG Sweep)", 0x50000000, true},
        {"*.TRC", "Mastication Sweep", 0x50000000, true},
        {"*.TRC", "Jaw Tracker X-Y", 0x50000000, true},
        {"*.TRC", "Dual X-Y View", 0x50000000, true},
        {"EGN3D", "3D Jaw Tracker", 0x50000000, true},
        {"ORTHO", "Orthographic EGN", 0x50000000, true},
        {"*.TRC", "EGN Sweep", 0x50000000, true},
        {"*.TRC", "Jaw Tracker (EGN Sweep)", 0x50000000, true},
        {"INFO", "Trace Information", 0x50000000, true},
        {"ZOOMJV", "JVA Zoom", 0x42000000, false},
        {"COMBO", "Combined Sweep", 0, true},
        {"SKULL", "3D Skull Animation", 0x52000000, false},
        {"ZOOM", "Zoom", 0x42000000, false},
        {"EMGSWP", "EMGSweep", 0x42000000, false},
        {"ZOOMEM", "EMG Zoom", 0x42000000, false},
        {"XY", "X-Y", 0, true},
        {"EGNSWP", "EGNSweep", 0, true},
        {"EMGFFT", "EMG Frequency Spectra", 0x52000000, false},
        {"EMGAVE", "EMG Average", 0x52000000, false},
        {"TSCAN", "T-Scan Activity", 0x52000000, false},
        {"EMGBAR", "EMG Levels", 0x52000000, false},
        {"EMGHILO", "EMG Levels", 0x52000000, false},
        {"IMAGE", "Image", 0x52000000, false},
        {"NOTES", "Notebook", 0x52000000, false},
        {"REPORT", "Report", 0x52000000, false},
        {"FACE", "Animation", 0x52000000, false},
        {"PDF", "PDF", 0x52000000, false},
        {"JVASUM", "JVA Summary", 0x52000000, false},
        {"FFT", "Spectra", 0x52000000, false},
        {"DIAGNO", "JVA Diagnosis", 0x52000000, false},
        {"JVA_XY", "JVA XY", 0x52000000, false},
        {"JVASUP", "JVA SuperSweep", 0x52000000, false},
        {"JVANAR", "JVA Narrative", 0x52000000, false},
        {"WAVELET", "Wavelet Transformation", 0x52000000, false},
        {"EGNSUM", "EGN Summary", 0x52000000, false},
        {"EGNNAR", "EGN Narrative", 0x52000000, false},
        {"XYSUM", "X-Y Summary", 0x52000000, false},
        {"EMGSUM", "EMG Summary", 0x52000000, false},
        {"EMGACT", "EMG Activity", 0x52000000, false},
        {"EMGNAR", "EMG Narrative", 0x52000000, false},
        {"FFTAVE", "Mean Frequencies", 0x52000000, false},
        {"AVEACT", "Average EMG Activity", 0x52000000, false},
        {"ACP", "Average Chewing Pattern", 0x52000000, false},
        {"XYSEG", "Segmented XY", 0x52000000, false},
        {"ACPSUM", "ACP Summary", 0x52000000, false},
        {"ACP3D", "3D Average Chewing Pattern", 0x52000000, false},
        {"CHEWXY", "Mastication XY", 0x52000000, false},
        {"CHEWMO", "Chewing Motion", 0x52000000, false},
        {"CHWNAR", "Mastication Narrative", 0x52000000, false},
        {"ACPSWP", "ACP Sweep", 0x52000000, false},
        {"EMGRMS", "EMG RMS", 0x52000000, true},
        {"RMSZM", "RMS Zoomed View", 0x52000000, false},
        {"ACC", "Average Chewing Cycle", 0x52000000, false},
        {"ACCSUM", "ACC Summary", 0x52000000, false},
        {"RMSSUP", "RMS Superimposed View", 0x52000000, false},
    };
    // A fatal check, because the loop below indexes the list up to the length of the table.
    ASSERT_EQ(list.GetTemplates().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const TDocTemplate& tpl = *list.GetTemplates()[i];
        EXPECT_STREQ(tpl.GetFileFilter(), expected[i].key);
        EXPECT_STREQ(tpl.GetDescription(), expected[i].description);
        EXPECT_EQ(tpl.GetFlags(), expected[i].flags);
        EXPECT_EQ(dynamic_cast<const TClyDocTemplate*>(&tpl) != nullptr, expected[i].masked);
        EXPECT_EQ(tpl.GetModule(), &program);
    }
    // The 3D view is offered for jaw-tracking recordings, "Trace Information"
    // for every recording (mask 255); "Combined Sweep" has a view mask of 0:
    // never offered for a recording.
    // The templates by description and by key, wherever they stand.
    auto described = [&list](const char* description) -> const TDocTemplate* {
        // Returns the first match, or null. "EMG Levels" stands twice in the table, so a
        // description need not name one template only.
        for (const auto& tpl : list.GetTemplates())
            if (std::string(tpl->GetDescription()) == description)
                return tpl.get();
        return nullptr;
    };
    auto keyed = [&list](const char* key) -> const TDocTemplate* {
        // Also the first match, which for "*.TRC" is just the first of several; the loop over keys
        // below therefore leaves that key out.
        for (const auto& tpl : list.GetTemplates())
            if (std::string(tpl->GetFileFilter()) == key)
                return tpl.get();
        return nullptr;
    };
    auto mask = [&](const char* description) {
        // The description must be that of a masked template in the list: the result is
        // dereferenced, and the reference cast throws std::bad_cast for a template of another
        // class.
        return dynamic_cast<const TClyDocTemplate&>(*described(description)).GetViewMask();
    };
    // The masks use the same bits as a recording's contents: 64 is 0x40 for vibration, 16 is 0x10
    // for translation, 15 covers the four muscle bits, and 48 is 0x10 | 0x20 for translation and
    // rotation.
    EXPECT_EQ(mask("TMJ Vibrations (JVA Sweep)"), 64);
    EXPECT_EQ(mask("Mastication Sweep"), 16);
    EXPECT_EQ(mask("Muscles (EMG Sweep)"), 15);
    EXPECT_EQ(mask("Jaw Tracker X-Y"), 48);
    EXPECT_EQ(mask("Dual X-Y View"), 48);
    EXPECT_EQ(mask("3D Jaw Tracker"), 48);
    EXPECT_EQ(mask("Orthographic EGN"), 48);
    EXPECT_EQ(mask("Trace Information"), 255);
    EXPECT_EQ(mask("Combined Sweep"), 0);
    EXPECT_EQ(mask("X-Y"), 0);
    EXPECT_EQ(mask("EGN Sweep"), 48);
    EXPECT_EQ(mask("Jaw Tracker (EGN Sweep)"), 48);
    EXPECT_EQ(mask("EGNSweep"), 0);
    // The RMS sweep is offered for recordings with EMG channels, but hidden.
    EXPECT_EQ(mask("EMG RMS"), 15);

    // The manager hands out the list's own templates, as the pointer comparisons below show; the
    // list is declared first and so outlives the manager.
    TClyDocManager manager(TClyDocManager::kModeMDI, &program);
    list.AttachTo(manager);
    for (const char* key : {"EGN3D", "ORTHO", "INFO", "ZOOMJV", "ZOOM", "EMGSWP", "ZOOMEM", "XY", "EGNSWP",
                            "EMGFFT", "EMGAVE", "TSCAN", "EMGBAR", "EMGHILO", "IMAGE", "NOTES", "FACE", "JVASUM", "FFT", "DIAGNO",
                            "JVA_XY", "JVASUP", "JVANAR", "WAVELET", "EGNNAR", "EMGSUM", "EMGACT", "EMGNAR", "FFTAVE", "AVEACT", "ACP",
                            "XYSEG", "ACPSUM", "ACP3D", "CHEWXY", "CHEWMO", "CHWNAR", "ACPSWP", "EMGRMS", "RMSZM", "ACC",
                            "ACCSUM", "RMSSUP"})
        EXPECT_EQ(manager.FindTemplateByKey(key), keyed(key)) << key;
    // Keys match without regard to case.
    EXPECT_EQ(manager.FindTemplateByKey("combo"), keyed("COMBO"));
    // A trace's file name matches the first trace view that takes "*.TRC".
    EXPECT_EQ(manager.FindTemplateByKey("SMITH.TRC"), list.GetTemplates()[0].get());
    EXPECT_TRUE(manager.HasTraceViewTemplates());
}

// In ZQV mode the combined EMG and jaw-tracking sweep follows the TENS
// sweep, twice (as the averaged EMG view and as the EMG/EGN
// sweep), with the hidden "MULTI" that the averaged view's zoom opens; a
// stored "COMBO" summary (kind 7) finds the EMG/EGN sweep.
TEST(TemplateRegistryTest, ZQVModeAddsTheMultiSweepTemplates) {
    // Two lists are registered with one program, without and with ZQV mode, so that the mode's
    // additions can be told from what both hold.
    docviewtest::EnsureQtApp();
    TApplication program("Calyra");
    calyra::AddProgramStrings(program.GetResources());
    calyra::TTemplateList plain;
    calyra::RegisterDocumentTemplates(plain, program, false);
    calyra::TTemplateList list;
    calyra::RegisterDocumentTemplates(list, program, true);

    struct Row {
        const char* key;
        const char* description;
        long flags;
    };
    const Row rows[] = {
        {"*.TRC", "EMG Averaged View", 0x50000000},
        {"*.TRC", "EMG/EGN Sweep", 0x50000000},
        {"MULTI", "EMG/EGN Sweep", 0x52000000},
    };
    using MultiTemplate = TClyDocTemplateT<TDataDocument, TMultiSweepView>;
    // Collected by class and not by text, since "EMG/EGN Sweep" describes two of the three
    // templates. They keep the order of the list, so multi[i] lines up with rows[i].
    std::vector<const TDocTemplate*> multi;
    for (const auto& tpl : list.GetTemplates()) {
        if (dynamic_cast<MultiTemplate*>(tpl.get())) {
            multi.push_back(tpl.get());
        }
    }
    ASSERT_EQ(multi.size(), 3u);
    // Not an equality: ZQV mode adds other templates too, such as the TENS sweep.
    EXPECT_GE(list.GetTemplates().size(), plain.GetTemplates().size() + multi.size());
    for (std::size_t i = 0; i < multi.size(); ++i) {
        EXPECT_STREQ(multi[i]->GetFileFilter(), rows[i].key);
        EXPECT_STREQ(multi[i]->GetDescription(), rows[i].description);
        EXPECT_EQ(multi[i]->GetFlags(), rows[i].flags);
        // 31 is 15 + 16: the four muscle bits and the translation bit.
        EXPECT_EQ(dynamic_cast<const TClyDocTemplate&>(*multi[i]).GetViewMask(), 31);
    }
    // They stand together, right after the TENS sweep.
    auto place = [&list](const TDocTemplate* wanted) {
        // Gives the position in the list, or the list's size when the template is not there, which
        // no valid position equals.
        const auto& all = list.GetTemplates();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].get() == wanted)
                return i;
        return all.size();
    };
    std::size_t tens = 0;
    for (std::size_t i = 0; i < list.GetTemplates().size(); ++i)
        if (std::string(list.GetTemplates()[i]->GetDescription()) == "TENS Sweep View")
            tens = i;
    // With the TENS sweep at position n, the three stand at n + 1, n + 2 and n + 3.
    EXPECT_EQ(place(multi[1]), place(multi[0]) + 1);
    EXPECT_EQ(place(multi[2]), place(multi[0]) + 2);
    EXPECT_EQ(place(multi[0]), tens + 1);

    TClyDocManager manager(TClyDocManager::kModeMDI, &program);
    list.AttachTo(manager);
    EXPECT_EQ(manager.FindTemplateByKey("MULTI"), multi[2]);
    // A recording with contents 0x01 | 0x10, inside the mask of 31. Both multi[1] and multi[2] are
    // called "EMG/EGN Sweep"; the choice falls on multi[1], which comes first and is not hidden.
    RawDataFile recording;
    recording.EnableMusclesA();
    recording.EnableTranslationData();
    EXPECT_EQ(manager.FindTraceTemplate(recording, TClyDocManager::kViewEMGEGNSweep), multi[1]);

    // Outside ZQV mode none of them is registered.
    for (const auto& tpl : plain.GetTemplates()) {
        EXPECT_EQ(dynamic_cast<MultiTemplate*>(tpl.get()), nullptr);
    }
}

// The mastication group keeps its place and order however many of its
// views the program has: after the summary group, together, in the order
// ACP, XYSEG, ACPSUM, ACP3D, CHEWXY, CHEWMO, CHWNAR, ACPSWP; the pattern
// sweep alone is offered in choice lists. "Mastication Sweep" is a trace
// view and comes right after the EMG sweep.
TEST(TemplateRegistryTest, TheMasticationGroupKeepsItsOrder) {
    // Gathers the group's keys and places in one pass over the list, then compares them with the
    // wanted order.
    docviewtest::EnsureQtApp();
    TApplication program("Calyra");
    calyra::AddProgramStrings(program.GetResources());
    calyra::TTemplateList list;
    calyra::RegisterDocumentTemplates(list, program, false);

    const std::vector<std::string> group = {"ACP", "XYSEG", "ACPSUM", "ACP3D", "CHEWXY", "CHEWMO", "CHWNAR", "ACPSWP"};
    std::vector<std::string> keys;
    std::vector<std::size_t> places;
    std::size_t lastSummary = 0;
    // The two sweep places are stored as index + 1, so that 0 means not found, while the summary's
    // place is a plain index.
    std::size_t mastication = 0;
    std::size_t emgSweep = 0;
    const auto& templates = list.GetTemplates();
    for (std::size_t i = 0; i < templates.size(); ++i) {
        const std::string key = templates[i]->GetFileFilter();
        const std::string description = templates[i]->GetDescription();
        if (key == "AVEACT") {
            lastSummary = i;
        }
        if (description == "Mastication Sweep") {
            mastication = i + 1;
        }
        if (description == "Muscles (EMG Sweep)") {
            emgSweep = i + 1;
        }
        if (std::find(group.begin(), group.end(), key) != group.end()) {
            keys.push_back(key);
            places.push_back(i);
            // All hidden: "ACP Sweep" too, which offered as a document type would
            // be built without an analysis.
            EXPECT_EQ(templates[i]->GetFlags(), 0x52000000) << key;
        }
    }
    // Stops here if no member was found: front() and back() below need at least one place.
    ASSERT_FALSE(keys.empty());
    // The wanted order cut down to the members that were found, so a missing one is no failure but
    // a swapped or repeated one is.
    std::vector<std::string> inGroupOrder;
    for (const std::string& key : group) {
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) {
            inGroupOrder.push_back(key);
        }
    }
    EXPECT_EQ(keys, inGroupOrder);
    EXPECT_GT(places.front(), lastSummary);
    // Rising places are contiguous just when last - first + 1 equals their number; the full group
    // at 43 to 50 gives 50 - 43 + 1 = 8.
    EXPECT_EQ(places.back() - places.front() + 1, places.size()) << "the group stands together";
    if (mastication) {
        // In the table of the first test "Mastication Sweep" has index 2 and the EMG sweep index
        // 1, stored here as 3 and 2.
        EXPECT_EQ(mastication, emgSweep + 1);
    }
}

// In ZQV mode the TENS sweep joins the trace views right after the
// mastication sweep: key "*.TRC", mask 31, hidden; outside it, it is absent
// and the others keep their order.
TEST(TemplateRegistryTest, TheTENSSweepIsRegisteredInZQVModeOnly) {
    // Registers both modes and compares the descriptions: with the ZQV additions taken out, the
    // two lists must be equal, order included.
    docviewtest::EnsureQtApp();
    TApplication program("Calyra");
    calyra::AddProgramStrings(program.GetResources());
    calyra::TTemplateList plain;
    calyra::RegisterDocumentTemplates(plain, program, false);
    calyra::TTemplateList zqv;
    calyra::RegisterDocumentTemplates(zqv, program, true);

    // Keeps the list's order, so an index into the result is also an index into the list.
    auto descriptions = [](const calyra::TTemplateList& list) {
        std::vector<std::string> all;
        for (const auto& tpl : list.GetTemplates())
            all.emplace_back(tpl->GetDescription());
        return all;
    };
    const std::vector<std::string> without = descriptions(plain);
    std::vector<std::string> with = descriptions(zqv);
    EXPECT_EQ(std::count(without.begin(), without.end(), "TENS Sweep View"), 0);
    const auto tens = std::find(with.begin(), with.end(), "TENS Sweep View");
    ASSERT_NE(tens, with.end());
    // The step back to tens - 1 below needs an element before it.
    ASSERT_NE(tens, with.begin());
    EXPECT_EQ(*(tens - 1), "Mastication Sweep");
    const TDocTemplate& tpl = *zqv.GetTemplates()[static_cast<std::size_t>(tens - with.begin())];
    EXPECT_STREQ(tpl.GetFileFilter(), "*.TRC");
    EXPECT_STREQ(tpl.GetDefaultExt(), "TRC");
    EXPECT_EQ(tpl.GetFlags(), 0x52000000);
    const auto* masked = dynamic_cast<const TClyDocTemplate*>(&tpl);
    ASSERT_NE(masked, nullptr);
    EXPECT_EQ(masked->GetViewMask(), 31);
    // Erasing makes the iterator invalid, so this comes after its last use.
    with.erase(tens);
    // The multi-sweep templates are the other ZQV-mode additions.
    std::erase(with, "EMG Averaged View");
    // Removes both templates of that description, the "*.TRC" one and the hidden "MULTI".
    std::erase(with, "EMG/EGN Sweep");
    EXPECT_EQ(with, without);
}

// A joint-vibration recording (jaw tracking and joint sounds) opens in the
// JVA sweep: the registry's first template is chosen for it and makes that
// view.
TEST(TemplateRegistryTest, AJointVibrationRecordingOpensInTheJVASweep) {
    // Follows one recording from its contents to its view: the manager chooses the template, and
    // the template builds the view on the document.
    docviewtest::EnsureQtApp();
    TApplication program("Calyra");
    calyra::AddProgramStrings(program.GetResources());
    docviewtest::AppStringsScope strings;
    calyra::TTemplateList list;
    calyra::RegisterDocumentTemplates(list, program, false);
    TClyDocManager manager(TClyDocManager::kModeMDI, &program);
    list.AttachTo(manager);

    docviewtest::RecordingOptions options;
    // Vibration gives 0x40; with the muscles switched off, the translation bit 0x10 is the only
    // other one, hence the 0x50 checked below.
    options.vibration = true;
    options.emg = false;
    options.rate = 4000;
    auto* doc = new TDataDocument(nullptr);
    doc->AttachData(docviewtest::MakeRecording(options).release());
    ASSERT_EQ(doc->DataPresent(), 0x50);
    TDocTemplate* tpl = manager.FindTraceTemplate(*doc->GetData(), TClyDocManager::kViewFromRecording);
    ASSERT_NE(tpl, nullptr);
    EXPECT_STREQ(tpl->GetDescription(), "TMJ Vibrations (JVA Sweep)");
    // Asking for the JVA sweep by kind must lead to the same template as leaving the choice to the
    // recording.
    EXPECT_EQ(manager.FindTraceTemplate(*doc->GetData(), TClyDocManager::kViewJVASweep), tpl);
    TView* view = tpl->ConstructView(*doc);
    auto* sweep = dynamic_cast<TJVASweepView*>(view);
    ASSERT_NE(sweep, nullptr);
    EXPECT_STREQ(sweep->GetViewName(), "JVA Sweep");
    EXPECT_EQ(sweep->GetZoomWidth(), 1024u);
    // The view goes first, as it was built on the document.
    delete view;
    doc->SetDirty(false);
    delete doc;
}

// The masked trace views of the registry, in its order (outside ZQV
// mode), with the base sweep view standing in for each view class.
class TraceViews : public testing::Test {
protected:
    using Masked = TClyDocTemplateT<TDataDocument, TSweepView>;

    void SetUp() override {
        docviewtest::EnsureQtApp();
        calyra::AddProgramStrings(Program.GetResources());
        // Builds a template, keeps it in Templates and attaches it to the manager. The order of
        // the calls below is the order of registration, which decides between candidates in
        // several cases, so the tests depend on it.
        auto add = [&](UINT id, const char* key, std::uint16_t mask, long flags = calyra::kTemplateAutoDeleteSingleView) {
            Names.push_back(Program.LoadString(id));
            Templates.push_back(
                std::make_unique<Masked>(Names.back().c_str(), key, nullptr, "TRC", mask, flags, &Program));
            Manager.AttachTemplate(*Templates.back());
        };
        add(calyra::IDS_TMJ_VIBRATIONS, "*.TRC", 64);
        add(calyra::IDS_MASTICATION_SWEEP, "*.TRC", 16);
        add(calyra::IDS_MUSCLES_EMG_SWEEP, "*.TRC", 15);
        add(calyra::IDS_JAW_TRACKER_XY, "*.TRC", 48);
        add(calyra::IDS_DUAL_XY_VIEW, "*.TRC", 48);
        add(calyra::IDS_3D_JAW_TRACKER, "EGN3D", 48);
        add(calyra::IDS_ORTHOGRAPHIC_EGN, "ORTHO", 48);
        add(calyra::IDS_EGN_SWEEP, "*.TRC", 48);
        add(calyra::IDS_JAW_TRACKER_EGN_SWEEP, "*.TRC", 48);
        add(calyra::IDS_TRACE_INFORMATION, "INFO", 255);
        // A mask of 0 shares no bit with any contents, so this one cannot be a candidate by
        // contents.
        add(calyra::IDS_COMBINED_SWEEP, "COMBO", 0, 0);
    }

    // The description of the template chosen for a recording.
    std::string Chosen(unsigned short contents, char traceType, int kind = 0, bool quickScan = false) {
        RawDataFile recording;
        // Pairs each content bit with the RawDataFile method that sets it: contents of 0x50 call
        // EnableTranslationData and EnableVibrationData.
        const std::pair<unsigned short, void (RawDataFile::*)()> bits[] = {
            {0x01, &RawDataFile::EnableMusclesA},      {0x02, &RawDataFile::EnableMusclesB},
            {0x04, &RawDataFile::EnableMusclesC},      {0x08, &RawDataFile::EnableMusclesD},
            {0x10, &RawDataFile::EnableTranslationData}, {0x20, &RawDataFile::EnableRotationData},
            {0x40, &RawDataFile::EnableVibrationData}, {0x80, &RawDataFile::EnableTScanData}};
        for (const auto& [bit, enable] : bits) {
            if (contents & bit) {
                (recording.*enable)();
            }
        }
        recording.TraceType(traceType);
        recording.QuickScan(quickScan ? 1 : 0);
        // Confirms that the enabled parts add up to the contents asked for, before the choice is
        // judged. It is an EXPECT because a fatal ASSERT needs a function that returns void.
        EXPECT_EQ(recording.ChannelsPresent(), contents);
        TDocTemplate* tpl = Manager.FindTraceTemplate(recording, kind);
        // Finding no template is the expected outcome of some cases, so null becomes a text that
        // can be compared.
        return tpl ? tpl->GetDescription() : "(none)";
    }

    // Declared before Manager, which takes its address.
    TApplication Program{"Calyra"};
    TClyDocManager Manager{TClyDocManager::kModeMDI, &Program};
    std::vector<std::string> Names;
    std::vector<std::unique_ptr<TDocTemplate>> Templates;
};

TEST_F(TraceViews, TheFirstViewFollowsTheRecordingsContentsAndType) {
    struct Case {
        unsigned short contents;
        char type;
        bool quickScan;
        const char* expected;
    };
    // Without a quick scan, a candidate's mask must share a bit with the contents: 0x80 meets only
    // the 255 of "Trace Information", and 0x00 meets none, not even that. The type matters too:
    // 0x10 gives the X-Y view for type G and the mastication sweep for type N. The quick scan with
    // 0x11 gets the JVA sweep although that view's mask, 0x40, shares no bit with 0x11.
    const std::vector<Case> cases = {
        {0x01, 'B', false, "Muscles (EMG Sweep)"},
        {0x10, 'G', false, "Jaw Tracker X-Y"},              // registered before "EGN Sweep"
        {0x20, 'B', false, "Jaw Tracker (EGN Sweep)"},      // the second-to-last candidate
        {0x80, 'B', false, "Trace Information"},            // the only candidate
        {0x50, 'M', false, "TMJ Vibrations (JVA Sweep)"},   // registered before "Mastication Sweep"
        {0x10, 'N', false, "Mastication Sweep"},
        {0x30, 'B', false, "EGN Sweep"},
        {0x11, 'B', true, "TMJ Vibrations (JVA Sweep)"},    // a quick scan
        {0x11, 'A', false, "Jaw Tracker X-Y"},
        {0x0f, 'B', false, "Muscles (EMG Sweep)"},
        {0x00, 'B', false, "(none)"},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, with the contents in hex.
        SCOPED_TRACE(testing::Message() << "contents 0x" << std::hex << c.contents << " type " << c.type);
        EXPECT_EQ(Chosen(c.contents, c.type, 0, c.quickScan), c.expected);
    }
}

// The recording holds only muscle data, bit 0x01, yet kinds 2 to 5 give views whose masks lack
// that bit, so a kind overrides the contents. Kinds 6 and 7 give no template instead of falling
// back on the contents.
TEST_F(TraceViews, AViewKindAsksForItsViewByName) {
    EXPECT_EQ(Chosen(0x01, 'B', 1), "Muscles (EMG Sweep)");
    EXPECT_EQ(Chosen(0x01, 'B', 2), "Jaw Tracker (EGN Sweep)");
    EXPECT_EQ(Chosen(0x01, 'B', 3), "TMJ Vibrations (JVA Sweep)");
    EXPECT_EQ(Chosen(0x01, 'B', 4), "Mastication Sweep");
    EXPECT_EQ(Chosen(0x01, 'B', 5), "Jaw Tracker X-Y");
    EXPECT_EQ(Chosen(0x01, 'B', 6), "(none)");
    EXPECT_EQ(Chosen(0x01, 'B', 7), "(none)"); // "EMG/EGN Sweep" exists in ZQV mode only
    EXPECT_TRUE(Manager.HasTraceViewTemplates());
}

TEST_F(TraceViews, HiddenTemplatesAreNotChosen) {
    // Hides the JVA sweep after it was attached, so the flag has to be read at the time of the
    // choice. For 0x50 and type M that view would otherwise be chosen; the mastication sweep, mask
    // 0x10, is the next candidate.
    Templates.front()->SetFlag(dtHidden);
    EXPECT_EQ(Chosen(0x50, 'M'), "Mastication Sweep");
}

} // namespace

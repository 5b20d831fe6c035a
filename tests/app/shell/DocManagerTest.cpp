// The main program's document templates, template lookup by path or key,
// and its string table.

#include "app/shell/ClyDocManager.h"
#include "app/shell/ClyDocTemplate.h"
#include "app/shell/ProgramStrings.h"

#include "platform/owl/DocView.h"
#include "platform/owl/Module.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace OWL;

namespace {

// A trace-like document, one derived from it, and an unrelated one.
class TraceDoc : public TDocument {
public:
    explicit TraceDoc(TDocument* parent = nullptr) : TDocument(parent) {}
};
class AveragedTraceDoc : public TraceDoc {
public:
    explicit AveragedTraceDoc(TDocument* parent = nullptr) : TraceDoc(parent) {}
};
class NoteDoc : public TDocument {
public:
    explicit NoteDoc(TDocument* parent = nullptr) : TDocument(parent) {}
};

// A view over any trace document, with a parent window as the program's
// views take it.
class SweepLikeView : public TView {
public:
    // Parent is kept so that a test can see which window a template handed over; a view made
    // without a window has null here.
    SweepLikeView(TraceDoc& doc, TWindow* parent) : TView(doc), Parent(parent) {}
    static const char* StaticName() { return "Sweep-like"; }
    const char* GetViewName() override { return StaticName(); }
    TWindow* Parent;
};
class OtherView : public TView {
public:
    OtherView(TraceDoc& doc, TWindow*) : TView(doc) {}
    // Without a window argument, a test can build this view directly over a document, bypassing
    // any template.
    explicit OtherView(TraceDoc& doc) : TView(doc) {}
    // A plain template reports this text as its view name before any view exists, so it has to be
    // available without an object.
    static const char* StaticName() { return "Other"; }
    const char* GetViewName() override { return StaticName(); }
};

using SweepTemplate = TClyDocTemplateT<TraceDoc, SweepLikeView>;
using KeyTemplate = TDocTemplateT<TraceDoc, OtherView>;

// A manager with templates registered in order, as the program registers them.
struct Registry {
    // The order of these calls is part of what is tested, because a lookup returns the first
    // template that fits. Inserting or moving one can change the expected results below.
    Registry() {
        Add<SweepTemplate>("Muscles (EMG Sweep)", "*.TRC", "TRC", 15, calyra::kTemplateAutoDeleteSingleView);
        // Shares "*.TRC" with the template before it, so a lookup by a .TRC title ends at that one
        // and does not get here.
        Add<SweepTemplate>("Jaw Tracker X-Y", "*.TRC", "TRC", 48, calyra::kTemplateAutoDeleteSingleView);
        Add<SweepTemplate>("3D Jaw Tracker", "EGN3D", "TRC", 48, calyra::kTemplateAutoDeleteSingleView);
        // Stands before "ZOOM" on purpose: if a key could match by its beginning alone, looking up
        // "ZOOM" would wrongly stop here.
        AddPlain("JVA Zoom", "ZOOMJV", calyra::kTemplateHidden);
        Add<SweepTemplate>("X-Y", "XY", nullptr, 0, 0);
        AddPlain("Zoom", "ZOOM", calyra::kTemplateHidden);
        AddPlain("Notes", "NOTES;*.PNB", calyra::kTemplateHiddenSingleView);
        AddPlain("Bitmap", "IMG??.BMP", calyra::kTemplateHiddenSingleView);
        AddPlain("Anything", "*.*", calyra::kTemplateHiddenSingleView);
    }
    // T must have the constructor that takes a view mask between the extension and the flags. The
    // template is stored first and attached second, so the manager is given the object that the
    // vector owns.
    template <class T>
    void Add(const char* description, const char* key, const char* ext, std::uint16_t mask, long flags) {
        Templates.push_back(std::make_unique<T>(description, key, nullptr, ext, mask, flags, nullptr));
        Manager.AttachTemplate(*Templates.back());
    }
    // KeyTemplate's constructor has no mask argument, so it cannot go through Add.
    void AddPlain(const char* description, const char* key, long flags) {
        Templates.push_back(std::make_unique<KeyTemplate>(description, key, nullptr, nullptr, flags, nullptr));
        Manager.AttachTemplate(*Templates.back());
    }
    // Reduces a lookup to the description of the template found, or null for no match, so one
    // string in a case table can express both outcomes.
    const char* Found(const char* text) {
        TDocTemplate* tpl = Manager.MatchKey(text);
        return tpl ? tpl->GetDescription() : nullptr;
    }

    // Declared before Templates, so it is destroyed after them: members are destroyed in reverse
    // order, and the templates go while the manager still exists.
    TClyDocManager Manager;
    // The unique_ptr elements keep every template at a fixed address while the vector grows, which
    // matters because the manager was given references to the objects themselves.
    std::vector<std::unique_ptr<TDocTemplate>> Templates;
};

} // namespace

// Each text goes through Found to MatchKey. "SMITH.TRC" fits both "*.TRC" templates and also
// "*.*", yet the answer is the template attached first.
TEST(DocManagerTest, KeysAndPathsFindTheFirstMatchingTemplateInRegistrationOrder) {
    Registry registry;
    struct Case {
        const char* text;
        const char* found; // description, null for none
    };
    // The null results are telling because "*.*" is registered. For "SMITH.TRC.BAK" its first '*'
    // takes SMITH, the '.' matches, the second '*' takes TRC and stops at the next '.', so ".BAK"
    // is left over and the match fails.
    const Case cases[] = {
        {"ZOOM", "Zoom"},                               // a hidden template is found by key
        {"ZOOMJV", "JVA Zoom"},
        {"zoom", "Zoom"},                               // case is ignored
        {"XY", "X-Y"},                                  // whole-text match: not "*.TRC"
        {"EGN3D", "3D Jaw Tracker"},
        {"SMITH.TRC", "Muscles (EMG Sweep)"},           // the first "*.TRC" template
        {"C:\\TRACES\\smith.trc", "Muscles (EMG Sweep)"}, // the file title of a path
        {"/home/clinic/traces/Jones.Trc", "Muscles (EMG Sweep)"},
        {"NOTES", "Notes"},                             // first of two patterns
        {"diary.pnb", "Notes"},                         // second of two patterns
        {"IMG01.BMP", "Bitmap"},                        // '?' takes one character each
        {"IMG1.BMP", "Anything"},                       // too short for "??": only "*.*"
        {"EGNNAR", "Anything"},                         // "*.*" takes a title without '.'
        {"ZOOMX", "Anything"},                          // keys match whole: not "ZOOM"
        {"SMITH.TRC.BAK", nullptr},                     // '*' stops at the first '.'
        {"A.B.TRC", nullptr},
        {"", nullptr},                                  // no file title
        {"C:\\TRACES\\", nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        const char* found = registry.Found(c.text);
        if (c.found) {
            ASSERT_NE(found, nullptr);
            EXPECT_STREQ(found, c.found);
        } else {
            EXPECT_EQ(found, nullptr);
        }
    }
    // The manager's own template lookup is the same.
    TDocManager& base = registry.Manager;
    // Asked through the base type, the lookup must still find a hidden template by its key.
    EXPECT_STREQ(base.MatchTemplate("ZOOM")->GetDescription(), "Zoom");
}

TEST(DocManagerTest, LongFileTitlesFindNothing) {
    Registry registry;
    // One character below the limit is the longest title accepted. It has no '.', so only the
    // catch-all "*.*" can take it.
    const std::string longest(calyra::kMaxFileTitle - 1, 'A');
    EXPECT_STREQ(registry.Found(longest.c_str()), "Anything");
    // With kMaxFileTitle characters the catch-all would still fit by pattern, so a null result can
    // only come from the length check.
    const std::string tooLong(calyra::kMaxFileTitle, 'A');
    EXPECT_EQ(registry.Found(tooLong.c_str()), nullptr);
    // A folder in front changes nothing: the title after it is still too long.
    EXPECT_EQ(registry.Found(("C:\\" + tooLong).c_str()), nullptr);
}

TEST(DocManagerTest, AnOpenDocumentsPathFindsNoTemplate) {
    Registry registry;
    // Uses the first registered template and asks for no automatic view, since only the document's
    // path matters for the lookup that follows.
    TDocument* doc = registry.Manager.CreateDoc(registry.Templates[0].get(), "C:\\TRACES\\SMITH.TRC",
                                                nullptr, dtNoAutoView);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(registry.Found("C:\\TRACES\\SMITH.TRC"), nullptr);
    // Only exactly that path: another path with the same title still matches.
    EXPECT_STREQ(registry.Found("D:\\SMITH.TRC"), "Muscles (EMG Sweep)");
    // Letter case counts when comparing with open paths, unlike in pattern matching. The
    // lower-case spelling is therefore not taken for the open document, and its title is matched
    // as usual.
    EXPECT_STREQ(registry.Found("c:\\traces\\smith.trc"), "Muscles (EMG Sweep)");
}

// Calls the matching function directly, without a manager. Every title in the table is already in
// upper case, because these cases check the folding of the pattern; lower-case titles are covered
// by the lookups through MatchKey. For "EMGSWP;ZOOM" the first pattern fails and the walk goes on
// after the ';' to the one that fits.
TEST(DocManagerTest, PatternRulesOfTheFilterWalk) {
    struct Case {
        const char* title;
        const char* filter;
        bool matches;
    };
    const Case cases[] = {
        {"SWEEP.TRC", "*.TRC", true},
        {"SWEEP.TRC", "*.trc", true},   // pattern letters are upper-cased
        {"SWEEP", "*.TRC", false},
        {"SWEEP", "*", true},
        {"SWEEP.TRC", "*", false},      // '*' alone stops at the '.'
        {"SWEEP.TRC", "*.*", true},
        {".TRC", "*.TRC", true},
        {"TRC", "???", true},
        {"TR", "???", false},
        {"ZOOM", "EMGSWP;ZOOM", true},
        {"ZOOM", "ZOOM;", true},        // ';' closes a matching pattern
        {"ZOOM", ";ZOOM", true},        // an empty pattern matches nothing
        {"ZOOM", "", false},
        {"\xC9T\xC9", "\xE9t\xC9", true}, // code page 1252 letters of the pattern are upper-cased
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " / " + c.filter);
        EXPECT_EQ(calyra::TitleMatchesFilter(c.title, c.filter), c.matches);
    }
    // Kept out of the table because the trace text in the loop appends the filter to a
    // std::string, which needs a non-null pointer.
    EXPECT_FALSE(calyra::TitleMatchesFilter("ZOOM", nullptr));
}

TEST(DocTemplateTest, ViewNameIsTheDescriptionAndTheMaskIsKept) {
    SweepTemplate emg("EGN Sweep", "*.TRC", nullptr, "TRC", 48, calyra::kTemplateAutoDeleteSingleView, nullptr);
    SweepTemplate jaw("Jaw Tracker (EGN Sweep)", "*.TRC", nullptr, "TRC", 48,
                      calyra::kTemplateAutoDeleteSingleView, nullptr);
    // The view class calls itself "Sweep-like", but the template answers with its description.
    // That keeps two templates over the same view class apart by name.
    EXPECT_STREQ(emg.GetViewName(), "EGN Sweep");
    EXPECT_STREQ(jaw.GetViewName(), "Jaw Tracker (EGN Sweep)");
    EXPECT_EQ(emg.GetViewMask(), 48);
    // Compared with a literal so that a changed constant is noticed; comparing with the constant
    // itself would pass for any value.
    EXPECT_EQ(emg.GetFlags(), 0x50000000L);
    EXPECT_STREQ(emg.GetFileFilter(), "*.TRC");
    EXPECT_STREQ(emg.GetDefaultExt(), "TRC");
    // The three flag values are related: 0x50000000 plus 0x02000000 gives 0x52000000, and the two
    // hidden values differ only by 0x10000000.
    EXPECT_EQ(calyra::kTemplateHiddenSingleView, 0x52000000L);
    EXPECT_EQ(calyra::kTemplateHidden, 0x42000000L);
    // A plain key template keeps its view class's name.
    KeyTemplate zoom("Zoom", "ZOOM", nullptr, nullptr, calyra::kTemplateHidden, nullptr);
    EXPECT_STREQ(zoom.GetViewName(), "Other");
}

TEST(DocTemplateTest, DocumentKindTestAcceptsDerivedDocumentsAndViewsAreMadeOverThem) {
    SweepTemplate tpl("Muscles (EMG Sweep)", "*.TRC", nullptr, "TRC", 15, 0, nullptr);
    TraceDoc trace;
    AveragedTraceDoc averaged;
    NoteDoc notes;
    // An accepted document comes back as the same pointer and a refused one as null, so the call
    // serves as both test and conversion.
    EXPECT_EQ(tpl.IsMyKindOfDoc(trace), &trace);
    EXPECT_EQ(tpl.IsMyKindOfDoc(averaged), &averaged);
    EXPECT_EQ(tpl.IsMyKindOfDoc(notes), nullptr);

    // The caller owns the constructed view. Declared after the documents, it is destroyed before
    // the one it looks at.
    std::unique_ptr<TView> view(tpl.ConstructView(averaged));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(&view->GetDocument(), &averaged);
    // The typed form returns the concrete view class, which is what gives access to Parent;
    // IsMyKindOfView returns only the general view pointer.
    auto* typed = tpl.IsMyKindOfTypedView(*view);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->Parent, nullptr); // made with no parent window
    EXPECT_EQ(tpl.IsMyKindOfView(*view), view.get());

    EXPECT_EQ(tpl.ConstructView(notes), nullptr); // no view over a document of another kind
    // This view lies over a document the template accepts, so the refusal can only be due to the
    // view's class.
    OtherView other(trace);
    EXPECT_EQ(tpl.IsMyKindOfView(other), nullptr);

    // Declared after `trace`, so the child document is deleted while its parent still exists.
    std::unique_ptr<TDocument> child(tpl.ConstructDoc(&trace));
    ASSERT_NE(dynamic_cast<TraceDoc*>(child.get()), nullptr);
    EXPECT_EQ(child->GetParentDoc(), &trace);
}

TEST(DocTemplateTest, ACloneKeepsTheRegistrationAndMaskAndTheOlderFormsCreate) {
    SweepTemplate tpl("Jaw Tracker X-Y", "*.TRC", nullptr, "TRC", 48,
                      calyra::kTemplateAutoDeleteSingleView, nullptr);
    TModule other("other");
    // The clone belongs to the caller and takes the module passed in, while description, filter,
    // extension, flags and mask come from the original. `other` is declared first so that it
    // outlives the clone.
    std::unique_ptr<SweepTemplate> clone(tpl.Clone(&other));
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->GetDescription(), "Jaw Tracker X-Y");
    EXPECT_STREQ(clone->GetViewName(), "Jaw Tracker X-Y");
    EXPECT_STREQ(clone->GetFileFilter(), "*.TRC");
    EXPECT_STREQ(clone->GetDefaultExt(), "TRC");
    EXPECT_EQ(clone->GetFlags(), calyra::kTemplateAutoDeleteSingleView);
    EXPECT_EQ(clone->GetViewMask(), 48);
    EXPECT_EQ(clone->GetModule(), &other);
    // Not attached to a manager: the older forms make nothing.
    TraceDoc loose;
    EXPECT_EQ(clone->CreateDoc("A.TRC"), nullptr);
    EXPECT_EQ(clone->CreateView(loose), nullptr);

    TDocManager manager;
    // Attaching is what makes the calls below work: the same forms returned null on the unattached
    // clone.
    manager.AttachTemplate(tpl);
    TDocument* doc = tpl.CreateDoc("A.TRC");
    ASSERT_NE(dynamic_cast<TraceDoc*>(doc), nullptr);
    EXPECT_STREQ(doc->GetDocPath(), "A.TRC");
    EXPECT_EQ(doc->GetTemplate(), &tpl);
    EXPECT_EQ(doc->GetViewCount(), 1); // with its first view
    // CreateDoc already made one view, so this call raises the count from 1 to 2.
    ASSERT_NE(tpl.CreateView(*doc), nullptr);
    EXPECT_EQ(doc->GetViewCount(), 2);
    // Deleted by hand while the manager and the template, both locals of this test, are still
    // alive.
    delete doc;
}

TEST(ProgramStringsTest, TheSharedAndDocumentManagerEntriesArePresent) {
    // The module gets its strings from the function passed here, so the test reads the table as
    // the program fills it.
    TModule module("Calyra", calyra::AddProgramStrings);
    struct Entry {
        UINT id;
        const char* text;
    };
    // Texts must agree byte for byte, including tabs, line ends and trailing spaces. Those with %
    // conversions are printf formats whose conversions have to suit the arguments given to them.
    // "\xB5" is the micro sign as a single code page 1252 byte, not UTF-8.
    const Entry entries[] = {
        {1026, "Limiting occurred on the following channel(s):\n"},
        {1084, "Combined Sweep"},
        {1086, "Zoomed View"},
        {1089, "Trace Information"},
        {1142, "Patient: %s"},
        {1143, "Preset: %s"},
        {1144, "Sampled at %d Hertz for %4.1f seconds"},
        {1145, "Description: "},
        {1146, "Channel\tAmplification"},
        {1155, "Warning"},
        {1161, "Narrative"},
        {1164, "L"}, {1165, "R"}, {1166, "P"}, {1167, "A"}, {1168, "O"}, {1169, "C"},
        {1176, "mm"},
        {1178, "\xB5V"},
        {1206, "Mastication"},
        {1221, "Recorded on %s"},
        {1222, "Recorded by %s."},
        {1236, "%d-bit data"},
        {1237, "Channel\tMagnification"},
        {5000, "Slant"},
        {5001, "Seconds"},
        {5018, "L-"}, {5019, "R-"}, {5020, "Dwn"}, {5022, "Fwd"},
        {5090, "Muscle Levels"},
        {5099, "%g \xB5V scale"},
        {32504, "Unable to open data file."},
        {32506, "File read error."},
        {32511, "Insufficient memory for view."},
        {32524, "Value is not in the range %lg to %lg."},
        {1032, "EGN Sweep"},
        {1034, "Dual X-Y View"},
        {1090, "Muscles (EMG Sweep)"},
        {1091, "TMJ Vibrations (JVA Sweep)"},
        {1092, "Jaw Tracker (EGN Sweep)"},
        {1093, "Jaw Tracker X-Y"},
        {1096, "3D Jaw Tracker"},
        {1192, "Mastication Sweep"},
        {1270, "Orthographic EGN"},
        {1275, "EMG Averaged View"},
        {1276, "TENS Sweep View"},
        {1277, "EMG/EGN Sweep"},
        {32501, "--Document Type--"},
        {32502, "--Add View--"},
        {32512, "Trace already loaded."},
    };
    for (const Entry& e : entries) {
        // Names the string number in a failure message, since all entries share one check.
        SCOPED_TRACE(e.id);
        EXPECT_EQ(module.LoadString(e.id), e.text);
    }
}

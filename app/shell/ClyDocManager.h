#pragma once

// TClyDocManager: the main program's document manager. Its template lookup
// (MatchKey, which is also the manager's MatchTemplate) finds templates by
// path or by key: a view asks for the template of a sibling view with a key
// such as "ZOOM" or "EGNNAR", and a recording file name such as
// "SMITH.TRC" finds the first "*.TRC" template.
//
// Matching walks the registered templates in order, hidden ones included.
// The file title of the text (its name without folder), upper-cased, is
// compared with each template's filter, which may hold several patterns
// separated by ';':
//   '?' accepts any one character;
//   '*' skips title characters up to the next '.' or the end; when the
//       title ends there and the pattern goes on with '.', that '.' is
//       skipped too (so "*.*" accepts "ZOOM");
//   ';' at the end of the title closes a matching pattern;
//   any other character must equal the title's, letters compared in
//       upper case.
// A pattern matches when it and the title end together. So a key finds
// exactly the template whose filter is that key: "XY" does not match
// "*.TRC".

#include "platform/owl/DocView.h"

#include <string>

namespace OWL {
class TApplication;
}
class RawDataFile;

class TClyDocManager : public OWL::TDocManager {
public:
    // OWL's MDI mode.
    static constexpr int kModeMDI = 2;

    explicit TClyDocManager(int mode = kModeMDI, OWL::TApplication* app = nullptr);
    ~TClyDocManager() override;

    // The first template, in registration order, whose filter matches the
    // file title of `pathOrKey`; null when none does, when the title cannot
    // be had, or when a document with exactly that path is open.
    OWL::TDocTemplate* MatchKey(const char* pathOrKey);
    OWL::TDocTemplate* MatchTemplate(const char* path) override { return MatchKey(path); }
    OWL::TDocTemplate* FindTemplateByKey(const char* pathOrKey) { return MatchKey(pathOrKey); }

    // View kinds a caller may ask FindTraceTemplate for.
    enum TViewKind {
        kViewFromRecording = 0,
        kViewEMGSweep = 1,
        kViewEGNSweep = 2,
        kViewJVASweep = 3,
        kViewMasticationSweep = 4,
        kViewJawTrackerXY = 5,
        kViewEMGEGNSweep = 7,
    };

    // The template of a recording's view: for kind 0 the first view chosen
    // from the recording's contents and trace type, for the other kinds the
    // template described as that kind's view. Only templates that carry a
    // view mask and are not hidden are considered; null when none fits.
    OWL::TDocTemplate* FindTraceTemplate(const RawDataFile& recording, int kind);

    // Whether any visible template carries a view mask that offers it for
    // some recording.
    bool HasTraceViewTemplates() const;

    // The first open document whose path is exactly `path` (case matters);
    // with no path, the first document without one; null when none.
    OWL::TDocument* FindDocument(const char* path) const;

    // Document and view events go on to the application object.
    void PostEvent(int id, OWL::TDocument& doc) override;
    void PostEvent(int id, OWL::TView& view) override;
};

namespace calyra {

// Longest file title the template lookup takes, terminating zero included.
constexpr std::size_t kMaxFileTitle = 256;

// The file name of a path (after the last '\' or '/'); false when it is
// empty or does not fit in kMaxFileTitle characters.
bool GetFileTitle(const char* path, std::string& title);

// Whether the (upper-case) title matches one of the ';'-separated
// patterns of the filter, by the rules above.
bool TitleMatchesFilter(const std::string& title, const char* filter);

} // namespace calyra

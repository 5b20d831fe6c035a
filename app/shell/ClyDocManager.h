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

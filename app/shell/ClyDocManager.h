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
#include <vector>

namespace OWL {
class TApplication;
}
class RawDataFile;
class TDataDocument;
class TImageDocument;
class TNotebookDocument;

// What the document manager needs of the application object: the current
// patient, the printing state, the database side of saving, the trace
// comments and the stored-trace choices. The program's application object
// provides it; with another application the manager's commands do nothing.
class TDocManagerHost {
public:
    virtual ~TDocManagerHost() = default;
    virtual bool IsPatientSelected() const = 0;
    virtual bool IsPrinting() const = 0;
    virtual bool GetAutoZoom() const = 0;
    virtual bool StoreTrace(TDataDocument* doc) = 0;
    virtual bool DeleteTrace(TDataDocument* doc) = 0;
    // The stored trace's report requests whose reports have not arrived
    // (they go with the trace); 0 for a trace never stored.
    virtual int PendingReportRequests(TDataDocument* doc) = 0;
    virtual int LogSentTrace(const std::string& name, const std::string& description) = 0;
    // Removes the log row of a departure that did not happen.
    virtual void DeleteSentTraceLogEntry(int number) = 0;
    virtual bool StorePatientImage(TImageDocument* doc) = 0;
    virtual bool UpdatePatientNotes(TNotebookDocument* doc) = 0;
    virtual int EditTraceComments(TDataDocument* doc, bool saving) = 0;
    virtual OWL::TDocument* OpenTrace(bool autoZoom, unsigned short mask, bool several,
                                      bool createViews) = 0;
    virtual int OpenSavedSummary(TDataDocument* doc) = 0;
    // The text of the main window's status bar, when it has one.
    virtual void ShowStatusText(const char* text) = 0;
    // True for a document of a live view (the live EMG monitor's, the
    // running recording's levels): the application owns it and its file,
    // so the manager's commands neither save, close nor delete it.
    virtual bool IsLiveDocument(const OWL::TDocument& doc) const {
        (void)doc;
        return false;
    }
};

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

    // The active MDI child's document; null when there is none or it is a
    // live view's (which no command of the manager may act on).
    OWL::TDocument* GetCurrentDoc() const override;
    // Whether the application holds `doc` for a live view.
    bool IsLiveDocument(const OWL::TDocument& doc) const;

    // Document and view events go on to the application object.
    void PostEvent(int id, OWL::TDocument& doc) override;
    void PostEvent(int id, OWL::TView& view) override;

    // ---- choosing templates, creating documents and views ----

    // The manager's own commands, searched before OWL's.
    static const OWL::TResponseTable<TClyDocManager> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // Creates a document from a template the user picks among the visible
    // ones (read-only ones left out for a new document, dtNewDoc): a new
    // document takes the only template or asks "--Document Type--";
    // otherwise the file dialog chooses template and path. A path already
    // open is reported as "Trace already loaded." and nothing is made.
    // Unless `flags` hold dtNoAutoView the document gets its first view.
    OWL::TDocument* ChooseAndCreateDocument(const char* path, long flags);
    // Adds a view to a recording document from the trace views its
    // contents allow (asking "--Add View--" when there are several); null
    // when none fits or the choice is cancelled.
    OWL::TView* ChooseAndCreateView(OWL::TDocument& doc, long flags);
    // The add-view choice of a chewing-cycle document: every template that
    // takes the document, hidden ones included, whatever its mask.
    virtual OWL::TView* ChooseMasticationView(OWL::TDocument& doc, long flags);
    // Pick lists over the templates' descriptions and view names; the
    // 1-based position chosen, 0 when cancelled.
    int ChooseDocumentType(const std::vector<OWL::TDocTemplate*>& templates);
    int ChooseViewType(const std::vector<OWL::TDocTemplate*>& templates);
    // A view of `doc` from the one template offered, or from the one the
    // user picks when several are; null when none is offered or the choice
    // is cancelled.
    OWL::TView* CreateChosenView(OWL::TDocument& doc, const std::vector<OWL::TDocTemplate*>& offered);
    // The file dialog over `templates`: the chosen template's 1-based
    // position (its path in `path`), 0 when cancelled.
    int SelectDocPath(const std::vector<OWL::TDocTemplate*>& templates, std::string& path,
                      long flags, bool save);

    // The current document's root document (the recording a summary
    // belongs to); null when there is no current document.
    OWL::TDocument* GetCurrentRootDoc() const;

    // ---- saving, exporting, closing and deleting ----

    // Asked before a document closes: a changed document of the current
    // patient is saved to the database, reverted or kept open (false).
    // Without a patient only a changed recording the database does not
    // hold is asked about (FlushWithoutPatient); anything else closes.
    bool FlushDoc(OWL::TDocument& doc) override { return FlushDocument(doc); }
    bool FlushDocument(OWL::TDocument& doc);
    // The same question for a recording while no patient is selected: No
    // drops it, Cancel keeps it open, and Yes keeps it open too, saying
    // that its patient must be selected first.
    bool FlushWithoutPatient(TDataDocument& data);
    // Stores the recording a summary belongs to when it is changed.
    void SaveDataDocument(OWL::TDocument& summary);
    // Template and path of an export; null when none was chosen.
    OWL::TDocTemplate* ChooseExportTemplate(OWL::TDocument& doc);
    // Closes and deletes the document; false when it stays open.
    bool CloseDocument(OWL::TDocument* doc);
    // Minimises the window (for walks over the MDI children).
    static void MinimizeWindowCallback(OWL::TWindow* window);

    // Commands (numbers of the main menu) and their enablers.
    static constexpr UINT CM_OPENTRACE = 24332;
    static constexpr UINT CM_OPENSUMMARY = 242;
    static constexpr UINT CM_CLOSEDOCUMENT = 24339;
    static constexpr UINT CM_SAVETRACE = 24333;
    static constexpr UINT CM_SAVEALL = 24343;
    static constexpr UINT CM_EXPORTTRACE = 24334;
    static constexpr UINT CM_DELETETRACE = 24344;
    static constexpr UINT CM_ADDVIEW = 24341;
    static constexpr UINT CM_DISCARDALL = 245;

    virtual void CeSaveAll(OWL::TCommandEnabler& ce);
    virtual void CeDeleteTrace(OWL::TCommandEnabler& ce);
    virtual void CeOpenTrace(OWL::TCommandEnabler& ce);
    virtual void CeCloseDocument(OWL::TCommandEnabler& ce);
    virtual void CeSaveTrace(OWL::TCommandEnabler& ce);
    virtual void CeExportTrace(OWL::TCommandEnabler& ce);
    virtual void CmOpenTrace();
    virtual void CmCloseDocument();
    virtual void CmSaveTrace();
    virtual void CmSaveAll();
    virtual void CmDeleteTrace();
    virtual void CmExportTrace();
    virtual void CmAddView();
    void CmOpenSummary();
    void CeOpenSummary(OWL::TCommandEnabler& ce);
    void CmDiscardAll();

private:
    // The application as the manager's host; null when it is another.
    TDocManagerHost* GetHost() const;
    // A text of the program's string table.
    std::string ProgramString(UINT id) const;
    // The main window's handle, or null.
    HWND MainWindowHandle() const;
    // Shows "File(s) saved successfully." in the main window's status bar.
    void ShowSavedInStatusBar();
    // Sends a T-Scan link notification about a document to the main window.
    void NotifyLink(UINT msg, WPARAM code, OWL::TDocument& doc);
};

// The recording the manager's current document belongs to (the current
// document's root); null without a manager, a current document or when
// that is no recording.
TDataDocument* CurrentTraceDocument(const TClyDocManager* manager);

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

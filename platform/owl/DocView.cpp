/*
 * Keeps documents, their views, and the templates that create both, under a manager. CreateDoc has
 * a template build a document, gives it path and template, opens it if asked, and then lets
 * CreateView build a view that attaches itself to the document. Documents reach their views
 * through notifications, whose answers decide whether a commit succeeds or a document counts as
 * dirty. Closing asks first and destroys afterwards. Lists and back pointers are shared between
 * these objects, so each destructor unhooks itself before the others go on.
 */
#include "platform/owl/DocView.h"

#include "platform/owl/Application.h"
#include "platform/owl/Frame.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace OWL {

namespace {

// Case-insensitive wildcard match ('*' any run, '?' one character).
bool WildcardMatch(const char* pattern, const char* name) {
    while (*pattern) {
        if (*pattern == '*') {
            // A run of stars counts as one; a star at the end matches whatever is left.
            while (*pattern == '*') {
                ++pattern;
            }
            if (!*pattern) {
                return true;
            }
            // Tries the rest of the pattern at each position of the name. For "*.txt" and
            // "a.b.txt" the attempt at ".b.txt" fails and the one at ".txt" succeeds.
            for (const char* n = name; *n; ++n) {
                if (WildcardMatch(pattern, n)) {
                    return true;
                }
            }
            return WildcardMatch(pattern, "");
        }
        if (!*name) {
            return false;
        }
        if (*pattern != '?' && win::Cp1252ToUpper(static_cast<unsigned char>(*pattern)) !=
                                   win::Cp1252ToUpper(static_cast<unsigned char>(*name))) {
            return false;
        }
        ++pattern;
        ++name;
    }
    return *name == '\0';
}

unsigned NextViewId() {
    // The first id is 1. The counter has no lock, so views must be constructed on one thread.
    static unsigned next = 0;
    return ++next;
}

// The caption of a question about `doc`: its title; for a document without
// one (a summary, whose title is its own) the caption of the window that
// shows it, which the question brings to the front; else "Untitled".
std::string DocumentCaption(TDocument& doc) {
    if (*doc.GetTitle()) {
        return doc.GetTitle();
    }
    TView* view = doc.GetViewList();
    TWindow* window = view ? view->GetWindow() : nullptr;
    // Climbs from the view's window outwards, so the innermost frame with a caption gives the
    // name.
    for (TWindow* w = window; w; w = w->GetParentO()) {
        if (dynamic_cast<TFrameWindow*>(w) && *w->GetCaption()) {
            return w->GetCaption();
        }
    }
    return "Untitled";
}

} // namespace

bool MatchesFileFilter(const char* path, const char* filter) {
    if (!path || !filter) {
        return false;
    }
    const char* slash = std::strrchr(path, '/');
    const char* backslash = std::strrchr(path, '\\');
    // The later of the two separators wins, so paths may mix them. Both candidates point into
    // path, which is what makes the comparison valid.
    const char* name = std::max(slash ? slash + 1 : path, backslash ? backslash + 1 : path);
    std::string patterns = filter;
    std::size_t start = 0;
    // The filter is a list such as "*.txt; *.doc". At the last pattern end is the filter's length,
    // so start moves past it and the loop stops.
    while (start <= patterns.size()) {
        const std::size_t end = std::min(patterns.find(';', start), patterns.size());
        std::string pattern = patterns.substr(start, end - start);
        // If only blanks are left, the search finds nothing and the erase empties the pattern,
        // which is then skipped.
        pattern.erase(0, pattern.find_first_not_of(' '));
        pattern.erase(pattern.find_last_not_of(' ') + 1);
        if (!pattern.empty() && WildcardMatch(pattern.c_str(), name)) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// ---------------------------------------------------------------------------
// TDocument

TDocument::TDocument(TDocument* parent) : ParentDoc(parent) {
    if (ParentDoc) {
        // A child is known to its parent only and takes over the parent's manager; the manager's
        // own list holds top-level documents.
        ParentDoc->ChildDocs.push_back(this);
        DocManager = ParentDoc->DocManager;
    } else if (TApplication* app = TApplication::Current(); app && app->GetDocManager()) {
        app->GetDocManager()->AddDoc(*this);
    }
}

// Deletes the views, then the child documents, and finally leaves the parent's or the manager's
// list. The document must therefore have been allocated so that its owners can delete it, and
// nobody may use its views afterwards.
TDocument::~TDocument() {
    // The views go with their document.
    while (!Views.empty()) {
        TView* view = Views.back();
        TWindow* window = view->GetWindow();
        Views.pop_back();
        // With Doc cleared, the view's destructor returns early; otherwise it would detach from
        // this document and might delete it a second time.
        view->Doc = nullptr;
        if (window) {
            delete window;
        } else {
            delete view;
        }
    }
    // Each child removes itself from ChildDocs in its destructor, which is what ends this loop.
    while (!ChildDocs.empty()) {
        delete ChildDocs.back();
    }
    if (ParentDoc) {
        auto& siblings = ParentDoc->ChildDocs;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    } else if (DocManager) {
        DocManager->RemoveDoc(*this);
    }
}

// Throws when there is no manager; callers that can do without one test HasDocManager first.
TDocManager& TDocument::GetDocManager() const {
    if (!DocManager) {
        throw std::logic_error("the document has no document manager");
    }
    return *DocManager;
}

// A top-level document leaves its old manager's list before it enters the new one, so it is not
// listed in both. A child only changes its pointer, as it is in no manager's list.
void TDocument::SetDocManager(TDocManager& manager) {
    if (DocManager == &manager) {
        return;
    }
    if (DocManager && !ParentDoc) {
        DocManager->RemoveDoc(*this);
    }
    if (ParentDoc) {
        DocManager = &manager;
    } else {
        manager.AddDoc(*this);
    }
}

bool TDocument::SetTemplate(TDocTemplate* tpl) {
    Template = tpl;
    return true;
}

// Records the path and mode and touches no file; a mode other than 0 is what makes IsOpen true.
bool TDocument::Open(int mode, const char* path) {
    if (path) {
        SetDocPath(path);
    }
    OpenMode = mode;
    return true;
}

bool TDocument::Close() {
    // Stops at the first child that refuses; children closed before it stay closed.
    for (TDocument* child : ChildDocs) {
        if (!child->Close()) {
            return false;
        }
    }
    return true;
}

bool TDocument::Commit(bool force) {
    // Children commit before the document's own views are asked. A failure on the way does not
    // undo what was already committed.
    for (TDocument* child : ChildDocs) {
        if (!child->Commit(force)) {
            return false;
        }
    }
    return NotifyViews(vnCommit, force);
}

bool TDocument::Revert(bool clear) {
    for (TDocument* child : ChildDocs) {
        if (!child->Revert(clear)) {
            return false;
        }
    }
    return NotifyViews(vnRevert, clear);
}

bool TDocument::IsOpen() { return OpenMode != 0; }

// Dirty through its own flag, through a child, or because a view says so, asked in that order so
// that views are queried last.
bool TDocument::IsDirty() {
    if (Dirty) {
        return true;
    }
    for (TDocument* child : ChildDocs) {
        if (child->IsDirty()) {
            return true;
        }
    }
    return QueryViews(vnIsDirty) != nullptr;
}

// Children may refuse first, each possibly with a question of its own. If the document is still
// dirty after that, FlushDoc asks the user; without a manager nobody can ask and closing is
// allowed.
bool TDocument::CanClose() {
    for (TDocument* child : ChildDocs) {
        if (!child->CanClose()) {
            return false;
        }
    }
    if (!IsDirty()) {
        return true;
    }
    return DocManager ? DocManager->FlushDoc(*this) : true;
}

bool TDocument::SetDocPath(const char* path) {
    DocPath = path ? path : "";
    // The first path also becomes the title. A title already set is kept when the path changes.
    if (Title.empty() && !DocPath.empty()) {
        SetTitle(DocPath.c_str());
    }
    return true;
}

void TDocument::SetTitle(const char* title) {
    Title = title ? title : "";
    ReindexFrames();
}

void TDocument::ReindexFrames() {
    const int count = static_cast<int>(Views.size());
    int index = 0;
    for (TView* view : Views) {
        // A single view gets index 0, meaning no number; three views get 1, 2 and 3 in the order
        // they were attached.
        view->SetDocTitle(Title.c_str(), count > 1 ? ++index : 0);
    }
}

// Null starts the walk at the first view. The end of the list and a view that is not in it both
// give null.
TView* TDocument::NextView(const TView* view) const {
    if (!view) {
        return GetViewList();
    }
    auto it = std::find(Views.begin(), Views.end(), view);
    if (it == Views.end() || ++it == Views.end()) {
        return nullptr;
    }
    return *it;
}

bool TDocument::NotifyViews(int event, LPARAM item, TView* exclude) {
    bool all = true;
    // A handler may close views: walk a copy and skip views that left.
    const std::vector<TView*> views = Views;
    for (TView* view : views) {
        if (view == exclude || std::find(Views.begin(), Views.end(), view) == Views.end()) {
            continue;
        }
        bool answer = true;
        // An answer counts only if the dispatch reports true, so a view without a handler is taken
        // as agreeing. The remaining views are still notified after a refusal.
        if (view->DispatchViewNotify(static_cast<UINT>(event), item, answer) && !answer) {
            all = false;
        }
    }
    return all;
}

// Returns the first view that answers true. The default answer is false, so here a view without a
// handler counts as a no, the opposite of NotifyViews.
TView* TDocument::QueryViews(int event, LPARAM item, TView* exclude) {
    const std::vector<TView*> views = Views;
    for (TView* view : views) {
        if (view == exclude) {
            continue;
        }
        bool answer = false;
        if (view->DispatchViewNotify(static_cast<UINT>(event), item, answer) && answer) {
            return view;
        }
    }
    return nullptr;
}

// Takes charge of a newly constructed view: one that is not OK is deleted and null returned.
// Otherwise the manager hears of it and the views are numbered anew, since one more view changes
// the numbering.
TView* TDocument::InitView(TView* view) {
    if (!view) {
        return nullptr;
    }
    if (!view->IsOK()) {
        delete view;
        return nullptr;
    }
    if (DocManager) {
        DocManager->PostEvent(dnCreate, *view);
    }
    ReindexFrames();
    return view;
}

void TDocument::AttachView(TView& view) {
    Views.push_back(&view);
    // The new view is left out because this runs inside the TView constructor, before its derived
    // parts exist.
    NotifyViews(vnViewOpened, reinterpret_cast<LPARAM>(&view), &view);
}

void TDocument::DetachView(TView& view) {
    auto it = std::find(Views.begin(), Views.end(), &view);
    if (it == Views.end()) {
        return;
    }
    // Removed before the notice goes out, so the closing view does not receive it. The call comes
    // from its destructor, so the other views may use the pointer only to tell which view it was.
    Views.erase(it);
    NotifyViews(vnViewClosed, reinterpret_cast<LPARAM>(&view));
    ReindexFrames();
}

namespace {
// The order must follow the property numbers, which start at 1: entry i - 1 names property i.
const char* const kDocPropertyNames[] = {"DocumentClass", "TemplateName", "ViewCount", "StoragePath", "DocTitle"};
} // namespace

int TDocument::FindProperty(const char* name) {
    if (!name) {
        return 0;
    }
    // Starts at 1 because 0 is the result for an unknown name.
    for (int i = 1; i < NextProperty; ++i) {
        if (std::strcmp(kDocPropertyNames[i - 1], name) == 0) {
            return i;
        }
    }
    return 0;
}

int TDocument::PropertyFlags(int index) {
    switch (index) {
    case DocumentClass:
    case TemplateName: return pfGetText | pfConstant;
    case ViewCount: return pfGetBinary | pfGetText;
    case StoragePath: return pfGetText | pfHidden;
    case DocTitle: return pfGetText | pfSettable;
    default: return 0;
    }
}

const char* TDocument::PropertyName(int index) {
    return index > PrevProperty && index < NextProperty ? kDocPropertyNames[index - 1] : nullptr;
}

namespace {

// A text property into `dest` of `textLen` bytes, cut to fit with its
// terminator; the characters copied.
int CopyPropertyText(const std::string& text, void* dest, int textLen) {
    if (!dest || textLen <= 0) {
        return 0;
    }
    // One byte is kept for the terminator: "Report" with a textLen of 4 is stored as "Rep", and
    // the result is 3.
    const int length = std::min(static_cast<int>(text.size()), textLen - 1);
    std::memcpy(dest, text.data(), static_cast<std::size_t>(length));
    static_cast<char*>(dest)[length] = '\0';
    return length;
}

} // namespace

int TDocument::CopyTextProperty(const std::string& text, void* dest, int textLen) {
    return CopyPropertyText(text, dest, textLen);
}

int TDocument::GetProperty(int index, void* dest, int textLen) {
    switch (index) {
    // This is the name of the object's real class in the form the C++ runtime gives it, which need
    // not be the plain class name.
    case DocumentClass: return CopyTextProperty(typeid(*this).name(), dest, textLen);
    case TemplateName:
        return CopyTextProperty(Template ? Template->GetDescription() : "", dest, textLen);
    case ViewCount:
        // A positive textLen asks for text, otherwise dest receives the binary value. A null dest
        // then still returns the size needed.
        if (textLen > 0) {
            return CopyTextProperty(std::to_string(Views.size()), dest, textLen);
        }
        if (dest) {
            const int count = static_cast<int>(Views.size());
            std::memcpy(dest, &count, sizeof count);
        }
        return sizeof(int);
    case StoragePath: return CopyTextProperty(DocPath, dest, textLen);
    case DocTitle: return CopyTextProperty(Title, dest, textLen);
    default: return 0;
    }
}

bool TDocument::SetProperty(int index, const void* src) {
    // The title is the one property that can be set, in line with pfSettable in PropertyFlags; src
    // must be a terminated string.
    if (index == DocTitle && src) {
        SetTitle(static_cast<const char*>(src));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// TFileDocument

TFileDocument::TFileDocument(TDocument* parent) : TDocument(parent) {}

// Runs before the base destructor deletes the views, so a view being destroyed can no longer write
// through the descriptor.
TFileDocument::~TFileDocument() {
    if (Fd >= 0) {
        ::close(Fd);
    }
}

bool TFileDocument::Open(int mode, const char* path) {
    if (path) {
        SetDocPath(path);
    }
    // An open file counts as success and keeps its descriptor and mode. To change the mode, call
    // Close first.
    if (Fd >= 0) {
        return true;
    }
    // ofParent reuses the mode of an earlier opening, or reads if there was none.
    if (mode == ofParent) {
        mode = GetOpenMode() ? GetOpenMode() : ofRead;
    }
    const char* docPath = GetDocPath();
    if (!docPath) {
        return false;
    }
    int flags = O_CLOEXEC;
    // ofReadWrite is compared as a whole because it combines bits; a plain test would also accept
    // a mode with only one of them.
    if ((mode & ofReadWrite) == ofReadWrite) {
        flags |= O_RDWR;
    } else if (mode & ofWrite) {
        flags |= O_WRONLY;
    } else {
        flags |= O_RDONLY;
    }
    // Writing creates a missing file unless ofNoCreate forbids it. With ofNoReplace added, O_EXCL
    // makes the opening fail if the file already exists.
    if ((mode & ofWrite) && !(mode & ofNoCreate)) {
        flags |= O_CREAT;
    }
    if ((mode & ofWrite) && (mode & ofNoReplace)) {
        flags |= O_EXCL;
    }
    if (mode & ofTruncate) {
        flags |= O_TRUNC;
    }
    if (mode & ofAppend) {
        flags |= O_APPEND;
    }
    // The process umask may narrow these permissions, and O_CLOEXEC keeps the descriptor out of
    // programs started later.
    Fd = ::open(docPath, flags, 0644);
    if (Fd < 0) {
        return false;
    }
    // Stored only after success, so a failed opening leaves the earlier mode in place.
    SetOpenMode(mode);
    return true;
}

bool TFileDocument::Close() {
    // Children are closed first; if one refuses, the file stays open and the mode unchanged.
    if (!TDocument::Close()) {
        return false;
    }
    if (Fd >= 0) {
        ::close(Fd);
        Fd = -1;
    }
    SetOpenMode(0);
    return true;
}

bool TFileDocument::Commit(bool force) {
    // Writes nothing to the file itself. The dirty flag is cleared only once children and views
    // have agreed, so a failed commit leaves the document marked as changed.
    if (!TDocument::Commit(force)) {
        return false;
    }
    SetDirty(false);
    return true;
}

bool TFileDocument::Revert(bool clear) {
    if (!TDocument::Revert(clear)) {
        return false;
    }
    SetDirty(false);
    return true;
}

bool TFileDocument::IsOpen() { return Fd >= 0 || TDocument::IsOpen(); }

namespace {
// Entry 0 belongs to CreateTime, and the order must follow the property numbers from there.
const char* const kFilePropertyNames[] = {"CreateTime", "ModifyTime", "AccessTime", "StorageSize", "FileHandle"};
} // namespace

int TFileDocument::FindProperty(const char* name) {
    if (!name) {
        return 0;
    }
    // Looks through the file's own names first and leaves the others to the base class.
    for (int i = CreateTime; i < NextProperty; ++i) {
        if (std::strcmp(kFilePropertyNames[i - CreateTime], name) == 0) {
            return i;
        }
    }
    return TDocument::FindProperty(name);
}

int TFileDocument::PropertyFlags(int index) {
    if (index >= CreateTime && index < NextProperty) {
        return index == FileHandle ? pfGetBinary | pfHidden : pfGetBinary | pfGetText;
    }
    return TDocument::PropertyFlags(index);
}

const char* TFileDocument::PropertyName(int index) {
    if (index >= CreateTime && index < NextProperty) {
        return kFilePropertyNames[index - CreateTime];
    }
    return TDocument::PropertyName(index);
}

int TFileDocument::GetProperty(int index, void* dest, int textLen) {
    if (index < CreateTime || index >= NextProperty) {
        return TDocument::GetProperty(index, dest, textLen);
    }
    if (index == FileHandle) {
        // The descriptor has no text form, so a request for text yields 0.
        if (textLen > 0) {
            return 0;
        }
        if (dest) {
            std::memcpy(dest, &Fd, sizeof Fd);
        }
        return sizeof Fd;
    }
    struct stat st {};
    const char* path = GetDocPath();
    // An open descriptor is asked first, as the path may by now lead to another file. The path
    // serves a closed document, or one whose fstat fails.
    const bool known = (Fd >= 0 && ::fstat(Fd, &st) == 0) || (path && ::stat(path, &st) == 0);
    if (!known) {
        return 0;
    }
    if (index == StorageSize) {
        // The binary form is an unsigned long, so dest needs sizeof(unsigned long) bytes and not
        // just an int.
        const auto size = static_cast<unsigned long>(st.st_size);
        if (textLen > 0) {
            return CopyTextProperty(std::to_string(size), dest, textLen);
        }
        if (dest) {
            std::memcpy(dest, &size, sizeof size);
        }
        return sizeof size;
    }
    // Creation time is not kept by POSIX files: the status change time stands in.
    const struct timespec& when = index == CreateTime ? st.st_ctim : index == ModifyTime ? st.st_mtim : st.st_atim;
    const FILETIME ft = win::FileTimeFromTimespec(when);
    if (textLen > 0) {
        // The text is in UTC, since no conversion to local time takes place; with a four-digit
        // year it has 19 characters.
        SYSTEMTIME sys;
        FileTimeToSystemTime(&ft, &sys);
        char text[64];
        std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", sys.wYear, sys.wMonth, sys.wDay,
                      sys.wHour, sys.wMinute, sys.wSecond);
        return CopyTextProperty(text, dest, textLen);
    }
    if (dest) {
        std::memcpy(dest, &ft, sizeof ft);
    }
    return sizeof ft;
}

// ---------------------------------------------------------------------------
// TView

TView::TView(TDocument& doc) : Doc(&doc), ViewId(NextViewId()) { doc.AttachView(*this); }

TView::~TView() {
    TDocument* doc = Doc;
    if (!doc) {
        return; // the document is being deleted and let this view go
    }
    // Detaching comes first so that GetViewList below shows whether any other view remains.
    doc->DetachView(*this);
    Doc = nullptr;
    TDocTemplate* tpl = doc->GetTemplate();
    // The last view takes its document with it if the template has dtAutoDelete. The document's
    // view list is empty by then, so deleting it does not come back to this view.
    if (!doc->GetViewList() && tpl && tpl->IsFlagSet(dtAutoDelete)) {
        // GetDocManager would throw without a manager, and an exception leaving a destructor ends
        // the program.
        if (doc->HasDocManager()) {
            doc->GetDocManager().PostEvent(dnClose, *doc);
        }
        doc->Close();
        delete doc;
    }
}

void TView::SetViewMenu(TMenuDescr* menu) { ViewMenu.reset(menu); }

bool TView::SetDocTitle(const char*, int) { return false; }

namespace {
const char* const kViewPropertyNames[] = {"ViewClass", "ViewName"};
} // namespace

int TView::FindProperty(const char* name) {
    for (int i = ViewClass; i < NextProperty; ++i) {
        if (name && std::strcmp(kViewPropertyNames[i - 1], name) == 0) {
            return i;
        }
    }
    return 0;
}

int TView::PropertyFlags(int index) { return index > PrevProperty && index < NextProperty ? pfGetText | pfConstant : 0; }

const char* TView::PropertyName(int index) {
    return index > PrevProperty && index < NextProperty ? kViewPropertyNames[index - 1] : nullptr;
}

// Both properties exist as text only, so a textLen of 0 copies nothing and returns 0.
int TView::GetProperty(int index, void* dest, int textLen) {
    std::string text;
    if (index == ViewClass) {
        text = typeid(*this).name();
    } else if (index == ViewName) {
        text = GetViewName();
    } else {
        return 0;
    }
    return CopyPropertyText(text, dest, textLen);
}

// ---------------------------------------------------------------------------
// TWindowView

const TResponseTable<TWindowView> TWindowView::ResponseTable{
    {&TWindow::ResponseTable}, {OnViewNotify(vnIsWindow, &TWindowView::VnIsWindow)}};

// Takes its module from the document's template, so the template must be set before the view is
// constructed; CreateDoc keeps to that order.
TWindowView::TWindowView(TDocument& doc, TWindow* parent)
    : TWindow(parent, nullptr, doc.GetTemplate() ? doc.GetTemplate()->GetModule() : nullptr), TView(doc) {}

TWindowView::~TWindowView() = default;

bool TWindowView::SetDocTitle(const char* docName, int index) {
    // The title is shown by the direct parent, if that is a frame; otherwise the result is false.
    if (auto* frame = dynamic_cast<TFrameWindow*>(GetParentO())) {
        return frame->SetDocTitle(docName, index);
    }
    return false;
}

bool TWindowView::CanClose() {
    if (!TWindow::CanClose()) {
        return false;
    }
    const TDocument& doc = GetDocument();
    // Only the sole remaining view asks the document. While others stay open, closing this one
    // loses nothing, so the user is not questioned.
    const bool lastView = doc.GetViewList() == this && !doc.NextView(this);
    return !lastView || GetDocument().CanClose();
}

// Lets a document find the view that belongs to a window handle by sending vnIsWindow through
// QueryViews.
bool TWindowView::VnIsWindow(LPARAM hwnd) { return reinterpret_cast<HWND>(hwnd) == GetHandle(); }

// ---------------------------------------------------------------------------
// TDocTemplate

TDocTemplate::TDocTemplate(const char* description, const char* filter, const char* directory,
                           const char* defaultExt, long flags, TModule* module)
    : Description(description ? description : ""), Filter(filter ? filter : ""),
      Directory(directory ? directory : ""), DefaultExt(defaultExt ? defaultExt : ""), Flags(flags),
      Module(module) {}

TDocTemplate::~TDocTemplate() {
    if (DocManager) {
        DocManager->DeleteTemplate(*this);
    }
}

// ---------------------------------------------------------------------------
// TDocManager

TDocManager::TDocManager(int mode, TApplication* app) : Mode(mode), Application(app) {}

TDocManager::~TDocManager() {
    // Deleting a document removes it from Docs, so the loop advances. The result of Close is
    // ignored and the user is not asked; any question must come earlier, through CanClose.
    while (!Docs.empty()) {
        TDocument* doc = Docs.back();
        doc->Close();
        delete doc;
    }
    for (TDocTemplate* tpl : Templates) {
        // Templates are not owned and may outlive the manager. Clearing the pointer keeps their
        // destructors from calling back into it.
        tpl->DocManager = nullptr;
    }
}

void TDocManager::AttachTemplate(TDocTemplate& tpl) {
    // Attaching twice has no effect. The order of attachment matters, because MatchTemplate
    // returns the first template that fits.
    if (std::find(Templates.begin(), Templates.end(), &tpl) == Templates.end()) {
        Templates.push_back(&tpl);
        tpl.DocManager = this;
    }
}

// Takes the template off the list without destroying it, which lets the template's own destructor
// call this.
void TDocManager::DeleteTemplate(TDocTemplate& tpl) {
    Templates.erase(std::remove(Templates.begin(), Templates.end(), &tpl), Templates.end());
    if (tpl.DocManager == this) {
        tpl.DocManager = nullptr;
    }
}

TDocTemplate* TDocManager::GetNextTemplate(const TDocTemplate* tpl) const {
    if (!tpl) {
        return Templates.empty() ? nullptr : Templates.front();
    }
    auto it = std::find(Templates.begin(), Templates.end(), tpl);
    if (it == Templates.end() || ++it == Templates.end()) {
        return nullptr;
    }
    return *it;
}

TDocTemplate* TDocManager::MatchTemplate(const char* path) {
    for (TDocTemplate* tpl : Templates) {
        if (MatchesFileFilter(path, tpl->GetFileFilter())) {
            return tpl;
        }
    }
    return nullptr;
}

void TDocManager::AddDoc(TDocument& doc) {
    if (std::find(Docs.begin(), Docs.end(), &doc) == Docs.end()) {
        Docs.push_back(&doc);
    }
    doc.DocManager = this;
}

void TDocManager::RemoveDoc(TDocument& doc) {
    Docs.erase(std::remove(Docs.begin(), Docs.end(), &doc), Docs.end());
    if (doc.DocManager == this) {
        doc.DocManager = nullptr;
    }
}

// Hands a top-level document back alive: the event goes out and the manager forgets it, while
// CloseDoc would also delete it. Children and documents of another manager are ignored.
void TDocManager::ReleaseDoc(TDocument& doc) {
    if (doc.DocManager != this || doc.GetParentDoc()) {
        return;
    }
    PostEvent(dnClose, doc);
    RemoveDoc(doc);
}

// Returns null, with the half-made document deleted, if opening or creating the view fails.
TDocument* TDocManager::CreateDoc(TDocTemplate* tpl, const char* path, TDocument* parent, long flags) {
    if (!tpl) {
        return nullptr;
    }
    TDocument* doc = tpl->ConstructDoc(parent);
    if (!doc) {
        return nullptr;
    }
    // The TDocument constructor may already have joined the manager of the current application;
    // this moves the document here.
    if (!parent && doc->DocManager != this) {
        doc->SetDocManager(*this);
    }
    // Set before the view is made: CreateView falls back on it, and a TWindowView reads its module
    // from it.
    doc->SetTemplate(tpl);
    // With dtNewDoc the path is ignored and nothing is opened.
    if (!(flags & dtNewDoc) && path) {
        doc->SetDocPath(path);
        if (tpl->IsFlagSet(dtAutoOpen) && !doc->Open(ofRead, path)) {
            delete doc;
            return nullptr;
        }
    }
    PostEvent(dnCreate, *doc);
    if (!tpl->IsFlagSet(dtNoAutoView) && !CreateView(*doc)) {
        delete doc;
        return nullptr;
    }
    return doc;
}

TView* TDocManager::CreateView(TDocument& doc, TDocTemplate* tpl) {
    if (!tpl) {
        tpl = doc.GetTemplate();
    }
    if (!tpl) {
        return nullptr;
    }
    return doc.InitView(tpl->ConstructView(doc));
}

// Once this returns true the document is gone and the reference must not be used. The event is
// sent before the deletion, while the document still exists.
bool TDocManager::CloseDoc(TDocument& doc) {
    if (!doc.CanClose()) {
        return false;
    }
    doc.Close();
    PostEvent(dnClose, doc);
    delete &doc;
    return true;
}

TDocument* TDocManager::FindDocument(const char* path) const {
    if (!path) {
        return nullptr;
    }
    for (TDocument* doc : Docs) {
        // Compares byte for byte, so another spelling of the same file, in case or with a relative
        // path, is not found. Child documents are not searched.
        if (doc->GetDocPath() && std::strcmp(doc->GetDocPath(), path) == 0) {
            return doc;
        }
    }
    return nullptr;
}

bool TDocManager::FlushDoc(TDocument& doc) {
    // Each answer returns, so the question appears at most once, and not at all for an unchanged
    // document.
    while (doc.IsDirty()) {
        const std::string caption = DocumentCaption(doc);
        const int answer = ::MessageBox(::GetFocus(),
                                        "The document has been changed.\n\nDo you want to save the changes?",
                                        caption.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION);
        switch (answer) {
        case IDYES:
            if (!doc.Commit()) {
                return false;
            }
            return true;
        // No discards the changes through Revert, and closing goes on only if that succeeds.
        // Cancel, like a box that could not be shown, keeps the document open.
        case IDNO: return doc.Revert(true);
        default: return false;
        }
    }
    return true;
}

TDocument* TDocManager::GetCurrentDoc() const {
    // Each step may come up empty: no application, a main window that is not an MDI frame, no
    // active child, or a client that is not a view. The result is then null.
    auto* frame = Application ? dynamic_cast<TMDIFrame*>(Application->GetMainWindow()) : nullptr;
    TMDIClient* client = frame ? frame->GetClientWindow() : nullptr;
    TMDIChild* child = client ? client->GetActiveMDIChild() : nullptr;
    auto* view = child ? dynamic_cast<TView*>(child->GetClientWindow()) : nullptr;
    return view && view->HasDocument() ? &view->GetDocument() : nullptr;
}

UINT TDocManager::PostDocError(TDocument& doc, UINT sid, UINT choice) {
    const std::string text = Application ? Application->LoadString(sid) : std::string();
    const std::string caption = DocumentCaption(doc);
    // Anything beyond a plain OK box offers a choice and gets the question icon. The button
    // pressed is the result.
    if (choice != MB_OK) {
        choice |= MB_ICONQUESTION;
    }
    TFrameWindow* main = Application ? Application->GetMainWindow() : nullptr;
    return static_cast<UINT>(::MessageBox(main ? main->GetHandle() : nullptr, text.c_str(), caption.c_str(), choice));
}

void TDocManager::PostEvent(int id, TDocument&) { (void)id; }

void TDocManager::PostEvent(int id, TView& view) {
    if (!Application) {
        return;
    }
    // Only creation and closing reach the application; other ids are dropped, as are all events
    // when there is no application.
    if (id == dnCreate) {
        Application->EvNewView(view);
    } else if (id == dnClose) {
        Application->EvCloseView(view);
    }
}

} // namespace OWL

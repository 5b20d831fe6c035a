#pragma once

// The document/view core: TDocument and TFileDocument, TView and
// TWindowView, TDocTemplate (with TDocTemplateT) and TDocManager.
//
// A document keeps its views in creation order and tells them about
// changes with NotifyViews(event, item): each view's response table maps
// the event number to a handler bool VnXxx(LPARAM item) (OnViewNotify).
// The document manager keeps the templates in the order they were
// attached and the open documents; it makes documents and views from a
// template and announces new views to the application, which hosts their
// windows.

#include "platform/owl/EventHandler.h"
#include "platform/owl/Menu.h"
#include "platform/owl/Window.h"
#include "platform/win/FileTime.h"
#include "platform/win/MessageBox.h"
#include "shared/Export.h"

#include <memory>
#include <string>
#include <vector>

namespace OWL {

class TApplication;
class TDocManager;
class TDocTemplate;
class TDocument;
class TFrameWindow;
class TView;

// Standard view notifications; the system's own start at vnCustomBase.
enum {
    vnViewOpened = 1,
    vnViewClosed = 2,
    vnDocOpened = 3,
    vnDocClosed = 4,
    vnCommit = 5,
    vnRevert = 6,
    vnIsDirty = 7,
    vnIsWindow = 8,
    vnCustomBase = 100,
};

// Document open modes.
enum {
    ofParent = 0,
    ofRead = 0x0001,
    ofWrite = 0x0002,
    ofReadWrite = ofRead | ofWrite,
    ofAtEnd = 0x0004,
    ofAppend = 0x0008,
    ofTruncate = 0x0010,
    ofNoCreate = 0x0020,
    ofNoReplace = 0x0040,
    ofBinary = 0x0080,
};

// Property flags.
enum {
    pfGetText = 1,
    pfGetBinary = 2,
    pfConstant = 4,
    pfSettable = 8,
    pfUnknown = 16,
    pfHidden = 32,
    pfUserDef = 128,
};

// Template flags.
constexpr long dtReadOnly = 0x00000001L;
constexpr long dtOverwritePrompt = 0x00000002L;
constexpr long dtHideReadOnly = 0x00000004L;
constexpr long dtPathMustExist = 0x00000800L;
constexpr long dtFileMustExist = 0x00001000L;
constexpr long dtCreatePrompt = 0x00002000L;
constexpr long dtNoReadOnly = 0x00008000L;
constexpr long dtForbidNew = 0x00100000L;
constexpr long dtRegisterExt = 0x00200000L;
constexpr long dtSingleUse = 0x00400000L;
constexpr long dtHidden = 0x02000000L;
constexpr long dtUpdateDir = 0x04000000L;
constexpr long dtAutoOpen = 0x08000000L;
constexpr long dtSingleView = 0x10000000L;
constexpr long dtNoAutoView = 0x20000000L;
constexpr long dtAutoDelete = 0x40000000L;
constexpr long dtNewDoc = static_cast<long>(0x80000000UL);

// Document manager events.
enum { dnCreate = 0, dnClose = 1, dnRename = 2 };

// True when the file name of `path` matches one of the ';'-separated
// patterns of `filter` ('*' and '?' wildcards, case ignored).
CLY_EXPORT bool MatchesFileFilter(const char* path, const char* filter);

class CLY_EXPORT TDocument {
public:
    enum {
        PrevProperty = 0,
        DocumentClass,
        TemplateName,
        ViewCount,
        StoragePath,
        DocTitle,
        NextProperty,
    };

    // A child document of `parent`, or a top-level document that joins the
    // document manager of the current application (when there is one).
    explicit TDocument(TDocument* parent = nullptr);
    virtual ~TDocument();
    TDocument(const TDocument&) = delete;
    TDocument& operator=(const TDocument&) = delete;

    virtual bool Open(int mode, const char* path = nullptr);
    virtual bool Close();
    // Commits the child documents and tells the views (vnCommit).
    virtual bool Commit(bool force = false);
    // Reverts the child documents and tells the views (vnRevert).
    virtual bool Revert(bool clear = false);
    virtual bool IsOpen();
    virtual bool IsDirty();
    void SetDirty(bool dirty = true) { Dirty = dirty; }
    // The document's own dirty flag (IsDirty also asks children and views).
    bool GetDirtyFlag() const { return Dirty; }
    // Children first; then, when dirty, the document manager asks the user
    // whether to save (FlushDoc).
    virtual bool CanClose();

    bool HasDocManager() const { return DocManager != nullptr; }
    // The document manager (a logic error when the document has none).
    TDocManager& GetDocManager() const;
    void SetDocManager(TDocManager& manager);
    TDocument* GetParentDoc() const { return ParentDoc; }
    const std::vector<TDocument*>& GetChildDocs() const { return ChildDocs; }
    TDocTemplate* GetTemplate() const { return Template; }
    bool SetTemplate(TDocTemplate* tpl);

    const char* GetDocPath() const { return DocPath.empty() ? nullptr : DocPath.c_str(); }
    virtual bool SetDocPath(const char* path);
    const char* GetTitle() const { return Title.c_str(); }
    // Sets the title and the captions of the views' frames.
    virtual void SetTitle(const char* title);
    int GetOpenMode() const { return OpenMode; }
    void SetOpenMode(int mode) { OpenMode = mode; }

    // Views in creation order.
    TView* GetViewList() const { return Views.empty() ? nullptr : Views.front(); }
    TView* NextView(const TView* view) const;
    int GetViewCount() const { return static_cast<int>(Views.size()); }
    // Sends the event to every view but `exclude`; false when a view
    // answered false.
    bool NotifyViews(int event, LPARAM item = 0, TView* exclude = nullptr);
    // The first view that answers the event with true.
    TView* QueryViews(int event, LPARAM item = 0, TView* exclude = nullptr);
    // Registers a freshly made view (false and the view deleted when it is not usable).
    TView* InitView(TView* view);

    // Properties.
    virtual int PropertyCount() { return NextProperty - 1; }
    virtual int FindProperty(const char* name);
    virtual int PropertyFlags(int index);
    virtual const char* PropertyName(int index);
    // Text properties are copied into `dest` when `textLen` > 0 (with a
    // terminating zero); binary ones when `textLen` is 0. Returns the size
    // copied, 0 when the property does not exist or cannot be read that way.
    virtual int GetProperty(int index, void* dest, int textLen = 0);
    virtual bool SetProperty(int index, const void* src);

protected:
    // A text property into `dest` as GetProperty does.
    static int CopyTextProperty(const std::string& text, void* dest, int textLen);
    // Makes the views' frames show the title.
    void ReindexFrames();

private:
    friend class TView;
    friend class TDocManager;
    void AttachView(TView& view);
    void DetachView(TView& view);

    TDocManager* DocManager = nullptr;
    TDocument* ParentDoc;
    std::vector<TDocument*> ChildDocs;
    TDocTemplate* Template = nullptr;
    std::vector<TView*> Views;
    std::string DocPath;
    std::string Title;
    int OpenMode = 0;
    bool Dirty = false;
};

// A document stored in one file. Open opens the file (the path given or
// the document's path) in the document's mode; Close closes it.
class CLY_EXPORT TFileDocument : public TDocument {
public:
    enum {
        PrevProperty = TDocument::NextProperty - 1,
        CreateTime,
        ModifyTime,
        AccessTime,
        StorageSize,
        FileHandle,
        NextProperty,
    };

    explicit TFileDocument(TDocument* parent = nullptr);
    ~TFileDocument() override;

    bool Open(int mode, const char* path = nullptr) override;
    bool Close() override;
    bool Commit(bool force = false) override;
    bool Revert(bool clear = false) override;
    bool IsOpen() override;

    int PropertyCount() override { return NextProperty - 1; }
    int FindProperty(const char* name) override;
    int PropertyFlags(int index) override;
    const char* PropertyName(int index) override;
    int GetProperty(int index, void* dest, int textLen = 0) override;

    // The open file's descriptor, -1 when closed.
    int GetFileHandle() const { return Fd; }

private:
    int Fd = -1;
};

class CLY_EXPORT TView : virtual public TEventHandler {
public:
    enum {
        PrevProperty = 0,
        ViewClass,
        ViewName,
        NextProperty,
    };

    explicit TView(TDocument& doc);
    // Leaves the document; the last view of a document whose template has
    // dtAutoDelete closes and deletes the document.
    ~TView() override;
    TView(const TView&) = delete;
    TView& operator=(const TView&) = delete;

    TDocument& GetDocument() const { return *Doc; }
    // False once the document has let the view go: while a document is
    // deleted it deletes its views, which must then leave it alone.
    bool HasDocument() const { return Doc != nullptr; }
    unsigned GetViewId() const { return ViewId; }
    TMenuDescr* GetViewMenu() const { return ViewMenu.get(); }
    // Takes ownership of the menu descriptor.
    void SetViewMenu(TMenuDescr* menu);
    bool IsOK() const { return Ok; }

    virtual const char* GetViewName() = 0;
    virtual TWindow* GetWindow() { return nullptr; }
    virtual bool SetDocTitle(const char* docName, int index);
    virtual bool CanClose() { return true; }

    virtual int PropertyCount() { return NextProperty - 1; }
    virtual int FindProperty(const char* name);
    virtual int PropertyFlags(int index);
    virtual const char* PropertyName(int index);
    virtual int GetProperty(int index, void* dest, int textLen = 0);

protected:
    void NotOK() { Ok = false; }

private:
    friend class TDocument;
    TDocument* Doc;
    unsigned ViewId;
    std::unique_ptr<TMenuDescr> ViewMenu;
    bool Ok = true;
};

// A view that is a window. Its parent is normally the MDI child that hosts
// it; the frame's caption follows the document title.
class CLY_EXPORT TWindowView : public TWindow, public TView {
public:
    explicit TWindowView(TDocument& doc, TWindow* parent = nullptr);
    ~TWindowView() override;

    static const TResponseTable<TWindowView> ResponseTable;
    const TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    static const char* StaticName() { return "Window View"; }
    const char* GetViewName() override { return StaticName(); }
    TWindow* GetWindow() override { return this; }
    bool SetDocTitle(const char* docName, int index) override;
    // The window's answer, and the document's when this is its last view.
    bool CanClose() override;

    bool VnIsWindow(LPARAM hwnd);
};

class CLY_EXPORT TDocTemplate {
public:
    TDocTemplate(const char* description, const char* filter, const char* directory,
                 const char* defaultExt, long flags, TModule* module = nullptr);
    virtual ~TDocTemplate();
    TDocTemplate(const TDocTemplate&) = delete;
    TDocTemplate& operator=(const TDocTemplate&) = delete;

    virtual TDocument* ConstructDoc(TDocument* parent = nullptr) = 0;
    virtual TView* ConstructView(TDocument& doc) = 0;
    virtual TDocument* IsMyKindOfDoc(TDocument& doc) = 0;
    virtual TView* IsMyKindOfView(TView& view) = 0;
    virtual const char* GetViewName() = 0;

    const char* GetDescription() const { return Description.c_str(); }
    const char* GetFileFilter() const { return Filter.c_str(); }
    void SetFileFilter(const char* filter) { Filter = filter ? filter : ""; }
    const char* GetDirectory() const { return Directory.c_str(); }
    void SetDirectory(const char* directory) { Directory = directory ? directory : ""; }
    const char* GetDefaultExt() const { return DefaultExt.c_str(); }
    void SetDefaultExt(const char* ext) { DefaultExt = ext ? ext : ""; }
    long GetFlags() const { return Flags; }
    bool IsFlagSet(long flag) const { return (Flags & flag) != 0; }
    void SetFlag(long flag) { Flags |= flag; }
    void ClearFlag(long flag) { Flags &= ~flag; }
    bool IsVisible() const { return !IsFlagSet(dtHidden); }
    TModule* GetModule() const { return Module; }
    TDocManager* GetDocManager() const { return DocManager; }

private:
    friend class TDocManager;
    std::string Description;
    std::string Filter;
    std::string Directory;
    std::string DefaultExt;
    long Flags;
    TModule* Module;
    TDocManager* DocManager = nullptr;
};

// The template of document class D with view class V. V needs a
// constructor V(D&) and a static StaticName().
template <class D, class V>
class TDocTemplateT : public TDocTemplate {
public:
    using TDocTemplate::TDocTemplate;

    TDocument* ConstructDoc(TDocument* parent = nullptr) override { return new D(parent); }
    TView* ConstructView(TDocument& doc) override { return new V(static_cast<D&>(doc)); }
    TDocument* IsMyKindOfDoc(TDocument& doc) override { return dynamic_cast<D*>(&doc); }
    TView* IsMyKindOfView(TView& view) override { return dynamic_cast<V*>(&view); }
    const char* GetViewName() override { return V::StaticName(); }
};

class CLY_EXPORT TDocManager : virtual public TEventHandler {
public:
    explicit TDocManager(int mode = 0, TApplication* app = nullptr);
    // Deletes the open documents (and so their views).
    ~TDocManager() override;
    TDocManager(const TDocManager&) = delete;
    TDocManager& operator=(const TDocManager&) = delete;

    TApplication* GetApplication() const { return Application; }
    void SetApplication(TApplication* app) { Application = app; }
    int GetMode() const { return Mode; }

    // Templates, in the order they were attached. The manager does not own them.
    void AttachTemplate(TDocTemplate& tpl);
    void DeleteTemplate(TDocTemplate& tpl);
    TDocTemplate* GetNextTemplate(const TDocTemplate* tpl) const;
    const std::vector<TDocTemplate*>& GetTemplates() const { return Templates; }
    // The first template whose file filter matches the path's file name.
    virtual TDocTemplate* MatchTemplate(const char* path);

    // Makes a document of the template: without dtNewDoc in `flags` it gets
    // the path and, with dtAutoOpen on the template, is opened (a document
    // that fails to open is deleted and null returned). Unless the template
    // has dtNoAutoView a view is made too.
    virtual TDocument* CreateDoc(TDocTemplate* tpl, const char* path, TDocument* parent = nullptr,
                                 long flags = 0);
    // A new view of the document from `tpl` (the document's template when null).
    virtual TView* CreateView(TDocument& doc, TDocTemplate* tpl = nullptr);
    // Closes and deletes the document and its views; false when it may not close.
    virtual bool CloseDoc(TDocument& doc);

    const std::vector<TDocument*>& GetDocList() const { return Docs; }
    TDocument* FindDocument(const char* path) const;
    // Asks whether to save a changed document: Yes commits, No reverts,
    // Cancel keeps it open (false).
    virtual bool FlushDoc(TDocument& doc);
    // The document of the view that has the focus: the view in the active
    // MDI child of the application's main window; null when there is none.
    virtual TDocument* GetCurrentDoc() const;
    // Reports string `sid` of the application's string table about the
    // document in a message box on the main window, captioned with the
    // document's title (without one, the caption of the frame of its first
    // view, else "Untitled"); a question box when
    // `choice` offers more than OK. Returns the button chosen.
    virtual UINT PostDocError(TDocument& doc, UINT sid, UINT choice = MB_OK);
    virtual void PostEvent(int id, TDocument& doc);
    virtual void PostEvent(int id, TView& view);
    // Hands a document over to another owner: the manager no longer lists,
    // closes or deletes it (dnClose tells the application it is gone).
    void ReleaseDoc(TDocument& doc);

private:
    friend class TDocument;
    void AddDoc(TDocument& doc);
    void RemoveDoc(TDocument& doc);

    int Mode;
    TApplication* Application;
    std::vector<TDocTemplate*> Templates;
    std::vector<TDocument*> Docs;
};

} // namespace OWL

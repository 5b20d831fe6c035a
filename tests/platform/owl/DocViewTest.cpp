// The document/view core and the MDI child that hosts a view.

#include "TestSupport.h"

#include "platform/owl/Application.h"
#include "platform/owl/DocView.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QShortcut>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace OWL;

namespace {

// Drives documents and views from end to end: a template attached to the document manager creates
// a document, its view and the MDI child around them, and the tests read the outcome from
// captions, menus, message boxes and the Qt widgets. PictureDocument counts its saves and reverts
// and PictureView records the notifications it gets, so a test can tell which path a call took.
// The fixture builds a new application, frame and manager for each test. Deletions and other
// queued work take effect in owltest::Drain, so checks on closed windows come after it.
constexpr int kTitleChanged = 110;

// A file document that counts how often it is saved or reverted, which tells a test how the answer
// to a save question was carried out.
class PictureDocument : public TFileDocument {
public:
    explicit PictureDocument(TDocument* parent = nullptr) : TFileDocument(parent) {}
    // The views are notified last, because PictureView::VnTitleChanged reads the title back from
    // the document. Notified before SetTitle, it would build its caption from the old one. The
    // document is left dirty, so a later close asks about saving.
    void SetPictureTitle(const char* title) {
        SetDirty(true);
        SetTitle(title);
        NotifyViews(kTitleChanged, 7);
    }
    // The count goes up before the base class runs, so a commit that fails is counted as well.
    bool Commit(bool force) override {
        ++Commits;
        return TFileDocument::Commit(force);
    }
    bool Revert(bool clear) override {
        ++Reverts;
        return TFileDocument::Revert(clear);
    }
    int Commits = 0;
    int Reverts = 0;
};

class PictureView : public TWindowView {
public:
    explicit PictureView(PictureDocument& doc, TWindow* parent = nullptr) : TWindowView(doc, parent) {}
    static const TResponseTable<PictureView> ResponseTable;
    // Returns this class's own table. Without the override the lookup would start at the base
    // class's table and never reach VnTitleChanged.
    const TResponseTableBase& GetResponseTable() const override { return ResponseTable; }
    static const char* StaticName() { return "Picture View"; }
    const char* GetViewName() override { return StaticName(); }
    // The notification carries only a number, which is recorded even when the view has no parent;
    // the title itself is fetched from the document. The result true comes back to the caller of
    // NotifyViews.
    bool VnTitleChanged(LPARAM item) {
        Items.push_back(static_cast<int>(item));
        if (auto* frame = GetParentO()) {
            frame->SetCaption(("Picture " + std::string(GetDocument().GetTitle())).c_str());
        }
        return true;
    }
    std::vector<int> Items;
};

// The first list chains to the base class's table, which handles whatever is not listed here; the
// second holds this class's own entries.
const TResponseTable<PictureView> PictureView::ResponseTable{
    {&TWindowView::ResponseTable}, {OnViewNotify(kTitleChanged, &PictureView::VnTitleChanged)}};

using PictureTemplate = TDocTemplateT<PictureDocument, PictureView>;

// The menus of a small program: the frame's (File, Window, Help) and a view's (Options).
TModule& MenuModule() {
    using win::MenuItemTemplate;
    // Built on the first call and kept until the program ends, so the module pointers given to
    // windows and menu descriptors stay valid from one test to the next.
    static TModule module("MENUS", [](win::ResourceModule& r) {
        r.AddMenu(100, {{MenuItemTemplate::Popup("&File", {MenuItemTemplate::Item("E&xit", 24310)}),
                         MenuItemTemplate::Popup("&Window", {MenuItemTemplate::Item("&Cascade", 24361)}),
                         MenuItemTemplate::Popup("&Help", {MenuItemTemplate::Item("&About", 24380)})}});
        // Menu 500 and accelerator table 500 are separate resources under one number. Both lead to
        // command 501, one through the Restore item and the other through Ctrl+R.
        r.AddMenu(500, {{MenuItemTemplate::Popup("&Options", {MenuItemTemplate::Item("&Restore", 501)})}});
        r.AddAccelerators(500, {{FVIRTKEY | FCONTROL, 'R', 501}});
    });
    return module;
}

// Reads the titles from the Qt menu bar, in the order shown there, so the merged result is tested
// and not the menu descriptors. The frame must already be created and its widget must be a
// QMainWindow.
QStringList MenuTitles(TFrameWindow& frame) {
    QStringList titles;
    for (QAction* action : qobject_cast<QMainWindow*>(frame.GetWidget())->menuBar()->actions()) {
        titles << action->text();
    }
    return titles;
}

// An application with an MDI frame, as the main program has.
class DocViewTest : public ::testing::Test {
protected:
    // The frame becomes the main window and gets its size before Create, since Attr describes the
    // window that is about to be made. If the assertion at the end fails, GoogleTest skips the
    // test body.
    void SetUp() override {
        app_ = std::make_unique<TApplication>("DocViewTest");
        frame_ = new TMDIFrame("Calyra", 0);
        app_->SetMainWindow(frame_);
        app_->SetDocManager(new TDocManager(0, app_.get()));
        frame_->Attr.W = 800;
        frame_->Attr.H = 600;
        ASSERT_TRUE(frame_->Create());
    }
    void TearDown() override {
        // Drain runs after the application is gone, so that deletions it left queued happen here
        // and not in the middle of the next test.
        app_.reset();
        owltest::Drain();
    }
    TDocManager& Manager() { return *app_->GetDocManager(); }
    // The widget of the MDI client is the QMdiArea itself, so tests can count and measure the
    // subwindows Qt holds.
    QMdiArea* Area() { return qobject_cast<QMdiArea*>(frame_->GetClientWindow()->GetWidget()); }

    std::unique_ptr<TApplication> app_;
    TMDIFrame* frame_ = nullptr;
};

// Templates are walked in the order they were attached: null asks for the first, and the last one
// is followed by null. A search for a path takes the first template that fits, so the catch-all
// filter is attached last.
TEST_F(DocViewTest, TemplatesKeepTheirOrderAndMatchByFilter) {
    PictureTemplate images("Images", "*.bmp;*.jpg", nullptr, "bmp", dtAutoDelete);
    PictureTemplate zoom("Zoom", "ZOOM", nullptr, nullptr, dtHidden);
    PictureTemplate all("Everything", "*.*", nullptr, nullptr, 0);
    Manager().AttachTemplate(images);
    Manager().AttachTemplate(zoom);
    Manager().AttachTemplate(all);
    EXPECT_EQ(Manager().GetNextTemplate(nullptr), &images);
    EXPECT_EQ(Manager().GetNextTemplate(&images), &zoom);
    EXPECT_EQ(Manager().GetNextTemplate(&all), nullptr);
    // Only the file name counts, and its case does not: FACE.JPG fits the second pattern of
    // "*.bmp;*.jpg". It would fit "*.*" too, but images comes earlier.
    EXPECT_EQ(Manager().MatchTemplate("/data/scans/FACE.JPG"), &images);
    // A filter without wildcards must equal the whole file name, here the part after the last
    // backslash. A hidden template is still found this way.
    EXPECT_EQ(Manager().MatchTemplate("C:\\Calyra\\zoom"), &zoom);
    EXPECT_EQ(Manager().MatchTemplate("notes.txt"), &all);
    EXPECT_FALSE(zoom.IsVisible());
    EXPECT_STREQ(images.GetViewName(), "Picture View");
    EXPECT_TRUE(MatchesFileFilter("a.TRC", "*.trc"));
    // A question mark stands for one character, so "EMG?.SWP" takes the 1 of EMG1 but not the 12
    // of EMG12.
    EXPECT_TRUE(MatchesFileFilter("EMG1.SWP", "EMG?.SWP"));
    EXPECT_FALSE(MatchesFileFilter("EMG12.SWP", "EMG?.SWP"));
}

TEST_F(DocViewTest, ANewViewIsHostedInAnMdiChildWhoseCaptionFollowsTheDocument) {
    PictureTemplate images("Images", "*.bmp", nullptr, "bmp", dtAutoDelete);
    Manager().AttachTemplate(images);
    // This one call makes the document, its first view and the MDI child that hosts the view. The
    // checks below follow that chain upwards from the document.
    TDocument* doc = Manager().CreateDoc(&images, nullptr, nullptr, dtNewDoc);
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<PictureView*>(doc->GetViewList());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsWindow());
    auto* child = dynamic_cast<TMDIChild*>(view->GetParentO());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(Area()->subWindowList().size(), 1);
    EXPECT_EQ(child->GetClientWindow(), view);

    // The notification sends item 7 to the view, which then sets its parent's caption to "Picture
    // " plus the new title.
    static_cast<PictureDocument*>(doc)->SetPictureTitle("Left profile");
    EXPECT_EQ(view->Items, std::vector<int>{7});
    EXPECT_STREQ(child->GetCaption(), "Picture Left profile");

    // A second view numbers the captions.
    TView* second = Manager().CreateView(*doc);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(doc->GetViewCount(), 2);
    // With two views the framework writes the caption itself, as title and view number, which
    // replaces the text PictureView had set.
    EXPECT_STREQ(child->GetCaption(), "Left profile:1");
    EXPECT_EQ(doc->NotifyViews(kTitleChanged, 8), true);
    // The second view holds only the 8, because it did not exist when 7 was sent.
    EXPECT_EQ(static_cast<PictureView*>(second)->Items, std::vector<int>{8});

    // Closing an MDI child deletes it and its view; the last view takes the document along.
    doc->SetDirty(false);
    // The document was marked unchanged just before, because SetPictureTitle had left it dirty and
    // closing could then bring up the save question.
    child->SendMessage(WM_CLOSE);
    owltest::Drain();
    EXPECT_EQ(doc->GetViewCount(), 1);
    auto* secondChild = dynamic_cast<TMDIChild*>(second->GetWindow()->GetParentO());
    ASSERT_NE(secondChild, nullptr);
    secondChild->SendMessage(WM_CLOSE);
    owltest::Drain();
    // From here on doc and second point to deleted objects, so only the manager and the MDI area
    // are asked.
    EXPECT_TRUE(Manager().GetDocList().empty());
    EXPECT_TRUE(Area()->subWindowList().isEmpty());
}

TEST_F(DocViewTest, AChildFrameSizedFromAClientSizeGivesItsViewThatSize) {
    PictureTemplate images("Images", "*.bmp", nullptr, "bmp", 0);
    Manager().AttachTemplate(images);
    TDocument* doc = Manager().CreateDoc(&images, nullptr, nullptr, dtNewDoc);
    ASSERT_NE(doc, nullptr);
    TWindow* view = doc->GetViewList()->GetWindow();
    TWindow* child = view->GetParentO();
    // Restoring a picture to its size: the frame's outer size for a 300 x 200 client area.
    RECT outer{0, 0, 300, 200};
    // Grows the rectangle in place by the borders and caption that the child's styles call for.
    // Its left and top need not stay at zero, so the width and height below are taken as
    // differences.
    ASSERT_TRUE(::AdjustWindowRectEx(&outer, child->Attr.Style, FALSE, child->Attr.ExStyle));
    EXPECT_GT(outer.bottom - outer.top, 200);
    child->SetWindowPos(nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                        SWP_NOZORDER | SWP_NOACTIVATE);
    // Holds only if the real frame is exactly as thick as AdjustWindowRectEx reckoned; any
    // difference would show up in the 300 x 200 of the view.
    EXPECT_EQ(view->GetClientRect(), TRect(0, 0, 300, 200));
    child->MoveWindow(15, 25, outer.right - outer.left, outer.bottom - outer.top);
    const TRect frameRect = child->GetWindowRect();
    TPoint corner(frameRect.left, frameRect.top);
    // GetWindowRect answers in screen coordinates, while MoveWindow placed the child relative to
    // the MDI client. The corner is converted back before it is compared with 15, 25.
    frame_->GetClientWindow()->ScreenToClient(corner);
    EXPECT_EQ(corner, TPoint(15, 25));
    // Maximised and shown normal again.
    child->ShowWindow(SW_SHOWMAXIMIZED);
    EXPECT_TRUE(child->IsZoomed());
    child->ShowWindow(SW_SHOWNORMAL);
    EXPECT_FALSE(child->IsZoomed());
}

// A picture view with a menu of its own and a handler for command 501, which a test can switch off
// through RestoreEnabled.
class RestoringView : public PictureView {
public:
    explicit RestoringView(PictureDocument& doc) : PictureView(doc) {
        // After the menu number come the counts of popups in each of six groups. The single popup
        // of menu 500 goes into the third group.
        SetViewMenu(new TMenuDescr(500, 0, 0, 1, 0, 0, 0, &MenuModule()));
    }
    static const TResponseTable<RestoringView> ResponseTable;
    const TResponseTableBase& GetResponseTable() const override { return ResponseTable; }
    void CmRestore() { ++Restores; }
    // Answers whether command 501 is available at the moment; the accelerator test relies on this
    // being asked before the command is sent.
    void CeRestore(TCommandEnabler& ce) { ce.Enable(RestoreEnabled); }
    int Restores = 0;
    bool RestoreEnabled = true;
};

// Chains to PictureView's table, which chains on to TWindowView's, so title notifications still
// work in this class.
const TResponseTable<RestoringView> RestoringView::ResponseTable{
    {&PictureView::ResponseTable},
    {OnCommand(501, &RestoringView::CmRestore), OnCommandEnable(501, &RestoringView::CeRestore)}};

TEST_F(DocViewTest, TheActiveViewsMenuJoinsTheFramesMenuInItsGroup) {
    frame_->SetModule(&MenuModule());
    // One popup each in the first, fifth and sixth group: File, Window and Help. The view's
    // Options popup belongs to the third, so once merged it stands between File and Window.
    frame_->SetMenuDescr(TMenuDescr(100, 1, 0, 0, 0, 1, 1, &MenuModule()));
    EXPECT_EQ(MenuTitles(*frame_), (QStringList{"&File", "&Window", "&Help"}));
    TDocTemplateT<PictureDocument, RestoringView> images("Images", "*.bmp", nullptr, "bmp", 0);
    Manager().AttachTemplate(images);
    TDocument* doc = Manager().CreateDoc(&images, nullptr, nullptr, dtNewDoc);
    ASSERT_NE(doc, nullptr);
    auto* view = static_cast<RestoringView*>(doc->GetViewList());
    auto* child = static_cast<TMDIChild*>(view->GetParentO());
    // Activates the child explicitly, so the test does not depend on whether creating it has
    // already made it the active one.
    frame_->GetClientWindow()->SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->GetHandle()));
    EXPECT_EQ(frame_->GetClientWindow()->GetActiveMDIChild(), child);
    EXPECT_EQ(MenuTitles(*frame_), (QStringList{"&File", "&Options", "&Window", "&Help"}));
    // A menu command reaches the active view first.
    frame_->SendMessage(WM_COMMAND, 501, 0);
    EXPECT_EQ(view->Restores, 1);
    // Accelerators of a window send its commands.
    child->SetModule(&MenuModule());
    // The number is looked up in the child's module, so SetModule has to come first.
    ASSERT_TRUE(child->LoadAcceleratorTable(500));
    // Emits the shortcut's signal directly, which needs neither keyboard focus nor a real key
    // press. The result says only that a Ctrl+R shortcut exists, not that the command was carried
    // out.
    auto pressCtrlR = [&] {
        bool fired = false;
        for (QShortcut* shortcut : child->GetWidget()->findChildren<QShortcut*>()) {
            if (shortcut->key() == QKeySequence(Qt::CTRL | Qt::Key_R)) {
                shortcut->activated();
                fired = true;
            }
        }
        return fired;
    };
    EXPECT_TRUE(pressCtrlR());
    EXPECT_EQ(view->Restores, 2);
    // ... but not while the command's enabler disables it, as a grayed menu
    // item's accelerator sends nothing.
    view->RestoreEnabled = false;
    // The shortcut is still there and fires, hence true; it is the command behind it that is held
    // back, so the count stays at 2.
    EXPECT_TRUE(pressCtrlR());
    EXPECT_EQ(view->Restores, 2);
}

TEST_F(DocViewTest, AChangedDocumentAsksBeforeClosing) {
    PictureTemplate images("Images", "*.bmp", nullptr, "bmp", 0);
    Manager().AttachTemplate(images);
    auto* doc = static_cast<PictureDocument*>(Manager().CreateDoc(&images, nullptr, nullptr, dtNewDoc));
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->CanClose());
    doc->SetPictureTitle("X-ray");
    EXPECT_TRUE(doc->IsDirty());
    // While the recorder exists it answers message boxes from its queue and keeps them for
    // inspection. An answer must be queued before the call that asks.
    win::MessageBoxRecorder boxes;
    boxes.QueueAnswer(IDCANCEL);
    // Cancel refuses the close and leaves the document dirty, which is why the next CanClose asks
    // again.
    EXPECT_FALSE(doc->CanClose());
    boxes.QueueAnswer(IDNO);
    // No discards the changes through Revert, which also clears the dirty flag, and lets the close
    // go on.
    EXPECT_TRUE(doc->CanClose());
    EXPECT_EQ(doc->Reverts, 1);
    EXPECT_FALSE(doc->IsDirty());
    // The revert left the document clean, so it has to be marked changed again to bring up the
    // third question.
    doc->SetDirty(true);
    boxes.QueueAnswer(IDYES);
    EXPECT_TRUE(doc->CanClose());
    EXPECT_EQ(doc->Commits, 1);
    ASSERT_EQ(boxes.Count(), 3u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "X-ray");
    // The type also carries flags such as the icon, so the mask picks out the set of buttons.
    EXPECT_EQ(boxes.Boxes()[0].type & MB_TYPEMASK, MB_YESNOCANCEL);
}

// A document without a title of its own (a summary) is asked about under
// the caption of the window that shows it.
TEST_F(DocViewTest, AnUntitledDocumentIsAskedAboutUnderItsWindowsCaption) {
    PictureTemplate images("Images", "*.bmp", nullptr, "bmp", 0);
    Manager().AttachTemplate(images);
    auto* doc = static_cast<PictureDocument*>(Manager().CreateDoc(&images, nullptr, nullptr, dtNewDoc));
    ASSERT_NE(doc, nullptr);
    // Finishes whatever creating the view left queued, so that none of it can touch the title and
    // caption set below.
    owltest::Drain();
    doc->SetTitle("");
    ASSERT_NE(doc->GetViewList(), nullptr);
    TWindow* frame = doc->GetViewList()->GetWindow()->GetParentO();
    ASSERT_NE(dynamic_cast<TMDIChild*>(frame), nullptr);
    // With the title empty, this text can reach the message box only by way of the child window.
    frame->SetCaption("EMG Summary");
    doc->SetDirty(true);
    win::MessageBoxRecorder boxes;
    boxes.QueueAnswer(IDNO);
    EXPECT_TRUE(doc->CanClose());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "EMG Summary");
}

// The Window menu's arrangements and the close-all button reach the MDI
// client through the frame, as menu commands do.
TEST_F(DocViewTest, TheClientArrangesItsChildrenAndClosesThemAllOrNone) {
    PictureTemplate images("Images", "*.bmp", nullptr, "bmp", dtAutoDelete);
    Manager().AttachTemplate(images);
    TMDIClient& client = *frame_->GetClientWindow();
    // An enabler made by hand for one command; the client's handler leaves its verdict in it.
    // Without children there is nothing to close.
    TCommandEnabler none(CM_CLOSECHILDREN);
    client.CmChildActionEnable(none);
    EXPECT_FALSE(none.GetEnabled());

    std::vector<PictureDocument*> docs;
    for (int i = 0; i < 3; ++i) {
        docs.push_back(static_cast<PictureDocument*>(Manager().CreateDoc(&images, nullptr, nullptr, dtNewDoc)));
        ASSERT_NE(docs.back(), nullptr);
    }
    owltest::Drain();
    TCommandEnabler some(CM_CLOSECHILDREN);
    client.CmChildActionEnable(some);
    EXPECT_TRUE(some.GetEnabled());

    const QSize room = Area()->viewport()->size();
    frame_->SendMessage(WM_COMMAND, CM_TILECHILDRENHORIZ);
    owltest::Drain();
    // Creation order ties subs[i] to the i-th document, whichever child is active or on top.
    const QList<QMdiSubWindow*> subs = Area()->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(subs.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // In a viewport 600 high the rows are 200 high and start at 0, 200 and 400. Integer
        // division may leave up to two pixels free at the bottom.
        EXPECT_EQ(subs[i]->geometry(), QRect(0, i * (room.height() / 3), room.width(), room.height() / 3)) << i;
    }
    frame_->SendMessage(WM_COMMAND, CM_CASCADECHILDREN);
    owltest::Drain();
    EXPECT_LT(subs[0]->geometry().top(), subs[1]->geometry().top());
    EXPECT_LT(subs[0]->geometry().left(), subs[1]->geometry().left());
    frame_->SendMessage(WM_COMMAND, CM_TILECHILDREN);
    owltest::Drain();
    for (QMdiSubWindow* a : subs) {
        for (QMdiSubWindow* b : subs) {
            // Tiles that touch along an edge share no pixel, so QRect does not count them as
            // intersecting.
            EXPECT_TRUE(a == b || !a->geometry().intersects(b->geometry()));
        }
    }

    // One changed document whose save question is cancelled keeps every child.
    docs[1]->SetPictureTitle("X-ray");
    win::MessageBoxRecorder boxes;
    boxes.QueueAnswer(IDCANCEL);
    frame_->SendMessage(WM_COMMAND, CM_CLOSECHILDREN);
    owltest::Drain();
    EXPECT_EQ(boxes.Count(), 1u);
    // The two unchanged children are still there as well, so the question was settled before any
    // child was closed.
    EXPECT_EQ(Area()->subWindowList().size(), 3);
    EXPECT_EQ(Manager().GetDocList().size(), 3u);

    // Answered No, all three go, and their documents with them.
    boxes.QueueAnswer(IDNO);
    // The cancelled attempt left docs[1] dirty, so the command asks once more and takes the queued
    // No.
    frame_->SendMessage(WM_COMMAND, CM_CLOSECHILDREN);
    owltest::Drain();
    EXPECT_TRUE(Area()->subWindowList().isEmpty());
    // The pointers in docs are no longer valid here.
    EXPECT_TRUE(Manager().GetDocList().empty());
}

TEST_F(DocViewTest, FileDocumentsOpenTheirFileAndReportProperties) {
    // The process id keeps test runs going on at the same time from sharing a file.
    const auto path = std::filesystem::temp_directory_path() / ("owl-doc-" + std::to_string(::getpid()) + ".bmp");
    {
        // The inner block closes the stream and so writes out the ten bytes before the document
        // opens the file and reports its size.
        std::ofstream out(path);
        out << "0123456789";
    }
    PictureDocument doc;
    // The count covers the properties of TDocument and TFileDocument together; the lookups below
    // take names and numbers from both.
    EXPECT_EQ(doc.PropertyCount(), 10);
    EXPECT_EQ(doc.FindProperty("StorageSize"), TFileDocument::StorageSize);
    EXPECT_STREQ(doc.PropertyName(TDocument::DocTitle), "DocTitle");
    EXPECT_STREQ(doc.PropertyName(TFileDocument::FileHandle), "FileHandle");
    EXPECT_FALSE(doc.IsOpen());
    ASSERT_TRUE(doc.Open(ofRead, path.c_str()));
    EXPECT_TRUE(doc.IsOpen());
    unsigned long size = 0;
    // GetProperty returns the number of bytes it stored, so the variable must have exactly the
    // type of the property.
    EXPECT_EQ(doc.GetProperty(TFileDocument::StorageSize, &size), static_cast<int>(sizeof size));
    EXPECT_EQ(size, 10u);
    char title[64];
    EXPECT_GT(doc.GetProperty(TDocument::DocTitle, title, sizeof title), 0);
    EXPECT_STREQ(title, path.c_str()); // a document's title starts as its path
    EXPECT_TRUE(doc.Close());
    EXPECT_FALSE(doc.IsOpen());
    // A missing file is reported by the result, and the closed document can be used for this
    // second attempt.
    EXPECT_FALSE(doc.Open(ofRead, "/nonexistent/picture.bmp"));
    std::filesystem::remove(path);
}

} // namespace

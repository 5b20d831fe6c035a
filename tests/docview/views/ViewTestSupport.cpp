/*
 * Runs the sweep and zoom views inside a small MDI application and lets tests act on them and look
 * at the result. SetUp builds the application, frame and document manager, and OpenSweep then puts
 * a generated recording in a document and shows it through the sweep template. Input goes to a
 * window's widget as Qt events, and pictures are read back from its back buffer, so a test
 * repaints before it looks at pixels that a change has made invalid. TearDown takes everything
 * apart in the reverse order of dependence: documents, then application, then the fixture's
 * templates.
 */
#include "tests/docview/views/ViewTestSupport.h"

#include "docview/DocViewModule.h"
#include "platform/owl/Window.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>

namespace viewtest {

// The numbers here must agree with those the handlers pass to Record, because Items finds events
// by them.
const OWL::TResponseTable<EventListener> EventListener::ResponseTable{
    {&OWL::TWindowView::ResponseTable},
    {OWL::OnViewNotify(101, &EventListener::VnData), OWL::OnViewNotify(106, &EventListener::VnSync),
     OWL::OnViewNotify(107, &EventListener::VnMarked)}};

std::vector<LPARAM> EventListener::Items(int event) const {
    std::vector<LPARAM> items;
    for (const auto& [number, item] : Events) {
        if (number == event) {
            items.push_back(item);
        }
    }
    return items;
}

const OWL::TResponseTable<TestApp> TestApp::ResponseTable{
    {&OWL::TApplication::ResponseTable}, {OWL::OnCommand(clydocvw::CM_ADDVIEW, &TestApp::CmAddView)}};

void ViewTest::SetUp() {
    docviewtest::EnsureQtApp();
    app_ = std::make_unique<TestApp>();
    frame_ = NewFrame();
    // The size has to be in Attr before Create, which makes the window from it. 1600x1200 leaves
    // room for the default 1000x600 view.
    frame_->Attr.W = 1600;
    frame_->Attr.H = 1200;
    app_->SetMainWindow(frame_);
    app_->SetDocManager(new OWL::TDocManager(2, app_.get()));
    app_->GetDocManager()->AttachTemplate(sweepTemplate_);
    app_->GetDocManager()->AttachTemplate(zoomTemplate_);
    ASSERT_TRUE(frame_->Create());
}

// The loop runs over a copy of the document list, so deleting a document cannot upset the
// iteration if the manager drops it from its own list.
void ViewTest::TearDown() {
    // Documents go first: their views may not outlive the templates.
    for (OWL::TDocument* doc : std::vector<OWL::TDocument*>(app_->GetDocManager()->GetDocList())) {
        doc->SetDirty(false);
        delete doc;
    }
    // Reset by hand because app_ is declared before the templates: left to the destructor, the
    // templates would go first while the application still existed.
    app_.reset();
    docviewtest::ProcessEvents();
}

SweepProbe* ViewTest::OpenSweep(const docviewtest::RecordingOptions& options, int width, int height) {
    document_ = new TDataDocument(nullptr);
    document_->SetTemplate(&sweepTemplate_);
    // release() gives up the recording's ownership to the document. The dirty flag is cleared
    // afterwards, so the document starts with nothing to save whatever attaching did to it.
    document_->AttachData(docviewtest::MakeRecording(options).release());
    document_->SetDirty(false);
    auto* view = dynamic_cast<SweepProbe*>(app_->GetDocManager()->CreateView(*document_, &sweepTemplate_));
    EXPECT_NE(view, nullptr);
    if (!view) {
        // EXPECT_NE only records the failure and carries on, so this return is what keeps the null
        // view from being used below.
        return nullptr;
    }
    EXPECT_TRUE(view->IsWindow());
    SizeClient(*view, width, height);
    Repaint(*view);
    return view;
}

void ViewTest::SizeClient(OWL::TWindow& view, int width, int height) {
    OWL::TWindow* child = view.GetParentO();
    ASSERT_NE(child, nullptr);
    // Grows the wanted client area by the child's frame. With a 4-pixel frame on each side,
    // 0..1000 becomes -4..1004, so the outer width is right minus left, 1008, and not right alone.
    RECT outer{0, 0, width, height};
    ::AdjustWindowRectEx(&outer, child->Attr.Style, FALSE, child->Attr.ExStyle);
    child->SetWindowPos(nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                        SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    // Lets queued resize work finish, so callers find the view at its new size.
    docviewtest::ProcessEvents();
}

bool WaitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(10000);
    // The condition is tested before the deadline, so one that already holds returns at once, and
    // one met during the last pass still counts.
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        // The 20 ms limit keeps a steady stream of events from putting off the next look at the
        // condition and the deadline.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

void SaveScreenPng(const OWL::TWindow& window, const std::string& name) {
    docviewtest::SavePng(window.GetWidget()->grab().toImage(), name);
}

void ViewTest::Repaint(OWL::TWindow& window) {
    // Queued events may invalidate more of the window, so they run before the paint that is to
    // cover it.
    docviewtest::ProcessEvents();
    window.UpdateWindow();
}

OWL::TColor ViewTest::Pixel(const OWL::TWindow& window, int x, int y) {
    const QImage* image = window.GetBackBuffer();
    if (!image || !image->rect().contains(x, y)) {
        // An odd colour marks a missing buffer or a point outside it, so a test expecting a real
        // colour fails instead of crashing.
        return OWL::TColor(1, 2, 3);
    }
    const QRgb p = image->pixel(x, y);
    return OWL::TColor(qRed(p), qGreen(p), qBlue(p));
}

OWL::TColor ViewTest::LogicalPixel(const OWL::TWindow& window, int x, int y) {
    // Turns y over: in a client area 400 high, logical y 50 reads device row 350.
    return Pixel(window, x, window.GetClientRect().bottom - y);
}

int ViewTest::Count(const OWL::TWindow& window, OWL::TColor c, const QRect& area) {
    int count = 0;
    // QRect's bottom and right are inclusive, hence <=. QRect(320, 10, 1, 340) covers column 320
    // and rows 10 to 349; an empty rectangle counts 0.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += Pixel(window, x, y) == c ? 1 : 0;
        }
    }
    return count;
}

void ViewTest::HoldKey(OWL::TWindow& window, int qtKey, bool down) {
    // A modifier key's event carries the modifiers held before it, as the
    // keyboard sends them: none when Shift or Ctrl goes down, that key when
    // it comes up (Qt turns the key's own flag over, so the event says what
    // the key left).
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    if (!down && qtKey == Qt::Key_Shift) {
        modifiers = Qt::ShiftModifier;
    } else if (!down && qtKey == Qt::Key_Control) {
        modifiers = Qt::ControlModifier;
    }
    // Going down sends this one event and leaves the key held, so each press needs a matching call
    // with down false.
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, modifiers);
    QCoreApplication::sendEvent(window.GetWidget(), &event);
    if (!down) {
        // Qt takes the modifiers it reports as held from key presses only:
        // a press of no key, with none held, tells it the key is up, or it
        // would stay held for every later command and test.
        QKeyEvent none(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
        QCoreApplication::sendEvent(window.GetWidget(), &none);
    }
}

void ViewTest::PressKey(OWL::TWindow& window, int qtKey, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers);
    // sendEvent runs the handlers before it returns and does not take over the event, so the event
    // can live on the stack and its effects can be checked straight away.
    QCoreApplication::sendEvent(window.GetWidget(), &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers);
    QCoreApplication::sendEvent(window.GetWidget(), &release);
}

void ViewTest::Mouse(OWL::TWindow& window, QEvent::Type type, Qt::MouseButton button, int x, int y) {
    const QPointF local(x, y);
    const QPointF global = window.GetWidget()->mapToGlobal(local);
    // Follows Qt's convention: a release no longer lists its button among those held, and a move
    // names no button of its own. A drag is therefore a MouseMove with LeftButton, and a plain
    // hover one with NoButton.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(window.GetWidget(), &event);
}

} // namespace viewtest

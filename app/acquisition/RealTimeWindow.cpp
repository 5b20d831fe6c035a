/*
 * Draws a recording in a window while its file grows. StartDisplay builds the graph for the
 * window's type and starts a repeating tick; UpdateDisplay then hands the graph the milliseconds
 * since the last drawing. EndDisplay only clears Running, and the next tick that sees this stops
 * the timer. The graph, its device context, the flags and the time stamps are shared under Lock,
 * while timers are started and stopped outside it. ReStartDisplay, SetFileOffset and Paint work on
 * the graph StartDisplay left and do nothing to the tick.
 */
#include "app/acquisition/RealTimeWindow.h"

#include "data/RawDataFile.h"
#include "docview/AverageLevelsGraph.h"
#include "docview/DisplaySettings.h"
#include "docview/SweepGraph.h"
#include "platform/owl/DC.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MultimediaClock.h"
#include "views/egn/XYGraph.h"
#include "views/emg/FilteredSweepGraph.h"
#include "views/emg/TENSSweepGraph.h"
#include "views/mastication/ChewXYGraph.h"

#include <QTimer>

using namespace OWL;

namespace {

constexpr UINT IDS_ERROR = 1043;
const char* const kNoTimerText =
    "System unable to start real-time display: no system timers currently available.";

constexpr unsigned short kAllChannels = 0xFFFF;
constexpr double kMultiplier = 4.0;
// The chewing X-Y graph's magnification and axis unit.
constexpr double kChewScaleFactor = 1.0;
constexpr int kChewUnits = 2;

// The buffer starts zeroed, so a window without a module and a string that cannot be loaded both
// leave it empty and give the plain "Error".
std::string ErrorCaption(TWindow& window) {
    char caption[64] = {};
    if (TModule* module = window.GetModule()) {
        ::LoadString(module->GetHandle(), IDS_ERROR, caption, sizeof caption);
    }
    return caption[0] ? caption : "Error";
}

} // namespace

const TResponseTable<TRealTimeWindow> TRealTimeWindow::ResponseTable{{&TWindow::ResponseTable}, {}};

TRealTimeWindow::TRealTimeWindow(RawDataFile* file, TPoint& origin, GraphType type, TWindow* parent)
    : TWindow(parent), File(file), Origin(origin), Type(type) {}

// Running goes false first, so a tick that still gets in finds nothing to draw. The timers stop
// before the device context and graph they draw with are released. The second guard is a local and
// unlocks at the end of the body, before the mutex itself is destroyed.
TRealTimeWindow::~TRealTimeWindow() {
    {
        std::lock_guard<std::recursive_mutex> guard(Lock);
        Running = false;
    }
    StopTickTimer();
    std::lock_guard<std::recursive_mutex> guard(Lock);
    ClientDC.reset();
    Graph.reset();
}

bool TRealTimeWindow::IsRunning() const {
    std::lock_guard<std::recursive_mutex> guard(Lock);
    return Running;
}

bool TRealTimeWindow::IsFrozen() const {
    std::lock_guard<std::recursive_mutex> guard(Lock);
    return Frozen;
}

int TRealTimeWindow::LastElapsed() const {
    std::lock_guard<std::recursive_mutex> guard(Lock);
    return Elapsed;
}

bool TRealTimeWindow::HasPreciseTimer() const {
    return TickTimer && TickTimer->isActive();
}

// The comparison is strict: a period of exactly 10000 gives 500 and 10001 gives 2000. Without a
// file the short interval applies.
unsigned TRealTimeWindow::DisplayInterval() const {
    return File && File->SamplePeriod() > kShortRecordingLimit ? kLongDisplayInterval : kShortDisplayInterval;
}

// ---------------------------------------------------------------------------
// The tick

bool TRealTimeWindow::StartTickTimer() {
    // The timer is made and connected once and reused by later starts; connecting again on each
    // start would draw several times per tick. The lambda holds a bare pointer to the window,
    // which works because the window owns the timer.
    if (!TickTimer) {
        TickTimer = std::make_unique<QTimer>();
        TickTimer->setTimerType(Qt::PreciseTimer);
        TickTimer->setInterval(static_cast<int>(kTickMilliseconds));
        QObject::connect(TickTimer.get(), &QTimer::timeout, [this] { UpdateDisplay(); });
    }
    TickTimer->start();
    return TickTimer->isActive();
}

// Works whichever timer runs, or none. Clearing FallbackTimer keeps a second call from killing a
// timer that is already gone.
void TRealTimeWindow::StopTickTimer() {
    if (TickTimer) {
        TickTimer->stop();
    }
    if (FallbackTimer) {
        KillTimer(kFallbackTimerId);
        FallbackTimer = false;
    }
}

void TRealTimeWindow::StartTicking() {
    while (!StartTickTimer()) {
        const std::string caption = ErrorCaption(*this);
        // Anything but Retry ends the loop, including a message box that fails to open.
        // FallbackTimer then records whether SetTimer succeeded, so that StopTickTimer kills only
        // a timer that exists.
        if (::MessageBox(GetHandle(), kNoTimerText, caption.c_str(), MB_RETRYCANCEL | MB_ICONHAND) != IDRETRY) {
            // Without the precise tick the window still draws, on WM_TIMER.
            FallbackTimer = SetTimer(kFallbackTimerId, kTickMilliseconds) != 0;
            return;
        }
    }
}

void TRealTimeWindow::EvTimer(UINT timerId) {
    if (timerId == kFallbackTimerId) {
        UpdateDisplay();
        return;
    }
    TWindow::EvTimer(timerId);
}

// ---------------------------------------------------------------------------
// Display

std::unique_ptr<TGraph> TRealTimeWindow::BuildGraph(TRect& client, bool eraseAhead) {
    double magnifications[TGraph::MaxChannels];
    for (int slot = 0; slot < TGraph::MaxChannels; ++slot) {
        magnifications[slot] = File->ChannelMagnification(slot);
    }
    TColor* colours = GlobalGraphColors();
    // A client rectangle starts at 0,0, so its right and bottom edges are the width and height.
    const int width = client.right;
    const int height = client.bottom;
    switch (Type) {
    case XYGraphType: {
        // The display settings are only the starting values. Range of motion, TENS, freeway space
        // and velocity recordings each force both options, so changing the settings has no effect
        // on them; the other functions keep what the user chose.
        bool velocity = DisplayXYVelocity();
        bool horizontal = DisplayXYHorizontal();
        switch (File->EGNFunction()) {
        case calyra::recording::kEGNRangeOfMotion:
            velocity = false;
            horizontal = true;
            break;
        case calyra::recording::kEGNTENS:
        case calyra::recording::kEGNFreewaySpace:
            velocity = false;
            horizontal = false;
            break;
        case calyra::recording::kEGNVelocity:
            velocity = true;
            horizontal = false;
            break;
        default:
            break;
        }
        auto graph = std::make_unique<TXYGraph>(0, 0, Origin.x, Origin.y, width, height, File, magnifications,
                                                colours, velocity, horizontal);
        graph->Grid(true);
        return graph;
    }
    case ChewXYGraphType: {
        auto graph = std::make_unique<TChew_XYGraph>(0, 0, Origin.x, Origin.y, width, height, File, magnifications,
                                                     colours, kChewScaleFactor, kChewUnits);
        graph->Grid(true);
        return graph;
    }
    case AverageLevelsGraphType: {
        auto graph = std::make_unique<TAverageLevelsGraph>(0, 0, Origin.x, Origin.y, width, height, File,
                                                           magnifications, colours, kAllChannels, kMultiplier);
        graph->EraseWhileRecording(eraseAhead);
        // Of the graphs built here, only this one and the filtered sweep take a display interval;
        // the others are left with their own timing.
        graph->SetDisplayInterval(DisplayInterval());
        return graph;
    }
    case FilteredSweepGraphType: {
        auto graph = std::make_unique<TFilteredSweepGraph>(0, 0, Origin.x, Origin.y, width, height, File,
                                                           magnifications, colours, kAllChannels, kMultiplier);
        graph->EraseWhileRecording(eraseAhead);
        graph->SetDisplayInterval(DisplayInterval());
        return graph;
    }
    case TENSSweepGraphType: {
        auto graph = std::make_unique<TTENSSweepGraph>(0, 0, Origin.x, Origin.y, width, height, File,
                                                       magnifications, colours, kAllChannels, kMultiplier);
        graph->Grid(true);
        graph->EraseWhileRecording(eraseAhead);
        return graph;
    }
    // A type without a case of its own also gets the plain sweep graph, so BuildGraph does not
    // return null.
    case SweepGraphType:
    default: {
        auto graph = std::make_unique<TSweepGraph>(0, 0, Origin.x, Origin.y, width, height, File, magnifications,
                                                   colours, kAllChannels, kMultiplier);
        graph->EraseWhileRecording(eraseAhead);
        return graph;
    }
    }
}

void TRealTimeWindow::StartDisplay(bool eraseAhead) {
    // A display that already runs may be started again: its tick stops before the old graph is
    // dropped. Frozen is left as it was, so a display started while frozen draws its frame but no
    // new data until it is unfrozen.
    StopTickTimer();
    {
        std::lock_guard<std::recursive_mutex> guard(Lock);
        Graph.reset();
        ClientDC.reset();
        // Without a file or a window handle both pointers stay empty. The tick still starts, and
        // UpdateDisplay then draws nothing.
        if (File && IsWindow()) {
            TRect client = GetClientRect();
            ClientDC = std::make_unique<TClientDC>(GetHandle());
            SetupDC(*ClientDC, client);
            Graph = BuildGraph(client, eraseAhead);
            if (Graph) {
                Graph->Show(*ClientDC);
                Graph->InitializeData(*ClientDC, true);
            }
        }
        // Taken after the graph is built and shown, so the first tick does not count that work as
        // elapsed time. Time spent in the retry prompt does count.
        LastUpdate = ::timeGetTime();
    }
    // Called without the lock, because the prompt may stay open for as long as the user likes.
    // Running can be set afterwards: ticks come through the event loop, so none arrives between
    // the timer's start and the assignment.
    StartTicking();
    std::lock_guard<std::recursive_mutex> guard(Lock);
    Running = true;
}

// The decision is made under the lock and the timer is stopped after it is released.
void TRealTimeWindow::UpdateDisplay() {
    bool stop = false;
    {
        std::lock_guard<std::recursive_mutex> guard(Lock);
        if (!Running) {
            stop = true;
        } else if (!Frozen && Graph && ClientDC) {
            const DWORD now = ::timeGetTime();
            // Both values are unsigned, so the difference stays right when the millisecond clock
            // wraps: from 0xFFFFFFF0 to 0x22 gives 0x32, that is 50 ms.
            Elapsed = static_cast<int>(now - LastUpdate);
            Graph->DrawData(*ClientDC, Elapsed, 0);
            // Uses the time read before drawing, so the drawing's own duration falls into the next
            // tick. With ticks at 1000 and 1050 and 20 ms of drawing, the second still gets 50,
            // not 30.
            LastUpdate = now;
        }
    }
    if (stop) {
        StopTickTimer();
    }
}

// The graph and device context are kept, so Paint can still show the finished recording.
void TRealTimeWindow::EndDisplay() {
    std::lock_guard<std::recursive_mutex> guard(Lock);
    Running = false;
}

void TRealTimeWindow::PauseDisplay(bool freeze) {
    std::lock_guard<std::recursive_mutex> guard(Lock);
    Frozen = freeze;
}

// Reuses the present graph and neither starts the timer nor sets Running; once a tick has stopped
// an ended display, only StartDisplay makes it move again. The last time stamp keeps the redrawing
// out of the next elapsed time.
void TRealTimeWindow::ReStartDisplay(bool eraseAhead) {
    std::lock_guard<std::recursive_mutex> guard(Lock);
    LastUpdate = ::timeGetTime();
    if (Graph && ClientDC) {
        Graph->InitializeData(*ClientDC, eraseAhead);
        Graph->Show(*ClientDC);
        Graph->InitializeData(*ClientDC, eraseAhead);
    }
    LastUpdate = ::timeGetTime();
}

void TRealTimeWindow::SetFileOffset(unsigned int frame) {
    std::lock_guard<std::recursive_mutex> guard(Lock);
    // Without a graph the file is not cut either, so the two positions change together or not at
    // all. The file moves first, then the graph follows to the same frame.
    if (Graph && File) {
        File->SetOffset(frame);
        Graph->SetOffset(frame, ClientDC.get());
    }
}

void TRealTimeWindow::Paint(TDC& dc, bool, TRect&) {
    std::lock_guard<std::recursive_mutex> guard(Lock);
    if (!Graph) {
        return;
    }
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    // This device context is not the one the ticks use, so it needs the same set-up before the
    // graph draws on it. The whole graph is shown whatever part was invalid, also while frozen or
    // ended.
    TRect client = GetClientRect();
    SetupDC(dc, client);
    Graph->Show(dc);
    dc.SetBkMode(oldMode);
}

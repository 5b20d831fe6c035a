#pragma once

// TApplication: the program's application object. It is the program's
// module (string table and other resources), the last stop of command
// routing (its own table, then its document manager's), the owner of the
// main window and the document manager, and it installs the Qt-side
// services of the window layer: the message box handler (a QMessageBox on
// the user-interface thread, reached from any thread) and the keyboard
// focus provider.
//
// Start-up follows OWL: Run() calls InitInstance(), which calls
// InitMainWindow() and then creates the main window and shows it with the
// show command (nCmdShow); the event loop then runs until a quit message
// (PostQuitMessage, or closing the main window), and Run() returns the
// quit code. Every key press and mouse-button press of the program, and
// every thread timer's WM_TIMER, is offered to ProcessAppMsg() first (the
// message filter of MessageLoop.h); an answer of true swallows it.

#include "platform/owl/EventHandler.h"
#include "platform/owl/MessageLoop.h"
#include "platform/owl/Module.h"
#include "shared/Export.h"

#include <memory>

class QApplication;

namespace OWL {

class TDocManager;
class TDocument;
class TFrameWindow;
class TView;
class TWindow;
namespace detail {
class MessageFilter;
}

class CLY_EXPORT TApplication : public TModule, virtual public TEventHandler {
public:
    // Makes the QApplication when none exists yet (from argc and argv).
    explicit TApplication(const char* name = nullptr, int argc = 0, char** argv = nullptr);
    ~TApplication() override;

    static const TResponseTable<TApplication> ResponseTable;
    const TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // The application object of the process (null when none exists).
    static TApplication* Current();

    virtual void InitMainWindow();
    // InitMainWindow, then creates the main window and shows it with nCmdShow.
    virtual void InitInstance();
    // The message filter: a program-wide input message or a thread timer's
    // WM_TIMER before it is dispatched; true swallows it.
    virtual bool ProcessAppMsg(MSG& msg);
    TFrameWindow* GetMainWindow() const { return MainWindow; }
    // Takes ownership; returns the previous main window (caller deletes).
    TFrameWindow* SetMainWindow(TFrameWindow* window);
    TDocManager* GetDocManager() const { return DocManager; }
    // Takes ownership; returns the previous manager (caller deletes).
    TDocManager* SetDocManager(TDocManager* docManager);

    // InitInstance, then the event loop; returns the quit code (1 when no
    // main window could be made).
    virtual int Run();
    virtual bool CanClose();
    // True once Run's own event loop handles events (InitInstance has
    // returned, and with it any local loop of its boxes), until Run returns.
    bool IsMessageLoopRunning() const { return MessageLoopRunning; }

    // Command routing's last stop: this table, then the document manager's.
    bool RouteCommand(UINT id);
    bool RouteCommandEnable(TCommandEnabler& enabler);

    // The document manager announces new and closing views here. The
    // default hosts a new view's window in an MDI child of the main window
    // when that is an MDI frame.
    virtual void EvNewView(TView& view);
    virtual void EvCloseView(TView& view);
    // And new and closing documents, when it announces them (the default
    // does nothing).
    virtual void EvNewDocument(TDocument& doc);
    virtual void EvCloseDocument(TDocument& doc);

    // How the main window is first shown (SW_SHOW, SW_SHOWMAXIMIZED, ...).
    int nCmdShow = SW_SHOW;

private:
    TFrameWindow* MainWindow = nullptr;
    TDocManager* DocManager = nullptr;
    bool MessageLoopRunning = false;
    std::unique_ptr<QApplication> OwnedQtApp;
    std::unique_ptr<detail::MessageFilter> MsgFilter;
};

// Installs the message box handler that shows a QMessageBox (on the
// user-interface thread, waiting for it from any other thread) and the
// keyboard focus provider. TApplication calls it; programs without an
// application object may call it themselves.
CLY_EXPORT void InstallQtServices();

} // namespace OWL

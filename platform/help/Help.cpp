#include "platform/help/Help.h"

#include "platform/win/MessageBox.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include <utility>

namespace {

constexpr const char* kHelpCaption = "Help";

std::mutex& HandlerMutex() {
    static std::mutex mutex;
    return mutex;
}

// The help file in the user's browser. The pages carry no topic numbers of
// their own, so every context opens the file. A missing file or no program
// to show it is said in a box over the caller rather than nothing.
void OpenInBrowser(const HelpRequest& request) {
    if (request.File.empty()) {
        return;
    }
    const QString path = QString::fromLocal8Bit(request.File.c_str());
    std::string text;
    if (!QFileInfo(path).isFile()) {
        text = "The help pages are not installed with this copy of the program.\n\n(" + request.File +
               " was not found.)";
    } else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        text = "No program was found to show the help pages.\n\nThey are in " + request.File + ".";
    } else {
        return;
    }
    ::MessageBox(request.Caller, text.c_str(), kHelpCaption, MB_OK | MB_ICONINFORMATION);
}

HelpHandler& Handler() {
    static HelpHandler handler = &OpenInBrowser;
    return handler;
}

} // namespace

HelpHandler SetHelpHandler(HelpHandler handler) {
    std::lock_guard<std::mutex> lock(HandlerMutex());
    return std::exchange(Handler(), std::move(handler));
}

HelpRecorder::HelpRecorder() {
    Previous = SetHelpHandler([this](const HelpRequest& request) {
        std::lock_guard<std::mutex> lock(Mutex);
        Recorded.push_back(request);
    });
}

HelpRecorder::~HelpRecorder() {
    SetHelpHandler(std::move(Previous));
}

std::vector<HelpRequest> HelpRecorder::Requests() const {
    std::lock_guard<std::mutex> lock(Mutex);
    return Recorded;
}

HWND RH_ShowHelp(HWND caller, const char* helpFile, UINT command, DWORD_PTR data) {
    HelpHandler handler;
    {
        std::lock_guard<std::mutex> lock(HandlerMutex());
        handler = Handler();
    }
    if (!handler) {
        return nullptr;
    }
    handler(HelpRequest{caller, helpFile ? helpFile : "", command, data});
    return reinterpret_cast<HWND>(1);
}

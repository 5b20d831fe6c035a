#include "platform/help/Help.h"

#include <QDesktopServices>
#include <QUrl>

#include <utility>

namespace {

std::mutex& HandlerMutex() {
    static std::mutex mutex;
    return mutex;
}

// The help file in the user's browser. The pages carry no topic numbers of
// their own, so every context opens the file.
void OpenInBrowser(const HelpRequest& request) {
    if (!request.File.empty()) {
        QDesktopServices::openUrl(
            QUrl::fromLocalFile(QString::fromLocal8Bit(request.File.c_str())));
    }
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

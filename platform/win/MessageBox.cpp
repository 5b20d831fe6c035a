#include "platform/win/MessageBox.h"

#include <cstdio>
#include <utility>

namespace win {
namespace {

std::mutex& HandlerMutex() {
    static std::mutex mutex;
    return mutex;
}

MessageBoxHandler& CurrentHandler() {
    static MessageBoxHandler handler;
    return handler;
}

} // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard<std::mutex> lock(HandlerMutex());
    return std::exchange(CurrentHandler(), std::move(handler));
}

int DefaultMessageBoxAnswer(UINT type) {
    const UINT buttons = type & MB_TYPEMASK;
    const int defIndex = static_cast<int>((type & MB_DEFMASK) >> 8);
    auto pick = [defIndex](std::initializer_list<int> ids) {
        int i = 0;
        for (int id : ids) {
            if (i++ == defIndex) {
                return id;
            }
        }
        return *ids.begin();
    };
    switch (buttons) {
    case MB_OKCANCEL:
        return pick({IDOK, IDCANCEL});
    case MB_ABORTRETRYIGNORE:
        return pick({IDABORT, IDRETRY, IDIGNORE});
    case MB_YESNOCANCEL:
        return pick({IDYES, IDNO, IDCANCEL});
    case MB_YESNO:
        return pick({IDYES, IDNO});
    case MB_RETRYCANCEL:
        return pick({IDRETRY, IDCANCEL});
    default:
        return IDOK;
    }
}

MessageBoxRecorder::MessageBoxRecorder() {
    previous_ = SetMessageBoxHandler(
        [this](HWND, const std::string& text, const std::string& caption, UINT type) {
            std::lock_guard<std::mutex> lock(mutex_);
            boxes_.push_back({text, caption, type});
            if (!answers_.empty()) {
                int answer = answers_.front();
                answers_.erase(answers_.begin());
                return answer;
            }
            return DefaultMessageBoxAnswer(type);
        });
}

MessageBoxRecorder::~MessageBoxRecorder() { SetMessageBoxHandler(std::move(previous_)); }

void MessageBoxRecorder::QueueAnswer(int answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back(answer);
}

std::vector<RecordedMessageBox> MessageBoxRecorder::Boxes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return boxes_;
}

std::size_t MessageBoxRecorder::Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return boxes_.size();
}

void MessageBoxRecorder::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    boxes_.clear();
}

} // namespace win

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    win::MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> lock(win::HandlerMutex());
        handler = win::CurrentHandler();
    }
    const std::string textStr = text ? text : "";
    const std::string captionStr = caption ? caption : "";
    if (handler) {
        return handler(owner, textStr, captionStr, type);
    }
    std::fprintf(stderr, "[%s] %s\n", captionStr.c_str(), textStr.c_str());
    return win::DefaultMessageBoxAnswer(type);
}

BOOL MessageBeep(UINT) { return TRUE; }

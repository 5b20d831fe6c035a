/*
 * Routes each message box to whoever answers it now: the newest living recorder, else the
 * installed handler, else standard error with the box's default button. MessageBox takes a copy of
 * the current handler under one process-wide mutex and calls it after releasing that mutex.
 * Recorders register a pointer to their own handler on a shared stack, and guard their boxes and
 * answers with a second mutex of their own.
 */
#include "platform/win/MessageBox.h"
#include "platform/win/Cp1252.h"
#include "platform/win/UnansweredMessageBox.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <utility>

namespace win {
namespace {

// Guards both the base handler and the recorder stack. Function-local statics are built on first
// use, so boxes shown during static initialization work too.
std::mutex& HandlerMutex() {
    static std::mutex mutex;
    return mutex;
}

// The handler the program installs (the window layer's message box).
MessageBoxHandler& BaseHandler() {
    static MessageBoxHandler handler;
    return handler;
}

// Recorders living now, the newest last: the newest one takes every box,
// whatever handler the program installs meanwhile.
std::vector<MessageBoxHandler*>& RecorderStack() {
    static std::vector<MessageBoxHandler*> stack;
    return stack;
}

// Returns a copy, so the handler runs without the lock and may itself show a box or install a
// handler. A recorder's copy still points at that recorder, which must outlive the call.
MessageBoxHandler CurrentHandler() {
    std::lock_guard<std::mutex> lock(HandlerMutex());
    return RecorderStack().empty() ? BaseHandler() : *RecorderStack().back();
}

} // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard<std::mutex> lock(HandlerMutex());
    return std::exchange(BaseHandler(), std::move(handler));
}

int DefaultMessageBoxAnswer(UINT type) {
    const UINT buttons = type & MB_TYPEMASK;
    // The default button sits in bits 8 to 11: MB_YESNO | MB_DEFBUTTON2 is 0x104, which gives
    // index 1 and so IDNO.
    const int defIndex = static_cast<int>((type & MB_DEFMASK) >> 8);
    auto pick = [defIndex](std::initializer_list<int> ids) {
        int i = 0;
        for (int id : ids) {
            if (i++ == defIndex) {
                return id;
            }
        }
        // An index past the last button falls back to the first: MB_OKCANCEL with MB_DEFBUTTON3
        // gives IDOK.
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

// Picks the declining button and ignores the default-button bits: MB_YESNO gives IDNO here, where
// DefaultMessageBoxAnswer gives IDYES.
int UnansweredMessageBoxAnswer(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
        return IDCANCEL;
    case MB_YESNO:
        return IDNO;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    default:
        return IDOK;
    }
}

MessageBoxRecorder::MessageBoxRecorder() {
    handler_ = MessageBoxHandler(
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
    // Registers last, once handler_ is complete, because another thread may pick it up at once.
    std::lock_guard<std::mutex> lock(HandlerMutex());
    RecorderStack().push_back(&handler_);
}

MessageBoxRecorder::~MessageBoxRecorder() {
    std::lock_guard<std::mutex> lock(HandlerMutex());
    auto& stack = RecorderStack();
    // Removes by address, so recorders may end in any order.
    stack.erase(std::remove(stack.begin(), stack.end(), &handler_), stack.end());
}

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

// Forgets the recorded boxes only; queued answers stay for later boxes.
void MessageBoxRecorder::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    boxes_.clear();
}

} // namespace win

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    const win::MessageBoxHandler handler = win::CurrentHandler();
    const std::string textStr = text ? text : "";
    const std::string captionStr = caption ? caption : "";
    if (handler) {
        return handler(owner, textStr, captionStr, type);
    }
    std::fprintf(stderr, "[%s] %s\n", captionStr.c_str(), textStr.c_str());
    return win::DefaultMessageBoxAnswer(type);
}

namespace {
std::atomic<unsigned> beepCount{0};
} // namespace

BOOL MessageBeep(UINT) {
    ++beepCount;
    return TRUE;
}

unsigned win::MessageBeepCount() { return beepCount.load(); }

void win::SayTextIsOutsideCp1252() {
    ::MessageBox(nullptr, OutsideCp1252Message, OutsideCp1252Caption, MB_OK | MB_ICONEXCLAMATION);
}

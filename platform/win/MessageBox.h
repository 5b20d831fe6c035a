#pragma once

// Message boxes. Every box of the process goes through one handler: the
// window layer installs one that shows a dialog on the GUI thread; tests
// install a recorder that keeps the text and caption and answers as told.
// Without a handler the box is written to standard error and answered with
// its default button.

#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFMASK = 0x00000F00;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

namespace win {

// Texts are narrow code page 1252, as everywhere in the system.
using MessageBoxHandler =
    std::function<int(HWND owner, const std::string& text, const std::string& caption, UINT type)>;

// Installs the process-wide handler and returns the previous one. While a
// MessageBoxRecorder lives, the newest recorder takes every box instead.
CLY_EXPORT MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The answer a box of this type gives when nobody is asked: its default button.
CLY_EXPORT int DefaultMessageBoxAnswer(UINT type);

// One box as a recorder saw it.
struct RecordedMessageBox {
    std::string text;
    std::string caption;
    UINT type = 0;
};

// Records every message box while it lives; answers with the queued answers
// in order, then with each box's default button.
class CLY_EXPORT MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    void QueueAnswer(int answer);
    std::vector<RecordedMessageBox> Boxes() const;
    std::size_t Count() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<RecordedMessageBox> boxes_;
    std::vector<int> answers_;
    MessageBoxHandler handler_;
};

} // namespace win

CLY_EXPORT int MessageBox(HWND owner, const char* text, const char* caption, UINT type);
CLY_EXPORT BOOL MessageBeep(UINT type);

namespace win {
// How many beeps MessageBeep has given in this process (tests read the
// difference across what they drive).
CLY_EXPORT unsigned MessageBeepCount();
// Shows in its box that typed text holds characters code page 1252 has no
// byte for (win::OutsideCp1252Message), so that it cannot be stored.
CLY_EXPORT void SayTextIsOutsideCp1252();
} // namespace win

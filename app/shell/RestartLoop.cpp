#include "app/shell/RestartLoop.h"

#include "app/shell/EndSession.h"
#include "platform/owl/Exception.h"
#include "platform/win/MessageBox.h"

#include <cstdio>
#include <string>

namespace calyra {

namespace {

// The box's text is built in a buffer of this many characters.
constexpr std::size_t kMessageBuffer = 256;

// Asks "Run Again?" after a failed run: 0 runs again, -1 ends. While the
// session ends the answer is the one that ends, without a box; a session
// that began to end while the box was open ends too, whatever closed it.
int AskRunAgain(const char* text, const char* title) {
    if (IsEndingSession()) {
        std::fprintf(stderr, "Calyra: %s: %s; the session ends, so the program does not run again.\n", title,
                     text && *text ? text : "Unknown Exception");
        return -1;
    }
    const int answer = ShowAbnormalTermination(text, title, "Run Again?");
    return IsEndingSession() ? -1 : answer;
}

} // namespace

int ShowAbnormalTermination(const char* text, const char* title, const char* question) {
    std::string message = text && *text ? text : "Unknown Exception";
    const std::string tail = question ? std::string("\n") + question : std::string();
    // A long text is shortened so that the question still fits.
    const std::size_t room = kMessageBuffer - 1 > tail.size() ? kMessageBuffer - 1 - tail.size() : 0;
    if (message.size() > room) {
        message.resize(room);
    }
    message += tail;
    UINT style = MB_ICONHAND | MB_SYSTEMMODAL;
    if (question) {
        style |= MB_YESNO;
    }
    const int answer = MessageBox(nullptr, message.c_str(), title ? title : "Unhandled Exception", style);
    return answer == IDYES ? 0 : -1;
}

int RunRestartLoop(const std::function<int()>& runOnce, const OWL::TModule* strings) {
    int exitCode = 0;
    int stop = 0;
    do {
        try {
            const int result = runOnce();
            if (result == kRestartCode) {
                // Nothing starts again once the session ends.
                exitCode = 0;
                stop = IsEndingSession() ? 1 : 0;
                continue;
            }
            stop = 1;
            if (result != 0) {
                char text[64];
                std::snprintf(text, sizeof text, "Program returned %i", result);
                stop = exitCode = AskRunAgain(text, "Abnormal Termination");
            }
        } catch (const TXEndSession&) {
            stop = 1;
        } catch (const OWL::TXOwl& x) {
            const std::string text = OWL::TXOwl::ResourceIdToString(nullptr, x.GetErrorCode(), strings);
            stop = exitCode = AskRunAgain(text.c_str(), "Abnormal Termination, unhandled exception");
        } catch (const std::exception& e) {
            stop = exitCode = AskRunAgain(e.what(), "Abnormal Termination");
        } catch (...) {
            stop = exitCode = AskRunAgain("", "Unknown exception");
        }
    } while (stop == 0);
    return exitCode;
}

} // namespace calyra

// A second process for the window-finding test: looks for a window by class
// name and works it the way a second start of the program does, printing
// what it saw, one line each.
//
//   owl_window_finder_helper <class name> [caption]
//   owl_window_finder_helper <class name> --send <message>   (sends it, prints the answer)

#include "platform/owl/Window.h"
#include "platform/owl/WindowFinder.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const bool send = argc > 3 && std::strcmp(argv[2], "--send") == 0;
    HWND found = FindWindowEx(nullptr, nullptr, argv[1], argc > 2 && !send ? argv[2] : nullptr);
    if (!found) {
        std::printf("none\n");
        return 0;
    }
    if (send) {
        const auto message = static_cast<UINT>(std::strtoul(argv[3], nullptr, 0));
        std::printf("answer %ld\n", static_cast<long>(SendMessageWithData(found, message, 0, "x", 1)));
        return 0;
    }
    char caption[64] = {};
    GetWindowText(found, caption, sizeof caption);
    std::printf("found %s\n", caption);
    std::printf("iconic %d\n", IsIconic(found));
    std::printf("top %d\n", BringWindowToTop(found));
    ShowWindow(found, SW_RESTORE);
    std::printf("iconic %d\n", IsIconic(found));
    std::printf("window %d\n", IsWindow(found));
    return 0;
}

#pragma once

// The outside help library: RH_ShowHelp shows a topic of a help file.
//
// The program's help files are HTML pages; a topic is asked for by its
// context number (command HH_HELP_CONTEXT). Requests go through one
// process-wide handler, as message boxes do: the program's default opens
// the help file in the user's browser; tests install a HelpRecorder,
// which records each request instead.

#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Commands of RH_ShowHelp.
constexpr UINT HH_DISPLAY_TOPIC = 0x0000;
constexpr UINT HH_DISPLAY_TOC = 0x0001;   // the table of contents
constexpr UINT HH_DISPLAY_INDEX = 0x0002; // the index
constexpr UINT HH_HELP_CONTEXT = 0x000F;

struct HelpRequest {
    HWND Caller = nullptr;
    std::string File;
    UINT Command = 0;
    DWORD_PTR Data = 0;
};

using HelpHandler = std::function<void(const HelpRequest& request)>;

// Installs the process-wide handler and returns the previous one.
CLY_EXPORT HelpHandler SetHelpHandler(HelpHandler handler);

// Records every help request while it lives.
class CLY_EXPORT HelpRecorder {
public:
    HelpRecorder();
    ~HelpRecorder();
    HelpRecorder(const HelpRecorder&) = delete;
    HelpRecorder& operator=(const HelpRecorder&) = delete;

    std::vector<HelpRequest> Requests() const;

private:
    mutable std::mutex Mutex;
    std::vector<HelpRequest> Recorded;
    HelpHandler Previous;
};

// Shows `data` (a context number for HH_HELP_CONTEXT) of `helpFile`.
// Returns nonzero when the request was handed on.
CLY_EXPORT HWND RH_ShowHelp(HWND caller, const char* helpFile, UINT command, DWORD_PTR data);

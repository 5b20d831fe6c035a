#pragma once

// The recording's menu (menu 54 of record mode once a preset is armed),
// its accelerators and the private messages that drive a recording.

#include "platform/win/Resources.h"

namespace calyra {

constexpr UINT IDM_RECORDING = 54;

// Private messages of the main window.
constexpr UINT kMsgSelectPreset = 0x8002;    // wParam the command id, lParam the preset
constexpr UINT kMsgFinishRecording = 0x8003; // keep the recording
constexpr UINT kMsgAbandonRecording = 0x8004; // drop it; wParam kAbandonAskFirst asks the user first
constexpr WPARAM kAbandonAskFirst = 1;
constexpr UINT kMsgRestartRecording = 0x8005;
constexpr UINT kMsgPauseRecording = 0x8006;
constexpr UINT kMsgResumeRecording = 0x8007;

// The question before a recording that holds data is dropped.
constexpr const char* kDiscardRecordingQuestion =
    "Discard this recording? Everything recorded so far will be lost.";
constexpr const char* kDiscardRecordingCaption = "Cancel Recording";

// Commands of the recording's menu.
constexpr UINT kCmQuit = 109;
constexpr UINT kCmSave = 24333;
constexpr UINT kCmStart = 108;
constexpr UINT kCmEditArmedPreset = 112;
constexpr UINT kCmNextPreset = 117;
constexpr UINT kCmPreviousPreset = 118;
// The record status dialog's pause-or-resume command (key S).
constexpr UINT kCmPauseOrResume = 10008;

// Menu 54 and its accelerator table 54 (F8 previous, F9 next preset).
void AddRecordingResources(win::ResourceModule& resources);

} // namespace calyra

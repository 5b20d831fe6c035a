#pragma once

// Wave output: a PCM sound written to the default output device in
// buffers that are prepared, written, reported done and unprepared, with
// the played position readable at any time.
//
// A device opened on a thread belongs to that thread: its callback runs
// there (from that thread's event loop, or directly inside waveOutReset
// when that is called there), never on another thread. The callback may
// post messages but must not call the wave-output functions. A device is
// called on the thread that opened it (MMSYSERR_ERROR from any other), and
// that thread runs a Qt event loop.
//
// Sound goes through Qt Multimedia to the default output device. Without a
// usable device, or with the environment variable CALYRA_AUDIO set to
// "silent" (tests and CI), a silent device takes the same calls: its
// position advances with the multimedia clock (timeGetTime) at the
// format's rate and it reports each buffer done once the buffer's duration
// has passed.

#include "platform/win/MMSystem.h"
#include "platform/win/WinTypes.h"
#include "shared/Export.h"

struct HWAVEOUT__;
using HWAVEOUT = HWAVEOUT__*;
using LPHWAVEOUT = HWAVEOUT*;

// The one device there is: the default output ("wave mapper"). Device 0
// names the same device.
constexpr UINT WAVE_MAPPER = static_cast<UINT>(-1);

constexpr WORD WAVE_FORMAT_PCM = 1;

struct WAVEFORMATEX {
    WORD wFormatTag = 0;
    WORD nChannels = 0;
    DWORD nSamplesPerSec = 0;
    DWORD nAvgBytesPerSec = 0;
    WORD nBlockAlign = 0;
    WORD wBitsPerSample = 0;
    WORD cbSize = 0;
};
using LPCWAVEFORMATEX = const WAVEFORMATEX*;

// A buffer of sound. The caller owns the header and the data; both must
// stay in place from waveOutPrepareHeader to waveOutUnprepareHeader.
struct WAVEHDR {
    LPSTR lpData = nullptr;
    DWORD dwBufferLength = 0;
    DWORD dwBytesRecorded = 0;
    DWORD_PTR dwUser = 0;
    DWORD dwFlags = 0;
    DWORD dwLoops = 0;
    WAVEHDR* lpNext = nullptr;
    DWORD_PTR reserved = 0;
};
using LPWAVEHDR = WAVEHDR*;

constexpr DWORD WHDR_DONE = 0x01;
constexpr DWORD WHDR_PREPARED = 0x02;
constexpr DWORD WHDR_INQUEUE = 0x10;

// A position: samples (frames), bytes or milliseconds since the device was
// opened or last reset. A type the device does not keep is replaced by
// TIME_SAMPLES in wType.
constexpr UINT TIME_MS = 0x0001;
constexpr UINT TIME_SAMPLES = 0x0002;
constexpr UINT TIME_BYTES = 0x0004;

struct MMTIME {
    UINT wType = TIME_SAMPLES;
    union {
        DWORD ms;
        DWORD sample;
        DWORD cb;
    } u{};
};
using LPMMTIME = MMTIME*;

// Callback messages: the device opened, closed, or finished a buffer
// (param1 is the buffer's WAVEHDR*).
constexpr UINT WOM_OPEN = 0x3BB;
constexpr UINT WOM_CLOSE = 0x3BC;
constexpr UINT WOM_DONE = 0x3BD;

// How waveOutOpen reports: no callback, or a callback function
// (the DWORD_PTR callback argument is a WAVECALLBACK).
constexpr DWORD CALLBACK_NULL = 0x00000000;
constexpr DWORD CALLBACK_FUNCTION = 0x00030000;

using WAVECALLBACK = void (*)(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                              DWORD_PTR param2);

// Wave-output results besides the MMSYSERR codes.
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

// Opens the output for PCM in `format` (8 or 16 bits, 1 or 2 channels,
// 1 to 192000 frames per second, block align and bytes per second
// consistent with them; WAVERR_BADFORMAT otherwise). MMSYSERR_BADDEVICEID
// for a device other than WAVE_MAPPER or 0, MMSYSERR_INVALFLAG for another
// callback kind, MMSYSERR_INVALPARAM for a null handle or format pointer
// or a function callback without a function.
CLY_EXPORT MMRESULT waveOutOpen(LPHWAVEOUT device, UINT deviceId, LPCWAVEFORMATEX format,
                                DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
// Marks a buffer prepared (MMSYSERR_INVALPARAM without data or with a
// length that is not whole frames).
CLY_EXPORT MMRESULT waveOutPrepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size);
// Queues a prepared buffer behind those already written.
CLY_EXPORT MMRESULT waveOutWrite(HWAVEOUT device, LPWAVEHDR header, UINT size);
// Stops at once: every queued buffer is marked done and reported
// (WOM_DONE), and the position goes back to 0.
CLY_EXPORT MMRESULT waveOutReset(HWAVEOUT device);
CLY_EXPORT MMRESULT waveOutGetPosition(HWAVEOUT device, LPMMTIME time, UINT size);
// WAVERR_STILLPLAYING while the buffer is queued.
CLY_EXPORT MMRESULT waveOutUnprepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size);
// WAVERR_STILLPLAYING while buffers are queued; the handle is invalid afterwards.
CLY_EXPORT MMRESULT waveOutClose(HWAVEOUT device);

#pragma once

// Playing one short sound (a notice, a surprise), as the Windows call
// does: a new sound stops the one playing; sndPlaySound(nullptr, 0) stops.
// The sound is a whole RIFF/WAVE PCM file in memory (SND_MEMORY) or the
// path of one. Playing is asynchronous (SND_ASYNC): the call returns at
// once and the sound plays through the wave output (silent with
// CALYRA_AUDIO=silent), reported done from the calling thread's event
// loop. Waiting for the end (a synchronous play) is not offered: the
// program plays only notices that must never hold up its windows.
//
// Call it on the user-interface thread (the one whose event loop runs).

#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <cstddef>

constexpr UINT SND_SYNC = 0x0000;
constexpr UINT SND_ASYNC = 0x0001;
constexpr UINT SND_NODEFAULT = 0x0002;
constexpr UINT SND_MEMORY = 0x0004;

// TRUE when the sound started (or, for a null sound, when playing
// stopped). FALSE for a sound that is not a playable PCM file, a file that
// cannot be read, a play without SND_ASYNC, or no output. Without
// SND_NODEFAULT a failed sound would play the system's default sound:
// there is none here, so the flag changes nothing.
CLY_EXPORT BOOL sndPlaySound(LPCSTR sound, UINT flags);

namespace winmm {
// The same as sndPlaySound with SND_MEMORY | SND_ASYNC, for a sound file
// whose size the caller knows (a resource): nothing beyond `size` is read.
CLY_EXPORT bool PlaySoundBytes(const void* bytes, std::size_t size);
// Plays WAVE resource `id` of `module` (a resource of the named type
// "WAVE") from memory, asynchronously; false, with nothing played, when
// the module has no such resource or it is not a playable sound.
CLY_EXPORT bool PlayWaveResource(HINSTANCE module, UINT id);
// Whether a sound started by sndPlaySound is still playing (tests).
CLY_EXPORT bool IsSoundPlaying();
} // namespace winmm

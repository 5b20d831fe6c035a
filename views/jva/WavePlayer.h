#pragma once

// WavePlayer: plays one prepared WaveFile on the default sound output and
// tells a window when it has ended. The sound's bytes are copied into a
// global memory block and written to the device as one buffer; when the
// device reports the buffer done (it played to its end, or playback was
// stopped), the player posts WM_PLAYBACKDONE (0x801F, no parameters) to
// the window given to Play. The window then restarts the sound or stops
// and cleans the player up.
//
// All calls belong on the user-interface thread; the device's report only
// posts the message.

#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <cstdint>

class WaveFile;
struct HWAVEOUT__;
struct WAVEHDR;

class CLY_EXPORT WavePlayer {
public:
    // Closed, not playing.
    WavePlayer();
    // Stops when playing, then cleans up.
    ~WavePlayer();
    WavePlayer(const WavePlayer&) = delete;
    WavePlayer& operator=(const WavePlayer&) = delete;

    // Opens the output with the sound's format and starts playing it from
    // its start; `notify` hears of its end. A device still open from an
    // earlier play is stopped and released first. False when the output
    // cannot be opened or the sound cannot be written (nothing stays open).
    bool Play(HWND notify, const WaveFile* file);
    // Stops playing at once (the device then reports the buffer done).
    void Stop();
    // Plays the same sound again from its start.
    void Restart();
    // How far the sound has played, 0 to 1; 0 when the device is closed or
    // its position cannot be read.
    double GetPlaybackPosition() const;
    // Releases the device and the memory blocks.
    void Cleanup();

    bool IsPlaying() const { return Playing; }
    bool IsOpen() const { return Device != nullptr; }
    // Whether the written buffer has been reported done (true when closed).
    bool IsBufferDone() const;

private:
    void ReleaseBlocks();

    HWAVEOUT__* Device = nullptr;
    HGLOBAL HeaderBlock = nullptr;
    HGLOBAL DataBlock = nullptr;
    WAVEHDR* Header = nullptr;
    double FrameCount = 0.0;
    HWND Notify = nullptr;
    bool Playing = false;
};

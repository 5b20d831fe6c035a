/*
 * Plays one sound as a single waveOut buffer that sits in two global memory blocks, one for the
 * samples and one for its WAVEHDR. Play opens the device, fills and locks both blocks and queues
 * the buffer; Stop and Restart then act on that same prepared header, and Cleanup takes everything
 * down in the opposite order. A non-null Device means open, and the methods test it first, so they
 * can be called on a closed player.
 */
#include "views/jva/WavePlayer.h"

#include "views/jva/JVASweepView.h"
#include "views/jva/WaveFile.h"

#include "platform/owl/Window.h"
#include "platform/win/GlobalMemory.h"
#include "platform/winmm/WaveOut.h"

#include <algorithm>
#include <cstring>

namespace {

// The device reports on the thread that opened it; a finished buffer only
// becomes a message to the window that plays the sound.
void WaveOutDone(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
    if (message == WOM_DONE) {
        ::PostMessage(reinterpret_cast<HWND>(instance), clyjvavw::WM_PLAYBACKDONE, 0, 0);
    }
}

} // namespace

WavePlayer::WavePlayer() = default;

WavePlayer::~WavePlayer() {
    if (Playing) {
        Stop();
    }
    Cleanup();
}

bool WavePlayer::Play(HWND notify, const WaveFile* file) {
    if (Device) {
        Stop();
        Cleanup();
    }
    if (!file) {
        return false;
    }
    Notify = notify;
    // Kept for GetPlaybackPosition, which divides the device's sample count by it.
    FrameCount = file->Frames();

    const WaveFormatChunk& format = file->Format();
    WAVEFORMATEX wave;
    wave.wFormatTag = format.FormatTag;
    wave.nChannels = format.Channels;
    wave.nSamplesPerSec = format.SamplesPerSecond;
    wave.nAvgBytesPerSec = format.BytesPerSecond;
    wave.nBlockAlign = format.BlockAlign;
    wave.wBitsPerSample = format.BitsPerSample;
    wave.cbSize = 0;
    if (waveOutOpen(&Device, WAVE_MAPPER, &wave, reinterpret_cast<DWORD_PTR>(&WaveOutDone),
                    reinterpret_cast<DWORD_PTR>(notify), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
        // Cleared so that neither Cleanup nor the destructor closes a handle that was never
        // opened.
        Device = nullptr;
        return false;
    }

    const std::size_t length = file->DataLength();
    DataBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, length);
    void* data = DataBlock ? GlobalLock(DataBlock) : nullptr;
    // Zeroed at allocation because Cleanup reads dwFlags even when the data block failed and the
    // header was never filled in.
    HeaderBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, sizeof(WAVEHDR));
    Header = HeaderBlock ? static_cast<WAVEHDR*>(GlobalLock(HeaderBlock)) : nullptr;
    bool written = data && Header;
    if (written) {
        std::memcpy(data, file->Bytes(), length);
        *Header = WAVEHDR{};
        Header->lpData = static_cast<LPSTR>(data);
        Header->dwBufferLength = static_cast<DWORD>(length);
        Header->dwFlags = 0;
        Header->dwLoops = 0;
        written = waveOutPrepareHeader(Device, Header, sizeof(WAVEHDR)) == MMSYSERR_NOERROR &&
                  waveOutWrite(Device, Header, sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
    }
    if (!written) {
        Cleanup();
        return false;
    }
    Playing = true;
    return true;
}

void WavePlayer::Stop() {
    if (Device) {
        waveOutReset(Device);
        Playing = false;
    }
}

void WavePlayer::Restart() {
    if (Device && Header) {
        // The reset takes the buffer back from the device; a header still in the queue cannot be
        // written again. It stays prepared, so no second prepare is needed.
        waveOutReset(Device);
        waveOutWrite(Device, Header, sizeof(WAVEHDR));
    }
}

double WavePlayer::GetPlaybackPosition() const {
    if (!Device || FrameCount <= 0.0) {
        return 0.0;
    }
    MMTIME time;
    time.wType = TIME_SAMPLES;
    // A driver may answer in another unit and say so in wType, hence the second test. With 44100
    // frames, sample 22050 gives 0.5.
    if (waveOutGetPosition(Device, &time, sizeof(MMTIME)) != MMSYSERR_NOERROR ||
        time.wType != TIME_SAMPLES) {
        return 0.0;
    }
    return std::clamp(time.u.sample / FrameCount, 0.0, 1.0);
}

bool WavePlayer::IsBufferDone() const {
    return !Device || !Header || (Header->dwFlags & WHDR_DONE) != 0;
}

void WavePlayer::Cleanup() {
    if (Device) {
        if (Header) {
            // A buffer not yet done is stopped first, so that it can be
            // released.
            if (!(Header->dwFlags & WHDR_DONE)) {
                waveOutReset(Device);
            }
            waveOutUnprepareHeader(Device, Header, sizeof(WAVEHDR));
        }
        waveOutClose(Device);
        Device = nullptr;
    }
    Playing = false;
    // Comes after the device is closed, since the device reads from these blocks while it plays.
    ReleaseBlocks();
}

void WavePlayer::ReleaseBlocks() {
    if (DataBlock) {
        GlobalUnlock(DataBlock);
        GlobalFree(DataBlock);
        DataBlock = nullptr;
    }
    if (HeaderBlock) {
        GlobalUnlock(HeaderBlock);
        GlobalFree(HeaderBlock);
        HeaderBlock = nullptr;
    }
    Header = nullptr;
}

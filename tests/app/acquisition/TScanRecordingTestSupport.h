#pragma once

// A recording test with a partner program on the link: a partner in a
// thread of the test (ThreadPartner) is connected to the program's link
// socket, the program expecting this process as its partner; the test
// delivers the partner's messages through the socket and gets the
// handlers' results back as the partner would.

#include "tests/app/acquisition/RecordingTestSupport.h"
#include "tests/app/acquisition/ThreadPartner.h"

#include "app/acquisition/TScanLinkProtocol.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class TDataDocument;

namespace rectest {

class TScanRecordingTest : public RecordingTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The partner's window as it announces it.
    static constexpr WPARAM kPartnerWindow = 0x5A17;
    inline static const std::string kComment = "Right lateral excursion, first bite";

    // The partner's message through the socket (sent, so its result comes
    // back); events run until the result is there.
    LRESULT Deliver(calyra::tscan::TScanMessage message, WPARAM wParam, LPARAM lParam,
                    const std::string& text = {});
    // The first frame of `message` the partner received from the program,
    // waited for at most 5 s.
    std::optional<calyra::tscan::TFrame> AwaitFrame(calyra::tscan::TScanMessage message);
    // Whether the frame's menu holds command `id`.
    bool MenuHas(UINT id) const;
    // Whether a line of the link log holds `text`.
    bool Logged(const std::string& text) const;
    // The linked mode through its command (202 T-Scan, 207 MatScan).
    void EnterLinkedMode(UINT command);
    // The partner's prepare: the linked mode, its recording paused at its start.
    void Prepare();
    // A paired recording of `frames` frames at 1000 Hz, started and stopped
    // by the partner, kept as an open, changed document.
    TDataDocument* KeptRecording(unsigned frames);
    // An open, unchanged T-Scan recording of `frames` frames at `rate` (its
    // start 2024-05-14 09:30 UTC) with its view.
    TDataDocument* OpenedRecording(unsigned frames, unsigned short rate);
    // A T-Scan (or plain) recording stored for the patient under `traceId`,
    // its start `offset` (100-ns units) after 2024-05-14 09:30 UTC; its start.
    std::uint64_t StoreRecording(const char* traceId, bool tscan, std::uint64_t offset);
    // Closes every open document, unasked.
    void CloseAll();
    static std::uint64_t NowAsFileTime();

    std::unique_ptr<ThreadPartner> Partner;
    std::shared_ptr<TPreset> LinkedPreset;
};

} // namespace rectest

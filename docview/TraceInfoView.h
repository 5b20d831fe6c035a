#pragma once

// TTraceInfoView: what is known about one recording, as lines of text:
// patient, time of recording, doctor, preset, sampling, data width,
// description, chewing side and bolus, and the gain of every channel. It
// scrolls when the text is larger than the window and prints like any
// other view. A right click with Shift held lets the user correct the
// sample rate, with Control held the maximum opening; a plain right click
// asks the main program to add a view.

#include "platform/owl/DocView.h"
#include "shared/Export.h"

#include <string>
#include <vector>

class RawDataFile;
class TDataDocument;

class CLY_EXPORT TTraceInfoView : public OWL::TWindowView {
public:
    TTraceInfoView(TDataDocument& doc, OWL::TWindow* parent = nullptr);
    ~TTraceInfoView() override;

    static const OWL::TResponseTable<TTraceInfoView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // The view name: string 1089 "Trace Information" of the application.
    static const char* StaticName();
    const char* GetViewName() override;

    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void EvRButtonUp(UINT modKeys, const OWL::TPoint& point) override;

    // The size of the text the last paint drew.
    OWL::TSize GetContentSize() const { return ContentSize; }

    // The recording's lines above the channel table, in order.
    static std::vector<std::string> HeaderLines(RawDataFile& data);
    // The channel table: its header and one line per channel (label, tab,
    // gain string for 8-bit data, else the magnification as "%dX").
    static std::vector<std::string> ChannelLines(RawDataFile& data);
    // The "Recorded on" date text: the time stamp's local date and time
    // with milliseconds, or the stored date text without a time stamp.
    static std::string RecordingTimeText(RawDataFile& data);

protected:
    // Asks for a new value of a 16-bit field (title, prompt, current
    // value); returns true on OK with the number typed in `value` (0 for
    // text that is no number).
    bool AskValue(const char* title, const char* prompt, unsigned current, long& value);

    TDataDocument* Document;
    OWL::TSize ContentSize{0, 0};
};

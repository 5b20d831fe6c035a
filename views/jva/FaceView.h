#pragma once

// TFaceView ("Animation"): a frontal face whose mouth is opened as far as
// the jaw is open at one sample of a joint-vibration recording (one of
// eight frames, male or female), with a translucent circle over each jaw
// joint that grows with that joint's vibration within 50 ms of the sample:
// red while the jaw is open (3 mm or more) or opening, green otherwise. The
// JVA sweep view moves it with its zoom cursor through UpdateDisplay.

#include "platform/owl/DocView.h"
#include "platform/owl/GdiObjects.h"
#include "shared/Export.h"

#include <array>
#include <memory>

class RawDataFile;
class TDataDocument;

class CLY_EXPORT TFaceView : public OWL::TWindowView {
public:
    struct Box {
        int X = 0;
        int Y = 0;
        int Width = 0;
        int Height = 0;
    };

    TFaceView(TDataDocument& document, OWL::TWindow* parent = nullptr);
    ~TFaceView() override;

    static const OWL::TResponseTable<TFaceView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // "Animation".
    static const char* StaticName();
    const char* GetViewName() override;
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    void EvSize(UINT sizeType, const OWL::TSize& size) override;

    // Shows `sample` (a frame index of the recording) at the next paint.
    void UpdateDisplay(int sample);

    // The frame (0 closed to 7 widest open) for an opening of `opening` mm
    // in a recording whose largest opening is `span` mm; frame 0 when the
    // span is not positive.
    static int FrameIndex(double opening, double span);
    // The circle's inset in a box of `size` pixels for an amplitude.
    static int CircleInset(int size, double amplitude);

    int CurrentSample() const { return Current; }
    double OpeningSpan() const { return Span; }
    double LeftAmplitude() const { return LeftLevel; }
    double RightAmplitude() const { return RightLevel; }
    int ShownFrame() const { return LastFrame; }
    bool ShownOpening() const { return LastRed; }
    const Box& PictureBox() const { return Picture; }
    const Box& LeftJointBox() const { return LeftJoint; }
    const Box& RightJointBox() const { return RightJoint; }

private:
    // The joint amplitudes around the current sample (0 to 1).
    void MeasureVibration();
    void DrawFrame(OWL::TDC& dc, int index);
    void DrawJointCircles(OWL::TDC& dc, bool red);

    TDataDocument* DataDocument;
    std::array<std::unique_ptr<OWL::TBitmap>, 8> Frames;
    Box Picture;
    Box Source;
    Box LeftJoint;
    Box RightJoint;
    RawDataFile* Recording;
    double Span = 0.0;
    int Current = 0;
    double LeftLevel = 0.0;
    double RightLevel = 0.0;
    int LastFrame = 0;
    bool LastRed = false;
};

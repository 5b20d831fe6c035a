#pragma once

// Rotation dials of the X-Y graph: one round dial per rotation channel
// (horizontal plane 2, frontal plane 12, sagittal plane 13). While a
// recording runs a white needle through the centre follows the rotation;
// after a whole recording is drawn the dial shows its largest rotation to
// either side as a red and a green wedge with the values in degrees.
// THRotationIndicator has its zero direction horizontal (frontal and
// sagittal dials), TVRotationIndicator vertical (the horizontal-plane dial).
// Angles are radians, counter-clockwise in the graph's y-up space.

#include "docview/DataChannel.h"
#include "shared/Export.h"

class CLY_EXPORT TRotationIndicator : public TDataChannel {
public:
    // The channel (no axis cross, centred label) with w and h as its
    // scales; the box runs from the origin to origin + (w, h). The needle
    // is drawn in white; the label keeps `colour`.
    TRotationIndicator(int channel, OWL::TPoint origin, OWL::TPoint opposite,
                       OWL::TPoint labelPoint, const char* label, OWL::TColor colour, double w,
                       double h, double fullScale);

    // Forgets the needle, so the next one erases nothing.
    void StartDisplay();
    void StartDisplay(OWL::TDC& dc) override;
    // Moves the XOR needle (a whole diameter) to `angle`; y and pen unused.
    void DisplayPoint(OWL::TDC& dc, double angle, double y, HPEN pen) override;
    using TDataChannel::DisplayPoint;
    void DisplayLabels(OWL::TDC& dc) override = 0;
    // The extremes to either side: angle1/value1 the negative side (green,
    // label1), angle2/value2 the positive side (red, label2); values in
    // degrees, wedges only beyond 0.5 degrees.
    virtual void DisplayExtremes(OWL::TDC& dc, double angle1, double angle2, double value1,
                                 double value2, const char* label1, const char* label2) = 0;

    const OWL::TRect& Box() const { return BoxRect; }
    OWL::TPoint Centre() const { return CentrePoint; }
    int Radius() const { return R; }
    double FullScale() const { return FullScaleAngle; }
    OWL::TPoint NeedleA() const { return NeedleEndA; }
    OWL::TPoint NeedleB() const { return NeedleEndB; }

protected:
    // The needle at an angle of the dial's own space (the zero offset applied).
    void DrawNeedle(OWL::TDC& dc, double theta);
    // Removes a needle still shown (1-pixel XOR line of the plot colour).
    void RemoveNeedle(OWL::TDC& dc);
    void DrawTick(OWL::TDC& dc, double phi, int length);
    void DrawDialFace(OWL::TDC& dc);
    // Wedges and texts of DisplayExtremes with zero direction `zero` (radians).
    void DrawExtremes(OWL::TDC& dc, double zero, double angle1, double angle2, double value1,
                      double value2, const char* label1, const char* label2, bool vertical);
    // A filled wedge of the box deflated by 2, counter-clockwise from
    // angle `from` to angle `to`.
    void DrawWedge(OWL::TDC& dc, double from, double to);

    OWL::TRect BoxRect;
    OWL::TPoint CentrePoint;
    OWL::TPoint NeedleEndA{-1, -1};
    OWL::TPoint NeedleEndB{-1, -1};
    double FullScaleAngle;
    int R;
};

class CLY_EXPORT THRotationIndicator : public TRotationIndicator {
public:
    // `degrees`: the rotation full scale stands for (its "%d°" labels).
    THRotationIndicator(int channel, OWL::TPoint origin, OWL::TPoint opposite,
                        OWL::TPoint labelPoint, const char* label, OWL::TColor colour, double w,
                        double h, double fullScale, int degrees);

    void DisplayLabels(OWL::TDC& dc) override;
    void DisplayExtremes(OWL::TDC& dc, double angle1, double angle2, double value1, double value2,
                         const char* label1, const char* label2) override;
};

class CLY_EXPORT TVRotationIndicator : public TRotationIndicator {
public:
    TVRotationIndicator(int channel, OWL::TPoint origin, OWL::TPoint opposite,
                        OWL::TPoint labelPoint, const char* label, OWL::TColor colour, double w,
                        double h, double fullScale, int degrees);

    // The needle at angle + pi/2.
    void DisplayPoint(OWL::TDC& dc, double angle, double y, HPEN pen) override;
    using TDataChannel::DisplayPoint;
    void DisplayLabels(OWL::TDC& dc) override;
    void DisplayExtremes(OWL::TDC& dc, double angle1, double angle2, double value1, double value2,
                         const char* label1, const char* label2) override;

    double ZeroOffset() const { return Offset; }

private:
    double Offset = 1.5707963267948966;
};

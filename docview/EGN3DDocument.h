#pragma once

// TEGN_3D_Document: one jaw-tracking recording as a 3D model. The path of
// the tracked point, sampled every 10 ms, is one polyline whose vertex
// colours tell whether the jaw moves away from its resting position
// (opening colour) or back towards it (closing colour). The document also
// carries the recording's stored jaw positions (open, close, forward and
// user point) and, for a recording with a TENS pulse, the pulse and rest
// positions, in the same model coordinates.
//
// Model coordinates of a sample, with sN = gain_as_float(order of channel
// N) x 80 and the recording's channel statistics:
//   x = (channel 3 - average of channel 3) x s3        lateral
//   y = (minimum of channel 1 - channel 1) x s1         vertical, opening down
//   z = -(channel 0 - average of channel 0) x s0        anterior/posterior
//
// The 3D jaw-motion view makes one over the trace document it shows; the
// document is a child of that trace document.

#include "model3d/ModelDocument.h"
#include "model3d/Vec.h"
#include "shared/Export.h"

class RawDataFile;
class TDataDocument;

class CLY_EXPORT TEGN_3D_Document : public TModelDocument {
public:
    // Indices of the stored jaw positions.
    enum { OpenPoint = 0, ClosePoint = 1, ForwardPoint = 2, UserPoint = 3 };

    // Builds the model from the trace document's recording, which it must
    // have (GetData). A recording shorter than one 10 ms step gives a path
    // without vertices.
    explicit TEGN_3D_Document(TDataDocument* trace);
    ~TEGN_3D_Document() override;

    // The per-axis factor from model coordinates to the scene's units, for
    // the axes fed by channels 3, 1 and 0: the trace document's display
    // scale of the channel / the magnification of its gain / the
    // millimetres of its gain. Stored as well (GetAxisScale).
    Vec AxisScale();
    const Vec& GetAxisScale() const { return AxisScaleValue; }

    // Stored jaw position by index (OpenPoint .. UserPoint); (0, 0, 0)
    // when the recording has none, and for any other index.
    const Vec& GetPoint(int index) const;
    // The TENS rest and pulse positions (three floats of the recording,
    // as they are); (0, 0, 0) without a TENS pulse.
    const Vec& GetTENSRestPosition() const { return TENSRest; }
    const Vec& GetTENSPulsePosition() const { return TENSPulse; }

    TDataDocument* GetTraceDocument() const { return Trace; }
    // The recording of the trace document.
    RawDataFile* GetData() const;

private:
    void BuildPath(RawDataFile& data);

    TDataDocument* Trace;
    Vec AxisScaleValue;
    Vec Points[4];
    Vec TENSRest;
    Vec TENSPulse;
};

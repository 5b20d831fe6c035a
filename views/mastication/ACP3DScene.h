#pragma once

// TACPScene: the OpenGL drawing of the 3D average chewing pattern, kept in
// four display lists. One scene unit is 20 mm (model coordinates times
// 0.05). Three grey grid walls (back, side and floor, 1 mm apart) frame
// the pattern; the lateral, vertical and anteroposterior axes with
// millimetre ticks run through the origin and along the walls; the path is
// drawn with its frontal, horizontal and sagittal projections on the
// walls, the opening half in the opening colour (colour table entry 24)
// and the closing half in the closing colour (entry 25); two magenta
// lines show the pattern's opening and closing directions.
//
// In print mode (paper, bitmaps) the background is white and the axis
// colours are darkened for white paper.

#include "model3d/Vec.h"
#include "platform/ogl/OGL.h"
#include "shared/Export.h"

class TACP_3D_Document;

class CLY_EXPORT TACPScene : public OGL {
public:
    // Eye (4, 3, 4), looking at (0, -0.25, 0), y up.
    TACPScene();
    ~TACPScene() override;

    bool Resize(int width, int height) override;
    bool Init() override;
    bool Render() override;
    void Generate() override;

    // The frame bounds in scene units, as the last Generate set them.
    struct Bounds {
        float xmin = 0.0f;
        float xmax = 0.0f;
        float ybot = 0.0f;
        float zback = 0.0f;
    };
    const Bounds& GetBounds() const { return Frame; }

    TACP_3D_Document* Document = nullptr;
    unsigned PathList = 0;
    unsigned FrameList = 0;
    unsigned OpeningList = 0;
    unsigned ClosingList = 0;

private:
    void RecordFrame(const Vec& low, const Vec& high);
    void RecordPath(Vec& first, Vec& last);
    void RecordDirection(unsigned list, const Vec& from, const Vec& direction);
    // A colour table entry as drawn (darkened for paper in print mode).
    void UseColour(int entry) const;
    void DeleteLists();

    Bounds Frame;
};

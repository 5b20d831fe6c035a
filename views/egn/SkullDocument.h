#pragma once

// T3D_Skull_Document: the model document of the skull animation. It loads
// the simple or the detailed skull model from this library's resources
// (objects in order: skull, upper teeth, lower teeth, mandible, magnet, in
// millimetres with x lateral, y up and z forward) and derives from it what
// the jaw movement needs: the hinge pivot and axis (from the mandible) and
// the magnet centre. As the child of a recording's document it also takes
// the jaw position at the recording's widest opening. The callers fill the
// EMG channel list and the flags directly; the skull scene and view read
// them.

#include "model3d/ModelDocument.h"
#include "model3d/Vec.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <string>

class CLY_EXPORT T3D_Skull_Document : public TModelDocument {
public:
    static constexpr int kMaxEMGChannels = 8;
    // RCDATA resources of this library's module holding the two models.
    static constexpr int kSimpleModelResource = 18;
    static constexpr int kDetailedModelResource = 19;

    // With a parent (the recording's TDataDocument) the document is its
    // child and reads the widest opening from its recording.
    explicit T3D_Skull_Document(OWL::TDocument* parent = nullptr);
    ~T3D_Skull_Document() override;

    // Replaces the objects by the detailed (`complex`) or simple model and
    // derives the hinge and magnet geometry from it. A missing resource
    // leaves the document without objects and the geometry as it was.
    // Returns whether a model was read.
    bool LoadModel(bool complex);

    // Lists an EMG channel for the scene's indicators: indicator position
    // index (0..7), label and colour. Calls beyond the eighth are ignored.
    void AddEMGChannel(int position, const char* label, OWL::TColor colour) {
        if (NumEMGChannels < 0 || NumEMGChannels >= kMaxEMGChannels) {
            return;
        }
        EMGPositions[NumEMGChannels] = position;
        EMGLabels[NumEMGChannels] = label ? label : "";
        EMGColors[NumEMGChannels] = colour;
        ++NumEMGChannels;
    }

    // The mastication library's name for switching the indicators on.
    void ShowEMG(bool on = true) { EMGAnimation = on; }

    // The defaults of the derived geometry (before any model is read).
    static constexpr Vec kDefaultMagnetCentre{0.0, -40.0, 80.0};
    static constexpr Vec kDefaultHingeAxis{50.0, 0.0, 0.0};
    static constexpr Vec kDefaultHingePivot{0.0, -30.0, 15.0};

    OWL::TDocument* ParentDocument = nullptr; // the recording's document or null; not owned
    Vec Unused1;
    Vec Unused2;
    Vec MagnetCentre = kDefaultMagnetCentre; // middle of the magnet's box (mm)
    // Jaw position at the recording's widest opening: (channel 3, channel 1,
    // channel 0) in millimetres; (0, 0, 0) without a recording.
    Vec MaxOpenPosition;
    Vec HingeAxis = kDefaultHingeAxis;   // along x, the mandible's largest x long
    Vec HingePivot = kDefaultHingePivot; // the condyles: 30 mm below the mandible's top, 15 mm before its back
    bool StopRequested = false;          // set by Esc in the skull view; the animating caller clears it
    bool HasRotationData = false;        // the recording holds rotation channels
    bool ComplexModel = true;            // the last argument of LoadModel
    bool Shaded = true;                  // filled drawing; false draws lines
    int NumEMGChannels = 0;
    OWL::TColor EMGColors[kMaxEMGChannels];
    std::string EMGLabels[kMaxEMGChannels];
    int EMGPositions[kMaxEMGChannels] = {};
    bool EMGAnimation = false; // the scene shows the listed channels as indicators

    // Whether the last LoadModel read a model.
    bool HasModel() const { return GetObjectCount() > 0; }

private:
    void FindWidestOpening();
    void DeriveGeometry();
};

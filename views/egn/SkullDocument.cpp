#include "views/egn/SkullDocument.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "platform/win/Resources.h"
#include "views/egn/EGNViewModule.h"

namespace {

// Jaw-tracking channel numbers.
constexpr int kChannelAP = 0;
constexpr int kChannelVertical = 1;
constexpr int kChannelLateral = 3;

// Objects of the skull models.
constexpr int kMandibleObject = 3;
constexpr int kMagnetObject = 4;

// The condyles lie this far below the mandible's top and in front of its
// rearmost point (mm).
constexpr double kCondyleDrop = 30.0;
constexpr double kCondyleDepth = 15.0;

} // namespace

T3D_Skull_Document::T3D_Skull_Document(OWL::TDocument* parent)
    : TModelDocument(parent), ParentDocument(parent) {
    LoadModel(true);
    if (ParentDocument) {
        FindWidestOpening();
    }
}

T3D_Skull_Document::~T3D_Skull_Document() = default;

bool T3D_Skull_Document::LoadModel(bool complex) {
    FlushObjects();
    ComplexModel = complex;
    OWL::TModule& module = clyegnvw::Module();
    const int id = complex ? kDetailedModelResource : kSimpleModelResource;
    HRSRC resource = FindResource(module.GetInstance(), MAKEINTRESOURCE(id), RT_RCDATA);
    if (!resource) {
        return false;
    }
    const bool read = Open(module.GetInstance(), resource);
    StopRequested = false;
    DeriveGeometry();
    return read && HasModel();
}

void T3D_Skull_Document::DeriveGeometry() {
    if (GetObjectCount() > kMandibleObject) {
        Vec low;
        Vec high;
        (*Objects)[kMandibleObject]->CalculateExtent(low, high);
        HingePivot = Vec(0.0, high.y - kCondyleDrop, low.z + kCondyleDepth);
        HingeAxis = Vec(high.x, 0.0, 0.0);
    }
    if (GetObjectCount() > kMagnetObject) {
        Vec low;
        Vec high;
        (*Objects)[kMagnetObject]->CalculateExtent(low, high);
        MagnetCentre = low + (high - low) * 0.5;
    }
}

void T3D_Skull_Document::FindWidestOpening() {
    auto* trace = dynamic_cast<TDataDocument*>(ParentDocument);
    RawDataFile* data = trace ? trace->GetData() : nullptr;
    if (!data) {
        return;
    }
    HasRotationData = data->RotationData();
    if (data->SampleCount() == 0) {
        return; // no frame to read a position from
    }
    // The first frame at which the vertical channel holds its largest raw
    // sample (frame 0 when the channel is absent or nothing matches).
    const unsigned int frame =
        data->GetOffset(kChannelVertical, data->GetMaximum(kChannelVertical));
    MaxOpenPosition = Vec(data->GetEGNChannelValue(kChannelLateral, frame),
                          data->GetEGNChannelValue(kChannelVertical, frame),
                          data->GetEGNChannelValue(kChannelAP, frame));
}

// The EGN sweep view's 3-D skull: opening the skull view, the scale of its
// EMG level bars, and moving the jaw and the bars with the cursor.

#include "views/egn/EGNSweepView.h"

#include "views/egn/SkullDocument.h"
#include "views/egn/SkullScene.h"
#include "views/egn/SkullView.h"

#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// A channel's value at a frame for the skull: 0 for a channel the
// recording lacks and for a value that is no number.
double SkullValue(RawDataFile& recording, int channel, unsigned frame) {
    if (!recording.ChannelPresent(channel)) {
        return 0.0;
    }
    const double value = recording.GetEGNChannelValue(channel, frame);
    return std::isfinite(value) ? value : 0.0;
}

// The camera distance of the skull view in the sweep's layout.
constexpr float kSkullDistance = 3.3f;

} // namespace

void TEGNSweepView::SkullPose(RawDataFile& recording, unsigned frame, Vec& position,
                              Vec& rotation) {
    rotation = Vec(0.0, 0.0, 0.0);
    if (recording.RotationData()) {
        rotation = TSkullScene::JawRotationFromChannels(SkullValue(recording, 12, frame),
                                                        SkullValue(recording, 2, frame),
                                                        SkullValue(recording, 13, frame));
    }
    position = Vec(SkullValue(recording, 3, frame), -SkullValue(recording, 1, frame),
                   -SkullValue(recording, 0, frame));
}

void TEGNSweepView::SetEMGScale() {
    RawDataFile* recording = Document->GetData();
    if (!recording) {
        return;
    }
    if (HasEMG) {
        switch (static_cast<int>(Document->Scale(EMGSlots[0]))) {
        case 0: EMGFullScale = 400.0; break;
        case 1: EMGFullScale = 200.0; break;
        case 2: EMGFullScale = 50.0; break;
        case 5: EMGFullScale = 10.0; break;
        case 10: EMGFullScale = 5.0; break;
        case 20: EMGFullScale = 2.5; break;
        default: EMGFullScale = 200.0; break;
        }
    }
    const unsigned maximum = recording->MaximumValue();
    EMGScale = maximum > 0 ? 1600.0 / maximum / EMGFullScale : 0.0;
    LevelWindow = static_cast<unsigned>(recording->SampleRate() * 400 * 0.001);
}

void TEGNSweepView::AnimateSkull(unsigned sample) {
    auto* view = SkullViewAlive() ? dynamic_cast<T3D_Skull_View*>(SkullView) : nullptr;
    RawDataFile* recording = Document->GetData();
    if (!view || !recording || !ZoomCursor) {
        return;
    }
    const unsigned count = recording->SampleCount();
    if (count == 0) {
        return;
    }
    sample = std::min(sample, count - 1);
    TSkullScene& scene = view->GetSkullScene();
    Vec position;
    Vec rotation;
    SkullPose(*recording, sample, position, rotation);
    scene.Animate(position, rotation);
    // The skull view belongs to the skull document, so the recording's time
    // notifications do not reach its slider: it is told here.
    view->VnTimeChanged(static_cast<LPARAM>(sample));
    view->Invalidate(false);

    if (!SkullDoc || &view->GetSkullDocument() != SkullDoc || !SkullDoc->EMGAnimation) {
        return;
    }
    // The mean rectified deviation from each channel's baseline over the
    // level window around the sample, not reaching before the recording.
    const unsigned half = LevelWindow / 2;
    const unsigned first = sample < half ? sample : sample - half;
    const unsigned last = std::min(sample + half, count);
    const unsigned frames = last > first ? last - first : 0;
    if (frames == 0) {
        return;
    }
    const unsigned channels = recording->NumberOfChannels();
    float levels[8] = {};
    for (int j = 0; j < EMGChannelCount; ++j) {
        double sum = 0.0;
        for (unsigned f = first; f < last; ++f) {
            const int value = (*recording)[f * channels + static_cast<unsigned>(EMGSlots[j])];
            sum += std::abs(value - EMGBaselines[j]);
        }
        levels[EMGIndices[j]] = static_cast<float>(sum * EMGScale / frames);
    }
    scene.AnimateEMG(levels);
    view->Invalidate(false);
}

void TEGNSweepView::CmSkull() {
    if (SkullViewAlive()) {
        return;
    }
    SkullView = nullptr;
    if (Parent) {
        Parent->ShowWindow(SW_RESTORE);
    }
    // A new zoom cursor at the graph's left edge.
    if (ZoomCursor && IsWindow()) {
        StartDrag();
        if (DragDC) {
            ZoomCursor->Draw(*DragDC);
        }
        EndDrag();
    }
    CreateCursor();
    if (IsWindow()) {
        StartDrag();
        if (DragDC) {
            ZoomCursor->Draw(*DragDC);
        }
        EndDrag();
        SetCapture();
    }
    Hourglass(true);

    // The document of an earlier skull view, unless it went with that view.
    if (SkullDocAlive()) {
        delete SkullDoc;
    }
    SkullDoc = new T3D_Skull_Document(Document);
    SkullDoc->SetTitle(Document->GetTitle());
    if (HasEMG) {
        RawDataFile* recording = Document->GetData();
        SkullDoc->EMGAnimation = true;
        for (int j = 0; j < EMGChannelCount && recording; ++j) {
            const int number = EMGIndices[j] + 4;
            SkullDoc->AddEMGChannel(EMGIndices[j], recording->ChannelLabel(EMGSlots[j]),
                                    GlobalGraphColors()[number]);
        }
        SetEMGScale();
    }

    SkullView = OpenView("SKULL", *SkullDoc);
    // Before any zoom there is no summary pane: the skull takes the right
    // half of the client area.
    OWL::TRect place = SummaryRect;
    if (place.Width() <= 0 || place.Height() <= 0) {
        const OWL::TRect area = ClientArea();
        place = OWL::TRect(area.Width() / 2, 0, area.Width(), area.Height());
    }
    Place(SkullView, place.left, place.top, place.Width(), place.Height(), true);
    if (auto* view = dynamic_cast<T3D_Skull_View*>(SkullView)) {
        view->SetDistance(kSkullDistance);
        AnimateSkull(CursorCentreSample());
    }
    ActivateSweepFrame();
    Hourglass(false);
    if (IsWindow()) {
        ReleaseCapture();
    }
}

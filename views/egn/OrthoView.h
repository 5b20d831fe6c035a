#pragma once

// TEGNOrthoView: a jaw-tracking recording on a model of the lower teeth
// and mandible in four panes (see OrthoScene.h), with a slider along the
// bottom that picks the moment shown. The view makes a
// TEGNOrthoModelDocument as a child of the recording's document, which
// owns it.
//
// TEGNOrthoSlider is the view's slider: Page Up, Page Down, End, Home and
// the arrows move it; every other key goes to the view.

#include "platform/ogl/GLView.h"
#include "docview/KeyForwardingSlider.h"
#include "shared/Export.h"
#include "views/egn/OrthoScene.h"

#include <string>
#include <vector>

class RawDataFile;
class TDataDocument;
class TEGNOrthoModelDocument;

class CLY_EXPORT TEGNOrthoSlider : public TKeyForwardingSlider {
public:
    using TKeyForwardingSlider::TKeyForwardingSlider;
};

class CLY_EXPORT TEGNOrthoView : public TGLView {
public:
    static constexpr int kSliderId = 99;
    // The program's string "Orthographic EGN".
    static constexpr UINT kViewNameString = 1270;
    // Marks of the slider's ruler.
    static constexpr int kRulerMarks = 2000;

    TEGNOrthoView(TDataDocument& doc, OWL::TWindow* parent = nullptr);
    ~TEGNOrthoView() override;

    static const OWL::TResponseTable<TEGNOrthoView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    OGL* GetScene() override { return &Scene; }
    TEGNOrthoScene& GetOrthoScene() { return Scene; }
    TEGNOrthoModelDocument* GetModelDocument() const { return ModelDocument; }
    TEGNOrthoSlider* GetSlider() const { return Slider; }
    // The ruler positions set at the last resize.
    const std::vector<int>& GetRuler() const { return Ruler; }

    static const char* StaticName() { return "Orthographic EGN"; }
    const char* GetViewName() override;
    const char* GetClassName() override { return "TEGNOrthoView"; }

    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void EvHScroll(UINT scrollCode, UINT thumbPos, HWND control) override;
    // The slider's position as a frame of the recording, shown.
    void SliderMoved();
    // The frame a slider position stands for at a client width.
    static unsigned FrameAt(unsigned sampleCount, int position, int width);

    void CmSaveAsImage();
    LRESULT EvCopyView(WPARAM width, LPARAM height);
    bool VnViewClosed(LPARAM item);

protected:
    void SetupWindow() override;

private:
    TEGNOrthoScene Scene;
    TEGNOrthoModelDocument* ModelDocument = nullptr;
    RawDataFile* Recording = nullptr;
    unsigned SampleCount = 0;
    TEGNOrthoSlider* Slider = nullptr;
    std::vector<int> Ruler;
    std::string ViewName;
};

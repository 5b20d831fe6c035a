#pragma once

// TWavelet3DView: a TWavelet_3D_Document as two 3D surfaces side by side
// (see WaveletScene.h), with a slider along the bottom that moves a cutting
// plane across both surfaces and a marker along the slant trace. The menu
// changes the wavelet type, the number of scales and the vertical scale,
// each followed by a new transform; F7 (or "Animate") turns the picture one
// degree per tenth of a second about the vertical axis until Esc (or "Stop
// Animation"). The view never deletes its document.
//
// TWaveletSlider is the view's slider: Page Up, Page Down, End, Home and
// the arrows move it; every other key goes to the view, so Esc, F7 and the
// context-menu key work while the slider has the focus.

#include "model3d/Vec.h"
#include "platform/ogl/GLView.h"
#include "docview/KeyForwardingSlider.h"
#include "shared/Export.h"
#include "views/wavelet/WaveletScene.h"

#include <cstddef>
#include <string>

class TWavelet_3D_Document;

class CLY_EXPORT TWaveletSlider : public TKeyForwardingSlider {
public:
    using TKeyForwardingSlider::TKeyForwardingSlider;
};

class CLY_EXPORT TWavelet3DView : public TGLView {
public:
    static constexpr int kSliderId = 99;
    static constexpr UINT kAnimationTimer = 1;
    // Frames per second of the animation started from the menu or F7.
    static constexpr int kAnimationRate = 10;
    // Characters of the caption, the terminating zero included.
    static constexpr std::size_t kCaptionSize = 50;

    TWavelet3DView(TWavelet_3D_Document& document, OWL::TWindow* parent = nullptr);
    ~TWavelet3DView() override;

    static const OWL::TResponseTable<TWavelet3DView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    OGL* GetScene() override { return &Scene; }
    TWaveletScene& GetWaveletScene() { return Scene; }
    TWavelet_3D_Document& GetDocument() const { return Document; }
    TWaveletSlider* GetSlider() const { return Slider; }

    // The library's string 1724 "Wavelet Transform View".
    static const char* StaticName();
    const char* GetViewName() override { return StaticName(); }
    const char* GetClassName() override { return "TWavelet3DView"; }

    // The wavelet type shown and its command (401 to 441; 0 for a name
    // that has none), and the caption "Wavelet Type: " + name.
    const std::string& GetTypeName() const { return TypeName; }
    UINT GetTypeCommand() const { return TypeCommand; }
    const std::string& GetCaption() const { return Caption; }
    // The command of a wavelet name (0 when none) and the name of a command
    // (empty outside 401 to 441).
    static UINT CommandOfType(const char* name);
    static const char* TypeOfCommand(UINT command);

    bool IsAnimating() const { return AnimationTimer != 0; }
    double GetRotationAngle() const { return RotationAngle; }
    double GetRotationStep() const { return RotationStep; }
    // Sets timer 1 to tick every 1000 / framesPerSecond ms unless one runs
    // or the interval is not positive; when the timer cannot be had, asks
    // to retry.
    void StartAnimation(int framesPerSecond);
    void StopAnimation();

    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void EvRButtonDown(UINT modKeys, const OWL::TPoint& point) override;
    void EvTimer(UINT timerId) override;
    // The slider's scroll messages reach EvSliderNotify as notifications
    // of control 99.
    void EvHScroll(UINT scrollCode, UINT thumbPos, HWND control) override;

    bool VnViewClosed(LPARAM item);
    bool VnDataChanged(LPARAM item);
    LRESULT EvCopyToClipboard(WPARAM width, LPARAM height);
    void EvSliderNotify(UINT code);
    void CmSaveImage();
    void CmWaveletScales();
    void CmVerticalScale();
    void CmAnimate() { StartAnimation(kAnimationRate); }
    void CeAnimate(OWL::TCommandEnabler& ce) { ce.Enable(AnimationTimer == 0); }
    void CmStopAnimation() { StopAnimation(); }
    void CeStopAnimation(OWL::TCommandEnabler& ce) { ce.Enable(AnimationTimer != 0); }
    void CmWaveletType(UINT command);
    void CeWaveletType(OWL::TCommandEnabler& ce);

protected:
    void SetupWindow() override;

private:
    // Transforms the document again and shows the result: mouse captured
    // and the wait cursor shown meanwhile.
    void Recompute();
    void ShowType(const std::string& name);
    bool FrameIsIconic() const;

    TWaveletScene Scene;
    TWavelet_3D_Document& Document;
    std::string TypeName;
    UINT TypeCommand = 0;
    std::string Caption;
    UINT_PTR AnimationTimer = 0;
    double RotationAngle = 0.0;
    double RotationStep = 1.0;
    Vec RotationAxis{0.0, 1.0, 0.0};
    TWaveletSlider* Slider = nullptr;
};

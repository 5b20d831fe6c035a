#pragma once

// TActivityWindow: a picture of the head and jaw muscles with up to eight
// muscle indicators over it, placed at fractions of the displayed picture
// (per-user settings under "\EMG\Activity", with the six level thresholds).
// Three modes: the picture only; positioning, where every indicator shows
// as an outline with its label and can be dragged; and display, where the
// indicators show the last levels handed to UpdateDisplay. The indicators
// come in pairs (left and right of one muscle) that the Muscles command
// switches on and off.

#include "image/DIBWindow.h"
#include "platform/owl/DC.h"
#include "shared/Export.h"

#include <array>
#include <memory>
#include <vector>

namespace clyemgvw {
class TIndicator;
}

// Mode of the activity picture.
enum EMGMode { EMGModeNone = 0, EMGModePositioning = 1, EMGModeDisplay = 2 };

// Where each indicator sits: its top-left corner as fractions of the
// displayed picture's width and height.
class CLY_EXPORT IndicatorLocations {
public:
    static constexpr int kCount = 8;
    IndicatorLocations();
    float X(int i) const { return Points[static_cast<std::size_t>(i)][0]; }
    float Y(int i) const { return Points[static_cast<std::size_t>(i)][1]; }
    void Set(int i, float x, float y) { Points[static_cast<std::size_t>(i)] = {x, y}; }

private:
    std::array<std::array<float, 2>, kCount> Points;
};

class CLY_EXPORT TActivityWindow : public TDIBWindow {
public:
    static constexpr int kMaxIndicators = 8;

    TActivityWindow(OWL::TWindow* parent, const char* title, const char* pictureFile);
    // Stores the indicator locations.
    ~TActivityWindow() override;

    static const OWL::TResponseTable<TActivityWindow> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // Whether the picture was loaded; callers delete the window otherwise.
    virtual bool CreationOK();
    // Appends an indicator and takes it over.
    virtual void AddIndicator(clyemgvw::TIndicator* indicator);
    // (Re)builds the indicators: `count` of them (at most 8) labelled by
    // `labels` (kept, not copied), judged by the resting or the functional
    // thresholds, with `maxLevel` as their full scale.
    virtual void SetupAnimation(int count, bool resting, const char** labels, int maxLevel);
    // Shows the levels, one per indicator in order; without a DC only in
    // display mode. In positioning mode the indicators are rebuilt and the
    // window goes to display mode first.
    virtual void UpdateDisplay(float* levels, OWL::TDC* dc);
    void SetMode(EMGMode mode);
    EMGMode GetMode() const { return Mode; }

    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void EvLButtonDown(UINT modKeys, const OWL::TPoint& point) override;
    void EvMouseMove(UINT modKeys, const OWL::TPoint& point) override;
    void EvLButtonUp(UINT modKeys, const OWL::TPoint& point) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void EvGetMinMaxInfo(MINMAXINFO& info) override;
    void Destroy(int returnValue = 0) override;

    void CmThresholds();
    void CmMuscles();
    void CmMoveIndicators();
    void CeMoveIndicators(OWL::TCommandEnabler& ce);

    // ---- State, for the views and the tests.
    // Side of an indicator's square at the displayed picture size.
    int IndicatorSide() const;
    // The square of indicator i (0..7) at the displayed size, kept inside
    // the picture.
    OWL::TRect IndicatorSquare(int i) const;
    // The squares of the indicators made by the last SetupAnimation (the
    // enabled pairs only), in label order, moved by drags.
    const std::vector<OWL::TRect>& IndicatorSquares() const { return Squares; }
    // Which label each square belongs to.
    const std::vector<int>& IndicatorIndices() const { return SquareIndices; }
    const std::vector<std::shared_ptr<clyemgvw::TIndicator>>& GetIndicators() const { return Indicators; }
    int IndicatorCount() const { return Count; }
    bool IsResting() const { return Resting; }
    void SetResting(bool resting) { Resting = resting; }
    int GetMaxLevel() const { return MaxLevel; }
    const char* const* GetLabels() const { return Labels.data(); }
    const std::array<float, 6>& GetThresholds() const { return Thresholds; }
    const std::array<float, kMaxIndicators>& GetLastLevels() const { return LastLevels; }
    const IndicatorLocations& GetLocations() const { return Locations; }
    bool PairEnabled(int pair) const { return Pairs[static_cast<std::size_t>(pair)]; }
    void EnablePair(int pair, bool on) { Pairs[static_cast<std::size_t>(pair)] = on; }
    OWL::TSize DisplayedPicture() const { return PictureSize; }

protected:
    void SetupWindow() override;

private:
    void ReadSettings();
    void WriteLocations();
    void WriteThresholds(const char (*texts)[6]);
    void Rebuild();
    void BeginDrag();
    void EndDrag();
    void DrawOutline(OWL::TDC& dc, const OWL::TRect& square);
    // The picture drawn at its displayed size into a memory DC.
    void RenderPicture(OWL::TDC& dc) const;
    // The picture on a printed page: rendered at its displayed size, then
    // stretched into the page's mapping (a device-pixel copy would print
    // it at the printer's pixel size in a corner of its place).
    void PrintPicture(OWL::TDC& dc) const;
    // A new bitmap of the picture (as rendered into `picture`) under the square.
    HBITMAP TakeBackground(OWL::TDC& picture, const OWL::TRect& square) const;

    EMGMode Mode = EMGModeNone;
    int MaxLevel = 0;
    int Count = 0;
    std::array<float, kMaxIndicators> LastLevels{};
    std::array<const char*, kMaxIndicators> Labels{};
    std::array<bool, 4> Pairs{true, true, true, true};
    IndicatorLocations Locations;
    std::array<OWL::TPoint, kMaxIndicators> Positions{};
    OWL::TSize PictureSize;
    bool Resting = false;
    std::array<float, 6> Thresholds{1.5f, 2.5f, 4.0f, 5.0f, 100.0f, 500.0f};
    std::vector<std::shared_ptr<clyemgvw::TIndicator>> Indicators;
    std::vector<OWL::TRect> Squares;
    std::vector<int> SquareIndices;
    std::unique_ptr<OWL::TClientDC> DragDC;
    bool Dragging = false;
    int DragIndex = -1;
    OWL::TPoint DragAnchor;
};

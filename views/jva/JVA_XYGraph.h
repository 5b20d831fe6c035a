#pragma once

// TJVA_XYGraph: the JVA X-Y plot of a joint-vibration recording in two
// square panels, the opening velocity against the vertical opening on the
// left and the frontal path on the right (only the velocity panel for a
// quick scan). Around the paths (TJVA_XYDataSet) it draws a dotted
// millimetre grid, the orientation face, the scale texts and the
// recording's description and date.

#include "docview/Graph.h"
#include "shared/Export.h"

#include <memory>

class RawDataFile;
class TJVA_XYDataSet;

class CLY_EXPORT TJVA_XYGraph : public TGraph {
public:
    TJVA_XYGraph(int x, int y, int originX, int originY, int width, int height,
                 RawDataFile* recording, double* scales, OWL::TColor* colours);
    ~TJVA_XYGraph() override;

    void SetOffset(unsigned int, OWL::TDC*) override {}
    bool IsSweep() override { return false; }
    // The data set's channel with that number (16 velocity, 17 frontal).
    TDataChannel* GetDataChannel(int number) override;
    void DrawGrid(OWL::TDC& dc) override;
    void DrawData(OWL::TDC& dc, int first, int slowdown) override;
    bool ContinueData(OWL::TDC& dc, double elapsedMs) override;
    bool DataPending() const override;
    void InitializeData(OWL::TDC& dc, bool recalculate) override;
    void Show(OWL::TDC& dc) override;

    // Ends a paced drawing where it stands (the arrows are still drawn).
    void EndPacedData(OWL::TDC& dc);
    // Moves both cursors to `sample`.
    void UpdateDisplay(unsigned sample, OWL::TDC* dc);

    TJVA_XYDataSet* GetDataSet() const { return DataSet.get(); }
    RawDataFile* GetRecording() const { return Recording; }
    // The font height, at most |FontSize()|, for which 16 lines of "O" fit
    // the graph's height (not below 4).
    int FittingFontSize(OWL::TDC& dc) const;

private:
    // A panel's dotted grid, three divisions to each side of its origin
    // and seven of opening below it, only the rows at or above `floor`.
    void DrawPanelGrid(OWL::TDC& dc, TDataChannel* panel, double dx, double dy,
                       OWL::TColor& dotColour, int floor);
    void DrawFace(OWL::TDC& dc, DWORD rop);

    RawDataFile* Recording;
    std::unique_ptr<TJVA_XYDataSet> DataSet;
};

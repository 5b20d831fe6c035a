#include "app/shell/TemplateRegistry.h"

#include "app/reports/PDFView.h"
#include "app/reports/ReportDocument.h"
#include "app/reports/ReportView.h"
#include "app/shell/ClyDocTemplate.h"
#include "app/shell/ProgramStrings.h"

#include "docview/DataDocument.h"
#include "docview/EGN3DView.h"
#include "docview/EMGLevelView.h"
#include "docview/NotebookDocument.h"
#include "docview/NotebookView.h"
#include "docview/SweepView.h"
#include "docview/TraceInfoView.h"
#include "docview/ZoomView.h"
#include "image/ImageDocument.h"
#include "image/ImageView.h"
#include "views/egn/EGNNarrative.h"
#include "views/egn/EGNSummaryDocument.h"
#include "views/egn/EGNSummaryView.h"
#include "views/egn/EGNSweepView.h"
#include "views/egn/XYSummaryDocument.h"
#include "views/egn/XYSummaryView.h"
#include "views/egn/DualXYView.h"
#include "views/egn/OrthoView.h"
#include "views/egn/XYView.h"
#include "views/jva/JVASummaryDocument.h"
#include "views/jva/JVA_XYView.h"
#include "views/egn/SkullDocument.h"
#include "views/egn/SkullView.h"
#include "views/jva/JVASweepView.h"
#include "views/emg/ActivityView.h"
#include "views/emg/EMGAverageDocument.h"
#include "views/emg/EMGAverageView.h"
#include "views/emg/EMGFrequencyView.h"
#include "views/emg/EMGHiLoLevelView.h"
#include "views/emg/TScanView.h"
#include "views/emg/EMGNarrativeView.h"
#include "views/emg/EMGSummaryDocument.h"
#include "views/emg/EMGSummaryView.h"
#include "views/emg/EMGSweepView.h"
#include "views/emg/EMGZoomView.h"
#include "views/jva/JVADiagnosisDialog.h"
#include "views/jva/JVASummaryDocument.h"
#include "views/jva/MeanFrequencyView.h"
#include "views/jva/FrequencyView.h"
#include "views/jva/JVASummaryDocument.h"
#include "views/jva/JVASummaryView.h"
#include "views/mastication/ACP3DDocument.h"
#include "views/mastication/ACP3DView.h"
#include "views/mastication/ChewXYView.h"
#include "views/mastication/ChewingCycleView.h"
#include "views/mastication/ChewingMotionView.h"
#include "views/mastication/ChewingPatternSweepView.h"
#include "views/mastication/ChewingPatternView.h"
#include "views/mastication/EMGMasticationSummaryView.h"
#include "views/mastication/MasticationNarrativeView.h"
#include "views/mastication/MasticationSummaryView.h"
#include "views/mastication/MasticationView.h"
#include "views/mastication/RMSView.h"
#include "views/wavelet/Wavelet3DDocument.h"
#include "views/wavelet/Wavelet3DView.h"
#include "views/mastication/RMSSuperView.h"
#include "views/mastication/RMSZoomView.h"
#include "views/mastication/SegmentedXYView.h"
#include "views/mastication/analysis/EMGMasticationDocument.h"
#include "views/mastication/analysis/MasticationDocument.h"
// The JVA zoom view, face animation and superimposed view.
#include "views/jva/FaceView.h"
#include "views/jva/JVASummaryDocument.h"
#include "views/jva/JVASuperSweepView.h"
#include "views/jva/JVAZoomView.h"
#include "views/zqv/MultiSweepView.h"
#include "views/zqv/ZQVTENSSweepView.h"
#include "views/mastication/analysis/RMSDocument.h"
#include "views/jva/JVANarrativeView.h"
#include "views/jva/JVASummaryDocument.h"

namespace calyra {

void TTemplateList::AttachTo(OWL::TDocManager& manager) const {
    for (const auto& tpl : Templates) {
        manager.AttachTemplate(*tpl);
    }
}

void RegisterDocumentTemplates(TTemplateList& list, OWL::TModule& program, bool zqvMode) {
    // Descriptions read from the string table keep at most 79 characters.
    auto text = [&program](UINT id) { return program.LoadString(id).substr(0, 79); };

    // The trace views (with a view mask), the views opened by key, and the
    // image, in the registration order. The pairs whose view classes come
    // with the EMG, EGN, JVA, mastication, ZQV and report libraries join
    // this list in their places when those libraries exist.
    // The joint-vibration sweep: registered first, so that a recording of
    // joint vibrations picks it before the mastication sweep.
    list.Add<TClyDocTemplateT<TDataDocument, TJVASweepView>>(text(IDS_TMJ_VIBRATIONS).c_str(), "*.TRC", nullptr,
                                                              "TRC", kContentsVibration,
                                                              kTemplateAutoDeleteSingleView, &program);
    list.Add<TClyDocTemplateT<TDataDocument, TEMGSweepView>>(text(IDS_MUSCLES_EMG_SWEEP).c_str(), "*.TRC", nullptr,
                                                              "TRC", 15, kTemplateAutoDeleteSingleView, &program);
    // The mastication group's trace view: the chewing analysis of a recording
    // with jaw translation data. It follows the EMG sweep, so that a trace's
    // file name still matches the EMG sweep first (a chewing recording opens
    // in it through the first-view rules).
    list.Add<TClyDocTemplateT<TDataDocument, TMasticationView>>(text(IDS_MASTICATION_SWEEP).c_str(), "*.TRC",
                                                                 nullptr, "TRC", kContentsTranslation,
                                                                 kTemplateAutoDeleteSingleView, &program);
    // The ZQV views, in ZQV mode only: the TENS sweep of a recording (hidden
    // from the choice lists; the program opens it itself).
    if (zqvMode) {
        list.Add<TClyDocTemplateT<TDataDocument, TZQV_TENS_SweepView>>(text(IDS_TENS_SWEEP_VIEW).c_str(), "*.TRC",
                                                                        nullptr, "TRC", 31, kTemplateHiddenSingleView,
                                                                        &program);
        // The combined EMG and jaw-tracking sweep of the ZQV protocol: offered
        // as the averaged EMG view and as the EMG/EGN sweep, and opened by
        // the averaged view's zoom through "MULTI".
        list.Add<TClyDocTemplateT<TDataDocument, TMultiSweepView>>(text(IDS_EMG_AVERAGED_VIEW).c_str(), "*.TRC",
                                                                    nullptr, "TRC", 31,
                                                                    kTemplateAutoDeleteSingleView, &program);
        list.Add<TClyDocTemplateT<TDataDocument, TMultiSweepView>>(text(IDS_EMG_EGN_SWEEP).c_str(), "*.TRC",
                                                                    nullptr, "TRC", 31,
                                                                    kTemplateAutoDeleteSingleView, &program);
        list.Add<TClyDocTemplateT<TDataDocument, TMultiSweepView>>(text(IDS_EMG_EGN_SWEEP).c_str(), "MULTI",
                                                                    nullptr, "TRC", 31, kTemplateHiddenSingleView,
                                                                    &program);
    }
    list.Add<TClyDocTemplateT<TDataDocument, TXYView>>(text(IDS_JAW_TRACKER_XY).c_str(), "*.TRC", nullptr, "TRC",
                                                        kContentsTranslation | kContentsRotation,
                                                        kTemplateAutoDeleteSingleView, &program);
    list.Add<TClyDocTemplateT<TDataDocument, TXYDualView>>(text(IDS_DUAL_XY_VIEW).c_str(), "*.TRC", nullptr, "TRC",
                                                            kContentsTranslation | kContentsRotation,
                                                            kTemplateAutoDeleteSingleView, &program);
    list.Add<TClyDocTemplateT<TDataDocument, TEGN3DView>>(
        text(IDS_3D_JAW_TRACKER).c_str(), "EGN3D", nullptr, "TRC",
        kContentsTranslation | kContentsRotation, kTemplateAutoDeleteSingleView, &program);
    // The orthographic jaw-tracking view: the jaw model turned and moved as
    // recorded, in four panes, with condyle paths and helical axes.
    list.Add<TClyDocTemplateT<TDataDocument, TEGNOrthoView>>(
        text(IDS_ORTHOGRAPHIC_EGN).c_str(), "ORTHO", nullptr, "TRC",
        kContentsTranslation | kContentsRotation, kTemplateAutoDeleteSingleView, &program);
    // The jaw-tracking sweep, under both of its names.
    list.Add<TClyDocTemplateT<TDataDocument, TEGNSweepView>>(text(IDS_EGN_SWEEP).c_str(), "*.TRC", nullptr, "TRC",
                                                              kContentsTranslation | kContentsRotation,
                                                              kTemplateAutoDeleteSingleView, &program);
    list.Add<TClyDocTemplateT<TDataDocument, TEGNSweepView>>(text(IDS_JAW_TRACKER_EGN_SWEEP).c_str(), "*.TRC",
                                                              nullptr, "TRC", kContentsTranslation | kContentsRotation,
                                                              kTemplateAutoDeleteSingleView, &program);
    list.Add<TClyDocTemplateT<TDataDocument, TTraceInfoView>>(text(IDS_TRACE_INFORMATION).c_str(), "INFO", nullptr,
                                                               "TRC", 255, kTemplateAutoDeleteSingleView,
                                                               &program);
    // The JVA sweep's zoom view, opened by that sweep only.
    list.Add<OWL::TDocTemplateT<TDataDocument, TJVAZoomView>>("JVA Zoom", "ZOOMJV", nullptr, nullptr,
                                                             kTemplateHidden, &program);
    list.Add<TClyDocTemplateT<TDataDocument, TSweepView>>(text(IDS_COMBINED_SWEEP).c_str(), "COMBO", nullptr,
                                                           nullptr, 0, 0, &program);
    // The skull animation: opened by the views that animate it, never offered.
    list.Add<OWL::TDocTemplateT<T3D_Skull_Document, T3D_Skull_View>>(
        "3D Skull Animation", "SKULL", nullptr, "TRC", kTemplateHiddenSingleView, &program);
    list.Add<OWL::TDocTemplateT<TDataDocument, TZoomView>>("Zoom", "ZOOM", nullptr, nullptr, kTemplateHidden,
                                                          &program);
    list.Add<OWL::TDocTemplateT<TDataDocument, TEMGSweepView>>("EMGSweep", "EMGSWP", nullptr, nullptr,
                                                              kTemplateHidden, &program);
    list.Add<OWL::TDocTemplateT<TDataDocument, TEMGZoomView>>("EMG Zoom", "ZOOMEM", nullptr, nullptr,
                                                             kTemplateHidden, &program);
    list.Add<TClyDocTemplateT<TDataDocument, TXYView>>("X-Y", "XY", nullptr, nullptr, 0, 0, &program);
    list.Add<TClyDocTemplateT<TDataDocument, TEGNSweepView>>("EGNSweep", "EGNSWP", nullptr, nullptr, 0, 0, &program);
    list.Add<OWL::TDocTemplateT<TEMGSummaryDocument, TEMGFrequencyView>>("EMG Frequency Spectra", "EMGFFT", nullptr,
                                                                         "TRC", kTemplateHiddenSingleView, &program);
    list.Add<OWL::TDocTemplateT<TEMGAverageDocument, TEMGAverageView>>("EMG Average", "EMGAVE", nullptr, "TRC",
                                                                      kTemplateHiddenSingleView, &program);
    // The EMG levels beside the occlusion scanner, opened by the EMG sweep's T-Scan layout.
    list.Add<OWL::TDocTemplateT<TDataDocument, TTScanView>>("T-Scan Activity", "TSCAN", nullptr, "TRC",
                                                           kTemplateHiddenSingleView, &program);
    list.Add<OWL::TDocTemplateT<TDataDocument, TEMGLevelView>>("EMG Levels", "EMGBAR", nullptr, "TRC",
                                                              kTemplateHiddenSingleView, &program);
    list.Add<OWL::TDocTemplateT<TDataDocument, TEMGHiLoLevelView>>("EMG Levels", "EMGHILO", nullptr, "TRC",
                                                                  kTemplateHiddenSingleView, &program);
    list.Add<OWL::TDocTemplateT<TImageDocument, TImageView>>("Image", "IMAGE", nullptr, "IMG",
                                                            kTemplateHiddenSingleView, &program);
    list.Add<OWL::TDocTemplateT<TNotebookDocument, TNotebookView>>("Notebook", "NOTES", nullptr, "PNB",
                                                                  kTemplateHiddenSingleView, &program);
    // The report windows: a report's text, and a PDF report.
    list.Add<OWL::TDocTemplateT<TReportDocument, TReportView>>("Report", "REPORT", nullptr, "TXT",
                                                              kTemplateHiddenSingleView, &program);
    // The face animation of a joint-vibration recording.
    list.Add<OWL::TDocTemplateT<TDataDocument, TFaceView>>("Animation", "FACE", nullptr, "TRC",
                                                          kTemplateHiddenSingleView, &program);
    list.Add<OWL::TDocTemplateT<TPDFDocument, TPDFView>>("PDF", "PDF", nullptr, "PDF",
                                                        kTemplateHiddenSingleView, &program);

    // The summary group. The joint-vibration summary's views: its table,
    // spectra, the doctor's diagnosis, its X-Y view, the superimposed
    // vibrations and its narrative.
    list.Add<OWL::TDocTemplateT<TJVASummaryDocument, TJVASummaryView>>("JVA Summary", "JVASUM", nullptr, "JVA",
                                                                      kTemplateHiddenSingleView, &program);
    list.Add<OWL::TDocTemplateT<TJVASummaryDocument, TFrequencyView>>("Spectra", "FFT", nullptr, "FFT",
                                                                     kTemplateHiddenSingleView, &program);
    list.Add<OWL::TDocTemplateT<TJVASummaryDocument, TJVADiagnosisDialog>>("JVA Diagnosis", "DIAGNO", nullptr, "INT",
                                                                          kTemplateHiddenSingleView, &program);
    list.Add<OWL::TDocTemplateT<TJVASummaryDocument, TJVA_XYView>>("JVA XY", "JVA_XY", nullptr, "INT",
                                                                  kTemplateHiddenSingleView, &program);
    list.Add<OWL::TDocTemplateT<TJVASummaryDocument, TJVASuperSweepView>>("JVA SuperSweep", "JVASUP", nullptr, "INT",
                                                                          kTemplateHiddenSingleView, &program);
    list.Add<OWL::TDocTemplateT<TJVASummaryDocument, TJVANarrativeView>>("JVA Narrative", "JVANAR", nullptr, "JVA",
                                                                        kTemplateHiddenSingleView, &program);
    // The wavelet transform of a marked vibration, opened by the JVA sweep view.
    list.Add<OWL::TDocTemplateT<TWavelet_3D_Document, TWavelet3DView>>("Wavelet Transformation", "WAVELET", nullptr,
                                                                      "TRC", kTemplateHiddenSingleView, &program);
    // The jaw-tracking summaries and their narrative.
    list.Add<OWL::TDocTemplateT<TEGNSummaryDocument, TEGNSummaryView>>("EGN Summary", "EGNSUM", nullptr, "EGN",
                                                                      kTemplateHiddenSingleView, &program);
    list.Add<OWL::TDocTemplateT<TEGNSummaryDocument, TEGNNarrativeView>>("EGN Narrative", "EGNNAR", nullptr, "EGN",
                                                                        kTemplateHiddenSingleView, &program);
    list.Add<OWL::TDocTemplateT<TXYSummaryDocument, TXYSummaryView>>("X-Y Summary", "XYSUM", nullptr, "EGN",
                                                                    kTemplateHiddenSingleView, &program);
    // The EMG summary's views.
    list.Add<OWL::TDocTemplateT<TEMGSummaryDocument, TEMGSummaryView>>("EMG Summary", "EMGSUM", nullptr, "EMG",
                                                                      kTemplateHiddenSingleView, &program);
    list.Add<OWL::TDocTemplateT<TEMGSummaryDocument, TActivityView>>("EMG Activity", "EMGACT", nullptr, "EMG",
                                                                    kTemplateHiddenSingleView, &program);
    list.Add<OWL::TDocTemplateT<TEMGSummaryDocument, TEMGNarrativeView>>("EMG Narrative", "EMGNAR", nullptr, "EMG",
                                                                        kTemplateHiddenSingleView, &program);
    // The mean frequencies of a joint-vibration summary.
    list.Add<OWL::TDocTemplateT<TJVASummaryDocument, TMeanFrequencyView>>("Mean Frequencies", "FFTAVE", nullptr, "INT",
                                                                         kTemplateHiddenSingleView, &program);
    list.Add<OWL::TDocTemplateT<TEMGSummaryDocument, TAverageActivityView>>(
        "Average EMG Activity", "AVEACT", nullptr, "TRC", kTemplateHiddenSingleView, &program);

    // The mastication group: the views of a chewing analysis and the chewing
    // X-Y view of a recording.
    list.Add<OWL::TDocTemplateT<TMasticationDocument, TChewingPatternView>>(
        "Average Chewing Pattern", "ACP", nullptr, "TRC", kTemplateHiddenSingleView, &program);
    list.Add<OWL::TDocTemplateT<TMasticationDocument, TSegmented_XYView>>(
        "Segmented XY", "XYSEG", nullptr, "TRC", kTemplateHiddenSingleView, &program);
    list.Add<OWL::TDocTemplateT<TMasticationDocument, TMasticationSummaryView>>(
        "ACP Summary", "ACPSUM", nullptr, "TRC", kTemplateHiddenSingleView, &program);
    list.Add<OWL::TDocTemplateT<TACP_3D_Document, TACP3DView>>(
        "3D Average Chewing Pattern", "ACP3D", nullptr, "TRC", kTemplateHiddenSingleView, &program);
    list.Add<OWL::TDocTemplateT<TDataDocument, TChew_XYView>>("Mastication XY", "CHEWXY", nullptr, "TRC",
                                                             kTemplateHiddenSingleView, &program);
    list.Add<OWL::TDocTemplateT<TMasticationDocument, TChewingMotionView>>(
        "Chewing Motion", "CHEWMO", nullptr, "TRC", kTemplateHiddenSingleView, &program);
    list.Add<OWL::TDocTemplateT<TMasticationDocument, TMasticationNarrativeView>>(
        "Mastication Narrative", "CHWNAR", nullptr, "TRC", kTemplateHiddenSingleView, &program);
    // Hidden like the others: offered in the choice of views it would be
    // built on a recording instead of an analysis.
    list.Add<OWL::TDocTemplateT<TMasticationDocument, TChewingPatternSweepView>>(
        "ACP Sweep", "ACPSWP", nullptr, "TRC", kTemplateHiddenSingleView, &program);

    // The EMG mastication group: the views of the muscle analysis of a
    // chewing recording, on its RMS trace (made with 100 ms when a template
    // builds the trace document).
    list.Add<TClyDocTemplateT<TEMG_RMSDocument, TRMSView>>("EMG RMS", "EMGRMS", nullptr, "TRC", 15,
                                                            kTemplateHiddenSingleView, &program);
    list.Add<OWL::TDocTemplateT<TEMG_RMSDocument, TRMSZoomView>>(
        "RMS Zoomed View", "RMSZM", nullptr, "TRC", kTemplateHiddenSingleView, &program);
    list.Add<OWL::TDocTemplateT<TEMGMasticationDocument, TChewingCycleView>>(
        "Average Chewing Cycle", "ACC", nullptr, "TRC", kTemplateHiddenSingleView, &program);
    list.Add<OWL::TDocTemplateT<TEMGMasticationDocument, TEMGMasticationSummaryView>>(
        "ACC Summary", "ACCSUM", nullptr, "TRC", kTemplateHiddenSingleView, &program);
    list.Add<OWL::TDocTemplateT<TEMGMasticationDocument, TRMSSuperView>>(
        "RMS Superimposed View", "RMSSUP", nullptr, "TRC", kTemplateHiddenSingleView, &program);
}

} // namespace calyra

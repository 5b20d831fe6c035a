/*
 * Lets the user pick one classification for each jaw joint and comments on the pick. SetupWindow
 * fills the Transfer buffer and the two texts from the document, then copies the buffer to the
 * controls. A click reaches Classify through the response table; it turns the button into a code,
 * compares that with the document's automatic classification and, where they disagree, has Advice
 * list the measurements to check. LeftText and RightText are kept while the quality-control box is
 * off, so ticking it shows them at once. Paint separately draws a form with empty value fields.
 */
#include "views/jva/JVADiagnosisDialog.h"

#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "platform/help/Help.h"
#include "platform/owl/CheckBox.h"
#include "platform/owl/Controls.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"
#include "platform/win/WinMessages.h"
#include "views/jva/JVASummaryDocument.h"
#include "views/jva/JVAViewModule.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using clydocvw::LoadAppString;
using namespace clyjvavw;

namespace {

// These are codes from kRowCodes, not row numbers: the unclassified button stands in row 0 but has
// code 14, and the mirror image stands in row 1 with code 0.
constexpr int kUnclassifiedCode = 14;
constexpr int kMirrorImageCode = 0;
// Offsets of the rows' buttons from a side's first button.
constexpr int kUnclassifiedRow = 0;
constexpr int kMirrorImageRow = 1;

// Strings of the main program for the printed form.
constexpr UINT kCondition = 1121;        // "Condition"
constexpr UINT kLeftRight = 1123;        // "Left       Right"
constexpr UINT kNormalHeading = 1124;    // "NORMAL DISK/CONDYLE RELATION"
constexpr UINT kDisplacedWith = 1128;    // "DISPLACED DISK WITH REDUCTION"
constexpr UINT kDisplacedWithout = 1131; // "DISPLACED DISK WITHOUT REDUCTION"
constexpr UINT kDegenerative = 1135;     // "DEGENERATIVE JOINT DISEASE"
constexpr const char* kBlank = "------";

// The printed form's lines: a string of the main program, whether it is a
// heading (drawn at the left margin) and whether it has a value row.
struct FormLine {
    UINT text;
    int line; // in line heights from the top
    bool heading;
    bool valueRow;
};

constexpr FormLine kFormLines[] = {
    {kNormalHeading, 2, true, false}, {1125, 3, false, true},
    {1126, 4, false, true},           {1127, 5, true, true},
    {kDisplacedWith, 6, true, false}, {1129, 7, false, true},
    {1130, 8, false, true},           {kDisplacedWithout, 9, true, false},
    {1132, 10, false, true},          {1134, 11, false, true},
    {1133, 12, false, true},          {kDegenerative, 13, true, false},
    {1136, 14, false, true},          {1137, 15, false, true},
};

// The classification codes of the twelve rows, top to bottom.
constexpr int kRowCodes[kClassificationButtons] = {14, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

std::string LibraryString(UINT id) {
    // Texts are read into a buffer of 256 characters.
    char buffer[256];
    clyjvavw::Module().LoadString(id, buffer, sizeof buffer);
    return buffer;
}

int FirstButton(int side) {
    return side == JVALeftSide ? IDC_LEFT_CLASSIFICATION : IDC_RIGHT_CLASSIFICATION;
}

// The command entry of one classification button.
OWL::TResponseTableEntry ClassificationClick(int button) {
    // Relies on every left button's number being below the first right one. The handler captures
    // button and side, so one function serves all 24 entries.
    const int side = button < IDC_RIGHT_CLASSIFICATION ? JVALeftSide : JVARightSide;
    return {OWL::TEntryKind::Command, static_cast<UINT>(button), 0,
            [button, side](OWL::TEventHandler& h, WPARAM, LPARAM) {
                auto& dialog = dynamic_cast<TJVADiagnosisDialog&>(h);
                if (side == JVALeftSide) {
                    dialog.ClassifyLeft(button);
                } else {
                    dialog.ClassifyRight(button);
                }
                return LRESULT{0};
            }};
}

} // namespace

// The numbers must cover both columns of kClassificationButtons; a button without an entry here
// could be selected on the screen but would never reach Classify.
const OWL::TResponseTable<TJVADiagnosisDialog> TJVADiagnosisDialog::ResponseTable{
    {&OWL::TDialog::ResponseTable},
    {
        ClassificationClick(6003),
        ClassificationClick(6004),
        ClassificationClick(6005),
        ClassificationClick(6006),
        ClassificationClick(6007),
        ClassificationClick(6008),
        ClassificationClick(6009),
        ClassificationClick(6010),
        ClassificationClick(6011),
        ClassificationClick(6012),
        ClassificationClick(6013),
        ClassificationClick(6014),
        ClassificationClick(6015),
        ClassificationClick(6016),
        ClassificationClick(6017),
        ClassificationClick(6018),
        ClassificationClick(6019),
        ClassificationClick(6020),
        ClassificationClick(6021),
        ClassificationClick(6022),
        ClassificationClick(6023),
        ClassificationClick(6024),
        ClassificationClick(6025),
        ClassificationClick(6026),
        OWL::OnCommand(IDC_QUALITY_CONTROL, &TJVADiagnosisDialog::CmQualityControl),
        OWL::OnCommand(IDC_DIAGNOSIS_HELP, &TJVADiagnosisDialog::CmHelp),
        OWL::OnViewNotify(vnDataChanged, &TJVADiagnosisDialog::VnDataChanged),
        OWL::OnViewNotify(OWL::vnIsWindow, &TJVADiagnosisDialog::VnIsWindow),
        OWL::OnViewNotify(OWL::vnViewClosed, &TJVADiagnosisDialog::VnViewClosed),
    }};

TJVADiagnosisDialog::TJVADiagnosisDialog(TJVASummaryDocument& document, OWL::TWindow* parent)
    : OWL::TDialog(parent, kDiagnosisDialog, &clyjvavw::Module()), OWL::TView(document),
      Document(&document) {
    // The buttons and the check box, in the order of the transfer buffer.
    for (int i = 0; i < kClassificationButtons; ++i) {
        new OWL::TRadioButton(this, IDC_LEFT_CLASSIFICATION + i, &clyjvavw::Module());
    }
    for (int i = 0; i < kClassificationButtons; ++i) {
        new OWL::TRadioButton(this, IDC_RIGHT_CLASSIFICATION + i, &clyjvavw::Module());
    }
    new OWL::TCheckBox(this, IDC_QUALITY_CONTROL, &clyjvavw::Module());
    LeftMessage = new OWL::TStatic(this, IDC_LEFT_QC_MESSAGE, 128, &clyjvavw::Module());
    RightMessage = new OWL::TStatic(this, IDC_RIGHT_QC_MESSAGE, 128, &clyjvavw::Module());
    LeftMessage->DisableTransfer();
    RightMessage->DisableTransfer();
    Transfer.QualityControl = document.QualityControl() ? BST_CHECKED : BST_UNCHECKED;
    SetTransferBuffer(&Transfer);
    // As a view the dialog is made with its frame.
    EnableAutoCreate();
}

TJVADiagnosisDialog::~TJVADiagnosisDialog() = default;

const char* TJVADiagnosisDialog::StaticName() {
    static char name[40];
    std::snprintf(name, sizeof name, "%s", LibraryString(IDS_DIAGNOSIS_VIEW_NAME).c_str());
    return name;
}

const char* TJVADiagnosisDialog::GetViewName() {
    return StaticName();
}

int TJVADiagnosisDialog::ClassificationCode(int button) {
    for (int first : {IDC_LEFT_CLASSIFICATION, IDC_RIGHT_CLASSIFICATION}) {
        // The offset from the column's first button is the row: first + 2 gives kRowCodes[2] = 1
        // and first + 11 gives 10. A number from neither column counts as unclassified.
        if (button >= first && button < first + kClassificationButtons) {
            return kRowCodes[button - first];
        }
    }
    return kUnclassifiedCode;
}

void TJVADiagnosisDialog::SetupWindow() {
    // Must come first: the child windows looked up and changed below exist only after it.
    OWL::TDialog::SetupWindow();
    // The group boxes only mark the button columns.
    for (int id : {IDC_LEFT_CLASSIFICATION_GROUP, IDC_RIGHT_CLASSIFICATION_GROUP}) {
        if (OWL::TWindow* box = GetDlgItemWindow(id)) {
            box->ShowWindow(SW_HIDE);
        }
    }
    // The frame fits the dialog.
    if (OWL::TWindow* frame = GetParentO()) {
        const OWL::TRect client = GetClientRect();
        const int height = client.Height() + ::GetSystemMetrics(SM_CYCAPTION) +
                           2 * ::GetSystemMetrics(SM_CYBORDER);
        frame->SetWindowPos(nullptr, 0, 0, client.Width(), height, SWP_NOZORDER | SWP_NOACTIVATE);
    }

    const std::string limited = LibraryString(IDS_DIAGNOSIS_LIMITED);
    const std::string leftSide = LibraryString(IDS_DIAGNOSIS_LEFT_SIDE);
    const std::string rightSide = LibraryString(IDS_DIAGNOSIS_RIGHT_SIDE);
    LeftText = leftSide + (Document->LeftLimited() ? limited : std::string());
    RightText = rightSide + (Document->RightLimited() ? limited : std::string());
    // A side still to be classified says so, unless its vibration was
    // limited: that warning stays, as it does after every pick.
    const std::string unclassified = LibraryString(IDS_DIAGNOSIS_UNCLASSIFIED);
    const std::string leftOpen = leftSide + (Document->LeftLimited() ? limited : unclassified);
    const std::string rightOpen = rightSide + (Document->RightLimited() ? limited : unclassified);
    auto enableColumn = [this](int first, bool enable) {
        for (int i = 0; i < kClassificationButtons; ++i) {
            if (OWL::TWindow* button = GetDlgItemWindow(first + i)) {
                button->EnableWindow(enable);
            }
        }
    };
    // A side that mirrors the other cannot be picked: its column is disabled, and its row and code
    // are set here because no click will follow. The other side stays open and starts as
    // unclassified.
    switch (Document->GetMirrorVibration()) {
    case JVAMirrorFromRight:
        // The left vibration is the right one's mirror image.
        Transfer.Left[kMirrorImageRow] = BST_CHECKED;
        Transfer.Right[kUnclassifiedRow] = BST_CHECKED;
        LeftCode = kMirrorImageCode;
        enableColumn(IDC_LEFT_CLASSIFICATION, false);
        RightText = rightOpen;
        break;
    case JVAMirrorFromLeft:
        Transfer.Right[kMirrorImageRow] = BST_CHECKED;
        Transfer.Left[kUnclassifiedRow] = BST_CHECKED;
        RightCode = kMirrorImageCode;
        enableColumn(IDC_RIGHT_CLASSIFICATION, false);
        LeftText = leftOpen;
        break;
    default:
        Transfer.Left[kUnclassifiedRow] = BST_CHECKED;
        Transfer.Right[kUnclassifiedRow] = BST_CHECKED;
        RightText = rightOpen;
        LeftText = leftOpen;
        // Without a mirrored side the mirror-image button has no meaning in either column, so it
        // cannot be chosen.
        for (int first : {IDC_LEFT_CLASSIFICATION, IDC_RIGHT_CLASSIFICATION}) {
            if (OWL::TWindow* button = GetDlgItemWindow(first + kMirrorImageRow)) {
                button->EnableWindow(false);
            }
        }
        break;
    }
    LeftMessage->SetText(LeftText.c_str());
    RightMessage->SetText(RightText.c_str());
    // Has to come after the switch, which only fills Transfer; this call carries the checked rows
    // to the buttons.
    TransferData(OWL::tdSetData);
}

void TJVADiagnosisDialog::ClassifyLeft(int button) {
    Classify(JVALeftSide, button);
}

void TJVADiagnosisDialog::ClassifyRight(int button) {
    Classify(JVARightSide, button);
}

// Handles a pick on either side. The tests run in order of weight: a limited vibration hides every
// other remark, then comes a mirrored side, then an unclassified pick, and only after these is the
// automatic classification consulted. A pick that agrees with a confident one leaves just the
// side's name.
void TJVADiagnosisDialog::Classify(int side, int button) {
    const bool left = side == JVALeftSide;
    TransferData(OWL::tdGetData);
    std::string text = LibraryString(left ? IDS_DIAGNOSIS_LEFT_SIDE : IDS_DIAGNOSIS_RIGHT_SIDE);
    (left ? LeftCode : RightCode) = ClassificationCode(button);
    OWL::TStatic* message = left ? LeftMessage : RightMessage;
    message->SetText("");

    const int first = FirstButton(side);
    // The names cross over: the left side is the mirrored one when the state says that the mirror
    // comes from the right.
    const int mirrorState = left ? JVAMirrorFromRight : JVAMirrorFromLeft;
    if (Document->Limited(side)) {
        text += LibraryString(IDS_DIAGNOSIS_LIMITED);
    } else if (Document->GetMirrorVibration() == mirrorState) {
        if (button != first + kMirrorImageRow) {
            text += LibraryString(IDS_CHECK_MIRROR_IMAGE);
        }
    } else if (button == first + kUnclassifiedRow) {
        text += LibraryString(IDS_DIAGNOSIS_UNCLASSIFIED);
    } else {
        // Advice only when the automatic classification is confident and
        // disagrees with the pick. Without an automatic classification
        // there is nothing to disagree with: no advice.
        const TJVAAutoClassification* automatic =
            left ? Document->GetLeftClassification() : Document->GetRightClassification();
        const int code = left ? LeftCode : RightCode;
        std::string advice;
        // With 0.7 for code 3 and 0.6 for code 4, picks 3 and 4 both pass and pick 5 is checked.
        // Were the second probability 0.5, pick 4 would be checked too, as the limit itself does
        // not count as confident.
        if (automatic && automatic->BestProbability > 0.5) {
            if (code != automatic->BestCode &&
                (!(automatic->SecondProbability > 0.5) || code != automatic->SecondCode)) {
                advice = Check(side, button);
            }
        } else {
            text += LibraryString(IDS_NO_ADVICE);
        }
        if (!advice.empty()) {
            text += LibraryString(IDS_CHECK_THE_FOLLOWING) + advice;
        }
    }
    (left ? LeftText : RightText) = text;
    // The text is stored above even when it is not shown, so that CmQualityControl can show it
    // later. The message was cleared at the start, so no remark on an earlier pick stays behind.
    if (QualityControlOn()) {
        message->SetText(text.c_str());
    }
}

void TJVADiagnosisDialog::CmQualityControl() {
    TransferData(OWL::tdGetData);
    ShowTexts();
}

void TJVADiagnosisDialog::ShowTexts() {
    const bool on = QualityControlOn();
    LeftMessage->SetText(on ? LeftText.c_str() : "");
    RightMessage->SetText(on ? RightText.c_str() : "");
}

void TJVADiagnosisDialog::CmHelp() {
    RH_ShowHelp(reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1)), WinHelpPath(),
                HH_HELP_CONTEXT, kDiagnosisDialog);
}

std::string TJVADiagnosisDialog::CheckLeft(int button) {
    return Check(JVALeftSide, button);
}

std::string TJVADiagnosisDialog::CheckRight(int button) {
    return Check(JVARightSide, button);
}

std::string TJVADiagnosisDialog::Check(int side, int button) {
    double values[JVAValueCount];
    // Fills the array by measurement index, and Advice reads it by the same indexes, so the array
    // must cover each one used there.
    for (short i = 0; i < JVAValueCount; ++i) {
        values[i] = Document->GetMeasurement(side, i);
    }
    return Advice(ClassificationCode(button), values, Document->GetMaxOpening(),
                  Document->GetCutoffFrequency());
}

// Each true flag marks a measurement that speaks against the picked code and is named in the
// advice. For code 1 with rom 35, total 25, high 4 and peak 1, range and total are true (35 < 38,
// 25 >= 20) while high and last are false, so two items are listed. An empty result means that
// there is nothing to check.
std::string TJVADiagnosisDialog::Advice(int code, const double* v, double rom, int cutoffHz) {
    const double total = v[JVATotalIntegral];
    const double high = v[JVAHighIntegral];
    const double peak = v[JVAPeakAmplitude];
    const double median = v[JVAMedianFrequency];
    const double onset = v[JVAOnsetDistance];
    struct Checks {
        bool range, total, high, last;
        UINT lastText;
    };
    Checks c{false, false, false, false, IDS_CHECK_PEAK_AMPLITUDE};
    switch (code) {
    case 1:
        c = {rom<38, total >= 20, high >= 5, peak> 1.5, IDS_CHECK_PEAK_AMPLITUDE};
        break;
    case 2:
        // Without a measured opening the onset's share of it is unknown.
        c = {rom<38, total <= 80, false, rom> 0 && onset / rom < 0.8,
             IDS_CHECK_NEAR_MAXIMUM_OPENING};
        break;
    case 3:
        c = {rom < 38, total < 20 || total > 80, high >= 6, peak <= 1.5 || peak >= 6,
             IDS_CHECK_PEAK_AMPLITUDE};
        break;
    // Codes 4 and 5 divide at a median of 216: that value itself is queried for 4 and accepted for
    // 5.
    case 4:
        c = {rom < 38, total < 90, high >= 170, median >= 216, IDS_CHECK_MEDIAN_FREQUENCY};
        break;
    case 5:
        c = {rom < 38, total <= 90, high <= 170, median < 216, IDS_CHECK_MEDIAN_FREQUENCY};
        break;
    // Has the limits of code 1 with the range test turned round: an opening of 38 or more is
    // queried here, one below 38 there.
    case 6:
        c = {rom >= 38, total >= 20, high >= 5, peak > 1.5, IDS_CHECK_PEAK_AMPLITUDE};
        break;
    case 7:
        c = {rom >= 38, total <= 20 || total >= 80, high >= 6, peak >= 6, IDS_CHECK_PEAK_AMPLITUDE};
        break;
    case 8:
        c = {rom >= 42, total <= 20 || total >= 80, high < 6, peak >= 15, IDS_CHECK_PEAK_AMPLITUDE};
        break;
    // Codes 9 and 10 leave out the range test and divide at high 15 and peak 6; these values
    // themselves are queried for 9 and accepted for 10.
    case 9:
        c = {false, total <= 20 || total >= 80, high >= 15, peak >= 6, IDS_CHECK_PEAK_AMPLITUDE};
        break;
    case 10:
        c = {false, total < 80, high < 15, peak < 6, IDS_CHECK_PEAK_AMPLITUDE};
        break;
    default:
        break; // unclassified and mirror image: nothing to check
    }
    // The items keep this order whichever code was picked, and a separator goes only between two
    // of them.
    std::vector<UINT> items;
    if (c.range) {
        items.push_back(IDS_CHECK_RANGE_OF_MOTION);
    }
    if (c.total) {
        items.push_back(IDS_CHECK_TOTAL_INTEGRAL);
    }
    if (c.high) {
        items.push_back(IDS_CHECK_HIGH_INTEGRAL);
    }
    if (c.last) {
        items.push_back(c.lastText);
    }
    std::string advice;
    for (UINT item : items) {
        if (!advice.empty()) {
            advice += LibraryString(IDS_CHECK_SEPARATOR);
        }
        if (item == IDS_CHECK_HIGH_INTEGRAL) {
            char text[256];
            // This text is a printf format that receives cutoffHz, so the string in the resources
            // has to contain one matching integer conversion.
            std::snprintf(text, sizeof text, LibraryString(item).c_str(), cutoffHz);
            advice += text;
        } else {
            advice += LibraryString(item);
        }
    }
    return advice;
}

bool TJVADiagnosisDialog::VnDataChanged(LPARAM) {
    // Only the drawing is renewed; the codes, the texts and the buttons stay as they are.
    Invalidate(true);
    return true;
}

bool TJVADiagnosisDialog::VnIsWindow(LPARAM hwnd) {
    const auto window = reinterpret_cast<HWND>(hwnd);
    if (!window) {
        return false;
    }
    if (window == GetHandle()) {
        return true;
    }
    // Climbs the chain of parents, so a control of the dialog, such as a radio button, counts as
    // the dialog. If no window object is found for the handle, the loop does not run and the
    // answer is no.
    for (OWL::TWindow* w = OWL::TWindow::FromHandle(window); w; w = w->GetParentO()) {
        if (w == this) {
            return true;
        }
    }
    return false;
}

bool TJVADiagnosisDialog::VnViewClosed(LPARAM) {
    return true;
}

void TJVADiagnosisDialog::Paint(OWL::TDC& dc, bool, OWL::TRect&) {
    if (IsIconic()) {
        DefWindowProc(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetHDC()), 0);
        return;
    }
    dc.SetTextColor(OWL::TColor::Black);
    OWL::TFont font(FontName(), std::abs(FontSize()) - 2, 0, 0, 0, FW_BOLD);
    dc.SelectObject(font);

    const OWL::TRect client = GetClientRect();
    const int x1 = 10;
    const int x2 = 30;
    const std::string condition = LoadAppString(kCondition);
    dc.TextOut(x2, 0, condition);
    const int h = dc.GetTextExtent(condition).cy;
    const int c = h + h / 3;

    const int w1 = dc.GetTextExtent(LoadAppString(kDisplacedWithout)).cx;
    for (const FormLine& line : kFormLines) {
        dc.TextOut(line.heading ? x1 : x2, line.line * c, LoadAppString(line.text));
    }

    const int f = dc.GetTextExtent(kBlank).cx;
    // The left column starts one blank's width past the heading measured above and moves left in a
    // narrow window. With f 40 and w1 250 it would start at 290, but a right edge of 380 allows
    // only 380 - 120 = 260; the right column then starts at 340 and its blank ends exactly at the
    // edge.
    int leftColumn = f + w1;
    if (client.right - 3 * f < leftColumn) {
        leftColumn = client.right - 3 * f;
    }
    const int rightColumn = client.right < leftColumn + 2 * f ? leftColumn + f : leftColumn + 2 * f;

    const std::string titles = LoadAppString(kLeftRight);
    const int titlesWidth = dc.GetTextExtent(titles).cx;
    const int titlesX =
        leftColumn + titlesWidth > client.right ? client.right - titlesWidth : leftColumn;
    dc.TextOut(titlesX, c, titles);
    for (const FormLine& line : kFormLines) {
        if (line.valueRow) {
            dc.TextOut(leftColumn, line.line * c, kBlank);
            dc.TextOut(rightColumn, line.line * c, kBlank);
        }
    }
    dc.RestoreFont();
}

// The mode toolbars: the main toolbar of patient mode and the review
// toolbar of review mode, which ends in the trace tabs. Their buttons'
// commands go to the main window; the buttons are greyed until whoever
// handles their command enables them.

#include "app/shell/CALYRAApp.h"

#include "app/settings/PresetBar.h"
#include "app/shell/ClyButtonGadget.h"
#include "app/shell/MenuButtonGadget.h"
#include "app/shell/ModeResources.h"
#include "app/shell/SmartToolbar.h"
#include "app/shell/TraceTabs.h"
#include "docview/DataDocument.h"
#include "platform/owl/DecoratedFrame.h"
#include "platform/owl/DocView.h"
#include "platform/owl/Harbor.h"

#include <algorithm>

namespace {

// The control id of the trace tab strip.
constexpr int kTraceTabsId = 84;
constexpr int kTabHeight = 25;
constexpr int kTabRightGap = 10;
constexpr int kMinTabWidth = 120;
// The review toolbar's menu button of the analysis views.
constexpr int kAnalysisViewsButton = 240;

enum class TKind { Button, Toggle, MenuButton, Separator, WideSeparator };
enum class TCondition { Always, MovieFolder, WebDocuments, TScan, MatScan };

struct TToolbarRow {
    TKind Kind;
    UINT Command = 0;
    UINT Small = 0;
    UINT SmallDisabled = 0;
    UINT Large = 0;
    UINT LargeDisabled = 0;
    TCondition Condition = TCondition::Always;
    UINT Menu = 0;
};

constexpr TToolbarRow Sep(TCondition condition = TCondition::Always) {
    return {TKind::Separator, 0, 0, 0, 0, 0, condition, 0};
}

constexpr TToolbarRow Button(UINT command, UINT small, UINT smallDisabled, UINT large, UINT largeDisabled,
                             TCondition condition = TCondition::Always) {
    return {TKind::Button, command, small, smallDisabled, large, largeDisabled, condition, 0};
}

const TToolbarRow kMainToolbar[] = {
    Button(141, 141, 522, 453, 484),
    Sep(),
    Button(103, 103, 521, 452, 483),
    Button(210, 210, 541, 451, 504, TCondition::MovieFolder),
    Button(215, 215, 523, 456, 486),
    Sep(),
    Button(24337, 24337, 531, 468, 494),
    Sep(),
    Button(230, 230, 539, 480, 502),
    Button(234, 234, 540, 481, 503),
    Button(227, 227, 547, 477, 510, TCondition::WebDocuments),
    Sep(),
    Button(7001, 7001, 524, 458, 487),
    Button(7007, 7007, 525, 459, 488),
};

const TToolbarRow kReviewToolbar[] = {
    Button(115, 115, 522, 453, 484),
    {TKind::WideSeparator},
    Button(24332, 24332, 534, 472, 497),
    Button(24333, 24333, 529, 466, 492),
    Button(24343, 24343, 530, 467, 493),
    Button(24365, 24365, 532, 469, 495),
    Sep(),
    Button(23550, 23550, 526, 460, 489),
    Button(23551, 23551, 527, 461, 490),
    Button(23553, 23553, 533, 470, 496),
    {TKind::MenuButton, 23557, 23557, 0, 463, 0, TCondition::Always, calyra::IDM_VERTICAL_SCALE},
    {TKind::MenuButton, 240, 240, 0, 511, 0, TCondition::Always, calyra::IDM_SUMMARY_VIEWS},
    Sep(),
    Button(23558, 23558, 528, 464, 491),
    Button(325, 325, 538, 478, 501),
    Button(23559, 23559, 543, 471, 506),
    Button(23580, 23580, 542, 465, 505),
    Sep(),
    Button(380, 380, 544, 457, 507),
    Button(389, 389, 545, 476, 508),
    Button(326, 326, 546, 479, 509),
    Sep(TCondition::TScan),
    {TKind::Toggle, 201, 201, 536, 455, 499, TCondition::TScan, 0},
    Sep(TCondition::MatScan),
    Button(209, 209, 537, 474, 500, TCondition::MatScan),
    Sep(),
    Button(211, 211, 520, 450, 482),
    Button(212, 212, 535, 473, 498),
    Button(103, 103, 521, 452, 483),
    Button(210, 210, 541, 451, 504, TCondition::MovieFolder),
    Button(215, 215, 523, 456, 486),
    Sep(),
    Button(24337, 24337, 531, 468, 494),
    Sep(),
    // The report request shows the view-reports pictures.
    Button(228, 230, 539, 480, 502),
    Button(234, 234, 540, 481, 503),
    Sep(),
    Button(7001, 7001, 524, 458, 487),
    Button(7007, 7007, 525, 459, 488),
    Sep(),
};

} // namespace

namespace {

bool Holds(const CALYRAApp& app, TCondition condition) {
    switch (condition) {
    case TCondition::MovieFolder: return !app.MovieFolder.empty();
    case TCondition::WebDocuments: return app.ShowWebDocs;
    case TCondition::TScan: return app.TScanInstalled;
    case TCondition::MatScan: return app.MatScanInstalled;
    default: return true;
    }
}

// Appends the rows whose condition holds, with the small or large glyphs.
template <std::size_t N>
void AppendGadgets(CALYRAApp& app, TSmartToolbar& bar, const TToolbarRow (&rows)[N]) {
    const bool large = app.LargeIcons;
    for (const TToolbarRow& row : rows) {
        if (!Holds(app, row.Condition)) {
            continue;
        }
        const UINT glyph = large ? row.Large : row.Small;
        const UINT disabled = large ? row.LargeDisabled : row.SmallDisabled;
        const int command = static_cast<int>(row.Command);
        switch (row.Kind) {
        case TKind::Separator: bar.Insert(*new OWL::TSeparatorGadget(6)); break;
        case TKind::WideSeparator: bar.Insert(*new OWL::TSeparatorGadget(12)); break;
        case TKind::Button:
            bar.Insert(*new TClyButtonGadget(glyph, disabled, command, OWL::TButtonGadget::Command, false));
            break;
        case TKind::Toggle:
            bar.Insert(*new TClyButtonGadget(glyph, disabled, command, OWL::TButtonGadget::NonExclusive, false));
            break;
        case TKind::MenuButton: {
            const OWL::TMenu menu(app, row.Menu);
            bar.Insert(*new TMenuButtonGadget(menu, app.GetMainWindow(), glyph, command));
            break;
        }
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
// The main toolbar

void CALYRAApp::CreateMainToolbar() {
    auto* frame = dynamic_cast<OWL::TDecoratedMDIFrame*>(GetMainWindow());
    if (!frame) {
        return;
    }
    // The buttons are flat: their border shows only under the mouse.
    MainToolbar = new TSmartToolbar(frame, DockedToolbars, OWL::alTop, OWL::rpNone, nullptr);
    AppendGadgets(*this, *MainToolbar, kMainToolbar);
    if (!DockedToolbars) {
        frame->Insert(*MainToolbar, OWL::TDecoratedMDIFrame::Top);
    }
}

void CALYRAApp::ShowMainToolbar() {
    if (DockedToolbars) {
        if (!MainToolbar) {
            CreateMainToolbar();
        }
        if (MainToolbar && Harbor) {
            MainToolbar->InsertInHarbor(*Harbor);
        }
    } else if (!MainToolbar) {
        CreateMainToolbar();
    }
}

void CALYRAApp::RemoveMainToolbar() {
    if (!MainToolbar) {
        return;
    }
    if (DockedToolbars) {
        MainToolbar->RemoveFromHarbor();
        return;
    }
    MainToolbar->Destroy();
    delete MainToolbar;
    MainToolbar = nullptr;
}

// ---------------------------------------------------------------------------
// The review toolbar

void CALYRAApp::CreateReviewToolbar() {
    auto* frame = dynamic_cast<OWL::TDecoratedMDIFrame*>(GetMainWindow());
    if (!frame) {
        return;
    }
    if (!DockedToolbars || !ReviewToolbar) {
        ReviewToolbar = new TSmartToolbar(frame, DockedToolbars, OWL::alTop, OWL::rpNone, nullptr);
    }
    AppendGadgets(*this, *ReviewToolbar, kReviewToolbar);
    // The analysis-views menu is the pop-up of the menu button 240; it lists
    // the views of the trace as they open.
    if (auto* views = dynamic_cast<TMenuButtonGadget*>(ReviewToolbar->GadgetWithId(kAnalysisViewsButton))) {
        ViewsMenu = views->GetPopupMenu().GetHandle();
        ClearViewsMenu();
    }
    if (!DockedToolbars) {
        frame->Insert(*ReviewToolbar, OWL::TDecoratedMDIFrame::Top);
    }
    if (DockedToolbars && TabToolbar) {
        TabToolbar->SetRelTo(ReviewToolbar);
        return; // the strip lives on in the tab toolbar
    }

    // The strip starts where the last separator ends and takes the rest
    // of the frame's width.
    OWL::TSize needed;
    ReviewToolbar->LayoutGadgets(needed);
    const int x = DockedToolbars ? 0 : needed.cx - ReviewToolbar->RightMargin;
    const int y = ReviewToolbar->TopMargin;
    // The tool bar spans the frame's client area (its outer rectangle holds
    // the window manager's border besides).
    const int barWidth = frame->IsWindow() ? frame->GetClientRect().Width() : 0;
    const int reviewWidth = DockedToolbars ? needed.cx : x;
    const int width = std::max(kMinTabWidth, barWidth - reviewWidth - kTabRightGap);

    TSmartToolbar* holder = ReviewToolbar;
    if (DockedToolbars) {
        TabToolbar = new TSmartToolbar(frame, true, OWL::alTop, OWL::rpRightOf, ReviewToolbar);
        holder = TabToolbar;
    }
    auto* tabs = new TScrollingTabControl(holder, kTraceTabsId, x, y, width, kTabHeight);
    tabs->Attr.Style &= ~WS_VISIBLE; // shown once a second recording has a tab
    holder->Insert(*new TTabGadget(*tabs));
    if (tabs->IsWindow()) {
        tabs->ShowWindow(SW_HIDE);
    }
    AttachTraceTabs(tabs);
}

void CALYRAApp::AttachTraceTabs(TScrollingTabControl* tabs) {
    TraceTabs = tabs;
    // A right click on a tab closes its recording (which may refuse).
    tabs->CloseTabDocument = [this](LPARAM item) {
        OWL::TDocManager* manager = GetDocManager();
        if (!manager) {
            return;
        }
        const auto& docs = manager->GetDocList();
        auto it = std::find(docs.begin(), docs.end(), reinterpret_cast<OWL::TDocument*>(item));
        if (it != docs.end()) {
            manager->CloseDoc(**it);
        }
    };
}

void CALYRAApp::AddOpenRecordingTabs() {
    if (OWL::TDocManager* manager = GetDocManager()) {
        for (OWL::TDocument* doc : std::vector<OWL::TDocument*>(manager->GetDocList())) {
            if (dynamic_cast<TDataDocument*>(doc) && !IsLiveDocument(*doc)) {
                AddTraceTab(*doc);
            }
        }
    }
}

void CALYRAApp::ShowReviewToolbar() {
    if (DockedToolbars) {
        if (!ReviewToolbar) {
            CreateReviewToolbar();
        }
        if (ReviewToolbar && Harbor) {
            ReviewToolbar->InsertInHarbor(*Harbor);
            if (TabToolbar) {
                TabToolbar->InsertInHarbor(*Harbor);
            }
        }
    } else if (!ReviewToolbar) {
        CreateReviewToolbar();
        AddOpenRecordingTabs();
    }
}

void CALYRAApp::RemoveReviewToolbar() {
    if (!ReviewToolbar) {
        return;
    }
    if (DockedToolbars) {
        ReviewToolbar->RemoveFromHarbor();
        if (TabToolbar) {
            TabToolbar->RemoveFromHarbor();
        }
        return;
    }
    DeleteReviewToolbar();
}

void CALYRAApp::DeletePresetBar() {
    if (!PresetBar) {
        return;
    }
    if (DockedToolbars && Harbor) {
        Harbor->Remove(*PresetBar);
    }
    PresetBar->Destroy();
    delete PresetBar;
    PresetBar = nullptr;
}

void CALYRAApp::DeleteReviewToolbar() {
    // The tab strip and the analysis-views menu go with the toolbar that
    // holds them.
    if (!TabToolbar) {
        TraceTabs = nullptr;
    }
    ViewsMenu = nullptr;
    ReviewToolbar->Destroy();
    delete ReviewToolbar;
    ReviewToolbar = nullptr;
}

// ---------------------------------------------------------------------------
// A new glyph size

void CALYRAApp::RebuildToolbars() {
    // Every bar goes, with its glyphs of the old size...
    if (MainToolbar) {
        if (DockedToolbars) {
            MainToolbar->RemoveFromHarbor();
        }
        MainToolbar->Destroy();
        delete MainToolbar;
        MainToolbar = nullptr;
    }
    if (ReviewToolbar) {
        if (DockedToolbars) {
            ReviewToolbar->RemoveFromHarbor();
        }
        DeleteReviewToolbar();
    }
    // The docked trace tabs have no glyphs: their bar stays, with its tabs,
    // and goes beside the new review toolbar.
    if (TabToolbar) {
        TabToolbar->RemoveFromHarbor();
        TabToolbar->SetRelTo(nullptr);
    }
    DeletePresetBar();
    // ...and the bars of the current mode come back at once with the new
    // size; the others are built when their mode shows them.
    switch (Mode) {
    case mdPatient: ShowMainToolbar(); break;
    case mdReview: ShowReviewToolbar(); break;
    case mdRecord: CreatePresetBar(dynamic_cast<OWL::TFrameWindow*>(GetMainWindow())); break;
    default: break;
    }
}

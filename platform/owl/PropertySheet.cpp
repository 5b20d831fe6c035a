/*
 * Shows a set of dialog pages one at a time under a tab strip, with OK, Cancel, Apply and optional
 * Help buttons. SetupWindow builds the frame from the pages added so far, and ShowPage creates
 * each page's window when it is first shown. Tab clicks, Apply and OK first go through
 * LeaveCurrentPage, where the page's KillActive can refuse. Current names the page that shows, and
 * the tab strip is kept in step with it while its signals are blocked.
 */
#include "platform/owl/PropertySheet.h"

#include "platform/owl/QtText.h"
#include "platform/owl/WindowPrivate.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace OWL {

// ---------------------------------------------------------------------------
// TPropertyPage

TPropertyPage::TPropertyPage(TPropertySheet* sheet, TResId resId, const char* title,
                             TModule* module)
    : TDialog(sheet, resId,
              module  ? module
              : sheet ? sheet->GetModule()
                      : nullptr) {
    if (title) {
        SetCaption(title);
    }
    // The page becomes a child instead of a popup, so that it sits inside the sheet's page area.
    Attr.Style = (Attr.Style & ~WS_POPUP) | WS_CHILD;
}

TPropertySheet* TPropertyPage::GetSheet() const {
    return dynamic_cast<TPropertySheet*>(GetParentO());
}

int TPropertyPage::SetActive() {
    return 0;
}

// A false answer keeps the page showing and stops the tab change, Apply or OK that asked for it.
bool TPropertyPage::KillActive() {
    return CanClose();
}

void TPropertyPage::Help() {}

// ---------------------------------------------------------------------------
// TPropertySheet

TPropertySheet::TPropertySheet(TWindow* parent, const char* title, UINT startPage, bool,
                               DWORD flags, TModule* module)
    : TDialog(parent, 0, module), Flags(flags), StartPage(startPage) {
    SetCaption(title);
}

// The sheet keeps only the page's address, so the page must live as long as the sheet uses it.
// Pages have to be added before SetupWindow, which makes the tabs and measures the page area.
void TPropertySheet::AddPage(TPropertyPage& page) {
    if (page.GetParentO() != this) {
        page.SetParent(this);
    }
    Pages.push_back(&page);
}

TPropertyPage* TPropertySheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? Pages[static_cast<std::size_t>(index)] : nullptr;
}

TPropertyPage* TPropertySheet::GetCurrentPage() const {
    return GetPage(Current);
}

// Until SetupWindow has made the page area, children go where the base dialog puts them.
QWidget* TPropertySheet::GetChildParentWidget() const {
    return PageArea ? PageArea : TDialog::GetChildParentWidget();
}

void TPropertySheet::SetupWindow() {
    TDialog::SetupWindow();
    QWidget* dialog = GetWidget();
    auto* layout = new QVBoxLayout(dialog);
    Tabs = new QTabBar(dialog);
    Tabs->setDrawBase(true);
    layout->addWidget(Tabs);

    // The page area is as large as the largest page.
    PageArea = new QWidget(dialog);
    QSize area(0, 0);
    for (TPropertyPage* page : Pages) {
        Tabs->addTab(detail::FromCp1252(page->GetCaption()));
        const win::DialogTemplate* tpl = page->GetModule()
                                             ? page->GetModule()->GetResources().FindDialog(
                                                   static_cast<UINT>(page->GetResId().GetInt()))
                                             : nullptr;
        if (tpl) {
            // The template's size is in dialog units and must be mapped to pixels first. Width and
            // height grow separately: pages of 200 by 300 and 250 by 100 give an area of 250 by
            // 300.
            const TRect box = page->MapDialogRect(TRect(0, 0, tpl->cx, tpl->cy));
            area = area.expandedTo(QSize(box.Width(), box.Height()));
        }
    }
    PageArea->setFixedSize(area);
    layout->addWidget(PageArea);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const auto addButton = [&](const char* text, int button) {
        auto* push = new QPushButton(QString::fromLatin1(text), dialog);
        // Auto-default is turned off so that a focused button does not take over Enter from OK,
        // the one default button.
        push->setAutoDefault(false);
        QObject::connect(push, &QPushButton::clicked, [this, button] { PressButton(button); });
        buttons->addWidget(push);
        return push;
    };
    addButton("OK", PSBTN_OK)->setDefault(true);
    addButton("Cancel", PSBTN_CANCEL);
    ApplyButton = addButton("&Apply", PSBTN_APPLYNOW);
    ApplyButton->setEnabled(false);
    if (Flags & PSH_HASHELP) {
        addButton("Help", PSBTN_HELP);
    }
    layout->addLayout(buttons);

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), dialog);
    help->setContext(Qt::WindowShortcut);
    QObject::connect(help, &QShortcut::activated, [this] {
        detail::DispatchGuard guard;
        HandleMessage(WM_HELP);
    });

    dialog->setFixedSize(dialog->sizeHint());

    // A start page past the end falls back to the last one: 7 with three pages gives index 2.
    // Without pages the result is -1 and nothing is shown.
    const int start = std::min<int>(static_cast<int>(StartPage), GetPageCount() - 1);
    if (start >= 0) {
        ShowPage(start);
    }
    // Connected only now, because adding the tabs and showing the first page also change the
    // current tab and would be taken for clicks.
    QObject::connect(Tabs, &QTabBar::currentChanged, [this](int index) {
        if (index == Current) {
            return;
        }
        // The tab of the page that shows stays lit until the page has let
        // itself be left: a page that refuses says why in a message, and
        // meanwhile the tab strip must not name the other page.
        {
            const QSignalBlocker block(Tabs);
            Tabs->setCurrentIndex(Current);
        }
        SelectPage(index);
    });
}

void TPropertySheet::ShowPage(int index) {
    TPropertyPage* page = GetPage(index);
    if (!page) {
        return;
    }
    // The other pages are hidden, not destroyed, so what was entered in them is still there when
    // they show again.
    for (TPropertyPage* other : Pages) {
        if (other != page && other->IsWindow()) {
            other->ShowWindow(SW_HIDE);
        }
    }
    Current = index;
    if (Tabs && Tabs->currentIndex() != index) {
        // Without the block, moving the tab from here would run the currentChanged handler as
        // well.
        const QSignalBlocker block(Tabs);
        Tabs->setCurrentIndex(index);
    }
    if (!page->IsWindow()) {
        page->Create();
    }
    page->ShowWindow(SW_SHOW);
    page->SetActive();
}

// A missing page, or one whose window was never created, has nothing to check and does not hold
// the sheet back.
bool TPropertySheet::LeaveCurrentPage() {
    TPropertyPage* page = GetCurrentPage();
    return !page || !page->IsWindow() || page->KillActive();
}

bool TPropertySheet::SelectPage(int index) {
    if (!GetPage(index)) {
        return false;
    }
    if (index == Current) {
        return true;
    }
    if (!LeaveCurrentPage()) {
        return false;
    }
    ShowPage(index);
    return true;
}

void TPropertySheet::PageChanged(TPropertyPage&) {
    Changed = true;
    if (ApplyButton) {
        ApplyButton->setEnabled(true);
    }
}

void TPropertySheet::Apply() {
    if (!LeaveCurrentPage()) {
        return;
    }
    Changed = false;
    if (ApplyButton) {
        ApplyButton->setEnabled(false);
    }
    // The page stays in view after Apply, so the KillActive just made is followed by a new
    // SetActive.
    if (TPropertyPage* page = GetCurrentPage()) {
        page->SetActive();
    }
}

// CanFinish is asked only after the current page has let itself be left; if either refuses, the
// sheet stays open.
void TPropertySheet::CmOk() {
    if (LeaveCurrentPage() && CanFinish()) {
        CloseWindow(IDOK);
    }
}

// OK and Cancel are sent on as WM_COMMAND messages, so they take the same way as any other command
// to the dialog, while Apply and Help are called directly.
void TPropertySheet::PressButton(int button) {
    detail::DispatchGuard guard;
    switch (button) {
    case PSBTN_OK:
        HandleMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        break;
    case PSBTN_CANCEL:
        HandleMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        break;
    case PSBTN_APPLYNOW:
        Apply();
        break;
    case PSBTN_HELP:
        if (TPropertyPage* page = GetCurrentPage()) {
            page->Help();
        }
        break;
    default:
        break;
    }
}

} // namespace OWL

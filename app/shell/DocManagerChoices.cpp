// The document manager's choices: which template a new document or a
// further view of a recording is made from, the pick lists and the file
// dialog that ask the user, and the manager's command table.

#include "app/shell/ClyDocManager.h"

#include "app/shell/ClyDocTemplate.h"
#include "app/shell/PickList.h"
#include "app/shell/ProgramStrings.h"
#include "docview/DataDocument.h"
#include "platform/owl/Application.h"
#include "platform/owl/FileDialog.h"
#include "platform/owl/Frame.h"

#include <algorithm>

namespace {

// The most templates a choice collects.
constexpr std::size_t kMaxChoices = 40;
// Template descriptions are compared at this length (terminator included).
constexpr std::size_t kMaxComparedName = 40;
// Longest path the choices keep (terminator included).
constexpr std::size_t kMaxPath = 256;

// Leaves room for a terminating zero, so a size of 40 keeps at most 39 characters. The size must
// be at least 1: for 0 the subtraction wraps round and nothing is cut.
std::string Cut(const std::string& text, std::size_t size) {
    return text.substr(0, size - 1);
}

// Whether the contents exclude the combined sweep from the add-view choice.
bool ExcludesCombinedSweep(unsigned short contents) {
    // The whole value is compared, not single bits: 0x50 excludes the sweep, 0x51 does not.
    switch (contents) {
    case 0x40:
    case 0x50:
    case 0x0f:
    case 0x10:
    case 0x30:
    case 0x20:
        return true;
    default:
        return false;
    }
}

// Whether an add-view choice can offer `tpl` on `doc`: no template of
// the same view name is offered yet, and a single-view kind has no view
// on the document yet.
bool CanOfferView(OWL::TDocTemplate& tpl, OWL::TDocument& doc, const std::vector<const char*>& names) {
    if (std::find(names.begin(), names.end(), tpl.GetViewName()) != names.end()) {
        return false;
    }
    // Only single-view templates need the walk over the document's views; one view of the
    // template's kind is enough to refuse it.
    if (tpl.IsFlagSet(OWL::dtSingleView)) {
        for (OWL::TView* view = doc.GetViewList(); view; view = doc.NextView(view)) {
            if (tpl.IsMyKindOfView(*view) != nullptr) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

// Null when there is no application or when it does not implement the host interface, so callers
// test the result before using it.
TDocManagerHost* TClyDocManager::GetHost() const {
    return dynamic_cast<TDocManagerHost*>(GetApplication());
}

std::string TClyDocManager::ProgramString(UINT id) const {
    return GetApplication() ? GetApplication()->LoadString(id) : std::string();
}

HWND TClyDocManager::MainWindowHandle() const {
    OWL::TFrameWindow* main = GetApplication() ? GetApplication()->GetMainWindow() : nullptr;
    return main ? main->GetHandle() : nullptr;
}

// Climbs from the current document to the one without a parent, so that commands given in a child
// document act on its root. Null when no document is current.
OWL::TDocument* TClyDocManager::GetCurrentRootDoc() const {
    OWL::TDocument* doc = GetCurrentDoc();
    while (doc && doc->GetParentDoc()) {
        doc = doc->GetParentDoc();
    }
    return doc;
}

// Null for a missing manager, for no current document and for a root document of another class
// alike.
TDataDocument* CurrentTraceDocument(const TClyDocManager* manager) {
    return manager ? dynamic_cast<TDataDocument*>(manager->GetCurrentRootDoc()) : nullptr;
}

// ---- choice lists -----------------------------------------------------------

int TClyDocManager::ChooseDocumentType(const std::vector<OWL::TDocTemplate*>& templates) {
    OWL::TWindow* main = GetApplication() ? GetApplication()->GetMainWindow() : nullptr;
    TPickList list(calyra::IDS_DOCUMENT_TYPE, main);
    // Items go in without sorting by this code, in the order of the templates, because the caller
    // turns the 1-based choice back into an index of the same vector.
    for (OWL::TDocTemplate* tpl : templates) {
        list.AddItem(tpl->GetDescription());
    }
    return list.Execute();
}

int TClyDocManager::ChooseViewType(const std::vector<OWL::TDocTemplate*>& templates) {
    OWL::TWindow* main = GetApplication() ? GetApplication()->GetMainWindow() : nullptr;
    TPickList list(calyra::IDS_ADD_VIEW, main);
    for (OWL::TDocTemplate* tpl : templates) {
        list.AddItem(tpl->GetViewName());
    }
    return list.Execute();
}

// Returns the 1-based number of the template whose filter was chosen, or 0 when there are no
// templates, the dialog is cancelled or no name comes back. The path goes in as the name first
// shown and is overwritten only on success.
int TClyDocManager::SelectDocPath(const std::vector<OWL::TDocTemplate*>& templates,
                                  std::string& path, long flags, bool save) {
    if (templates.empty()) {
        return 0;
    }
    // One filter pair per template, in the templates' order: the chosen
    // filter names the template.
    std::string filter;
    // Two templates give description, filter, description, filter, all parted by '|'; the
    // separator in front is left out for the first pair so that the string does not begin with an
    // empty entry.
    for (OWL::TDocTemplate* tpl : templates) {
        if (!filter.empty()) {
            filter += '|';
        }
        filter += tpl->GetDescription();
        filter += '|';
        filter += tpl->GetFileFilter();
    }
    // Only the low 16 bits of the flags are passed to the dialog; the higher ones are masked off.
    OWL::TOpenSaveDialog::TData data(static_cast<DWORD>(flags & 0xffff), filter.c_str(), nullptr,
                                     nullptr, templates.front()->GetDefaultExt(),
                                     static_cast<int>(kMaxPath), 1);
    data.SetFileName(path.c_str());
    OWL::TWindow* main = GetApplication() ? GetApplication()->GetMainWindow() : nullptr;
    OWL::TOpenSaveDialog dialog(
        main, data, save ? OWL::TOpenSaveDialog::TKind::Save : OWL::TOpenSaveDialog::TKind::Open);
    if (dialog.Execute() != IDOK || data.FileName.empty()) {
        return 0;
    }
    path = Cut(data.FileName, kMaxPath);
    // The result is used as an index by the caller, so it is held within the templates: with three
    // of them, 0 becomes 1 and 5 becomes 3.
    return std::clamp(data.FilterIndex, 1, static_cast<int>(templates.size()));
}

// ---- documents and views ----------------------------------------------------

OWL::TDocument* TClyDocManager::ChooseAndCreateDocument(const char* path, long flags) {
    // A new document is chosen by type from a pick list, an existing one by path in the file
    // dialog, where the filter also settles the template.
    const bool newDoc = (flags & OWL::dtNewDoc) != 0;
    std::vector<OWL::TDocTemplate*> offered;
    for (OWL::TDocTemplate* tpl : GetTemplates()) {
        // Counts the templates accepted so far, not those looked at, so hidden ones do not use up
        // the limit.
        if (offered.size() == kMaxChoices) {
            break;
        }
        // A read-only template cannot start a new document, but it can still open an existing one.
        if (!tpl->IsVisible() || (newDoc && tpl->IsFlagSet(OWL::dtReadOnly))) {
            continue;
        }
        offered.push_back(tpl);
    }
    if (offered.empty()) {
        return nullptr;
    }
    std::string chosenPath = path ? Cut(path, kMaxPath) : std::string();
    int chosen = 0;
    if (newDoc) {
        // A single template is taken without asking. The file dialog, in contrast, is shown even
        // for one template, because the path is still wanted.
        chosen = offered.size() == 1 ? 1 : ChooseDocumentType(offered);
    } else {
        chosen = SelectDocPath(offered, chosenPath, flags, false);
    }
    // Zero or less means that nothing was chosen; the upper bound protects the index into the
    // offered templates below.
    if (chosen <= 0 || chosen > static_cast<int>(offered.size())) {
        return nullptr;
    }
    // A recording is not loaded twice: when its path belongs to an open document, the user is told
    // and no new document is made. A new document without a path has nothing to look up.
    if (OWL::TDocument* open = chosenPath.empty() ? nullptr : FindDocument(chosenPath.c_str())) {
        PostDocError(*open, calyra::IDS_TRACE_ALREADY_LOADED, MB_OK);
        return nullptr;
    }
    OWL::TDocTemplate* tpl = offered[static_cast<std::size_t>(chosen - 1)];
    OWL::TDocument* doc = tpl->ConstructDoc(nullptr);
    if (!doc) {
        return nullptr;
    }
    // A document that already has a manager keeps it. Manager, template and path are all in place
    // before the view is created, since the view is made on this document.
    if (!doc->HasDocManager()) {
        doc->SetDocManager(*this);
    }
    doc->SetTemplate(tpl);
    if (!chosenPath.empty()) {
        doc->SetDocPath(chosenPath.c_str());
    }
    // With dtNoAutoView the document is returned without a view, and making one is left to the
    // caller.
    if (!(flags & OWL::dtNoAutoView)) {
        CreateView(*doc, tpl);
    }
    return doc;
}

OWL::TView* TClyDocManager::ChooseAndCreateView(OWL::TDocument& doc, long) {
    // The chewing-cycle documents of the mastication library take their
    // own choice (ChooseMasticationView) once that library exists.
    auto* data = dynamic_cast<TDataDocument*>(&doc);
    // The tests below need to know what the recording contains, which only a TDataDocument can
    // tell; other documents get no view here.
    if (!data) {
        return nullptr;
    }
    // These two strings and each template's description are cut to the same 39 characters,
    // otherwise a longer description would never compare equal.
    const std::string combined = Cut(ProgramString(calyra::IDS_COMBINED_SWEEP), kMaxComparedName);
    const std::string emgEgn = Cut(ProgramString(calyra::IDS_EMG_EGN_SWEEP), kMaxComparedName);
    std::vector<OWL::TDocTemplate*> offered;
    std::vector<const char*> names;
    for (OWL::TDocTemplate* tpl : GetTemplates()) {
        if (!tpl->IsMyKindOfDoc(doc)) {
            continue;
        }
        const unsigned short contents = data->DataPresent();
        // The view mask belongs to TClyDocTemplate, so a template of another class cannot be
        // matched to the contents and is passed over.
        auto* masked = dynamic_cast<TClyDocTemplate*>(tpl);
        if (!masked || !tpl->IsVisible()) {
            continue;
        }
        const std::string description = Cut(tpl->GetDescription(), kMaxComparedName);
        if (description == combined && ExcludesCombinedSweep(contents)) {
            continue;
        }
        // This sweep needs exactly the contents 0x1f; neither 0x0f nor 0x3f will do.
        if (description == emgEgn && contents != 0x1f) {
            continue;
        }
        // One common bit is enough: contents 0x30 pass a mask of 0x10 but not one of 0x0f.
        if ((contents & masked->GetViewMask()) == 0) {
            continue;
        }
        // The names grow together with the offered templates, so each later template is checked
        // against those already accepted.
        if (CanOfferView(*tpl, doc, names)) {
            offered.push_back(tpl);
            names.push_back(tpl->GetViewName());
        }
    }
    return CreateChosenView(doc, offered);
}

// Unlike ChooseAndCreateView, this offers templates whatever the contents of the document and
// whether or not they are visible; only the document kind and CanOfferView decide.
OWL::TView* TClyDocManager::ChooseMasticationView(OWL::TDocument& doc, long) {
    std::vector<OWL::TDocTemplate*> offered;
    std::vector<const char*> names;
    for (OWL::TDocTemplate* tpl : GetTemplates()) {
        if (tpl->IsMyKindOfDoc(doc) && CanOfferView(*tpl, doc, names)) {
            offered.push_back(tpl);
            names.push_back(tpl->GetViewName());
        }
    }
    return CreateChosenView(doc, offered);
}

OWL::TView* TClyDocManager::CreateChosenView(OWL::TDocument& doc, const std::vector<OWL::TDocTemplate*>& offered) {
    // The size itself serves as the choice when there is nothing to ask: no template gives 0 and
    // so no view, one template gives 1 and is used at once.
    const int chosen = offered.size() > 1 ? ChooseViewType(offered) : static_cast<int>(offered.size());
    if (chosen <= 0 || chosen > static_cast<int>(offered.size())) {
        return nullptr;
    }
    return CreateView(doc, offered[static_cast<std::size_t>(chosen - 1)]);
}

// ---- commands -----------------------------------------------------------------

const OWL::TResponseTable<TClyDocManager> TClyDocManager::ResponseTable{
    {&OWL::TEventHandler::ResponseTable},
    {
        OWL::OnCommand(CM_OPENTRACE, &TClyDocManager::CmOpenTrace),
        OWL::OnCommandEnable(CM_OPENTRACE, &TClyDocManager::CeOpenTrace),
        OWL::OnCommand(CM_OPENSUMMARY, &TClyDocManager::CmOpenSummary),
        OWL::OnCommandEnable(CM_OPENSUMMARY, &TClyDocManager::CeOpenSummary),
        OWL::OnCommand(CM_CLOSEDOCUMENT, &TClyDocManager::CmCloseDocument),
        OWL::OnCommandEnable(CM_CLOSEDOCUMENT, &TClyDocManager::CeCloseDocument),
        OWL::OnCommand(CM_SAVETRACE, &TClyDocManager::CmSaveTrace),
        OWL::OnCommandEnable(CM_SAVETRACE, &TClyDocManager::CeSaveTrace),
        OWL::OnCommand(CM_SAVEALL, &TClyDocManager::CmSaveAll),
        OWL::OnCommandEnable(CM_SAVEALL, &TClyDocManager::CeSaveAll),
        OWL::OnCommand(CM_EXPORTTRACE, &TClyDocManager::CmExportTrace),
        OWL::OnCommandEnable(CM_EXPORTTRACE, &TClyDocManager::CeExportTrace),
        OWL::OnCommand(CM_DELETETRACE, &TClyDocManager::CmDeleteTrace),
        OWL::OnCommandEnable(CM_DELETETRACE, &TClyDocManager::CeDeleteTrace),
        OWL::OnCommand(CM_ADDVIEW, &TClyDocManager::CmAddView),
        OWL::OnCommand(CM_DISCARDALL, &TClyDocManager::CmDiscardAll),
    }};

void TClyDocManager::CeOpenTrace(OWL::TCommandEnabler& ce) {
    TDocManagerHost* app = GetHost();
    ce.Enable(app && app->IsPatientSelected());
}

void TClyDocManager::CeOpenSummary(OWL::TCommandEnabler& ce) {
    ce.Enable(dynamic_cast<TDataDocument*>(GetCurrentRootDoc()) != nullptr);
}

void TClyDocManager::CeCloseDocument(OWL::TCommandEnabler& ce) {
    TDocManagerHost* app = GetHost();
    // Closing is blocked only while a host reports printing; without a host an open document is
    // enough.
    ce.Enable(GetCurrentDoc() != nullptr && !(app && app->IsPrinting()));
}

void TClyDocManager::CeSaveTrace(OWL::TCommandEnabler& ce) {
    TDocManagerHost* app = GetHost();
    OWL::TDocument* root = GetCurrentRootDoc();
    // The root's state decides, so a changed child document alone does not enable saving unless
    // its root counts as dirty.
    ce.Enable(root && root->IsDirty() && app && app->IsPatientSelected());
}

void TClyDocManager::CeSaveAll(OWL::TCommandEnabler& ce) {
    TDocManagerHost* app = GetHost();
    int dirty = 0;
    for (OWL::TDocument* doc : GetDocList()) {
        // Live documents are left out of the count, so one changed recording beside a live one
        // does not enable the command.
        if (doc->IsDirty() && !IsLiveDocument(*doc)) {
            ++dirty;
        }
    }
    ce.Enable(app && app->IsPatientSelected() && dirty >= 2);
}

void TClyDocManager::CeExportTrace(OWL::TCommandEnabler& ce) {
    ce.Enable(dynamic_cast<TDataDocument*>(GetCurrentRootDoc()) != nullptr);
}

void TClyDocManager::CeDeleteTrace(OWL::TCommandEnabler& ce) {
    auto* root = dynamic_cast<TDataDocument*>(GetCurrentRootDoc());
    // A recording with unsaved changes cannot be deleted until it is no longer dirty.
    ce.Enable(root && !root->IsDirty());
}

void TClyDocManager::CmOpenTrace() {
    if (TDocManagerHost* app = GetHost()) {
        app->OpenTrace(app->GetAutoZoom(), 255, true, true);
    }
}

void TClyDocManager::CmOpenSummary() {
    TDocManagerHost* app = GetHost();
    // The enabler looks at the document only, so the host is tested here as well.
    if (auto* root = dynamic_cast<TDataDocument*>(GetCurrentRootDoc()); app && root) {
        app->OpenSavedSummary(root);
    }
}

void TClyDocManager::CmAddView() {
    // The command table has no enabler for this command, so the case of no open document is
    // handled here. The view goes on the current document itself, not on its root.
    if (OWL::TDocument* doc = GetCurrentDoc()) {
        ChooseAndCreateView(*doc, 0);
    }
}

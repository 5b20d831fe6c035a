/*
 * Provides a dialog that builds a trace comment from typed text and a list of ready-made comments,
 * and a form that edits such a list. Both keep their state in plain members that the button
 * methods change, while CreateDialog builds the Qt widgets and connects them. The form serves
 * trace comments and summary titles alike: the application's commands copy a list into Items, run
 * the form and copy it back only after OK. Selected is -1 when no entry is chosen, and the methods
 * that use it check its range first.
 */
#include "app/settings/CommentForms.h"

#include "app/shell/CALYRAApp.h"
#include "platform/owl/KeptText.h"
#include "platform/owl/Window.h"
#include "platform/win/MessageBox.h"
#include "platform/win/WinMessages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace calyra {

namespace {

// The list widget shows `items` with `selected` chosen.
void FillList(QListWidget* list, const std::vector<std::string>& items, int selected) {
    // Clearing and selecting would otherwise emit currentRowChanged, and the handlers would take
    // this refill for a choice by the user. A selection of -1 leaves no row current.
    const QSignalBlocker block(list);
    list->clear();
    for (const std::string& item : items) {
        list->addItem(ToQt(item));
    }
    list->setCurrentRow(selected);
}

} // namespace

const char* const TCommentDialog::Instructions[2] = {
    "Select comment(s) from the list at left, then click the",
    "Select comment(s) from the list at left, then click the Add button; or type a comment above."};

TCommentDialog::TCommentDialog(OWL::TWindow* parent, TCommentTransfer& transfer, bool saving)
    : TSettingsForm("Trace Comments", 420, 300, "MS Sans Serif", 11), Transfer(transfer),
      Parent(parent), Saving(saving) {
    // Cuts a longer text at the start, so the dialog begins within the limit that the edit box and
    // EvTextChange keep afterwards.
    if (static_cast<int>(Transfer.Text.size()) > kTextLimit) {
        Transfer.Text.resize(kTextLimit);
    }
}

void TCommentDialog::SetupWindow() {
    // The first comment is preselected so that Add works without a click in the list.
    Transfer.Selected = Transfer.Comments.empty() ? -1 : 0;
}

void TCommentDialog::CmAddComment() {
    if (Transfer.Selected < 0 || Transfer.Selected >= static_cast<int>(Transfer.Comments.size())) {
        return;
    }
    std::string text = Transfer.Text.substr(0, kTextLimit);
    const std::string& comment = Transfer.Comments[static_cast<std::size_t>(Transfer.Selected)];
    // A comment that does not fit is left out whole, not cut. The 2 stands for the ", " separator:
    // "a" and "bite" need 1 + 4 + 2 = 7 characters and give "a, bite".
    if (text.size() + comment.size() + 2 > static_cast<std::size_t>(kTextLimit)) {
        return;
    }
    if (!text.empty()) {
        text += ", ";
    }
    Transfer.Text = text + comment;
}

void TCommentDialog::CmEditList() {
    if (Parent) {
        // The list command is sent and finishes before the next step, while the command below is
        // posted and waits in the queue. It can then run after this dialog has ended, with the
        // edited list. Saving decides which command is posted.
        Parent->SendMessage(WM_COMMAND, kEditListCommand, 0);
    }
    EndedForListEdit = true;
    if (Parent) {
        Parent->PostMessage(WM_COMMAND, Saving ? kSaveCommand : kTraceCommentCommand, 0);
    }
}

void TCommentDialog::EvTextChange(const std::string& text) {
    Transfer.Text = text.substr(0, kTextLimit);
}

std::unique_ptr<QDialog> TCommentDialog::CreateDialog() {
    SetupWindow();
    std::unique_ptr<QDialog> dialog = NewDialog();
    QDialog* d = dialog.get();
    auto* layout = new QVBoxLayout(d);
    auto* edit = new QLineEdit(ToQt(Transfer.Text));
    edit->setObjectName("25302");
    edit->setMaxLength(kTextLimit);
    QObject::connect(edit, &QLineEdit::textChanged,
                     [this](const QString& text) { EvTextChange(FromQt(text)); });
    layout->addWidget(edit);
    auto* row = new QHBoxLayout;
    auto* list = new QListWidget;
    list->setObjectName("25304");
    FillList(list, Transfer.Comments, Transfer.Selected);
    // The row may be -1, which CmAddComment ignores.
    QObject::connect(list, &QListWidget::currentRowChanged,
                     [this](int index) { Transfer.Selected = index; });
    auto addComment = [this, d, edit] {
        // A comment goes after the typed text only when the text can be kept.
        if (OWL::RefuseBoxOutsideCp1252(*d)) {
            return;
        }
        CmAddComment();
        // Changing the box raises textChanged, so EvTextChange stores this same text once more.
        edit->setText(ToQt(Transfer.Text));
    };
    QObject::connect(list, &QListWidget::itemDoubleClicked, addComment);
    row->addWidget(list);
    auto* side = new QVBoxLayout;
    auto* add = new QPushButton("&Add->");
    QObject::connect(add, &QPushButton::clicked, addComment);
    auto* editList = new QPushButton("Edit List");
    QObject::connect(editList, &QPushButton::clicked, [this, d] {
        // The dialog is closed first, so it is no longer on screen when the list is edited.
        d->reject();
        CmEditList();
    });
    side->addWidget(add);
    side->addWidget(editList);
    side->addStretch();
    row->addLayout(side);
    layout->addLayout(row);
    auto* help = new QLabel(Instructions[1]);
    help->setWordWrap(true);
    layout->addWidget(help);
    QObject::connect(AddOkCancelRow(d, layout, true).ok, &QPushButton::clicked, d, &QDialog::accept);
    return dialog;
}

// ---------------------------------------------------------------------------

const char* const TEditCommentsForm::ReminderText =
    "Reminder:  You may also want to add this comment to the T-Scan program's comment list.";

TEditCommentsForm::TEditCommentsForm(const std::string& caption, bool reminder)
    : TSettingsForm(caption.empty() ? "Edit Comments" : caption, 441, 329, "Tahoma", 11),
      ShowReminder(reminder) {}

void TEditCommentsForm::EditChange(const std::string& text) {
    // The same limit of 127 characters as the edit box. An empty text turns Add off.
    Edit = text.substr(0, 127);
    AddEnabled = !Edit.empty();
}

void TEditCommentsForm::ListBoxClick(int index) {
    // Row -1, reported when nothing is current, changes nothing here.
    if (index < 0 || index >= static_cast<int>(Items.size())) {
        return;
    }
    Selected = index;
    // The entry's text is only copied into the box. Typing afterwards does not alter the entry;
    // Add appends the changed text as a new one.
    Edit = Items[static_cast<std::size_t>(index)];
    AddEnabled = true;
    RemoveEnabled = true;
}

void TEditCommentsForm::AddButtonClick() {
    // The text goes to the end of the list, with no check for duplicates, and the selection stays
    // where it was.
    Items.push_back(Edit);
    if (ShowReminder) {
        ReminderVisible = true;
    }
}

void TEditCommentsForm::RemoveButtonClick() {
    if (Selected < 0 || Selected >= static_cast<int>(Items.size())) {
        return;
    }
    Items.erase(Items.begin() + Selected);
    // With nothing selected, Remove and both Move buttons do nothing until another row is chosen.
    // The text stays in the box, so a removed entry can be added again.
    Selected = -1;
}

void TEditCommentsForm::UpButtonClick() {
    // Stops for no selection and for the first row, which has nothing above it. From row 2 the
    // entry swaps with row 1 and Selected becomes 1, so the selection moves along with it.
    if (Selected <= 0 || Selected >= static_cast<int>(Items.size())) {
        return;
    }
    std::swap(Items[static_cast<std::size_t>(Selected)],
              Items[static_cast<std::size_t>(Selected - 1)]);
    --Selected;
}

void TEditCommentsForm::DownButtonClick() {
    // The test for a negative index is needed because -1 + 1 = 0 would pass the second one. With
    // three entries, row 2 stops here since 2 + 1 = 3.
    if (Selected < 0 || Selected + 1 >= static_cast<int>(Items.size())) {
        return;
    }
    std::swap(Items[static_cast<std::size_t>(Selected)],
              Items[static_cast<std::size_t>(Selected + 1)]);
    ++Selected;
}

std::unique_ptr<QDialog> TEditCommentsForm::CreateDialog() {
    std::unique_ptr<QDialog> dialog = NewDialog();
    QDialog* d = dialog.get();
    auto* layout = new QVBoxLayout(d);
    auto* edit = new QLineEdit(ToQt(Edit));
    edit->setMaxLength(127);
    layout->addWidget(edit);
    auto* row = new QHBoxLayout;
    auto* list = new QListWidget;
    FillList(list, Items, Selected);
    row->addWidget(list);
    auto* side = new QVBoxLayout;
    auto* add = new QPushButton("Add");
    auto* remove = new QPushButton("Remove");
    auto* up = new QPushButton("Move Up");
    auto* down = new QPushButton("Move Down");
    for (QPushButton* button : {add, remove, up, down}) {
        side->addWidget(button);
    }
    side->addStretch();
    row->addLayout(side);
    layout->addLayout(row);
    auto* reminder = new QLabel(ReminderText);
    reminder->setAlignment(Qt::AlignCenter);
    reminder->setWordWrap(true);
    layout->addWidget(reminder);
    // Copied into each handler below, so it captures the widget pointers by value. `this` is
    // captured too, so the form must outlive the dialog.
    auto refresh = [this, list, add, remove, reminder, edit] {
        FillList(list, Items, Selected);
        add->setEnabled(AddEnabled);
        remove->setEnabled(RemoveEnabled);
        reminder->setVisible(ReminderVisible);
        // The box keeps what was typed while the form's text stands for it;
        // text that code page 1252 cannot hold is refused on Add and OK.
        if (FromQt(edit->text()) != Edit) {
            // This raises textChanged, which runs EditChange and this refresh once more; the
            // nesting ends there because the box and Edit then agree.
            edit->setText(ToQt(Edit));
        }
    };
    // Run once before the signals are connected, so the first fill triggers no handler.
    refresh();
    QObject::connect(edit, &QLineEdit::textChanged, [this, refresh](const QString& text) {
        EditChange(FromQt(text));
        refresh();
    });
    QObject::connect(list, &QListWidget::currentRowChanged, [this, refresh](int index) {
        ListBoxClick(index);
        refresh();
    });
    const std::pair<QPushButton*, void (TEditCommentsForm::*)()> actions[] = {
        {add, &TEditCommentsForm::AddButtonClick},
        {remove, &TEditCommentsForm::RemoveButtonClick},
        {up, &TEditCommentsForm::UpButtonClick},
        {down, &TEditCommentsForm::DownButtonClick}};
    for (const auto& [button, action] : actions) {
        // A structured binding cannot be captured by a lambda in C++17, so the method pointer is
        // copied to a plain variable.
        auto handler = action;
        QObject::connect(button, &QPushButton::clicked, [this, handler, refresh, d] {
            // Add is the only one of the four that takes the text of the box, so only it checks
            // that text first.
            if (handler == &TEditCommentsForm::AddButtonClick && OWL::RefuseBoxOutsideCp1252(*d)) {
                return;
            }
            (this->*handler)();
            refresh();
        });
    }
    QObject::connect(AddOkCancelRow(d, layout, true).ok, &QPushButton::clicked, d, &QDialog::accept);
    edit->setFocus();
    return dialog;
}

} // namespace calyra

void CALYRAApp::CmEditCommentList() {
    // The empty caption selects the form's own title, "Edit Comments". The reminder can appear
    // only when TScanInstalled is set, and then only after an Add.
    calyra::TEditCommentsForm form("", TScanInstalled);
    // The form edits a copy, so Cancel leaves TraceComments unchanged.
    form.Items = TraceComments;
    if (form.ShowModal() == IDOK) {
        TraceComments = form.Items;
    }
}

void CALYRAApp::CeEditSummaryTitles(OWL::TCommandEnabler& enabler) {
    // The command is available only while ZQVMode is set.
    enabler.Enable(ZQVMode);
}

void CALYRAApp::CmEditSummaryTitles() {
    calyra::TEditCommentsForm form("Edit Summary Titles", false);
    form.Items = SummaryTitles;
    if (form.ShowModal() == IDOK) {
        SummaryTitles = form.Items;
        // Called after the new titles are in place, and skipped on Cancel, when they have not
        // changed.
        MirrorSummaryTitles();
    }
}

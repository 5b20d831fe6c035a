#pragma once

// Trace comments and summary titles: the dialog that builds a recording's
// description from stock comments, and the form that edits a stock list.

#include "app/settings/SettingsForm.h"

#include <string>
#include <vector>

namespace OWL {
class TWindow;
}

namespace calyra {

// The comment dialog's transfer record: the stock comments with the
// selected one, and the description (at most 127 characters).
struct TCommentTransfer {
    std::vector<std::string> Comments;
    int Selected = -1;
    std::string Text;
};

// "Trace Comments" (dialog 25300).
class TCommentDialog : public TSettingsForm {
public:
    static constexpr int kTextLimit = 127;
    static constexpr int kEditListCommand = 123;
    static constexpr int kSaveCommand = 24333;
    static constexpr int kTraceCommentCommand = 121;

    // `parent` receives the list editor's command; `saving` tells that a
    // recording is being saved.
    TCommentDialog(OWL::TWindow* parent, TCommentTransfer& transfer, bool saving);

    // Runs the dialog: IDOK or IDCANCEL.
    int Execute() { return ShowModal(); }
    // The first stock comment is selected.
    void SetupWindow();
    // Appends the selected stock comment to the description, joined by
    // ", ", when the result stays within the limit.
    void CmAddComment();
    // Edits the stock list through the parent, ends the dialog as
    // cancelled and asks the parent to run the comment edit again.
    void CmEditList();
    // The edit's text goes to the record.
    void EvTextChange(const std::string& text);

    std::unique_ptr<QDialog> CreateDialog() override;

    static const char* const Instructions[2];

    TCommentTransfer& Transfer;
    OWL::TWindow* Parent;
    bool Saving;
    // Set by CmEditList: the dialog has ended as cancelled.
    bool EndedForListEdit = false;
};

// "Edit Comments" (or the caption given): a stock list, edited in place.
class TEditCommentsForm : public TSettingsForm {
public:
    TEditCommentsForm(const std::string& caption, bool reminder);

    void EditChange(const std::string& text);
    void ListBoxClick(int index);
    void AddButtonClick();
    void RemoveButtonClick();
    void UpButtonClick();
    void DownButtonClick();

    std::unique_ptr<QDialog> CreateDialog() override;

    static const char* const ReminderText;

    bool ShowReminder;
    // Controls.
    std::string Edit;
    std::vector<std::string> Items;
    int Selected = -1;
    bool AddEnabled = false;
    bool RemoveEnabled = false;
    bool ReminderVisible = false;
};

} // namespace calyra

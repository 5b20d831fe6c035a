#pragma once

// Dated reminders: each sub-key of the user's "\Reminders" key is one
// reminder with a text, the date from which it is due and optional yearly
// dates that bring it back (`TriggerDate`) or re-arm or retire it
// (`ResetDate`, with `Delete`). The check runs once per start; every due
// reminder is shown in a TReminderDialog and its dates are written back
// according to the answer. Their dates are TReminderDate.

#include "app/shell/ReminderDate.h"
#include "platform/owl/Controls.h"
#include "platform/owl/Dialog.h"
#include "platform/win/Registry.h"

#include <functional>
#include <optional>
#include <string>

namespace win {
class ResourceModule;
}

namespace calyra {

// The answers of the reminder dialog that change a reminder.
constexpr int kRemindLater = 5;
constexpr int kDontShowAgain = 6;

// Shows a due reminder and returns the user's answer (kRemindLater,
// kDontShowAgain or anything else for "no change").
using TReminderAsk = std::function<int(const std::string& text, bool special)>;

// Walks the reminders below `root`\`path` (the key is created when it is
// missing) as of `today`, asks about each due one and writes the new
// dates. The names of the reminders are read before the first one is
// looked at, so deleting one never hides the next.
void CheckReminders(HKEY root, const std::string& path, const TReminderDate& today,
                    const TReminderAsk& ask);

// Today's date from the local clock.
TReminderDate TodayForReminders();

// TReminderDialog: the reminder's text with "Remind Me Later" and "Don't
// Show This Again", or "OK" alone for a special reminder. Either of the
// first two buttons (command 1801) ends it with kRemindLater, 1802 with
// kDontShowAgain; closing it any other way gives IDCANCEL.
class TReminderDialog : public OWL::TDialog {
public:
    static constexpr int kDialogId = 1800;
    static constexpr int kRemindLaterId = 1801;
    static constexpr int kDontShowId = 1802;
    static constexpr int kTextId = 1803;
    // Control id of the "OK" button, which shares command 1801 with
    // "Remind Me Later" (the template cannot hold one id twice).
    static constexpr int kOkButtonId = 1804;

    TReminderDialog(OWL::TWindow* parent, const std::string& text, bool special,
                    OWL::TResId resId = kDialogId, OWL::TModule* module = nullptr);

    static const OWL::TResponseTable<TReminderDialog> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    void CmRemindLater();
    void CmDontShowAgain();

    OWL::TStatic* TextStatic;
    OWL::TButton* OkButton;
    OWL::TButton* LaterButton;
    OWL::TButton* DontShowButton;

    static void AddDialogResource(win::ResourceModule& resources);

protected:
    void SetupWindow() override;

private:
    std::string Text;
    bool Special;
};

} // namespace calyra

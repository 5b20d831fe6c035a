/*
 * Decides from the dates in the registry which reminders are due, asks about them and stores when
 * each comes back. CheckReminders opens the reminders one by one and hands them to CheckOne, which
 * settles a missing "Date" first, then the yearly reset, and only then calls the ask callback. The
 * registry values are the only state that lasts from one check to the next. TReminderDialog closes
 * with the same codes that CheckOne tests, so it can stand behind that callback.
 */
#include "app/shell/Reminders.h"

#include "app/patients/RegistryKey.h"
#include "app/shell/DialogPlacement.h"
#include "platform/win/Resources.h"

#include <QLabel>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace calyra {

namespace {

// A postponement of "Remind Me Later" when the reminder names none.
constexpr long kDefaultInterval = 7;
// The longest postponement taken from a reminder (a century).
constexpr long kLongestInterval = 36500;
// Longest text a reminder shows.
constexpr std::size_t kMaxText = 511;

std::optional<TReminderDate> ReadDate(const RegistryKey& key, const char* name) {
    const std::optional<std::string> text = key.ReadString(name);
    if (!text) {
        return std::nullopt;
    }
    return ParseReminderDate(*text);
}

// Dates are written as their eight characters, without a terminating zero.
void WriteDate(const RegistryKey& key, const char* name, const TReminderDate& date) {
    const std::string text = date.Text();
    RegSetValueEx(key.Handle(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                  static_cast<DWORD>(text.size()));
}

bool FlagSet(const RegistryKey& key, const char* name) {
    // A missing value counts as not set, just like a stored 0.
    const std::optional<int> value = key.ReadInteger(name);
    return value && *value != 0;
}

// "Interval" in days: missing, not a number or not above 0 give 7.
long IntervalOf(const RegistryKey& key) {
    const std::optional<std::string> text = key.ReadString("Interval");
    const long days = text ? std::atol(text->c_str()) : 0;
    if (days <= 0) {
        return kDefaultInterval;
    }
    // The cap keeps a huge stored number from pushing the new date out of the four-digit years.
    return std::min(days, kLongestInterval);
}

// The trigger date moved past `thisYear` (a later year stays).
TReminderDate TriggerAfter(const TReminderDate& trigger, long thisYear) {
    long year = trigger.Year;
    // The result lies strictly after this year: in 2025 both 20230410 and 20250410 become
    // 20260410, while 20270410 stays.
    if (year <= thisYear) {
        year = thisYear + 1;
    }
    return trigger.InYear(year);
}

void CheckOne(const RegistryKey& reminder, const TReminderDate& today, const TReminderAsk& ask,
              const RegistryKey& parent, const std::string& name) {
    const long thisYear = today.Year;
    // A reset with "Delete" only sets this mark. The key is removed at the very end, after the
    // text has been put to the user once more.
    bool retire = false;

    std::optional<TReminderDate> date = ReadDate(reminder, "Date");
    const std::optional<TReminderDate> trigger = ReadDate(reminder, "TriggerDate");
    // A reminder that has only its yearly date is armed here: a trigger of 20200315 met in 2025
    // writes 20250315 to both values, and the reminder is due from that day on.
    if (!date && trigger) {
        const TReminderDate armed = trigger->InYear(std::max(trigger->Year, thisYear));
        WriteDate(reminder, "Date", armed);
        WriteDate(reminder, "TriggerDate", armed);
        date = armed;
    }
    // With neither date stored, the empty date stands in; it sorts before today, so the reminder
    // is due at once.
    const TReminderDate due = date.value_or(TReminderDate{});

    if (const std::optional<TReminderDate> reset = ReadDate(reminder, "ResetDate")) {
        // The test below uses the day as it was stored, not the one rewritten for this year:
        // 20240601 met on 20250310 counts as reached.
        const TReminderDate resetDay = *reset;
        if (reset->Year < thisYear) {
            WriteDate(reminder, "ResetDate", reset->InYear(thisYear));
        }
        if (today >= resetDay) {
            if (FlagSet(reminder, "Delete")) {
                retire = true;
            } else {
                if (trigger) {
                    const TReminderDate next = TriggerAfter(*trigger, thisYear);
                    WriteDate(reminder, "TriggerDate", next);
                    WriteDate(reminder, "Date", next);
                }
                // Read again because the value may have been rewritten above. A day shortened
                // there stays short: 20240229, written as 20250228, goes on to 20260228.
                if (const std::optional<TReminderDate> again = ReadDate(reminder, "ResetDate")) {
                    WriteDate(reminder, "ResetDate", again->InYear(thisYear + 1));
                }
                // A re-armed reminder is not shown in this check; its new dates lie in a later
                // year.
                return;
            }
        }
    }

    std::optional<std::string> text = reminder.ReadString("Text");
    // The due day itself counts. A reminder without "Text" is passed over in silence.
    if (!text || !(today >= due)) {
        return;
    }
    if (text->size() > kMaxText) {
        text->resize(kMaxText);
    }
    // An answer other than the two tested below leaves "Date" as it is, so the reminder is due
    // again at the next check.
    const int answer = ask(*text, FlagSet(reminder, "Special"));
    if (answer == kRemindLater) {
        // Only "Date" moves, and "TriggerDate" keeps its yearly day. On 20250310 with no
        // "Interval" the new date is 20250317.
        WriteDate(reminder, "Date", today.AddDays(IntervalOf(reminder)));
    } else if (answer == kDontShowAgain) {
        if (trigger) {
            const TReminderDate next = TriggerAfter(*trigger, thisYear);
            WriteDate(reminder, "Date", next);
            WriteDate(reminder, "TriggerDate", next);
        } else {
            // Without a yearly date, today's own day next year is used: 20250310 gives 20260310.
            WriteDate(reminder, "Date", today.InYear(thisYear + 1));
        }
    }
    if (retire) {
        // Deleted by name through the parent, together with everything below the key, so a date
        // written just above goes with it.
        RegDeleteTree(parent.Handle(), name.c_str());
    }
}

} // namespace

TReminderDate TodayForReminders() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 125 and 2 mean March 2025.
    return {local.tm_year + 1900L, local.tm_mon + 1L, static_cast<long>(local.tm_mday)};
}

void CheckReminders(HKEY root, const std::string& path, const TReminderDate& today,
                    const TReminderAsk& ask) {
    const RegistryKey reminders = RegistryKey::Create(root, path);
    if (!reminders.IsOpen()) {
        return;
    }
    // Every name first: a reminder deleted during the walk must not move
    // the next one out of sight.
    for (const std::string& name : reminders.SubKeyNames()) {
        const RegistryKey reminder = RegistryKey::Open(reminders.Handle(), name, true);
        // A reminder that cannot be opened is skipped, and the rest are still checked.
        if (reminder.IsOpen()) {
            CheckOne(reminder, today, ask, reminders, name);
        }
    }
}

// ---- TReminderDialog -------------------------------------------------------

const OWL::TResponseTable<TReminderDialog> TReminderDialog::ResponseTable{
    {&OWL::TDialog::ResponseTable},
    {OWL::OnCommand(kRemindLaterId, &TReminderDialog::CmRemindLater),
     OWL::OnCommand(kOkButtonId, &TReminderDialog::CmRemindLater),
     OWL::OnCommand(kDontShowId, &TReminderDialog::CmDontShowAgain)}};

void TReminderDialog::AddDialogResource(win::ResourceModule& resources) {
    win::DialogTemplate dialog;
    dialog.caption = "Reminder";
    dialog.cx = 235;
    dialog.cy = 96;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    // "Remind Me Later" and "OK" lie on exactly the same spot, which works because SetupWindow
    // shows just one of them.
    dialog.items = {
        {"STATIC", "", kTextId, 8, 8, 219, 57, WS_CHILD | WS_VISIBLE | SS_LEFT},
        {"BUTTON", "Remind Me Later", kRemindLaterId, 38, 74, 72, 14, button | BS_DEFPUSHBUTTON},
        {"BUTTON", "OK", kOkButtonId, 38, 74, 72, 14, button},
        {"BUTTON", "Don't Show This Again", kDontShowId, 122, 74, 80, 14, button},
    };
    resources.AddDialog(kDialogId, dialog);
}

// The control objects are created with the dialog as their parent, which owns them by OWL's rule.
// The text is kept as a member because it can be set only once the window exists.
TReminderDialog::TReminderDialog(OWL::TWindow* parent, const std::string& text, bool special,
                                 OWL::TResId resId, OWL::TModule* module)
    : OWL::TDialog(parent, resId, module), TextStatic(new OWL::TStatic(this, kTextId)),
      OkButton(new OWL::TButton(this, kOkButtonId)),
      LaterButton(new OWL::TButton(this, kRemindLaterId)),
      DontShowButton(new OWL::TButton(this, kDontShowId)), Text(text), Special(special) {}

void TReminderDialog::SetupWindow() {
    // The base class comes first: the calls below need the controls' widgets to exist.
    OWL::TDialog::SetupWindow();
    TextStatic->SetText(Text.c_str());
    // A left-aligned static shows its text from the top, wrapped at words.
    if (auto* label = qobject_cast<QLabel*>(TextStatic->GetWidget())) {
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
    }
    OkButton->ShowWindow(Special ? SW_SHOW : SW_HIDE);
    LaterButton->ShowWindow(Special ? SW_HIDE : SW_SHOW);
    DontShowButton->ShowWindow(Special ? SW_HIDE : SW_SHOW);
    CentreOverParent(*this);
}

void TReminderDialog::CmRemindLater() {
    // "OK" ends here too, so a special reminder is postponed by its interval and not put away for
    // good.
    CloseWindow(kRemindLater);
}

void TReminderDialog::CmDontShowAgain() {
    CloseWindow(kDontShowAgain);
}

} // namespace calyra

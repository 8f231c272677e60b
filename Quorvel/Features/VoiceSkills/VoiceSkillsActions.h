#pragma once
// What the action skills share between their files.
#include "Quorvel/Features/Voice/VoiceAnswer.h"
#include "Quorvel/Platform/PortedEventStore.h"
#include "Quorvel/Tools/Shortcuts/ShortcutsModel.h"
#include "Quorvel/Tools/Timers/TimersStore.h"

#include "QuorvelKit/Voice/VoiceSkillMath.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvel::VoiceSkillsActions {

// The answer to a request to run a shortcut, once the match is known (none:
// the list did not come in time).
VoiceAnswer matchAnswer(QPointer<ShortcutsModel> model, const std::string& spoken,
                        const std::optional<QuorvelKit::VoiceSkillMath::ShortcutMatch>& found);

// Stops one timer mode, with an undo that puts it back as it was.
VoiceAnswer stopMode(TimersStore& store, TimersStore::Mode mode);

// A number for a sentence: grouped with commas and whole from 1000 up, at
// most four significant digits below; "—" when not finite.
QString spokenNumber(double value);

// The text with its first character upper-cased.
QString capitalised(QString text);

} // namespace Quorvel::VoiceSkillsActions

namespace Quorvel::VoiceSkillsActions {

// The answer when the user has not allowed (or cannot use) reminders or
// calendars; none when access is granted.
std::optional<VoiceAnswer> remindersAccessAnswer(PortedEventStore& events);
std::optional<VoiceAnswer> calendarAccessAnswer(PortedEventStore& events);
// Before a read: the answer only when the user has not allowed access. A
// service that did not answer last time is tried again, and the access
// answer after the read says whether it still does not.
std::optional<VoiceAnswer> remindersConsentAnswer(PortedEventStore& events);
std::optional<VoiceAnswer> calendarConsentAnswer(PortedEventStore& events);

} // namespace Quorvel::VoiceSkillsActions

namespace Quorvel::VoiceSkillsActions {

// The answers of the waiting skills, built once the wait is over (kept out
// of the coroutines so no temporary lives across a suspension).
VoiceAnswer nextAnswer(const std::optional<std::vector<PortedEventStore::Upcoming>>& read,
                       QuorvelKit::Date now, const QuorvelKit::Calendar& calendar);
VoiceAnswer dayAnswer(const std::optional<std::vector<PortedEventStore::Upcoming>>& read, bool tomorrow,
                      QuorvelKit::Date now, const QuorvelKit::Calendar& calendar);
// A reminder whose addition is still under way when the answer is given:
// the identifier lands here once the store answers, and an undo asked for
// before that is carried out then.
struct PendingReminder {
    QPointer<PortedEventStore> store;
    std::optional<QString> id;
    bool finished = false;
    bool undoWanted = false;
    // The answer already said "Still adding": a failure after it is told
    // through `tell`, or the user would believe it was added.
    bool answeredEarly = false;
    std::function<void(const QString&)> tell;
    // The store's answer, early or late.
    void arrived(const std::optional<QString>& added);
    void undo();
};
// `added` is none when the store did not answer within the limit; the
// reminder may still land, so the answer says it is being added and keeps
// an undo that works once it has.
VoiceAnswer reminderAnswer(const std::shared_ptr<PendingReminder>& pending, const QString& title,
                           const std::optional<QuorvelKit::VoiceWhen>& due,
                           const std::optional<std::optional<QString>>& added,
                           const QuorvelKit::Calendar& calendar);
VoiceAnswer remindersAnswer(const std::vector<PortedEventStore::Reminder>& reminders, QuorvelKit::Date now,
                            const QuorvelKit::Calendar& calendar);

} // namespace Quorvel::VoiceSkillsActions

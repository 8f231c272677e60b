#pragma once
// What the action skills share between their files.
#include "Quorvel/Features/Voice/VoiceAnswer.h"
#include "Quorvel/Platform/PortedEventStore.h"
#include "Quorvel/Tools/Timers/TimersStore.h"

#include <optional>

#include <QString>

namespace Quorvel::VoiceSkillsActions {

// Stops one timer mode, with an undo that puts it back as it was.
VoiceAnswer stopMode(TimersStore::Mode mode);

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

} // namespace Quorvel::VoiceSkillsActions

#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"
#include "Quorvel/Foundation/QtText.h"
#include "Quorvel/Features/VoiceSkills/VoiceSkillsActions.h"
#include "Quorvel/Features/VoiceSkills/VoiceSkillsStores.h"

#include "Quorvel/Features/Voice/VoiceWait.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Platform/PortedEventStore.h"
#include "Quorvel/Tools/Notes/QuickNoteFile.h"
#include "Quorvel/Tools/Todos/TodoStore.h"

#include "QuorvelKit/Base/Utf8Text.h"
#include "QuorvelKit/Notes/QuickNoteText.h"
#include "QuorvelKit/Voice/VoiceSkillMath.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStringList>

#include <set>

// The skills that capture something: a reminder, a to-do or a line of the
// note, each with an undo that takes exactly that addition back.

namespace Quorvel {

using QuorvelKit::ToolID;
namespace Math = QuorvelKit::VoiceSkillMath;

namespace {

// How long adding a reminder may take before the answer gives up on it.
constexpr double kReminderLimit = 5.0;

// The note as the file holds it, or none when a file stands there that
// cannot be read as text (too large, not a regular file, not UTF-8, or the
// read fails). A missing file is the empty note.
std::optional<QString> readableNote(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) return QString();
    if (!info.isFile() || info.size() > QuickNoteFile::kMaxBytes) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.read(QuickNoteFile::kMaxBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > QuickNoteFile::kMaxBytes) return std::nullopt;
    if (!QuorvelKit::Utf8Text::isValid(std::string_view(bytes.constData(), size_t(bytes.size()))))
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == u'\v' || u == u'\f' || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

// The note's non-empty lines, split at every kind of line break.
QStringList noteLines(const QString& text) {
    QStringList lines;
    QString line;
    for (const QChar c : text) {
        if (isLineBreak(c)) {
            if (!line.isEmpty()) lines << line;
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.isEmpty()) lines << line;
    return lines;
}

VoiceAnswer noteFailure(const QString& detail) {
    return VoiceAnswer(QStringLiteral("Couldn't add to your note."),
                       {.tool = ToolID::quickNote,
                        .detail = detail,
                        .chips = {VoiceChip::open(ToolID::quickNote)},
                        .tone = VoiceTone::bad});
}

} // namespace

QCoro::Task<VoiceAnswer> VoiceSkills::addReminder(std::string text,
                                                  std::optional<QuorvelKit::VoiceWhen> due) {
    PortedEventStore& events = stores().events();
    if (auto access = VoiceSkillsActions::remindersAccessAnswer(events)) co_return std::move(*access);

    const QString title = qs(text);
    auto pending = std::make_shared<VoiceSkillsActions::PendingReminder>();
    pending->store = &events;
    pending->tell = stores().flash;
    // Named, not a temporary of the co_await expression: nothing that lives
    // across the suspension may be a temporary.
    std::function<QCoro::Task<std::optional<QString>>()> operation =
        [pending, title, due]() -> QCoro::Task<std::optional<QString>> {
        // The lambda's captures die with the lambda, which may be before the
        // store answers: what is used after the suspension is this frame's.
        const std::shared_ptr<VoiceSkillsActions::PendingReminder> state = pending;
        if (!state->store) {
            state->arrived(std::nullopt);
            std::optional<QString> none;
            co_return none;
        }
        CallbackResult<std::optional<QString>> result;
        state->store->addReminder(title, due ? std::optional(due->date) : std::nullopt, due && due->hasTime,
                                  result.deliver());
        std::optional<QString> id = co_await result;
        // Also after the wait gave up: the reminder landed all the same.
        state->arrived(id);
        co_return id;
    };
    QCoro::Task<std::optional<std::optional<QString>>> waiting =
        VoiceWait::result<std::optional<QString>>(kReminderLimit, std::move(operation));
    const std::optional<std::optional<QString>> added = co_await std::move(waiting);
    if (!added) pending->answeredEarly = true;
    co_return VoiceSkillsActions::reminderAnswer(pending, title, due, added, environment().calendar());
}

void VoiceSkillsActions::PendingReminder::arrived(const std::optional<QString>& added) {
    if (finished) return;
    finished = true;
    id = added;
    if (undoWanted && id && store) store->removeReminder(*id);
    if (answeredEarly && !id && !undoWanted && tell) tell(QStringLiteral("Couldn't add the reminder"));
}

void VoiceSkillsActions::PendingReminder::undo() {
    if (undoWanted) return;
    undoWanted = true;
    if (finished && id && store) store->removeReminder(*id);
}

VoiceAnswer VoiceSkillsActions::reminderAnswer(const std::shared_ptr<PendingReminder>& pending,
                                               const QString& title,
                                               const std::optional<QuorvelKit::VoiceWhen>& due,
                                               const std::optional<std::optional<QString>>& added,
                                               const QuorvelKit::Calendar& calendar) {
    if (added && !*added) {
        return VoiceAnswer(QStringLiteral("Couldn't add the reminder."),
                           {.tool = ToolID::reminders,
                            .detail = QStringLiteral("Reminders needs a default list."),
                            .chips = {VoiceChip::open(ToolID::reminders)},
                            .tone = VoiceTone::bad});
    }

    std::optional<QString> subtitle;
    QString answerText = QStringLiteral("Added to Reminders.");
    if (due) {
        const std::string words = Math::dayText(due->date, due->hasTime, Clock::shared().now(), calendar);
        // The day words of a later day begin with "on " ("on Sunday at
        // 9:00 AM"), which the sentence already has in "for".
        std::string_view day = words;
        if (day.starts_with("on ")) day.remove_prefix(3);
        answerText = QStringLiteral("Reminder set for ") + qs(std::string(day)) + QLatin1Char('.');
        subtitle = VoiceSkillsActions::capitalised(qs(words));
    }
    if (!added) {
        // The store has not answered yet; it usually still adds the
        // reminder, so claiming a failure would have the user add it twice.
        answerText = QStringLiteral("Still adding the reminder.");
    }
    return VoiceAnswer(answerText,
                       {.tool = ToolID::reminders,
                        .card = VoiceCardContent::rows({VoiceRow(QStringLiteral("circle"), title, subtitle,
                                                                 std::nullopt, ToolID::reminders)}),
                        .chips = {VoiceChip::undo(), VoiceChip::open(ToolID::reminders)},
                        .tone = added ? VoiceTone::good : VoiceTone::neutral,
                        .undo = [pending] { pending->undo(); },
                        .undoneText = QStringLiteral("Reminder removed.")});
}

VoiceAnswer VoiceSkills::addTodo(const std::string& text) {
    TodoStore& todos = stores().todos();
    std::set<std::string> before;
    for (const auto& item : todos.items())
        before.insert(item.id);
    todos.add(qs(text));
    const QuorvelKit::TodoItem* added = nullptr;
    for (const auto& item : todos.items())
        if (!before.contains(item.id)) {
            added = &item;
            break;
        }
    if (!added) {
        return VoiceAnswer(
            QStringLiteral("Couldn't add that to-do."),
            {.tool = ToolID::todos, .chips = {VoiceChip::open(ToolID::todos)}, .tone = VoiceTone::bad});
    }
    const std::string id = added->id;
    const QString title = qs(added->title);
    std::int64_t open = 0;
    for (const auto& item : todos.items())
        if (!item.done) ++open;
    QPointer<TodoStore> store(&todos);
    return VoiceAnswer(QStringLiteral("Added to your to-dos."),
                       {.tool = ToolID::todos,
                        .card = VoiceCardContent::rows({VoiceRow(
                            QStringLiteral("circle"), title, QString::number(open) + QStringLiteral(" open"),
                            std::nullopt, ToolID::todos)}),
                        .chips = {VoiceChip::undo(), VoiceChip::open(ToolID::todos)},
                        .tone = VoiceTone::good,
                        // By id: other to-dos added meanwhile stay.
                        .undo =
                            [store, id] {
                                if (store) store->remove(id);
                            },
                        .undoneText = QStringLiteral("To-do removed.")});
}

VoiceAnswer VoiceSkills::note(const std::string& text) {
    QuickNoteFile& file = stores().note();
    // A note that cannot be read is left exactly as it is: appending would
    // replace the user's bytes with one line.
    const std::optional<QString> before = readableNote(file.path());
    if (!before) return noteFailure(QStringLiteral("The note file can't be read."));
    const auto expected = QuorvelKit::QuickNoteText::appended(before->toStdString(), text);
    if (!expected) {
        return VoiceAnswer(QStringLiteral("Nothing to add to your note."),
                           {.tool = ToolID::quickNote, .chips = {VoiceChip::open(ToolID::quickNote)}});
    }
    const QString old = file.append(qs(text));
    const QString written = qs(*expected);
    const std::optional<QString> after = readableNote(file.path());
    if (!after || *after != written || old != *before) {
        // The write did not land, or the note changed under us: claim nothing.
        return noteFailure(QStringLiteral("The note couldn't be saved."));
    }
    QStringList lines = noteLines(*after);
    if (lines.size() > 3) lines = lines.mid(lines.size() - 3);
    std::vector<VoiceRow> rows;
    for (const QString& line : lines)
        rows.emplace_back(QStringLiteral("text.alignleft"), line, std::nullopt, std::nullopt,
                          ToolID::quickNote);

    QPointer<QuickNoteFile> note(&file);
    return VoiceAnswer(QStringLiteral("Added to your note."),
                       {.tool = ToolID::quickNote,
                        .card = VoiceCardContent::rows(std::move(rows)),
                        .chips = {VoiceChip::undo(), VoiceChip::open(ToolID::quickNote)},
                        .tone = VoiceTone::good,
                        // Only while the note still holds exactly what was
                        // written: an edit made since is never thrown away.
                        .undo =
                            [note, old, written] {
                                if (!note) return;
                                const std::optional<QString> now = readableNote(note->path());
                                if (now && *now == written) note->write(old);
                            },
                        .undoneText = QStringLiteral("Note put back.")});
}

} // namespace Quorvel

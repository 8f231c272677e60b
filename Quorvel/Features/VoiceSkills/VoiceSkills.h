#pragma once
// The assistant's answer engine: one handler per kind of request, each
// reading or driving the store of another tool and returning a finished
// answer. Handlers never fail: a store that is not ready, a missing
// permission, a wait that ran out or a failed action is an answer with its
// own sentence and tone.
//
// Conventions every handler follows:
// - text and seconds always; the tool where the answer belongs to one
//   (answer() otherwise fills in the intent's tool and the intent itself);
// - spoken: none speaks the text, an empty text shows the answer silently;
// - detail lines joined with detailLine(), at most 70 characters;
// - an action that can be taken back carries undo, the good tone and the
//   chips undo then open; one that needs consent carries confirm and the
//   chips confirm and cancel; answers that only read offer open;
// - waits for a store go through VoiceWait with a fixed limit.
//
// The handlers of each group of skills live in their own file
// (VoiceSkillsTimer.cpp, VoiceSkillsWeather.cpp, ...); a group not built yet
// answers notWired().
#include "Quorvel/Features/Voice/VoiceAnswer.h"
#include "Quorvel/Features/Voice/VoiceSeams.h"
#include "Quorvel/Features/VoiceSkills/VoiceSkillsStores.h"

#include "QuorvelKit/Agents/AgentEvent.h"
#include "QuorvelKit/Base/Calendar.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"
#include "QuorvelKit/Stocks/StockQuote.h"
#include "QuorvelKit/Voice/VoiceIntent.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvel {

class VoiceSkills : public VoiceSkillProvider {
public:
    // What the handlers read of the machine, replaceable in tests.
    struct Environment {
        // The user's full name (the account's GECOS name); empty when none.
        std::function<QString()> fullName{};
        // The user's calendar as it stands now.
        std::function<QuorvelKit::Calendar()> calendar{};
    };

    // The skills over the stores they read and drive; the machine's own
    // name and calendar where the environment leaves them empty.
    explicit VoiceSkills(VoiceSkillStores stores);
    VoiceSkills(VoiceSkillStores stores, Environment environment);
    ~VoiceSkills() override;

    // The voice center's entry: the handler's answer with its intent and
    // tool filled in when the handler left them empty. `heard` is ignored.
    QCoro::Task<VoiceAnswer> answer(QuorvelKit::VoiceIntent intent, QString heard) override;
    // The handler of the intent's case, its answer unchanged.
    QCoro::Task<VoiceAnswer> handle(QuorvelKit::VoiceIntent intent);

    // The parts that are neither none nor empty, joined with " · " and
    // clipped to 70 characters; none when nothing is left.
    static std::optional<QString> detailLine(const std::vector<std::optional<QString>>& parts);
    static constexpr std::int64_t kDetailWidth = 70;

    // The answer of a skill that is not built yet.
    static VoiceAnswer notWired();

    // An answer that reads one tool: it belongs to the tool and offers to
    // open it.
    static VoiceAnswer toolAnswer(QuorvelKit::ToolID tool, QString text, std::optional<QString> detail,
                                  VoiceCardContent card, VoiceTone tone, double seconds);

    // The first word of the account's full name from the password
    // database's GECOS field (its first comma-separated part); empty when
    // there is none.
    static QString accountFullName();

    // The handlers, one per case of VoiceIntent.
    QCoro::Task<VoiceAnswer> revenue(QuorvelKit::VoicePeriod period, bool compare);
    // Waits, within the limit, for the sales to settle; true when it ran out.
    QCoro::Task<bool> freshenSales(double within);
    QCoro::Task<VoiceAnswer> aiLimit(std::optional<QuorvelKit::AgentKind> agent);
    QCoro::Task<VoiceAnswer> aiReset(std::optional<QuorvelKit::AgentKind> agent);
    QCoro::Task<VoiceAnswer> aiTokens(std::optional<QuorvelKit::AgentKind> agent,
                                      QuorvelKit::VoicePeriod period);
    VoiceAnswer agentStatus(std::optional<QuorvelKit::AgentKind> agent);
    QCoro::Task<VoiceAnswer> system(QuorvelKit::VoiceSystemQuery query);
    QCoro::Task<VoiceAnswer> calendarDay(QuorvelKit::VoiceDay day);
    QCoro::Task<VoiceAnswer> addReminder(std::string text, std::optional<QuorvelKit::VoiceWhen> due);
    VoiceAnswer addTodo(const std::string& text);
    VoiceAnswer startFocus(std::optional<std::int64_t> minutes);
    VoiceAnswer startTimer(std::int64_t seconds);
    VoiceAnswer media(QuorvelKit::VoiceMediaCommand command);
    QCoro::Task<VoiceAnswer> weather(QuorvelKit::VoiceDay day, QuorvelKit::VoiceWeatherFocus focus);
    QCoro::Task<VoiceAnswer> stock(std::optional<std::string> symbol);
    VoiceAnswer convert(double value, const std::string& from, const std::string& to);
    VoiceAnswer note(const std::string& text);
    VoiceAnswer clipboardFind(const std::string& query);
    // Waits (a little) for the clipboard history still being read from disk.
    QCoro::Task<> clipboardLoaded();
    QCoro::Task<VoiceAnswer> runShortcut(const std::string& name);
    VoiceAnswer open(QuorvelKit::ToolID tool);
    VoiceAnswer unknown();
    QCoro::Task<VoiceAnswer> calendarNext();
    QCoro::Task<VoiceAnswer> listReminders();
    VoiceAnswer listTodos();
    VoiceAnswer pauseTimer();
    VoiceAnswer resumeTimer();
    VoiceAnswer stopTimer();
    VoiceAnswer timerStatus();
    VoiceAnswer nowPlaying();
    VoiceAnswer clipboardLast();
    QCoro::Task<VoiceAnswer> briefing();
    VoiceAnswer greeting();
    VoiceAnswer help();
    VoiceAnswer stop();

    // Quotes fetched by the stock skill, and when.
    struct CachedQuote {
        QuorvelKit::StockQuote quote;
        QuorvelKit::Date at;
    };
    std::map<std::string, CachedQuote> quoteCache;

    const Environment& environment() const { return environment_; }
    const VoiceSkillStores& stores() const { return stores_; }

private:
    VoiceSkillStores stores_;
    Environment environment_;
};

} // namespace Quorvel

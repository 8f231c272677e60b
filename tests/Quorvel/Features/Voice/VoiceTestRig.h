/*
 * Puts a real voice center on a clock that moves when a test advances it, and writes down what the
 * center asks of its surroundings. Center installs the clock, then wires hooks that store each
 * call in its own members, so a test acts on the center, advances time and reads the records back.
 * The speaker and skills fakes take part once a test attaches them. The installed clock is shared
 * state, so one rig should be in charge at a time.
 */
#pragma once
// Shared by the assistant's tests: virtual time, a settings file of the
// test's own, and recording fakes of the voice center's collaborators.
#include "Quorvel/Features/Voice/VoiceCenter.h"
#include "Quorvel/Features/Voice/VoiceSettings.h"
#include "Quorvel/Features/Voice/VoiceWait.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"

#include "QuorvelKit/Voice/VoiceIntent.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace QuorvelKit {
// GoogleTest finds this by argument-dependent lookup, so it has to sit in the intent's own
// namespace; a failed comparison then prints the description instead of raw bytes.
inline void PrintTo(const VoiceIntent& intent, std::ostream* os) {
    *os << describe(intent);
}
} // namespace QuorvelKit

namespace VoiceRig {

using namespace Quorvel;
using QuorvelKit::VoiceIntent;

class Speaker : public VoiceSpeaking {
public:
    std::vector<QString> spoken;
    int stops = 0;
    void speak(const QString& text) override { spoken.push_back(text); }
    void stop() override { ++stops; }
};

class Listener : public SpeechListening {
public:
    QString heard;
    double takes = 0; // seconds stop() takes
    int stops = 0;
    int cancels = 0;
    bool isAvailable() const override { return true; }
    QCoro::Task<QString> stop() override {
        ++stops;
        // With takes at 0 nothing suspends here. Otherwise heard is read after the sleep, so a
        // test can still change it while the stop is pending.
        if (takes > 0) co_await VoiceWait::sleep(takes);
        co_return heard;
    }
    void cancel() override { ++cancels; }
};

// Answers every intent with "Answer to <case>" after `takes` seconds.
class Skills : public VoiceSkillProvider {
public:
    std::vector<VoiceIntent> asked;
    std::vector<QString> heard;
    double takes = 0;
    QCoro::Task<VoiceAnswer> answer(VoiceIntent intent, QString text) override {
        // Recorded before the sleep, so a test can see the request arrive while its answer is
        // still pending.
        asked.push_back(intent);
        heard.push_back(text);
        if (takes > 0) co_await VoiceWait::sleep(takes);
        co_return VoiceAnswer(QStringLiteral("Answer to ") + QString::fromUtf8(raw(intent.type).data()),
                              {.intent = intent});
    }
};

class Model : public VoiceModelAnswering {
public:
    bool available = true;
    VoiceModelResult result = VoiceModelResult::failed();
    std::vector<QString> asked;
    bool isAvailable() const override { return available; }
    QCoro::Task<VoiceModelResult> answer(QString text) override {
        asked.push_back(text);
        co_return result;
    }
};

// A center on virtual time whose hooks record what they were asked.
struct Center {
    Center() {
        clock = std::make_shared<VirtualClock>(QuorvelKit::Date::fromUnix(1'800'000'000));
        // Has to come before the center is built, so that its constructor already runs on virtual
        // time.
        Clock::install(clock);
        VoiceCenter::Hooks hooks;
        hooks.updateMousePassThrough = [this] { ++passThroughUpdates; };
        hooks.panelOpen = [this] { return panelOpen; };
        // Writes the flag that the panelOpen hook reads, so the center sees its own change. The
        // count rises even when the state stays the same.
        hooks.setPanelOpen = [this](bool open) {
            panelOpen = open;
            ++panelOpens;
        };
        hooks.showTool = [this](QuorvelKit::ToolID tool) { shownTool = tool; };
        hooks.flash = [this](const QString& text) { flashes.push_back(text); };
        hooks.setEscapeKey = [this](bool wanted) { escapeCalls.push_back(wanted); };
        hooks.copyText = [this](const QString& text) { copied = text; };
        hooks.openUrl = [this](const QUrl& url) { opened.push_back(url); };
        hooks.calendar = [] { return QuorvelKit::Calendar("UTC"); };
        center = std::make_unique<VoiceCenter>(settings, std::move(hooks));
    }
    ~Center() {
        // Members are destroyed after this body, so without the reset the center would be torn
        // down with the virtual clock already removed.
        center.reset();
        Clock::install(nullptr);
    }

    void useSpeaker() { center->setSpeaker(speaker); }
    void useSkills() { center->setSkills(skills); }
    void advance(double seconds) { clock->advance(seconds); }
    // The text on screen, empty when none.
    QString shown() const { return center->answer() ? center->answer()->text : QString(); }
    // The last call wins: true then false gives false, and no call at all counts as not wanted.
    bool escapeWanted() const { return !escapeCalls.empty() && escapeCalls.back(); }

    std::shared_ptr<VirtualClock> clock;
    TestFiles::Scratch scratch;
    // Relies on declaration order: the scratch folder must exist before this path is formed, and
    // settings is built from defaults.
    UserDefaults defaults{QString::fromStdString(scratch / "defaults.json")};
    VoiceSettings settings{defaults};
    std::shared_ptr<Speaker> speaker = std::make_shared<Speaker>();
    std::shared_ptr<Skills> skills = std::make_shared<Skills>();
    std::shared_ptr<Model> model = std::make_shared<Model>();
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();

    int passThroughUpdates = 0;
    bool panelOpen = false;
    int panelOpens = 0;
    std::optional<QuorvelKit::ToolID> shownTool;
    std::vector<QString> flashes;
    std::vector<bool> escapeCalls;
    QString copied;
    std::vector<QUrl> opened;
    std::unique_ptr<VoiceCenter> center;
};

inline VoiceAnswer proactive(const char* text, double seconds = 6,
                             QuorvelKit::ProactiveMoment moment = QuorvelKit::ProactiveMoment::newSale) {
    return VoiceAnswer(QString::fromUtf8(text),
                       {.source = VoiceSource::proactive(moment), .seconds = seconds});
}

} // namespace VoiceRig

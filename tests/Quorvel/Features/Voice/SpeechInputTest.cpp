/*
 * Checks how SpeechInput brings a live transcription to its end, by stop, which waits for the
 * text, or by cancel, which drops it. A fake recogniser logs the calls it gets in order, and the
 * rig wraps it in a session that it hands to the input. Tests write the session's text and flags
 * directly and move a virtual clock by hand, so the waits inside stop take no real time. The rig's
 * clock is installed globally for as long as the rig lives.
 */
#include "Quorvel/Features/Voice/SpeechInput.h"

#include "tests/Quorvel/Features/Voice/VoiceTestRig.h"

#include <algorithm>

using namespace VoiceRig;

namespace {

class Analysis : public SpeechAnalysis {
public:
    std::vector<std::string> calls;
    void stopMicrophone() override { calls.push_back("mic off"); }
    void stopFeeding() override { calls.push_back("feeder stopped"); }
    void finishInput() override { calls.push_back("input finished"); }
    // Finishes without suspending, so the log entry is there as soon as the call returns.
    QCoro::Task<> finalize() override {
        calls.push_back("finalize");
        co_return;
    }
    QCoro::Task<> cancelNow() override {
        calls.push_back("cancel now");
        co_return;
    }
    void cancelResults() override { calls.push_back("results cancelled"); }
};

struct InputRig {
    InputRig() {
        clock = std::make_shared<VirtualClock>();
        Clock::install(clock);
        analysis = std::make_shared<Analysis>();
        session = std::make_shared<LiveTranscription>(analysis, true);
        input.setSession(session);
    }
    ~InputRig() { Clock::install(nullptr); }

    void stop() {
        // The lambda captures nothing and takes references to the rig's members instead: the
        // coroutine outlives this function, and captures would die with the lambda.
        auto run = [](SpeechInput& in, std::optional<QString>& out, double& at) -> QCoro::Task<> {
            out = co_await in.stop();
            at = Clock::shared().uptime();
        };
        // Read before the coroutine starts, since it runs at once up to its first real wait.
        t0 = clock->uptime();
        run(input, result, at);
    }
    bool called(const char* what) const {
        return std::find(analysis->calls.begin(), analysis->calls.end(), what) != analysis->calls.end();
    }

    std::shared_ptr<VirtualClock> clock;
    std::shared_ptr<Analysis> analysis;
    std::shared_ptr<LiveTranscription> session;
    SpeechInput input;
    // Stays without a value until stop has finished, which tells "still waiting" apart from
    // "finished with empty text".
    std::optional<QString> result;
    double t0 = 0;
    double at = 0;
};

} // namespace

TEST(SpeechInput, WithoutATranscriptionStopGivesEmptyTextAndCancelIsHarmless) {
    SpeechInput input;
    EXPECT_FALSE(input.isAvailable()) << "this build links no recogniser";
    std::optional<QString> out;
    auto run = [](SpeechInput& in, std::optional<QString>& o) -> QCoro::Task<> { o = co_await in.stop(); };
    run(input, out);
    EXPECT_EQ(out, QString());
    input.cancel();
    input.cancel();
}

TEST(SpeechInput, ResultsThatFinishLateAreReturnedWithinOnePoll) {
    InputRig rig;
    rig.session->finalText = QStringLiteral("how much did I make ");
    rig.stop();
    EXPECT_FALSE(rig.result);
    // These four calls are made before stop first waits; the clock has not moved yet.
    EXPECT_EQ(rig.analysis->calls,
              (std::vector<std::string>{"mic off", "feeder stopped", "input finished", "finalize"}));
    // The input lets go of the session while stop is still waiting on it.
    EXPECT_FALSE(rig.input.hasSession());
    rig.clock->advance(0.3);
    // This text arrives after stop was called and still counts, so the text is put together only
    // at the end of the wait.
    rig.session->guessText = QStringLiteral("today");
    rig.session->resultsDone = true;
    rig.clock->advance(0.025);
    ASSERT_TRUE(rig.result);
    EXPECT_EQ(*rig.result, QStringLiteral("how much did I make today"));
    // 0.3 s of waiting plus one 0.025 s poll; the tiny extra allows for rounding in the sums.
    EXPECT_LE(rig.at - rig.t0, 0.3 + 0.025 + 1e-9);
    EXPECT_FALSE(rig.called("cancel now"));
    EXPECT_EQ(rig.session->analyzer(), nullptr);
}

TEST(SpeechInput, ResultsThatNeverFinishGiveWhatArrivedAfter15AndCancelTheRecogniser) {
    InputRig rig;
    rig.session->guessText = QStringLiteral("what's");
    rig.stop();
    // 1.45 s is just short of the 1.5 s limit, and the next step to 1.55 s crosses it.
    rig.clock->advance(1.45);
    EXPECT_FALSE(rig.result);
    rig.clock->advance(0.1);
    ASSERT_TRUE(rig.result);
    EXPECT_EQ(*rig.result, QStringLiteral("what's"));
    // The tolerance is one poll of 0.025 s and a little slack.
    EXPECT_NEAR(rig.at - rig.t0, 1.5, 0.026);
    EXPECT_TRUE(rig.called("cancel now"));
    EXPECT_TRUE(rig.called("results cancelled"));
}

TEST(SpeechInput, FinalAndPendingTextJoinAsTheyAreThenSpacesAndTabsAreTrimmed) {
    struct Row {
        const char* final;
        const char* guess;
        const char* expected;
    };
    // No space is put between the halves, and only the outer ends are trimmed: " \tplay " and
    // "music\t " keep the one space inside. Newlines stay.
    const Row rows[] = {
        {"next", "song", "nextsong"},
        {" \tplay ", "music\t ", "play music"},
        {"\nplay", "", "\nplay"},
        {"", "stop\n", "stop\n"},
        {"", "", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(LiveTranscription::joined(QString::fromUtf8(row.final), QString::fromUtf8(row.guess)),
                  QString::fromUtf8(row.expected))
            << row.final << "|" << row.guess;
}

TEST(SpeechInput, CancelEndsTheTranscriptionForGood) {
    InputRig rig;
    rig.input.cancel();
    // The whole sequence runs within cancel, with no clock step, and unlike stop it never asks for
    // finalize.
    EXPECT_EQ(rig.analysis->calls, (std::vector<std::string>{"mic off", "feeder stopped", "input finished",
                                                             "results cancelled", "cancel now"}));
    EXPECT_FALSE(rig.input.hasSession());
    EXPECT_FALSE(rig.session->micOn);
    rig.input.cancel(); // a second cancel finds nothing
    rig.stop();
    EXPECT_EQ(rig.result, QString());
    // Still the five calls from the first cancel: neither the second cancel nor the stop reached
    // the recogniser again.
    EXPECT_EQ(rig.analysis->calls.size(), 5u);
}

/*
 * Checks how recording streams become a yes or no about a call, first as a plain rule over a list
 * of streams, then through an object whose source is a lambda, so no sound server is needed.
 */
#include "Quorvel/Platform/CallActivity.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace Quorvel;
using Recording = CallActivity::Recording;

TEST(CallActivity, OnlyALiveRecordingOfAnotherProcessIsACall) {
    constexpr long long self = 4242;
    struct Case {
        const char* name;
        std::vector<Recording> streams;
        bool call;
    };
    // Each stream gives its corked flag, then its pid. A stream without a pid counts as another
    // program's, and one live foreign stream is enough: with 17 paused and 4242 our own, 18 alone
    // makes the call.
    const std::vector<Case> cases{
        {"nothing records", {}, false},
        {"another program records", {{false, 17, "Meet"}}, true},
        {"its stream is paused", {{true, 17, "Meet"}}, false},
        {"only this process records", {{false, self, "Quorvel"}}, false},
        {"a stream that names no process", {{false, std::nullopt, ""}}, true},
        {"paused and own streams beside a live one",
         {{true, 17, "a"}, {false, self, "b"}, {false, 18, "c"}},
         true},
        {"paused and own streams only", {{true, 17, "a"}, {false, self, "b"}}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CallActivity::liveElsewhere(c.streams, self), c.call) << c.name;
}

TEST(CallActivity, AnswersLandLaterAndOneQuestionAtATime) {
    std::atomic<int> asked = 0;
    std::optional<std::vector<Recording>> answer = std::vector<Recording>{{false, 1, "other"}};
    // The source reads answer by reference, so the test changes it only after waitForAnswer() and
    // before the next refresh().
    CallActivity calls([&] {
        ++asked;
        return answer;
    });
    QSignalSpy changed(&calls, &CallActivity::changed);
    EXPECT_FALSE(calls.inCall());
    calls.refresh();
    calls.refresh(); // the first is still under way, or its answer not yet in
    calls.waitForAnswer();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(calls.answered());
    EXPECT_TRUE(calls.inCall());
    EXPECT_EQ(changed.count(), 1);

    calls.refresh(); // the same answer again: no change reported
    calls.waitForAnswer();
    EXPECT_EQ(changed.count(), 1);

    // The server goes away: no call, and that is a change.
    answer.reset();
    calls.refresh();
    calls.waitForAnswer();
    // Without a list, inCall() drops back to false instead of keeping the last true, which is the
    // second change.
    EXPECT_FALSE(calls.answered());
    EXPECT_FALSE(calls.inCall());
    EXPECT_EQ(changed.count(), 2);
}

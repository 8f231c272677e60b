/*
 * Checks how a wait ends: by a value that meets its condition, by its time limit, or by an
 * operation's result. Each test starts a coroutine without keeping its task, then advances the
 * virtual clock and looks at what the coroutine wrote into a local of the test. Results arrive in
 * a turn of the main queue, so even an immediate outcome needs an advance of 0 before it shows.
 */
#include "tests/Quorvel/Features/Voice/VoiceTestRig.h"

#include <QObject>

using namespace VoiceRig;

namespace {

// A store whose value is its object name: setObjectName publishes a change.
struct Store {
    // Setting the name it already has emits no signal in Qt, so a test must set a different text
    // to publish a change.
    QObject object;
    QString value() const { return object.objectName(); }
    void set(const char* v) { object.setObjectName(QString::fromUtf8(v)); }
};

struct Waiting {
    // Empty while the wait is pending, true when the condition was met, false when the limit ran
    // out.
    std::optional<bool> met;
    double at = -1;
};

// Runs eagerly up to its first suspension and goes on after the caller drops the task. Store and
// out are references, so both must outlive the wait; the condition is a copy kept in the
// coroutine.
QCoro::Task<> waitUntil(Store& store, double limit, std::function<bool(const QString&)> condition,
                        VoiceWait::Start start, Waiting& out) {
    const bool met = co_await VoiceWait::until(
        &store.object, &QObject::objectNameChanged, [&store] { return store.value(); }, limit, condition,
        start);
    out.met = met;
    out.at = Clock::shared().uptime();
}

struct WaitRig {
    WaitRig() {
        clock = std::make_shared<VirtualClock>();
        Clock::install(clock);
        // Read after the install, from the same clock the waits use, so elapsed gives pure virtual
        // time.
        t0 = clock->uptime();
    }
    ~WaitRig() { Clock::install(nullptr); }
    double elapsed(const Waiting& w) const { return w.at - t0; }
    std::shared_ptr<VirtualClock> clock;
    double t0 = 0;
};

} // namespace

TEST(VoiceWait, ACurrentValueThatHoldsEndsTheWaitAtTheNextTurn) {
    WaitRig rig;
    Store store;
    store.set("loaded");
    Waiting w;
    waitUntil(
        store, 1.5, [](const QString& v) { return v == QLatin1String("loaded"); },
        VoiceWait::Start::currentValue, w);
    // Tests that the optional is empty, not that it holds false; a wait that had timed out would
    // fail here too.
    EXPECT_FALSE(w.met) << "not before the main queue turns";
    // Gives the queue its turn without moving time, hence the elapsed 0 below.
    rig.clock->advance(0);
    EXPECT_EQ(w.met, true);
    EXPECT_EQ(rig.elapsed(w), 0);
}

TEST(VoiceWait, NextChangeEndsOnTheFirstChangeOrRunsOutAtTheLimit) {
    {
        WaitRig rig;
        Store store;
        store.set("old");
        Waiting w;
        waitUntil(
            store, 1.0, [](const QString&) { return true; }, VoiceWait::Start::nextChange, w);
        rig.clock->advance(0.4);
        EXPECT_FALSE(w.met) << "the current value is skipped";
        // The condition accepts anything, so the earlier wait shows that "old" was never offered
        // to it. This change ends the wait at 0.4 s, well before the limit of 1.0.
        store.set("new");
        rig.clock->advance(0);
        EXPECT_EQ(w.met, true);
        EXPECT_NEAR(rig.elapsed(w), 0.4, 1e-9);
    }
    {
        WaitRig rig;
        Store store;
        Waiting w;
        waitUntil(
            store, 1.0, [](const QString&) { return true; }, VoiceWait::Start::nextChange, w);
        rig.clock->advance(0.99);
        EXPECT_FALSE(w.met);
        // 0.99 + 0.01 reaches the limit exactly; the comparison below allows for rounding in the
        // sum.
        rig.clock->advance(0.01);
        EXPECT_EQ(w.met, false);
        EXPECT_NEAR(rig.elapsed(w), 1.0, 1e-9);
    }
}

TEST(VoiceWait, AConditionThatNeverHoldsRunsOutAndStopsListening) {
    WaitRig rig;
    Store store;
    int tested = 0;
    Waiting w;
    waitUntil(
        store, 1.5, [&tested](const QString&) { return ++tested, false; }, VoiceWait::Start::currentValue, w);
    store.set("a");
    rig.clock->advance(1.5);
    EXPECT_EQ(w.met, false);
    // Taken after the time-out, so a listener left connected would raise the count when "b" is
    // set.
    const int before = tested;
    store.set("b");
    rig.clock->advance(1);
    EXPECT_EQ(tested, before) << "no value is tested once the wait has ended";
    EXPECT_EQ(w.met, false);
}

TEST(VoiceWait, AZeroOrNegativeLimitEndsAtTheFirstTurnUnlessTheCurrentValueHolds) {
    struct Row {
        double limit;
        const char* value;
        bool met;
    };
    // A value that already holds wins over a limit of 0. The other limits, including one that is
    // not a number, must end as timed out rather than wait forever.
    const Row rows[] = {{0, "ready", true},
                        {0, "busy", false},
                        {-3, "busy", false},
                        {std::numeric_limits<double>::quiet_NaN(), "busy", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.limit);
        WaitRig rig;
        Store store;
        store.set(row.value);
        Waiting w;
        waitUntil(
            store, row.limit, [](const QString& v) { return v == QLatin1String("ready"); },
            VoiceWait::Start::currentValue, w);
        rig.clock->advance(0);
        EXPECT_EQ(w.met, row.met);
    }
}

namespace {
QCoro::Task<int> slowOperation(double takes, int value, bool& finished) {
    co_await VoiceWait::sleep(takes);
    finished = true;
    co_return value;
}

QCoro::Task<> waitResult(double limit, double takes, bool& finished, std::optional<std::optional<int>>& out) {
    // The lambda only starts the coroutine, which keeps its own copies of takes and 7. The
    // finished flag stays a reference, since the operation may write it after the wait is over.
    out = co_await VoiceWait::result<int>(limit,
                                          [&finished, takes] { return slowOperation(takes, 7, finished); });
}
} // namespace

TEST(VoiceWait, AnOperationThatOutlivesItsLimitGivesNothingButStillCompletes) {
    WaitRig rig;
    bool finished = false;
    std::optional<std::optional<int>> out;
    waitResult(1.5, 2.0, finished, out);
    // The limit passes at 1.5 s while the operation needs 2.0 s; the further 0.5 s below lets it
    // finish with nobody waiting.
    rig.clock->advance(1.5);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, std::nullopt);
    EXPECT_FALSE(finished);
    rig.clock->advance(0.5);
    EXPECT_TRUE(finished) << "its effects remain";
    EXPECT_EQ(*out, std::nullopt) << "a late result is dropped";
}

TEST(VoiceWait, AQuickOperationGivesItsValueAndTheLateTimeOutChangesNothing) {
    WaitRig rig;
    bool finished = false;
    std::optional<std::optional<int>> out;
    waitResult(1.5, 0, finished, out);
    rig.clock->advance(0);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, 7);
    // Goes past the 1.5 s limit, so a timer still pending from the wait would get its chance to
    // overwrite the 7.
    rig.clock->advance(2);
    EXPECT_EQ(*out, 7);
}

TEST(VoiceWait, AnOptionalResultKeepsTimedOutApartFromEmpty) {
    WaitRig rig;
    // From the outside in: whether the wait returned, whether it finished within the limit, and
    // whether the operation had a value.
    std::optional<std::optional<std::optional<int>>> out;
    auto run = [](std::optional<std::optional<std::optional<int>>>& o) -> QCoro::Task<> {
        o = co_await VoiceWait::result<std::optional<int>>(
            1.5, []() -> QCoro::Task<std::optional<int>> { co_return std::nullopt; });
    };
    run(out);
    rig.clock->advance(0);
    ASSERT_TRUE(out && *out) << "finished in time";
    EXPECT_EQ(**out, std::nullopt) << "without a result";
}

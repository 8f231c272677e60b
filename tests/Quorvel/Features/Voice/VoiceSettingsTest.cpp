/*
 * Checks that stored voice preferences fall back one by one when a value is absent or of the wrong
 * type, that a change reaches the file at once, and that character counts restart with the
 * calendar day and month. The tests run on a scratch store, and a second settings object or meter
 * over the same data stands in for a restart. Meter tests pass in the time and the calendar, so
 * midnight is a matter of arguments, not of waiting.
 */
#include "Quorvel/Features/Voice/VoiceSettings.h"
#include "Quorvel/Features/Voice/VoiceUsageMeter.h"
#include "Quorvel/Foundation/UserDefaults.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QStringList>

using namespace Quorvel;
using QuorvelKit::Calendar;
using QuorvelKit::Date;
using QuorvelKit::DateComponents;
using QuorvelKit::ProactiveMoment;

namespace {

// Members are built in the order they are declared: path needs scratch, and store needs path.
// Reordering them would read a member before it exists.
struct Defaults {
    TestFiles::Scratch scratch;
    QString path = QString::fromStdString(scratch / "defaults.json");
    UserDefaults store{path};
};

QString k(const char* name) {
    return QString::fromLatin1(name);
}

} // namespace

TEST(VoiceSettings, FreshStoreHasTheDefaults) {
    Defaults d;
    VoiceSettings s(d.store);
    EXPECT_TRUE(s.enabled());
    EXPECT_TRUE(s.holdToTalk());
    EXPECT_TRUE(s.speak());
    EXPECT_TRUE(s.quietInCalls());
    EXPECT_TRUE(s.history());
    EXPECT_EQ(s.quietStart(), 22);
    EXPECT_EQ(s.quietEnd(), 7);
    EXPECT_EQ(s.eveningHour(), 18);
    EXPECT_EQ(s.moments().size(), 11u);
    // The size alone would not notice one moment swapped for another, so one that is off and one
    // that is on are named.
    EXPECT_FALSE(s.moments().count(ProactiveMoment::eveningWrap));
    EXPECT_TRUE(s.moments().count(ProactiveMoment::diskLow));
    // Reading writes nothing.
    EXPECT_TRUE(d.store.keys().isEmpty());
}

TEST(VoiceSettings, StoredValuesOfTheWrongTypeFallBack) {
    Defaults d;
    // Converting these would show: true as an hour would give 1, and 20.5 cut to an integer 20.
    // The last two values have the right type and differ from the defaults, so one bad key must
    // not spoil its neighbours.
    d.store.set(k(VoiceSettings::kSpeak), QStringLiteral("false"));
    d.store.set(k(VoiceSettings::kHoldToTalk), qint64(0));
    d.store.set(k(VoiceSettings::kQuietStart), true);
    d.store.set(k(VoiceSettings::kEveningHour), 20.5);
    d.store.set(k(VoiceSettings::kQuietEnd), qint64(6));
    d.store.set(k(VoiceSettings::kHistory), false);
    VoiceSettings s(d.store);
    EXPECT_TRUE(s.speak());
    EXPECT_TRUE(s.holdToTalk());
    EXPECT_EQ(s.quietStart(), 22);
    EXPECT_EQ(s.eveningHour(), 18);
    EXPECT_EQ(s.quietEnd(), 6);
    EXPECT_FALSE(s.history());
}

TEST(VoiceSettings, MomentsReadTheKnownNamesOnly) {
    struct Case {
        const char* name;
        QJsonArray stored;
        std::set<ProactiveMoment> expected;
        bool defaults;
    };
    // Names match by exact case, so "Battery" is dropped and the rest of the array kept. A single
    // element that is not a string rejects the whole array, valid names included. An empty array
    // is a real choice of no moments and does not bring the defaults back.
    const std::vector<Case> cases = {
        {"two and a stranger",
         QJsonArray{"stockMove", "battery", "Battery"},
         {ProactiveMoment::stockMove, ProactiveMoment::battery},
         false},
        {"empty array", QJsonArray{}, {}, false},
        {"not all strings", QJsonArray{"battery", 3}, {}, true},
    };
    for (const Case& c : cases) {
        Defaults d;
        d.store.set(k(VoiceSettings::kMoments), c.stored);
        VoiceSettings s(d.store);
        EXPECT_EQ(s.moments(), c.defaults ? VoiceSettings::defaultMoments() : c.expected) << c.name;
    }
    // A bare string is not taken as a list of one, even when it is a known name.
    Defaults d;
    d.store.set(k(VoiceSettings::kMoments), QStringLiteral("battery"));
    EXPECT_EQ(VoiceSettings(d.store).moments(), VoiceSettings::defaultMoments());
}

TEST(VoiceSettings, SwitchesWriteAtOnceAndANewStoreReadsThem) {
    Defaults d;
    {
        VoiceSettings s(d.store);
        int speakSignals = 0;
        QObject::connect(&s, &VoiceSettings::speakChanged, [&](bool v) {
            ++speakSignals;
            EXPECT_FALSE(v);
        });
        s.setSpeak(false);
        EXPECT_EQ(d.store.boolValue(k(VoiceSettings::kSpeak)), false);
        EXPECT_EQ(speakSignals, 1);
        s.setHoldToTalk(false);
        s.setHistory(false);
        s.setMoments({ProactiveMoment::breakNudge, ProactiveMoment::morningBrief});
    }
    // Written to the file, not only kept in memory.
    UserDefaults reread(d.path);
    // d.store is still open here, so its destructor cannot be what wrote the file.
    VoiceSettings again(reread);
    EXPECT_FALSE(again.speak());
    EXPECT_FALSE(again.holdToTalk());
    EXPECT_FALSE(again.history());
    EXPECT_EQ(again.moments(),
              (VoiceSettings::Moments{ProactiveMoment::morningBrief, ProactiveMoment::breakNudge}));
    // The stored order does not follow the call: breakNudge was passed first and comes out second.
    EXPECT_EQ(reread.stringListValue(k(VoiceSettings::kMoments)),
              (QStringList{QStringLiteral("morningBrief"), QStringLiteral("breakNudge")}));
}

// MARK: - Usage meter

namespace {

// The result is dereferenced unchecked, so the fields must name a moment the calendar can resolve.
Date at(const Calendar& cal, int y, int mo, int d, int h, int mi = 0) {
    DateComponents c;
    c.year = y;
    c.month = mo;
    c.day = d;
    c.hour = h;
    c.minute = mi;
    return *cal.date(c);
}

struct Meter {
    Defaults d;
    Calendar cal;
    explicit Meter(std::string zone = "UTC") : cal(std::move(zone)) {}
    // Meters made here share one store, so a second call acts like a restart. The callback
    // captures a copy of the calendar and does not reach back into this struct.
    std::unique_ptr<VoiceUsageMeter> make(Date now) {
        Calendar copy = cal;
        return std::make_unique<VoiceUsageMeter>(d.store, now, [copy] { return copy; });
    }
};

} // namespace

TEST(VoiceUsageMeter, RecordsRollOverAtMidnightAndMonthEnd) {
    Meter m;
    auto meter = m.make(at(m.cal, 2026, 1, 30, 10));
    meter->record(100, at(m.cal, 2026, 1, 30, 10));
    meter->record(50, at(m.cal, 2026, 1, 30, 23, 59));
    EXPECT_EQ(meter->today(), 150);
    EXPECT_EQ(meter->month(), 150);

    // A new day drops the day count and keeps the month growing.
    meter->record(20, at(m.cal, 2026, 1, 31, 0, 1));
    EXPECT_EQ(meter->today(), 20);
    EXPECT_EQ(meter->month(), 170);

    // A new month restarts both.
    meter->record(7, at(m.cal, 2026, 2, 1, 0, 0));
    // Midnight itself belongs to the new day and month: counted into January, the month would read
    // 177.
    EXPECT_EQ(meter->today(), 7);
    EXPECT_EQ(meter->month(), 7);
    EXPECT_EQ(m.d.store.intValue(k(VoiceUsageMeter::kDay)), 7);
    EXPECT_EQ(m.d.store.intValue(k(VoiceUsageMeter::kMonth)), 7);
    EXPECT_EQ(m.d.store.doubleValue(k(VoiceUsageMeter::kMonthKey)), at(m.cal, 2026, 2, 1, 0).unixSeconds);
}

TEST(VoiceUsageMeter, ANewMeterOnANewDayPublishesZeroAndWritesTheDayKey) {
    Meter m;
    // This meter is gone at the end of the statement, so the 40 can only come back through the
    // store.
    m.make(at(m.cal, 2026, 3, 10, 12))->record(40, at(m.cal, 2026, 3, 10, 12));
    auto sameDay = m.make(at(m.cal, 2026, 3, 10, 18));
    EXPECT_EQ(sameDay->today(), 40);

    // Building the meter is enough to roll the day over and store it; no record is needed.
    auto nextDay = m.make(at(m.cal, 2026, 3, 11, 8));
    EXPECT_EQ(nextDay->today(), 0);
    EXPECT_EQ(nextDay->month(), 40);
    EXPECT_EQ(m.d.store.doubleValue(k(VoiceUsageMeter::kDayKey)), at(m.cal, 2026, 3, 11, 0).unixSeconds);
    EXPECT_EQ(m.d.store.intValue(k(VoiceUsageMeter::kDay)), 0);
}

TEST(VoiceUsageMeter, PassingMidnightShowsTheOldCountUntilTheNextRecord) {
    Meter m;
    auto meter = m.make(at(m.cal, 2026, 3, 10, 23));
    meter->record(30, at(m.cal, 2026, 3, 10, 23));
    // Nothing runs at midnight: the published count waits for a record.
    EXPECT_EQ(meter->today(), 30);
    meter->record(5, at(m.cal, 2026, 3, 11, 1));
    EXPECT_EQ(meter->today(), 5);
}

TEST(VoiceUsageMeter, DaylightSavingDaysAreOneDayEach) {
    // Berlin springs forward on 29 March 2026 (a 23-hour day) and falls
    // back on 25 October 2026 (a 25-hour day).
    Meter m("Europe/Berlin");
    auto meter = m.make(at(m.cal, 2026, 3, 29, 0, 30));
    meter->record(10, at(m.cal, 2026, 3, 29, 0, 30));
    meter->record(10, at(m.cal, 2026, 3, 29, 23, 30)); // 22 hours later, same day
    EXPECT_EQ(meter->today(), 20);
    // This is 23 h 10 min after the day began. A day fixed at 24 hours would last until 01:00 and
    // give 21.
    meter->record(1, at(m.cal, 2026, 3, 30, 0, 10));
    EXPECT_EQ(meter->today(), 1);
    EXPECT_EQ(m.d.store.doubleValue(k(VoiceUsageMeter::kDayKey)), at(m.cal, 2026, 3, 30, 0).unixSeconds);

    meter->record(3, at(m.cal, 2026, 10, 25, 0, 30));
    const Date late = at(m.cal, 2026, 10, 25, 23, 50); // 24 h 20 min later, same day
    // A fixed 24-hour day would have ended at 23:00 and left only 4 here.
    meter->record(4, late);
    EXPECT_EQ(meter->today(), 7);
}

TEST(VoiceUsageMeter, CacheHitsAreNeverStored) {
    Meter m;
    auto meter = m.make(at(m.cal, 2026, 5, 5, 5));
    // Taken after the meter is built, because building one can itself write keys.
    const QStringList before = m.d.store.keys();
    meter->addCacheHit();
    meter->addCacheHit();
    EXPECT_EQ(meter->cacheHits(), 2);
    EXPECT_EQ(m.d.store.keys(), before);
    EXPECT_EQ(m.make(at(m.cal, 2026, 5, 5, 6))->cacheHits(), 0);
    EXPECT_EQ(meter->quota(), std::nullopt);
}

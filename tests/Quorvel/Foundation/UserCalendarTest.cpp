/*
 * Checks that the calendar handed out follows the default QLocale and the system time zone, and
 * that repeated calls do not build new ones. The tests change process-wide state, the default
 * locale and TZ, and put back what they saved at the end.
 */
#include "Quorvel/Foundation/UserCalendar.h"

#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Quorvel;

TEST(UserCalendar, FollowsTheSystemZoneAndTheLocale) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto& german = userCalendar();
    EXPECT_EQ(german.localeId(), "de_DE");
    EXPECT_EQ(german.firstWeekday(), 2); // Monday
    EXPECT_EQ(german.timeZoneId(), QTimeZone::systemTimeZoneId().toStdString());

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto& american = userCalendar();
    EXPECT_EQ(american.localeId(), "en_US");
    EXPECT_EQ(american.firstWeekday(), 1); // Sunday

    // The English texts keep the user's zone and first weekday.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto& english = userCalendar("en_US");
    EXPECT_EQ(english.localeId(), "en_US");
    EXPECT_EQ(english.firstWeekday(), 2);
    EXPECT_EQ(currentCalendar().localeId(), "de_DE");
    QLocale::setDefault(saved);
}

TEST(UserCalendar, AZoneUnknownToTheCalendarIsStillMadeOnce) {
    // The system's zone files know this zone (2022) but ICU 72 does not:
    // the calendar reads it as UTC.
    if (!QTimeZone(QByteArray("America/Ciudad_Juarez")).isValid())
        GTEST_SKIP() << "zone not in the system's files";
    // A null result means TZ was unset, which the end of the test tells from an empty value to
    // choose between unsetting and restoring.
    const QByteArray saved = qgetenv("TZ");
    qputenv("TZ", "America/Ciudad_Juarez");
    if (QTimeZone::systemTimeZoneId() != "America/Ciudad_Juarez") {
        qputenv("TZ", saved);
        GTEST_SKIP() << "the system zone does not follow TZ here";
    }
    userCalendar();
    // The count is taken after a first call in this zone, so one calendar made for it is allowed
    // and only the three repeats are measured.
    const int made = userCalendarsMade();
    for (int i = 0; i < 3; ++i)
        userCalendar();
    EXPECT_EQ(userCalendarsMade(), made) << "a new calendar on every call, on paint paths";
    if (saved.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
}

/*
 * Switches Qt's default locale back and forth and checks that userCalendar() follows it, counting
 * weekdays from 1 for Sunday, while the zone comes from the system.
 */
#include "Quorvel/UserCalendar.h"

#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Quorvel;

TEST(UserCalendar, FollowsTheSystemZoneAndTheLocale) {
    // The default locale is shared by the whole process, so it is kept here and put back in the
    // last line for the tests that follow.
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

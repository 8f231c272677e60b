/*
 * Runs the readout against a temporary sysfs tree and a virtual clock, both installed through
 * static setters, so no real battery or waiting is involved. With no battery in the tree the text
 * is the time and a minute tick runs between show and hide. With a battery the text is its charge,
 * read on construction and again on show, and no tick runs.
 */
#include "Quorvel/Shell/Panel/StatusReadout.h"
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelKit::Date;

namespace {
class StatusReadoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = std::make_shared<VirtualClock>(Date::fromUnix(1'700'000'000)); // 22:13:20 UTC
        Clock::install(clock);
        BatteryInfo::setRoot(std::filesystem::path(sysfs.path().toStdString()));
    }
    void TearDown() override {
        // Root and clock are process-wide. Left in place, the root would point later tests at a
        // directory that is deleted with this fixture.
        BatteryInfo::setRoot({});
        Clock::install(nullptr);
    }
    void battery(int percent, const char* status) {
        const auto dir = std::filesystem::path(sysfs.path().toStdString()) / "BAT0";
        std::filesystem::create_directories(dir);
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // complete before a readout reads them.
        std::ofstream(dir / "type") << "Battery\n";
        std::ofstream(dir / "capacity") << percent << "\n";
        std::ofstream(dir / "status") << status << "\n";
    }
    QTemporaryDir sysfs;
    std::shared_ptr<VirtualClock> clock;
};
} // namespace

TEST_F(StatusReadoutTest, WithoutABatteryTheClockTicksEachMinuteOnlyWhileShown) {
    StatusReadout readout;
    EXPECT_FALSE(readout.battery());
    const QString first = readout.text();
    EXPECT_EQ(first, StatusReadout::timeText(clock->now()));
    EXPECT_FALSE(readout.isTicking()) << "not on screen yet";

    readout.show();
    EXPECT_TRUE(readout.isTicking());
    clock->advance(30); // 22:13:50: same minute
    EXPECT_EQ(readout.text(), first);
    clock->advance(11); // 22:14:01
    EXPECT_NE(readout.text(), first);
    EXPECT_EQ(readout.text(), StatusReadout::timeText(clock->now()));
    const QString second = readout.text();
    clock->advance(60);
    EXPECT_NE(readout.text(), second);

    readout.hide();
    EXPECT_FALSE(readout.isTicking());
    // An empty queue shows that hiding cancels the pending tick rather than letting it fire
    // unused.
    EXPECT_EQ(clock->pendingCount(), 0) << "nothing runs while the panel is closed";
}

TEST_F(StatusReadoutTest, ShowsTheBatteryAndReadsItAgainWhenShown) {
    battery(87, "Discharging");
    StatusReadout readout;
    ASSERT_TRUE(readout.battery());
    EXPECT_EQ(readout.text(), "87%");
    EXPECT_EQ(readout.battery()->symbol(), "battery.75percent");
    battery(88, "Charging");
    readout.show();
    EXPECT_EQ(readout.text(), "88%");
    EXPECT_EQ(readout.battery()->symbol(), "battery.100percent.bolt");
    EXPECT_FALSE(readout.isTicking()) << "the charge is not polled";
}

TEST_F(StatusReadoutTest, TimeInTheUsersLocaleStyle) {
    // The test environment runs in UTC; 1 700 000 000 is 22:13.
    const QString text = StatusReadout::timeText(Date::fromUnix(1'700'000'000));
    // Both spellings pass because the locale decides between a 12-hour and a 24-hour clock.
    EXPECT_TRUE(text.contains("10:13") || text.contains("22:13")) << text.toStdString();
}

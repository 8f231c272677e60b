/*
 * Checks how a battery's percentage, charging flag and symbol are read from a tree of attribute
 * files, and which power sources are passed over. Each test builds its own tree with FakeSysfs and
 * hands its root to BatteryInfo::read. The last test instead replaces the default root, which is
 * shared by the process, and has to restore it.
 */
#include "Quorvel/Platform/BatteryInfo.h"
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>

using Quorvel::BatteryInfo;
namespace fs = std::filesystem;

namespace {

// A fake /sys/class/power_supply: one folder per source with its attributes.
class FakeSysfs {
public:
    FakeSysfs() { EXPECT_TRUE(dir_.isValid()); }
    fs::path root() const { return fs::path(dir_.path().toStdString()); }
    // Values end in a newline, as the kernel's attributes do, so the reader has to cope with it. A
    // second call with the same name adds to the folder and overwrites attributes that are already
    // there.
    void source(const std::string& name, const std::map<std::string, std::string>& attributes) {
        fs::create_directories(root() / name);
        for (const auto& [key, value] : attributes)
            std::ofstream(root() / name / key) << value << "\n";
    }

private:
    // Deletes the tree when the object goes, so root() is of use only while the FakeSysfs lives.
    QTemporaryDir dir_;
};

} // namespace

TEST(BatteryInfo, PercentAndSymbolTable) {
    struct Case {
        long long current, maximum;
        bool charging;
        int percent;
        const char* symbol;
    };
    // The symbol is the percentage rounded to the nearest quarter: 12 / 25 = 0.48 gives 0, while
    // 13 / 25 = 0.52 gives 25. It starts from the rounded percentage, so 2 of 3 is 67 and then 75.
    // While charging, the full symbol with a bolt is used even at 5 percent.
    const Case cases[] = {
        {49, 100, false, 49, "battery.50percent"},    {12, 100, false, 12, "battery.0percent"},
        {13, 100, false, 13, "battery.25percent"},    {87, 100, false, 87, "battery.75percent"},
        {88, 100, false, 88, "battery.100percent"},   {2, 3, false, 67, "battery.75percent"},
        {1, 8, false, 13, "battery.25percent"},       // 12.5 rounds away from zero
        {101, 100, false, 101, "battery.100percent"}, // not clamped
        {5, 100, true, 5, "battery.100percent.bolt"},
    };
    for (const auto& c : cases) {
        FakeSysfs sys;
        sys.source("BAT0", {{"type", "Battery"},
                            {"present", "1"},
                            {"energy_now", std::to_string(c.current)},
                            {"energy_full", std::to_string(c.maximum)},
                            {"status", c.charging ? "Charging" : "Discharging"}});
        auto info = BatteryInfo::read(sys.root());
        // Must stop the test here, since the lines below dereference the optional.
        ASSERT_TRUE(info) << c.current << "/" << c.maximum;
        EXPECT_EQ(info->percent, c.percent) << c.current << "/" << c.maximum;
        EXPECT_EQ(info->charging, c.charging);
        EXPECT_EQ(info->symbol(), c.symbol) << c.current << "/" << c.maximum;
    }
}

TEST(BatteryInfo, NoInternalBatteryReadsAsNothing) {
    FakeSysfs sys;
    EXPECT_FALSE(BatteryInfo::read(sys.root())) << "empty folder";
    EXPECT_FALSE(BatteryInfo::read(sys.root() / "missing")) << "no folder at all";

    // A desktop: the mains adapter, a UPS and a wireless mouse's battery.
    sys.source("AC", {{"type", "Mains"}, {"online", "1"}});
    sys.source("ups", {{"type", "UPS"}, {"capacity", "100"}});
    // Type and capacity alone would pass for a laptop's battery; the Device scope is what rules
    // this one out.
    sys.source("hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "70"}});
    EXPECT_FALSE(BatteryInfo::read(sys.root()));
}

TEST(BatteryInfo, UnreadableSourcesAreSkipped) {
    FakeSysfs sys;
    // Name order decides; each broken source gives way to the next one.
    sys.source("BAT0", {{"type", "Battery"}, {"energy_now", "50"}, {"energy_full", "0"}});
    // Digits followed by letters must not be read as 12.
    sys.source("BAT1", {{"type", "Battery"}, {"charge_now", "12abc"}, {"charge_full", "100"}});
    sys.source("BAT2", {{"type", "Battery"}, {"present", "0"}, {"capacity", "90"}});
    sys.source("BAT3", {{"type", "battery"}, {"capacity", "80"}}); // type is case-sensitive
    // The first usable source: 3000 of 4000 is 75 percent, and BAT5's 10 must not replace it. The
    // status Full counts as not charging.
    sys.source("BAT4",
               {{"type", "Battery"}, {"charge_now", "3000"}, {"charge_full", "4000"}, {"status", "Full"}});
    sys.source("BAT5", {{"type", "Battery"}, {"capacity", "10"}});
    auto info = BatteryInfo::read(sys.root());
    ASSERT_TRUE(info);
    EXPECT_EQ(*info, (BatteryInfo{75, false}));
}

TEST(BatteryInfo, FallsBackToTheKernelPercentage) {
    FakeSysfs sys;
    // With no energy or charge pair to divide, the capacity is taken as it stands.
    sys.source("BAT0", {{"type", "Battery"}, {"capacity", "64"}, {"status", "Charging"}});
    EXPECT_EQ(BatteryInfo::read(sys.root()), (BatteryInfo{64, true}));
}

TEST(BatteryInfo, HugeOrOverlongValuesAreRejected) {
    FakeSysfs sys;
    // The largest signed 64-bit number, which would overflow if multiplied by 100. Both sources
    // have to be rejected, as either one being accepted would give a result.
    sys.source("BAT0", {{"type", "Battery"}, {"energy_now", "9223372036854775807"}, {"energy_full", "1"}});
    sys.source("BAT1", {{"type", "Battery"}, {"capacity", std::string(500, '9')}});
    EXPECT_FALSE(BatteryInfo::read(sys.root()));
}

TEST(BatteryInfo, InjectableRoot) {
    FakeSysfs sys;
    // No status attribute: the battery reads as not charging.
    sys.source("BAT0", {{"type", "Battery"}, {"capacity", "42"}});
    BatteryInfo::setRoot(sys.root());
    EXPECT_EQ(BatteryInfo::read(), (BatteryInfo{42, false}));
    // An empty path brings back the default. Without this, later reads in the same process would
    // look in a deleted folder.
    BatteryInfo::setRoot({});
    EXPECT_EQ(BatteryInfo::root(), fs::path("/sys/class/power_supply"));
}

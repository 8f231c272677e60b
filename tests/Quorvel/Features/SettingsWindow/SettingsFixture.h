#pragma once
// A settings store over a defaults file of the test's own, the card
// settings beside it, and the window's content built over them.
#include "Quorvel/Features/SettingsWindow/AgentAlertsLink.h"
#include "Quorvel/Features/SettingsWindow/SettingsRouter.h"
#include "Quorvel/Features/SettingsWindow/SettingsServices.h"
#include "Quorvel/Features/SettingsWindow/SettingsView.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Platform/Autostart.h"
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Tools/Revenue/GoogleAPI.h"
#include "Quorvel/Tools/Revenue/GoogleSignIn.h"
#include "Quorvel/Tools/Revenue/SalesModel.h"
#include "Quorvel/Tools/Revenue/SalesPermissions.h"
#include "Quorvel/Tools/Revenue/VisitorsModel.h"
#include "SettingsInput.h"
#include "tests/support/StoredAgentAlerts.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace Quorvel::Testing {

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        AnimationDriver::shared().setReduceMotion(true);
        open();
    }
    void TearDown() override { AnimationDriver::shared().setReduceMotion(false); }

    QString defaultsPath() const { return dir.filePath("defaults.json"); }
    // (Re)creates the stores over the same files, as a restart would.
    void open() {
        alerts.reset();
        settings.reset();
        visitors.reset();
        quietSales.reset();
        defaults = std::make_unique<UserDefaults>(defaultsPath());
        QDir().mkpath(dir.filePath("autostart"));
        autostart = std::make_shared<Autostart>(dir.filePath("autostart"), "/usr/bin/quorvel");
        settings = std::make_unique<AppSettings>(*defaults, autostart);
        alerts = std::make_unique<StoredAgentAlerts>(*defaults);
        // The Revenue page's stores: no payment provider behind the sales,
        // Google's own clients (over this test's token cache) behind the
        // visitors, which read nothing until a test connects Google.
        quietSales = std::make_unique<SalesModel>(*defaults, permissions, SalesModel::Services{});
        visitors = std::make_unique<VisitorsModel>(*defaults, VisitorsModel::googleServices(googleTokens));
    }
    SettingsServices services() {
        SettingsServices s;
        s.settings = settings.get();
        s.alerts = alerts.get();
        s.sales = quietSales.get();
        s.visitors = [this]() -> VisitorsModel& { return *visitors; };
        s.googleSignIn = &googleSignIn;
        s.version = "1.0.0";
        return s;
    }
    // A fresh store over the defaults file: what a restart would read.
    std::unique_ptr<AppSettings> reread() {
        reDefaults = std::make_unique<UserDefaults>(defaultsPath());
        return std::make_unique<AppSettings>(*reDefaults, autostart);
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<UserDefaults> reDefaults;
    std::shared_ptr<Autostart> autostart;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<StoredAgentAlerts> alerts;
    SalesPermissions permissions;
    GoogleAPI::TokenCache googleTokens;
    GoogleSignIn googleSignIn{googleTokens};
    std::unique_ptr<SalesModel> quietSales;
    std::unique_ptr<VisitorsModel> visitors;
};

// The same stores with motion on and a hand-stepped frame source in the
// animation driver for the length of the test.
class SettingsMotionFixture : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        auto frames = std::make_unique<ManualFrameSource>();
        frames_ = frames.get();
        AnimationDriver::shared().installFrameSource(std::move(frames));
        AnimationDriver::shared().setReduceMotion(false);
    }
    void TearDown() override {
        AnimationDriver::shared().installFrameSource(std::make_unique<ManualFrameSource>());
        frames_ = nullptr;
        SettingsFixture::TearDown();
    }
    ManualFrameSource* frames_ = nullptr;
};

} // namespace Quorvel::Testing

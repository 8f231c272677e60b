#pragma once
// A real AI usage store over a temporary home and support folder, on
// virtual time and stepped animation frames, with the AI Usage tool built
// over it and its own user defaults.
#include "Quorvel/Tools/AIUsage/AIUsageStore.h"
#include "Quorvel/Tools/AIUsage/AIUsageTool.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "tests/Quorvel/Tools/AIUsage/AIUsageHistory.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/TestFiles.h"

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include <stdlib.h>

class AIUsageToolFixture : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        clock = std::make_shared<Quorvel::VirtualClock>(AIUsageHistory::kNow);
        Quorvel::Clock::install(clock);
        char tmpl[] = "/tmp/quorvel-aitool-XXXXXX";
        root = mkdtemp(tmpl);
        defaults = std::make_unique<Quorvel::UserDefaults>(QString::fromStdString(root + "/defaults.json"));
    }
    void TearDown() override {
        tool.reset();
        if (store) store->waitForBackgroundWork();
        store.reset();
        defaults.reset();
        Quorvel::Clock::install(nullptr);
        std::filesystem::remove_all(root);
        MotionFixture::TearDown();
    }

    std::string home() const { return root + "/home"; }
    std::string support() const { return root + "/data/Quorvel"; }
    std::string codexHome() const { return root + "/codex"; }

    static void writeText(const std::string& path, const std::string& text) {
        TestFiles::writeText(path, text);
    }

    // Claude Code is installed (its folder exists), without the bridge.
    void installClaude() { std::filesystem::create_directories(home() + "/.claude"); }
    // A bridge report: the five-hour window at `fiveHour` percent resetting
    // in 2h 14m, the week at `week` percent resetting in 3 days.
    void claudeReport(double fiveHour, double week) {
        installClaude();
        const double now = AIUsageHistory::kNow.unixSeconds;
        nlohmann::json report = {
            {"session_id", "tour"},
            {"rate_limits",
             {{"five_hour", {{"used_percentage", fiveHour}, {"resets_at", now + 2 * 3600 + 14 * 60}}},
              {"seven_day", {{"used_percentage", week}, {"resets_at", now + 3 * 86400 + 5 * 3600}}}}}};
        writeText(support() + "/claude/limits.json", report.dump());
    }
    // Codex is installed and has reported its limits today.
    void codexReport() {
        writeText(
            codexHome() + "/sessions/2025/03/10/rollout-tour.jsonl",
            R"({"timestamp":"2025-03-10T13:55:00Z","type":"event_msg","payload":{"type":"token_count","rate_limits":{"plan_type":"plus","primary":{"used_percent":23,"window_minutes":300,"resets_in_seconds":9000},"secondary":{"used_percent":48,"window_minutes":10080,"resets_in_seconds":300000}}}})"
            "\n");
    }
    // `count` days of generated Claude Code history in the history file.
    void claudeHistory(int count) {
        nlohmann::json days = nlohmann::json::object();
        for (const auto& [key, day] : AIUsageHistory::days(count))
            days[key] = day.toJson();
        nlohmann::json file = {{"version", 1}, {"days", {{"claude", days}}}};
        writeText(support() + "/ai-usage-history.json", file.dump());
    }
    // A Claude Code log line of today.
    void claudeLogLine(const std::string& id, int tokens) {
        std::filesystem::create_directories(home() + "/.claude/projects/p");
        std::ofstream(home() + "/.claude/projects/p/s.jsonl", std::ios::app)
            << R"({"cwd":"/w/quorvel","sessionId":"s","message":{"id":")" << id
            << R"(","model":"claude-opus-4-1","usage":{"input_tokens":)" << tokens
            << R"(,"output_tokens":0}},"requestId":"r","type":"assistant","timestamp":"2025-03-10T13:30:00Z"})"
            << "\n";
    }

    void makeStore() {
        Quorvel::AIUsageStore::Places places;
        places.home = home();
        places.support = support();
        places.codexHome = codexHome();
        places.calendar = [] { return AIUsageHistory::calendar(); };
        store = std::make_unique<Quorvel::AIUsageStore>(places);
    }
    // The store and the tool, shown in a `width` × `height` area, with the
    // first limit read and scan done and the entrances settled.
    Quorvel::AIUsageTool& showTool(int width = 660, int height = 300) {
        if (!store) makeStore();
        tool = std::make_unique<Quorvel::AIUsageTool>(*store, *defaults);
        tool->resize(width, height);
        tool->show();
        settle();
        return *tool;
    }
    void settle() {
        store->waitForBackgroundWork();
        QApplication::processEvents();
        frames_->run(2.5);
        QApplication::processEvents();
    }

    std::shared_ptr<Quorvel::VirtualClock> clock;
    std::string root;
    std::unique_ptr<Quorvel::UserDefaults> defaults;
    std::unique_ptr<Quorvel::AIUsageStore> store;
    std::unique_ptr<Quorvel::AIUsageTool> tool;
};

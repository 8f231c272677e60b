/*
 * Checks the order in which the application launches and what makes it skip or delay a step. The
 * launch tests hand AppDelegate a set of callbacks that only write their names to a log, run
 * applicationDidFinishLaunching() and compare the log with the expected order. Each works on a
 * defaults file in its own temporary directory, so the didOnboard flag it reads is the one the
 * test stored, or none. The last tests look at the website address and at the editing keys of
 * plain Qt text fields, without a delegate.
 */
#include "Quorvel/App/AppDelegate.h"

#include "Quorvel/Foundation/UserDefaults.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace Quorvel;

namespace {
// The callbacks hold a reference to the log, so it must outlive the delegate they are given to.
// whenNotchShown is left unset here; with it unset, the later steps run within the launch call
// itself.
AppDelegate::LaunchSteps recordingSteps(std::vector<std::string>& log) {
    AppDelegate::LaunchSteps steps;
    auto step = [&log](const char* name) { return [&log, name] { log.emplace_back(name); }; };
    steps.startNotchController = step("notch");
    steps.registerHotkey = step("hotkey");
    steps.startTools = step("tools");
    steps.startAgentAlerts = step("agentAlerts");
    steps.startUpdater = step("updater");
    steps.buildStatusItem = step("statusItem");
    // The page number goes into the entry, so a test sees where onboarding starts as well as that
    // it was shown: page 0 logs "onboarding 0".
    steps.showOnboarding = [&log](int page) { log.push_back("onboarding " + std::to_string(page)); };
    steps.showWhatsNew = step("whatsNew");
    return steps;
}
} // namespace

TEST(AppDelegate, LaunchRunsTheStepsInOrderOnceAndOnboardsNewUsers) {
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    std::vector<std::string> log;
    AppDelegate delegate(recordingSteps(log), defaults);
    delegate.applicationDidFinishLaunching();
    delegate.applicationDidFinishLaunching(); // once per process
    // The defaults file is new, so didOnboard is absent and onboarding runs, ahead of the what's
    // new step. A repeated launch would show up as a second run of names.
    EXPECT_EQ(log, (std::vector<std::string>{"notch", "hotkey", "tools", "agentAlerts", "updater",
                                             "statusItem", "onboarding 0", "whatsNew"}));
}

// Nothing the closed notch does not need runs before it is on screen: the
// hot key, the tools' launch steps, the alerts, the updater, the tray item
// and the first-run windows wait until the notch says it was shown.
TEST(AppDelegate, TheStepsAfterTheNotchWaitUntilItIsShown) {
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    defaults.set(QStringLiteral("didOnboard"), true);
    std::vector<std::string> log;
    auto steps = recordingSteps(log);
    std::function<void()> shown;
    // Keeps the continuation instead of calling it, which lets the test look at the log while the
    // notch is still not shown.
    steps.whenNotchShown = [&](std::function<void()> then) {
        log.emplace_back("asks to hear when shown");
        shown = std::move(then);
    };
    AppDelegate delegate(steps, defaults);
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(log, (std::vector<std::string>{"notch", "asks to hear when shown"}));
    ASSERT_TRUE(shown);
    shown();
    // Onboarding is missing from the rest because didOnboard was stored as true above.
    EXPECT_EQ(log, (std::vector<std::string>{"notch", "asks to hear when shown", "hotkey", "tools",
                                             "agentAlerts", "updater", "statusItem", "whatsNew"}));
}

// Only a stored Boolean true holds onboarding back. An absent value, false and the text "true" all
// count as not yet onboarded.
TEST(AppDelegate, OnboardingOnlyWhenDidOnboardIsNotTrue) {
    struct Case {
        const char* name;
        std::function<void(UserDefaults&)> store;
        bool onboards;
    };
    const std::vector<Case> cases = {
        {"absent", [](UserDefaults&) {}, true},
        {"false", [](UserDefaults& d) { d.set(QStringLiteral("didOnboard"), false); }, true},
        {"true", [](UserDefaults& d) { d.set(QStringLiteral("didOnboard"), true); }, false},
        {"text true is no Boolean", [](UserDefaults& d) { d.set(QStringLiteral("didOnboard"), "true"); },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case, so no value stored by the case before is read.
        QTemporaryDir dir;
        UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
        c.store(defaults);
        std::vector<std::string> log;
        AppDelegate delegate(recordingSteps(log), defaults);
        delegate.applicationDidFinishLaunching();
        bool onboarded = std::find(log.begin(), log.end(), "onboarding 0") != log.end();
        EXPECT_EQ(onboarded, c.onboards);
        // The what's new step comes last whether or not onboarding ran before it.
        EXPECT_EQ(log.back(), "whatsNew");
    }
}

TEST(AppDelegate, MissingStepsAreSkipped) {
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    std::vector<std::string> log;
    auto steps = recordingSteps(log);
    steps.startTools = nullptr;
    steps.showOnboarding = nullptr;
    AppDelegate delegate(steps, defaults);
    delegate.applicationDidFinishLaunching();
    // A new user's launch logs eight entries; without the tools and onboarding steps six are left,
    // so an empty callback is passed over and the ones after it still run.
    EXPECT_EQ(log.size(), 6u);
}

TEST(AppDelegate, WebsiteUrlIsAValidHttpsAddress) {
    EXPECT_TRUE(websiteURL().isValid());
    EXPECT_EQ(websiteURL().scheme(), QStringLiteral("https"));
}

// Text fields keep the standard editing keys: nothing in the application
// claims them, so Qt's fields handle undo, redo and the clipboard keys.
TEST(AppDelegate, TextFieldsHandleTheStandardEditingShortcuts) {
    QWidget window;
    auto* field = new QLineEdit(&window);
    window.show();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("abc"));
    // The three typed letters form one undo step, so a single Ctrl+Z empties the field and a
    // single redo brings back "abc".
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QString());
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(field->text(), QStringLiteral("abc"));

    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field->selectedText(), QStringLiteral("abc"));
    // Cutting leaves "abc" on the clipboard. The two pastes each insert it at the cursor, giving
    // "abcabc".
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QString());
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("abcabc"));

    auto* editor = new QTextEdit(&window);
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("note"));
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->toPlainText(), QString());
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("note"));
}

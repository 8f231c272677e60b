/*
 * Runs AppSettings over a JSON defaults file in a temporary directory and checks what it reads,
 * what it writes and which signals it sends. A test starts with no file or a hand-written one,
 * builds a UserDefaults and then an AppSettings on it, and compares the getters with the file as
 * read back from disk. Reading is forgiving: unusable values give defaults, and only an unusable
 * home card list is written back. Assigning writes to the file at once. The theme is process-wide
 * and launch at login lives in an autostart entry, so both are checked outside the defaults file.
 */
#include "Quorvel/Settings/AppSettings.h"

#include "Quorvel/Platform/Autostart.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Foundation/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Quorvel;
using QuorvelKit::HomeWidget;

namespace {

// Members are initialised in the order they are declared, so dir has to stay first: path and
// autostart are built from it. Each test gets a new fixture and with it an empty directory.
struct AppSettingsTest : ::testing::Test {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("defaults.json"));
    std::shared_ptr<Autostart> autostart = std::make_shared<Autostart>(
        dir.filePath(QStringLiteral("autostart")), QStringLiteral("/opt/Quorvel/quorvel"));

    // A defaults file written by hand: key -> (type, JSON value).
    void writeDefaults(const QByteArray& json) {
        // Tests that loop over cases write the same path again, hence Truncate. The file is closed
        // on return, so the contents are on disk before a UserDefaults opens it. A failed ASSERT
        // leaves only this helper, not the calling test.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
    }
    // A missing file, or text that is not a JSON object, gives an empty object; storedValue() then
    // returns an undefined value, which reads as an empty text, false or zero.
    QJsonObject fileContents() {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    // Goes to the disk on every call and past UserDefaults, so a check made right after a setter
    // also proves that the setter had written by the time it returned.
    QJsonValue storedValue(const char* key) {
        return fileContents().value(QLatin1String(key)).toObject().value(QStringLiteral("value"));
    }
    // The theme in force outlives the AppSettings that set it; without this a test that picks
    // another theme would leak it into the next one.
    void TearDown() override { Theme::setCurrent(ThemeStyle::neon); }
};

// An entry that is not a text becomes an empty string instead of being dropped, so it would still
// show up in a comparison. A value that is no array gives an empty list.
QStringList texts(const QJsonValue& value) {
    QStringList list;
    for (const auto& v : value.toArray())
        list.append(v.toString());
    return list;
}

} // namespace

TEST_F(AppSettingsTest, EmptyStoreReadsEveryDefaultAndWritesOnlyTheHomeWidgets) {
    UserDefaults d(path);
    AppSettings s(d, autostart);
    EXPECT_EQ(s.openMode(), OpenMode::hover);
    EXPECT_EQ(s.hoverDelay(), 0.15);
    EXPECT_EQ(s.panelSize(), PanelSize::automatic);
    EXPECT_EQ(s.display(), DisplayChoice::automatic);
    EXPECT_EQ(s.order(), AppSettings::defaultOrder());
    EXPECT_EQ(s.order().size(), 19u);
    EXPECT_TRUE(s.hidden().empty());
    EXPECT_TRUE(s.hotkeyOn());
    EXPECT_EQ(s.lastTool(), ToolID::home);
    EXPECT_EQ(s.theme(), ThemeStyle::neon);
    EXPECT_EQ(s.closedStyle(), ClosedStyle::agentRevenue);
    EXPECT_EQ(s.agentEmoji(), QStringLiteral("🤖"));
    EXPECT_EQ(s.homeWidgets(),
              (std::vector<HomeWidget>{HomeWidget::revenue, HomeWidget::aiUsage, HomeWidget::system,
                                       HomeWidget::nowPlaying, HomeWidget::today, HomeWidget::weather}));
    // Building the settings has already written the default cards. The other defaults are answered
    // without leaving a key in the file.
    EXPECT_EQ(d.keys(), QStringList{QStringLiteral("homeWidgets")});
    EXPECT_EQ(texts(storedValue("homeWidgets")),
              (QStringList{"revenue", "aiUsage", "system", "nowPlaying", "today", "weather"}));
}

TEST_F(AppSettingsTest, ReadRulesForHandWrittenValues) {
    // One row of the table: the whole file to write and the checks to run on the settings read
    // from it. The settings are passed as const, so a check can't assign anything.
    struct Case {
        const char* name;
        QByteArray json;
        std::function<void(const AppSettings&)> check;
    };
    const std::vector<Case> cases = {
        {"enumerations match exactly and case-sensitively",
         R"({"openMode": {"type": "string", "value": "Click"},
             "theme": {"type": "string", "value": "Minimal"},
             "display": {"type": "string", "value": "mouse"},
             "panelSize": {"type": "string", "value": "large"},
             "closedStyle": {"type": "string", "value": "liveActivity"}})",
         [](const AppSettings& s) {
             // "Click" and "Minimal" differ from the known texts only in the capital letter and so
             // fall back to the defaults; the other three values match and are taken.
             EXPECT_EQ(s.openMode(), OpenMode::hover);
             EXPECT_EQ(s.theme(), ThemeStyle::neon);
             EXPECT_EQ(s.display(), DisplayChoice::mouse);
             EXPECT_EQ(s.panelSize(), PanelSize::large);
             EXPECT_EQ(s.closedStyle(), ClosedStyle::liveActivity);
         }},
        {"known texts", R"({"openMode": {"type": "string", "value": "click"},
                           "theme": {"type": "string", "value": "minimal"},
                           "panelSize": {"type": "string", "value": "auto"}})",
         [](const AppSettings& s) {
             EXPECT_EQ(s.openMode(), OpenMode::click);
             EXPECT_EQ(s.theme(), ThemeStyle::minimal);
             // No setter has run here: building the settings from the file is enough to change the
             // look.
             EXPECT_EQ(Theme::current(), ThemeStyle::minimal); // the look in force follows
             EXPECT_EQ(s.panelSize(), PanelSize::automatic);
         }},
        {"wrong types read as defaults",
         R"({"openMode": {"type": "bool", "value": true},
             "hotkeyOn": {"type": "int", "value": 0},
             "agentEmoji": {"type": "int", "value": 5},
             "panelSize": {"type": "array", "value": ["large"]},
             "lastTool": {"type": "string", "value": "nowhere"}})",
         [](const AppSettings& s) {
             // Nothing is converted between types: the number 0 does not switch the hotkey off,
             // and a list holding "large" is not a panel size. lastTool has the right type but
             // names no tool, which ends in the default as well.
             EXPECT_EQ(s.openMode(), OpenMode::hover);
             EXPECT_TRUE(s.hotkeyOn());
             EXPECT_EQ(s.agentEmoji(), QStringLiteral("🤖"));
             EXPECT_EQ(s.panelSize(), PanelSize::automatic);
             EXPECT_EQ(s.lastTool(), ToolID::home);
         }},
        {"hover delay as text", R"({"hoverDelay": {"type": "string", "value": "0.3"}})",
         [](const AppSettings& s) { EXPECT_EQ(s.hoverDelay(), 0.15); }},
        {"hover delay as number", R"({"hoverDelay": {"type": "double", "value": 0.3}})",
         [](const AppSettings& s) { EXPECT_EQ(s.hoverDelay(), 0.3); }},
        {"hover delay as whole number, unbounded", R"({"hoverDelay": {"type": "int", "value": 12}})",
         [](const AppSettings& s) { EXPECT_EQ(s.hoverDelay(), 12.0); }},
        {"negative hover delay", R"({"hoverDelay": {"type": "double", "value": -1}})",
         [](const AppSettings& s) { EXPECT_EQ(s.hoverDelay(), 0.15); }},
        {"bool hotkey off and an empty emoji are taken",
         R"({"hotkeyOn": {"type": "bool", "value": false}, "agentEmoji": {"type": "string", "value": ""}})",
         [](const AppSettings& s) {
             // False and an empty text are real values of the right type, so they are not mistaken
             // for a missing key.
             EXPECT_FALSE(s.hotkeyOn());
             EXPECT_EQ(s.agentEmoji(), QString());
         }},
        {"retired last tool", R"({"lastTool": {"type": "string", "value": "shortcuts"}})",
         [](const AppSettings& s) { EXPECT_EQ(s.lastTool(), ToolID::home); }},
        {"offered last tool", R"({"lastTool": {"type": "string", "value": "weather"}})",
         [](const AppSettings& s) { EXPECT_EQ(s.lastTool(), ToolID::weather); }},
        {"tool order is completed, loses shortcuts and repeats",
         R"({"toolOrder": {"type": "array", "value": ["weather", "shortcuts", "home", "weather", "bogus"]}})",
         [](const AppSettings& s) {
             // Of the five stored entries two are left, weather and home; the rest are a retired
             // tool, a repeat and an unknown id. The list is then filled up to the full 19. The
             // size is asserted first because the next lines index into it.
             ASSERT_EQ(s.order().size(), 19u);
             EXPECT_EQ(s.order()[0], ToolID::weather);
             EXPECT_EQ(s.order()[1], ToolID::home);
             EXPECT_EQ(std::count(s.order().begin(), s.order().end(), ToolID::shortcuts), 0);
         }},
        {"tool order that is not all texts is ignored",
         R"({"toolOrder": {"type": "array", "value": ["weather", 3]}})",
         [](const AppSettings& s) { EXPECT_EQ(s.order(), AppSettings::defaultOrder()); }},
        {"hidden tools keep known ids only",
         R"({"hiddenTools": {"type": "array", "value": ["stocks", "Mirror", "mirror", 7, "stocks"]}})",
         [](const AppSettings& s) {
             // Unlike in the tool order, an entry of another type costs only itself: 7 and
             // "Mirror" are skipped, and the two valid ids around them stay.
             EXPECT_EQ(s.hidden(), (std::set<ToolID>{ToolID::stocks, ToolID::mirror}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeDefaults(c.json);
        // Built after the file is written, and anew for each case, so no setting read in one case
        // carries over to the next.
        UserDefaults d(path);
        AppSettings s(d, autostart);
        c.check(s);
    }
}

// Hand-edited card lists: every card counts once, at the place it is first
// named, so Home, its picker and Settings all show the same cards.
TEST_F(AppSettingsTest, HandEditedHomeCardListsKeepEachCardOnceInOrder) {
    using W = HomeWidget;
    // `value` is only the JSON array; the loop below wraps it into a complete defaults file.
    struct Case {
        const char* name;
        const char* value;
        std::vector<HomeWidget> read;
    };
    // In the second case two of nine entries survive. The list inside the list is not opened, so
    // stocks gets its place from the last entry, and the number and the null do not void the whole
    // list as they would a tool order. The third case keeps seven cards, one more than the
    // defaults have, so reading does not cut the list at six.
    const Case cases[] = {
        {"a repeat keeps its first place", R"(["revenue", "timer", "revenue"])", {W::revenue, W::timer}},
        {"repeats among unknown ids and other types",
         R"(["weather", "nope", 3, "weather", null, "Weather", {"id": "todos"}, ["stocks"], "stocks"])",
         {W::weather, W::stocks}},
        {"eight entries, one repeated: seven cards",
         R"(["revenue", "aiUsage", "system", "nowPlaying", "today", "weather", "stocks", "system"])",
         {W::revenue, W::aiUsage, W::system, W::nowPlaying, W::today, W::weather, W::stocks}},
        {"one card named many times", R"(["todos", "todos", "todos", "todos", "todos", "todos", "todos"])",
         {W::todos}},
        {"text with spaces is no id", R"([" timer", "timer ", "clipboard"])", {W::clipboard}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The two closing braces end the homeWidgets entry and the file's object. The first case
        // becomes {"homeWidgets": {"type": "array", "value": ["revenue", "timer", "revenue"]}}.
        writeDefaults(QByteArray(R"({"homeWidgets": {"type": "array", "value": )") + c.value + "}}");
        UserDefaults d(path);
        AppSettings s(d, autostart);
        EXPECT_EQ(s.homeWidgets(), c.read);
    }
}

TEST_F(AppSettingsTest, AssigningHomeCardsStoresEachCardOnce) {
    UserDefaults d(path);
    AppSettings s(d, autostart);
    // Attached after the settings are built, so the default cards written during construction are
    // not counted.
    QSignalSpy changed(&s, &AppSettings::homeWidgetsChanged);
    s.setHomeWidgets({HomeWidget::timer, HomeWidget::todos, HomeWidget::timer});
    EXPECT_EQ(s.homeWidgets(), (std::vector<HomeWidget>{HomeWidget::timer, HomeWidget::todos}));
    EXPECT_EQ(texts(storedValue("homeWidgets")), (QStringList{"timer", "todos"}));
    EXPECT_EQ(changed.count(), 1);
    // The same cards again, repeated or not, change nothing.
    s.setHomeWidgets({HomeWidget::timer, HomeWidget::timer, HomeWidget::todos});
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(AppSettingsTest, EmptyHomeWidgetsAreReplacedByTheDefaultsAndWrittenBack) {
    // Three ways to end up without a single card: an empty list, a list of unknown ids only
    // ("Revenue" fails on its capital), and a text where a list belongs.
    const char* stored[] = {
        R"({"homeWidgets": {"type": "array", "value": []}})",
        R"({"homeWidgets": {"type": "array", "value": ["Revenue", "clock"]}})",
        R"({"homeWidgets": {"type": "string", "value": "revenue"}})",
    };
    for (const char* json : stored) {
        SCOPED_TRACE(json);
        writeDefaults(json);
        UserDefaults d(path);
        AppSettings s(d, autostart);
        EXPECT_EQ(s.homeWidgets(), AppSettings::defaultHomeWidgets());
        // The getter alone would not show that the unusable value is gone from the file, so the
        // stored list is checked too.
        EXPECT_EQ(texts(storedValue("homeWidgets")),
                  (QStringList{"revenue", "aiUsage", "system", "nowPlaying", "today", "weather"}));
    }
}

TEST_F(AppSettingsTest, ReadingNeverWritesTheMergedOrder) {
    // The card list has to hold a valid card: an empty or unusable one would be replaced and
    // written back, and the file would change for a reason this test is not about.
    writeDefaults(R"({"toolOrder": {"type": "array", "value": ["weather"]},
                     "homeWidgets": {"type": "array", "value": ["todos"]}})");
    QByteArray before;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        before = f.readAll();
    }
    UserDefaults d(path);
    AppSettings s(d, autostart);
    // The order is completed in memory to 19 tools while the file still names just weather.
    EXPECT_EQ(s.order().size(), 19u);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compares bytes and not parsed values, so even a rewrite that only moved spaces would be
    // noticed.
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(AppSettingsTest, AssignmentsWriteEveryTimeSignalOnRealChangesAndRunSideEffects) {
    UserDefaults d(path);
    AppSettings s(d, autostart);
    // Two kinds of signal are watched. The "Changed" ones report a new value, the "Requested" ones
    // ask for work to be done and come even when the value stays the same.
    QSignalSpy sizeSpy(&s, &AppSettings::panelSizeChanged);
    QSignalSpy layoutSpy(&s, &AppSettings::layoutRequested);
    QSignalSpy hotkeySpy(&s, &AppSettings::hotkeyRegistrationRequested);
    QSignalSpy hotkeyOnSpy(&s, &AppSettings::hotkeyOnChanged);

    // Assigning the current value still writes the key and lays out again.
    s.setPanelSize(PanelSize::automatic);
    EXPECT_EQ(sizeSpy.count(), 0);
    EXPECT_EQ(layoutSpy.count(), 1);
    // The automatic size is stored under the shorter text "auto".
    EXPECT_EQ(storedValue("panelSize").toString(), QStringLiteral("auto"));
    s.setPanelSize(PanelSize::small);
    EXPECT_EQ(sizeSpy.count(), 1);
    EXPECT_EQ(layoutSpy.count(), 2);
    s.setDisplay(DisplayChoice::main);
    EXPECT_EQ(layoutSpy.count(), 3);
    EXPECT_EQ(storedValue("display").toString(), QStringLiteral("main"));

    // The hotkey is on by default, so this changes nothing, yet it is stored and registration is
    // asked for again.
    s.setHotkeyOn(true);
    EXPECT_EQ(hotkeyOnSpy.count(), 0);
    ASSERT_EQ(hotkeySpy.count(), 1);
    EXPECT_TRUE(hotkeySpy.at(0).at(0).toBool());
    EXPECT_TRUE(storedValue("hotkeyOn").toBool());
    s.setHotkeyOn(false);
    EXPECT_EQ(hotkeyOnSpy.count(), 1);
    // Index 1 is the second request, the one from switching off; each request carries the wanted
    // state as its argument.
    EXPECT_FALSE(hotkeySpy.at(1).at(0).toBool());

    // The theme changes the look in force in the same call, before observers hear.
    ThemeStyle seen = ThemeStyle::neon;
    // The lambda runs inside setTheme(). If the signal came before the look was switched, seen
    // would still be neon.
    QObject::connect(&s, &AppSettings::themeChanged, [&] { seen = Theme::current(); });
    s.setTheme(ThemeStyle::playful);
    EXPECT_EQ(Theme::current(), ThemeStyle::playful);
    EXPECT_EQ(seen, ThemeStyle::playful);
    EXPECT_EQ(storedValue("theme").toString(), QStringLiteral("playful"));

    s.setHoverDelay(0.5);
    EXPECT_EQ(storedValue("hoverDelay").toDouble(), 0.5);
    // The type is stored beside the value, and a delay has to be a number to be read back: the
    // text "0.3" is refused in the read rules above.
    EXPECT_EQ(d.type(QStringLiteral("hoverDelay")), UserDefaults::Type::real);
    // NaN is no usable delay and gives the default, rather than leaving the 0.5 set just before in
    // place.
    s.setHoverDelay(std::nan(""));
    EXPECT_EQ(s.hoverDelay(), 0.15);

    s.setOrder({ToolID::stocks, ToolID::home}); // completed like a stored order
    EXPECT_EQ(s.order().size(), 19u);
    // The completed order is what gets stored: sales was not assigned but is the first tool filled
    // in behind stocks and home. Only reading keeps the completion out of the file.
    EXPECT_EQ(texts(storedValue("toolOrder")).mid(0, 3), (QStringList{"stocks", "home", "sales"}));
    s.setHidden({ToolID::weather, ToolID::ask});
    EXPECT_EQ(texts(storedValue("hiddenTools")), (QStringList{"ask", "weather"})); // stable order

    s.setLastTool(ToolID::timers);
    s.setClosedStyle(ClosedStyle::plain);
    s.setAgentEmoji(QStringLiteral("👾"));
    s.setOpenMode(OpenMode::click);
    s.setHomeWidgets({HomeWidget::stocks});

    // A fresh store over the same file reads back what was assigned.
    UserDefaults again(path);
    // The first store and its settings are still alive, so what is read here must have been
    // written by the setters, not by a destructor.
    AppSettings t(again, autostart);
    EXPECT_EQ(t.panelSize(), PanelSize::small);
    EXPECT_EQ(t.display(), DisplayChoice::main);
    EXPECT_FALSE(t.hotkeyOn());
    EXPECT_EQ(t.theme(), ThemeStyle::playful);
    // This would be 0.5 if the NaN assignment had left the stored delay alone.
    EXPECT_EQ(t.hoverDelay(), 0.15);
    EXPECT_EQ(t.order()[0], ToolID::stocks);
    EXPECT_EQ(t.hidden(), (std::set<ToolID>{ToolID::weather, ToolID::ask}));
    EXPECT_EQ(t.lastTool(), ToolID::timers);
    EXPECT_EQ(t.closedStyle(), ClosedStyle::plain);
    EXPECT_EQ(t.agentEmoji(), QStringLiteral("👾"));
    EXPECT_EQ(t.openMode(), OpenMode::click);
    EXPECT_EQ(t.homeWidgets(), std::vector<HomeWidget>{HomeWidget::stocks});
}

TEST_F(AppSettingsTest, VisibleToolsKeepOrderAndAlwaysHome) {
    UserDefaults d(path);
    AppSettings s(d, autostart);
    s.setHidden({ToolID::home, ToolID::sales, ToolID::mirror});
    auto visible = s.visibleTools();
    // Three tools are hidden but only two go missing, 19 - 2 = 17, because Home stays visible even
    // when it is in the hidden set.
    ASSERT_EQ(visible.size(), 17u);
    EXPECT_EQ(visible.front(), ToolID::home);
    EXPECT_EQ(visible[1], ToolID::aiUsage);
    EXPECT_EQ(std::count(visible.begin(), visible.end(), ToolID::mirror), 0);
}

TEST_F(AppSettingsTest, ResetRestoresDefaultsAndSkipsLayoutWhenSizeAndScreenAreDefault) {
    UserDefaults d(path);
    AppSettings s(d, autostart);
    // Moves these settings away from their defaults but leaves panel size and display alone; the
    // first half of the test depends on those two being untouched.
    s.setTheme(ThemeStyle::minimal);
    s.setHotkeyOn(false);
    s.setHidden({ToolID::ask});
    s.setHomeWidgets({HomeWidget::todos});
    s.setOrder({ToolID::mirror});
    s.setAgentEmoji(QString());
    s.setLaunchAtLogin(true);

    // Created after the setters above, so the request from switching the hotkey off is not counted
    // and the single one below belongs to the reset.
    QSignalSpy layoutSpy(&s, &AppSettings::layoutRequested);
    QSignalSpy hotkeySpy(&s, &AppSettings::hotkeyRegistrationRequested);
    s.resetToDefaults();
    EXPECT_EQ(layoutSpy.count(), 0);
    EXPECT_EQ(hotkeySpy.count(), 1);
    // setPanelSize() and setDisplay() write their key and ask for a layout even for an unchanged
    // value. The missing keys show that the reset skipped both, which is why no layout was
    // requested.
    EXPECT_FALSE(d.contains(QStringLiteral("panelSize")));
    EXPECT_FALSE(d.contains(QStringLiteral("display")));
    EXPECT_EQ(s.theme(), ThemeStyle::neon);
    EXPECT_EQ(Theme::current(), ThemeStyle::neon);
    EXPECT_TRUE(s.hotkeyOn());
    EXPECT_TRUE(s.hidden().empty());
    EXPECT_EQ(s.order(), AppSettings::defaultOrder());
    EXPECT_EQ(s.homeWidgets(), AppSettings::defaultHomeWidgets());
    EXPECT_EQ(s.agentEmoji(), QStringLiteral("🤖"));
    // Delay and last tool were never assigned in this test, yet they are in the file now: the
    // reset writes these defaults without looking whether they differ.
    EXPECT_EQ(storedValue("hoverDelay").toDouble(), 0.15);
    EXPECT_EQ(storedValue("lastTool").toString(), QStringLiteral("home"));
    EXPECT_TRUE(s.launchAtLogin()); // untouched by the reset

    s.setPanelSize(PanelSize::medium);
    s.setDisplay(DisplayChoice::mouse);
    // Drops the two requests made by the setters just above, leaving only those of the reset.
    layoutSpy.clear();
    s.resetToDefaults();
    // One request for the size and one for the display; they are not merged into a single layout.
    EXPECT_EQ(layoutSpy.count(), 2);
    EXPECT_EQ(s.panelSize(), PanelSize::automatic);
    EXPECT_EQ(s.display(), DisplayChoice::automatic);
}

TEST_F(AppSettingsTest, LaunchAtLoginFollowsTheAutostartEntry) {
    UserDefaults d(path);
    AppSettings s(d, autostart);
    QSignalSpy spy(&s, &AppSettings::launchAtLoginChanged);
    EXPECT_FALSE(s.launchAtLogin());
    s.setLaunchAtLogin(true);
    EXPECT_TRUE(s.launchAtLogin());
    // The fixture only names the autostart directory and does not create it, so the entry can
    // exist only if the directory was made along with it.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("autostart/quorvel.desktop"))));
    s.setLaunchAtLogin(false);
    EXPECT_FALSE(s.launchAtLogin());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("autostart/quorvel.desktop"))));
    // Asserted before the signals are read by index. Each carries the new state, first on, then
    // off.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(spy.at(1).at(0).toBool());
    // The one key comes from the default cards written at construction; the login choice is kept
    // in the autostart entry alone.
    EXPECT_TRUE(d.keys() == QStringList{QStringLiteral("homeWidgets")}); // no defaults key involved
}

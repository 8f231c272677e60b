// The Welcome, Your computer, Agent alerts and Permissions steps, driven
// the way a user does, with the settings, hooks and calendar store they
// change.
#include "SetupStepsFixture.h"

#include "Quorvel/Features/FirstRun/ComputerStep.h"
#include "Quorvel/Features/FirstRun/HalvoStep.h"
#include "Quorvel/Features/Voice/VoiceSettings.h"
#include "Quorvel/Features/FirstRun/SetupSteps.h"
#include "Quorvel/Features/FirstRun/WelcomeFilm.h"
#include "Quorvel/Features/FirstRun/WelcomeStep.h"
#include "tests/support/FakeCalendarService.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Tour.h"
#include "tests/support/UserInput.h"
#include "QuorvelKit/Agents/AgentHooks.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

using namespace Quorvel;
using namespace Quorvel::Testing;
using Access = PortedEventStore::Access;
using QuorvelKit::AIProvider;
using QuorvelKit::OpenMode;

namespace {

// MARK: welcome, drawn form

TEST_F(SetupStepsTest, WithoutAFilmTheDrawnWelcomeOpensOnItsTimeline) {
    // No placeFilm call comes before this, and the fixture points XDG_DATA_HOME and XDG_DATA_DIRS
    // into the test's own folder, so a film in the developer's data folders cannot turn this into
    // the film form.
    WelcomeStep step(context);
    step.resize(760, 540);
    ASSERT_FALSE(step.filmForm());
    step.show();
    ASSERT_NE(step.art(), nullptr);
    // tick rounds to whole frames of 1/120 s: 0.44 s is 52.8, so 53 frames or about 0.442 s pass
    // and the notch must still be shut. The next call adds 4 frames, about 0.475 s in all, by
    // which the opening must have begun.
    tick(0.44);
    EXPECT_EQ(step.art()->open(), 0);
    tick(0.03);
    EXPECT_GT(step.art()->open(), 0);
    tick(0.23); // 0.70 s: the content waits 0.26 s after the opening
    EXPECT_EQ(step.art()->reveal(), 0);
    // Up to here 53 + 4 + 28 = 85 frames have passed, about 0.708 s; these 4 more reach about
    // 0.742 s. The content's delay has to run out between those two moments, so a change of either
    // delay by a few frames fails here.
    tick(0.03);
    EXPECT_GT(step.art()->reveal(), 0);
    tick(1.2);
    // The reveal must have landed on 1 itself, whereas the opening is only held to within 0.01 of
    // it after 233 frames, about 1.94 s.
    EXPECT_DOUBLE_EQ(step.art()->reveal(), 1);
    EXPECT_NEAR(step.art()->open(), 1, 0.01);
    // Sampled: the open panel fills the top of the strip.
    const QImage picture = step.art()->grab().toImage();
    const QRectF notch = step.art()->notchRect();
    EXPECT_NEAR(notch.width(), 380, 1);
    EXPECT_EQ(picture.pixelColor(QPoint(int(notch.center().x()), 4)), QColor(Qt::black));
    // Get started works at once, and so does Return; Skip goes to the end.
    EXPECT_TRUE(step.getStarted()->isEnabled());
    EXPECT_TRUE(step.pressDefault());
    QuorvelTest::UserInput::click(step.skipButton());
    // Return went through context.next and the Skip button through context.skip. Both counters at
    // 1 show that neither press reached the other's callback or counted twice.
    EXPECT_EQ(nexts, 1);
    EXPECT_EQ(skips, 1);
    // No demonstration without the film.
    EXPECT_TRUE(opens.empty());
}

// Where the film is found: one in the data folders first (a user's own),
// then the build's beside the binaries, then an installed one in
// share/quorvel beside bin/. Only a regular file counts.
TEST_F(SetupStepsTest, TheFilmIsFoundInTheDataFoldersBesideTheBinaryOrInstalled) {
    const QString bin = dir.filePath("prefix/bin");
    const QString installed = dir.filePath("prefix/share/quorvel/Welcome.webm");
    const QString beside = bin + "/Welcome.webm";
    const QString own = dir.filePath("data/quorvel/Welcome.webm");
    // The ASSERT inside leaves only this lambda, not the test, so after a failed open the test
    // goes on to the next expectation. The QFile closes when the lambda ends, which puts the file
    // in place before locate looks.
    const auto put = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Four bytes of text are enough: the search goes by place and kind of file, and does not
        // ask whether the contents can be played.
        f.write("film");
    };
    QDir().mkpath(bin);
    EXPECT_EQ(WelcomeFilm::locate(bin), std::nullopt);
    QDir().mkpath(beside); // a folder of that name is no film
    EXPECT_EQ(WelcomeFilm::locate(bin), std::nullopt);
    // The folder has to go before a file of the same name can be written there further down.
    QDir().rmdir(beside);
    // The three places are filled from the lowest rank to the highest and nothing is removed
    // between them. Each expectation therefore shows the newest file winning over those already
    // there, not merely being found alone.
    put(installed);
    EXPECT_EQ(WelcomeFilm::locate(bin), QFileInfo(installed).absoluteFilePath());
    put(beside);
    EXPECT_EQ(WelcomeFilm::locate(bin), QFileInfo(beside).absoluteFilePath());
    put(own);
    EXPECT_EQ(WelcomeFilm::locate(bin), QFileInfo(own).absoluteFilePath());
}

TEST_F(SetupStepsTest, ReduceMotionShowsTheOpenDrawnWelcomeAtOnce) {
    // Set before the step is built. No tick follows show(), so both values must be at their end
    // without a single frame having run.
    driver().setReduceMotion(true);
    WelcomeStep step(context);
    step.show();
    EXPECT_EQ(step.art()->open(), 1);
    EXPECT_EQ(step.art()->reveal(), 1);
}

// MARK: your computer

TEST_F(SetupStepsTest, ComputerStepShowsTheFloatingNotchAndWritesTheOpenMode) {
    // With false the step reports a machine without a notch and speaks of the floating one, as the
    // badge and subtitle below require.
    YourComputerStep step(*settings, false);
    step.show();
    EXPECT_EQ(step.badge()->text(), QStringLiteral("Detected: no notch, floating notch drawn"));
    EXPECT_TRUE(step.header()->subtitle()->text().contains(QStringLiteral("floating notch")));
    // Nothing has been chosen in this test yet, so hover is the mode the step starts from.
    EXPECT_TRUE(step.card(OpenMode::hover)->selected());
    QuorvelTest::UserInput::click(step.card(OpenMode::click));
    // Read from the store beneath the settings: one click on a card writes the mode at once, with
    // no confirming step. The cards and the drawing must follow the same change, with only one of
    // the two cards selected.
    EXPECT_EQ(defaults->stringValue(QStringLiteral("openMode")), QStringLiteral("click"));
    EXPECT_TRUE(step.card(OpenMode::click)->selected());
    EXPECT_FALSE(step.card(OpenMode::hover)->selected());
    EXPECT_EQ(step.art()->mode(), OpenMode::click);
    QuorvelTest::UserInput::click(step.card(OpenMode::hover));
    EXPECT_EQ(defaults->stringValue(QStringLiteral("openMode")), QStringLiteral("hover"));
    // A screen reader gets the title and the detail as one name, joined by a colon and a space.
    EXPECT_EQ(OpenModeCard::title(OpenMode::click) + ": " + OpenModeCard::detail(OpenMode::click),
              step.card(OpenMode::click)->accessibleName());
}

// MARK: agents

// "Show exactly what is written" shows what the installer writes: the
// Stop command as it stands in the settings file, the notify line as it
// stands in config.toml, for any path.
TEST(AgentRowText, ExactLinesAreWhatTheInstallerWrites) {
    // The second path holds double quotes, a space and an apostrophe, so it comes out right only
    // if it is quoted for the shell and then escaped again for the file's own format. The plain
    // path would pass without either.
    for (const std::string& executable :
         {std::string("/usr/bin/quorvel"), std::string("/opt/My \"Apps\"/it's q")}) {
        SCOPED_TRACE(executable);
        // A new home for each path, so that the second install does not meet the first one's files
        // and each file holds this install alone.
        TestFiles::Scratch home;
        const QuorvelKit::AgentHooks hooks(home.path(), executable);
        // The installers return an error text or nullopt, so nullopt is success. Without it there
        // would be no files to compare with below.
        ASSERT_EQ(hooks.installClaude(), std::nullopt);
        ASSERT_EQ(hooks.installCodex(), std::nullopt);
        const QString written = QString::fromStdString(TestFiles::readText(hooks.claudeSettings()));
        const QString exe = QString::fromStdString(executable);

        const QString codex = AgentRow::exact(AIProvider::codex, exe);
        // The whole of config.toml is compared, not just a line in it, which works because the
        // home was empty before the install. The displayed text has no final newline and the file
        // has one, hence the added character.
        EXPECT_EQ(codex + QLatin1Char('\n'),
                  QString::fromStdString(TestFiles::readText(hooks.codexConfig())));

        // The size is asserted first because the lines are then read by index: 0 opens the hooks
        // object, 2 carries the Stop command, 3 is the Notification line and 4 closes the object.
        const QStringList lines = AgentRow::exact(AIProvider::claude, exe).split('\n');
        ASSERT_EQ(lines.size(), 5);
        EXPECT_EQ(lines[0], QStringLiteral(R"("hooks": {)"));
        // The command's JSON text, as the file holds it.
        const QString stop = lines[2].trimmed().chopped(QStringLiteral(" }] }],").size());
        // The 7 closing characters, brackets and comma included, were cut by length without being
        // compared. What is left must be the key with its escaped value, such as "command": "…",
        // and that piece is then searched for in the settings file.
        EXPECT_TRUE(stop.startsWith(QStringLiteral(R"("command": )"))) << stop.toStdString();
        EXPECT_TRUE(written.contains(stop)) << stop.toStdString() << "\nnot in\n" << written.toStdString();
        EXPECT_EQ(lines[3],
                  QStringLiteral("  \"Notification\": [{ \u2026 \"--agent-event claude needs\" }]"));
        // The displayed Notification line has an ellipsis where the file has the path, so it
        // cannot be searched for whole. Only its tail is compared, with the closing quote included
        // to show that the command ends there.
        EXPECT_TRUE(written.contains(QStringLiteral("--agent-event claude needs\"")));
        EXPECT_EQ(lines[4], QStringLiteral("}"));
    }
}

// The info button opens the popover with the installer's own lines.
TEST_F(SetupStepsTest, TheInfoButtonShowsTheInstallersLines) {
    AgentsStep step(hooks.get());
    step.resize(760, 560);
    step.show();
    for (const AIProvider agent : {AIProvider::claude, AIProvider::codex}) {
        AgentRow* row = step.row(agent);
        // The popover is fetched after the click, since the click is what opens it.
        QuorvelTest::UserInput::click(row->info());
        QFrame* popover = row->popover();
        ASSERT_TRUE(popover);
        ASSERT_TRUE(popover->isVisible());
        QStringList texts;
        for (const QLabel* label : popover->findChildren<QLabel*>())
            texts << label->text();
        // The hooks may know no executable yet. The popover then has to show the step's fallback
        // path, so the expected text is built by the same choice.
        const QString executable = hooks->hookExecutable().isEmpty()
                                       ? QString::fromLatin1(AgentsStep::kFallbackExecutable)
                                       : hooks->hookExecutable();
        // This is a list lookup, so one label must hold the complete text; the lines spread over
        // several labels, or with anything added, would not match.
        EXPECT_TRUE(texts.contains(AgentRow::exact(agent, executable))) << texts.join('|').toStdString();
        Quorvel::Testing::expectSavedPicture(
            *popover, QStringLiteral("first-run"),
            QStringLiteral("5-agent-alerts-written-") +
                (agent == AIProvider::claude ? QStringLiteral("claude") : QStringLiteral("codex")));
        // Closed before the other agent's turn, so that each check and picture is about one
        // popover.
        popover->close();
    }
}

TEST_F(SetupStepsTest, AgentsStepMirrorsTheHooksAndShowsTheCentresError) {
    // Set before the step exists, so the row can only be on because the step read the hooks.
    hooks->claude = true;
    AgentsStep step(hooks.get());
    step.show();
    // At least one reading is required and the exact number is left open, so the step may refresh
    // more often without failing here.
    EXPECT_GE(hooks->refreshes, 1); // read again on arrival
    EXPECT_TRUE(step.row(AIProvider::claude)->on());
    EXPECT_FALSE(step.row(AIProvider::codex)->on());
    EXPECT_EQ(step.row(AIProvider::codex)->toggle()->tint(), QColor(10, 132, 255));
    EXPECT_EQ(step.row(AIProvider::claude)->toggle()->tint(), QColor(217, 119, 87));
    EXPECT_FALSE(step.showsError());
    // The stored centre refuses: the switch stays where the file is.
    QuorvelTest::UserInput::click(step.row(AIProvider::codex)->toggle());
    // The row's state comes from the hooks and not from the press: codex was never switched on
    // there, so the switch must show off again after the refusal.
    EXPECT_FALSE(step.row(AIProvider::codex)->on());
    EXPECT_TRUE(step.showsError());
    // The footer carries the hooks' own error word for word, not a general message.
    EXPECT_EQ(step.footerText()->text(), *hooks->lastError());
}

// MARK: permissions

TEST(PermissionsStatus, CalendarRowFromBothAccessStates) {
    using S = PermissionStatus;
    // In the rows below, two granted sides give granted, and an unavailable side gives
    // unavailable. Otherwise a side not yet asked decides: beside a granted one it reads partly,
    // beside anything else notYet, because asking can still change something. Only when both have
    // been asked does a denial count, so granted with denied is denied but notAsked with denied is
    // notYet.
    struct Case {
        Access calendar, reminders;
        S status;
    } const cases[] = {
        {Access::granted, Access::granted, S::granted},
        {Access::granted, Access::notAsked, S::partly},
        {Access::granted, Access::denied, S::denied},
        {Access::notAsked, Access::granted, S::partly},
        {Access::notAsked, Access::notAsked, S::notYet},
        {Access::notAsked, Access::denied, S::notYet},
        {Access::denied, Access::granted, S::denied},
        {Access::denied, Access::notAsked, S::notYet},
        {Access::denied, Access::denied, S::denied},
        {Access::unavailable, Access::unavailable, S::unavailable},
        {Access::granted, Access::unavailable, S::unavailable},
    };
    // The two states are printed as numbers, so a failure names the pair that went wrong.
    for (const Case& c : cases)
        EXPECT_EQ(PermissionsStep::calendarStatus(c.calendar, c.reminders), c.status)
            << int(c.calendar) << "/" << int(c.reminders);
}

// A camera backend whose permission and devices are set by the test. It never attaches, runs or
// gives a picture, which is enough for a step that only asks for access.
class FakeCamera : public CameraBackend {
public:
    // Empty unless a test adds a device, and an empty list stands for a computer without a camera.
    std::vector<CameraDevice> list;
    // Inside this class Access is the camera backend's own type, which hides the calendar store's
    // alias of the same name at the top of the file. That is why the values differ: notDetermined
    // and authorized here, notAsked and granted there.
    Access state = Access::notDetermined;
    int requests = 0;
    std::vector<CameraDevice> devices() const override { return list; }
    Access access(const CameraDevice&) const override { return state; }
    // Answers before returning, and changes the state before it answers, so a caller that reads
    // access() from within the answer already sees authorized.
    void requestAccess(std::function<void(bool)> answer) override {
        ++requests;
        state = Access::authorized;
        answer(true);
    }
    bool attach(const CameraDevice&) override { return false; }
    bool hasInput() const override { return false; }
    bool isRunning() const override { return false; }
    void start() override {}
    void stop() override {}
    void setVideoSink(QVideoSink*) override {}
};

TEST_F(SetupStepsTest, OneAllowAsksForCalendarsThenRemindersAndReadsAllowed) {
    auto service = std::make_shared<FakeCalendarService>();
    PortedEventStore store(service, *defaults);
    auto camera = std::make_unique<FakeCamera>();
    // The step takes ownership of the camera below, so this plain pointer is kept to read the
    // request count. It is valid only as long as the step lives.
    FakeCamera* cam = camera.get();
    cam->list.push_back({"video0", "Camera", true, true});
    PermissionsStep step(&store, std::move(camera));
    step.show();
    EXPECT_EQ(step.calendars()->status(), PermissionStatus::notYet);
    EXPECT_EQ(step.camera()->status(), PermissionStatus::notYet);
    EXPECT_EQ(step.players()->status(), PermissionStatus::notNeeded);
    EXPECT_EQ(step.players()->button(), nullptr);
    // The click below needs a button, and a row without one, like the players' row above, has a
    // null pointer here.
    ASSERT_NE(step.calendars()->button(), nullptr);
    QuorvelTest::UserInput::click(step.calendars()->button());
    // The order matters: the store finishes its requests first, then the event loop hands over
    // whatever was queued for this thread. Read earlier, the row could still show its old state.
    store.waitForIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(store.calendarAccess(), Access::granted);
    EXPECT_EQ(store.remindersAccess(), Access::granted);
    // Nothing is left for a second press: the single click has covered the reminders as well.
    EXPECT_FALSE(step.askRemindersNext());
    EXPECT_EQ(step.calendars()->status(), PermissionStatus::granted);
    EXPECT_EQ(step.calendars()->statusText(), QStringLiteral("Allowed"));
    QuorvelTest::UserInput::click(step.camera()->button());
    // No waiting is needed for the camera, because the fake answers inside the click itself.
    EXPECT_EQ(cam->requests, 1);
    EXPECT_EQ(step.camera()->status(), PermissionStatus::granted);
}

TEST_F(SetupStepsTest, CalendarsReadUnavailableWithoutACalendarServiceAndNoCameraWithoutDevices) {
    auto service = std::make_shared<FakeCalendarService>();
    // Taken down before the store is built over it, so the store never sees the service up.
    service->up = false;
    PortedEventStore store(service, *defaults);
    PermissionsStep step(&store, std::make_unique<FakeCamera>());
    step.show();
    // The missing service comes to light only when asked: the row still offers its button here,
    // and after the press it reads unavailable and the button is gone.
    QuorvelTest::UserInput::click(step.calendars()->button());
    store.waitForIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(step.calendars()->status(), PermissionStatus::unavailable);
    EXPECT_EQ(step.calendars()->button(), nullptr);
    EXPECT_EQ(step.camera()->status(), PermissionStatus::unavailable);
    EXPECT_EQ(step.camera()->button(), nullptr);
    // A camera that exists but cannot be opened reads Off, with nothing to
    // press: there is no settings page to send the user to.
    auto denied = std::make_unique<FakeCamera>();
    denied->list.push_back({"video0", "Camera", true, true});
    denied->state = CameraBackend::Access::denied;
    // A null store is allowed and makes the calendar row unavailable from the start. This step is
    // never shown, so both states have to be right after construction alone.
    PermissionsStep other(nullptr, std::move(denied));
    EXPECT_EQ(other.camera()->status(), PermissionStatus::denied);
    EXPECT_EQ(other.calendars()->status(), PermissionStatus::unavailable);
}

TEST_F(SetupStepsTest, FlowOffersTheNewStepsInOrderAndNeverTheAssistantsPage) {
    installSetupSteps();
    // Being registered and being offered are separate: this page can be made on request, although
    // the list below leaves it out.
    EXPECT_TRUE(OnboardingStepViews::has(QuorvelKit::OnboardingStep::halvo));
    const auto shown = OnboardingStepViews::shown();
    using QuorvelKit::OnboardingStep;
    // Comparing whole vectors checks the order and the length together, so a step added to the
    // flow fails here too.
    EXPECT_EQ(shown,
              (std::vector<OnboardingStep>{OnboardingStep::welcome, OnboardingStep::mac, OnboardingStep::look,
                                           OnboardingStep::tools, OnboardingStep::agents,
                                           OnboardingStep::permissions, OnboardingStep::done}));
}

// MARK: halvo

TEST_F(SetupStepsTest, HalvoStepIsBuiltOverTheGivenSettingsAndNotWithoutThem) {
    installSetupSteps();
    QWidget parent;
    // The context has no voice settings yet. The factory then returns null instead of a page, and
    // callers must be ready for that.
    EXPECT_EQ(OnboardingStepViews::make(QuorvelKit::OnboardingStep::halvo, context, &parent), nullptr);
    VoiceSettings voice(*defaults);
    // Off is the opposite of what a never-set value shows, so the unchecked switch below proves
    // that the page reads this very object.
    voice.setSpeak(false);
    context.voice = &voice;
    auto* step = dynamic_cast<HalvoStep*>(
        OnboardingStepViews::make(QuorvelKit::OnboardingStep::halvo, context, &parent));
    ASSERT_NE(step, nullptr);
    auto* layout = new QVBoxLayout(&parent);
    // The page is a child of the parent window, which deletes it; the test must not.
    layout->addWidget(step);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    // The page shows and switches the settings it was handed.
    EXPECT_FALSE(step->speakSwitch()->isChecked());
    QuorvelTest::UserInput::click(step->speakSwitch());
    EXPECT_TRUE(voice.speak());
}

TEST_F(SetupStepsTest, HalvoPageTextsSpokenAnswersSwitchAndMicrophone) {
    VoiceSettings voice(*defaults);
    // The step gets a function that reads this variable and not its value, so changing it later is
    // enough for the next check to see a microphone.
    bool microphone = false;
    HalvoStep step(voice, [&] { return microphone; });
    step.show();
    EXPECT_EQ(
        step.header()->subtitle()->text(),
        QStringLiteral("Hold Ctrl+Alt+Super+Space, or press and hold the notch, and ask. Let go to send. "
                       "Redud answers out loud."));
    QStringList chips;
    // The example questions are told from the page's other labels by their opening curly quote,
    // U+201C. They are gathered in the order of the child widgets, so the comparison below also
    // fixes their order.
    for (auto* label : step.findChildren<QLabel*>())
        if (label->text().startsWith(QChar(0x201C))) chips << label->text();
    EXPECT_EQ(chips, (QStringList{QStringLiteral("\u201CHow much did I make today?\u201D"),
                                  QStringLiteral("\u201CHow's my Claude limit?\u201D"),
                                  QStringLiteral("\u201CStart a 25 minute focus\u201D")}));
    // Never set: spoken answers are on; the switch stores false at once.
    EXPECT_TRUE(step.speakSwitch()->isChecked());
    QuorvelTest::UserInput::click(step.speakSwitch());
    EXPECT_EQ(defaults->boolValue(QStringLiteral("voice.speak")), false);
    EXPECT_FALSE(step.speakSwitch()->isChecked());
    // No microphone: a plain state, nothing to press; one plugged in shows
    // as allowed at the next check.
    EXPECT_EQ(step.micRow()->status(), PermissionStatus::unavailable);
    EXPECT_EQ(step.micRow()->button(), nullptr);
    microphone = true;
    step.refreshMic();
    EXPECT_EQ(step.micRow()->status(), PermissionStatus::granted);
    EXPECT_TRUE(step.micAllowed());
}

TEST_F(SetupStepsTest, HalvoArtBarsRiseAfterTheirDelayOrStandAtOnceUnderReduceMotion) {
    HalvoNotchArt art;
    art.show();
    // 0.34 s becomes 41 frames, about 0.342 s, and the bar must still be at its resting height of
    // 4.
    tick(0.34);
    EXPECT_EQ(art.barHeights()[2], 4);
    tick(1.2);
    EXPECT_NEAR(art.barHeights()[2], 18, 1e-9);
    // A bar's full height is its level times 14, plus the resting 4: level 0.35 gives 8.9 here,
    // and the 18 above belongs to level 1.
    EXPECT_NEAR(art.barHeights()[0], 0.35 * 14 + 4, 1e-9);
    driver().setReduceMotion(true);
    HalvoNotchArt still;
    still.show();
    // Without a tick after show() the bar already stands at 0.8 * 14 + 4 = 15.2.
    EXPECT_NEAR(still.barHeights()[1], 0.8 * 14 + 4, 1e-9);
}

} // namespace

// The Welcome, Your computer, Agent alerts and Permissions steps, driven
// the way a user does, with the settings, hooks and calendar store they
// change.
#include "FirstRunFixture.h"

#include "Quorvel/Features/FirstRun/ComputerStep.h"
#include "Quorvel/Features/FirstRun/HalvoStep.h"
#include "Quorvel/Settings/VoiceSettings.h"
#include "Quorvel/Features/FirstRun/SetupSteps.h"
#include "Quorvel/Features/FirstRun/WelcomeFilm.h"
#include "Quorvel/Features/FirstRun/WelcomeStep.h"
#include "tests/support/FakeCalendarService.h"

#include <QLabel>
#include <QTest>

#include <cmath>

using namespace Quorvel;
using namespace Quorvel::Testing;
using Access = PortedEventStore::Access;
using QuorvelKit::AIProvider;
using QuorvelKit::OpenMode;

namespace {

class SetupStepsTest : public FirstRunFixture {
protected:
    void SetUp() override {
        FirstRunFixture::SetUp();
        WelcomeStep::resetProcessFlags();
        WelcomeFilm::resetLookup();
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
        qputenv("XDG_DATA_DIRS", dir.filePath("nowhere").toUtf8());
        context.settings = settings.get();
        context.alerts = hooks.get();
        context.defaults = defaults.get();
        context.next = [this] { ++nexts; };
        context.skip = [this] { ++skips; };
        context.notch.isOpen = [this] { return notchOpen; };
        context.notch.isPinned = [this] { return notchPinned; };
        context.notch.showHome = [this] { ++homes; };
        context.notch.setOpen = [this](bool open) {
            notchOpen = open;
            opens.push_back(open);
        };
    }
    void TearDown() override {
        for (auto step : {QuorvelKit::OnboardingStep::welcome, QuorvelKit::OnboardingStep::mac,
                          QuorvelKit::OnboardingStep::agents, QuorvelKit::OnboardingStep::permissions,
                          QuorvelKit::OnboardingStep::halvo})
            OnboardingStepViews::install(step, {});
        WelcomeFilm::resetLookup();
        FirstRunFixture::TearDown();
    }
    void tick(double seconds) {
        const int frames = int(std::lround(seconds * 120));
        for (int i = 0; i < frames; ++i) {
            clock->advance(1.0 / 120);
            frames_->advance(1.0 / 120);
        }
        QCoreApplication::processEvents();
    }
    // Puts a film where the step looks for it.
    void placeFilm(const char* fixture) {
        QDir().mkpath(dir.filePath("data/quorvel"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVEL_SOURCE_DIR "/tests/fixtures/first-run/") + fixture,
                                dir.filePath("data/quorvel/Welcome.mp4")));
        WelcomeFilm::resetLookup();
    }

    StepContext context;
    int nexts = 0, skips = 0, homes = 0;
    bool notchOpen = false, notchPinned = false;
    std::vector<bool> opens;
};

// MARK: welcome, drawn form

TEST_F(SetupStepsTest, WithoutAFilmTheDrawnWelcomeOpensOnItsTimeline) {
    WelcomeStep step(context);
    step.resize(760, 540);
    ASSERT_FALSE(step.filmForm());
    step.show();
    ASSERT_NE(step.art(), nullptr);
    tick(0.44);
    EXPECT_EQ(step.art()->open(), 0);
    tick(0.03);
    EXPECT_GT(step.art()->open(), 0);
    tick(0.23); // 0.70 s: the content waits 0.26 s after the opening
    EXPECT_EQ(step.art()->reveal(), 0);
    tick(0.03);
    EXPECT_GT(step.art()->reveal(), 0);
    tick(1.2);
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
    QTest::mouseClick(step.skipButton(), Qt::LeftButton);
    EXPECT_EQ(nexts, 1);
    EXPECT_EQ(skips, 1);
    // No demonstration without the film.
    EXPECT_TRUE(opens.empty());
}

TEST_F(SetupStepsTest, ReduceMotionShowsTheOpenDrawnWelcomeAtOnce) {
    driver().setReduceMotion(true);
    WelcomeStep step(context);
    step.show();
    EXPECT_EQ(step.art()->open(), 1);
    EXPECT_EQ(step.art()->reveal(), 1);
}

// MARK: welcome, film form (real media pipeline)

class WelcomeFilmIntegration : public SetupStepsTest {};

TEST_F(WelcomeFilmIntegration, GetStartedOnlyAfterTheEndThenTheNotchOpensAndCloses) {
    placeFilm("welcome.webm");
    WelcomeStep step(context);
    step.resize(760, 540);
    ASSERT_TRUE(step.filmForm());
    step.show();
    EXPECT_TRUE(WelcomeStep::filmPlayed());
    EXPECT_FALSE(step.actions());
    EXPECT_FALSE(step.getStarted()->isEnabled());
    // Return does nothing while the film plays.
    EXPECT_TRUE(step.pressDefault());
    EXPECT_EQ(nexts, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return step.film()->ended(); }, 30000));
    EXPECT_FALSE(step.film()->failed());
    EXPECT_FALSE(step.film()->picture().isNull()); // the last frame stays
    EXPECT_TRUE(step.actions());
    EXPECT_TRUE(step.getStarted()->isEnabled());
    tick(1);
    EXPECT_NEAR(step.actionsShown(), 1, 0.01);
    // The real notch opened on Home and closes 1.6 s later.
    EXPECT_EQ(homes, 1);
    EXPECT_EQ(opens, std::vector<bool>({true}));
    tick(0.7);
    EXPECT_EQ(opens, std::vector<bool>({true, false}));
    EXPECT_TRUE(step.pressDefault());
    EXPECT_EQ(nexts, 1);
    EXPECT_TRUE(step.card()->replayButton()->isVisible());

    // Back to the step: no replay, Get started at once, no second demo.
    WelcomeStep again(context);
    again.show();
    EXPECT_TRUE(again.actions());
    EXPECT_NEAR(again.actionsShown(), 1, 1e-9);
    EXPECT_EQ(homes, 1);
}

TEST_F(WelcomeFilmIntegration, PinnedOrAlreadyOpenNotchIsLeftAlone) {
    placeFilm("welcome.webm");
    notchOpen = true;
    WelcomeStep step(context);
    step.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return step.film()->ended(); }, 30000));
    tick(2);
    EXPECT_TRUE(opens.empty());
    EXPECT_EQ(homes, 0);
    EXPECT_TRUE(WelcomeStep::demoShown());
}

TEST_F(WelcomeFilmIntegration, ADamagedFilmFallsBackToTheDrawnWelcome) {
    placeFilm("corrupt.webm");
    WelcomeStep step(context);
    step.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !step.filmForm(); }, 5000));
    ASSERT_NE(step.art(), nullptr);
    EXPECT_TRUE(step.pressDefault());
    EXPECT_EQ(nexts, 1);
}

TEST_F(WelcomeFilmIntegration, FilmObjectEndsOnceSkipsAndMutes) {
    WelcomeFilm missing(std::nullopt, nullptr);
    EXPECT_FALSE(missing.hasPlayer());
    EXPECT_TRUE(missing.ended());
    missing.skipToEnd(true);
    EXPECT_FALSE(missing.muted());

    WelcomeFilm film(QStringLiteral(QUORVEL_SOURCE_DIR "/tests/fixtures/first-run/welcome.webm"), nullptr);
    int ends = 0;
    film.onEnd = [&] { ++ends; };
    film.skipToEnd(true);
    EXPECT_TRUE(film.muted());
    EXPECT_TRUE(film.ended());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !film.picture().isNull(); }, 30000));
    EXPECT_EQ(ends, 0); // skipping is not an end
    film.playFromStart();
    EXPECT_FALSE(film.ended());
    ASSERT_TRUE(QTest::qWaitFor([&] { return film.ended(); }, 30000));
    EXPECT_EQ(ends, 1);
    // Sound button: label and symbol follow the muted flag.
    WelcomeFilmCard card(film, [] {}, 18);
    EXPECT_EQ(card.soundButton()->accessibleName(), QStringLiteral("Turn sound on"));
    QTest::mouseClick(card.soundButton(), Qt::LeftButton);
    EXPECT_FALSE(film.muted());
    EXPECT_EQ(card.soundButton()->accessibleName(), QStringLiteral("Turn sound off"));
}

// MARK: your computer

TEST_F(SetupStepsTest, ComputerStepShowsTheFloatingNotchAndWritesTheOpenMode) {
    YourComputerStep step(*settings, false);
    step.show();
    EXPECT_EQ(step.badge()->text(), QStringLiteral("Detected: no notch, floating notch drawn"));
    EXPECT_TRUE(step.header()->subtitle()->text().contains(QStringLiteral("floating notch")));
    EXPECT_TRUE(step.card(OpenMode::hover)->selected());
    QTest::mouseClick(step.card(OpenMode::click), Qt::LeftButton);
    EXPECT_EQ(defaults->stringValue(QStringLiteral("openMode")), QStringLiteral("click"));
    EXPECT_TRUE(step.card(OpenMode::click)->selected());
    EXPECT_FALSE(step.card(OpenMode::hover)->selected());
    EXPECT_EQ(step.art()->mode(), OpenMode::click);
    QTest::mouseClick(step.card(OpenMode::hover), Qt::LeftButton);
    EXPECT_EQ(defaults->stringValue(QStringLiteral("openMode")), QStringLiteral("hover"));
    EXPECT_EQ(OpenModeCard::title(OpenMode::click) + ": " + OpenModeCard::detail(OpenMode::click),
              step.card(OpenMode::click)->accessibleName());
}

// MARK: agents

TEST(AgentRowText, ExactLinesWithTheExecutable) {
    EXPECT_EQ(AgentRow::exact(AIProvider::codex, QStringLiteral("/usr/bin/quorvel")),
              QStringLiteral(R"(notify = ["/usr/bin/quorvel", "--agent-event", "codex", "done"])"));
    const QString claude = AgentRow::exact(AIProvider::claude, QStringLiteral("/opt/q"));
    const QStringList lines = claude.split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral(R"("hooks": {)"));
    EXPECT_EQ(lines[2], QStringLiteral(R"(    "command": "\"/opt/q\" --agent-event claude done" }] }],)"));
    EXPECT_EQ(lines[3], QStringLiteral("  \"Notification\": [{ \u2026 \"--agent-event claude needs\" }]"));
    EXPECT_EQ(lines[4], QStringLiteral("}"));
}

TEST_F(SetupStepsTest, AgentsStepMirrorsTheHooksAndShowsTheCentresError) {
    hooks->claude = true;
    AgentsStep step(hooks.get());
    step.show();
    EXPECT_GE(hooks->refreshes, 1); // read again on arrival
    EXPECT_TRUE(step.row(AIProvider::claude)->on());
    EXPECT_FALSE(step.row(AIProvider::codex)->on());
    EXPECT_EQ(step.row(AIProvider::codex)->toggle()->tint(), QColor(10, 132, 255));
    EXPECT_EQ(step.row(AIProvider::claude)->toggle()->tint(), QColor(217, 119, 87));
    EXPECT_FALSE(step.showsError());
    // The stored centre refuses: the switch stays where the file is.
    QTest::mouseClick(step.row(AIProvider::codex)->toggle(), Qt::LeftButton);
    EXPECT_FALSE(step.row(AIProvider::codex)->on());
    EXPECT_TRUE(step.showsError());
    EXPECT_EQ(step.footerText()->text(), *hooks->lastError());
}

// MARK: permissions

TEST(PermissionsStatus, CalendarRowFromBothAccessStates) {
    using S = PermissionStatus;
    struct Case {
        Access calendar, reminders;
        S status;
    } const cases[] = {
        {Access::granted, Access::granted, S::granted},     {Access::granted, Access::notAsked, S::partly},
        {Access::granted, Access::denied, S::denied},       {Access::notAsked, Access::granted, S::partly},
        {Access::notAsked, Access::notAsked, S::notYet},    {Access::notAsked, Access::denied, S::notYet},
        {Access::denied, Access::granted, S::denied},       {Access::denied, Access::notAsked, S::notYet},
        {Access::denied, Access::denied, S::denied},        {Access::unavailable, Access::unavailable, S::unavailable},
        {Access::granted, Access::unavailable, S::unavailable},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PermissionsStep::calendarStatus(c.calendar, c.reminders), c.status)
            << int(c.calendar) << "/" << int(c.reminders);
}

class FakeCamera : public CameraBackend {
public:
    std::vector<CameraDevice> list;
    Access state = Access::notDetermined;
    int requests = 0;
    std::vector<CameraDevice> devices() const override { return list; }
    Access access(const CameraDevice&) const override { return state; }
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
    FakeCamera* cam = camera.get();
    cam->list.push_back({"video0", "Camera", true, true});
    PermissionsStep step(&store, std::move(camera));
    step.show();
    EXPECT_EQ(step.calendars()->status(), PermissionStatus::notYet);
    EXPECT_EQ(step.camera()->status(), PermissionStatus::notYet);
    EXPECT_EQ(step.players()->status(), PermissionStatus::notNeeded);
    EXPECT_EQ(step.players()->button(), nullptr);
    ASSERT_NE(step.calendars()->button(), nullptr);
    QTest::mouseClick(step.calendars()->button(), Qt::LeftButton);
    store.waitForIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(store.calendarAccess(), Access::granted);
    EXPECT_EQ(store.remindersAccess(), Access::granted);
    EXPECT_FALSE(step.askRemindersNext());
    EXPECT_EQ(step.calendars()->status(), PermissionStatus::granted);
    EXPECT_EQ(step.calendars()->statusText(), QStringLiteral("Allowed"));
    QTest::mouseClick(step.camera()->button(), Qt::LeftButton);
    EXPECT_EQ(cam->requests, 1);
    EXPECT_EQ(step.camera()->status(), PermissionStatus::granted);
}

TEST_F(SetupStepsTest, CalendarsReadUnavailableWithoutACalendarServiceAndNoCameraWithoutDevices) {
    auto service = std::make_shared<FakeCalendarService>();
    service->up = false;
    PortedEventStore store(service, *defaults);
    PermissionsStep step(&store, std::make_unique<FakeCamera>());
    step.show();
    QTest::mouseClick(step.calendars()->button(), Qt::LeftButton);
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
    PermissionsStep other(nullptr, std::move(denied));
    EXPECT_EQ(other.camera()->status(), PermissionStatus::denied);
    EXPECT_EQ(other.calendars()->status(), PermissionStatus::unavailable);
}

TEST_F(SetupStepsTest, FlowOffersTheNewStepsInOrderAndNeverTheAssistantsPage) {
    installSetupSteps();
    EXPECT_TRUE(OnboardingStepViews::has(QuorvelKit::OnboardingStep::halvo));
    const auto shown = OnboardingStepViews::shown();
    using QuorvelKit::OnboardingStep;
    EXPECT_EQ(shown, (std::vector<OnboardingStep>{OnboardingStep::welcome, OnboardingStep::mac, OnboardingStep::look,
                                                  OnboardingStep::tools, OnboardingStep::agents,
                                                  OnboardingStep::permissions, OnboardingStep::done}));
}

// MARK: halvo

TEST_F(SetupStepsTest, HalvoPageTextsSpokenAnswersSwitchAndMicrophone) {
    VoiceSettings voice(*defaults);
    bool microphone = false;
    HalvoStep step(voice, [&] { return microphone; });
    step.show();
    EXPECT_EQ(step.header()->subtitle()->text(),
              QStringLiteral("Hold Ctrl+Alt+Super+Space, or press and hold the notch, and ask. Let go to send. "
                             "Redud answers out loud."));
    QStringList chips;
    for (auto* label : step.findChildren<QLabel*>())
        if (label->text().startsWith(QChar(0x201C))) chips << label->text();
    EXPECT_EQ(chips, (QStringList{QStringLiteral("\u201CHow much did I make today?\u201D"),
                                  QStringLiteral("\u201CHow's my Claude limit?\u201D"),
                                  QStringLiteral("\u201CStart a 25 minute focus\u201D")}));
    // Never set: spoken answers are on; the switch stores false at once.
    EXPECT_TRUE(step.speakSwitch()->isChecked());
    QTest::mouseClick(step.speakSwitch(), Qt::LeftButton);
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
    tick(0.34);
    EXPECT_EQ(art.barHeights()[2], 4);
    tick(1.2);
    EXPECT_NEAR(art.barHeights()[2], 18, 1e-9);
    EXPECT_NEAR(art.barHeights()[0], 0.35 * 14 + 4, 1e-9);
    driver().setReduceMotion(true);
    HalvoNotchArt still;
    still.show();
    EXPECT_NEAR(still.barHeights()[1], 0.8 * 14 + 4, 1e-9);
}

} // namespace

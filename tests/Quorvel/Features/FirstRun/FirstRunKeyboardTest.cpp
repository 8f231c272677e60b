// The first-run window from the keyboard alone, step by step, through the
// window: Tab goes round the step, its bar and the window's close dot,
// reaching every control the pointer can use once (Shift+Tab the same way
// back); each wears the ring while the keyboard is on it; Space and Return
// do what a click does. The step dots are controls of their own, named for
// their steps. The keyboard never starts on the close dot.
#include "Quorvel/Design/Widgets/FocusVisible.h"
#include "Quorvel/Features/FirstRun/OnboardingKit.h"
#include "Quorvel/Features/FirstRun/SetupSteps.h"
#include "Quorvel/Features/FirstRun/WelcomeFilm.h"
#include "Quorvel/Features/FirstRun/WelcomeStep.h"
#include "Quorvel/Platform/Camera.h"
#include "SetupStepsFixture.h"
#include "tests/support/PixelDifference.h"
#include "tests/support/Tour.h"
#include "tests/support/WindowKeyboardWalk.h"

#include <QAbstractButton>
#include <QFile>
#include <QTest>

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

using namespace Quorvel;
using namespace Quorvel::Testing;
using QuorvelKit::OnboardingStep;
namespace Walk = QuorvelTest::WindowKeyboardWalk;
namespace UserInput = QuorvelTest::UserInput;

namespace {

// A computer with one camera nobody has asked about; asking is refused.
class QuietCamera : public CameraBackend {
public:
    std::vector<CameraDevice> devices() const override { return {CameraDevice{"cam0", "Camera"}}; }
    Access access(const CameraDevice&) const override { return Access::notDetermined; }
    void requestAccess(std::function<void(bool)> answer) override { answer(false); }
    bool attach(const CameraDevice&) override { return false; }
    bool hasInput() const override { return false; }
    bool isRunning() const override { return false; }
    void start() override {}
    void stop() override {}
    void setVideoSink(QVideoSink*) override {}
};

class FirstRunKeyboardTest : public SetupStepsTest {
protected:
    void SetUp() override {
        SetupStepsTest::SetUp();
        installSetupSteps();
        restart();
        initial = defaultsBytes();
    }

    QByteArray defaultsBytes() const {
        QFile f(dir.filePath("defaults.json"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The stores over the stored defaults, and the onboarding's services
    // over them with a quiet camera.
    void restart() {
        onboardingController.destroyWindow();
        open(dir.filePath("defaults.json"));
        FirstRunServices s;
        s.settings = settings.get();
        s.defaults = defaults.get();
        s.alerts = hooks.get();
        s.openHome = [this] { ++homeOpened; };
        s.flash = [this](const QString& text) { flashes << text; };
        s.version = version;
        s.camera = [] { return std::make_unique<QuietCamera>(); };
        onboardingController.setServices(s);
        WelcomeStep::resetProcessFlags();
    }

    // The onboarding window on step `index`, settled, with the keyboard.
    FirstRunWindow* openAt(int index) {
        onboardingController.show(index);
        FirstRunWindow* window = onboardingController.window();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        tick(3);
        UserInput::settleLayouts();
        return window;
    }

    // Everything a press can change, in words.
    std::string outcome() {
        tick(2);
        QStringList out;
        out << QString::fromUtf8(defaultsBytes());
        out << QStringLiteral("step %1").arg(onboardingController.model().step());
        out << QStringLiteral("home %1, flashes %2").arg(homeOpened).arg(flashes.join(QLatin1Char('|')));
        out << QStringLiteral("hooks %1 %2").arg(hooks->claude).arg(hooks->codex);
        QStringList windows; // in no set order
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) windows << shownTexts(*w);
        windows.sort();
        out << windows;
        if (QWidget* popup = QApplication::activePopupWidget())
            out << QStringLiteral("popup ") + shownTexts(*popup);
        return out.join(QLatin1Char('\n')).toStdString();
    }

    void reset() {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        onboardingController.destroyWindow();
        QApplication::processEvents();
        QFile f(dir.filePath("defaults.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(initial);
        f.close();
        homeOpened = 0;
        flashes.clear();
        restart();
    }

    QByteArray initial;
};

// Tab goes round `window` and comes back where it began: every control the
// pointer can use is one stop, met once, the close dot last; Shift+Tab
// makes the same round backwards; each stop wears the ring. The keyboard
// never starts on the close dot.
void walkRound(FirstRunWindow* window, const std::string& what) {
    EXPECT_NE(QApplication::focusWidget(), window->closeButton()) << what << ": the keyboard starts on Close";
    const QList<QWidget*> targets = Walk::pointerTargets(window);
    QStringList trail;
    const QList<QWidget*> forward = Walk::round(window, true, &trail);
    ASSERT_FALSE(forward.isEmpty()) << what << ": Tab never came back to where it began: "
                                    << trail.join(", ").toStdString();
    for (QWidget* target : targets)
        EXPECT_EQ(forward.count(target), 1) << what << ": " << Walk::nameOf(target);
    for (QWidget* stop : forward)
        EXPECT_TRUE(Keyboard::isPointerTarget(stop)) << what << ": Tab stops at " << Walk::nameOf(stop);
    EXPECT_EQ(forward.indexOf(window->closeButton()), forward.size() - 1)
        << what << ": Close is not the window's last stop";

    EXPECT_EQ(Walk::round(window, false), Walk::reversed(forward)) << what << ": Shift+Tab goes another way";

    // Round once more, each stop focused and then left.
    ASSERT_EQ(QApplication::focusWidget(), forward.front()) << what;
    for (QWidget* stop : forward) {
        ASSERT_EQ(QApplication::focusWidget(), stop) << what;
        const QImage focused = Walk::around(stop, 0);
        UserInput::key(window, Qt::Key_Tab);
        EXPECT_GT(QuorvelTest::largestChannelDifference(focused, Walk::around(stop, 0)), 40)
            << what << ": no ring on " << Walk::nameOf(stop);
    }
}

// Each onboarding step, and What's New.
TEST_F(FirstRunKeyboardTest, TabReachesEveryControlOnceAndEachWearsItsRing) {
    const auto steps = OnboardingStepViews::shown();
    ASSERT_EQ(steps.size(), 7u);
    for (int index = 0; index < int(steps.size()); ++index) {
        walkRound(openAt(index), std::string(QuorvelKit::OnboardingSteps::title(steps[std::size_t(index)])));
        onboardingController.destroyWindow();
    }
    whatsNew().present({QuorvelKit::ReleaseNotes::all().front()});
    ASSERT_TRUE(QTest::qWaitForWindowActive(whatsNew().window()));
    tick(3);
    walkRound(whatsNew().window(), "What's New");
}

// When the control with the keyboard goes away with its step (Get started,
// Continue on the step before the last, Back to the welcome), the keyboard
// goes to the step now shown, ringed: never on to the close dot, never
// lost.
TEST_F(FirstRunKeyboardTest, AControlThatGoesAwayLeavesTheKeyboardOnTheStep) {
    const int count = int(OnboardingStepViews::shown().size());
    struct Case {
        const char* what;
        int step;
        std::function<QWidget*()> control;
        int expectedStep;
    };
    const std::vector<Case> cases = {
        {"Get started", 0,
         [this] {
             return static_cast<QWidget*>(
                 static_cast<WelcomeStep*>(onboardingController.view()->stepView())->getStarted());
         },
         1},
        {"Continue before the last step", count - 2,
         [this] { return static_cast<QWidget*>(onboardingController.view()->continueButton()); }, count - 1},
        {"Back to the welcome", 1,
         [this] { return static_cast<QWidget*>(onboardingController.view()->backButton()); }, 0},
    };
    for (const Case& c : cases) {
        FirstRunWindow* window = openAt(c.step);
        QWidget* control = c.control();
        ASSERT_TRUE(control) << c.what;
        for (int i = 0; i < 40 && QApplication::focusWidget() != control; ++i)
            UserInput::key(window, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), control) << c.what;
        UserInput::key(window, Qt::Key_Space);
        tick(2);
        EXPECT_EQ(onboardingController.model().step(), c.expectedStep) << c.what;
        QWidget* now = QApplication::focusWidget();
        ASSERT_TRUE(now) << c.what << ": the keyboard was lost";
        EXPECT_NE(now, window->closeButton()) << c.what;
        EXPECT_TRUE(onboardingController.view()->stepView()->isAncestorOf(now))
            << c.what << ": the keyboard went to " << Walk::nameOf(now);
        EXPECT_TRUE(FocusVisible::ringShows(now)) << c.what;
        onboardingController.destroyWindow();
    }
}

// Each step dot is a control of its own, named for its step, and Space or
// Return on it goes to that step.
TEST_F(FirstRunKeyboardTest, EachStepDotIsNamedAndGoesToItsStep) {
    const auto steps = OnboardingStepViews::shown();
    FirstRunWindow* window = openAt(2);
    QList<QAbstractButton*> dots = onboardingController.view()->dots()->findChildren<QAbstractButton*>();
    ASSERT_EQ(dots.size(), qsizetype(steps.size()));
    std::sort(dots.begin(), dots.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    for (int i = 0; i < int(steps.size()); ++i)
        EXPECT_EQ(dots[i]->accessibleName().toStdString(), QuorvelKit::OnboardingSteps::dotLabel(i, steps));
    for (const auto& [dot, key] : {std::pair{4, Qt::Key_Space}, std::pair{1, Qt::Key_Return}}) {
        for (int i = 0; i < 40 && QApplication::focusWidget() != dots[dot]; ++i)
            UserInput::key(window, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), dots[dot]);
        UserInput::key(window, key);
        tick(2);
        EXPECT_EQ(onboardingController.model().step(), dot);
    }
}

// A Space or a Return on a control does what a click on it does: the same
// stored settings, step, words on screen and hand-overs to the notch.
TEST_F(FirstRunKeyboardTest, SpaceAndReturnDoWhatAClickDoes) {
    const int count = int(OnboardingStepViews::shown().size());
    for (int index = 0; index < count; ++index) {
        const qsizetype targets = Walk::pointerTargets(openAt(index)).size();
        reset();
        for (qsizetype i = 0; i < targets; ++i) {
            QWidget* target = Walk::pointerTargets(openAt(index)).value(i);
            ASSERT_TRUE(target) << index << " " << i;
            const std::string name = Walk::nameOf(target);
            UserInput::click(target);
            const std::string clicked = outcome();
            reset();
            for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
                QWidget* again = Walk::pointerTargets(openAt(index)).value(i);
                ASSERT_EQ(Walk::nameOf(again), name);
                again->setFocus(Qt::TabFocusReason);
                FocusVisible::setOn(true); // the keyboard is in use
                UserInput::key(again, key);
                EXPECT_EQ(outcome(), clicked)
                    << "step " << index << ": " << (key == Qt::Key_Space ? "Space" : "Return") << " on "
                    << name;
                reset();
            }
        }
    }
}

// Opened by the pointer, the window holds the keyboard itself: Return
// presses Continue, as before; the first Space shows where the keyboard
// goes (the step's first control, ringed) and presses nothing, least of
// all the close dot.
TEST_F(FirstRunKeyboardTest, OpenedByThePointerReturnContinuesAndSpaceOnlyShowsTheKeyboard) {
    FirstRunWindow* window = openAt(1);
    EXPECT_EQ(QApplication::focusWidget(), window);
    QWidget* first = Keyboard::controlsOf(onboardingController.view()->stepView()).value(0);
    ASSERT_TRUE(first);
    EXPECT_NE(first, window->closeButton());
    const QImage plain = Walk::around(first, 0);
    UserInput::key(window, Qt::Key_Space);
    tick(1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(onboardingController.model().step(), 1);
    EXPECT_EQ(QString::fromUtf8(defaultsBytes()), QString::fromUtf8(initial))
        << "the Space pressed something";
    EXPECT_EQ(QApplication::focusWidget(), first);
    EXPECT_GT(QuorvelTest::largestChannelDifference(plain, Walk::around(first, 0)), 40) << "no ring came";

    reset();
    FocusVisible::setOn(false); // back on the pointer, which opens the window again
    window = openAt(1);
    UserInput::key(window, Qt::Key_Return);
    tick(1);
    EXPECT_EQ(onboardingController.model().step(), 2);
}

// What a screen reader meets on each step: every widget of ours that draws
// itself (one with no widgets inside: a drawing, a tile, a dot) is named.
TEST_F(FirstRunKeyboardTest, EverythingDrawnOnAStepIsNamed) {
    const auto ours = [](const QWidget* w) {
        int status = 0;
        char* name = abi::__cxa_demangle(typeid(*w).name(), nullptr, nullptr, &status);
        const bool quorvel = name && std::string(name).starts_with("Quorvel::");
        std::free(name);
        return quorvel;
    };
    const int count = int(OnboardingStepViews::shown().size());
    for (int index = 0; index < count; ++index) {
        FirstRunWindow* window = openAt(index);
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisible() || !ours(w)) continue;
            if (!w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty()) continue;
            EXPECT_FALSE(w->accessibleName().isEmpty())
                << "step " << index << ": a " << typeid(*w).name() << " at " << w->x() << "," << w->y();
        }
        onboardingController.destroyWindow();
    }
}

} // namespace

// The settings window from the keyboard alone, page by page, through the
// window: Tab goes round the sidebar and the page, reaching every control
// the pointer can use once (and Shift+Tab the same way back); each wears a
// ring while the keyboard is on it; Space and Return do what a click does;
// no scroll area or container stops the keyboard; a pointer press hides
// the ring.
#include "Quorvel/Design/Widgets/FocusVisible.h"
#include "Quorvel/Features/SettingsWindow/SettingsPage.h"
#include "Quorvel/Features/SettingsWindow/SettingsPanes.h"
#include "Quorvel/Features/SettingsWindow/SettingsSidebar.h"
#include "Quorvel/Features/SettingsWindow/SettingsWindowController.h"
#include "Quorvel/Features/SettingsWindow/ToolsPane.h"
#include "Quorvel/Platform/Keyring.h"
#include "SettingsFixture.h"
#include "tests/support/FakeKeyring.h"
#include "tests/support/PixelDifference.h"
#include "tests/support/Tour.h"
#include "tests/support/WindowKeyboardWalk.h"

#include <QAbstractSlider>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Quorvel;
using namespace Quorvel::Testing;
using QuorvelKit::SettingsTab;
namespace Walk = QuorvelTest::WindowKeyboardWalk;
namespace UserInput = QuorvelTest::UserInput;

namespace {

// Where every scroll area of a window stands, to put it back.
class Scrolls {
public:
    explicit Scrolls(const QWidget* window) {
        for (QScrollBar* bar : window->findChildren<QScrollBar*>())
            at_.push_back({bar, bar->value()});
    }
    void restore() const {
        for (const auto& [bar, value] : at_)
            if (bar) bar->setValue(value);
        QApplication::processEvents();
    }

private:
    std::vector<std::pair<QPointer<QScrollBar>, int>> at_;
};

// The pages as the sidebar lists them (Halvo shows General's page).
std::vector<SettingsTab> pages() {
    std::vector<SettingsTab> out;
    for (SettingsTab tab : QuorvelKit::kSettingsTabs)
        if (tab != SettingsTab::halvo) out.push_back(tab);
    return out;
}

std::string pageName(SettingsTab tab) {
    return std::string(QuorvelKit::raw(tab));
}

// A stop that is neither a control nor text with links: a container.
bool isContainer(const QWidget* w) {
    if (qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QLineEdit*>(w)) return true;
    if (Keyboard::isPointerTarget(w) || qobject_cast<const QLabel*>(w)) return false;
    // A dock row is moved by keys of its own (Alt+Up, Alt+Down).
    return !w->inherits("Quorvel::SettingsToolOrderRow");
}

class SettingsKeyboardTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        keyring = std::make_shared<QuorvelTest::FakeKeyring>();
        Keyring::install(keyring);
        SettingsAppearance::shared().setDark(false);
        initial = defaultsBytes();
    }
    void TearDown() override {
        closeWindow();
        Keyring::install(nullptr);
        SettingsFixture::TearDown();
    }

    // The controller keeps its window for the run; a test drops both.
    void closeWindow() {
        if (controller) controller->destroyWindow();
        controller.reset();
    }

    QByteArray defaultsBytes() const {
        QFile f(defaultsPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The services, with every hand-over to the rest of the application
    // written down.
    SettingsServices loggedServices() {
        auto s = services();
        s.defaults = defaults.get();
        s.showOnboarding = [this](int step) { calls << QStringLiteral("onboarding %1").arg(step); };
        s.showWhatsNew = [this] { calls << QStringLiteral("whats new"); };
        s.openNotch = [this] { calls << QStringLiteral("open notch"); };
        s.openUrl = [this](const QUrl& url) { calls << QStringLiteral("open ") + url.toString(); };
        googleSignIn.openUrl = [this](const QUrl& url) {
            calls << QStringLiteral("sign in ") + url.toString();
        };
        return s;
    }

    // The settings window as the application shows it, on `tab`, with the
    // keyboard.
    QWidget* openWindow(SettingsTab tab) {
        closeWindow();
        controller = std::make_unique<SettingsWindowController>(loggedServices());
        controller->show(tab);
        QWidget* window = controller->window();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        UserInput::settleLayouts();
        QApplication::processEvents();
        return window;
    }

    // Everything a press can change, in words: the stored settings, the
    // page and search, what the window and any other window (a question)
    // tell the user, a list that popped up, and what was handed on.
    std::string outcome() {
        QApplication::processEvents();
        QStringList out;
        out << QString::fromUtf8(defaultsBytes());
        out << QString::fromUtf8(QuorvelKit::raw(controller->router().tab()))
            << controller->router().search();
        QStringList windows; // in no set order
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) windows << shownTexts(*w);
        windows.sort();
        out << windows;
        if (QWidget* popup = QApplication::activePopupWidget())
            out << QStringLiteral("popup ") + QString::fromLatin1(popup->metaObject()->className());
        out << calls;
        return out.join(QLatin1Char('\n')).toStdString();
    }

    // Closes what a press opened, and starts the next press from the same
    // stored settings.
    void reset() {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w)) box->reject();
        closeWindow();
        QApplication::processEvents();
        QFile f(defaultsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(initial);
        f.close();
        QDir(dir.filePath("autostart")).removeRecursively(); // Open at login's entry
        open();
        calls.clear();
    }

    std::shared_ptr<QuorvelTest::FakeKeyring> keyring;
    std::unique_ptr<SettingsWindowController> controller;
    QByteArray initial;
    QStringList calls;
};

// Page by page, Tab goes round the window and comes back where it began:
// every control the pointer can use on the page and in the sidebar is one
// stop, met once; no scroll area or container is a stop; Shift+Tab makes
// the same round backwards. Each stop wears a ring: the window's picture
// around it differs from the same place once the keyboard has moved on.
TEST_F(SettingsKeyboardTest, TabReachesEveryControlOnceAndEachWearsItsRing) {
    for (SettingsTab tab : pages()) {
        QWidget* window = openWindow(tab);
        const std::string page = pageName(tab);
        const QList<QWidget*> targets = Walk::pointerTargets(window);
        ASSERT_FALSE(targets.isEmpty()) << page;

        QStringList trail;
        const QList<QWidget*> forward = Walk::round(window, true, &trail);
        ASSERT_FALSE(forward.isEmpty())
            << page << ": Tab never came back to where it began: " << trail.join(", ").toStdString();
        for (QWidget* target : targets)
            EXPECT_EQ(forward.count(target), 1) << page << ": " << Walk::nameOf(target);
        for (QWidget* stop : forward)
            EXPECT_FALSE(isContainer(stop)) << page << ": Tab stops at " << Walk::nameOf(stop);

        EXPECT_EQ(Walk::round(window, false), Walk::reversed(forward))
            << page << ": Shift+Tab goes another way";

        // Round once more, each stop focused and then left.
        ASSERT_EQ(QApplication::focusWidget(), forward.front()) << page;
        for (qsizetype i = 0; i < forward.size(); ++i) {
            QWidget* stop = forward[i];
            ASSERT_EQ(QApplication::focusWidget(), stop) << page;
            const QImage focused = Walk::around(stop, 0);
            const Scrolls scrolls(window);
            UserInput::key(window, Qt::Key_Tab);
            const Scrolls after(window);
            scrolls.restore();
            EXPECT_GT(QuorvelTest::largestChannelDifference(focused, Walk::around(stop, 0)), 40)
                << page << ": no ring on " << Walk::nameOf(stop);
            after.restore();
        }
    }
}

// A Space or a Return on a control does what a click on it does: the same
// stored settings, page, words on screen and hand-overs afterwards (a
// question that asks before anything is lost asks either way). A list of
// choices (the open mode, a slider) moves by arrows instead and a field
// takes typing; those are left out.
TEST_F(SettingsKeyboardTest, SpaceAndReturnDoWhatAClickDoes) {
    const auto pressable = [](const QWidget* w) {
        return !qobject_cast<const QLineEdit*>(w) && !qobject_cast<const QAbstractSlider*>(w) &&
               !w->inherits("Quorvel::SettingsSegmented");
    };
    for (SettingsTab tab : pages()) {
        const std::string page = pageName(tab);
        qsizetype count = Walk::pointerTargets(openWindow(tab)).size();
        reset();
        for (qsizetype i = 0; i < count; ++i) {
            QWidget* target = Walk::pointerTargets(openWindow(tab)).value(i);
            ASSERT_TRUE(target) << page << " " << i;
            if (!pressable(target)) {
                reset();
                continue;
            }
            const std::string name = Walk::nameOf(target);
            scrollTo(target);
            UserInput::click(target);
            const std::string clicked = outcome();
            reset();
            for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
                QWidget* again = Walk::pointerTargets(openWindow(tab)).value(i);
                ASSERT_EQ(Walk::nameOf(again), name) << page;
                again->setFocus(Qt::TabFocusReason);
                FocusVisible::setOn(true); // the keyboard is in use
                UserInput::key(again, key);
                EXPECT_EQ(outcome(), clicked)
                    << page << ": " << (key == Qt::Key_Space ? "Space" : "Return") << " on " << name;
                reset();
            }
        }
    }
}

// The ring shows only while the keyboard is in use: a pointer press
// anywhere hides it, and the next Space only brings it back, pressing
// nothing; the Space after that presses.
TEST_F(SettingsKeyboardTest, APointerPressHidesTheRingAndTheNextSpaceOnlyShowsIt) {
    QWidget* window = openWindow(SettingsTab::general);
    auto* general = static_cast<GeneralPane*>(controller->view()->page());
    SettingsSwitch* login = general->loginSwitch();
    const QImage resting = Walk::around(login);
    for (int i = 0; i < 40 && QApplication::focusWidget() != login; ++i)
        UserInput::key(window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), login);
    const QImage ringed = Walk::around(login);
    EXPECT_GT(QuorvelTest::largestChannelDifference(ringed, resting), 40);

    // A press on the page's hero: nothing there takes the keyboard.
    UserInput::clickAt(window, general->hero()->mapTo(window, general->hero()->rect().center()));
    EXPECT_EQ(QApplication::focusWidget(), login) << "the keyboard stays where it was";
    EXPECT_EQ(QuorvelTest::largestChannelDifference(Walk::around(login), resting), 0) << "the ring stayed";

    UserInput::key(window, Qt::Key_Space);
    EXPECT_FALSE(settings->launchAtLogin()) << "a Space on a control the user cannot see pressed it";
    EXPECT_GT(QuorvelTest::largestChannelDifference(Walk::around(login), resting), 40);
    UserInput::key(window, Qt::Key_Space);
    EXPECT_TRUE(settings->launchAtLogin());
}

// Neither the sidebar's list nor the page's scroll view takes the keyboard,
// by Tab or by a press on its empty space; a control the keyboard reaches
// below the fold is scrolled into view.
TEST_F(SettingsKeyboardTest, ScrollAreasTakeNoKeyboardAndFocusScrollsIntoView) {
    QWidget* window = openWindow(SettingsTab::tools);
    for (auto* area : window->findChildren<QAbstractScrollArea*>())
        EXPECT_EQ(area->focusPolicy() & Qt::ClickFocus, 0) << Walk::nameOf(area);
    auto* tools = static_cast<ToolsPane*>(controller->view()->page());
    UserInput::clickAt(window, tools->mapTo(window, QPoint(tools->width() / 2, tools->height() - 4)));
    EXPECT_FALSE(qobject_cast<QAbstractScrollArea*>(QApplication::focusWidget()));

    QWidget* last = tools->askModelField();
    for (int i = 0; i < 120 && QApplication::focusWidget() != last; ++i)
        UserInput::key(window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), last);
    const QRect shown = tools->viewport()->rect();
    const QRect at(last->mapTo(tools->viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(shown.contains(at)) << "the field with the keyboard is out of sight";
}

// The sidebar is a list of choices: Down from the search field enters it,
// Up and Down walk it, Space or Return shows the page; a page that comes
// in leaves the keyboard in the sidebar, never in a field.
TEST_F(SettingsKeyboardTest, ArrowsWalkTheSidebarAndItsPagesKeepTheKeyboardThere) {
    QWidget* window = openWindow(SettingsTab::general);
    SettingsSidebar* sidebar = controller->view()->sidebar();
    sidebar->searchField()->setFocus(Qt::TabFocusReason);
    const QList<SettingsSidebarItem*> items = sidebar->visibleItems();
    ASSERT_GE(items.size(), 3);
    UserInput::key(window, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), items[0]);
    UserInput::key(window, Qt::Key_Down);
    UserInput::key(window, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), items[2]);
    UserInput::key(window, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), items[1]);
    UserInput::key(window, Qt::Key_Return);
    EXPECT_EQ(controller->router().tab(), items[1]->tab());
    EXPECT_EQ(QApplication::focusWidget(), items[1]);

    // From inside a page, another page by its shortcut: the keyboard goes
    // to that page's row, not into whatever the new page holds.
    UserInput::key(window, Qt::Key_Tab);
    for (int i = 0; i < 30 && !controller->view()->page()->isAncestorOf(QApplication::focusWidget()); ++i)
        UserInput::key(window, Qt::Key_Tab);
    ASSERT_TRUE(controller->view()->page()->isAncestorOf(QApplication::focusWidget()));
    UserInput::key(window, Qt::Key_4, Qt::ControlModifier);
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    auto* row = qobject_cast<SettingsSidebarItem*>(QApplication::focusWidget());
    ASSERT_TRUE(row) << Walk::nameOf(QApplication::focusWidget());
    EXPECT_EQ(row->tab(), controller->router().tab());
}


// The window comes up with the keyboard on its page's row in the list of
// pages, never in the search field: a key typed at once searches nothing.
// Ctrl+F puts the cursor in the search; a window shown again starts on its
// new page's row.
TEST_F(SettingsKeyboardTest, TheWindowOpensOnItsPageNotInTheSearch) {
    for (SettingsTab tab : {SettingsTab::general, SettingsTab::agents}) {
        QWidget* window = openWindow(tab);
        SettingsSidebar* sidebar = controller->view()->sidebar();
        auto* row = qobject_cast<SettingsSidebarItem*>(QApplication::focusWidget());
        ASSERT_TRUE(row) << pageName(tab) << ": the keyboard starts on " << Walk::nameOf(QApplication::focusWidget());
        EXPECT_EQ(row->tab(), tab);
        UserInput::type(window, QStringLiteral("a"));
        EXPECT_EQ(controller->router().search(), QString()) << pageName(tab) << ": a typed key searched";

        UserInput::key(window, Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), sidebar->searchField()) << "Ctrl+F";

        // Hidden with the cursor in the search, and shown again on another
        // page: the keyboard the window gives out when it is active again
        // (the offscreen screen does not always hand a shown-again window
        // the activation, which is the window system's part).
        window->hide();
        QApplication::processEvents();
        controller->show(SettingsTab::about);
        QApplication::processEvents();
        row = qobject_cast<SettingsSidebarItem*>(window->focusWidget());
        ASSERT_TRUE(row) << "shown again, the keyboard is on " << Walk::nameOf(window->focusWidget());
        EXPECT_EQ(row->tab(), SettingsTab::about);
    }
}

} // namespace

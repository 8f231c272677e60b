/*
 * Drives the settings window through its router and checks what the sidebar and the shown page
 * make of it. A tab or search set on the router, by a test, a click or a typed key, reaches the
 * view, which swaps the page and narrows the list; a search that hides the current page moves the
 * router in turn. The animation tests replace the shared driver's frame source, so time moves just
 * when they say, and must put another in place before they end. The controller tests cover the
 * window around the view: its reuse, its placement and scrolling to a named section.
 */
#include "Quorvel/Features/SettingsWindow/SettingsPanes.h"
#include "Quorvel/Features/SettingsWindow/SettingsSidebar.h"
#include "Quorvel/Features/SettingsWindow/SettingsWindowController.h"
#include "Quorvel/Features/SettingsWindow/ToolsPane.h"
#include "SettingsFixture.h"
#include "tests/support/TestAppSettings.h"

#include <QApplication>
#include <QTest>
#include <QScrollBar>
#include <QToolButton>

using namespace Quorvel;
using namespace Quorvel::Testing;
using QuorvelKit::SettingsTab;

namespace {
// Gives the pages in the order of their rows, so comparisons check the order of the list as well
// as its content.
std::vector<SettingsTab> listed(SettingsSidebar* sidebar) {
    std::vector<SettingsTab> out;
    for (auto* i : sidebar->visibleItems())
        out.push_back(i->tab());
    return out;
}
QStringList shownSections(QWidget* page) {
    QStringList out;
    for (auto* s : page->findChildren<SettingsSection*>())
        if (!s->isHidden()) out << (s->title().isEmpty() ? QStringLiteral("(untitled)") : s->title());
    return out;
}
// Looks at the highlight alone, whether or not the row's section is hidden.
QStringList highlightedRows(QWidget* page) {
    QStringList out;
    for (auto* r : page->findChildren<SettingsRow*>())
        if (r->highlighted()) out << r->title();
    return out;
}
} // namespace

class SettingsViewTest : public SettingsFixture {
protected:
    // Belongs to the fixture, so it outlives the views, which are locals of the test bodies and
    // hold on to it.
    SettingsRouter router;
};

// Forward means later in the page order: general to tools is forward, about to general is not. Six
// calls give five changes, since asking for the page already shown emits nothing.
TEST_F(SettingsViewTest, RouterDirectionFollowsThePageOrderAndHalvoIsNeverShown) {
    SettingsView view(router, services());
    std::vector<std::pair<SettingsTab, bool>> changes;
    QObject::connect(&router, &SettingsRouter::tabChanged,
                     [&](SettingsTab t, bool forward) { changes.emplace_back(t, forward); });
    router.setTab(SettingsTab::tools);
    EXPECT_EQ(view.page()->tab(), SettingsTab::tools);
    router.setTab(SettingsTab::about);
    router.setTab(SettingsTab::general);
    router.setTab(SettingsTab::general); // same page: no change
    router.setTab(SettingsTab::notch);
    // The request for Halvo is turned into General before the signal goes out, so listeners get
    // General and the direction is worked out from there: notch to general is backward.
    router.setTab(SettingsTab::halvo);
    EXPECT_EQ(view.page()->tab(), SettingsTab::general);
    EXPECT_FALSE(router.forward());
    using P = std::pair<SettingsTab, bool>;
    EXPECT_EQ(changes, (std::vector<P>{{SettingsTab::tools, true},
                                       {SettingsTab::about, true},
                                       {SettingsTab::general, false},
                                       {SettingsTab::notch, true},
                                       {SettingsTab::general, false}}));
}

// The list has seven rows for eight pages, Halvo being left out. The steps build on each other:
// the search for "Dock" leaves the router on Tools, and the later steps rely on it staying there.
TEST_F(SettingsViewTest, SidebarSearchNarrowsTheListAndMovesOffAHiddenPage) {
    SettingsView view(router, services());
    showOnScreen(view, {860, 640});
    auto* sidebar = view.sidebar();
    EXPECT_EQ(listed(sidebar).size(), 7u);
    EXPECT_FALSE(sidebar->identityRow()->isHidden());

    press(sidebar->searchField());
    QuorvelTest::UserInput::type(&view, "Dock");
    EXPECT_EQ(router.search(), "Dock");
    EXPECT_EQ(listed(sidebar), std::vector<SettingsTab>{SettingsTab::tools});
    EXPECT_EQ(router.tab(), SettingsTab::tools) << "General was hidden by the search";
    EXPECT_TRUE(sidebar->identityRow()->isHidden());

    // A word no page carries: only the note, the page stays.
    router.setSearch("  zebra ");
    EXPECT_TRUE(listed(sidebar).empty());
    // The note quotes the word without the spaces typed around it.
    EXPECT_EQ(sidebar->noResultsText(), QString::fromUtf8("No results for \u201Czebra\u201D"));
    EXPECT_EQ(router.tab(), SettingsTab::tools);

    // Spaces are no search, but the clear button shows.
    router.setSearch("   ");
    EXPECT_EQ(listed(sidebar).size(), 7u);
    EXPECT_FALSE(sidebar->identityRow()->isHidden());
    EXPECT_FALSE(sidebar->clearButton()->isHidden());
    press(sidebar->clearButton());
    EXPECT_EQ(router.search(), "");
    EXPECT_TRUE(sidebar->clearButton()->isHidden());

    // Escape in the field clears the search; the page stays.
    router.setSearch("revenue");
    // Tools is among the matches, so the router has no reason to move, unlike with "Dock", which
    // hid General.
    EXPECT_EQ(listed(sidebar),
              (std::vector<SettingsTab>{SettingsTab::notch, SettingsTab::tools, SettingsTab::revenue}));
    // The key goes to whichever widget has the focus, so the field must still have it after the
    // press on the clear button.
    ASSERT_TRUE(sidebar->searchField()->hasFocus());
    QuorvelTest::UserInput::key(&view, Qt::Key_Escape);
    EXPECT_EQ(router.search(), "");
    EXPECT_EQ(router.tab(), SettingsTab::tools);
}

// A digit stands for a place in the full page order, not for a row of the list: revenue is seventh
// and stays 7 although Halvo, the sixth, has no row. About is eighth, yet 9 selects it.
TEST_F(SettingsViewTest, DigitsSelectOnlyListedPages) {
    SettingsView view(router, services());
    showOnScreen(view, {860, 640});
    auto* sidebar = view.sidebar();
    sidebar->selectByDigit(7);
    EXPECT_EQ(router.tab(), SettingsTab::revenue);
    sidebar->selectByDigit(9);
    EXPECT_EQ(router.tab(), SettingsTab::about);
    sidebar->selectByDigit(6); // Halvo has no row
    EXPECT_EQ(router.tab(), SettingsTab::about);
    // About does not match "dock", so the search itself moves the router to Tools; the digit 7
    // then finds Revenue unlisted and leaves the page alone.
    router.setSearch("dock");
    sidebar->selectByDigit(7);
    EXPECT_EQ(router.tab(), SettingsTab::tools);
    // Clicking the selected row changes nothing.
    int changes = 0;
    QObject::connect(&router, &SettingsRouter::tabChanged, [&] { ++changes; });
    press(sidebar->visibleItems().front());
    EXPECT_EQ(changes, 0);
}

// Sections and rows are judged apart. A word can keep a section without marking a row, as "hotkey"
// does with Keyboard, while "shortcut" keeps all three sections and marks one row. Case and
// surrounding spaces do not matter, and a search of spaces alone acts like an empty one.
TEST_F(SettingsViewTest, SectionsHideAndRowsHighlightOnTheShownPage) {
    SettingsView view(router, services());
    struct Case {
        const char* query;
        QStringList sections;
        QStringList rows;
    };
    const std::vector<Case> cases{
        {"", {"Startup", "Keyboard", "(untitled)"}, {}},
        {"   ", {"Startup", "Keyboard", "(untitled)"}, {}},
        {"hotkey", {"Keyboard"}, {}},
        {"  SHORTCUT ", {"Startup", "Keyboard", "(untitled)"}, {"Global shortcut"}},
        {"tour", {"Startup"}, {}},
        {"reset", {"(untitled)"}, {"Reset All Settings…"}},
        {"LOGIN", {"Startup"}, {"Open at login"}},
        {"quietly", {}, {}}, // only a subtitle holds it
    };
    for (const auto& c : cases) {
        // The sidebar would move off General for some words; the page is
        // handed the search directly here.
        view.page()->applySearch({c.query, QuorvelKit::SettingsTabs::paneMatches(
                                               SettingsTab::general, c.query, currentSearchLocale())});
        EXPECT_EQ(shownSections(view.page()), c.sections) << c.query;
        EXPECT_EQ(highlightedRows(view.page()), c.rows) << c.query;
    }
}

// The slide is read from the page's y: one frame after the change it is off its place on the side
// it comes from, and it ends at 0.
TEST_F(SettingsViewTest, PageSlidesInTheDirectionOfTheChange) {
    AnimationDriver::shared().setReduceMotion(false);
    auto source = std::make_unique<ManualFrameSource>();
    // The driver takes ownership of the source, so this plain pointer is valid just until another
    // source is installed.
    auto* frames = source.get();
    AnimationDriver::shared().installFrameSource(std::move(source));
    {
        // The view lives in its own block so that it and its animations are gone before the frame
        // source is taken away below.
        SettingsView view(router, services());
        view.resize(860, 640);
        view.show();
        router.setTab(SettingsTab::tools);
        frames->advance(1.0 / 60);
        EXPECT_GT(view.page()->y(), 0) << "a later page rises from below";
        frames->run(2);
        EXPECT_EQ(view.page()->y(), 0);
        router.setTab(SettingsTab::general);
        frames->advance(1.0 / 60);
        EXPECT_LT(view.page()->y(), 0) << "an earlier page comes down from above";
        frames->run(5); // the page and its hero's entrance settle
        EXPECT_EQ(view.page()->y(), 0);
        // Once both animations have settled the driver must stop asking for frames; a spring that
        // never came to rest would show here.
        EXPECT_FALSE(AnimationDriver::shared().isTicking());
    }
    AnimationDriver::shared().installFrameSource(nullptr);
}

// The controller gets settings of its own and comes after them, so it is destroyed first. The
// search is set before the first show to prove that showing clears it.
TEST(SettingsWindowController, OneWindowShownAtThePageWithTheSearchCleared) {
    TestAppSettings own;
    SettingsServices services;
    services.settings = &own.settings;
    SettingsWindowController controller(services);
    AnimationDriver::shared().setReduceMotion(true);
    controller.router().setSearch("dock");
    controller.show(SettingsTab::tools);
    QWidget* window = controller.window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Quorvel Settings");
    EXPECT_EQ(window->minimumSize(), QSize(760, 540));
    EXPECT_EQ(window->size(), QSize(860, 640));
    EXPECT_EQ(controller.router().search(), "");
    EXPECT_EQ(controller.currentTab(), SettingsTab::tools);

    // An odd offset moves the window off the place it was given at first, so a window placed
    // afresh on the next show would not match.
    window->move(window->pos() + QPoint(13, 7));
    const QPoint placed = window->pos();
    window->close(); // hides; the next show brings the same window back where it was
    controller.show(SettingsTab::halvo);
    EXPECT_EQ(controller.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->pos(), placed);
    EXPECT_EQ(controller.currentTab(), SettingsTab::general);
    EXPECT_FALSE(controller.router().forward());
    controller.destroyWindow();
}

// Ask's "Open Settings" names the Tools page's Ask section: the window
// shows it, about twenty rows down the page, in view, whether the window is
// new, showed another page or showed the Tools page at its top; the
// keyboard is not moved into its fields.
TEST_F(SettingsViewTest, ASectionAskedForIsScrolledIntoView) {
    SettingsServices s = services();
    s.defaults = defaults.get();
    SettingsWindowController controller(s);
    // An ASSERT inside the lambda leaves the lambda and not the test, so the later cases still
    // run; the trace names the case that failed.
    const auto askInView = [&](const char* when) {
        SCOPED_TRACE(when);
        // Positions are valid just after the layouts have settled, so this comes before any
        // measuring.
        QuorvelTest::UserInput::settleLayouts();
        auto* page = controller.view()->page();
        ASSERT_TRUE(page);
        ASSERT_EQ(page->tab(), SettingsTab::tools);
        SettingsSection* ask = nullptr;
        for (auto* section : page->findChildren<SettingsSection*>())
            if (section->title() == "Ask") ask = section;
        ASSERT_TRUE(ask);
        // Mapped into the viewport's coordinates, where the scroll offset is already counted in;
        // the whole section must fit, not just its top edge.
        const QRect shown(ask->mapTo(page->viewport(), QPoint(0, 0)), ask->size());
        EXPECT_TRUE(page->viewport()->rect().contains(shown))
            << "the section lies at " << shown.y() << ".." << shown.bottom() << " of "
            << page->viewport()->height();
        EXPECT_GT(page->verticalScrollBar()->value(), 0);
        // The cast relies on the tab check above, which has already ended the lambda for any other
        // page.
        auto* tools = static_cast<ToolsPane*>(page);
        EXPECT_NE(QApplication::focusWidget(), tools->askServerField());
        EXPECT_NE(QApplication::focusWidget(), tools->askModelField());
    };
    controller.show(SettingsTab::tools, QStringLiteral("Ask"));
    askInView("a new window");
    controller.show(SettingsTab::general);
    controller.show(SettingsTab::tools, QStringLiteral("Ask"));
    askInView("from another page");
    // Tools is already the current page, so the next call changes no tab; the scroll has to happen
    // all the same.
    controller.view()->page()->verticalScrollBar()->setValue(0);
    controller.show(SettingsTab::tools, QStringLiteral("Ask"));
    askInView("from the top of the same page");
    // Without a section the page opens at its top, as before.
    controller.show(SettingsTab::general);
    controller.show(SettingsTab::tools);
    QuorvelTest::UserInput::settleLayouts();
    EXPECT_EQ(controller.view()->page()->verticalScrollBar()->value(), 0);
    controller.destroyWindow();
}

// The selected row's fill slides from the row selected before to the new
// one on the snap spring, then stands on it; under Reduce Motion it jumps.
TEST_F(SettingsViewTest, SelectionFillSlidesBetweenRowsAndJumpsUnderReduceMotion) {
    auto frames = std::make_unique<Quorvel::ManualFrameSource>();
    // Points into the source the driver is about to own, and is not used after the last line
    // replaces that source.
    Quorvel::ManualFrameSource* clock = frames.get();
    AnimationDriver::shared().setReduceMotion(false);
    AnimationDriver::shared().installFrameSource(std::move(frames));
    SettingsView view(router, services());
    view.resize(900, 640);
    view.show();
    QApplication::processEvents();
    auto* sidebar = view.sidebar();
    // Maps a row into the coordinates of its grandparent, the ones selectionRect() is compared in.
    // An unlisted page gives an empty rectangle.
    auto rowRect = [&](SettingsTab tab) {
        for (auto* item : sidebar->visibleItems())
            if (item->tab() == tab)
                return QRectF(item->mapTo(item->parentWidget()->parentWidget(), QPoint(0, 0)),
                              QSizeF(item->size()));
        return QRectF();
    };
    const QRectF general = rowRect(SettingsTab::general);
    EXPECT_EQ(sidebar->selectionRect(), general);

    const QRectF about = rowRect(SettingsTab::about);
    ASSERT_GT(about.top(), general.top());
    router.setTab(SettingsTab::about);
    EXPECT_TRUE(sidebar->selectionMoving());
    // No frame has run since the change, so the fill must still be exactly on the old row.
    EXPECT_EQ(sidebar->selectionRect(), general) << "it starts where the old selection stood";
    // A tenth of a second is enough to leave the first row and too little to reach the last.
    clock->run(0.1);
    const double between = sidebar->selectionRect().top();
    EXPECT_GT(between, general.top());
    EXPECT_LT(between, about.top());
    clock->run(2);
    EXPECT_FALSE(sidebar->selectionMoving());
    EXPECT_EQ(sidebar->selectionRect(), about);

    AnimationDriver::shared().setReduceMotion(true);
    router.setTab(SettingsTab::general);
    // No frame is run here: the jump has to be complete when setTab() returns.
    EXPECT_FALSE(sidebar->selectionMoving());
    EXPECT_EQ(sidebar->selectionRect(), general);
    AnimationDriver::shared().setReduceMotion(false);
    AnimationDriver::shared().installFrameSource(std::make_unique<Quorvel::ManualFrameSource>());
}

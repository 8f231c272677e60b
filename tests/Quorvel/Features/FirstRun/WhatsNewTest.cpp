/*
 * Checks which release notes the What's New window shows, when it appears and what it records. The
 * launch check stores the running version at once and opens the window only after a delay, so
 * these tests step the clock past it; a direct request opens the window without waiting and stores
 * nothing. Tests that need another running version set it and then reopen the settings store. The
 * last-seen version and the onboarding flag in that store decide what a launch shows.
 */
#include "FirstRunFixture.h"
#include "tests/support/PixelDifference.h"

#include "Quorvel/Features/SettingsWindow/SettingsWidgets.h"
#include "Quorvel/Shell/AppIcon.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTest>

using namespace Quorvel;
using namespace Quorvel::Testing;

namespace {

using WhatsNewTest = FirstRunFixture;

// Searches the whole tree below root, hidden labels included, and keeps duplicates, which the
// version-line count relies on.
QStringList texts(QWidget* root) {
    QStringList out;
    for (auto* label : root->findChildren<QLabel*>())
        if (!label->text().isEmpty()) out << label->text();
    return out;
}

// The newest note must stand first in the list, so raising the build's version fails here until a
// note for it is added at the front.
TEST_F(WhatsNewTest, TheBuildsVersionHasItsOwnNote) {
    EXPECT_EQ(std::string(QUORVEL_VERSION), QuorvelKit::ReleaseNotes::all().front().version);
}

TEST_F(WhatsNewTest, LaunchCheckRecordsTheVersionAndShowsDueNotesLater) {
    struct Case {
        std::optional<QString> lastSeen;
        bool onboarded;
        std::vector<std::string> shown; // empty: no window
    };
    // Expected notes run newest first and leave out the last seen one: 1.0.0 gives 1.0.2 then
    // 1.0.1, while an onboarded user with no stored version gets only the newest.
    const Case cases[] = {
        {std::nullopt, false, {}}, // first launch: the onboarding greets instead
        {QStringLiteral("1.0.2"), true, {}},
        {QStringLiteral("1.0.1"), true, {"1.0.2"}},
        {QStringLiteral("1.0.0"), true, {"1.0.2", "1.0.1"}},
        {std::nullopt, true, {"1.0.2"}},
    };
    for (const Case& c : cases) {
        // A window left by the previous case would defeat the checks that none exists.
        whatsNew().destroyWindow();
        // The previous case stored 1.0.2, and a case without a last-seen version only skips the
        // set below, so the key has to go first.
        defaults->remove("whatsNew.lastSeen");
        if (c.lastSeen) defaults->set("whatsNew.lastSeen", *c.lastSeen);
        defaults->set("didOnboard", c.onboarded);
        whatsNew().showIfNeeded();
        // Stored before the clock moves, and also when no window will follow.
        EXPECT_EQ(defaults->stringValue("whatsNew.lastSeen"), "1.0.2");
        // The two steps bracket the delay: nothing visible at 1.1 s, the window there by 1.3 s.
        clock->advance(1.1);
        EXPECT_FALSE(whatsNew().window() && whatsNew().window()->isVisible());
        clock->advance(0.2);
        if (c.shown.empty()) {
            EXPECT_FALSE(whatsNew().window()) << c.lastSeen.value_or("none").toStdString();
            continue;
        }
        ASSERT_TRUE(whatsNew().window());
        EXPECT_TRUE(whatsNew().window()->isVisible());
        std::vector<std::string> versions;
        for (const auto& note : whatsNew().view()->notes())
            versions.push_back(note.version);
        EXPECT_EQ(versions, c.shown);
        const QStringList shown = texts(whatsNew().view());
        EXPECT_TRUE(shown.contains("Version 1.0.2"));
        EXPECT_TRUE(shown.contains("October 2026"));
        // A per-note version line only when two or more notes show.
        EXPECT_EQ(shown.count("Version 1.0.2"), c.shown.size() >= 2 ? 2 : 1);
    }
}

TEST_F(WhatsNewTest, LatestShowsTheRunningVersionsNoteOrTheNewest) {
    version = "1.0.1";
    open(dir.filePath("defaults.json"));
    whatsNew().showLatest();
    ASSERT_TRUE(whatsNew().view());
    EXPECT_EQ(whatsNew().view()->notes().front().version, "1.0.1");
    FirstRunWindow* window = whatsNew().window();
    version = "1.0.3";
    open(dir.filePath("defaults.json"));
    // No note exists for 1.0.3, so the newest, 1.0.2, stands in.
    whatsNew().showLatest();
    EXPECT_EQ(whatsNew().window(), window) << "one window, its content replaced";
    EXPECT_EQ(whatsNew().view()->notes().front().version, "1.0.2");
    EXPECT_TRUE(texts(whatsNew().view()).contains("Version 1.0.2"));
    EXPECT_FALSE(defaults->contains("whatsNew.lastSeen")) << "the About page records nothing";
    // Return presses Continue, which closes the window and keeps it.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_FALSE(window->isVisible());
    whatsNew().showLatest();
    EXPECT_EQ(whatsNew().window(), window);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(WhatsNewTest, AppearsWithAnAnimationOrAtOnceUnderReduceMotion) {
    whatsNew().present(QuorvelKit::ReleaseNotes::all());
    EXPECT_EQ(whatsNew().view()->appear(), 0);
    frames_->run(2);
    EXPECT_NEAR(whatsNew().view()->appear(), 1, 1e-3);
    driver().setReduceMotion(true);
    // No frames run after this call, so the full value must come from presenting itself.
    whatsNew().present(QuorvelKit::ReleaseNotes::all());
    EXPECT_EQ(whatsNew().view()->appear(), 1);
}

// One icon everywhere: What's New's header and the settings window's mark
// draw the very picture the desktop gets as the window icon.
TEST_F(WhatsNewTest, HeaderIconAndSettingsMarkAreTheApplicationsIcon) {
    // The settings mark of box 100 is the icon at 122.
    QImage mark(122, 122, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until filled.
    mark.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is compared.
        QPainter p(&mark);
        SettingsPaint::mark(p, QPointF(61, 61), 100);
    }
    EXPECT_LE(QuorvelTest::largestChannelDifference(mark, AppIcon::image(122), mark.rect()), 2);

    // What's New's header icon, 72 across at full size, inside its glow.
    driver().setReduceMotion(true);
    // With Reduce Motion on, the icon can be grabbed at full size without running frames.
    whatsNew().present(QuorvelKit::ReleaseNotes::all());
    QWidget* header = whatsNew().view()->icon();
    ASSERT_NE(header, nullptr);
    const QImage shown = header->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The icon sits centred in a wider widget: a header 120 wide would put its left edge at (120 -
    // 72) / 2 = 24. The compared square then leaves 14 pixels on each side, as 14 + 44 + 14 = 72.
    const QPoint corner((header->width() - 72) / 2, (header->height() - 72) / 2);
    // Inside the icon's opaque body, away from the glow round it.
    EXPECT_LE(QuorvelTest::largestChannelDifference(shown.copy(QRect(corner, QSize(72, 72))),
                                                    AppIcon::image(72), QRect(14, 14, 44, 44)),
              3);
}

TEST_F(WhatsNewTest, NoVersionReadsAsOnePointZero) {
    version = QString();
    open(dir.filePath("defaults.json"));
    defaults->set("didOnboard", true);
    whatsNew().showIfNeeded();
    EXPECT_EQ(defaults->stringValue("whatsNew.lastSeen"), "1.0");
    // Well past the delay, so a window still to come would have shown by now.
    clock->advance(2);
    EXPECT_FALSE(whatsNew().window());
}

} // namespace

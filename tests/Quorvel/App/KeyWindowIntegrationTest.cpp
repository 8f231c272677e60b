// A text field in the open notch on the harness's X display: a click on it
// takes the keyboard from the program the user typed in, typed keys arrive
// in the field, and closing the panel hands the keyboard back.
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/App/AppDelegate.h"
#include "Quorvel/Design/Widgets/Fields.h"
#include "Quorvel/Platform/X11/X11EventHub.h"
#include "Quorvel/Platform/X11/X11NotchPlatform.h"
#include "Quorvel/Platform/X11/X11Window.h"
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Shell/NotchController.h"
#include "Quorvel/Shell/Panel/OpenPanel.h"
#include "Quorvel/Shell/ToolApi/ToolModule.h"
#include "tests/support/SessionPromise.h"
#include "Quorvel/Tools/Notes/NotesModule.h"
#include "Quorvel/Tools/Notes/QuickNoteFile.h"
#include "Quorvel/Tools/Notes/QuickNoteTool.h"
#include "tests/support/OtherXClient.h"
#include "tests/support/NotchTestStores.h"
#include "tests/support/Xdotool.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelTest::clickAt;
using QuorvelTest::movePointerTo;
using QuorvelTest::xdotool;

namespace {

// A tool whose view is one field, as a search or a note title would be.
void addFieldTool(ToolRegistry& tools) {
    ToolModule tool;
    tool.id = QuorvelKit::ToolID::quickNote;
    tool.makeView = [](QWidget* parent) {
        auto* view = new QWidget(parent);
        auto* field = new GlassField("Title", "", {}, {}, view);
        field->setObjectName("testField");
        field->setGeometry(20, 20, 240, 32);
        return view;
    };
    tools.add(tool);
}

// A notch on the harness's X display that opens on hover, a small plain
// panel on Quick Note, started with the pointer well below it, and another
// program beside it. Add the tools, then start().
struct HoverNotch {
    NotchTestStores stores;
    X11::EventHub events;
    X11NotchPlatform* platform = nullptr;
    std::unique_ptr<NotchController> controller;
    QWidget* window = nullptr;
    std::uint32_t xid = 0;
    std::unique_ptr<Testing::OtherXClient> other;

    HoverNotch() {
        stores.settings.setOpenMode(QuorvelKit::OpenMode::hover);
        stores.settings.setClosedStyle(QuorvelKit::ClosedStyle::plain);
        stores.settings.setPanelSize(QuorvelKit::PanelSize::small);
        OpenPanel::install();
    }

    void start() {
        auto owned = std::make_unique<X11NotchPlatform>(events);
        platform = owned.get();
        controller = std::make_unique<NotchController>(std::move(owned), stores());
        installKeyboardFocus(*controller);
        controller->state().setTool(QuorvelKit::ToolID::quickNote);
        movePointerTo(250, 900);
        controller->start();
        window = platform->window()->widget();
        xid = static_cast<std::uint32_t>(window->winId());
        other = std::make_unique<Testing::OtherXClient>(100, 700, 300, 200);
    }

    // The pointer rests on the closed notch; true once the panel is open.
    [[nodiscard]] bool openByPointer() {
        movePointerTo(QGuiApplication::primaryScreen()->geometry().center().x() + 1, 3);
        return QTest::qWaitFor([&] { return controller->state().open(); }, 3000);
    }

    // The panel's widget of type W (named `name` when given) once it shows,
    // or null.
    template <typename W> W* shown(const char* name = nullptr) {
        W* found = nullptr;
        const bool showed = QTest::qWaitFor(
            [&] {
                found = name ? window->findChild<W*>(name) : window->findChild<W*>();
                return found && found->isVisible();
            },
            3000);
        return showed ? found : nullptr;
    }
};

TEST(KeyWindowIntegration, AFieldInTheNotchTakesTheKeyboardUntilThePanelCloses) {
    QUORVEL_NEEDS(X11::available(), "display");
    HoverNotch notch;
    addFieldTool(notch.stores.tools);
    notch.start();
    NotchController& controller = *notch.controller;
    const std::uint32_t xid = notch.xid;
    Testing::OtherXClient& editor = *notch.other;
    ASSERT_TRUE(editor.valid());
    ASSERT_TRUE(editor.activate());

    // Opened by the pointer: the program below keeps the keyboard.
    ASSERT_TRUE(notch.openByPointer());
    GlassField* field = notch.shown<GlassField>("testField");
    ASSERT_NE(field, nullptr);
    // The panel's entrance has settled: the frame driver stops ticking.
    ASSERT_TRUE(QTest::qWaitFor([] { return !AnimationDriver::shared().isTicking(); }, 10000))
        << "the panel's entrance never settled";
    EXPECT_TRUE(editor.hasFocus());

    // A click on the field: the notch window becomes active and typing
    // lands in the field, not in the other program.
    editor.takePresses();
    clickAt(field->mapToGlobal(field->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return X11::activeWindow() == xid; }, 3000))
        << "the window manager never activated the notch window";
    xdotool({"type", "--delay", "30", "hello"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->text() == "hello"; }, 3000))
        << "the field holds \"" << field->text().toStdString() << "\"";
    EXPECT_TRUE(field->editor()->hasFocus());
    EXPECT_TRUE(editor.takePresses().empty());

    // The pointer leaves and the panel closes: the other program has the
    // keyboard again and gets what is typed next.
    movePointerTo(250, 800);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.state().open(); }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return X11::activeWindow() == editor.window(); }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.hasFocus(); }, 3000));
    xdotool({"type", "--delay", "30", "ok"});
    EXPECT_EQ(editor.waitForPresses(2).size(), 2u);

    // Opened again, pinned, left for the other program by a click on it,
    // and a field clicked once more: the notch asks for the keyboard again.
    ASSERT_TRUE(notch.openByPointer());
    controller.state().setPinned(true);
    field = notch.shown<GlassField>("testField");
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return !AnimationDriver::shared().isTicking(); }, 10000))
        << "the panel's entrance never settled";
    clickAt(field->mapToGlobal(field->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return X11::activeWindow() == xid; }, 3000));
    clickAt(editor.centre());
    ASSERT_TRUE(QTest::qWaitFor([&] { return X11::activeWindow() == editor.window(); }, 3000))
        << "a click on the other program did not activate it";
    ASSERT_TRUE(controller.state().open());
    clickAt(field->mapToGlobal(field->rect().center()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return X11::activeWindow() == xid; }, 3000))
        << "a second click on a field after leaving the pinned panel did not take the keyboard";
    editor.takePresses();
    xdotool({"type", "--delay", "30", "x"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->text() == "x"; }, 3000))
        << "the field holds \"" << field->text().toStdString() << "\"";
    EXPECT_TRUE(editor.takePresses().empty());

    // Closed on purpose: the keyboard goes back to the window that had it
    // just before the field took it.
    controller.setOpen(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return X11::activeWindow() == editor.window(); }, 3000));
}

// The real Quick Note, opened by the pointer while another program has the
// keyboard: the keys stay with that program (none land in the note), the
// note's tooltips show though the notch window is not active, and a click
// into the note takes the keyboard.
TEST(KeyWindowIntegration, AHoverOpenedQuickNoteLeavesTheKeyboardWhereItIs) {
    QUORVEL_NEEDS(X11::available(), "display");
    HoverNotch notch;
    QuickNoteFile note(notch.stores.dir.filePath(QStringLiteral("note.txt")));
    notch.stores.tools.add(notesModule(note, notch.stores.defaults, notch.stores.live));
    notch.start();
    NotchController& controller = *notch.controller;
    const std::uint32_t xid = notch.xid;
    Testing::OtherXClient& other = *notch.other;
    ASSERT_TRUE(other.valid());
    ASSERT_TRUE(other.activate());

    ASSERT_TRUE(notch.openByPointer());
    auto* tool = notch.shown<QuickNoteTool>();
    ASSERT_NE(tool, nullptr);
    // The panel's entrance has settled: the frame driver stops ticking.
    ASSERT_TRUE(QTest::qWaitFor([] { return !AnimationDriver::shared().isTicking(); }, 10000))
        << "the panel's entrance never settled";
    EXPECT_NE(X11::activeWindow(), xid) << "opening by the pointer activated the notch window";
    EXPECT_TRUE(other.hasFocus());
    other.takePresses();
    xdotool({"type", "--delay", "30", "keep"});
    EXPECT_EQ(other.waitForPresses(4).size(), 4u) << "the other program lost its keys";
    // Keys typed after the entrance reached the other program: the open had
    // its chance to take the keyboard, and did not.
    EXPECT_NE(X11::activeWindow(), xid) << "opening by the pointer activated the notch window";
    auto* editor = tool->findChild<QPlainTextEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->toPlainText(), QString()) << "keys meant for another program landed in the note";

    // A control's tooltip shows while the pointer rests on it.
    QWidget* font = nullptr;
    for (QWidget* w : tool->findChildren<QWidget*>())
        if (!w->toolTip().isEmpty() && w->isVisible()) font = w;
    ASSERT_NE(font, nullptr);
    const QPoint onFont = font->mapToGlobal(font->rect().center());
    movePointerTo(onFont.x(), onFont.y());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QToolTip::isVisible(); }, 3000))
        << "no tooltip over \"" << font->toolTip().toStdString() << "\" in the notch";
    EXPECT_EQ(QToolTip::text(), font->toolTip());

    // A click into the note takes the keyboard, and typing lands there.
    clickAt(editor->mapToGlobal(editor->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return X11::activeWindow() == xid; }, 3000));
    other.takePresses();
    xdotool({"type", "--delay", "30", "hi"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->toPlainText() == "hi"; }, 3000))
        << "the note holds \"" << editor->toPlainText().toStdString() << "\"";
    EXPECT_TRUE(other.takePresses().empty());
    controller.setOpen(false);
}

} // namespace

// One window's keyboard chain: the controls of its sections in reading
// order, Tab and Shift+Tab round the window, the neighbour that takes the
// keyboard when its control goes away, arrows through a list of choices;
// and the focus ring, shown only while the keyboard is in use.
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/FocusVisible.h"
#include "Quorvel/Design/Widgets/KeyboardChain.h"
#include "Quorvel/Design/Widgets/PlainButton.h"
#include "tests/support/PixelDifference.h"
#include "tests/support/Tour.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace Quorvel;
namespace UserInput = QuorvelTest::UserInput;

namespace keyboard_chain_test {

// A window root that hands Tab to its chain, as a window's owner does.
class ChainedRoot : public QWidget {
public:
    ChainedRoot() : chain(this) {}
    KeyboardChain chain;

protected:
    bool focusNextPrevChild(bool next) override { return chain.focusNextPrev(next); }
};

QPushButton* button(const QString& name, QWidget* parent, QRect at) {
    auto* b = new QPushButton(name, parent);
    b->setAccessibleName(name);
    b->setFocusPolicy(Qt::TabFocus);
    b->setGeometry(at);
    return b;
}

// A side bar of two buttons, a page and a row of window buttons, like a
// settings window.
struct ChainWindow {
    ChainedRoot root;
    QWidget* side = new QWidget(&root);
    QWidget* page = new QWidget(&root);
    QWidget* bottom = new QWidget(&root);
    QPushButton* general = button("General", side, {0, 0, 80, 24});
    QPushButton* about = button("About", side, {0, 30, 80, 24});
    QPushButton* ok = button("OK", bottom, {0, 0, 60, 24});
    QPushButton* cancel = button("Cancel", bottom, {70, 0, 60, 24});
    QWidget* view = nullptr; // the page's content, replaced by show()
    ChainWindow() {
        root.resize(400, 300);
        // The panel's black, under which the ring's white shows.
        QPalette dark = root.palette();
        dark.setColor(QPalette::Window, Qt::black);
        root.setPalette(dark);
        root.setAutoFillBackground(true);
        side->setGeometry(0, 0, 90, 300);
        page->setGeometry(100, 0, 300, 260);
        bottom->setGeometry(100, 270, 300, 30);
        root.chain.addSection(side);
        root.chain.addSection(page);
        root.chain.addSection(bottom);
        root.show();
        root.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&root));
    }
    // A new content for the page, as a tool switch or a page change makes.
    template <typename Build> void show(Build build) {
        if (view) {
            view->hide();
            view->deleteLater();
        }
        view = new QWidget(page);
        view->setGeometry(page->rect());
        build(view);
        view->show();
        QApplication::processEvents();
    }
    // Three buttons in a row, the page's usual content here.
    void showRow(int count = 3) {
        show([count](QWidget* v) {
            for (int i = 0; i < count; ++i)
                button(QStringLiteral("Row %1").arg(i), v, {i * 70, 10, 60, 24});
        });
    }
    QWidget* focus() const { return root.focusWidget(); }
    QWidget* named(const QString& name) const {
        for (QWidget* w : root.findChildren<QWidget*>())
            if (w->accessibleName() == name && w->isVisible()) return w;
        return nullptr;
    }
    // The chain mends a lost focus on the next turn of the event loop.
    void settle() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
};

QStringList names(const QList<QWidget*>& widgets) {
    QStringList out;
    for (QWidget* w : widgets)
        out << w->accessibleName();
    return out;
}

} // namespace keyboard_chain_test

using namespace keyboard_chain_test;

// Line by line, left to right, each container's controls together: not the
// order the widgets were made in. Scroll areas, a view that answers keys of
// its own (focused by clicks only), hidden and disabled controls and text
// nobody types in are no stops; a view's own order stands.
TEST(KeyboardChain, ControlsOfAViewComeInReadingOrder) {
    QWidget view;
    view.resize(400, 300);
    button("Second", &view, {200, 4, 80, 24});
    button("First", &view, {10, 0, 80, 24});
    auto* scroll = new QScrollArea(&view);
    scroll->setGeometry(10, 40, 150, 80);
    auto* inner = new QWidget;
    inner->resize(140, 200);
    button("In the scroll", inner, {0, 0, 100, 24});
    scroll->setWidget(inner);
    auto* keys = new QWidget(&view); // answers Space itself, like a timer
    keys->setFocusPolicy(Qt::ClickFocus);
    keys->setGeometry(200, 40, 190, 80);
    button("Right", keys, {100, 0, 80, 24});
    button("Left", keys, {0, 2, 80, 24});
    auto* ordered = new QWidget(&view);
    ordered->setGeometry(10, 140, 380, 40);
    auto* a = button("Listed second", ordered, {0, 0, 80, 24});
    auto* b = button("Listed first", ordered, {100, 0, 80, 24});
    Keyboard::setOrder(ordered, [a, b] { return QList<QWidget*>{b, a}; });
    auto* note = new QPlainTextEdit(&view);
    note->setAccessibleName(QStringLiteral("Note"));
    note->setGeometry(10, 190, 200, 50);
    auto* readOnly = new QPlainTextEdit(&view);
    readOnly->setReadOnly(true);
    readOnly->setAccessibleName(QStringLiteral("Shown text"));
    readOnly->setGeometry(220, 190, 100, 50);
    button("Hidden", &view, {10, 250, 80, 24})->hide();
    button("Off", &view, {100, 250, 80, 24})->setEnabled(false);
    view.show();
    QApplication::processEvents();

    EXPECT_EQ(names(Keyboard::controlsOf(&view)),
              QStringList({"First", "Second", "In the scroll", "Left", "Right", "Listed first", "Listed second",
                           "Note"}));
}

// Tab goes through the sections in order and wraps; Shift+Tab goes back.
// A focus on a view between stops goes on to the stops it holds.
TEST(KeyboardChain, TabAndShiftTabGoRoundTheWindow) {
    ChainWindow w;
    w.showRow(2);
    w.general->setFocus();
    const QStringList forward = {"About", "Row 0", "Row 1", "OK", "Cancel", "General"};
    for (const QString& name : forward) {
        UserInput::key(&w.root, Qt::Key_Tab);
        EXPECT_EQ(w.focus(), w.named(name)) << name.toStdString();
    }
    for (qsizetype i = forward.size() - 2; i >= 0; --i) {
        UserInput::key(&w.root, Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(w.focus(), w.named(forward[i])) << forward[i].toStdString();
    }

    w.show([](QWidget* v) {
        auto* keys = new QWidget(v);
        keys->setFocusPolicy(Qt::ClickFocus);
        keys->setGeometry(0, 0, 200, 100);
        button("Start", keys, {10, 40, 60, 24});
    });
    w.view->findChild<QWidget*>()->setFocus(Qt::MouseFocusReason);
    UserInput::key(&w.root, Qt::Key_Tab);
    EXPECT_EQ(w.focus(), w.named("Start"));
    w.view->findChild<QWidget*>()->setFocus(Qt::MouseFocusReason);
    UserInput::key(&w.root, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(w.focus(), w.about);
}

// When the control with the keyboard goes away, its neighbour in the same
// section takes it: the next one, else the one before. A list built anew
// around it gives the keyboard to the row now in its place. With no
// neighbour left, or the whole view replaced, the keyboard goes home (the
// first section), never on to the window's buttons.
TEST(KeyboardChain, AControlThatGoesAwayHandsTheKeyboardToItsNeighbour) {
    struct Case {
        const char* what;
        int focused;           // row that has the keyboard
        std::function<void(ChainWindow&)> remove;
        QString expected;      // who has it afterwards
    };
    const std::vector<Case> cases = {
        {"hidden", 1, [](ChainWindow& w) { w.named("Row 1")->hide(); }, "Row 2"},
        {"disabled", 1, [](ChainWindow& w) { w.named("Row 1")->setEnabled(false); }, "Row 2"},
        {"deleted", 1, [](ChainWindow& w) { delete w.named("Row 1"); }, "Row 2"},
        {"the last, hidden", 2, [](ChainWindow& w) { w.named("Row 2")->hide(); }, "Row 1"},
        {"the list built anew without it", 1,
         [](ChainWindow& w) {
             const QList<QPushButton*> rows = w.view->findChildren<QPushButton*>();
             for (QPushButton* row : rows) {
                 row->hide();
                 row->deleteLater();
             }
             button("New 0", w.view, {0, 10, 60, 24})->show();
             button("New 2", w.view, {70, 10, 60, 24})->show();
         },
         "New 2"},
        {"its whole view replaced", 1, [](ChainWindow& w) { w.showRow(3); }, "General"},
        {"the last of its section", 0,
         [](ChainWindow& w) {
             for (QPushButton* row : w.view->findChildren<QPushButton*>())
                 row->hide();
         },
         "General"},
    };
    for (const Case& c : cases) {
        ChainWindow w;
        w.showRow(3);
        w.named(QStringLiteral("Row %1").arg(c.focused))->setFocus(Qt::TabFocusReason);
        c.remove(w);
        w.settle();
        ASSERT_NE(w.focus(), nullptr) << c.what;
        EXPECT_EQ(w.focus()->accessibleName(), c.expected) << c.what;
    }
}

// Down from the field walks a list of choices, Up comes back; the ends
// hold. Tab still reaches each choice.
TEST(KeyboardChain, ArrowsWalkAListOfChoices) {
    ChainWindow w;
    QLineEdit* field = nullptr;
    QList<QWidget*> choices;
    w.show([&](QWidget* v) {
        field = new QLineEdit(v);
        field->setAccessibleName(QStringLiteral("City"));
        field->setGeometry(0, 0, 200, 24);
        for (int i = 0; i < 3; ++i)
            choices << button(QStringLiteral("Choice %1").arg(i), v, {0, 30 + 30 * i, 200, 24});
        Keyboard::linkArrows(field, choices);
    });
    field->setFocus(Qt::MouseFocusReason);
    UserInput::key(&w.root, Qt::Key_Down);
    EXPECT_EQ(w.focus(), choices[0]);
    UserInput::key(&w.root, Qt::Key_Down);
    UserInput::key(&w.root, Qt::Key_Down);
    UserInput::key(&w.root, Qt::Key_Down);
    EXPECT_EQ(w.focus(), choices[2]) << "the end holds";
    UserInput::key(&w.root, Qt::Key_Up);
    UserInput::key(&w.root, Qt::Key_Up);
    UserInput::key(&w.root, Qt::Key_Up);
    EXPECT_EQ(w.focus(), field) << "Up from the first goes back to the field";
    UserInput::key(&w.root, Qt::Key_Tab);
    EXPECT_EQ(w.focus(), choices[0]);
}

// What the pointer acts on: buttons, fields, controls with an action and
// widgets that show the pointing hand; not labels, plain views, text
// nobody types in, nor what lets the pointer through.
TEST(KeyboardChain, PointerTargets) {
    QWidget view;
    auto* plain = new QWidget(&view);
    auto* label = new QLabel(QStringLiteral("Text"), &view);
    auto* field = new QLineEdit(&view);
    auto* shown = new QLineEdit(&view);
    shown->setReadOnly(true);
    auto* chip = new ChipButton(QStringLiteral("Chip"), std::nullopt, false, Qt::white, [] {}, &view);
    auto* hand = new QWidget(&view);
    hand->setCursor(Qt::PointingHandCursor);
    auto* through = new QPushButton(&view);
    through->setAttribute(Qt::WA_TransparentForMouseEvents);
    EXPECT_FALSE(Keyboard::isPointerTarget(plain));
    EXPECT_FALSE(Keyboard::isPointerTarget(label));
    EXPECT_TRUE(Keyboard::isPointerTarget(field));
    EXPECT_FALSE(Keyboard::isPointerTarget(shown));
    EXPECT_TRUE(Keyboard::isPointerTarget(chip));
    EXPECT_TRUE(Keyboard::isPointerTarget(hand));
    EXPECT_FALSE(Keyboard::isPointerTarget(through));
    // A control with an action takes the keyboard as well.
    EXPECT_TRUE(chip->focusPolicy() & Qt::TabFocus);
}

// The ring shows only while the keyboard is in use: a moving key turns it
// on, a pointer press off. With the ring hidden, Space shows where the
// keyboard is and presses nothing; a button the pointer itself gave the
// keyboard to acts at once.
TEST(KeyboardChain, TheRingShowsWhileTheKeyboardIsInUse) {
    ChainWindow w;
    int pressed = 0;
    ChipButton* chip = nullptr;
    w.show([&](QWidget* v) {
        chip = new ChipButton(QStringLiteral("Chip"), std::nullopt, false, Qt::white, [&] { ++pressed; }, v);
        chip->setGeometry(10, 10, 80, 24);
    });
    const auto picture = [&] { return chip->grab().toImage(); };
    const QImage bare = picture();
    chip->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(QuorvelTest::largestChannelDifference(picture(), bare), 0) << "no ring before a key";

    UserInput::key(&w.root, Qt::Key_Right);
    EXPECT_TRUE(FocusVisible::isOn());
    EXPECT_GT(QuorvelTest::largestChannelDifference(picture(), bare), 60) << "the ring after a moving key";

    UserInput::clickAt(&w.root, QPoint(390, 200));
    EXPECT_FALSE(FocusVisible::isOn());
    EXPECT_EQ(chip->focusWidget(), chip) << "the keyboard stays where it was";
    EXPECT_EQ(QuorvelTest::largestChannelDifference(picture(), bare), 0) << "no ring after a pointer press";

    UserInput::key(&w.root, Qt::Key_Space);
    EXPECT_EQ(pressed, 0) << "Space on a control the user cannot see";
    EXPECT_GT(QuorvelTest::largestChannelDifference(picture(), bare), 60) << "it shows the ring instead";
    UserInput::key(&w.root, Qt::Key_Space);
    UserInput::key(&w.root, Qt::Key_Return);
    EXPECT_EQ(pressed, 2) << "then Space and Return press";

    // A field the pointer put the keyboard into, and a button it pressed:
    // keys go on as the user meant.
    UserInput::clickAt(&w.root, QPoint(390, 200));
    w.general->setFocus(Qt::TabFocusReason);
    chip->setFocus(Qt::MouseFocusReason);
    UserInput::key(&w.root, Qt::Key_Space);
    EXPECT_EQ(pressed, 3);
}

// A control that paints itself takes the keyboard as a Component does: Tab
// reaches it, the ring shows over it while the keyboard is in use, and
// Space presses it once; a text editor wears the ring alone.
TEST(KeyboardChain, ControlsThatPaintThemselvesTakeTheKeyboardToo) {
    ChainWindow w;
    QPushButton* chip = nullptr;
    QPlainTextEdit* note = nullptr;
    int pressed = 0;
    w.show([&](QWidget* v) {
        chip = new QPushButton(QStringLiteral("Chip"), v);
        chip->setAccessibleName(QStringLiteral("Chip"));
        chip->setFocusPolicy(Qt::NoFocus);
        chip->setGeometry(10, 10, 80, 24);
        QObject::connect(chip, &QPushButton::clicked, [&] { ++pressed; });
        Keyboard::makeReachable(chip, 0);
        note = new QPlainTextEdit(v);
        note->setAccessibleName(QStringLiteral("Note"));
        note->setTabChangesFocus(true);
        note->setGeometry(10, 50, 200, 60);
        Keyboard::wearRing(note, 8);
    });
    w.about->setFocus();
    UserInput::key(&w.root, Qt::Key_Tab);
    ASSERT_EQ(w.focus(), chip);
    const auto ringShows = [](QWidget* control) {
        const QImage shown = Testing::renderWidget(*control);
        FocusVisible::setOn(false);
        const QImage bare = Testing::renderWidget(*control);
        FocusVisible::setOn(true);
        return QuorvelTest::largestChannelDifference(shown, bare) >= 40;
    };
    EXPECT_TRUE(ringShows(chip));
    UserInput::key(&w.root, Qt::Key_Space);
    EXPECT_EQ(pressed, 1) << "pressed once, not again on the key's release";
    UserInput::key(&w.root, Qt::Key_Return);
    EXPECT_EQ(pressed, 2);
    UserInput::key(&w.root, Qt::Key_Tab);
    ASSERT_EQ(w.focus(), note);
    EXPECT_TRUE(ringShows(note));
    UserInput::key(&w.root, Qt::Key_Space);
    EXPECT_EQ(note->toPlainText(), QStringLiteral(" ")) << "the editor keeps its keys";
    EXPECT_EQ(pressed, 2);
}

// Every kind of keyboard control presses once on the keypad's Enter, which
// arrives with the keypad's flag, as on Return: a Component, a plain
// button, and a control made reachable.
TEST(KeyboardChain, TheKeypadsEnterPressesAsReturnDoes) {
    ChainWindow w;
    int pressed = 0;
    QList<QWidget*> controls;
    w.show([&](QWidget* v) {
        auto* chip = new ChipButton(QStringLiteral("Chip"), std::nullopt, false, Qt::white, [&] { ++pressed; }, v);
        chip->setGeometry(10, 10, 80, 24);
        auto* plain = new PlainButton(QStringLiteral("Cancel"), v);
        plain->setGeometry(10, 40, 80, 24);
        QObject::connect(plain, &QPushButton::clicked, [&] { ++pressed; });
        auto* made = new QPushButton(QStringLiteral("Made"), v);
        made->setFocusPolicy(Qt::NoFocus);
        made->setGeometry(10, 70, 80, 24);
        QObject::connect(made, &QPushButton::clicked, [&] { ++pressed; });
        Keyboard::makeReachable(made, 0);
        controls = {chip, plain, made};
    });
    FocusVisible::setOn(true);
    for (QWidget* control : controls) {
        const std::string name = control->metaObject()->className();
        control->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(w.focus(), control) << name;
        for (const auto& [key, modifiers] : std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
                 {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}}) {
            pressed = 0;
            UserInput::key(&w.root, key, modifiers);
            EXPECT_EQ(pressed, 1) << name << (key == Qt::Key_Enter ? " on the keypad's Enter" : " on Return");
        }
    }
}

// An accent button's ring follows its capsule just inside the capsule's
// edge, at any height, and leaves the halo's room around it alone.
TEST(KeyboardChain, AnAccentButtonsRingFollowsItsCapsule) {
    for (double height : {24.0, 56.0}) {
        AccentButtonStyle style;
        style.height = height;
        style.halo = AccentButtonStyle::Halo{};
        style.halo->radius = 4;
        style.halo->hoverRadius = 8;
        ChainWindow w;
        AccentButton* button = nullptr;
        w.show([&](QWidget* v) {
            button = new AccentButton(QStringLiteral("Continue"), std::nullopt, QColor(0x0A84FF), [] {}, v, style);
            button->setGeometry(QRect(QPoint(10, 10), button->sizeHint()));
        });
        button->setFocus(Qt::TabFocusReason);
        FocusVisible::setOn(true);
        const QImage ringed = Testing::renderWidget(*button);
        FocusVisible::setOn(false);
        const QImage bare = Testing::renderWidget(*button);
        FocusVisible::setOn(true);
        ASSERT_EQ(ringed.size(), bare.size());
        // The capsule as a shape, in the pictures' pixels.
        const double scale = double(ringed.width()) / button->width();
        // A pixel the capsule's edge cuts is the capsule's too.
        QPainterPath capsule;
        const QRectF c = button->capsuleRect().adjusted(-1, -1, 1, 1);
        capsule.addRoundedRect(QRectF(c.topLeft() * scale, c.size() * scale), c.height() / 2 * scale,
                               c.height() / 2 * scale);
        int changed = 0, outside = 0;
        for (int y = 0; y < ringed.height(); ++y)
            for (int x = 0; x < ringed.width(); ++x) {
                const QColor a = ringed.pixelColor(x, y), b = bare.pixelColor(x, y);
                const int d = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                        std::abs(a.blue() - b.blue())});
                if (d < 40) continue;
                ++changed;
                if (!capsule.contains(QPointF(x + 0.5, y + 0.5))) ++outside;
            }
        EXPECT_GT(changed, 0) << "no ring on a capsule " << height << " high";
        EXPECT_EQ(outside, 0) << "the ring leaves a capsule " << height << " high in " << outside << " pixels";
    }
}

// A button that goes away never hands the keyboard to a text field beside
// it, where the next Space would be typed (the last to-do deleted, next to
// the field that adds one): it goes to the nearest control that is not a
// field, else home. A field that goes away hands it to a field, as the
// user was typing.
TEST(KeyboardChain, AButtonThatGoesAwayNeverHandsTheKeyboardToAField) {
    struct Case {
        const char* what;
        QStringList page;  // left to right: "field …" or a button
        QString focused;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"the last button, a field before it", {"field Add", "Delete"}, "Delete", "General"},
        {"the last button, a field and a button before it", {"Star", "field Add", "Delete"}, "Delete", "Star"},
        {"a button between a field and a button", {"field Add", "Delete", "Star"}, "Delete", "Star"},
        {"a field, a field beside it", {"field Find", "field Add"}, "Find", "Add"},
    };
    for (const Case& c : cases) {
        ChainWindow w;
        w.show([&](QWidget* v) {
            int x = 0;
            for (const QString& item : c.page) {
                if (item.startsWith("field ")) {
                    auto* field = new QLineEdit(v);
                    field->setAccessibleName(item.mid(6));
                    field->setGeometry(x, 10, 60, 24);
                } else {
                    button(item, v, {x, 10, 60, 24});
                }
                x += 70;
            }
        });
        w.named(c.focused)->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(w.focus(), w.named(c.focused)) << c.what;
        w.named(c.focused)->hide();
        w.settle();
        ASSERT_NE(w.focus(), nullptr) << c.what;
        EXPECT_EQ(w.focus()->accessibleName().toStdString(), c.expected.toStdString()) << c.what;
    }
}

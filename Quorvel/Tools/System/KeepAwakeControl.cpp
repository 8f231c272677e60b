/*
 * Shows Keep Awake as a pill and turns clicks and keys into requests to KeepAwake. The widget
 * stores no on/off state of its own: painting, input and sync() each ask keep_ again. A choice or
 * a stop goes out through keep_, and the look changes only when its changed signal comes back and
 * runs sync() and a repaint. The timer merely repaints, since the remaining time is worked out
 * afresh at each paint.
 */
#include "Quorvel/Tools/System/KeepAwakeControl.h"
#include "Quorvel/Design/Widgets/PanelMenu.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Widgets/Retire.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/LaidOutText.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/HotSpot.h"
#include "Quorvel/Design/Widgets/KeyboardChain.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Tools/System/KeepAwake.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace Quorvel {

using namespace QuorvelKit;

KeepAwakeControl::KeepAwakeControl(KeepAwake& keep, QColor accent, QWidget* parent)
    : QWidget(parent), keep_(keep), accent_(accent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(26);
    tick_.setInterval(30'000);
    connect(&tick_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    auto* close = new HotSpot(
        QStringLiteral("Turn Keep Awake off"), QStringLiteral("Turn Keep Awake off"),
        [this] { keep_.stop(true); }, this);
    close->setRingRadius(8);
    // Has to be set before the sync() at the end of the constructor, which places and shows or
    // hides this button.
    close_ = close;
    // While off, the pill is a button: Tab reaches it and Space or Return
    // opens its choices, as a click does. While on, its close button is.
    Keyboard::makeReachable(this, 0, [this] {
        // openMenu() does not check the state itself, so each caller does.
        if (!keep_.active()) openMenu();
    });
    connect(&keep_, &KeepAwake::changed, this, [this] {
        sync();
        update();
    });
    sync();
}

QString KeepAwakeControl::statusText() const {
    // Read from the clock at each call, so a plain repaint is enough to bring the words up to
    // date.
    return QString::fromStdString(KeepAwakeText::status(keep_.endsAt(), Clock::shared().now()));
}

void KeepAwakeControl::sync() {
    setToolTip(keep_.active()
                   ? QString()
                   : QStringLiteral("Stop the display and the computer from sleeping for a while"));
    setAccessibleName(keep_.active() ? QStringLiteral("Keep awake on") : QStringLiteral("Keep awake"));
    setCursor(keep_.active() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // The pill takes Tab focus only while off, so holding the keyboard while active means it was
    // just turned on from there. Once focus has moved on, later syncs leave it alone.
    const bool pillHadKeyboard = hasFocus() && keep_.active();
    setFocusPolicy(keep_.active() ? Qt::NoFocus : Qt::TabFocus);
    close_->setGeometry(closeRect().toAlignedRect());
    // Comes before the focus hand-over below, because a hidden widget cannot take the keyboard at
    // once.
    close_->setVisible(keep_.active());
    // Turned on from the keyboard: the keyboard goes on to the control that
    // turns it off again.
    if (pillHadKeyboard) close_->setFocus(Qt::OtherFocusReason);
    // The pill's clock runs only while it is on and on screen.
    if (keep_.active() && isVisible()) {
        // Starting a running QTimer restarts its interval, so repeated changed signals would keep
        // pushing the next repaint back.
        if (!tick_.isActive()) tick_.start();
    } else {
        tick_.stop();
    }
}

void KeepAwakeControl::showEvent(QShowEvent*) {
    // The sync() in the constructor runs before the widget is visible and so leaves the timer
    // stopped; this one starts it if an inhibition is already held.
    sync();
}
void KeepAwakeControl::hideEvent(QHideEvent*) {
    tick_.stop();
}
void KeepAwakeControl::resizeEvent(QResizeEvent*) {
    close_->setGeometry(closeRect().toAlignedRect());
}

QRectF KeepAwakeControl::closeRect() const {
    // A 16 px square, 4 px from the right edge and centred in height: at 140 by 26 it starts at x
    // 120, y 5.
    return QRectF(width() - 4 - 16, (height() - 16) / 2.0, 16, 16);
}

void KeepAwakeControl::choose(int index) {
    // An index outside the list is ignored; the sign is checked before the cast to an unsigned
    // type.
    if (index >= 0 && index < int(kAllKeepAwakeOptions.size()))
        keep_.start(kAllKeepAwakeOptions[std::size_t(index)]);
}

void KeepAwakeControl::mousePressEvent(QMouseEvent* event) {
    if (keep_.active()) {
        // Also accepts near misses, 4 px around the button: at 140 by 26 that is x 116 to 140, y 1
        // to 25. A press elsewhere on the active pill does nothing.
        if (closeRect().adjusted(-4, -4, 4, 4).contains(event->position())) keep_.stop(true);
        return;
    }
    openMenu();
}

void KeepAwakeControl::openMenu() {
    auto* menu = new QMenu(this);
    PanelMenu::style(*menu);
    for (std::size_t i = 0; i < kAllKeepAwakeOptions.size(); ++i) {
        auto* action = menu->addAction(QString::fromStdString(KeepAwakeText::title(kAllKeepAwakeOptions[i])));
        // The index is captured by value, as the loop variable is gone by the time an entry is
        // picked.
        connect(action, &QAction::triggered, this, [this, i] { choose(int(i)); });
    }
    popUpMenu(menu, this, mapToGlobal(QPoint(0, height())));
}

void KeepAwakeControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1 px outline inside the widget; at height 26 this leaves 25,
    // and a radius of 12.5 makes the ends half circles.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = r.height() / 2;
    if (!keep_.active()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::white(0.09));
        p.drawRoundedRect(r, radius, radius);
        double x = 9;
        Icons::draw(p, "cup.and.saucer", QRectF(x, 0, 14, height()), 10.5, Palette::text());
        // The words start at 9 + 14 + 5 = 28. At 140 wide their room is 140 - 28 - 20 = 92, the 20
        // being kept for the chevrons.
        x += 14 + 5;
        p.setFont(Fonts::system(11, Fonts::Weight::semibold));
        p.setPen(Palette::text());
        // In a narrow power card the words end in an ellipsis rather than
        // mid-letter at the edge of their room.
        const QRectF room(x, 0, width() - x - 20, height());
        LaidOutText::draw(p, room, Qt::AlignVCenter | Qt::AlignLeft,
                          LaidOutText::elided(p, QStringLiteral("Keep awake"), Qt::ElideRight, room.width()));
        Icons::draw(p, "chevron.up.chevron.down", QRectF(width() - 9 - 10, 0, 10, height()), 7.5,
                    Theme::white(0.36));
        return;
    }
    if (Theme::isNeon()) {
        for (const auto& shadow : NeonGlow::shadows(accent_, 4, ThemeStyle::neon)) {
            QColor c = shadow.color;
            // Each shadow is a stroke as wide as its radius at half its alpha, painted first so
            // that the fill and the edge lie on top.
            c.setAlphaF(c.alphaF() * 0.5);
            p.setPen(QPen(c, shadow.radius));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r, radius, radius);
        }
    }
    p.setBrush(Theme::withOpacity(accent_, 0.18));
    p.setPen(QPen(Theme::withOpacity(accent_, 0.35), 1));
    p.drawRoundedRect(r, radius, radius);
    double x = 9;
    Icons::draw(p, "cup.and.saucer.fill", QRectF(x, 0, 14, height()), 10.5, accent_);
    x += 14 + 6;
    p.setFont(Fonts::system(11, Fonts::Weight::semibold));
    p.setPen(Palette::text());
    // Stops 6 px short of the close button: at 140 wide, 120 - 6 - 29 leaves 85 px.
    LaidOutText::draw(p, QRectF(x, 0, closeRect().left() - 6 - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                      statusText());
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::white(0.10));
    // Uses the same rectangle as the child button's geometry, so the circle and the control stay
    // aligned.
    p.drawEllipse(closeRect());
    Icons::draw(p, "xmark", closeRect(), 8.5, Theme::white(0.6));
}

} // namespace Quorvel

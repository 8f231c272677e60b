/*
 * Draws a row of tool buttons in a capsule, with a plus button at the end, and slides a disc
 * behind the selected tool. setTools() builds the row and setSelected() starts the glide; a click
 * only emits a signal, so the disc moves once the owner answers with setSelected(). circleX_,
 * measured from the capsule's left edge, drives the disc, and each step repaints the disc's old
 * and new areas. The buttons find the dock as their parent and hand it their arrow keys and focus
 * changes, because the row has a single tab stop and the dock paints the focus ring.
 */
#include "Quorvel/Shell/Panel/Dock.h"
#include "Quorvel/Design/Widgets/Retire.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/KeptPicture.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Design/Widgets/FocusVisible.h"
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace Quorvel {

using QuorvelKit::ToolID;

namespace {

// The circle behind the selected button.
QColor circleColour(ToolID tool) {
    // White goes with the black glyph that iconColor() gives the selected button in the minimal
    // theme; change the two together.
    return Theme::isMinimal() ? QColor(Qt::white) : Theme::accent(tool);
}

// Null when the parent is not a Dock. The buttons have no other link to the row, so they must stay
// its direct children.
Dock* dockOf(QWidget* button) {
    return qobject_cast<Dock*>(button->parentWidget());
}

// The keys a dock button answers; false leaves the key to the button.
bool dockKey(QAbstractButton* button, QKeyEvent* e) {
    Dock* dock = dockOf(button);
    if (!dock) return false;
    // With the ring hidden, Space and Return first show where the keyboard is.
    if (FocusVisible::isPressKey(e) && (e->isAutoRepeat() || FocusVisible::revealInstead(button))) return true;
    switch (e->key()) {
    case Qt::Key_Left:
        dock->moveKeyboard(button, -1);
        return true;
    case Qt::Key_Right:
        dock->moveKeyboard(button, 1);
        return true;
    case Qt::Key_Home:
        // With the jump flag only the sign of the step counts: -1 goes to the first button, 1 to
        // the last.
        dock->moveKeyboard(button, -1, true);
        return true;
    case Qt::Key_End:
        dock->moveKeyboard(button, 1, true);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Repeats of a held key are swallowed, so one long press clicks once.
        if (!e->isAutoRepeat()) button->click();
        return true;
    default:
        return false;
    }
}

} // namespace

// MARK: DockIcon

DockIcon::DockIcon(ToolID tool, QWidget* parent) : QAbstractButton(parent), tool_(tool) {
    // updateTabStop() later gives one button of the row Qt::TabFocus. The arrows still reach the
    // others, since setFocus() works whatever the policy.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setObjectName(QStringLiteral("DockIcon-") + QString::fromLatin1(QuorvelKit::raw(tool).data()));
    const auto title = QuorvelKit::title(tool);
    setToolTip(QString::fromUtf8(title));
    setAccessibleName(toolTip());
    setFixedSize(sizeHint());
    hover_.setOnChange([this] { update(); });
}

QSize DockIcon::sizeHint() const {
    return {int(kSide), int(kSide)};
}

void DockIcon::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

QColor DockIcon::iconColor() const {
    const bool minimal = Theme::isMinimal();
    // The selected glyph is dark because it stands on the bright disc; hovering does not change
    // it.
    if (selected_) return minimal ? QColor(Qt::black) : QColor::fromRgbF(0, 0, 0, 0.85f);
    const double h = hover_.value();
    if (minimal) return Theme::mix(Palette::secondary(), QColor(Qt::white), h);
    const QColor tint = Theme::tint(tool_);
    // At hover 0 the tint has 0.85 opacity, at 1 it is full, and the frames between blend the two.
    return Theme::mix(Theme::withOpacity(tint, 0.85), tint, h);
}

void DockIcon::enterEvent(QEnterEvent*) {
    hover_.setTarget(1, Motion::kPress);
}

void DockIcon::leaveEvent(QEvent*) {
    hover_.setTarget(0, Motion::kPress);
}

bool DockIcon::event(QEvent* e) {
    // Space on another tool's button switches to it. On the button of the
    // tool on show it would switch to nothing: a key the tool answers
    // itself (the teleprompter's Space) goes to the tool instead.
    if (e->type() == QEvent::ShortcutOverride && !selected_ && FocusVisible::isPressKey(static_cast<QKeyEvent*>(e))) {
        // Accepting the override makes Qt deliver the key here as a normal key press instead of
        // firing a shortcut bound to it.
        e->accept();
        return true;
    }
    return QAbstractButton::event(e);
}

void DockIcon::keyPressEvent(QKeyEvent* e) {
    if (!dockKey(this, e)) QAbstractButton::keyPressEvent(e);
}

void DockIcon::focusInEvent(QFocusEvent* e) {
    QAbstractButton::focusInEvent(e);
    if (Dock* dock = dockOf(this)) dock->keyboardMoved();
}

void DockIcon::focusOutEvent(QFocusEvent* e) {
    QAbstractButton::focusOutEvent(e);
    if (Dock* dock = dockOf(this)) dock->keyboardMoved();
}

void DockIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The selected button neither lifts nor grows.
    const double h = selected_ ? 0 : hover_.value();
    const double scale = 1 + (kHoverScale - 1) * h;
    // Lift and growth follow the same hover value: at 0.5 the box has risen by half of kHoverLift
    // and the glyph has gained half of its extra size. The y is negative because view coordinates
    // grow downwards.
    const QRectF box(0, -kHoverLift * h, kSide, kSide);
    const Symbol symbol = Symbol::namedOrFallback(QuorvelKit::symbol(tool_));
    const QColor color = iconColor();
    // Kept only where the painter lands on whole device pixels, so the
    // copy is the glyph as drawn.
    const std::optional<double> ratio = KeptPicture::wholePixelRatio(p);
    // A hovered glyph can differ in every frame, so it is drawn directly and the kept picture is
    // left alone for the return to rest.
    if (h > 0 || !ratio) {
        ++glyphDraws_;
        Icons::draw(p, symbol, box, kGlyphSize * scale, color);
        return;
    }
    // The picture holds for one colour, pixel ratio and size. Selection and theme need no
    // invalidation of their own, because they show up here as another colour.
    if (rest_.isNull() || restColor_ != color || rest_.devicePixelRatio() != *ratio ||
        rest_.size() != size() * *ratio) {
        ++glyphDraws_;
        rest_ = KeptPicture::draw(size(), *ratio,
                                  [&](QPainter& q) { Icons::draw(q, symbol, box, kGlyphSize, color); });
        restColor_ = color;
    }
    p.drawImage(QPointF(0, 0), rest_);
}

// MARK: DockPlusButton

DockPlusButton::DockPlusButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("DockPlus"));
    setToolTip(QStringLiteral("Pick tools"));
    setAccessibleName(toolTip());
    setFixedSize(sizeHint());
    press_.setOnChange([this] { update(); });
    connect(this, &QAbstractButton::pressed, this, [this] { press_.setTarget(0.95, Motion::kPress); });
    connect(this, &QAbstractButton::released, this, [this] { press_.setTarget(1, Motion::kPress); });
}

QSize DockPlusButton::sizeHint() const {
    return {int(DockIcon::kSide), int(DockIcon::kSide)};
}

bool DockPlusButton::event(QEvent* e) {
    // Unlike a tool button, the plus has no selected state to leave out, so it claims the press
    // keys each time.
    if (e->type() == QEvent::ShortcutOverride && FocusVisible::isPressKey(static_cast<QKeyEvent*>(e))) {
        e->accept();
        return true;
    }
    return QAbstractButton::event(e);
}

void DockPlusButton::keyPressEvent(QKeyEvent* e) {
    if (!dockKey(this, e)) QAbstractButton::keyPressEvent(e);
}

void DockPlusButton::focusInEvent(QFocusEvent* e) {
    QAbstractButton::focusInEvent(e);
    if (Dock* dock = dockOf(this)) dock->keyboardMoved();
}

void DockPlusButton::focusOutEvent(QFocusEvent* e) {
    QAbstractButton::focusOutEvent(e);
    if (Dock* dock = dockOf(this)) dock->keyboardMoved();
}

void DockPlusButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = press_.value();
    // Moving the origin to the centre and back makes the plus shrink in place, towards 0.95 while
    // pressed; scaling alone would pull it to the top-left corner.
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(s, s);
    p.translate(-width() / 2.0, -height() / 2.0);
    Icons::draw(p, Symbol("plus"), QRectF(rect()), 11, Palette::secondary());
}

// MARK: Dock

Dock::Dock(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Dock"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Made before there are any tools, so buttons() can end with it and tabStop() can fall back on
    // it in an empty row.
    plus_ = new DockPlusButton(this);
    connect(plus_, &QAbstractButton::clicked, this, &Dock::plusClicked);
    circleX_.setOnChange([this] { circleMoved(); });
    circleX_.setOnSettled([this] {
        // Ends the colour mix, so the disc at rest has the selected tool's colour alone.
        circleFrom_.reset();
        circleMoved();
    });
    // The ring comes and goes with the keyboard's use.
    connect(&FocusVisible::shared(), &FocusVisible::changed, this, &Dock::keyboardMoved);
}

QRect Dock::discArea() const {
    // No button for the selected tool means no disc, hence an empty area.
    const auto centre = selectionCentre();
    if (!centre) return {};
    // Half the disc, the reach of its glow and one pixel to spare for soft edges. Too small a
    // reach would leave traces of the glow behind a glide.
    const double reach = DockIcon::kSide / 2 + NeonGlow::reach(kDiscGlow) + 1;
    return QRectF(centre->x() - reach, centre->y() - reach, 2 * reach, 2 * reach).toAlignedRect();
}

void Dock::circleMoved() {
    const QRect now = discArea();
    // The old area is included to wipe the disc from where it was; the new one alone would leave a
    // trail.
    update(drawnDisc_.united(now));
    drawnDisc_ = now;
}

QSizeF Dock::capsuleSize(int toolCount) {
    const int n = std::max(0, toolCount);
    // Three tools make 5 items with 4 gaps: four buttons counting the plus, the separator's slot,
    // 4 times kSpacing and the padding at both ends. placeChildren() and buttonCentreX() walk the
    // same layout, so a change here must be made there too.
    const int items = n + 2; // buttons, separator, plus
    const double width =
        n * DockIcon::kSide + kSeparatorSlot + DockIcon::kSide + kSpacing * (items - 1) + 2 * kPaddingX;
    return {width, DockIcon::kSide + 2 * kPaddingY};
}

QSize Dock::sizeHint() const {
    const QSizeF capsule = capsuleSize(int(tools_.size()));
    return {int(std::ceil(capsule.width() + 2 * kGlowMargin)),
            int(std::ceil(capsule.height() + 2 * kGlowMargin))};
}

// Centred in the widget, so spare room is shared between both sides. Buttons, disc and separator
// are all placed from this rectangle.
QRectF Dock::capsuleRect() const {
    const QSizeF size = capsuleSize(int(tools_.size()));
    return {(width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height()};
}

void Dock::setTools(const std::vector<ToolID>& tools) {
    // The order counts as well: the same tools in another order rebuild the row.
    if (tools == tools_ && icons_.size() == tools.size()) return;
    tools_ = tools;
    for (DockIcon* icon : icons_)
        retire(icon);
    icons_.clear();
    for (ToolID tool : tools_) {
        auto* icon = new DockIcon(tool, this);
        icon->setSelected(tool == selected_);
        // The tool is captured by value, so each button keeps its own.
        connect(icon, &QAbstractButton::clicked, this, [this, tool] { Q_EMIT toolClicked(tool); });
        icon->show();
        icons_.push_back(icon);
    }
    // Must come after the loop: new buttons start without a focus policy, and the choice of the
    // stop needs the finished row.
    updateTabStop();
    // A new row has no motion to carry over.
    circleFrom_.reset();
    // If the selected tool is not in the row, the old position stays, unseen, because
    // selectionCentre() then returns nothing.
    if (auto x = buttonCentreX(selected_)) circleX_.setValue(*x);
    updateGeometry();
    // Called directly because a new row may leave the widget's size unchanged, and then no resize
    // event would place the buttons.
    placeChildren();
    update();
}

std::optional<double> Dock::buttonCentreX(ToolID tool) const {
    const auto it = std::find(tools_.begin(), tools_.end(), tool);
    if (it == tools_.end()) return std::nullopt;
    const auto index = double(it - tools_.begin());
    // Relative to the capsule, so a resize of the dock does not disturb a glide. The third button
    // has index 2: the padding, two buttons with their gaps, then half a button.
    return kPaddingX + index * (DockIcon::kSide + kSpacing) + DockIcon::kSide / 2;
}

void Dock::setSelected(ToolID tool, bool animated) {
    // A repeated call for the same tool leaves a running glide alone, even when it asks for no
    // animation.
    if (tool == selected_) return;
    const ToolID old = selected_;
    selected_ = tool;
    for (DockIcon* icon : icons_)
        icon->setSelected(icon->tool() == tool);
    updateTabStop();
    const auto from = buttonCentreX(old);
    const auto to = buttonCentreX(tool);
    if (to && from && animated) {
        // Glide from wherever the circle is now, keeping its motion.
        if (!circleX_.isAnimating()) circleX_.setValue(*from);
        circleFrom_ = old;
        // paintEvent() measures the colour's progress from the old button's centre.
        circleFromX_ = *from;
        circleX_.setTarget(*to, kSelectionSpring);
    } else {
        // The disc jumps when no animation is wanted or either tool has no button, as there is
        // then no way to glide along.
        circleFrom_.reset();
        if (to) circleX_.setValue(*to);
    }
    update();
}

std::optional<QPointF> Dock::selectionCentre() const {
    if (!buttonCentreX(selected_)) return std::nullopt;
    const QRectF capsule = capsuleRect();
    // The x is the gliding value, not the button's own centre, so during a glide this point lies
    // between buttons.
    return QPointF(capsule.left() + circleX_.value(), capsule.top() + kPaddingY + DockIcon::kSide / 2);
}

std::vector<QAbstractButton*> Dock::buttons() const {
    // Left to right with the plus last; moveKeyboard() relies on this order for its steps.
    std::vector<QAbstractButton*> out(icons_.begin(), icons_.end());
    out.push_back(plus_);
    return out;
}

QAbstractButton* Dock::tabStop() const {
    // The selected tool's button comes first, then the first tool, then the plus, so there is a
    // stop even with no tools.
    if (DockIcon* icon = iconFor(selected_)) return icon;
    return icons_.empty() ? static_cast<QAbstractButton*>(plus_) : icons_.front();
}

QAbstractButton* Dock::focusedButton() const {
    for (QAbstractButton* b : buttons())
        if (b->hasFocus()) return b;
    return nullptr;
}

QAbstractButton* Dock::keyboardButton() const {
    // focusWidget() still names the window's focus child while the window is inactive, when
    // hasFocus() is false for all the buttons.
    const QWidget* focus = window()->focusWidget();
    for (QAbstractButton* b : buttons())
        if (b == focus) return b;
    return tabStop();
}

void Dock::updateTabStop() {
    // One stop for the whole row, so Tab passes the dock in one step; the
    // arrows walk inside it.
    QAbstractButton* stop = tabStop();
    for (QAbstractButton* b : buttons())
        b->setFocusPolicy(b == stop ? Qt::TabFocus : Qt::NoFocus);
}

void Dock::moveKeyboard(QAbstractButton* from, int step, bool jump) {
    const std::vector<QAbstractButton*> row = buttons();
    const auto at = std::find(row.begin(), row.end(), from);
    if (at == row.end()) return;
    const int last = int(row.size()) - 1;
    int to = jump ? (step < 0 ? 0 : last) : int(at - row.begin()) + step;
    // The ends stop instead of wrapping round: with three tools the last index is 3, so Right on
    // the plus gives 4 and is held at 3.
    to = std::clamp(to, 0, last);
    row[size_t(to)]->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

QRectF Dock::ringRect(const QAbstractButton* button) const {
    const double grow = 2.5;
    // In the dock's coordinates and 2.5 beyond the button on each side, where the button could not
    // paint it itself.
    return QRectF(button->geometry()).adjusted(-grow, -grow, grow, grow);
}

void Dock::keyboardMoved() {
    // Stays empty when no button has the focus or the ring is off; the update then only wipes the
    // old ring.
    QRect now;
    if (QAbstractButton* b = focusedButton(); b && FocusVisible::isOn())
        now = ringRect(b).toAlignedRect().adjusted(-2, -2, 2, 2);
    update(drawnRing_.united(now));
    drawnRing_ = now;
}

DockIcon* Dock::iconFor(ToolID tool) const {
    for (DockIcon* icon : icons_)
        if (icon->tool() == tool) return icon;
    return nullptr;
}

void Dock::resizeEvent(QResizeEvent*) {
    placeChildren();
}

void Dock::placeChildren() {
    const QRectF capsule = capsuleRect();
    double x = capsule.left() + kPaddingX;
    const double y = capsule.top() + kPaddingY;
    for (DockIcon* icon : icons_) {
        // Only the position handed to the button is rounded. The running x keeps its fraction, so
        // rounding errors do not add up along the row.
        icon->move(int(std::round(x)), int(std::round(y)));
        x += DockIcon::kSide + kSpacing;
    }
    // The gap after the last tool is already in x; this adds the separator's slot and the gap
    // behind it.
    x += kSeparatorSlot + kSpacing;
    plus_->move(int(std::round(x)), int(std::round(y)));
}

void Dock::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = capsuleRect();
    const double radius = capsule.height() / 2;

    // The capsule and its inner border, both white at 6 %, and the
    // separator before the plus button. They stand still under the
    // circle's glide and the panel's glow, so they are drawn once and
    // copied where the painter lands on whole device pixels.
    const QColor fill = Theme::white(0.06);
    const QColor divider = Palette::divider();
    // The separator stands 4 into its slot, past the last tool and that tool's gap.
    const double sepX = capsule.left() + kPaddingX + double(tools_.size()) * (DockIcon::kSide + kSpacing) + 4;
    const auto paintCapsule = [&](QPainter& q) {
        QPainterPath shape;
        shape.addRoundedRect(capsule, radius, radius);
        q.fillPath(shape, fill);
        q.setPen(QPen(fill, 1));
        q.setBrush(Qt::NoBrush);
        const QRectF inner = capsule.adjusted(0.5, 0.5, -0.5, -0.5);
        q.drawRoundedRect(inner, radius - 0.5, radius - 0.5);
        q.fillRect(QRectF(sepX, capsule.center().y() - 8, 1, 16), divider);
        ++capsuleDraws_;
    };
    const std::optional<double> ratio = KeptPicture::wholePixelRatio(p);
    if (!ratio) {
        paintCapsule(p);
    } else {
        // The capsule's rectangle is part of the check because another number of tools can change
        // it while the widget keeps its size.
        if (capsule_.isNull() || capsule_.devicePixelRatio() != *ratio ||
            capsule_.size() != size() * *ratio || capsuleFor_ != capsule ||
            capsuleColours_[0] != fill.rgba() || capsuleColours_[1] != divider.rgba()) {
            capsule_ = KeptPicture::draw(size(), *ratio, paintCapsule);
            capsuleFor_ = capsule;
            capsuleColours_[0] = fill.rgba();
            capsuleColours_[1] = divider.rgba();
        }
        p.drawImage(QPointF(0, 0), capsule_);
    }

    // The selection circle, gliding between buttons; its colour follows the
    // way from the old tool's to the new one's.
    if (auto centre = selectionCentre()) {
        QColor colour = circleColour(selected_);
        if (circleFrom_) {
            const double span = circleX_.target() - circleFromX_;
            // From 40 to 100, a disc at 70 is half way and gets an even mix. Where the way is
            // almost nil the new colour is taken at once, which avoids dividing by zero.
            const double progress = std::abs(span) < 0.01 ? 1 : (circleX_.value() - circleFromX_) / span;
            colour = Theme::mix(circleColour(*circleFrom_), colour, progress);
        }
        // Noted at each paint, so the next circleMoved() wipes the disc that is really on screen.
        drawnDisc_ = discArea();
        const QRectF disc(centre->x() - DockIcon::kSide / 2, centre->y() - DockIcon::kSide / 2,
                          DockIcon::kSide, DockIcon::kSide);
        // The glow is blurred over the disc's own square (and the glow's
        // margin), once: the glide only moves it.
        glow_.paint(p, disc, Theme::accent(selected_), kDiscGlow, {}, [disc](QPainter& q) {
            q.setBrush(Qt::white);
            q.setPen(Qt::NoPen);
            q.drawEllipse(disc);
        });
        // The disc covers the middle of its glow. The glyphs end up above both, since child
        // widgets are painted after their parent.
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(disc);
    }

    // The keyboard's ring, just outside the button it is on, clear of the
    // selection circle under it, while the keyboard is in use.
    if (QAbstractButton* b = focusedButton(); b && FocusVisible::ringShows(b)) {
        const QRectF ring = ringRect(b);
        // The buttons are square, so half the ring's height as its radius makes a circle around
        // the disc.
        Component::paintFocusRing(p, ring, ring.height() / 2);
    }
}

} // namespace Quorvel

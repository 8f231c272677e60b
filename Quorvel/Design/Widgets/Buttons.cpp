/*
 * Lays out and paints the capsule, icon and chip buttons and the one-of-many chip picker. In each
 * widget the size hint and the paint code use the same paddings, symbol factor of 1.2 and text
 * measures, so a number changed in one place has to change in the other. Hover effects are
 * computed from hoverAmount() at paint time and not stored. In the picker, clicks and arrow keys
 * both end in clickChip, which updates the selection, moves the highlight springs and then tells
 * the callback; setSelection does the same without the callback.
 */
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/FocusVisible.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/LaidOutText.h"
#include "Quorvel/Design/Tokens/Shapes.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/HotSpot.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace Quorvel {

namespace {
// Kept per text: sizes and chip places are asked for on every paint.
double textWidth(const QFont& f, const QString& s) {
    return LaidOutText::advance(f, s);
}
double textHeight(const QFont& f) {
    return QFontMetricsF(f).height();
}
} // namespace

// MARK: AccentButton

AccentButton::AccentButton(QString title, std::optional<Symbol> symbol, QColor accent,
                           std::function<void()> action, QWidget* parent, AccentButtonStyle style)
    : Component(parent), title_(std::move(title)), symbol_(symbol), accent_(accent),
      style_(std::move(style)) {
    setAction(std::move(action));
    setAccessibleName(title_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setPressStyle(style_.press);
    // The neon glow surrounds the capsule, outside the widget; a halo is
    // drawn inside the room the widget keeps for it.
    if (!style_.halo) setGlow(6, [this] { return accent_; });
}

QFont AccentButton::titleFont() const {
    return Fonts::system(style_.titleSize, Fonts::Weight::semibold);
}

// With the default style, a title 40 wide needs 12 + 40 + 12 = 64, and a symbol adds 11 * 1.2 + 5
// = 18.2, which rounds up to 83. The margin for the halo is added on both sides, and capsuleRect
// takes it off again.
QSize AccentButton::sizeHint() const {
    double w = style_.padding + textWidth(titleFont(), title_) + style_.padding;
    if (symbol_) w += style_.symbolSize * 1.2 + style_.symbolSpacing;
    const double h = style_.height > 0 ? style_.height
                                       : 6 + std::max(textHeight(titleFont()), style_.symbolSize * 1.2) + 6;
    const double m = margin();
    return QSize(int(std::ceil(w + 2 * m)), int(std::ceil(h + 2 * m)));
}

QRectF AccentButton::focusRingRect() const {
    // Insets the ring by half its width, so that a stroke centred on this rectangle reaches the
    // capsule's edge and does not spill into the halo's room.
    const double half = kFocusRingWidth / 2;
    return capsuleRect().adjusted(half, half, -half, -half);
}

double AccentButton::focusRingRadius() const {
    return focusRingRect().height() / 2;
}

// The margin is the halo's reach under the pointer even at rest, so hovering changes neither the
// widget's size nor the capsule's place.
QRectF AccentButton::capsuleRect() const {
    const double m = margin();
    return QRectF(rect()).adjusted(m, m, -m, -m);
}

// Symbol and title are placed from the left padding. The one that comes second starts after the
// first one's width and the symbol spacing, so symbolRect measures the title when the symbol
// follows it, and titleRect asks symbolRect when it leads.
QRectF AccentButton::symbolRect() const {
    if (!symbol_) return {};
    const QRectF c = capsuleRect();
    const double w = style_.symbolSize * 1.2;
    const double x = style_.symbolAfterTitle
                         ? c.left() + style_.padding + textWidth(titleFont(), title_) + style_.symbolSpacing
                         : c.left() + style_.padding;
    return QRectF(x, c.top(), w, c.height());
}

QRectF AccentButton::titleRect() const {
    const QRectF c = capsuleRect();
    const double x = symbol_ && !style_.symbolAfterTitle ? symbolRect().right() + style_.symbolSpacing
                                                         : c.left() + style_.padding;
    return QRectF(x, c.top(), textWidth(titleFont(), title_), c.height());
}

double AccentButton::haloOpacity() const {
    if (!style_.halo) return 0;
    const auto& h = *style_.halo;
    // Goes in a straight line from the resting to the hover value: from 0.2 to 0.5, half hovered,
    // gives 0.35. A disabled button keeps the resting opacity.
    return isEnabled() ? h.opacity + (h.hoverOpacity - h.opacity) * hoverAmount() : h.opacity;
}

double AccentButton::haloRadius() const {
    if (!style_.halo) return 0;
    const auto& h = *style_.halo;
    return h.radius + (h.hoverRadius - h.radius) * hoverAmount();
}

void AccentButton::paint(QPainter& p) {
    const bool on = isEnabled();
    if (!on && style_.disabledOpacity < 1) p.setOpacity(style_.disabledOpacity);
    const QRectF c = capsuleRect();
    const double r = c.height() / 2;
    if (style_.halo) {
        // Rings of the colour, fainter as they reach out, under the capsule.
        const double reach = haloRadius();
        const double alpha = haloOpacity();
        // Draws from the outermost shape inwards. Each is a filled shape, not an outline, so they
        // overlap and the light builds up towards the capsule. With a reach of 12 they grow by 12,
        // 10 and so on down to 2, and their opacity rises from alpha / 36 to alpha / 6.
        for (int i = 6; i >= 1; --i) {
            const double grow = reach * i / 6.0;
            QPainterPath ring;
            ring.addRoundedRect(c.adjusted(-grow, -grow, grow, grow), r + grow, r + grow);
            p.fillPath(ring, Theme::withOpacity(accent_, alpha / 6.0 * (1.0 - (i - 1) / 6.0)));
        }
    }
    const double fill = on ? style_.fill + (style_.hoverFill - style_.fill) * hoverAmount() : style_.fill;
    // Painted after the halo, whose shapes also cover the capsule's area. With a fill below 1 the
    // halo shows through.
    p.fillPath(Shapes::capsule(c), Theme::withOpacity(accent_, fill));
    if (symbol_) Icons::draw(p, *symbol_, symbolRect(), style_.symbolSize, style_.label);
    p.setFont(titleFont());
    p.setPen(style_.label);
    QRectF title = titleRect();
    title.setWidth(title.width() + 1);
    LaidOutText::draw(p, title, Qt::AlignLeft | Qt::AlignVCenter, title_);
}

// MARK: IconButton

IconButton::IconButton(Symbol symbol, double size, QColor tint, std::optional<QString> help,
                       std::function<void()> action, QWidget* parent)
    : Component(parent), symbol_(symbol), size_(size), tint_(tint) {
    setAction(std::move(action));
    setToolTip(help.value_or(QString()));
    setAccessibleName(
        help.value_or(QString::fromUtf8(symbol.name().data(), qsizetype(symbol.name().size()))));
    // The side is rounded to whole pixels, a size of 12 giving 26.4 and so 26. sizeHint must round
    // the same way to agree with the fixed size.
    const int side = int(std::lround(size * kSideFactor));
    setFixedSize(side, side);
}

void IconButton::setSymbol(Symbol symbol) {
    if (symbol == symbol_) return;
    symbol_ = symbol;
    update();
}

void IconButton::setTint(QColor tint) {
    if (tint == tint_) return;
    tint_ = tint;
    update();
}

QSize IconButton::sizeHint() const {
    const int side = int(std::lround(size_ * kSideFactor));
    return QSize(side, side);
}

double IconButton::circleOpacity() const {
    // Half hovered this gives 0.105.
    return 0.06 + (0.15 - 0.06) * hoverAmount();
}

void IconButton::paint(QPainter& p) {
    const double side = size_ * kSideFactor;
    const QRectF r(0, 0, side, side);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::white(circleOpacity()));
    p.drawEllipse(r);
    Icons::draw(p, symbol_, r, size_, tint_);
}

// MARK: ChipButton

namespace {
QFont chipTitleFont() {
    return Fonts::system(11, Fonts::Weight::medium);
}
constexpr double kChipSymbol = 10;
} // namespace

ChipButton::ChipButton(QString title, std::optional<Symbol> symbol, bool active, QColor accent,
                       std::function<void()> action, QWidget* parent)
    : Component(parent), title_(std::move(title)), symbol_(symbol), active_(active), accent_(accent) {
    setAction(std::move(action));
    setAccessibleName(title_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ChipButton::setActive(bool active) {
    active_ = active;
    update();
}

QColor ChipButton::fillColor() const {
    if (active_) return accent_;
    return Theme::white(0.08 + (0.14 - 0.08) * hoverAmount());
}

QColor ChipButton::foregroundColor() const {
    // An active chip is filled with the accent, so its text turns dark; on the faint white fill it
    // takes the palette's text colour.
    return active_ ? Theme::withOpacity(Qt::black, 0.85) : Palette::text();
}

// A title 30 wide with a symbol needs 9 + 30 + 9 and 12 + 4 more, 64 in all. paint then starts the
// title at 25.
QSize ChipButton::sizeHint() const {
    double w = 9 + textWidth(chipTitleFont(), title_) + 9;
    if (symbol_) w += kChipSymbol * 1.2 + 4;
    const double h = 5 + std::max(textHeight(chipTitleFont()), kChipSymbol * 1.2) + 5;
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

void ChipButton::paint(QPainter& p) {
    // Multiplied into the painter's opacity, so one that is already set still counts.
    p.setOpacity(p.opacity() * drawnOpacity());
    const QRectF r(rect());
    p.fillPath(Shapes::capsule(r), fillColor());
    const QColor fg = foregroundColor();
    double x = 9;
    if (symbol_) {
        Icons::draw(p, *symbol_, QRectF(x, 0, kChipSymbol * 1.2, height()), kChipSymbol, fg);
        x += kChipSymbol * 1.2 + 4;
    }
    p.setFont(chipTitleFont());
    p.setPen(fg);
    // The title gets what is left after the right padding, plus one unit of slack over its
    // measured width. In a narrower chip it ends in an ellipsis.
    LaidOutText::draw(p, QRectF(x, 0, width() - x - 9 + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                      LaidOutText::elided(p, title_, Qt::ElideRight, width() - x - 9 + 1));
}

// MARK: ChipPicker

namespace {
QFont pickerFont() {
    return Fonts::system(11, Fonts::Weight::semibold);
}
} // namespace

ChipPicker::ChipPicker(std::vector<Option> options, QString selection, QColor accent,
                       std::function<void(const QString&)> onSelect, QWidget* parent)
    : Component(parent), options_(std::move(options)), selection_(std::move(selection)), accent_(accent),
      onSelect_(std::move(onSelect)), hlX_(0, 0.05), hlW_(0, 0.05), hlOpacity_(0) {
    setPressStyle(PressStyle::none());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (SpringValue* v : {&hlX_, &hlW_, &hlOpacity_})
        v->setOnChange([this] { update(); });
    // One child per option, in the same order, carries that chip's accessible name. The options
    // are not changed after construction, so chipNames_ and options_ stay index for index alike.
    // The picker owns the children as their parent.
    for (size_t i = 0; i < options_.size(); ++i) {
        auto* name = new FigureSpot(this);
        name->setGeometry(chipRect(int(i)).toAlignedRect());
        chipNames_.push_back(name);
    }
    describeChips();
    moveHighlight(false);
    setCursor(Qt::PointingHandCursor);
    setKeyboardReachable();
}

// Has to run after each change of selection_, or the word "selected" stays on the old chip. The
// cast holds because the constructor puts nothing but FigureSpot into chipNames_.
void ChipPicker::describeChips() {
    const auto selected = selectedIndex();
    for (size_t i = 0; i < chipNames_.size(); ++i)
        static_cast<FigureSpot*>(chipNames_[i])
            ->describe(options_[i].text,
                       selected && *selected == int(i) ? QStringLiteral("selected") : QString());
}

void ChipPicker::setKeyboardReachable() {
    // The ring is drawn around the chosen chip (paint), not the row.
    setFocusPolicy(Qt::TabFocus);
    update();
}

void ChipPicker::keyPressEvent(QKeyEvent* e) {
    const int last = int(options_.size()) - 1;
    // With nothing chosen this is -1, from where both Left and Right lead to chip 0.
    const int at = selectedIndex().value_or(-1);
    int next = -2;
    switch (e->key()) {
    case Qt::Key_Left:
        next = std::max(at - 1, 0);
        break;
    case Qt::Key_Right:
        next = std::min(at + 1, last);
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = last;
        break;
    default:
        Component::keyPressEvent(e);
        return;
    }
    // Accepted even when the selection cannot move, so an arrow at either end of the row is not
    // passed on to the parent.
    e->accept();
    // At the ends next equals at, and the callback is not called again for the same chip. An empty
    // row has last = -1 and does nothing.
    if (last >= 0 && next != at) clickChip(next);
}

bool ChipPicker::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        // Each chip's own text, where the pointer rests.
        auto* help = static_cast<QHelpEvent*>(e);
        for (int i = 0; i < int(options_.size()); ++i) {
            if (chipRect(i).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), options_[size_t(i)].text, this,
                                   chipRect(i).toAlignedRect());
                return true;
            }
        }
        // The pointer rests in a gap or on the margin, so a tooltip left from a chip is taken
        // away.
        QToolTip::hideText();
        e->ignore();
        return true;
    }
    return Component::event(e);
}

// When several options hold the same value the first one counts as selected. paint, the key
// handling and the highlight all depend on this index.
std::optional<int> ChipPicker::selectedIndex() const {
    for (size_t i = 0; i < options_.size(); ++i)
        if (options_[i].value == selection_) return int(i);
    return std::nullopt;
}

// The row has a margin of 2, 9 on both sides of each text and gaps of 2. With texts 20 and 30
// wide, chip 0 starts at 2 and is 38 wide, and chip 1 starts at 42 and is 48 wide. The index
// counts from 0; one past the end gives a rectangle of no width.
QRectF ChipPicker::chipRect(int index) const {
    const QFont f = pickerFont();
    const double h = 4 + textHeight(f) + 4;
    double x = 2;
    for (int i = 0; i < index && i < int(options_.size()); ++i)
        x += 9 + textWidth(f, options_[size_t(i)].text) + 9 + 2;
    const double w = index < int(options_.size()) ? 9 + textWidth(f, options_[size_t(index)].text) + 9 : 0;
    return QRectF(x, 2, w, h);
}

QSize ChipPicker::sizeHint() const {
    // Just the margin of 2 on each side, as there is no last chip to measure.
    if (options_.empty()) return QSize(4, 4);
    const QRectF last = chipRect(int(options_.size()) - 1);
    return QSize(int(std::ceil(last.right() + 2)), int(std::ceil(last.bottom() + 2)));
}

// Reads the new place from selectedIndex, so selection_ must be set before the call.
void ChipPicker::moveHighlight(bool animated) {
    const auto index = selectedIndex();
    if (!index) {
        hlOpacity_.setValue(0);
        return;
    }
    const QRectF r = chipRect(*index);
    // A highlight that was hidden appears at its chip at once; sliding would start from the place
    // it had before it was hidden.
    if (!animated || hlOpacity_.value() == 0) {
        hlX_.setValue(r.x());
        hlW_.setValue(r.width());
        hlOpacity_.setValue(1);
        return;
    }
    // Position and width are sprung separately, so the capsule changes its width on the way:
    // between the chips of 38 and 48, x goes from 2 to 42.
    hlX_.setTarget(r.x(), Motion::kPress);
    hlW_.setTarget(r.width(), Motion::kPress);
}

void ChipPicker::setSelection(const QString& value) {
    // Setting the same value again leaves a slide in progress alone.
    if (value == selection_) return;
    selection_ = value;
    // Off screen the highlight just moves: nothing slides unseen.
    moveHighlight(isVisible());
    describeChips();
    update();
}

std::optional<QRectF> ChipPicker::highlightRect() const {
    if (hlOpacity_.value() <= 0 || !selectedIndex()) return std::nullopt;
    // All chips share one top and height, so the first chip gives them whichever is selected.
    const QRectF any = chipRect(0);
    return QRectF(hlX_.value(), any.y(), hlW_.value(), any.height());
}

QColor ChipPicker::textColor(int index) const {
    const auto sel = selectedIndex();
    return sel && *sel == index ? Theme::withOpacity(Qt::black, 0.88) : Palette::secondary();
}

// An index out of range is ignored. The callback runs last, so a handler that asks for selection()
// gets the new value, and it runs even if that chip was already selected.
void ChipPicker::clickChip(int index) {
    if (index < 0 || index >= int(options_.size())) return;
    const QString value = options_[size_t(index)].value;
    setSelection(value);
    if (onSelect_) onSelect_(value);
}

void ChipPicker::mousePressEvent(QMouseEvent* e) {
    // Accepting the press is what makes Qt send the matching release here; an ignored press would
    // go to the parent.
    e->accept();
}

void ChipPicker::mouseReleaseEvent(QMouseEvent* e) {
    // The chip under the pointer at release is chosen, wherever the press began. A release in a
    // gap or outside the row chooses nothing.
    for (int i = 0; i < int(options_.size()); ++i) {
        if (chipRect(i).contains(e->position())) {
            clickChip(i);
            break;
        }
    }
    e->accept();
}

void ChipPicker::paint(QPainter& p) {
    p.fillPath(Shapes::capsule(QRectF(rect())), Theme::white(0.07));
    // Lies over the row's background and under the texts. The text colours follow the selection at
    // once, while the capsule may still be sliding.
    if (auto hl = highlightRect()) p.fillPath(Shapes::capsule(*hl), accent_);
    p.setFont(pickerFont());
    for (int i = 0; i < int(options_.size()); ++i) {
        p.setPen(textColor(i));
        LaidOutText::draw(p, chipRect(i), Qt::AlignCenter, options_[size_t(i)].text);
    }
    // The keyboard is here: the ring sits on the chosen chip, the one the
    // arrows move.
    if (FocusVisible::ringShows(this)) {
        if (auto hl = highlightRect()) {
            // One unit outside the highlight, then cut back to stay 0.75 inside the widget, so the
            // ring is not clipped when the row gets less room than its size hint.
            const QRectF ring =
                hl->adjusted(-1, -1, 1, 1).intersected(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
            paintFocusRing(p, ring, ring.height() / 2);
        }
    }
}

} // namespace Quorvel

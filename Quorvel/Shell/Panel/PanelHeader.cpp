/*
 * Draws the panel's top row and lays it out by hand, without a Qt layout. The title widget
 * animates itself with two springs, one cross-fading the tools and one popping the flash pill in
 * and out. Whenever its wanted size changes it calls updateGeometry(), and the row answers the
 * resulting layout request by placing its children again. Changes of tool, pin, sizes and flash
 * arrive as signals from the shared state objects. The buttons act through callbacks or write to
 * that state, so a click on the pin comes back as a signal before its look changes.
 */
#include "Quorvel/Shell/Panel/PanelHeader.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/LaidOutText.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Shell/NotchState.h"
#include "Quorvel/Shell/Panel/StatusReadout.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace Quorvel {

using QuorvelKit::ToolID;

namespace {

constexpr double kGlyphSize = 11;
constexpr double kGroupSpacing = 6;

QString titleOf(ToolID tool) {
    return QString::fromUtf8(QuorvelKit::title(tool));
}

QFont titleFont() {
    return Fonts::system(13, Fonts::Weight::semibold);
}
QFont pillFont() {
    return Fonts::system(11, Fonts::Weight::semibold);
}

double textWidth(const QFont& font, const QString& text) {
    return LaidOutText::advance(font, text);
}

} // namespace

// MARK: HeaderTitle

HeaderTitle::HeaderTitle(ToolID tool, QWidget* parent) : QWidget(parent), tool_(tool) {
    setObjectName(QStringLiteral("HeaderTitle"));
    setAccessibleName(titleOf(tool));
    swap_.setOnChange([this] { update(); });
    // The old tool is needed only during the fade; once it is gone, paintEvent draws the current
    // one at full opacity.
    swap_.setOnSettled([this] { previous_.reset(); });
    // The pill's amount is part of sizeHint(), so each step of the spring needs a new layout as
    // well as a repaint.
    pill_.setOnChange([this] {
        updateGeometry();
        update();
    });
}

void HeaderTitle::setTool(ToolID tool) {
    if (tool == tool_) return;
    // Taken before tool_ is overwritten. A second change in mid-fade restarts from 0 with the tool
    // just replaced as the old one, so at most two titles are ever drawn.
    previous_ = tool_;
    tool_ = tool;
    setAccessibleName(titleOf(tool));
    swap_.setValue(0);
    swap_.setTarget(1, Motion::kPress);
    updateGeometry();
}

void HeaderTitle::setFlash(std::optional<QString> flash) {
    if (flash == flash_) return;
    flash_ = std::move(flash);
    // Left alone when the flash ends, so the shrinking pill still has its words and its width. A
    // new flash over a shown one swaps the text while the target stays 1.
    if (flash_) pillText_ = *flash_;
    setAccessibleDescription(flash_.value_or(QString()));
    pill_.setTarget(flash_ ? 1 : 0, Motion::kAppear);
    updateGeometry();
    update();
}

double HeaderTitle::pillWidth() const {
    // Eight points of padding on each side of the text.
    return pillText_.isEmpty() ? 0 : textWidth(pillFont(), pillText_) + 16;
}

QSize HeaderTitle::sizeHint() const {
    // Held to 1 so the spring's overshoot doesn't widen the row; paintEvent lets the pill itself
    // grow to 1.2.
    const double pill = std::clamp(pill_.value(), 0.0, 1.0);
    // The pill's share grows with its amount: with 40 points of text it is 56 wide, and at 0.5 it
    // adds (6 + 56) * 0.5 = 31 points.
    const double w = kGlyphSize * 1.5 + kGroupSpacing + textWidth(titleFont(), titleOf(tool_)) +
                     (pill > 0.001 ? (kGroupSpacing + pillWidth()) * pill : 0);
    return {int(std::ceil(w)), 20};
}

void HeaderTitle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double midY = height() / 2.0;
    const QRectF glyphBox(0, midY - 9, kGlyphSize * 1.5, 18);
    const double titleX = glyphBox.right() + kGroupSpacing;
    const double t = std::clamp(swap_.value(), 0.0, 1.0);

    // The glyph and the title cross-fade when the tool changes.
    const auto drawTool = [&](ToolID tool, double opacity) {
        if (opacity <= 0.001) return;
        p.setOpacity(opacity);
        const QColor accent = Theme::accent(tool);
        const Symbol symbol = Symbol::namedOrFallback(QuorvelKit::symbol(tool));
        // The glow is left out while the glyph is partly transparent, and is keyed by the tool it
        // belongs to.
        if (Theme::isNeon() && opacity > 0.999) {
            glow_.paint(p, QRectF(rect()), accent, 5, {double(int(tool))},
                        [&](QPainter& q) { Icons::draw(q, symbol, glyphBox, kGlyphSize, Qt::white); });
        }
        Icons::draw(p, symbol, glyphBox, kGlyphSize, accent);
        p.setFont(titleFont());
        p.setPen(Palette::text());
        LaidOutText::draw(p, QRectF(titleX, 0, width() - titleX, height()), Qt::AlignLeft | Qt::AlignVCenter,
                          titleOf(tool));
    };
    if (previous_) drawTool(*previous_, 1 - t);
    drawTool(tool_, previous_ ? t : 1);
    // drawTool leaves its own opacity on the painter.
    p.setOpacity(1);

    // The flash pill pops in from nothing right of the title.
    const double pill = std::clamp(pill_.value(), 0.0, 1.2);
    if (pill > 0.001 && !pillText_.isEmpty()) {
        const QFontMetricsF metrics(pillFont());
        const double w = pillWidth(), h = metrics.height() + 4;
        // Measured from the new tool's title even while the old one is still fading out, which
        // matches the width sizeHint() reports.
        const double x = titleX + textWidth(titleFont(), titleOf(tool_)) + kGroupSpacing;
        const QRectF capsule(x, midY - h / 2, w, h);
        p.save();
        p.setOpacity(std::clamp(pill, 0.0, 1.0));
        // Moving the origin to the capsule's centre and back makes the pill grow from its middle
        // instead of from the widget's corner.
        p.translate(capsule.center());
        p.scale(std::max(pill, 0.00001), std::max(pill, 0.00001));
        p.translate(-capsule.center());
        QPainterPath path;
        path.addRoundedRect(capsule, h / 2, h / 2);
        p.fillPath(path, Theme::accent(tool_));
        p.setFont(pillFont());
        p.setPen(QColor::fromRgbF(0, 0, 0, 0.88f));
        LaidOutText::draw(p, capsule, Qt::AlignCenter, pillText_);
        p.restore();
    }
}

// MARK: PanelHeader

PanelHeader::PanelHeader(NotchState& state, LiveStatus& live, Actions actions, QWidget* parent)
    : QWidget(parent), state_(state), live_(live), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("PanelHeader"));
    title_ = new HeaderTitle(state_.tool(), this);
    // The signal connected below reports later changes only, so a flash already showing is picked
    // up here.
    title_->setFlash(live_.flash());
    readout_ = new StatusReadout(this);
    settings_ = new IconButton(
        Symbol("gearshape.fill"), kButtonSize, Palette::secondary(), QStringLiteral("Settings"),
        [this] {
            // Calling an empty std::function throws, so an action left unset makes the button do
            // nothing.
            if (actions_.openSettings) actions_.openSettings();
        },
        this);
    settings_->setObjectName(QStringLiteral("HeaderSettings"));
    close_ = new IconButton(
        Symbol("xmark"), kButtonSize, Palette::secondary(), QStringLiteral("Close"),
        [this] {
            if (actions_.close) actions_.close();
        },
        this);
    close_->setObjectName(QStringLiteral("HeaderClose"));
    // Has to come after the title and the readout are created, because it ends in place(), which
    // uses both without a null check.
    rebuildPin();
    // The panel's keyboard chain takes them in the row's order.
    settings_->setKeyboardReachable(0);
    close_->setKeyboardReachable(0);

    connect(&state_, &NotchState::toolChanged, this, [this](ToolID tool) {
        title_->setTool(tool);
        rebuildPin(); // the pinned glyph wears the tool's colour
        // Places the row at once; the layout request from the title's updateGeometry() is only
        // posted and arrives later.
        place();
    });
    connect(&state_, &NotchState::pinnedChanged, this, [this] { rebuildPin(); });
    connect(&state_, &NotchState::sizesChanged, this, [this] {
        // Both the row's height and the gap kept for the camera come from the closed notch's size.
        updateGeometry();
        place();
    });
    connect(&live_, &LiveStatus::flashChanged, this, [this] { title_->setFlash(live_.flash()); });
}

void PanelHeader::rebuildPin() {
    const bool pinned = state_.pinned();
    const QColor tint = pinned ? Theme::accent(state_.tool()) : Palette::secondary();
    // Changed in place: the button may be the one pressed (or holding the
    // keyboard) when the pin flips.
    if (!pin_) {
        pin_ = new IconButton(
            pinned ? Symbol("pin.fill") : Symbol("pin"), kButtonSize, tint, QStringLiteral("Keep open"),
            [this] { state_.setPinned(!state_.pinned()); }, this);
        pin_->setObjectName(QStringLiteral("HeaderPin"));
        pin_->setKeyboardReachable(0);
        pin_->show();
    }
    pin_->setSymbol(pinned ? Symbol("pin.fill") : Symbol("pin"));
    pin_->setTint(tint);
    pin_->setAccessibleDescription(pinned ? QStringLiteral("pinned") : QString());
    place();
}

double PanelHeader::rowHeight() const {
    // A closed notch 24 high gives a row of 30, one 38 high gives 38.
    return std::max(30.0, state_.closed().height);
}

QSize PanelHeader::sizeHint() const {
    // The same closed width plus 12 that place() keeps free between the title and the readout; the
    // two must agree, or the title is cut at the hinted width.
    const double minimumGap = state_.closed().width + 12;
    double w = 2 * kPaddingX + title_->sizeHint().width() + kSpacing + minimumGap + kSpacing +
               readout_->sizeHint().width();
    for (QWidget* b :
         {static_cast<QWidget*>(pin_), static_cast<QWidget*>(settings_), static_cast<QWidget*>(close_)})
        if (b) w += kSpacing + b->sizeHint().width();
    return {int(std::ceil(w)), int(std::ceil(rowHeight()))};
}

void PanelHeader::resizeEvent(QResizeEvent*) {
    place();
}

bool PanelHeader::event(QEvent* event) {
    // A child asked for a new size (the flash pill growing, a new title).
    if (event->type() == QEvent::LayoutRequest) place();
    return QWidget::event(event);
}

// Works from the right edge inwards, so the title gets what is left. With a width of 600, buttons
// 20 wide and a readout 40 wide, the buttons start at 568, 540 and 512 and the readout at 464. A
// closed notch 180 wide then puts the limit at 464 - 8 - 192 - 8 = 256, leaving the title at most
// 244 points from its start at 12.
void PanelHeader::place() {
    const double h = rowHeight();
    const auto centreY = [h](QWidget* w) { return int(std::round((h - w->sizeHint().height()) / 2)); };
    // Trailing: close, settings, pin, readout, from the right edge inwards.
    double x = width() - kPaddingX;
    for (QWidget* b :
         {static_cast<QWidget*>(close_), static_cast<QWidget*>(settings_), static_cast<QWidget*>(pin_)}) {
        if (!b) continue;
        const QSize s = b->sizeHint();
        x -= s.width();
        b->setGeometry(int(std::round(x)), centreY(b), s.width(), s.height());
        x -= kSpacing;
    }
    const QSize readout = readout_->sizeHint();
    x -= readout.width();
    readout_->setGeometry(int(std::round(x)), centreY(readout_), readout.width(), readout.height());
    // Leading: the title group, kept clear of the camera's gap.
    const double limit = x - kSpacing - (state_.closed().width + 12) - kSpacing;
    const QSize title = title_->sizeHint();
    // In a narrow row the limit can fall left of the padding; the title's width then stops at 0
    // instead of going negative.
    title_->setGeometry(int(kPaddingX), centreY(title_),
                        int(std::max(0.0, std::min<double>(title.width(), limit - kPaddingX))),
                        title.height());
}

} // namespace Quorvel

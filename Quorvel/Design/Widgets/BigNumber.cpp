/*
 * Draws one large figure fitted to the widget's width and rolls it when the text changes. setText
 * and continueRoll hand the text to rolling_, whose change callback asks for a repaint; paint then
 * resolves the colour, fits the font and either draws the figure with its glow or lets rolling_
 * draw the frame. text_ and rolling_ must change together, because the resting frame is drawn from
 * text_ and the moving one from rolling_.
 */
#include "Quorvel/Design/Widgets/BigNumber.h"
#include "Quorvel/Design/Tokens/Fonts.h"

#include <QFontMetricsF>
#include <QPainter>

namespace Quorvel {

namespace {
QFont figureFont(double size) {
    return Fonts::system(size, Fonts::Weight::bold, Fonts::Design::rounded);
}
} // namespace

// rolling_ starts from the member text_, not the moved-from parameter, which relies on text_ being
// declared before rolling_ in the class.
BigNumber::BigNumber(QString text, std::optional<ToolID> tool, double size, std::optional<QColor> color,
                     QWidget* parent)
    : Component(parent), text_(std::move(text)), tool_(tool), size_(size), color_(color), rolling_(text_) {
    setPressStyle(PressStyle::none());
    setAccessibleName(text_);
    rolling_.setOnChange([this] { update(); });
}

void BigNumber::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text_);
    rolling_.setText(text, Motion::kAppear);
    updateGeometry();
    update();
}

void BigNumber::continueRoll(const RollingText& shown) {
    // The shown state is taken over first, so that setText rolls from there to this figure's text.
    rolling_.continueFrom(shown, Motion::kAppear);
    rolling_.setText(text_, Motion::kAppear);
    update();
}

QColor BigNumber::resolvedColor(std::optional<ToolID> tool, std::optional<QColor> color, ThemeStyle look) {
    if (color) return *color;
    if (tool && look != ThemeStyle::minimal) return Theme::accent(*tool, look);
    return QColor(Qt::white);
}

// Text 200 wide at size 40 gets size 30 in a width of 150; in a width of 80 the ratio gives 16 and
// the floor holds it at 20. A natural width of 0 returns early, before the division.
double BigNumber::fittedSize(const QString& text, double size, double width) {
    const double natural = Fonts::tabularWidth(figureFont(size), text);
    if (natural <= width || natural <= 0) return size;
    return std::max(size / 2, size * width / natural);
}

TextFit::Line BigNumber::fitted(const QString& text, double size, double width) {
    return TextFit::line(figureFont(size), text, width, 0.5, true);
}

QString BigNumber::fittedText(const QString& text, double size, double width) {
    return fitted(text, size, width).text;
}

QSize BigNumber::sizeHint() const {
    const QFont f = figureFont(size_);
    const QFontMetricsF fm(f);
    return QSize(int(std::ceil(Fonts::tabularWidth(f, text_))) + 2, int(std::ceil(fm.height())));
}

void BigNumber::paint(QPainter& p) {
    const QColor color = resolvedColor(tool_, color_, Theme::current());
    const double w = width();
    const TextFit::Line fit = fitted(text_, size_, w);
    const QFont& font = fit.font;
    const QString& shown = fit.text;
    const QFontMetricsF fm(font);
    // Centres the capital height, not the whole line: with a height of 40 and capitals 28 high the
    // baseline is 34, leaving 6 above and below.
    const double baseline = (height() + fm.capHeight()) / 2;

    auto drawFigure = [&](QPainter& painter, const QString& text) {
        painter.save();
        painter.setFont(font);
        painter.setPen(color);
        Fonts::drawTabular(painter, QPointF(0, baseline), text);
        painter.restore();
    };

    // The glow follows the figure at rest; while digits roll it is left
    // out rather than rebuilt every frame.
    if (!rolling_.isRolling()) {
        glow_.paint(p, QRectF(0, 0, w, height()), color, 8, {font.pointSizeF(), w, double(qHash(shown))},
                    [&](QPainter& gp) { drawFigure(gp, shown); });
        drawFigure(p, shown);
        return;
    }
    p.save();
    p.setClipRect(QRectF(0, 0, w, height()));
    p.setPen(color);
    rolling_.paint(p, QRectF(0, 0, w, height()), Qt::AlignLeft, font);
    p.restore();
}

} // namespace Quorvel

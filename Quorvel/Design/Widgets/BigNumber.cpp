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

BigNumber::BigNumber(QString text, std::optional<ToolID> tool, double size, std::optional<QColor> color,
                     QWidget* parent)
    : Component(parent), text_(std::move(text)), tool_(tool), size_(size), color_(color), roll_(1) {
    setPressStyle(PressStyle::none());
    setAccessibleName(text_);
    roll_.setOnChange([this] { update(); });
}

void BigNumber::setText(const QString& text) {
    if (text == text_) return;
    previous_ = text_;
    text_ = text;
    setAccessibleName(text_);
    roll_.setValue(0);
    roll_.setTarget(1, Motion::kAppear);
    updateGeometry();
    update();
}

QColor BigNumber::resolvedColor(std::optional<ToolID> tool, std::optional<QColor> color, ThemeStyle look) {
    if (color) return *color;
    if (tool && look != ThemeStyle::minimal) return Theme::accent(*tool, look);
    return QColor(Qt::white);
}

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
    const double baseline = (height() + fm.capHeight()) / 2;
    const double t = roll_.value();
    const bool rolling = t < 1 && !previous_.isEmpty();

    auto drawFigure = [&](QPainter& painter, const QString& text, double dy, double opacity) {
        painter.save();
        painter.setFont(font);
        painter.setPen(color);
        painter.setOpacity(painter.opacity() * opacity);
        Fonts::drawTabular(painter, QPointF(0, baseline + dy), text);
        painter.restore();
    };

    // The glow follows the figure at rest; while digits roll it is left
    // out rather than rebuilt every frame.
    if (!rolling) {
        glow_.paint(p, QRectF(0, 0, w, height()), color, 8, {font.pointSizeF(), w, double(qHash(shown))},
                    [&](QPainter& gp) { drawFigure(gp, shown, 0, 1); });
        drawFigure(p, shown, 0, 1);
        return;
    }
    // Rolling: the characters that changed slide up from below while the
    // old ones leave upwards; unchanged characters stay put.
    const double rise = fm.height() * 0.45;
    const QString old = fittedText(previous_, size_, w);
    if (old.size() != shown.size()) {
        drawFigure(p, old, -rise * t, 1 - std::clamp(t, 0.0, 1.0));
        drawFigure(p, shown, rise * (1 - t), std::clamp(t, 0.0, 1.0));
        return;
    }
    const auto offsets = Fonts::tabularOffsets(font, shown);
    const auto oldOffsets = Fonts::tabularOffsets(font, old);
    const double in = std::clamp(t, 0.0, 1.0);
    p.save();
    p.setClipRect(QRectF(0, 0, w, height()));
    p.setFont(font);
    p.setPen(color);
    const double base = p.opacity();
    // Each character in its tabular cell (a digit centred in it).
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const size_t k = size_t(i);
        if (shown[i] == old[i]) {
            p.setOpacity(base);
            Fonts::drawTabular(p, QPointF(offsets[k], baseline), QString(shown[i]));
            continue;
        }
        p.setOpacity(base * (1 - in));
        Fonts::drawTabular(p, QPointF(oldOffsets[k], baseline - rise * t), QString(old[i]));
        p.setOpacity(base * in);
        Fonts::drawTabular(p, QPointF(offsets[k], baseline + rise * (1 - t)), QString(shown[i]));
    }
    p.restore();
}

} // namespace Quorvel

#pragma once
// A large rounded figure in the tool's colour. A new figure rolls in: the
// digits that changed slide up into place with the appear spring.
#include "Quorvel/Design/Motion/RollingText.h"
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "Quorvel/Design/Tokens/TextFit.h"
#include "Quorvel/Design/Tokens/Theme.h"

#include <optional>

namespace Quorvel {

class BigNumber : public Component {
public:
    BigNumber(QString text, std::optional<ToolID> tool, double size,
              std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    // Goes on from what `shown` shows (a roll in flight included) and
    // rolls on to this figure's text: a figure rebuilt in place of another.
    void continueRoll(const RollingText& shown);

    // The explicit colour; else the tool's under playful and neon; else white.
    static QColor resolvedColor(std::optional<ToolID> tool, std::optional<QColor> color, ThemeStyle look);
    // The point size that fits `text` into `width`: `size`, shrunk down to
    // half of it at most (beyond that the text is truncated).
    static double fittedSize(const QString& text, double size, double width);
    // The text as drawn into `width` (truncated with an ellipsis when even
    // half the size does not fit).
    static QString fittedText(const QString& text, double size, double width);

    const NeonGlow& glow() const { return glow_; }
    const RollingText& rolling() const { return rolling_; }

    QSize sizeHint() const override;

protected:
    void paint(QPainter& painter) override;

private:
    // The figure's font and text fitted into `width`.
    static TextFit::Line fitted(const QString& text, double size, double width);

    QString text_;
    std::optional<ToolID> tool_;
    double size_;
    std::optional<QColor> color_;
    RollingText rolling_;
    NeonGlow glow_;
};

} // namespace Quorvel

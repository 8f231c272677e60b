#pragma once
// One emoji button: the glyph drawn large and shrunk at rest, so it grows
// sharply under the pointer, with a pop on every press. The recents strip
// uses cells as widgets; the grid paints the same cell for each of its
// items (a category holds up to three hundred).
#include "QuorvelKit/Emoji/EmojiCatalogue.h"
#include "Quorvel/Design/Widgets/Component.h"

namespace Quorvel {

class EmojiCell : public Component {
public:
    static constexpr double kZoom = 1.4;
    static constexpr double kPopScale = 1.45;

    EmojiCell(QuorvelKit::EmojiItem item, double size, QColor accent, std::function<void()> action,
              QWidget* parent = nullptr);

    const QuorvelKit::EmojiItem& item() const { return item_; }
    int pops() const { return pops_; }
    // The pop's extra scale now (1 at rest).
    double popScale() const { return pop_.value(); }

    // Draws a cell into `rect`: `hover` 0 … 1, `pop` the extra scale.
    static void paintCell(QPainter& painter, const QRectF& rect, const QString& emoji, double hover,
                          double pop, const QColor& accent);
    // The glyph's point size in a cell of `size`: 0.6 × size × zoom.
    static double glyphPointSize(double size) { return 0.6 * size * kZoom; }
    // "Grinning Face"; the accessible label is the name, or the emoji.
    static QString tooltip(const QuorvelKit::EmojiItem& item);
    static QString accessibleLabel(const QuorvelKit::EmojiItem& item);

    // The pop: towards 1.45 quickly, back to 1 bouncily. Does nothing when
    // motion is reduced.
    class Pop {
    public:
        Pop();
        void play();
        double value() const { return scale_.value(); }
        SpringValue& spring() { return scale_; }

    private:
        SpringValue scale_{1};
    };

    QSize sizeHint() const override;

protected:
    void paint(QPainter& painter) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QuorvelKit::EmojiItem item_;
    double size_;
    QColor accent_;
    int pops_ = 0;
    Pop pop_;
};

} // namespace Quorvel

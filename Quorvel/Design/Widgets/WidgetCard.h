#pragma once
// A card with a header (the tool's symbol and upper-case title, an
// optional trailing text) over any content widget. With an action the
// whole card is a button: it grows a little on hover and shrinks while
// pressed, content and all.
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Design/Tokens/Theme.h"

#include <optional>

namespace Quorvel {

class WidgetCard : public Component {
public:
    WidgetCard(ToolID tool, std::optional<QString> title, std::optional<QString> trailing,
               std::function<void()> action, QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    // What a screen reader says for a card's figures ("12°, Cloudy"): set on
    // the content and on the card around it, when it is in one.
    static void describe(QWidget* content, const QString& value);
    // The header title as shown: the title or the tool's, upper-cased.
    QString headerTitle() const;
    // The scale the card is drawn at now, hover and press together.
    double cardScale() const;
    QRect contentRect() const;

    static constexpr double kPadding = 12;
    static constexpr double kHoverScale = 1.012;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paint(QPainter& painter) override;
    void resizeEvent(QResizeEvent*) override;
    double hoverScale() const override { return hasAction() ? kHoverScale : 1; }

private:
    double headerHeight() const;
    ToolID tool_;
    std::optional<QString> title_;
    std::optional<QString> trailing_;
    QWidget* content_;
};

} // namespace Quorvel

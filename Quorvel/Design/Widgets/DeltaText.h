#pragma once
// A signed change: an arrow and the rounded magnitude with a suffix, green
// for a rise (or no change) and red for a fall, with an optional note.
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Design/Tokens/Icons.h"

#include <optional>

namespace Quorvel {

class DeltaText : public Component {
public:
    DeltaText(double value, QString suffix, std::optional<QString> note = std::nullopt,
              QWidget* parent = nullptr);

    // Zero and above rise; below zero or not a number falls.
    static bool rises(double value);
    static Symbol arrow(double value);
    // The magnitude without decimals (rounded as C's "%.0f" does), then the suffix.
    static QString figure(double value, const QString& suffix);
    static QColor color(double value);

    QSize sizeHint() const override;

protected:
    void paint(QPainter& painter) override;

private:
    double value_;
    QString suffix_;
    std::optional<QString> note_;
};

} // namespace Quorvel

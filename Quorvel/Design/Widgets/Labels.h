#pragma once
// Small shared views: SectionLabel (an upper-case section title with an
// optional count), IconTile (a rounded square holding one symbol) and the
// plain-text label the tools build their captions from.
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Design/Tokens/Icons.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

#include <optional>

namespace Quorvel {

// A label that shows `text` as typed (never as rich text) in `font` and
// `color`.
QLabel* plainTextLabel(const QString& text, const QFont& font, const QColor& color,
                       QWidget* parent = nullptr);

class SectionLabel : public Component {
public:
    SectionLabel(QString title, std::optional<qint64> count, QColor accent, QWidget* parent = nullptr);
    void setCount(std::optional<qint64> count);
    QString titleText() const { return title_.toUpper(); }
    std::optional<QString> countText() const;

    QSize sizeHint() const override;

protected:
    void paint(QPainter& painter) override;

private:
    void updateAccessibleName();
    QString title_;
    std::optional<qint64> count_;
    QColor accent_;
};

class IconTile : public Component {
public:
    IconTile(Symbol symbol, QColor color, double size, bool filled, QWidget* parent = nullptr);

    static double cornerRadius(double size) { return 0.28 * size; }
    static double symbolSize(double size) { return 0.42 * size; }
    QColor symbolColor() const;
    QColor fillColor() const;
    // The rim's opacity: 0.22 of the colour when not filled, invisible when filled.
    double rimOpacity() const { return filled_ ? 0 : 0.22; }

    QSize sizeHint() const override;

protected:
    void paint(QPainter& painter) override;

private:
    Symbol symbol_;
    QColor color_;
    double size_;
    bool filled_;
};

} // namespace Quorvel

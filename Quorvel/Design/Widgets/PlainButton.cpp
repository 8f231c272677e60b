#include "Quorvel/Design/Widgets/PlainButton.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace Quorvel {

PlainButton::PlainButton(const QString& title, QWidget* parent) : QPushButton(title, parent) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(title);
    setFont(Fonts::system(12));
}

QSize PlainButton::sizeHint() const {
    const QFontMetricsF fm(font());
    return QSize(int(std::ceil(fm.horizontalAdvance(text()))) + 4, int(std::ceil(fm.height())) + 4);
}

void PlainButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    p.setPen(isDown() ? Palette::tertiary() : Palette::secondary());
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace Quorvel

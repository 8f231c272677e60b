#include "Quorvel/Design/Widgets/SpacedText.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace Quorvel {

namespace {

// The text breaks between words, or inside one too long for a line.
constexpr QTextOption::WrapMode kWrap = QTextOption::WrapAtWordBoundaryOrAnywhere;

double layOut(QTextLayout& layout, double width, double spacing, std::vector<double>* tops = nullptr) {
    return layOutSpaced(layout, width, spacing, kWrap, tops);
}

} // namespace

SpacedText::SpacedText(QString text, QFont font, QColor color, double lineSpacing, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), font_(std::move(font)), color_(color),
      lineSpacing_(lineSpacing) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(text_);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void SpacedText::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text_);
    updateGeometry();
    update();
}

std::vector<double> SpacedText::lineTops(double width) const {
    std::vector<double> tops;
    QTextLayout layout(text_, font_);
    layOut(layout, width, lineSpacing_, &tops);
    return tops;
}

int SpacedText::heightForWidth(int width) const {
    return int(std::ceil(LaidOutText::spacedHeight(font_, text_, width, lineSpacing_, kWrap)));
}

QSize SpacedText::sizeHint() const {
    const int w = width() > 0 ? width() : 200;
    return {w, heightForWidth(w)};
}

void SpacedText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(color_);
    // Laid out once for a text and width: the placeholder is painted on
    // every frame of the editor's animations.
    LaidOutText::drawSpaced(p, QPointF(0, 0), font_, text_, width(), lineSpacing_, kWrap);
}

} // namespace Quorvel

#include "Quorvel/Design/Widgets/SpacedText.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace Quorvel {

double layOutSpaced(QTextLayout& layout, double width, double spacing, QTextOption::WrapMode wrap,
                    std::vector<double>* tops) {
    QTextOption option;
    option.setWrapMode(wrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(0.0, width));
        line.setPosition(QPointF(0, y));
        if (tops) tops->push_back(y);
        y += line.height() + spacing;
        ++lines;
    }
    layout.endLayout();
    return lines ? y - spacing : 0;
}

namespace {

// The text breaks between words, or inside one too long for a line.
double layOut(QTextLayout& layout, double width, double spacing, std::vector<double>* tops = nullptr) {
    return layOutSpaced(layout, width, spacing, QTextOption::WrapAtWordBoundaryOrAnywhere, tops);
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
    QTextLayout layout(text_, font_);
    return int(std::ceil(layOut(layout, width, lineSpacing_)));
}

QSize SpacedText::sizeHint() const {
    const int w = width() > 0 ? width() : 200;
    return {w, heightForWidth(w)};
}

void SpacedText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(color_);
    QTextLayout layout(text_, font_);
    layOut(layout, width(), lineSpacing_);
    layout.draw(&p, QPointF(0, 0));
}

} // namespace Quorvel

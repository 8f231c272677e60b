#include "Quorvel/Design/Widgets/QuietScroll.h"

namespace Quorvel {

QScrollArea* makeQuietScroll(QWidget* parent, bool resizable) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(resizable);
    // Nothing behind the content: neither the viewport nor the content
    // (setQuietContent) fills its background. A style sheet said so before;
    // it put every widget inside under the style-sheet style, whose polish
    // was the dearest part of making the rows of a long list.
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

void setQuietContent(QScrollArea* scroll, QWidget* content) {
    scroll->setWidget(content);
    // setWidget turns the content's fill on.
    content->setAutoFillBackground(false);
}

QVBoxLayout* addScrollColumn(QScrollArea* scroll, int spacing, QWidget** host) {
    auto* column = new QWidget;
    auto* list = new QVBoxLayout(column);
    list->setContentsMargins(0, 1, 0, 1);
    list->setSpacing(spacing);
    setQuietContent(scroll, column);
    if (host) *host = column;
    return list;
}

} // namespace Quorvel

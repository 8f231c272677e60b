#include "Quorvel/Design/Widgets/QuietScroll.h"

namespace Quorvel {

QScrollArea* makeQuietScroll(QWidget* parent, bool resizable) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(resizable);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    return scroll;
}

QVBoxLayout* addScrollColumn(QScrollArea* scroll, int spacing, QWidget** host) {
    auto* column = new QWidget;
    auto* list = new QVBoxLayout(column);
    list->setContentsMargins(0, 1, 0, 1);
    list->setSpacing(spacing);
    scroll->setWidget(column);
    if (host) *host = column;
    return list;
}

} // namespace Quorvel

#pragma once
// A scroll area that shows only its content: no frame, no scroll bars (the
// wheel and the touchpad still scroll), nothing painted behind the content.
// The panel's lists and grids scroll this way.
#include <QScrollArea>
#include <QVBoxLayout>

namespace Quorvel {

QScrollArea* makeQuietScroll(QWidget* parent, bool resizable = true);

// Sets `content` as what `scroll` shows, painting nothing behind it.
void setQuietContent(QScrollArea* scroll, QWidget* content);

// A column of rows inside `scroll` (1-point margins above and below so
// rows' hairlines are not clipped); returns its layout, and its widget in
// `host` when asked.
QVBoxLayout* addScrollColumn(QScrollArea* scroll, int spacing, QWidget** host = nullptr);

} // namespace Quorvel

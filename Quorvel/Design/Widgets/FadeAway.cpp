#include "Quorvel/Design/Widgets/FadeAway.h"

#include <QPainter>

namespace Quorvel {

FadeAway::FadeAway(QWidget* parent)
    : QWidget(parent), picture_([this](const QRect&) {
          if (picture_.isShowing())
              update();
          else
              deleteLater();
      }) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

FadeAway* FadeAway::replace(QWidget* view, double duration) {
    if (!view) return nullptr;
    FadeAway* standIn = nullptr;
    if (QWidget* parent = view->parentWidget()) {
        standIn = new FadeAway(parent);
        // The picture is taken before the hide below, while the view still stands in its place.
        standIn->picture_.take(view, duration);
        if (standIn->picture_.isShowing()) {
            standIn->setGeometry(view->geometry());
            standIn->show();
        } else {
            delete standIn;
            standIn = nullptr;
        }
    }
    // Hidden now, because deleteLater acts only once control returns to the event loop.
    view->hide();
    view->deleteLater();
    return standIn;
}

void FadeAway::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The picture is placed in the parent's coordinates.
    p.translate(-pos());
    picture_.paint(p);
}

} // namespace Quorvel

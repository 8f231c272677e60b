#pragma once
// A plain text button with no background: the title at 12 points in the
// secondary shade, a little fainter while held ("Cancel" next to an accent
// button).
#include <QPushButton>

namespace Quorvel {

class PlainButton : public QPushButton {
public:
    explicit PlainButton(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace Quorvel

#pragma once
// Plain text wrapped at the widget's width with extra points between its
// lines, which a label cannot do. Never rich text; takes no clicks, so
// what lies under it (a text editor under its placeholder) gets them.
#include "Quorvel/Design/Tokens/LaidOutText.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QTextOption>
#include <QWidget>

#include <vector>

namespace Quorvel {

class SpacedText : public QWidget {
public:
    SpacedText(QString text, QFont font, QColor color, double lineSpacing, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    double lineSpacing() const { return lineSpacing_; }
    // The top of each line when laid out `width` points wide.
    std::vector<double> lineTops(double width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    QFont font_;
    QColor color_;
    double lineSpacing_;
};

} // namespace Quorvel

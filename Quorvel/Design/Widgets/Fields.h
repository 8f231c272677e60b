#pragma once
// One-line text fields that work inside the notch window, which takes the
// keyboard only when a field asks for it (KeyboardFocus): GlassField, a
// field on a translucent plate, and SearchField, a search box with a
// leading symbol, a clear button and a rim that lights up in focus.
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Design/Tokens/Icons.h"

class QLineEdit;

namespace Quorvel {

class GlassField : public Component {
public:
    // `onChange` receives every edit (the caller's copy of the text);
    // `onSubmit` runs on Return. The field keeps its text and its focus.
    GlassField(QString placeholder, QString text, std::function<void(const QString&)> onChange,
               std::function<void()> onSubmit, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;
    QLineEdit* editor() const { return edit_; }
    // Selects the whole text so that what is typed next replaces it, and
    // keeps it selected through the first click into the field (which
    // would otherwise drop the selection and put the caret where it
    // landed, and typing would add to the old text). A key pressed in the
    // field, or the keyboard tabbing into it or leaving it, ends this; later
    // clicks place the caret as usual.
    void selectAllForReplacing();

    QSize sizeHint() const override;

protected:
    void paint(QPainter& painter) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit_;
    bool replacing_ = false; // the next click into the field keeps the selection
    bool swallowing_ = false; // that click is still held
};

class SearchField : public Component {
public:
    SearchField(QString placeholder, QString text, QColor accent, Symbol symbol,
                std::function<void(const QString&)> onChange, std::function<void()> onSubmit = {},
                QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;
    QLineEdit* editor() const { return edit_; }

    bool isFocused() const { return focused_; }
    // The clear button: present while the text is not empty; its scale
    // runs from 0.5 (gone) to 1 and its opacity from 0 to 1.
    bool clearButtonShown() const;
    double clearButtonOpacity() const { return clearShown_.value(); }
    QRectF clearButtonRect() const;
    void clickClear();
    // The rim's colour now.
    QColor rimColor() const;
    QColor symbolColor() const;
    double fillOpacity() const;

    static constexpr double kHeight = 28;
    QSize sizeHint() const override;

protected:
    void paint(QPainter& painter) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textEdited(const QString& text);
    void setFocused(bool focused);
    QLineEdit* edit_;
    QColor accent_;
    Symbol symbol_;
    std::function<void(const QString&)> onChange_;
    bool focused_ = false;
    SpringValue focus_;
    SpringValue clearShown_;
};

} // namespace Quorvel

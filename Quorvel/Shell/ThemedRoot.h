#pragma once
// The root of the notch window's views: builds the notch root view and
// builds it afresh whenever the look changes, so every view takes the new
// look's colours and all view-local state starts over. The notch state
// lives outside, so an open panel stays open.
#include <QPointer>
#include <QRegion>
#include <QWidget>

namespace Quorvel {

class NotchController;
class NotchRootView;

class ThemedRoot : public QWidget {
    Q_OBJECT
public:
    explicit ThemedRoot(NotchController& controller, QWidget* parent = nullptr);
    NotchRootView* rootView() const;

Q_SIGNALS:
    // Every pixel the notch draws, in this widget's coordinates.
    void visibleRegionChanged(const QRegion& region);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    NotchController& controller_;
    QPointer<NotchRootView> root_;
};

} // namespace Quorvel

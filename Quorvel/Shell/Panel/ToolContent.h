#pragma once
// The one place that knows which view belongs to which tool. The open panel
// shows ToolContent::view() for the notch state's tool; when the tool
// changes, the old view is discarded with its state and the new tool's view
// starts afresh.
#include "QuorvelKit/ToolCatalogue.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace Quorvel {

class NotchState;
class ViewerCount;

namespace ToolContent {

// Builds the view of `tool`. It has no side effects of its own; the views
// count themselves as viewers while they are on screen.
QWidget* view(QuorvelKit::ToolID tool, QWidget* parent = nullptr);

// A tool whose own view has been built registers its builder here; every
// other tool shows a view with its symbol and title until then.
using Builder = std::function<QWidget*(QWidget* parent)>;
void setBuilder(QuorvelKit::ToolID tool, Builder builder);

// The Now Playing service's viewers: its view counts itself in on appear and
// out on disappear, and the service polls fast while the count is above 0.
ViewerCount& nowPlayingWatchers();

} // namespace ToolContent

// The tool area: shows ToolContent::view() of the state's tool and swaps it
// whenever the tool changes.
class ToolContentHost : public QWidget {
    Q_OBJECT
public:
    explicit ToolContentHost(NotchState& state, QWidget* parent = nullptr);
    QWidget* current() const { return current_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    NotchState& state_;
    QPointer<QWidget> current_;
};

} // namespace Quorvel

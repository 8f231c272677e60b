#pragma once
// The tool area of the open panel: shows the view the tool registry makes
// for the notch state's tool; when the tool changes, the old view is
// discarded with its state and the new tool's view starts afresh.
#include "QuorvelKit/Catalogue/ToolCatalogue.h"

#include <QPointer>
#include <QWidget>

namespace Quorvel {

class NotchState;
class ToolRegistry;

class ToolContentHost : public QWidget {
    Q_OBJECT
public:
    ToolContentHost(NotchState& state, const ToolRegistry& tools, QWidget* parent = nullptr);
    QWidget* current() const { return current_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    NotchState& state_;
    const ToolRegistry& tools_;
    QPointer<QWidget> current_;
};

} // namespace Quorvel

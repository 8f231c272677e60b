#pragma once
// The observable state of the notch that every notch view reads. The notch
// controller is the only writer of `open` and of the sizes; the dock, the
// Home cards, the alert centre and others set `tool`; the panel header
// toggles `pinned`.
#include "QuorvelKit/Base/Geometry.h"
#include "QuorvelKit/Notch/NotchGeometry.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"

#include <QObject>

namespace Quorvel {

class AppSettings;

class NotchState : public QObject {
    Q_OBJECT
public:
    // The tool starts as the settings' last tool; each tool shown is
    // remembered there.
    explicit NotchState(AppSettings& settings, QObject* parent = nullptr);

    bool open() const { return open_; }
    bool pinned() const { return pinned_; }
    QuorvelKit::ToolID tool() const { return tool_; }
    // Placeholders until the controller's first layout.
    QuorvelKit::Size closed() const { return closed_; }
    QuorvelKit::Size panel() const { return panel_; }
    bool hardware() const { return hardware_; }
    bool hovering() const { return hovering_; }

    // Only NotchController::setOpen() calls this.
    void setOpen(bool open);
    void setPinned(bool pinned);
    // Also stores the tool as the settings' last tool, every time, so the
    // panel reopens on it after a restart.
    void setTool(QuorvelKit::ToolID tool);
    void setClosed(QuorvelKit::Size size);
    void setPanel(QuorvelKit::Size size);
    void setHardware(bool hardware);
    void setHovering(bool hovering);

Q_SIGNALS:
    void openChanged(bool open);
    void pinnedChanged(bool pinned);
    void toolChanged(QuorvelKit::ToolID tool);
    void sizesChanged();
    void hoveringChanged(bool hovering);

private:
    AppSettings& settings_;
    bool open_ = false;
    bool pinned_ = false;
    QuorvelKit::ToolID tool_;
    QuorvelKit::Size closed_ = QuorvelKit::NotchGeometry::kFloating;
    QuorvelKit::Size panel_{640, 320};
    bool hardware_ = false;
    bool hovering_ = false;
};

} // namespace Quorvel

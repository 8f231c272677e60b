#pragma once
// The System tool: CPU, memory and disk gauges on top; the CPU history,
// the network rates and the power card below. It has no timer of its own:
// it shows the monitor while on screen and the monitor samples.
#include <QColor>
#include <QWidget>

#include <vector>

namespace Quorvel {

class KeepAwake;
class SystemMonitor;

class SystemTool : public QWidget {
    Q_OBJECT
public:
    SystemTool(SystemMonitor& monitor, KeepAwake& keep, QColor accent, int cores, QWidget* parent = nullptr);
    ~SystemTool() override;

    // The chart's points for `values` in a w × h box (newest at the right,
    // 40 values span the width).
    static std::vector<QPointF> chartPoints(const std::vector<double>& values, double ceiling, double w, double h);

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    SystemMonitor& monitor_;
    bool shown_ = false;
    QWidget* topRow_ = nullptr;
};

// Home's system card: CPU, RAM and disk rings.
class SystemCard : public QWidget {
    Q_OBJECT
public:
    SystemCard(SystemMonitor& monitor, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    SystemMonitor& monitor_;
};

} // namespace Quorvel

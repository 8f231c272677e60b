#pragma once
// Keys and pointer moves on the harness's X display through xdotool, the way
// a user would make them in any application.
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace QuorvelTest {

// Runs xdotool with `args`; a test failure when it does not finish cleanly.
inline void xdotool(const QStringList& args) {
    QProcess p;
    p.start("xdotool", args);
    ASSERT_TRUE(p.waitForFinished(10000)) << args.join(' ').toStdString();
    ASSERT_EQ(p.exitCode(), 0) << args.join(' ').toStdString() << ": "
                               << p.readAllStandardError().toStdString();
}

// A warp to one pixel short of (x, y), then one pixel of relative motion:
// the warp alone is reported by no input device, the step is real motion.
inline void movePointerTo(int x, int y) {
    xdotool({"mousemove", QString::number(x - 1), QString::number(y), "mousemove_relative", "1", "0"});
}

inline void clickAt(QPoint p) {
    movePointerTo(p.x(), p.y());
    xdotool({"click", "1"});
}

} // namespace QuorvelTest

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

// One QApplication for all application tests. Without a display (test
// discovery, plain unit runs) widgets render offscreen; integration tests
// run inside the session harness, which provides a real X display.
int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

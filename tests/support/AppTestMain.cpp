#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

#include "tests/support/SettingsResetGuard.h"

// One QApplication for all application tests. Without a display (test
// discovery, plain unit runs) widgets render offscreen; integration tests
// run inside the session harness, which provides a real X display.
int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The shared stores (settings, user defaults, support folder) read and
    // write the user's own files. Outside the session harness, which makes a
    // temporary home of its own, they get folders of this run instead.
    QTemporaryDir home;
    if (!std::getenv("QUORVEL_IN_SESSION") && home.isValid()) {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            const QString path = home.filePath(QString::fromLatin1(name).toLower());
            QDir().mkpath(path);
            setenv(name, QFile::encodeName(path).constData(), 1);
        }
        if (!std::getenv("XDG_RUNTIME_DIR"))
            setenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()).constData(), 1);
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new Quorvel::Testing::SettingsResetGuard);
    return RUN_ALL_TESTS();
}

/*
 * Runs the Qt event loop, which outlives the last closed window.
 */
#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    return app.exec();
}

// A small window that starts dragging a file when pressed, like a file
// manager would: the end-to-end tests drag it onto the closed notch.
// Usage: quorvel_drag_source FILE [X Y]
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class Source : public QWidget {
public:
    explicit Source(QString path) : path_(std::move(path)) {
        // With no window manager placing it, the window stays at the geometry main() sets.
        setWindowFlags(Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(0x30, 0x60, 0xc0));
        setPalette(p);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override { press_ = e->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* e) override {
        // A move from (10,10) to (12,11) has length 3 and starts nothing; (12,12) reaches 4 and
        // starts the drag.
        if (!(e->buttons() & Qt::LeftButton) || (e->position().toPoint() - press_).manhattanLength() < 4)
            return;
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(path_)});
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        // Blocks until the drag ends, then gives the action taken: 1 for a copy, 0 if nothing
        // accepted the file.
        const Qt::DropAction result = drag->exec(Qt::CopyAction);
        std::printf("drop: %d\n", int(result));
        std::fflush(stdout);
    }

private:
    QString path_;
    QPoint press_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    Source source(QString::fromLocal8Bit(argv[1]));
    // X counts only together with Y; given alone, it is ignored and both defaults apply.
    const int x = argc > 3 ? std::atoi(argv[2]) : 100;
    const int y = argc > 3 ? std::atoi(argv[3]) : 500;
    source.setGeometry(x, y, 160, 100);
    source.show();
    std::printf("ready\n");
    // On a pipe stdout is block-buffered, so a waiting reader would not see "ready" while the
    // event loop runs.
    std::fflush(stdout);
    return app.exec();
}

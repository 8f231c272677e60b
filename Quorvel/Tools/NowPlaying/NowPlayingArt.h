#pragma once
// The pictures of the Now Playing tool: the artwork tile (or its gradient
// placeholder) that shrinks while paused, the player badge, the level
// meter (bars while playing, dots while paused) and the record sliding out
// of its sleeve on the nothing-playing screen.
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Foundation/Clock.h"

#include <QColor>
#include <QImage>
#include <QWidget>

class QPainter;
class QRectF;

namespace Quorvel {

// Paints `image` over `box`, scaled to cover it and centred (the overflow is
// left to the caller's clip).
void fillCropped(QPainter& p, const QRectF& box, const QImage& image);

class NowPlayingArtwork : public QWidget {
public:
    NowPlayingArtwork(QImage image, QColor glow, bool playing, QColor accent, QWidget* parent = nullptr);
    void setImage(const QImage& image);
    void setGlow(QColor glow);
    void setPlaying(bool playing);

    double scale() const { return scale_.value(); }
    bool hasImage() const { return !image_.isNull(); }
    // The shadow as drawn at rest: opacity, radius, offset down.
    struct Shadow {
        double opacity, radius, offset;
    };
    Shadow shadow() const;

    static constexpr double kMaxSide = 250;
    QSize sizeHint() const override { return QSize(200, 200); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage image_;
    QImage previous_;
    QColor glow_;
    bool playing_;
    QColor accent_;
    SpringValue scale_;
    SpringValue shade_; // 1 playing … 0 paused
    TimedValue crossFade_{1};
};

class AppBadge : public QWidget {
public:
    AppBadge(QString name, QColor accent, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString name_;
    QColor accent_;
};

// Bars that change every third of a second while playing, four still
// dots while paused. The tick runs only while the meter is on screen and
// playing.
class LevelMeter : public QWidget {
public:
    LevelMeter(QColor color, bool playing, QWidget* parent = nullptr);
    void setPlaying(bool playing);
    bool isTicking() const { return tick_ != nullptr; }
    // Bar heights at tick k.
    static std::array<double, 4> heights(std::int64_t k);

    QSize sizeHint() const override { return QSize(4 * 3 + 3 * 2.5 + 1, 16); }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void arm();
    QColor color_;
    bool playing_;
    WorkHandle tick_;
};

class VinylArt : public QWidget {
public:
    explicit VinylArt(QColor accent, QWidget* parent = nullptr);
    double progress() const { return out_.value(); }
    QSize sizeHint() const override { return QSize(150, 150); }
    // How many times the picture was drawn and how many times its sleeve
    // was (for tests): the record is drawn again only when it moved, the
    // sleeve in front of it only for a new size, pixel ratio or look.
    int drawings() const { return drawings_; }
    int sleeveDrawings() const { return sleeveDrawings_; }
    // How many times the record's face (the disc and its sheen) was drawn
    // (for tests): once for a pixel ratio, then turned with the record.
    int faceDrawings() const { return faceDrawings_; }
    // Draws the face directly on each paint (tests compare the two).
    void setKeepsFace(bool keep) {
        keepsFace_ = keep;
        pictureOut_ = -1;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void paintRecord(QPainter& p) const;
    void paintSleeve(QPainter& p) const;
    // The disc with its sheen, in the record's own frame at `ratio` device
    // pixels a point, centred in the picture.
    QImage face(double ratio) const;
    QColor accent_;
    SpringValue out_{0};
    bool started_ = false;
    // The record and sleeve as last drawn, and what for: while the record
    // waits or once it has slid out, a glide or an entrance around it
    // repaints this picture.
    QImage picture_;
    QImage sleeve_;
    int sleeveDrawings_ = 0;
    double pictureOut_ = -1;
    double pictureRatio_ = 0;
    int pictureLook_ = -1;
    int drawings_ = 0;
    mutable QImage face_;
    mutable double faceRatio_ = 0;
    mutable int faceDrawings_ = 0;
    bool keepsFace_ = true;
};

} // namespace Quorvel

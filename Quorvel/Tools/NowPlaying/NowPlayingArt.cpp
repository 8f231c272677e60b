/*
 * Paints the pictures of the music player: the artwork with its shadow and cross-fade, a capsule
 * with the app's name, a small level meter, and a record that slides out of its sleeve. Animated
 * values ask for a repaint when they change, and the paint code reads their current value, so no
 * frame state is passed around. The artwork is drawn afresh each time, while the record and sleeve
 * are kept as images and redrawn only when size, pixel ratio, look or slide position differ. The
 * level meter runs on a timer and takes its bar heights from the clock.
 */
#include "Quorvel/Tools/NowPlaying/NowPlayingArt.h"
#include "Quorvel/Design/Motion/GrabbedTransition.h"

#include "QuorvelKit/Media/TrackInfo.h"
#include "Quorvel/Design/Tokens/KeptPicture.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/LaidOutText.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "Quorvel/Design/Tokens/Shapes.h"
#include "Quorvel/Design/Tokens/Theme.h"

#include <QConicalGradient>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPointer>
#include <QTransform>

#include <array>
#include <cmath>

namespace Quorvel {

namespace {

// Shared by the artwork's scale and its shadow, so both move in step when playback starts or
// stops.
constexpr QuorvelKit::Spring kPlaySpring{0.55, 0.68, 0};

// A soft shadow: the shape grown in steps with falling opacity.
void softShadow(QPainter& p, const QRectF& r, double corner, QColor color, double blur, double dy) {
    // Nothing is drawn for a fully transparent colour or without a blur.
    if (color.alphaF() <= 0 || blur <= 0) return;
    const int steps = 8;
    p.save();
    p.setPen(Qt::NoPen);
    // Goes from the largest, faintest shape to the smallest, and the overlapping layers add up
    // towards the middle. With an opacity of 0.6 and a blur of 18, the first layer grows by 18 at
    // an opacity of about 0.013 and the last by 2.25 at 0.105. The corner radius grows by the same
    // amount, which keeps the outlines parallel.
    for (int i = steps; i >= 1; --i) {
        const double grow = blur * i / steps;
        QColor c = color;
        c.setAlphaF(float(color.alphaF() / steps * 1.4 * (1.0 - double(i - 1) / steps)));
        p.setBrush(c);
        p.drawPath(Shapes::roundedRect(r.adjusted(-grow, -grow + dy, grow, grow + dy), corner + grow));
    }
    p.restore();
}

} // namespace

// Scales the image to cover the box, keeping its proportions, and centres it. A 400 by 200 image
// in a 100 by 100 box is drawn 200 by 100, with 50 hanging over on the left and right. The
// overhang is not cut off here, so the caller must set a clip first.
void fillCropped(QPainter& p, const QRectF& box, const QImage& image) {
    const QSizeF s = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(box.center().x() - s.width() / 2, box.center().y() - s.height() / 2, s.width(),
                        s.height());
    p.drawImage(target, image);
}

// MARK: NowPlayingArtwork

NowPlayingArtwork::NowPlayingArtwork(QImage image, QColor glow, bool playing, QColor accent, QWidget* parent)
    : QWidget(parent), image_(std::move(image)), glow_(glow), playing_(playing), accent_(accent),
      scale_(playing ? 1.0 : 0.9), shade_(playing ? 1.0 : 0.0) {
    setObjectName(QStringLiteral("NowPlayingArtwork"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // Leaves 20 on each side of the largest square, where the shadow is painted.
    setMaximumSize(int(kMaxSide) + 40, int(kMaxSide) + 40);
    // Repainted as a part of any moving picture around it (the tool's
    // switch-in), which is then not drawn whole again on every frame.
    const auto repaint = [this] { GrabbedTransition::updatePart(this, rect()); };
    scale_.setOnChange(repaint);
    shade_.setOnChange(repaint);
    crossFade_.setOnChange(repaint);
}

void NowPlayingArtwork::setImage(const QImage& image) {
    // cacheKey() identifies the pixel data, not what it shows: a shared copy of the same QImage is
    // ignored, while the same cover decoded again starts a new fade.
    if (image.cacheKey() == image_.cacheKey() && image.isNull() == image_.isNull()) return;
    // When a new image comes in the middle of a fade, the one still fading in becomes the old
    // picture at once and the one before it is dropped.
    previous_ = image_;
    image_ = image;
    // Artworks cross-fade over 0.4 s.
    crossFade_.setValue(0);
    crossFade_.animateTo(1, 0.4, QuorvelKit::TimingCurve::easeInOut());
}

void NowPlayingArtwork::setGlow(QColor glow) {
    glow_ = glow;
    update();
}

// The square shrinks to 0.9 of its size when playback stops, so one of 250 is shown at 225, while
// shade_ runs to 0 and draws the shadow in.
void NowPlayingArtwork::setPlaying(bool playing) {
    if (playing == playing_) return;
    playing_ = playing;
    scale_.setTarget(playing ? 1.0 : 0.9, kPlaySpring);
    shade_.setTarget(playing ? 1.0 : 0.0, kPlaySpring);
}

// At rest (k = 0) this gives an opacity of 0.3, a radius of 10 and an offset of 3; while playing
// (k = 1) 0.6, 18 and 6. The minimal look fixes the opacity at 0.5, but radius and offset still
// follow k.
NowPlayingArtwork::Shadow NowPlayingArtwork::shadow() const {
    const double k = shade_.value();
    const double opacity = Theme::isMinimal() ? 0.5 : 0.3 + 0.3 * k;
    return {opacity, 10 + 8 * k, 3 + 3 * k};
}

void NowPlayingArtwork::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A square fitted into the space offered, at most 250 points.
    const double side = std::min({double(width()) - 20, double(height()) - 20, kMaxSide});
    // A widget of 200 by 160 gives a side of 140. One of 20 or less in either direction leaves no
    // room, and nothing is painted.
    if (side <= 0) return;
    QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    const QPointF c = box.center();
    // Moving the centre to the origin and back makes the square scale about its middle and not
    // about the widget's corner. The shadow below is painted under the same transform and shrinks
    // with it.
    p.translate(c);
    p.scale(scale_.value(), scale_.value());
    p.translate(-c);
    const Shadow s = shadow();
    softShadow(p, box, 18, Theme::withOpacity(glow_, s.opacity), s.radius, s.offset);

    const QPainterPath clip = Shapes::roundedRect(box, 18);
    p.save();
    // Set only after the shadow is painted, since the shadow lies outside this shape and would be
    // cut away.
    p.setClipPath(clip);
    const auto drawContent = [&](const QImage& image, double opacity) {
        p.setOpacity(opacity);
        if (!image.isNull()) {
            fillCropped(p, box, image);
        } else {
            // Without an image, a gradient in the accent colour with a note stands in, and it
            // takes part in cross-fades like a real cover.
            QLinearGradient g(box.topLeft(), box.bottomRight());
            g.setColorAt(0, Theme::withOpacity(accent_, 0.65));
            g.setColorAt(1, Theme::withOpacity(accent_, 0.18));
            p.fillRect(box, g);
            Icons::draw(p, "music.note", box, 44, Theme::white(0.85));
        }
    };
    const double t = crossFade_.value();
    // The old picture stays at full opacity and the new one is laid over it. Fading both at once
    // would let the background through: at the halfway point, two opaque covers at 0.5 each would
    // cover only 0.75 of it.
    if (t < 1) drawContent(previous_, 1);
    drawContent(image_, t);
    p.restore();
    p.setOpacity(1);
    p.setPen(QPen(Theme::white(0.12), 1));
    p.setBrush(Qt::NoBrush);
    // Moved in by half the pen's width, with the radius cut from 18 to 17.5 to match, so the whole
    // line falls inside the square.
    p.drawPath(Shapes::roundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 17.5));
}

// MARK: AppBadge

namespace {
// Used for measuring and for painting alike; with two different fonts the text would no longer fit
// the fixed size.
QFont badgeFont() {
    return Fonts::system(9.5, Fonts::Weight::bold, Fonts::Design::standard, 0.8);
}
} // namespace

AppBadge::AppBadge(QString name, QColor accent, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), accent_(accent) {
    // The name is only painted, so assistive tools need it given as text.
    setAccessibleName(QStringLiteral("Playing in ") + name_);
    setFixedSize(sizeHint());
}

// Adds up the left padding, icon, gap, text and right padding: a text 40.3 wide gives 72.3,
// rounded up to 73. paintEvent() places the icon and text with the same 8, 11 and 5, so change
// them together.
QSize AppBadge::sizeHint() const {
    const QFontMetricsF fm(badgeFont());
    return QSize(int(std::ceil(8 + 11 + 5 + LaidOutText::advance(badgeFont(), name_.toUpper()) + 8)),
                 int(std::ceil(fm.height() + 8)));
}

void AppBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::white(0.07));
    p.drawPath(Shapes::capsule(rect()));
    // The comparison is exact and case-sensitive; any other name gets the note.
    const Symbol symbol =
        name_ == QLatin1String("Spotify") ? Symbol("dot.radiowaves.left.and.right") : Symbol("music.note");
    Icons::draw(p, symbol, QRectF(8, 0, 11, height()), 9, accent_);
    p.setFont(badgeFont());
    p.setPen(Palette::secondary());
    LaidOutText::draw(p, QRectF(8 + 11 + 5, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                      name_.toUpper());
}

// MARK: LevelMeter

LevelMeter::LevelMeter(QColor color, bool playing, QWidget* parent)
    : QWidget(parent), color_(color), playing_(playing) {
    setFixedSize(sizeHint());
}

// Each bar has its own peak, and its height is worked out from its index and the tick number
// alone, so no state is kept between frames.
std::array<double, 4> LevelMeter::heights(std::int64_t k) {
    constexpr std::array<double, 4> kPeaks{13, 8, 15, 10};
    std::array<double, 4> out{};
    for (int i = 0; i < 4; ++i)
        out[size_t(i)] = QuorvelKit::PlaybackText::equalizerHeight(i, k, kPeaks[size_t(i)]);
    return out;
}

// The repaint is needed besides arm(): stopping cancels the timer, and the bars would otherwise
// stay where the last tick left them.
void LevelMeter::setPlaying(bool playing) {
    if (playing == playing_) return;
    playing_ = playing;
    arm();
    update();
}

// Keeps a timer only while the meter is both playing and visible. Calling it again in the same
// condition does nothing, so a second timer is never started over the first.
void LevelMeter::arm() {
    const bool wants = playing_ && isVisible();
    if (wants && !tick_) {
        QPointer<LevelMeter> self(this);
        tick_ = MainQueue::every(1.0 / 3, [self] {
            if (self) self->update();
        });
    } else if (!wants && tick_) {
        tick_->cancel();
        tick_.reset();
    }
}

void LevelMeter::showEvent(QShowEvent*) {
    arm();
}

// Stops the timer without asking isVisible(). Resetting tick_ matters, as arm() starts a new timer
// on the next show only when there is none.
void LevelMeter::hideEvent(QHideEvent*) {
    if (tick_) tick_->cancel();
    tick_.reset();
}

void LevelMeter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double bottom = height();
    if (playing_) {
        const double s = Clock::shared().now().unixSeconds - QuorvelKit::Date::kReferenceOffset;
        // Three ticks a second, matching the timer in arm(): 10.5 seconds gives tick 31. A repaint
        // for another reason within the same third of a second shows the same bars.
        const auto hs = heights(std::int64_t(std::floor(3 * s)));
        p.setBrush(color_);
        // Bars are 3 wide and start every 5.5, so the last one ends at 19.5. They stand on the
        // bottom edge and grow upwards.
        for (int i = 0; i < 4; ++i)
            p.drawPath(Shapes::capsule(QRectF(i * 5.5, bottom - hs[size_t(i)], 3, hs[size_t(i)])));
    } else {
        p.setBrush(Theme::withOpacity(color_, 0.4));
        for (int i = 0; i < 4; ++i)
            p.drawEllipse(QRectF(i * 5.5, bottom - 3, 3, 3));
    }
}

// MARK: VinylArt

VinylArt::VinylArt(QColor accent, QWidget* parent) : QWidget(parent), accent_(accent) {
    setObjectName(QStringLiteral("VinylArt"));
    out_.setOnChange([this] { GrabbedTransition::updatePart(this, rect()); });
}

void VinylArt::showEvent(QShowEvent*) {
    // Hiding and showing the widget again does not replay the slide.
    if (started_) return;
    started_ = true;
    // The record slides out once, after a short pause.
    out_.setTarget(1, QuorvelKit::Spring{0.9, 0.7, 0}, 0.15);
}

void VinylArt::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The picture is kept in device pixels: a painter that scales by other
    // than the pixel ratio or lands between pixels draws the art itself.
    const std::optional<double> whole = KeptPicture::wholePixelRatio(p);
    if (!whole) {
        paintRecord(p);
        paintSleeve(p);
        return;
    }
    const double ratio = *whole;
    const int look = int(Theme::current());
    const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    // When size, slide position, pixel ratio and look are all as before, the kept picture is
    // simply drawn again.
    if (picture_.size() != pixels || pictureOut_ != out_.value() || pictureRatio_ != ratio ||
        pictureLook_ != look) {
        // The sleeve, in front: it stands still while the record slides
        // out from behind it, so it is drawn once for the size and look.
        if (sleeve_.size() != pixels || pictureRatio_ != ratio || pictureLook_ != look) {
            sleeve_ = KeptPicture::draw(size(), ratio, [&](QPainter& front) { paintSleeve(front); });
            ++sleeveDrawings_;
        }
        // The record moves on each frame of its slide: the picture's pixels
        // are drawn over rather than made anew.
        if (picture_.size() != pixels || picture_.devicePixelRatio() != ratio) {
            picture_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            picture_.setDevicePixelRatio(ratio);
        }
        // Clears the last frame, or the undefined pixels of a new image, before the record is
        // drawn at its new place.
        picture_.fill(Qt::transparent);
        QPainter art(&picture_);
        paintRecord(art);
        art.drawImage(QPointF(0, 0), sleeve_);
        art.end();
        pictureOut_ = out_.value();
        pictureRatio_ = ratio;
        pictureLook_ = look;
        ++drawings_;
    }
    p.drawImage(QPointF(0, 0), picture_);
}

namespace {

// Centred on the origin, so that paintRecord() turns the disc about its own middle.
const QRectF kDisc(-56, -56, 112, 112);

QColor discColor() {
    return QColor::fromRgbF(0.06f, 0.06f, 0.06f);
}

// The sheen: two soft highlights that turn with the record.
QConicalGradient sheen() {
    // Stops are fractions of a full turn, which puts the two highlights at 72 and 288 degrees.
    // Both ends are transparent, so no seam shows where the turn closes.
    QConicalGradient g(QPointF(0, 0), 0);
    g.setColorAt(0, Qt::transparent);
    g.setColorAt(0.2, Theme::white(0.1));
    g.setColorAt(0.4, Qt::transparent);
    g.setColorAt(0.6, Qt::transparent);
    g.setColorAt(0.8, Theme::white(0.08));
    g.setColorAt(1, Qt::transparent);
    return g;
}

// The grooves, white as the sheen: drawn over it or under it, they look the
// same.
void paintGrooves(QPainter& p) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Theme::white(0.06), 1));
    // The insets 8, 17, 26, 35 and 44 give circles 96, 78, 60, 42 and 24 wide. The last lies under
    // the label, which is 34 wide and painted later.
    for (int i = 0; i < 5; ++i) {
        const double inset = 9.0 * i + 8;
        p.drawEllipse(kDisc.adjusted(inset, inset, -inset, -inset));
    }
    p.setPen(Qt::NoPen);
}

} // namespace

// Made again only when the pixel ratio changes. At a ratio of 2 the picture is 232 pixels wide,
// 116 units for a disc of 112.
QImage VinylArt::face(double ratio) const {
    if (face_.isNull() || faceRatio_ != ratio) {
        // A little larger than the disc, so its antialiased rim samples
        // the face and not the picture's edge.
        const int side = int(std::ceil((kDisc.width() + 4) * ratio));
        face_ = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        face_.fill(discColor());
        QPainter f(&face_);
        f.translate(side / 2.0, side / 2.0);
        f.scale(ratio, ratio);
        f.fillRect(kDisc.adjusted(-2, -2, 2, 2), sheen());
        f.end();
        faceRatio_ = ratio;
        ++faceDrawings_;
    }
    return face_;
}

void VinylArt::paintRecord(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(width() / 2.0, height() / 2.0);
    const double k = out_.value();

    // The record.
    p.save();
    // The move comes before the turn, so the slide stays horizontal. The disc's centre goes from 6
    // to 30 right of the widget's middle while it turns by 24 degrees.
    p.translate(c + QPointF(6 + 24 * k, 0));
    p.rotate(24 * k);
    p.setPen(Qt::NoPen);
    if (keepsFace_) {
        // The disc and its sheen turn together and keep their shape: their
        // picture, made once in the record's own frame, fills the disc
        // under the painter's turn and slide. The conical sheen costs an
        // arc tangent a pixel when drawn, and the record is drawn again on
        // each frame of its slide.
        const double ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        const QImage picture = face(ratio);
        QBrush brush(picture);
        // The translation, though written last, is applied to a point first: it brings the
        // picture's centre to the origin, and the scale then turns pixels into units. At a ratio
        // of 2, the right edge at pixel 232 lands at 58, just beyond the rim at 56.
        QTransform place;
        place.scale(1 / ratio, 1 / ratio);
        place.translate(-picture.width() / 2.0, -picture.height() / 2.0);
        brush.setTransform(place);
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setBrush(brush);
        p.drawEllipse(kDisc);
        p.restore();
    } else {
        p.setBrush(discColor());
        p.drawEllipse(kDisc);
        p.setBrush(sheen());
        p.drawEllipse(kDisc);
    }
    paintGrooves(p);
    const QRectF label(-17, -17, 34, 34);
    if (Theme::isNeon()) {
        // Kept from one paint to the next and shared by the records painted on the same thread.
        static thread_local NeonGlow glow;
        glow.paint(p, label.adjusted(-12, -12, 12, 12), accent_, 8, {}, [&](QPainter& g) {
            g.setPen(Qt::NoPen);
            g.setBrush(accent_);
            g.drawEllipse(label);
        });
    }
    QLinearGradient lg(label.topLeft(), label.bottomLeft());
    lg.setColorAt(0, accent_);
    lg.setColorAt(1, Theme::withOpacity(accent_, 0.5));
    p.setBrush(lg);
    p.drawEllipse(label);
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(-3, -3, 6, 6));
    p.restore();
}

void VinylArt::paintSleeve(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(width() / 2.0, height() / 2.0);
    // The sleeve sits 18 left of the middle and its right edge is at 38. The record's right edge
    // goes from 62 to 86, so part of it shows even before the slide.
    const QRectF sleeve(c.x() - 56 - 18, c.y() - 56, 112, 112);
    softShadow(p, sleeve.translated(6, 0), 14, QColor(0, 0, 0, 128), 10, 0);
    QLinearGradient sg(sleeve.topLeft(), sleeve.bottomRight());
    sg.setColorAt(0, Theme::withOpacity(accent_, 0.85));
    sg.setColorAt(1, Theme::withOpacity(accent_, 0.3));
    p.setPen(Qt::NoPen);
    p.setBrush(sg);
    p.drawPath(Shapes::roundedRect(sleeve, 14));
    Icons::draw(p, "music.note", sleeve, 34, QColor(0, 0, 0, int(0.55 * 255)));
    p.setPen(QPen(Theme::white(0.18), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(Shapes::roundedRect(sleeve.adjusted(0.5, 0.5, -0.5, -0.5), 13.5));
}

} // namespace Quorvel

#include "Quorvel/Shell/NotchRootView.h"
#include "Quorvel/Shell/GlowTint.h"
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Shell/Closed/ClosedEars.h"
#include "Quorvel/Foundation/FrameMarks.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/KeptPicture.h"
#include "Quorvel/Design/Widgets/Retire.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Shell/NotchController.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Shell/Panel/ToolContent.h"
#include "Quorvel/Shell/ToolApi/ToolModule.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace Quorvel {

using QuorvelKit::OpenMode;

namespace {

std::array<NotchRootView::ContentFactory, 5>& factories() {
    static std::array<NotchRootView::ContentFactory, 5> table = [] {
        std::array<NotchRootView::ContentFactory, 5> t;
        t[size_t(NotchAppearance::Content::panel)] = [](NotchController& c, QWidget* parent) -> QWidget* {
            return new ToolContentHost(c.state(), c.tools(), parent);
        };
        t[size_t(NotchAppearance::Content::ears)] = [](NotchController& c, QWidget* parent) -> QWidget* {
            return ClosedEars::create(c, c.settings(), c.live(), parent);
        };
        t[size_t(NotchAppearance::Content::voice)] = [](NotchController& c, QWidget* parent) -> QWidget* {
            return c.voiceSource() ? c.voiceSource()->makeView(parent) : nullptr;
        };
        t[size_t(NotchAppearance::Content::alert)] = [](NotchController& c, QWidget* parent) -> QWidget* {
            return c.alertSource() ? c.alertSource()->makeView(parent) : nullptr;
        };
        return t;
    }();
    return table;
}

double seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

QFont pillFont() {
    return Fonts::system(11, Fonts::Weight::semibold);
}

} // namespace

void NotchRootView::setContentFactory(Content content, ContentFactory factory) {
    factories()[size_t(content)] = std::move(factory);
}

NotchRootView::NotchRootView(NotchController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller), state_(controller.state()), width_(0, 0.25), height_(0, 0.25),
      topRadius_(0, 0.05), bottomRadius_(0, 0.05), openness_(0, 0.002), pill_(0, 0.002),
      leaving_([this](const QRect& area) { update(area); }) {
    setObjectName("notchRootView");
    setAttribute(Qt::WA_TranslucentBackground);
    stats_.enabled = std::getenv("QUORVEL_FRAME_STATS") != nullptr;
    FrameMarks::markFirstPaint(this, "notch-frame");

    appearance_ = NotchAppearance::of(appearanceInput());
    width_.setValue(appearance_.size.width);
    height_.setValue(appearance_.size.height);
    topRadius_.setValue(appearance_.topRadius);
    bottomRadius_.setValue(appearance_.bottomRadius);
    openness_.setValue(state_.open() ? 1 : 0);
    glowTo_ = glowColor();
    glowFrom_ = glowTo_;
    glowBlend_.setValue(1);
    contentOpacity_.setValue(1);
    if (auto flash = controller_.live().flash(); flash && !state_.open()) {
        pillText_ = *flash;
        pill_.setValue(1);
    }

    for (Animation* a : std::initializer_list<Animation*>{&width_, &height_, &topRadius_, &bottomRadius_,
                                                          &openness_, &pill_, &contentOpacity_}) {
        a->setOnChange([this] { framed(); });
        // A value's last change comes while it still counts as moving; the
        // content steps out of its picture only once the body has settled.
        a->setOnSettled([this] { framed(); });
    }
    // The glow's colour moves neither the body nor its content. Its glide
    // repaints only where the glow lies, and only on frames whose colour,
    // as stored, differs from the one drawn: elsewhere, and on the other
    // frames, every pixel would come out as it is (a glide between two
    // tools of one colour repaints nothing until it settles).
    glowBlend_.setOnChange([this] {
        const QRgb base = glowBase(glowNow());
        if (glideDrawn_ == base) return;
        glideDrawn_ = base;
        updateGlowReach();
    });
    // Settled, the body is drawn as at rest again (the glide lays the glow
    // over the hairline edge).
    glowBlend_.setOnSettled([this] {
        glideDrawn_.reset();
        updateGlowReach();
    });

    connect(&state_, &NotchState::openChanged, this, [this] { refresh(Trigger::open); });
    connect(&state_, &NotchState::hoveringChanged, this, [this] { refresh(Trigger::appear); });
    connect(&state_, &NotchState::sizesChanged, this, [this] { refresh(Trigger::sizes); });
    connect(&state_, &NotchState::toolChanged, this, &NotchRootView::toolChanged);
    AppSettings& settings = controller_.settings();
    connect(&settings, &AppSettings::closedStyleChanged, this, [this] { refresh(Trigger::appear); });
    connect(&settings, &AppSettings::openModeChanged, this, [this] { refresh(Trigger::appear); });
    connect(&settings, &AppSettings::agentEmojiChanged, this, [this] { refresh(Trigger::appear); });
    LiveStatus& live = controller_.live();
    connect(&live, &LiveStatus::flashChanged, this, &NotchRootView::flashChanged);
    connect(&live, &LiveStatus::hasLiveChanged, this, [this] { refresh(Trigger::appear); });
    connect(&controller_, &NotchController::voiceCardChanged, this, [this] { refresh(Trigger::voice); });
    connect(&controller_, &NotchController::alertCardChanged, this, [this] { refresh(Trigger::alert); });

    refresh(Trigger::sizes);
}

NotchRootView::~NotchRootView() = default;

NotchAppearance::Input NotchRootView::appearanceInput() const {
    const AppSettings& settings = controller_.settings();
    return {
        .open = state_.open(),
        .closed = state_.closed(),
        .panel = state_.panel(),
        .hardware = state_.hardware(),
        .hovering = state_.hovering(),
        .openMode = settings.openMode(),
        .closedStyle = settings.closedStyle(),
        .hasLive = controller_.live().hasLive(),
        .voice = controller_.voiceCard(),
        .alert = controller_.alertCard(),
    };
}

void NotchRootView::refresh(Trigger trigger) {
    appearance_ = NotchAppearance::of(appearanceInput());
    const QuorvelKit::Size size = appearance_.size;
    if (trigger == Trigger::sizes) {
        // A new screen or panel size: the body takes it at once.
        width_.setValue(size.width);
        height_.setValue(size.height);
        topRadius_.setValue(appearance_.topRadius);
        bottomRadius_.setValue(appearance_.bottomRadius);
    } else {
        QuorvelKit::Spring spring = Motion::kAppear;
        if (trigger == Trigger::open) spring = kOpenSpring;
        if (trigger == Trigger::voice) spring = kVoiceSpring;
        if (trigger == Trigger::alert) spring = kAlertSpring;
        width_.setTarget(size.width, spring);
        height_.setTarget(size.height, spring);
        topRadius_.setTarget(appearance_.topRadius, spring);
        bottomRadius_.setTarget(appearance_.bottomRadius, spring);
    }
    if (trigger == Trigger::open) openness_.setTarget(state_.open() ? 1 : 0, kOpenSpring);
    // The flash shows in the panel header while the panel is open.
    const bool pillWanted = !state_.open() && controller_.live().flash().has_value();
    if ((pill_.target() > 0.5) != pillWanted) pill_.setTarget(pillWanted ? 1 : 0, Motion::kAppear);

    // The content: a new kind, or a new card, builds a new view.
    QString key;
    if (auto card = controller_.voiceCard(); card && appearance_.content == Content::voice) key = card->key;
    if (auto card = controller_.alertCard(); card && appearance_.content == Content::alert) key = card->key;
    if (appearance_.content == Content::ears) {
        // Another style or emoji builds the ears afresh.
        const AppSettings& settings = controller_.settings();
        const std::string_view style = QuorvelKit::raw(settings.closedStyle());
        key = QString::fromUtf8(style) + '|' + settings.agentEmoji();
    }
    if (appearance_.content != contentKind_ || key != contentKey_ ||
        (!content_ && trigger == Trigger::sizes)) {
        if (content_) {
            // The panel disappears almost at once; the others fade as the
            // new content fades in over them.
            leaving_.take(content_, contentKind_ == Content::panel ? kPanelRemoval : kContentFade);
            // The panel goes while one of its controls may still be in
            // its event (Escape, a tap that closes it).
            retire(content_);
            content_ = nullptr;
        }
        contentKind_ = appearance_.content;
        contentKey_ = key;
        if (const ContentFactory& make = factories()[size_t(contentKind_)])
            content_ = make(controller_, this);
        if (content_) {
            contentOpacity_.setValue(0);
            // The panel fades in once the body has started to grow.
            const bool panel = contentKind_ == Content::panel;
            contentOpacity_.animateTo(1, panel ? kPanelInsertion : kContentFade,
                                      QuorvelKit::TimingCurve::easeOut(), panel ? kPanelInsertionDelay : 0);
            if (auto* t = GrabbedTransition::of(content_))
                t->setFrame(this, {std::clamp(contentOpacity_.value(), 0.0, 1.0), {}, 1});
            content_->show();
        }
    }
    placeContent();
    if (stats_.enabled && !stats_.active && isAnimating()) {
        static const char* const names[] = {"open", "voice card", "alert card", "appear", "sizes"};
        stats_.active = true;
        stats_.what = trigger == Trigger::open && !state_.open() ? "close" : names[int(trigger)];
        stats_.frames = 0;
        stats_.maxInterval = stats_.paintTotal = stats_.paintMax = 0;
    }
    framed();
}

void NotchRootView::toolChanged() {
    // The glow under the panel changes colour smoothly with the tool.
    glowFrom_ = Theme::mix(glowFrom_, glowTo_, glowBlend_.value());
    glowTo_ = glowColor();
    glideDrawn_ = glowBase(glowFrom_); // what shows now
    glowBlend_.setValue(0);
    glowBlend_.animateTo(1, 0.35, QuorvelKit::TimingCurve::easeOut());
}

QColor NotchRootView::glowNow() const {
    return Theme::mix(glowFrom_, glowTo_, glowBlend_.value());
}

QRgb NotchRootView::glowBase(const QColor& color) {
    return qPremultiply(color.rgba());
}

QColor NotchRootView::glowColor() const {
    QColor c = Theme::accent(state_.tool());
    c.setAlphaF(Theme::isNeon() ? 0.2 : 0.1);
    return c;
}

void NotchRootView::prepareGlow() {
    const QuorvelKit::Size panel = state_.panel();
    const QSize size(std::max(1, int(std::ceil(panel.width))), std::max(1, int(std::ceil(panel.height))));
    const qreal ratio = devicePixelRatioF();
    if (glowProfile_.size() == size * ratio && glowImage_.size() == glowProfile_.size()) return;
    glowProfile_ = QImage(size * ratio, QImage::Format_ARGB32_Premultiplied);
    glowProfile_.setDevicePixelRatio(ratio);
    glowProfile_.fill(Qt::transparent);
    QPainter p(&glowProfile_);
    // From the bottom middle: full at 4 points, gone at glowRadius().
    const QPointF centre(size.width() / 2.0, size.height());
    QRadialGradient gradient(centre, glowRadius(), centre, 4);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), gradient);
    p.end();
    // Its coverage alone, a byte a pixel, is what each tint reads.
    const int w = glowProfile_.width(), h = glowProfile_.height();
    glowCoverage_.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(glowProfile_.constScanLine(y));
        for (int x = 0; x < w; ++x)
            glowCoverage_[size_t(y) * size_t(w) + size_t(x)] = uchar(qAlpha(line[x]));
    }
    glowImage_ = QImage(glowProfile_.size(), QImage::Format_ARGB32_Premultiplied);
    glowImage_.setDevicePixelRatio(ratio);
    glowOverBlack_ = QImage(glowProfile_.size(), QImage::Format_RGB32);
    glowOverBlack_.setDevicePixelRatio(ratio);
    glowImageBase_.reset();
    glowOverBlackBase_.reset();
}

double NotchRootView::glowRadius() const {
    return std::max(state_.panel().width * 0.55, 5.0);
}

void NotchRootView::tintGlow(QImage& into, QRgb base, const QRect& area, QRgb orMask) {
    // Each pixel is the colour scaled by the profile's coverage.
    const QRect r = area & glowProfile_.rect();
    if (r.isEmpty()) return;
    const size_t w = size_t(glowProfile_.width());
    for (int y = r.top(); y <= r.bottom(); ++y)
        GlowTint::row(base, glowCoverage_.data() + size_t(y) * w + r.left(),
                      reinterpret_cast<QRgb*>(into.scanLine(y)) + r.left(), r.width(), orMask);
}

const QImage& NotchRootView::glowImage(const QColor& color) {
    prepareGlow();
    // The colour as it is stored: frames of the glide whose colour rounds
    // to the same premultiplied pixel keep the tint they have.
    const QRgb base = glowBase(color);
    if (!glowImageBase_ || *glowImageBase_ != base) {
        tintGlow(glowImage_, base, glowProfile_.rect(), 0);
        glowImageBase_ = base;
    }
    return glowImage_;
}

void NotchRootView::tintOverBlack(QRgb base, const QRegion& pixels) {
    // The parts not yet tinted for this colour, only.
    if (!glowOverBlackBase_ || *glowOverBlackBase_ != base) {
        overBlackTinted_ = QRegion();
        glowOverBlackBase_ = base;
    }
    for (const QRect& r : pixels.subtracted(overBlackTinted_))
        tintGlow(glowOverBlack_, base, r, 0xFF000000u);
    overBlackTinted_ += pixels;
}

void NotchRootView::flashChanged() {
    if (auto flash = controller_.live().flash()) pillText_ = *flash; // kept while it fades out
    refresh(Trigger::appear);
}

QRectF NotchRootView::bodyRect() const {
    const double w = std::max(width_.value(), 0.0);
    const double h = std::max(height_.value(), 0.0);
    return {(width() - w) / 2, 0, w, h};
}

NotchShape NotchRootView::shape() const {
    return {std::max(topRadius_.value(), 0.0), std::max(bottomRadius_.value(), 0.0)};
}

std::optional<QRectF> NotchRootView::pillRect() const {
    const double shown = std::clamp(pill_.value(), 0.0, 1.0);
    if (shown <= 0.001 || pillText_.isEmpty()) return std::nullopt;
    const QFontMetricsF metrics(pillFont());
    const double w = metrics.horizontalAdvance(pillText_) + 20;
    const double h = metrics.height() + 8;
    const double top = bodyRect().bottom() + 4 - (1 - shown) * (h + 4); // slides down from the notch
    return QRectF((width() - w) / 2, top, w, h);
}

bool NotchRootView::isAnimating() const {
    return width_.isAnimating() || height_.isAnimating() || topRadius_.isAnimating() ||
           bottomRadius_.isAnimating() || openness_.isAnimating() || pill_.isAnimating() ||
           contentOpacity_.isAnimating() || glowBlend_.isAnimating() || leaving_.isAnimating();
}

void NotchRootView::placeContent() {
    if (!content_) return;
    const QuorvelKit::Size size = appearance_.size;
    const QRectF target((width() - size.width) / 2, 0, size.width, size.height);
    content_->setGeometry(target.toAlignedRect());
}

void NotchRootView::framed() {
    if (content_) {
        // The content fades in as one picture, and while the body grows it
        // never shows outside it; at rest it paints itself. (A widget mask
        // would cost a new picture every frame, and the first frames of a
        // masked picture came out empty.)
        const bool growing = width_.isAnimating() || height_.isAnimating();
        const double opacity = std::clamp(contentOpacity_.value(), 0.0, 1.0);
        GrabbedTransition* t =
            opacity < 1 || growing ? GrabbedTransition::of(content_) : GrabbedTransition::find(content_);
        const QRectF inside = bodyRect().translated(-QPointF(content_->pos()));
        if (t) {
            t->setFrame(this, {opacity, {}, 1});
            t->setClip(growing ? std::optional<QRectF>(inside) : std::nullopt);
        } else if (growing) {
            // Content that carries an effect of its own keeps to the body
            // with a mask.
            content_->setMask(QRegion(inside.toAlignedRect()));
        } else {
            content_->clearMask();
        }
    }
    QRegion region(shape().path(bodyRect()).toFillPolygon().toPolygon(), Qt::WindingFill);
    if (auto pill = pillRect()) region += pill->toAlignedRect();
    if (region != visibleRegion_) {
        visibleRegion_ = region;
        Q_EMIT visibleRegionChanged(visibleRegion_);
    }
    update();
}

void NotchRootView::resizeEvent(QResizeEvent*) {
    placeContent();
    framed();
}

QRegion NotchRootView::bodyInterior() const {
    // Whole pixels at least a pixel away from the outline: the sides between
    // the top corners, down to the bottom corners, and the strip between
    // the bottom corners down to the bottom edge.
    const QRectF body = bodyRect();
    const NotchShape s = shape();
    const double b = std::min(s.bottomRadius, body.height() * 0.5);
    auto inside = [](double l, double t, double r, double bt) {
        const int x = int(std::ceil(l)), y = int(std::ceil(t));
        const int w = int(std::floor(r)) - x, h = int(std::floor(bt)) - y;
        return w > 0 && h > 0 ? QRect(x, y, w, h) : QRect();
    };
    QRegion interior(inside(body.left() + s.topRadius + 1, body.top() + 1, body.right() - s.topRadius - 1,
                            body.bottom() - b));
    interior += inside(body.left() + s.topRadius + b, body.top() + 1, body.right() - s.topRadius - b,
                       body.bottom() - 1);
    return interior;
}

void NotchRootView::paintBody(QPainter& p, const QRectF& body, const QPainterPath& path,
                              std::optional<QRect> interior) {
    if (interior)
        p.fillRect(*interior, Qt::black);
    else
        p.fillPath(path, Qt::black);

    paintGlow(p, body);
    if (!interior) paintOutline(p, path, std::clamp(openness_.value(), 0.0, 1.0));
}

void NotchRootView::paintOutline(QPainter& p, const QPainterPath& path, double open) {
    p.setPen(QPen(Theme::white(0.08 * open), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    ++outlineTraces_;
}

const QImage& NotchRootView::keptPicture(std::optional<std::pair<BodyKey, QImage>>& kept, const BodyKey& key,
                                         const QRect& area, const std::function<void(QPainter&)>& draw) {
    if (!kept || !(kept->first == key)) {
        kept.emplace(key, KeptPicture::draw(area.size(), key.ratio, [&](QPainter& q) {
                         q.translate(-QPointF(area.topLeft()));
                         draw(q);
                     }));
    }
    return kept->second;
}

void NotchRootView::paintGlow(QPainter& p, const QRectF& body) {
    const double open = std::clamp(openness_.value(), 0.0, 1.0);
    if (open <= 0.001) return;
    const QColor glow = glowNow();
    // The gradient is drawn once per panel size and tinted once per
    // colour; each frame only places it at the body's bottom middle.
    // Drawn into the body between its sides (inset by the top radius);
    // only the rounded bottom corners' few pixels take a trace of it,
    // where it has faded to nearly nothing.
    const QImage& image = glowImage(glow);
    const double ratio = image.devicePixelRatio();
    const auto [imageRect, target] = glowPlace(body, image);
    if (!target.isEmpty()) {
        p.setOpacity(open);
        p.drawImage(target, image,
                    QRectF((target.topLeft() - imageRect.topLeft()) * ratio, target.size() * ratio));
        p.setOpacity(1);
    }
}

void NotchRootView::updateGlowReach() {
    // Band by band: Qt widens a region handed to update() to its bounding
    // rectangle, the whole body.
    for (const QRect& band : glowReach())
        update(band);
}

QRegion NotchRootView::glowReach() const {
    // The glow fades out glowRadius() from the body's bottom middle and is
    // drawn between the body's sides: the band of rows of that disc, each
    // as wide as its widest row, and a pixel more all round for the
    // gradient's last, antialiased step.
    const QRectF body = bodyRect();
    const double radius = glowRadius() + 1;
    const QPointF centre(body.center().x(), body.bottom());
    const double inset = shape().topRadius;
    const QRectF within = body.adjusted(inset - 1, 0, 1 - inset, 0);
    QRegion reach;
    constexpr int kBands = 16;
    const double top = std::max(within.top(), centre.y() - radius);
    const double step = (within.bottom() - top) / kBands;
    for (int i = 0; i < kBands && step > 0; ++i) {
        const double y0 = top + i * step, y1 = top + (i + 1) * step;
        const double dy = std::max(0.0, centre.y() - y1);
        const double half = std::sqrt(std::max(0.0, radius * radius - dy * dy));
        reach += QRectF(centre.x() - half, y0, 2 * half, y1 - y0).intersected(within).toAlignedRect();
    }
    return reach;
}

std::pair<QRectF, QRectF> NotchRootView::glowPlace(const QRectF& body, const QImage& image) const {
    const double ratio = image.devicePixelRatio();
    const QRectF imageRect(body.center().x() - image.width() / ratio / 2,
                           body.bottom() - image.height() / ratio, image.width() / ratio,
                           image.height() / ratio);
    const double inset = shape().topRadius;
    return {imageRect, imageRect.intersected(body.adjusted(inset, 0, -inset, 0))};
}

void NotchRootView::paintGliding(QPainter& p, const QRectF& body, const QPainterPath& path,
                                 const QRegion& painted) {
    // Every frame of the glide repaints the glow's reach, most of the
    // panel. Tracing the antialiased outline each time cost more than the
    // glow itself, so the edge comes from a picture of the body without its
    // glow, and the glow is laid over it (over the hairline rather than
    // under it: a few levels on the bottom edge for a third of a second).
    const QRect area = body.adjusted(-1, -1, 1, 1).toAlignedRect();
    const qreal ratio = devicePixelRatioF();
    const BodyKey key{body, shape(), QColor(), std::clamp(openness_.value(), 0.0, 1.0), ratio};
    const QImage& bare = keptPicture(barePicture_, key, area, [&](QPainter& q) {
        q.fillPath(path, Qt::black);
        paintOutline(q, path, key.open);
    });
    const QRegion interior = bodyInterior();
    const QColor glow = glowNow();
    prepareGlow();
    const auto [imageRect, target] = glowPlace(body, glowImage_);
    const QPointF origin = imageRect.topLeft() * ratio;
    // Inside, the glow over black is opaque: its pixels are copied, where
    // blending them over a black fill cost a pass more over the whole body.
    // That needs the picture to land on whole device pixels.
    const bool onPixels = key.open >= 1 &&
                          origin == QPointF(std::round(origin.x()), std::round(origin.y())) &&
                          ratio == std::round(ratio);
    const QRegion edge = QRegion(area).subtracted(interior);
    // The glow's own pixels for a part of the body.
    auto source = [&](const QRectF& part) {
        return QRectF((part.topLeft() - imageRect.topLeft()) * ratio, part.size() * ratio);
    };
    // Only the tinted pixels the edge (and, off whole pixels, the interior)
    // blends are tinted for this frame.
    const QRegion blended = onPixels ? edge : QRegion(area);
    const QRgb base = glowBase(glow);
    if (!glowImageBase_ || *glowImageBase_ != base) {
        for (const QRect& r : blended) {
            const QRectF lit = QRectF(r).intersected(target);
            if (!lit.isEmpty()) tintGlow(glowImage_, base, source(lit).toAlignedRect(), 0);
        }
        glowImageBase_.reset(); // tinted in parts only
    }

    // The edge, a few rectangles around the interior, each copied from the
    // picture and its part of the glow laid over it. (Clipped to the
    // region instead, the painter walked the whole body's rows.)
    for (const QRect& r : edge)
        p.drawImage(QRectF(r), bare,
                    QRectF(QPointF(r.topLeft() - area.topLeft()) * ratio, QSizeF(r.size()) * ratio));
    for (const QRect& r : interior) {
        if (!onPixels) p.fillRect(r, Qt::black);
    }
    if (key.open > 0.001) {
        p.setOpacity(key.open);
        for (const QRect& r : blended) {
            const QRectF lit = QRectF(r).intersected(target);
            if (!lit.isEmpty()) p.drawImage(lit, glowImage_, source(lit));
        }
        p.setOpacity(1);
    }
    if (!onPixels) return;

    // The whole pixels the glow covers.
    const QPoint from(int(std::ceil(target.left())), int(std::ceil(target.top())));
    const QPoint to(int(std::floor(target.right())), int(std::floor(target.bottom())));
    const QRect glowArea(from, QSize(to.x() - from.x(), to.y() - from.y()));
    // Only what this frame repaints of the glow over black is tinted for it
    // (the glide repaints the glow's reach, a later frame perhaps less).
    QRegion copiedPixels;
    for (const QRect& r : (interior & glowArea) & painted)
        copiedPixels += source(QRectF(r)).toAlignedRect() & glowOverBlack_.rect();
    tintOverBlack(base, copiedPixels);
    for (const QRect& r : interior) {
        const QRect copied = r & glowArea;
        for (const QRect& black : QRegion(r).subtracted(copied))
            p.fillRect(black, Qt::black);
        for (const QRect& part : QRegion(copied) & painted)
            p.drawImage(QRectF(part), glowOverBlack_, source(QRectF(part)));
    }
}

void NotchRootView::paintEvent(QPaintEvent* event) {
    const double paintStart = stats_.enabled ? seconds() : 0;
    if (!drawnOnce_) {
        drawnOnce_ = true;
        controller_.firstFrameDrawn();
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body = bodyRect();
    const QPainterPath path = shape().path(body);
    // Most frames of the open panel repaint something inside it (a tool's
    // entrance, a gauge): there the body is plain black and its outline
    // is out of reach, so the antialiased outline is not traced again.
    const bool interiorOnly = event->region().subtracted(bodyInterior()).isEmpty();
    const bool bodyMoving = width_.isAnimating() || height_.isAnimating() || topRadius_.isAnimating() ||
                            bottomRadius_.isAnimating() || openness_.isAnimating();
    if (!interiorOnly && !bodyMoving && glowBlend_.isAnimating()) {
        paintGliding(p, body, path, event->region());
    } else if (interiorOnly || bodyMoving) {
        paintBody(p, body, path,
                  interiorOnly ? std::optional<QRect>(event->region().boundingRect()) : std::nullopt);
    } else {
        // A body at rest is drawn once and kept: frames that reach its edge
        // (the header's title, a card) then cost one copy, not a new outline.
        const QRect area = body.adjusted(-1, -1, 1, 1).toAlignedRect();
        const qreal ratio = devicePixelRatioF();
        const BodyKey key{body, shape(), glowNow(), std::clamp(openness_.value(), 0.0, 1.0), ratio};
        p.drawImage(area.topLeft(), keptPicture(bodyPicture_, key, area, [&](QPainter& q) {
                        paintBody(q, body, path, std::nullopt);
                    }));
    }

    if (leaving_.isShowing()) {
        // Like the content itself, never outside the body.
        p.save();
        p.setClipPath(path);
        leaving_.paint(p);
        p.restore();
    }

    if (auto pill = pillRect()) {
        p.setOpacity(std::clamp(pill_.value(), 0.0, 1.0));
        QPainterPath capsule;
        capsule.addRoundedRect(*pill, pill->height() / 2, pill->height() / 2);
        p.fillPath(capsule, Qt::black);
        p.setFont(pillFont());
        p.setPen(Qt::white);
        p.drawText(*pill, Qt::AlignCenter, pillText_);
        p.setOpacity(1);
    }

    if (stats_.active) {
        const double paint = seconds() - paintStart;
        if (stats_.frames == 0) stats_.firstAt = paintStart;
        if (stats_.frames > 0) stats_.maxInterval = std::max(stats_.maxInterval, paintStart - stats_.lastAt);
        ++stats_.frames;
        stats_.lastAt = paintStart;
        stats_.paintTotal += paint;
        stats_.paintMax = std::max(stats_.paintMax, paint);
        if (!isAnimating()) {
            stats_.active = false;
            const double span = stats_.lastAt - stats_.firstAt;
            auto ms = [](double s, int digits) { return QString::number(s * 1000, 'f', digits); };
            const QString line =
                QString("quorvel-frames: %1: %2 frames over %3 ms, mean interval %4 ms, max "
                        "interval %5 ms, mean paint %6 ms, max paint %7 ms\n")
                    .arg(stats_.what)
                    .arg(stats_.frames)
                    .arg(ms(span, 1), ms(span / std::max(stats_.frames - 1, 1), 2), ms(stats_.maxInterval, 2),
                         ms(stats_.paintTotal / stats_.frames, 3), ms(stats_.paintMax, 3));
            std::fputs(line.toUtf8().constData(), stderr);
        }
    }
}

void NotchRootView::mousePressEvent(QMouseEvent* event) {
    if (!bodyRect().contains(event->position())) {
        event->ignore();
        return;
    }
    pressed_ = true;
    pressAt_ = event->position().toPoint();
    pressTimer_.start();
}

void NotchRootView::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_) return;
    pressed_ = false;
    // A press of 0.35 s or more is a long press (hold-to-talk), which starts
    // nothing in this configuration; only a short click opens the notch.
    const bool longPress = pressTimer_.elapsed() >= 350;
    const bool moved = (event->position().toPoint() - pressAt_).manhattanLength() > 40;
    if (longPress || moved || !bodyRect().contains(event->position())) return;
    if (appearance_.content == Content::bare || appearance_.content == Content::ears)
        controller_.notchTapped();
}

} // namespace Quorvel

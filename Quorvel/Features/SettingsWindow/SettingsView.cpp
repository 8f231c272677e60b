/*
 * Turns router signals into page changes: a new tab runs showPage, a new query goes to the current
 * page through applySearch. showPage swaps the widgets at once and keeps the old page only as a
 * pixmap, so a single live page exists in the layout logic while the slide runs. After that
 * spring_, going from 0 to 1, is the one clock: layoutPage places and fades in the new page from
 * it, and LeavingPageOverlay fades out the pixmap from the same value. The constructor has to
 * create the overlay before the first showPage, which already uses it.
 */
#include "Quorvel/Features/SettingsWindow/SettingsView.h"

#include "Quorvel/Features/SettingsWindow/SettingsPanes.h"
#include "Quorvel/Features/SettingsWindow/SettingsRouter.h"
#include "Quorvel/Features/SettingsWindow/SettingsSidebar.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>

namespace Quorvel {

using QuorvelKit::SettingsTab;
using QuorvelKit::SettingsTabs;

// Draws the page that is leaving while the new one comes in.
class LeavingPageOverlay : public QWidget {
public:
    explicit LeavingPageOverlay(SettingsView* view, QWidget* parent) : QWidget(parent), view_(view) {
        // The overlay lies above the new page during the slide; clicks must still reach that page.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (view_->leaving_.isNull()) return;
        // The spring may run past 1, which would make the opacity below negative.
        const double k = std::clamp(view_->spring_.value(), 0.0, 1.0);
        QPainter p(this);
        p.setOpacity(1 - k);
        // The old page moves 40 % of the new page's distance, the same way. With offset_ 18 it
        // ends at -7.2 while the new page rises from 18 to 0; reduced motion leaves just the fade.
        const double dy = AnimationDriver::shared().reduceMotion() ? 0 : -0.4 * view_->offset_ * k;
        p.drawPixmap(QPointF(0, dy), view_->leaving_);
    }

private:
    SettingsView* view_;
};

namespace {
class Hairline : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), SettingsPalette::color(SettingsColor::separator));
    }
};
} // namespace

SettingsView::SettingsView(SettingsRouter& router, SettingsServices services, QWidget* parent)
    : QWidget(parent), router_(router), services_(std::move(services)), chain_(this) {
    setObjectName(QStringLiteral("SettingsView"));
    setMinimumSize(760, 540);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    sidebar_ = new SettingsSidebar(
        router_, services_.version.isEmpty() ? QStringLiteral("\u2013") : services_.version, this);
    h->addWidget(sidebar_);
    auto* rule = new Hairline(this);
    rule->setFixedWidth(1);
    h->addWidget(rule);
    area_ = new QWidget(this);
    area_->setObjectName(QStringLiteral("SettingsPageArea"));
    h->addWidget(area_, 1);
    overlay_ = new LeavingPageOverlay(this, area_);
    spring_.setOnChange([this] {
        layoutPage();
        overlay_->update();
    });
    // The pixmap is as large as the page, so it is dropped once the slide rests; a null pixmap
    // also makes the overlay paint nothing.
    spring_.setOnSettled([this] {
        leaving_ = QPixmap();
        overlay_->hide();
    });
    // The order of these calls is the order in which Tab walks the window.
    chain_.addSection(sidebar_->fieldArea());
    // Where the keyboard goes when its control went with everything around
    // it: the list of pages, never the search field (typing there would
    // search).
    chain_.setHomeSection(chain_.addSection(sidebar_->listArea()));
    chain_.addSection(area_);
    connect(&router_, &SettingsRouter::tabChanged, this, [this] { showPage(true); });
    connect(&router_, &SettingsRouter::searchChanged, this, [this] { applySearch(); });
    connect(&SettingsAppearance::shared(), &SettingsAppearance::changed, this, [this] { update(); });
    showPage(false);
    // The window this view fills starts with the keyboard on the page's row
    // rather than on its first field, the search.
    focusShownPage();
}

SettingsPage* SettingsView::page() const {
    return page_;
}

// paneMatches is worked out for the page as a whole; when it is true, SettingsSection::shows keeps
// every section visible instead of filtering them.
SettingsSearch SettingsView::currentSearch() const {
    return {router_.search(),
            SettingsTabs::paneMatches(router_.tab(), router_.search().toStdString(), currentSearchLocale())};
}

void SettingsView::revealSection(const QString& title) {
    if (page_) page_->reveal(title);
}

void SettingsView::applySearch() {
    if (page_) page_->applySearch(currentSearch());
}

// When the search has filtered out the current page's row, no item matches and the focus stays
// where it is.
void SettingsView::focusShownPage() {
    for (SettingsSidebarItem* item : sidebar_->visibleItems())
        if (item->tab() == router_.tab()) {
            item->setFocus(Qt::OtherFocusReason);
            return;
        }
}

bool SettingsView::focusNextPrevChild(bool next) {
    return chain_.focusNextPrev(next) || QWidget::focusNextPrevChild(next);
}

void SettingsView::showPage(bool animated) {
    // The keyboard on the leaving page goes to the new page's row.
    QWidget* focus = QApplication::focusWidget();
    // Has to be read before the page is hidden below, because hiding a widget takes the focus away
    // from it.
    const bool keyboardOnPage = page_ && focus && page_->isAncestorOf(focus);
    if (keyboardOnPage) {
        QWidget* row = nullptr;
        for (SettingsSidebarItem* item : sidebar_->visibleItems())
            if (item->tab() == router_.tab()) row = item;
        if (row)
            row->setFocus(Qt::OtherFocusReason);
        else
            focus->clearFocus();
    }
    if (page_) {
        if (animated && area_->isVisible()) {
            // Taken while the page is still shown and laid out. A change during a slide replaces
            // the pixmap, so the page that was coming in becomes the one leaving.
            leaving_ = page_->grab();
        }
        page_->hide();
        // The change may come from a control on this very page, so deletion waits until its
        // handler has returned.
        page_->deleteLater();
    }
    page_ = makeSettingsPane(router_.tab(), services_, area_);
    // Applied before show(), so sections the search hides do not flash up first.
    page_->applySearch(currentSearch());
    offset_ = router_.forward() ? 18 : -18;
    if (animated && !leaving_.isNull()) {
        overlay_->setGeometry(area_->rect());
        overlay_->show();
        overlay_->raise();
        // Restarts from 0 even when an earlier slide is under way.
        spring_.setValue(0);
        spring_.setTarget(1, SettingsMotion::kPage);
    } else {
        spring_.setValue(1);
        leaving_ = QPixmap();
        overlay_->hide();
    }
    layoutPage();
    page_->show();
    overlay_->raise();
}

void SettingsView::layoutPage() {
    if (!page_) return;
    const double k = std::clamp(spring_.value(), 0.0, 1.2);
    const bool still = AnimationDriver::shared().reduceMotion();
    // With offset_ 18, k 0.5 gives 9 px; an overshoot to 1.1 gives -2, a small bounce past the
    // resting place.
    const int dy = still ? 0 : int(std::round(offset_ * (1 - k)));
    page_->setGeometry(0, dy, area_->width(), area_->height());
    if (!page_->graphicsEffect()) page_->setGraphicsEffect(new QGraphicsOpacityEffect(page_));
    // The cast holds only while no page installs a graphics effect of another type.
    auto* fx = static_cast<QGraphicsOpacityEffect*>(page_->graphicsEffect());
    fx->setOpacity(std::clamp(k, 0.0, 1.0));
    // A settled page draws without the effect.
    fx->setEnabled(k < 0.999);
    overlay_->setGeometry(area_->rect());
}

// area_ has no layout of its own, so the page and overlay follow a new size only through this
// call.
void SettingsView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutPage();
}

void SettingsView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), SettingsPalette::color(SettingsColor::background));
}

} // namespace Quorvel

/*
 * Shows how many entries the store holds and the start of the newest, keeping no copy of the
 * history: refresh() reads it anew from the store. The constructor connects itemsChanged() to
 * refresh() and also calls it once, since the signal comes only with a later change. figure() and
 * caption() return what the labels show, so a shortened caption reads back shortened.
 */
#include "Quorvel/Tools/Clipboard/ClipboardCard.h"
#include "QuorvelKit/Base/UnicodeText.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/BigNumber.h"
#include "Quorvel/Tools/Clipboard/ClipboardStore.h"

#include <QLabel>
#include <QVBoxLayout>

namespace Quorvel {

ClipboardCard::ClipboardCard(ClipboardStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    figure_ = new BigNumber(QString(), ToolID::clipboard, 26, std::nullopt, this);
    caption_ = new QLabel(this);
    caption_->setTextFormat(Qt::PlainText);
    caption_->setWordWrap(true);
    caption_->setFont(Fonts::system(11));
    QPalette pal = caption_->palette();
    pal.setColor(QPalette::WindowText, Palette::secondary());
    caption_->setPalette(pal);
    // Ignored across, so a long caption does not ask the card for more width.
    caption_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    caption_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(figure_);
    column->addWidget(caption_);
    column->addStretch(1);
    connect(&store_, &ClipboardStore::itemsChanged, this, [this] { refresh(); });
    refresh();
}

QString ClipboardCard::figure() const {
    return figure_->text();
}

QString ClipboardCard::caption() const {
    return caption_->text();
}

void ClipboardCard::refresh() {
    const auto& items = store_.items();
    figure_->setText(QString::number(items.size()));
    QString caption = QStringLiteral("Nothing copied yet");
    if (!items.empty())
        caption = QString::fromStdString(
            std::string(QuorvelKit::UnicodeText::prefixCharacters(items.front().text, 60)));
    // Two lines at most.
    const QFontMetrics fm(caption_->font());
    const int width = std::max(60, caption_->width());
    QString shown = caption;
    // The cut is measured as one line, so simplified() first turns line breaks into spaces. At a
    // width of 200 and 6 per average character it gets 388: two lines, less two characters of
    // slack for word wrapping.
    if (fm.boundingRect(QRect(0, 0, width, 1000), Qt::TextWordWrap, caption).height() > fm.lineSpacing() * 2)
        shown = fm.elidedText(caption.simplified(), Qt::ElideRight, width * 2 - fm.averageCharWidth() * 2);
    caption_->setText(shown);
    caption_->setAccessibleName(QStringLiteral("Clipboard"));
    caption_->setAccessibleDescription(caption);
}

} // namespace Quorvel

/*
 * Shows the number of open to-dos above the title of the first one and recomputes both from the
 * store on each itemsChanged(). The constructor ends with a refresh of its own, since the store
 * emits nothing for the list it loaded.
 */
#include "Quorvel/Tools/Todos/TodosCard.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/BigNumber.h"
#include "Quorvel/Tools/Todos/TodoStore.h"

#include <QLabel>
#include <QVBoxLayout>

namespace Quorvel {

TodosCard::TodosCard(TodoStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    figure_ = new BigNumber(QString(), ToolID::todos, 26, std::nullopt, this);
    caption_ = new QLabel(this);
    caption_->setTextFormat(Qt::PlainText);
    caption_->setFont(Fonts::system(11));
    QPalette pal = caption_->palette();
    pal.setColor(QPalette::WindowText, Palette::secondary());
    caption_->setPalette(pal);
    // With its width hint ignored, a long title cannot force the card wider.
    caption_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(figure_);
    column->addWidget(caption_);
    column->addStretch(1);
    connect(&store_, &TodoStore::itemsChanged, this, [this] { refresh(); });
    refresh();
}

QString TodosCard::figure() const {
    return figure_->text();
}

QString TodosCard::caption() const {
    return full_;
}

void TodosCard::refresh() {
    int open = 0;
    std::optional<QString> first;
    // ordered() puts open items ahead of done ones, so the first open item met is the top one.
    for (const auto& item : store_.ordered()) {
        if (item.done) continue;
        ++open;
        if (!first) first = QString::fromStdString(item.title);
    }
    figure_->setText(QString::number(open));
    // The whole title is kept here for caption() and the accessible description; the label gets
    // only the shortened one.
    full_ = first.value_or(QStringLiteral("All done"));
    caption_->setText(
        caption_->fontMetrics().elidedText(full_, Qt::ElideRight, std::max(40, caption_->width())));
    caption_->setAccessibleName(QStringLiteral("To-dos"));
    caption_->setAccessibleDescription(full_);
}

} // namespace Quorvel

#pragma once
// The Home dashboard's clipboard card: how many entries the history holds
// and the start of the newest one.
#include <QWidget>

class QLabel;

namespace Quorvel {

class BigNumber;
class ClipboardStore;

class ClipboardCard : public QWidget {
public:
    explicit ClipboardCard(ClipboardStore& store, QWidget* parent = nullptr);
    QString figure() const;
    QString caption() const;

private:
    void refresh();
    ClipboardStore& store_;
    BigNumber* figure_;
    QLabel* caption_;
};

} // namespace Quorvel

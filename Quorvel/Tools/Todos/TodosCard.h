#pragma once
// The Home dashboard's to-dos card: how many to-dos are open and the first
// of them in list order ("All done" when none is).
#include <QWidget>

class QLabel;

namespace Quorvel {

class BigNumber;
class TodoStore;

class TodosCard : public QWidget {
public:
    explicit TodosCard(TodoStore& store, QWidget* parent = nullptr);
    QString figure() const;
    QString caption() const;

private:
    void refresh();
    TodoStore& store_;
    BigNumber* figure_;
    QLabel* caption_;
    QString full_;
};

} // namespace Quorvel

#pragma once
// The Home dashboard's revenue card: today's amount as the big figure, the
// number of paid sales today, and the last seven days as bars. It reads the
// revenue store and redraws when it publishes; it changes nothing.
#include <QLabel>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

namespace Quorvel {

class BarStrip;
class BigNumber;
class SalesModel;

class RevenueCard : public QWidget {
public:
    explicit RevenueCard(SalesModel& sales, QWidget* parent = nullptr);

    struct Texts {
        QString figure;  // "$1,284.00", or "$—" without a provider
        QString caption; // "3 paid today", "Updating…", "Connect Stripe or Dodo"
        bool connected = false;
        std::vector<double> bars; // seven days, oldest first
        friend bool operator==(const Texts&, const Texts&) = default;
    };
    static Texts texts(const SalesModel& sales);

    const Texts& shown() const { return shown_; }

private:
    void showModel();

    SalesModel& sales_;
    Texts shown_;
    BigNumber* figure_ = nullptr;
    QLabel* caption_ = nullptr;
    BarStrip* bars_ = nullptr;
};

} // namespace Quorvel

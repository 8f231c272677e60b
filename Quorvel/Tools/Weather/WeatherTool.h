#pragma once
// The Weather tool: a city prompt, the forecast (now panel and up to seven
// day columns on one shared scale), an error state or a spinner, chosen
// from the store each time it changes. Asks for a refresh (without force)
// each time it comes on screen.
#include <QColor>
#include <QRectF>
#include <QWidget>

namespace Quorvel {

class RollingText;
class WeatherStore;
class WeatherSymbolMotion;

class WeatherTool : public QWidget {
    Q_OBJECT
public:
    enum class State { cityPrompt, report, error, loading };
    WeatherTool(WeatherStore& store, QColor accent, QWidget* parent = nullptr);

    static State stateOf(const WeatherStore& store);
    State state() const { return state_; }
    QString cityText() const { return city_; }
    void setCityText(const QString& text) { city_ = text; }
    void submitCity();
    // The report's current symbol and temperature as they move now; none
    // outside the report state.
    const WeatherSymbolMotion* reportSymbol() const;
    const RollingText* reportTemperature() const;
    // How far day `index`'s range bar has grown in; 0 outside the report.
    double reportDayGrown(int index) const;
    // Where day `index`'s range bar fill was last drawn, in the tool's
    // coordinates; empty outside the report.
    QRectF reportBarRect(int index) const;
    // The city prompt's symbol; none outside the prompt.
    const WeatherSymbolMotion* promptSymbol() const;

    // The range bar of a day on the shared scale: top and height in a bar
    // area of height H.
    struct Bar {
        double top = 0;
        double height = 0;
        double marker = -1; // centre of today's marker, or -1
    };
    static Bar rangeBar(double scaleLow, double scaleHigh, double dayLow, double dayHigh,
                        std::optional<double> now, double H);

protected:
    void showEvent(QShowEvent*) override;

private:
    void rebuild();
    WeatherStore& store_;
    QColor accent_;
    QString city_;
    State state_ = State::loading;
    QWidget* body_ = nullptr;
};

// Home's weather card, with the place as the card's trailing text.
class WeatherCard : public QWidget {
    Q_OBJECT
public:
    // Says what it shows to a screen reader, and so does the Home card it
    // sits in.
    WeatherCard(WeatherStore& store, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void describe();
    WeatherStore& store_;
};

} // namespace Quorvel

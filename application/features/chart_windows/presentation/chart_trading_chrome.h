#pragma once

#include "features/trading_chart/domain/ohlc_candle.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QHBoxLayout;
class QProgressBar;
class QTimer;
class QToolButton;

namespace brakenvale {

class PressedByKeys;

// The two looks of the pro trading chrome: the palette's trading roles (the chart's trading look,
// which binary trading shares), in the chrome's own theme rather than the window's.
struct ChartChromeLook {
    QColor background{};
    QColor text{};
    QColor separator{};
    // The tones below where they colour text: deep enough to read at 4.5:1 on the chrome's
    // background, and on the selected chip's tint, in both looks.
    QColor risingText{};
    QColor fallingText{};
    QColor mutedText{};
    static ChartChromeLook of(bool dark);
    static QColor rising() { return QColor(0x4A, 0x86, 0xB8); }
    static QColor falling() { return QColor(0xD6, 0x60, 0x52); }
    static QColor neutral() { return QColor(0x78, 0x7B, 0x86); }
};

// "W" for 7 days or more, "D" for 1 to 6, "<h>H" for whole hours, else "<m>m".
QString chartChromeTimeframeLabel(qint64 intervalMs);
// The change text of a candle: "+0.50 (+0.50%)", "-0.50 (-0.50%)"; empty when the open is 0.
QString chartChromeChangeText(const OhlcCandle& candle, int pipSize);

// The dark/light switch: a moon while dark, a sun while light; a tap, or Space or Enter once Tab
// has reached it, reports the opposite.
class ChartThemeToggle : public QWidget {
    Q_OBJECT
public:
    explicit ChartThemeToggle(bool dark, QWidget* parent = nullptr);
    void setDark(bool dark);

Q_SIGNALS:
    void toggled(bool dark);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_dark;
    PressedByKeys* m_keys;
};

// "1m" … "W": one chip per timeframe; the one equal to the current timeframe is selected.
class ChartTimeframeChips : public QWidget {
    Q_OBJECT
public:
    static const QList<std::pair<QString, qint64>>& entries();

    ChartTimeframeChips(qint64 currentMs, bool dark, QWidget* parent = nullptr);
    void setCurrent(qint64 currentMs);
    void setDark(bool dark);
    // The selected chip's label, empty when none.
    QString selectedLabel() const;

Q_SIGNALS:
    void selected(qint64 intervalMs);

private:
    void restyle();

    qint64 m_current;
    bool m_dark;
    QList<QToolButton*> m_chips;
};

// The pro layout's header: back, symbol · timeframe, the legend candle's O H L C and change,
// the loading-more spinner, the theme switch, then the timeframe chips and a separator.
class ChartProTradingHeader : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString symbol{};
        qint64 timeframeMs = 300'000;
        bool dark = false;
        std::optional<OhlcCandle> candle{};
        int pipSize = 2;
        bool loadingMore = false;
        bool hasBack = false;
    };

    explicit ChartProTradingHeader(Inputs inputs, QWidget* parent = nullptr);
    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return m_inputs; }
    QString titleText() const;
    QString ohlcText() const;

Q_SIGNALS:
    void backRequested();
    void timeframeSelected(qint64 intervalMs);
    void themeToggled(bool dark);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void render();

    Inputs m_inputs;
    QToolButton* m_back;
    QLabel* m_title;
    QList<QLabel*> m_ohlc;
    QLabel* m_change;
    QProgressBar* m_spinner;
    ChartThemeToggle* m_theme;
    ChartTimeframeChips* m_chips;
};

// SELL and BUY boxes over the chart's top-left corner.
class ChartProQuickTradeBar : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString sellText{};
        QString buyText{};
        double sellPrice = 0;
        double buyPrice = 0;
        bool dark = false;
        std::function<void(double)> onSell;
        std::function<void(double)> onBuy;
    };

    // A displayed price read back: commas dropped; blank or a dash gives 0, as does junk.
    static double parseDisplayedPrice(const QString& text);

    explicit ChartProQuickTradeBar(Inputs inputs, QWidget* parent = nullptr);
    void setInputs(Inputs inputs);
    // What a tap on SELL or BUY passes.
    double sellTapPrice() const;
    double buyTapPrice() const;

private:
    Inputs m_inputs;
    QToolButton* m_sell;
    QToolButton* m_buy;
    void render();
};

// A separator over the India-time clock, ticking once a second while it is on screen.
class ChartProStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit ChartProStatusBar(bool dark, std::function<qint64()> nowMs = {}, QWidget* parent = nullptr);
    ~ChartProStatusBar() override;
    void setDark(bool dark);
    QString clockLabel() const;
    bool ticking() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tick();

    bool m_dark;
    std::function<qint64()> m_nowMs;
    QLabel* m_clock;
    QTimer* m_timer;
};

} // namespace brakenvale

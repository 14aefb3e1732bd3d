#pragma once

#include "features/market_watch/presentation/market_watch_state.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

class MarketWatchBloc;

// What the filter bar shows for one loaded market watch state (computed on every build).
struct MarketFiltersModel {
    bool hasExchange = false;
    bool optionExchange = false;
    bool binaryExchange = false;
    QStringList exchangeOptions{};          // tradable exchanges minus hidden and binary ones
    std::optional<QString> shownExchange{}; // as its trade exchange writes it
    QStringList labels{};                   // sorted symbol labels
    QMap<QString, QString> symbolByLabel{}; // label -> symbol
    QStringList selectedLabels{};           // ticked labels
    QStringList expiryOptions{};            // "yy/MM/dd", sorted
    std::optional<QString> shownExpiry{};   // "yy/MM/dd"
    QString symbolPickerLabel{};            // "Symbol", "Loading symbols…", "Prices"
    QString expiryLabel{};                  // "Expiry" or "Loading expiry…"
    bool offersSelectAll = true;
    int rowsOnTab = 0;      // counted against the 100-row limit
    QString pickerIdentity{}; // "symbol_" + exchange, labels, expiry, type, kind
    // The exchange holds more symbols than the picker was given: its search text asks the server,
    // and the matches joining the list keep the picker (and the text typed) as it is.
    bool searchesServer = false;

    // The 100-row limit of a tab: one more label may be ticked while below it; all at once only
    // when the unticked labels still fit.
    bool canTickOne() const { return rowsOnTab < 100; }
    bool canTickAll() const;
};

// The market watch's filter requests; each may be absent (the control then sends nothing).
struct MarketWatchFilterActions {
    std::function<void(std::optional<QString> exchange)> filterByExchange;
    std::function<void(std::optional<QDateTime> expiry)> filterByExpiry;
    std::function<void(std::optional<QString> type)> filterByType;
    std::function<void(QStringList symbols)> filterBySymbols;
    std::function<void(QString text)> searchSymbols;
};

// The actions that send the market watch holder's filter events (the page's filter bar).
MarketWatchFilterActions marketWatchFilterActions(MarketWatchBloc& marketWatch);

struct MarketFiltersContext {
    QString sessionRole{};
    bool appleReviewSession = false; // the configured store-review account
    MarketWatchFilterActions actions{};
};

MarketFiltersModel buildMarketFiltersModel(const MarketWatchData& state, const MarketFiltersContext& context);
// A "yy/MM/dd" choice read back into a date; none when unreadable.
std::optional<QDateTime> readExpiryChoice(const QString& text);

// The filter bar above the quote table: "Exchange", for option exchanges "Expiry" and
// "Call / Put", and the symbol picker that adds or removes the exchange's symbols on the tab.
// It keeps no state of its own: every market watch state rebuilds it, and it sends the market
// watch's filter events. The page places its role figure and user picker in `trailingArea()`.
class MarketFilters : public QWidget {
    Q_OBJECT
public:
    MarketFilters(MarketWatchBloc& marketWatch, MarketFiltersContext context, QWidget* parent = nullptr);
    ~MarketFilters() override;

    // Holds the widgets the page puts on the right (net figure, user picker).
    QWidget* trailingArea() const;
    // The model of the state shown now (tests and the page).
    const MarketFiltersModel& model() const;

    // What the controls do, also for keyboard and tests.
    void chooseExchange(const QString& exchange);
    void chooseExpiry(const QString& text);
    void chooseType(const QString& type);
    // Ticks exactly these labels; refused (false) when the row limit forbids it.
    bool chooseLabels(const QStringList& labels);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace brakenvale

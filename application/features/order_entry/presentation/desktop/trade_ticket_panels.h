#pragma once

#include "core/errors/result.h"
#include "features/order_entry/domain/order_entry_types.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace brakenvale {

// "0" for 0, else the amount with Indian grouping and two decimals.
QString tradeMarginAmountText(double value);
// A whole number plainly (12), any other number as its shortest text (12.5).
QString tradeMarginNumberText(double value);

// The ticket's four money and size figures: free margin, the margin this order requires, and the
// group's break-up and maximum sizes ("..." while the trade context loads).
class TradeMarginStatsRow : public QWidget {
    Q_OBJECT
public:
    explicit TradeMarginStatsRow(QWidget* parent = nullptr);

    void setFigures(const std::optional<SymbolTradeContext>& context, bool loading, qint64 quantity, double lot,
                    double price);
    // The caption and value shown in tile `index` (0..3).
    QString caption(int index) const;
    QString valueText(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QLabel*> m_captions;
    QList<QLabel*> m_values;
};

// A net position as the summary reads it.
struct TradeNetPosition {
    QString exchange;
    QString symbol;
    QString symbolTitle;
    double netQty = 0;
    double netAvgPrice = 0;
    bool operator==(const TradeNetPosition&) const = default;
};

// The trader's open quantity and average price in the ticket's symbol, found among the open
// positions the loader gives (of the ticket's exchange first, then any exchange) by the lookup
// names. Only the newest search stores its result; a failed search keeps what is shown.
class TradeNetPositionSummary : public QWidget {
    Q_OBJECT
public:
    using Loader = std::function<QCoro::Task<Result<QList<TradeNetPosition>>>()>;

    explicit TradeNetPositionSummary(Loader loader, QWidget* parent = nullptr);

    void setTarget(const QString& exchange, const QString& symbol, const QString& title, std::optional<qint64> symbolId,
                   const QStringList& lookupSymbols);
    QString openText() const;
    QString averageText() const;
    bool isLoading() const { return m_loading; }

    // The lookup names: the given ones, then the symbol and the title, trimmed, without repeats.
    static QStringList effectiveLookupSymbols(const QStringList& lookup, const QString& symbol, const QString& title);
    static bool matches(const TradeNetPosition& position, const QString& exchange, const QStringList& lookup,
                        bool exchangeRequired);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void search(bool forced);
    static QCoro::Task<> runSearch(QPointer<TradeNetPositionSummary> self, Loader loader, int number, QString key,
                                   QString exchange, QStringList lookup);
    void refreshLabels();

    Loader m_loader;
    QString m_exchange;
    QString m_symbol;
    QString m_title;
    std::optional<qint64> m_symbolId;
    QStringList m_lookup;
    std::optional<TradeNetPosition> m_position;
    bool m_loading = false;
    int m_loadNumber = 0;
    QString m_lastKey;
    QLabel* m_open = nullptr;
    QLabel* m_average = nullptr;
    QLabel* m_openCaption = nullptr;
    QLabel* m_averageCaption = nullptr;
};

} // namespace brakenvale

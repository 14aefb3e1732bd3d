#pragma once

#include "core/errors/result.h"
#include "features/order_entry/domain/order_entry_types.h"
#include "features/positions/domain/net_position_source.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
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
// group's break-up and maximum sizes ("..." while the trade context loads). The four tiles are of
// one width: in one row when every value fits its tile whole, else in two rows of two, so that a
// crore of margin still reads in full on the ticket's narrow panel.
class TradeMarginStatsRow : public QWidget {
    Q_OBJECT
public:
    explicit TradeMarginStatsRow(QWidget* parent = nullptr);

    void setFigures(const std::optional<SymbolTradeContext>& context, bool loading, qint64 quantity, double lot,
                    double price);
    // The caption and value shown in tile `index` (0..3).
    QString caption(int index) const;
    QString valueText(int index) const;
    // Tiles per row now: 4 or 2.
    int columns() const { return m_columns; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Lays the tiles in the rows that let every value show whole at the row's width.
    void arrangeTiles();

    QList<QWidget*> m_tiles;
    QList<QLabel*> m_captions;
    QList<QLabel*> m_values;
    int m_columns = 0;
};

// The trader's open quantity and average price in the ticket's symbol, found among the
// session's net positions (of the ticket's exchange first, then any exchange) by the lookup
// names, and kept in step with them while the ticket is open. Only the newest search stores its
// result; a failed read keeps what is shown. A ticket that staff fill in for a client shows that
// client's position, read from the client's own open positions (setClient), never a row of the
// staff's book, which may be another user's or the sum of several.
class TradeNetPositionSummary : public QWidget {
    Q_OBJECT
public:
    // One user's open positions.
    using ClientPositions = std::function<QCoro::Task<Result<QList<NetPosition>>>(qint64 profileId)>;

    // Without a source the summary shows "0" and "0".
    explicit TradeNetPositionSummary(NetPositionSource* source, QWidget* parent = nullptr,
                                     ClientPositions clientPositions = {});

    // `forClient`: the ticket is filled in for a client (a staff session); `profileId` the client
    // chosen, none while none is (the summary then shows "0" and "0").
    void setClient(bool forClient, std::optional<qint64> profileId);
    void setTarget(const QString& exchange, const QString& symbol, const QString& title, std::optional<qint64> symbolId,
                   const QStringList& lookupSymbols);
    QString openText() const;
    QString averageText() const;
    bool isLoading() const { return m_loading; }
    // Whether an order of `quantity` units, a sell or a buy, only reduces or closes the position
    // shown: the opposite side for no more than is open (none shown, or one being read: no).
    bool onlyReduces(bool isSell, double quantity) const;

    // The lookup names: the given ones, then the symbol and the title, trimmed, without repeats.
    static QStringList effectiveLookupSymbols(const QStringList& lookup, const QString& symbol, const QString& title);
    static bool matches(const NetPosition& position, const QString& exchange, const QStringList& lookup,
                        bool exchangeRequired);
    // The first row that matches with the exchange required, else the first without it.
    static std::optional<NetPosition> bestMatch(const QList<NetPosition>& rows, const QString& exchange,
                                                const QStringList& lookup);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool hasSymbol() const;
    QString lookupKey(const QStringList& lookup) const;
    void search(bool forced);
    void positionsChanged();
    static QCoro::Task<> runSearch(QPointer<TradeNetPositionSummary> self, QPointer<NetPositionSource> source,
                                   int number, QString key, QString exchange, QStringList lookup);
    static QCoro::Task<> runClientSearch(QPointer<TradeNetPositionSummary> self, ClientPositions read, qint64 profileId,
                                         int number, QString key, QString exchange, QStringList lookup);
    void refreshLabels();

    QPointer<NetPositionSource> m_source;
    ClientPositions m_clientPositions;
    bool m_forClient = false;
    std::optional<qint64> m_client;
    std::optional<NetPosition> m_bookRow; // the staff book's row of the symbol, as last seen
    LiveSubscription m_follow;
    QString m_exchange;
    QString m_symbol;
    QString m_title;
    std::optional<qint64> m_symbolId;
    QStringList m_lookup;
    std::optional<NetPosition> m_position;
    bool m_loading = false;
    int m_loadNumber = 0;
    QString m_lastKey;
    QLabel* m_open = nullptr;
    QLabel* m_average = nullptr;
    QLabel* m_openCaption = nullptr;
    QLabel* m_averageCaption = nullptr;
};

} // namespace brakenvale

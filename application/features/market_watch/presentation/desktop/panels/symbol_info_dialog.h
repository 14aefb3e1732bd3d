#pragma once

#include "core/errors/result.h"
#include "features/market_watch/domain/market_watch_types.h"
#include "features/order_entry/domain/order_entry_types.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

class CommonDialog;
class MarketWatchBloc;
class SymbolSettingsDatasource;

// The three sources of the symbol information, best first.
struct SymbolInfoSources {
    std::optional<SymbolTradeContext> context{};
    std::optional<SymbolSetting> record{};
    MarketItem item{};
};

// The rows of the dialog, label then value; "..." for what is not yet known while `loading`.
QList<QPair<QString, QString>> symbolInfoRows(const SymbolInfoSources& sources, bool loading);
// A whole number without decimals, else the shortest decimal form that reads back the same.
QString formatMarginNumber(double value);
// "d/m/yyyy" keeps day and month and shortens the year; an ISO date (or date-time) becomes
// "dd/MM/yy"; anything else is returned unchanged.
QString symbolInfoDdMmYy(const QString& text);

struct SymbolInfoServices {
    MarketWatchBloc* marketWatch = nullptr; // its plain loaded state lends records and exchanges
    SymbolSettingsDatasource* symbolSettings = nullptr;
    // The symbol's trade context by symbol id; none leaves it absent.
    std::function<QCoro::Task<Result<SymbolTradeContext>>(qint64 symbolId)> tradeContext;
};

// "Symbol Info": the trading terms of one market watch row. It loads once when shown: the
// record among the market watch's exchange symbols, else from the symbol records service, then
// the trade context by symbol id. Failures show nothing; the rows fall back to the next source.
class SymbolInfoDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Symbol Info";

    static CommonDialog* show(QWidget* context, const SymbolInfoServices& services, const MarketItem& item);

    SymbolInfoDialog(SymbolInfoServices services, MarketItem item, QWidget* parent = nullptr);
    ~SymbolInfoDialog() override;

    bool isLoading() const;
    // The rows as shown now.
    QList<QPair<QString, QString>> rows() const;

Q_SIGNALS:
    void loaded();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace brakenvale

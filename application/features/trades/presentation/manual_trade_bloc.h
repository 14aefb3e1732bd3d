#pragma once

#include "core/state/cubit.h"
#include "features/account_stream/domain/exchange_symbol_filter.h"
#include "features/hierarchy/domain/user_hierarchy.h"
#include "features/trades/domain/manual_trade.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace brakenvale {

struct ManualTradeState {
    bool isLoading = false;
    bool isLoadingSymbols = false;
    std::optional<QString> error{};
    std::optional<QString> successMessage{};
    std::optional<bool> successIsBuy{};
    // The trade told was placed by an earlier press of the form (the server gave its answer again).
    bool successEarlier = false;
    std::optional<bool> pendingIsBuy{}; // its appearance opens the confirmation
    QStringList users{};
    QHash<QString, qint64> profileIdByUserName{}; // under the name and its lower case
    QStringList exchanges{};
    QStringList symbols{}; // display labels, sorted
    QList<SymbolFilterOption> symbolOptions{};
    std::optional<QString> selectedUser{};
    std::optional<qint64> selectedProfileId{};
    std::optional<QString> selectedExchange{};
    std::optional<QString> selectedSymbol{}; // the symbol, not its label
    QString qty{};
    QString lot = QStringLiteral("1");
    qint64 lotSize = 1;
    QString price = QStringLiteral("0");
    bool isBrkCalculated = false;
    std::optional<QDateTime> selectedDate{};
    QString selectedTime{}; // "h:mm:ss a" as shown
    bool useSameOrderAndExecutionTime = true;
    std::optional<QDateTime> selectedExecutionDate{};
    QString selectedExecutionTime{};
    QString selectedDevice{};
    QString deviceId{};
    QString ipAddress{};
    QString selectedTradeDisplayFor = QStringLiteral("Client");

    // The label the symbol dropdown shows for the chosen symbol.
    std::optional<QString> selectedSymbolLabel() const;
    bool operator==(const ManualTradeState&) const = default;
};

// The manual trade form: the clients below the signed-in user, the exchanges and symbols, lots
// and quantity kept in step for the symbol's lot size, the checks before the confirmation, and
// the one placement request. Every wait is followed by a check that the holder is still open;
// results apply to the state current when they arrive, and a symbol list or lot size for an
// exchange or symbol no longer chosen is dropped.
class ManualTradeBloc final : public Cubit<ManualTradeState> {
    Q_OBJECT
public:
    struct Deps {
        std::function<QCoro::Task<Result<UserHierarchyTreeResult>>()> hierarchy{};
        std::function<bool(const User&)> isSessionUser = [](const User&) { return false; };
        std::function<QCoro::Task<Result<QStringList>>()> exchanges{};
        std::function<QCoro::Task<Result<QList<SymbolFilterOption>>>(QString exchange)> symbols{};
        std::function<QCoro::Task<Result<std::optional<qint64>>>(QString exchange)> exchangeId{};
        // The symbol's lot size from the administrators' symbol settings (0 when unknown).
        std::function<QCoro::Task<Result<qint64>>(QString exchange, std::optional<qint64> exchangeId, QString symbol,
                                                  qint64 symbolId)>
            lotSize{};
        ManualTradeRemoteDataSource* placer = nullptr;
        std::function<QCoro::Task<QString>()> deviceId{};
        std::function<QString()> localIp = [] { return QString(); };
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    };

    explicit ManualTradeBloc(Deps deps, QObject* parent = nullptr);

    QCoro::Task<> loadData();
    QCoro::Task<> loadSymbols(QString exchange);
    QCoro::Task<> resolveLotSize();
    // One control changed ("selectedUser", "qty", "lot", "incrementLot", ...); unknown names
    // change nothing.
    void updateField(const QString& field, const QVariant& value);
    // Buy or Sell: the checks, then `pendingIsBuy` (or `error`).
    void submitTrade(bool buy);
    // "Yes" of the confirmation: the placement.
    QCoro::Task<> confirmTrade(bool buy);
    void clearError();
    void clearSuccess();
    void dismissPendingConfirm();

    // "2" for 2.0; otherwise the lot size's decimals, trailing zeros and point removed.
    static QString formatLot(double lot, qint64 lotSize);

private:
    void applyLotValues(ManualTradeState& s, double lot, qint64 quantity) const;
    // The person's change to the form: a press after it is a new trade at its own moment.
    void emitFormChange(const ManualTradeState& next);

    Deps m_deps;
    quint64 m_symbolRequest = 0;
    quint64 m_lotRequest = 0;
    // The moment a blank order or execution time stands for: taken at the form's first press and
    // kept while that press's outcome is not known, so that the same press again is the same trade.
    std::optional<QDateTime> m_blankTimeMoment{};
};

} // namespace brakenvale

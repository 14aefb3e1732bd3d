#pragma once

#include "core/network/api_environment_state.h"
#include "core/network/api_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// Named arguments of the shared builders that have them, with their defaults.
struct PositionsNetSummaryOptions {
    OptionalId parentProfileId{};
    OptionalId profileId{};
    QString username{};
};
struct WalletTransactionsOptions {
    QString search{};
    QString userType{};
};
struct MarketCandlesQuery {
    QString from{};
    QString interval{};
    OptionalId limit{};
    OptionalId page{};
    OptionalId sizePerPage{};
    QString symbol{};
    QString to{};
    OptionalId before{}; // a time, as a number
};
struct MarketTicksOptions {
    std::optional<QString> interval{};
    std::optional<QString> intervalStart{};
    OptionalId limit{};
    int page = 1;
};
struct TradingExportQuery {
    QList<qint64> exchangeIds{};
    QStringList exchangeNames{};
    QString format{};
    QString from{};
    QStringList orderTypes{};
    OptionalId profileId{};
    QList<qint64> symbolIds{};
    QStringList symbols{};
    QString to{};
    QString type{};
};
struct PositionsSummaryReportOptions {
    OptionalId exchangeId{};
    QString exchangeIds{}; // ids already joined by the caller; encoded whole
    QString exchangeName{};
    OptionalId profileId{};
    QString sortBy{};
    QString symbol{};
    OptionalId top{};
};

// The shared endpoint catalogue: the root every REST URL of the client is built on, and the URLs
// that the core or more than one feature use. The groups many features read have headers of their
// own beside this one (`market_setup_endpoints.h`, `user_tree_endpoints.h`, `server_endpoints.h`),
// and a file that needs only the root reads it through `api_root.h`, so that a builder added here
// rebuilds only its callers. A feature's own URLs are in its own catalogue,
// `features/<feature>/data/<feature>_endpoints.h`, built over this one, so that a feature's new
// endpoint rebuilds that feature alone. Stateless apart from the environment it reads its root
// from on every call ({REST base of the current environment}/api/v1), so a change of environment
// takes effect with the next URL. Builders never fail and never check their arguments; query items
// are written in a fixed order under their own rules (see QueryBuilder). Text placed in a path is
// path-encoded, so no value can leave its segment.
class Api {
public:
    explicit Api(const ApiEnvironmentState& state) : m_state(state) {}

    QString root() const;
    // A path under the root (elsewhere `apiAt`): what every catalogue builds its URLs from.
    QString at(const QString& path) const { return root() + path; }

    // The request layer's own: the token refresh and what became of the request that carried
    // this idempotency key.
    QString refresh() const;
    QString requestOutcome(const QString& idempotencyKey) const;

    // The signed-in user's own resources.
    QString usersMeDetails() const;
    QString usersMeScriptQuantitySettings() const;

    // Orders, positions, the wallet, market data and the administrators' trading export.
    QString orderRejectionsList(const QString& dateFrom, const QString& dateTo, int page, int pageSize,
                                OptionalId profileId) const;
    QString positionsNetSummary(OptionalId exchangeId, OptionalId symbolId,
                                const PositionsNetSummaryOptions& options = {}) const;
    QString walletTransactions(int page, int pageSize, OptionalId profileId,
                               const WalletTransactionsOptions& options = {}) const;
    QString marketCandles(const MarketCandlesQuery& query) const;
    QString marketTicks(const QString& from, const QString& symbol, const QString& to,
                        const MarketTicksOptions& options = {}) const;
    QString adminTradingExport(const TradingExportQuery& query) const;

    // Reports.
    QString reportsPositionsSummary(const QString& groupBy, const PositionsSummaryReportOptions& options = {}) const;

private:
    const ApiEnvironmentState& m_state;
};

} // namespace brakenvale

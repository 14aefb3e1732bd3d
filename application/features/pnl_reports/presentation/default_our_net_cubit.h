#pragma once

#include "core/errors/result.h"
#include "core/widgets/desktop/common/live_pnl_sources.h"
#include "features/pnl_reports/domain/pnl_report_records.h"
#include "features/positions/domain/position_live_pnl.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

namespace brakenvale {

struct DefaultOurNetState {
    // The rows the load gave: the whole report, or only those that hold open positions when the
    // load reads the report's summary.
    QList<ProfitAndLossReport> rows{};
    // The our net of the report's rows the load left out, by the server's figures (summary less
    // the given rows), and the report's row count.
    double leftOutOurNet = 0;
    qint64 reportRows = 0;
    bool loading = false;
    bool loaded = false;
    std::optional<QString> errorMessage{};
    bool operator==(const DefaultOurNetState&) const = default;
};

// The signed-in master's own profit-and-loss report, once per session, for the top bar's our-net
// figure. The load may answer the report's summary with only the rows that hold open positions
// (the rows that move with the market): the rows it leaves out count at the server's figures. `ensureLoaded` loads
// unless a load runs or the report is loaded (a failure keeps the rows and lets the next call try again); `reset`
// forgets it, and a reply of a load started before a reset is dropped.
class DefaultOurNetCubit final : public DefaultOurNetSource {
    Q_OBJECT
public:
    using Load = std::function<QCoro::Task<Result<ProfitAndLossReportResult>>()>;
    DefaultOurNetCubit(Load load, std::function<PositionQuoteBook()> quotes, std::function<bool()> spreadAware,
                       QObject* parent = nullptr);

    const DefaultOurNetState& state() const { return m_state; }

    bool isLoaded() const override { return m_state.loaded; }
    bool hasRows() const override { return m_state.reportRows > 0 || !m_state.rows.isEmpty(); }
    QStringList openPositionSymbols() const override;
    // A report is priced whole on a worker as it comes, against the market then; each call
    // prices again only the rows that hold a symbol whose quote moved since (on this thread).
    double liveOurNet() const override;
    // The rows priced by the last `liveOurNet` (none at the first call after a load, unless the
    // market moved meanwhile).
    int lastRepricedRows() const { return m_live.repriced; }
    void ensureLoaded() override;
    void reset() override;

private:
    static QCoro::Task<void> run(QPointer<DefaultOurNetCubit> self, Load load, quint64 generation);
    void emitState(DefaultOurNetState next);

    Load m_load;
    std::function<PositionQuoteBook()> m_quotes;
    std::function<bool()> m_spreadAware;
    DefaultOurNetState m_state;
    quint64 m_generation = 0;
    QStringList m_symbols; // of the open positions of `m_state.rows`
    // The live figure's parts for `m_state.rows`: made on a worker as a report comes, or at the
    // first `liveOurNet` after another change.
    struct LiveParts {
        bool valid = false;
        bool spread = false;
        double fixed = 0;                                  // our net of the rows without open positions
        std::vector<int> rows{};                           // the rows with open positions
        std::vector<double> ourNet{};                      // ... and their our net, by place in `rows`
        PositionAmountSum sum{};                           // of `ourNet`
        QHash<QString, std::vector<int>> bySymbol{};       // normalised symbol -> places in `rows`
        QHash<QString, std::optional<PositionQuote>> seen{}; // the quote each symbol was priced at
        int repriced = 0;

        // Every row priced against `book`.
        static LiveParts priced(const DefaultOurNetState& state, const PositionQuoteBook& book, bool spread);
    };
    mutable LiveParts m_live;
};

} // namespace brakenvale

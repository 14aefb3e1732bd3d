#include "features/positions/presentation/net_position_book_bloc.h"

#include "core/network/acting_form.h"
#include "core/utils/let_go_off_thread.h"
#include "features/positions/domain/positions_repository.h"
#include "features/positions/presentation/net_position_footer_figures.h"
#include "features/positions/presentation/net_position_live_keys.h"

#include <QPointer>

namespace brakenvale {

namespace {

// The user a staff book's filters choose, whose own header totals the read brings too.
std::optional<QString> chosenUser(const ScreenFilters& filters) {
    return filters.chosen(QString::fromLatin1(book_filter::kUser));
}

} // namespace

NetPositionBookBloc::NetPositionBookBloc(PositionsRepository* positions, QObject* parent)
    : Cubit(NetPositionBookState{}, parent), m_positions(positions) {}

QCoro::Task<Result<ListPage<NetPosition>>> NetPositionBookBloc::load(bool isClient, ScreenFilters filters, int page) {
    if (page > 1)
        co_return ListPage<NetPosition>{{}, false, std::nullopt};
    const RequestTicket ticket = m_loads.begin();
    const quint64 walletsBefore = m_clientWallets;
    updateState([](NetPositionBookState s) {
        s.status = LoadStatus::loading;
        return s;
    });
    // The rows go on page by page only while the book lives: a load it has begun since still hands
    // this one's rows to whoever asked (an export reads through the same source).
    auto reading = readNetPositionBook(m_positions, isClient, chosenUser(filters),
                                       [self = QPointer<NetPositionBookBloc>(this)] { return !self.isNull(); });
    NetPositionBookRead read = co_await reading;
    if (!read.result) {
        if (ticket.isCurrent())
            updateState([&](NetPositionBookState s) {
                s.status = LoadStatus::failure;
                s.errorMessage = read.result.failure().message();
                return s;
            });
        co_return Failure(read.result.failure());
    }
    if (ticket.isCurrent())
        takeRead(read.result.value(), read.summary, read.userTotals, walletsBefore);
    ListPage<NetPosition> out;
    out.rows = netPositionRowsUnder(read.result.value(), filters);
    out.hasNextPage = false;
    co_return out;
}

void NetPositionBookBloc::letGoOfRowsOffThread() {
    editState([](NetPositionBookState& state) {
        if (state.result) {
            letGoOffThreadIfLong(state.result->positions, std::size_t(state.result->positions.size()));
            letGoOffThreadIfLong(state.result->closedPositions, std::size_t(state.result->closedPositions.size()));
        }
        return false;
    });
}

QCoro::Task<std::optional<NetPositionBookRead>> NetPositionBookBloc::resync(bool isClient, ScreenFilters filters) {
    const RequestTicket ticket = m_resyncs.begin();
    m_resyncWalletsBefore = m_clientWallets;
    // A resync another has replaced since is dropped: its rows go on page by page only while current.
    auto reading =
        readNetPositionBook(m_positions, isClient, chosenUser(filters), [ticket] { return ticket.isCurrent(); });
    NetPositionBookRead read = co_await reading;
    if (!ticket.isCurrent() || !read.result)
        co_return std::nullopt;
    co_return read;
}

void NetPositionBookBloc::take(const NetPositionsResult& result, std::optional<PositionSummary> summary,
                               std::optional<NetPositionUserTotals> userTotals) {
    takeRead(result, std::move(summary), std::move(userTotals), m_resyncWalletsBefore);
}

void NetPositionBookBloc::takeRead(const NetPositionsResult& result, std::optional<PositionSummary> summary,
                                   std::optional<NetPositionUserTotals> userTotals, quint64 walletsBefore) {
    // A snapshot that came while the read was out may be newer than what the read holds; one
    // from before the read began is older, and the read stands.
    const bool walletSince = m_clientWallet && m_clientWallets != walletsBefore;
    updateState([&](NetPositionBookState s) {
        s.status = LoadStatus::loaded;
        s.errorMessage.reset();
        s.result = result;
        s.userTotals = std::move(userTotals);
        if (summary)
            s.summary = std::move(summary);
        if (walletSince) {
            applyWalletToNetPositionTotals(*s.result, *m_clientWallet);
            s.summary = positionSummaryWithWallet(s.summary.value_or(PositionSummary()), *m_clientWallet);
        }
        return s;
    });
}

void NetPositionBookBloc::moveStaffTotals(double realised, double brokerage) {
    updateState([&](NetPositionBookState s) {
        if (s.result) {
            s.result->totalRealisedPnl = PositionAmountSum().add(s.result->totalRealisedPnl).add(realised).value();
            s.result->totalBrokerage = PositionAmountSum().add(s.result->totalBrokerage).add(brokerage).value();
        }
        if (s.userTotals) {
            s.userTotals->realised = PositionAmountSum().add(s.userTotals->realised).add(realised).value();
            s.userTotals->brokerage = PositionAmountSum().add(s.userTotals->brokerage).add(brokerage).value();
        }
        return s;
    });
}

void NetPositionBookBloc::applyWallet(const WalletUpdatedStreamMessage& message, bool isClient) {
    // The same snapshot twice gives the same summary and totals. A client's header totals are
    // its account's, under a filter too (its equity and margins stay the account's); a staff
    // book's are those of every user in reach, which the staff's own wallet does not give.
    if (isClient) {
        m_clientWallet = message;
        ++m_clientWallets;
    }
    updateState([&](NetPositionBookState s) {
        s.summary = positionSummaryWithWallet(s.summary.value_or(PositionSummary()), message);
        if (s.result && isClient)
            applyWalletToNetPositionTotals(*s.result, message);
        return s;
    });
}

QCoro::Task<Result<BulkClosePositionsResult>> NetPositionBookBloc::squareOff(QList<qint64> positionIds) {
    QPointer<NetPositionBookBloc> self(this);
    auto request = m_positions->closePositions(positionIds, std::nullopt);
    Result<BulkClosePositionsResult> result = co_await request;
    if (result && self)
        self->updateState([](NetPositionBookState s) {
            ++s.changes;
            return s;
        });
    co_return result;
}

QCoro::Task<Result<BulkRolloverPositionsResult>> NetPositionBookBloc::rollOver(QList<qint64> positionIds) {
    QPointer<NetPositionBookBloc> self(this);
    auto request = m_positions->rolloverPositions(positionIds);
    Result<BulkRolloverPositionsResult> result = co_await request;
    if (result && self)
        self->updateState([](NetPositionBookState s) {
            ++s.changes;
            return s;
        });
    co_return result;
}

QCoro::Task<Result<BulkClosePositionsResult>> NetPositionBookBloc::squareOffAll(QString squareOffFilter) {
    QPointer<NetPositionBookBloc> self(this);
    // The form pressed in, while the request begins: a Yes again after an outcome not known is
    // answered with what the first Yes did.
    const ActingForm::Weak form = ActingForm::current();
    auto request = m_positions->closePositions({}, squareOffFilter);
    Result<BulkClosePositionsResult> result = co_await request;
    if (!self)
        co_return result;
    QString notice;
    bool ok = false;
    if (!result)
        notice = result.failure().message();
    else if (result.value().summary.closed <= 0)
        notice = result.value().displayErrorMessage();
    else {
        const QString closed = QString::number(result.value().summary.closed);
        notice = ActingForm::toldOfAnswer(form, closed + QStringLiteral(" position(s) squared off successfully."),
                                          QStringLiteral("squared off ") + closed + QStringLiteral(" position(s)"));
        ok = true;
    }
    self->updateState([&](NetPositionBookState s) {
        s.notice = notice;
        s.noticeOk = ok;
        ++s.notices;
        if (ok)
            ++s.changes;
        return s;
    });
    co_return result;
}

} // namespace brakenvale

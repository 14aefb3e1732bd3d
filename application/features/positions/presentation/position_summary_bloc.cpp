/*
 * Feeds one account-totals state from two sources: reads through the injected request, and wallet
 * messages merged straight into the stored summary. Load and refresh share `fetch`, which takes a
 * ticket before waiting and checks it before publishing. Wallet messages take no ticket, so a read
 * that finishes after one replaces the whole summary. The mapper's helpers turn the amount texts
 * into numbers or display text.
 */
#include "features/positions/presentation/position_summary_bloc.h"

#include "core/utils/number_format.h"
#include "core/utils/number_readers.h"

namespace brakenvale {

PositionSummaryBloc::PositionSummaryBloc(GetPositionSummary getSummary, QObject* parent)
    : Bloc(PositionSummaryState{}, parent), m_getSummary(std::move(getSummary)), m_reads(this) {
    on<LoadPositionSummaryEvent>([this](LoadPositionSummaryEvent, Emitter<PositionSummaryState> emit) {
        emit.update([](PositionSummaryState s) {
            s.status = LoadStatus::loading;
            s.errorMessage.reset();
            return s;
        });
        return fetch(std::move(emit));
    });
    on<RefreshPositionSummaryEvent>(
        [this](RefreshPositionSummaryEvent, Emitter<PositionSummaryState> emit) { return fetch(std::move(emit)); });
    on<ApplyWalletUpdatedEvent>([](ApplyWalletUpdatedEvent e, Emitter<PositionSummaryState> emit) {
        emit.update([&](PositionSummaryState s) {
            // A message that comes before any read still has to show, so it is laid over a blank
            // summary with a count of "0" and a leverage of 1.
            if (!s.summary) {
                PositionSummary empty;
                empty.openPositionsCount = QStringLiteral("0");
                empty.accountLeverage = 1;
                return PositionSummaryState{LoadStatus::loaded, positionSummaryWithWallet(empty, e.message),
                                            std::nullopt};
            }
            s.status = LoadStatus::loaded;
            s.summary = positionSummaryWithWallet(*s.summary, e.message);
            return s;
        });
    });
}

QCoro::Task<> PositionSummaryBloc::fetch(Emitter<PositionSummaryState> emit) {
    const RequestTicket ticket = m_reads.begin();
    auto request = m_getSummary();
    Result<PositionSummary> reply = co_await request;
    // The wait may outlast this read's turn: a newer `fetch` makes the ticket stale, and the
    // emitter may have ended.
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    if (!reply) {
        const QString message = reply.failure().message();
        emit.update([&](PositionSummaryState s) {
            s.status = LoadStatus::failure;
            s.errorMessage = message;
            return s;
        });
        co_return;
    }
    emit(PositionSummaryState{LoadStatus::loaded, reply.value(), std::nullopt});
}

std::optional<double> PositionSummaryUiMapper::parseNumeric(const QString& text) {
    QString clean = text;
    // Signed texts parse like plain ones: "+1,250.50" gives 1250.5.
    clean.remove(u'+');
    return realFromText(clean, NumberText::grouped);
}

QString PositionSummaryUiMapper::formatAmount(const QString& text) {
    const std::optional<double> value = realFromText(text, NumberText::grouped);
    if (!value)
        return QStringLiteral("—");
    return NumberFormatter::formatPrice(*value);
}

QString PositionSummaryUiMapper::headerEquity(const std::optional<PositionSummary>& summary) {
    return summary ? formatAmount(summary->totalEquity) : QStringLiteral("—");
}

bool PositionSummaryUiMapper::isNegativeAmount(const QString& text) {
    const std::optional<double> value = parseNumeric(text);
    // Zero and text that is no number both count as not negative.
    return value && *value < 0;
}

} // namespace brakenvale

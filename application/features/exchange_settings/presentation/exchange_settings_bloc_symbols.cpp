// The state holder's reads and writes of the symbol master: the Add Symbol tab's list and a
// symbol's edit, and the Allow Trade tab's view of one exchange's symbols.
#include "features/exchange_settings/presentation/exchange_settings_bloc.h"

#include "features/exchange_settings/domain/exchange_settings_page_rules.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc_support.h"

#include "core/network/acting_form.h"
#include "features/symbol_settings/domain/symbol_master_source.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace brakenvale::exchange_settings {

using namespace bloc_support;

namespace {

// A failure's text without the transport's "Exception:" prefix.
QString symbolFailureText(const Failure& failure) {
    // The prefix is 10 characters long: "Exception: timed out" becomes "timed out".
    QString text = failure.message();
    if (text.startsWith(QStringLiteral("Exception:")))
        text = text.mid(10).trimmed();
    return text;
}

} // namespace

// Reads one page of the symbol list. Page 1 or lower starts the list afresh and empties it at
// once; a higher page is merged into the rows already held.
QCoro::Task<> ExchangeSettingsBloc::fetchAdminSymbols(int page, Emit emit) {
    if (!m_symbols)
        co_return;
    const bool reset = page <= 1;
    // Taking a ticket makes this the newest read, so the reply of an earlier one still under way
    // is discarded below.
    const RequestTicket ticket = m_adminSymbolReads.begin();
    exchangeApply(emit, [reset](ExchangeState& s) {
        if (reset) {
            s.adminSymbolsLoading = true;
            s.adminSymbolsLoadingMore = false;
            s.adminSymbols.clear();
        } else {
            s.adminSymbolsLoadingMore = true;
        }
        s.errorMessage.reset();
    });
    // The exchange and search text are taken once, before the wait, so a change to them while the
    // reply is on its way does not affect this request.
    const ExchangeState asked = emit.state();
    const std::optional<QString> exchange = asked.adminSymbolsExchangeId
                                                ? std::optional<QString>(QString::number(*asked.adminSymbolsExchangeId))
                                                : std::nullopt;
    symbol_settings::SymbolPageQuery query;
    query.search = asked.adminSymbolsSearch;
    // The local shared pointer keeps the source alive while the coroutine is suspended.
    std::shared_ptr<symbol_settings::SymbolMasterSource> source = m_symbols;
    auto read = source->fetchSymbolSettingsPage(exchange, page, query);
    const Result<PagedListResult<SymbolSetting>> reply = co_await read;
    if (!emit.isActive() || !ticket.isCurrent())
        co_return; // a newer read of the list answers for it
    if (!reply) {
        const QString error = symbolFailureText(reply.failure());
        exchangeApply(emit, [&error](ExchangeState& s) {
            // Both flags are cleared because this read may have replaced one of the other kind,
            // whose discarded reply leaves its own flag set.
            s.adminSymbolsLoading = false;
            s.adminSymbolsLoadingMore = false;
            exchangeFailedWith(s, error);
        });
        co_return;
    }
    const PagedListResult<SymbolSetting>& got = reply.value();
    exchangeApply(emit, [&](ExchangeState& s) {
        s.adminSymbolsLoading = false;
        s.adminSymbolsLoadingMore = false;
        if (reset) {
            s.adminSymbols = got.items;
        } else {
            // Pages can overlap when rows shift between reads, so a symbol already held is
            // replaced in place instead of being listed twice. With 1, 2, 3 held, a page of 3 and
            // 4 gives 1, 2, 3, 4 with 3 refreshed.
            for (const SymbolSetting& symbol : got.items) {
                const auto same = std::find_if(s.adminSymbols.begin(), s.adminSymbols.end(),
                                               [&](const SymbolSetting& r) { return r.symbolId == symbol.symbolId; });
                if (same != s.adminSymbols.end())
                    *same = symbol;
                else
                    s.adminSymbols.append(symbol);
            }
        }
        // The page number moves only on success; a failed read leaves the last one that was
        // loaded.
        s.adminSymbolsPage = page;
        s.adminSymbolsHasNext =
            pagedListHasNext(got.hasNextPage, got.totalRecordCount, page, query.pageSize, int(got.items.size()));
        s.adminSymbolsTotal = got.totalRecordCount.value_or(int(got.items.size()));
    });
}

// Saves one edited symbol. False means only that the save failed; with no source, or when the
// holder has closed, the answer is true, as there is no error to show.
QCoro::Task<bool> ExchangeSettingsBloc::updateAdminSymbol(SymbolSetting edited) {
    Emit emit(this, std::make_shared<bool>(true));
    if (!m_symbols || !emit.isActive())
        co_return true;
    // The id is copied out first because `edited` is moved into the write below.
    const qint64 id = edited.symbolId;
    // This must be taken before the wait, since another form may be the current one by the time
    // the reply arrives.
    const ActingForm::Weak form = ActingForm::current(); // the edit dialog the save was pressed in
    exchangeApply(emit, [id](ExchangeState& s) {
        s.symbolUpdatingId = id;
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    std::shared_ptr<symbol_settings::SymbolMasterSource> source = m_symbols;
    auto write = source->updateAdminSymbol(std::move(edited));
    const Result<SymbolSetting> saved = co_await write;
    if (!emit.isActive())
        co_return true;
    if (saved.isFailure()) {
        const QString error = symbolFailureText(saved.failure());
        exchangeApply(emit, [&error](ExchangeState& s) {
            s.symbolUpdatingId.reset();
            exchangeFailedWith(s, error);
        });
        co_return false; // the dialog stays open with what was typed
    }
    const QString told = ActingForm::toldOfAnswer(form, QStringLiteral("Symbol settings updated."),
                                                  QStringLiteral("updated this symbol's settings"));
    // The list is read again by the symbol source's write notice, as for any save of a symbol.
    exchangeApply(emit, [&told](ExchangeState& s) {
        s.symbolUpdatingId.reset();
        exchangeSucceededWith(s, told);
    });
    co_return true;
}

// Every symbol of the open view's exchange; `quietly` keeps the rows shown while it reads.
QCoro::Task<> ExchangeSettingsBloc::fetchTradeDetail(RequestTicket visit, bool quietly, Emit emit) {
    // The caller supplies the `visit` ticket, so this method starts none of its own and only
    // checks that the visit is still the current one.
    const ExchangeState asked = emit.state();
    if (!m_symbols || !asked.tradeDetailExchangeId)
        co_return;
    if (!quietly)
        exchangeApply(emit, [](ExchangeState& s) { s.tradeDetailLoading = true; });
    std::shared_ptr<symbol_settings::SymbolMasterSource> source = m_symbols;
    auto read = source->fetchAllSymbolSettingsForExchange(*asked.tradeDetailExchangeId,
                                                          asked.tradeDetailExchange.value_or(QString()));
    const Result<QList<SymbolSetting>> symbols = co_await read;
    if (!emit.isActive() || !visit.isCurrent())
        co_return; // the view was closed or opened for another exchange meanwhile
    // Messages are left alone on success, so the text of a save that led to this read stays on
    // show.
    exchangeApply(emit, [&symbols](ExchangeState& s) {
        s.tradeDetailLoading = false;
        // The count rises for a failed read too, but not for a reply dropped as stale.
        ++s.tradeDetailReads;
        if (symbols) {
            s.tradeDetailSymbols = symbols.value();
        } else {
            // A failure empties the table even on a quiet read, so old rows do not stand beside
            // the error.
            s.tradeDetailSymbols.clear();
            exchangeFailedWith(s, symbols.failure().message());
        }
    });
}

// Sets one trade attribute on the selected symbols and then reloads the view. A submit that
// arrives while another is being saved is ignored.
QCoro::Task<> ExchangeSettingsBloc::onSubmitTradeDetail(SubmitTradeDetailEvent event, Emit emit) {
    const ExchangeState asked = emit.state();
    if (!m_symbols || asked.tradeDetailSaving || !asked.tradeDetailExchange)
        co_return;
    if (event.symbolIds.isEmpty()) {
        exchangeValidationError(emit, QStringLiteral("Select at least one symbol to update."));
        co_return;
    }
    const QString choice = event.attribute.trimmed();
    // Matching is exact after trimming: " Close " gives CLOSE, while any other text, an empty one
    // included, gives FULL.
    const QString attribute = choice == u"Close"   ? QStringLiteral("CLOSE")
                              : choice == u"Block" ? QStringLiteral("BLOCK")
                                                   : QStringLiteral("FULL");
    // Each selected id is looked up in the rows loaded for the view, because an item also carries
    // the row's title and allow-trade value. An id with no row is skipped: with 5 and 9 selected
    // and only 5 loaded, one item is sent.
    QJsonArray items;
    for (qint64 id : event.symbolIds)
        for (const SymbolSetting& symbol : asked.tradeDetailSymbols)
            if (symbol.symbolId == id) {
                items.append(QJsonObject{{QStringLiteral("symbol_id"), id},
                                         {QStringLiteral("trade_attribute"), attribute},
                                         {QStringLiteral("title"), symbol.title},
                                         {QStringLiteral("symbol_title"), symbol.title},
                                         {QStringLiteral("allow_trade"), symbol.allowTrade}});
                break;
            }
    // This can happen with a non-empty selection, when none of the ids is among the loaded rows.
    if (items.isEmpty()) {
        exchangeValidationError(emit, QStringLiteral("Nothing to update."));
        co_return;
    }
    // latest() notes the visit under way without starting a new one, so the check after the save
    // can tell whether the view has moved on.
    const RequestTicket visit = m_tradeDetailReads.latest();
    exchangeApply(emit, [](ExchangeState& s) {
        s.tradeDetailSaving = true;
        s.errorMessage.reset();
        s.successMessage.reset();
        s.warningMessage.reset();
    });
    std::shared_ptr<symbol_settings::SymbolMasterSource> source = m_symbols;
    // The exchange comes from the state at the time of the submit, so the write still goes to that
    // exchange if another view is opened meanwhile.
    auto write = source->bulkUpdateSymbols(items, asked.tradeDetailExchange, asked.tradeDetailExchangeId);
    const Result<symbol_settings::SymbolBulkUpdateResult> result = co_await write;
    if (!emit.isActive())
        co_return;
    // There are two ways to fail: the request itself, with the text in the failure, or a reply
    // that reports no success, with the text in its message.
    if (!result || !result.value().success) {
        const QString error = result ? result.value().message : result.failure().message();
        exchangeApply(emit, [&error](ExchangeState& s) {
            // The flag is cleared even if the view has changed, or later submits would be turned
            // away at the top.
            s.tradeDetailSaving = false;
            exchangeFailedWith(s, error);
        });
        co_return;
    }
    const symbol_settings::SymbolBulkUpdateResult done = result.value();
    const QString told =
        ActingForm::toldOfAnswer(emit.form(), exchangeTrimmedOr(done.message, QStringLiteral("Symbols updated.")),
                                 QStringLiteral("updated these symbols"));
    exchangeApply(emit, [&done, &told](ExchangeState& s) {
        s.tradeDetailSaving = false;
        // A write that went through only in part sets the warning and no success message.
        if (!done.hasFailures()) {
            exchangeSucceededWith(s, told);
            return;
        }
        QStringList firstFailures;
        // At most three failures are spelled out, while the count covers them all: five failures
        // read "(5 failed)." followed by the first three, each as id and reason.
        for (const auto& failure : done.failures.mid(0, 3))
            firstFailures.append(failure.symbolId + QStringLiteral(": ") + failure.reason);
        s.warningMessage = done.message + QStringLiteral(" (") + QString::number(done.failures.size()) +
                           QStringLiteral(" failed). ") + firstFailures.join(QStringLiteral("; "));
    });
    // The reload also follows a partial failure, since some rows may have changed. The new ticket
    // makes older reads of the view stale, and the quiet read keeps the rows on screen meanwhile.
    // If the view has moved on, its own read is left undisturbed.
    if (visit.isCurrent())
        co_await fetchTradeDetail(m_tradeDetailReads.begin(), true, emit);
}

} // namespace brakenvale::exchange_settings

/*
 * Reads an exchange's symbol dates a page at a time and saves new dates for chosen symbols. Both
 * ways first turn the exchange's name into an id by paging through the exchange list. Reading goes
 * on without an id, while saving stops there.
 */
#include "features/symbol_settings/data/date_settings_repository_impl.h"

#include "core/network/acting_form.h"
#include "core/network/api_type.h"
#include "core/network/market_setup_endpoints.h"
#include "core/utils/lost_answer_words.h"
#include "features/symbol_settings/data/symbol_settings_replies.h"

#include <QSet>

namespace brakenvale::symbol_settings {

namespace {

// Every refusal and failure of updateDateSettings is worded here, so its messages share one
// prefix, except those that report a lost answer.
Failure dsrException(const QString& message) {
    return ServerFailure(lost_answer::prefixedUnlessLost(QStringLiteral("Exception: "), message));
}

} // namespace

// The name is taken by value, so it lives in the coroutine's own frame across the waits.
QCoro::Task<std::optional<qint64>> DateSettingsRepositoryImpl::exchangeIdForName(QString name) {
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        co_return std::nullopt;
    ApiType* api = &m_api;
    const Api* endpoints = &m_endpoints;
    QSet<QString> seen;
    // At most 20 pages of 50 are asked for, which covers 1000 entries. A page of 30 without the
    // name ends the search; a full page with new entries leads to the next.
    for (int pageNumber = 1; pageNumber <= kExchangePageCeiling; ++pageNumber) {
        ExchangeSettingsListOptions options;
        options.pageNumber = pageNumber;
        options.pageSize = kExchangePageSize;
        auto request = api->getApi(MarketSetupEndpoints(*endpoints).exchangeSettingsList(options));
        const ApiResponse reply = co_await request;
        const ExchangeNamePage read = readExchangeNamePage(reply.data, reply.status(), wanted, seen);
        // An unreadable page gives the same empty answer as a name that is not there.
        if (!read.readable)
            co_return std::nullopt;
        if (read.found)
            co_return read.found;
        // The last page, or a server repeating itself: the name is not there.
        if (read.recordCount < kExchangePageSize || read.fresh == 0)
            break;
    }
    co_return std::nullopt;
}

QCoro::Task<Result<PagedListResult<DateSetting>>>
DateSettingsRepositoryImpl::getDateSettings(QString exchange, int pageNumber, QString search) {
    auto finding = exchangeIdForName(exchange);
    const std::optional<qint64> exchangeId = co_await finding;
    AdminSymbolsOptions options;
    options.pageSize = kPageSize;
    options.search = search.trimmed();
    // With no id the request carries an empty exchange, and the reader is told so by its last
    // argument.
    auto request =
        m_api.getApi(MarketSetupEndpoints(m_endpoints)
                         .adminSymbols(exchangeId ? QString::number(*exchangeId) : QString(), pageNumber, options));
    const ApiResponse reply = co_await request;
    co_return readDateSettingsPageReply(reply.data, reply.status(), pageNumber, kPageSize, exchange,
                                        exchangeId.has_value());
}

QCoro::Task<Result<bool>> DateSettingsRepositoryImpl::updateDateSettings(QString exchange, QStringList symbolIds,
                                                                         SymbolBulkDates dates) {
    if (symbolIds.isEmpty())
        co_return dsrException(QStringLiteral("No symbols selected."));
    if (!dates.expiryDate && !dates.launchDate && !dates.closeDate && !dates.cutDate)
        co_return dsrException(QStringLiteral("Set at least one of expiry, launch, close, or cut date."));
    // Texts that are not whole numbers are skipped: " 12 ", "x" and "7" give 12 and 7. The save is
    // refused only when none is left.
    QList<qint64> ids;
    for (const QString& text : std::as_const(symbolIds)) {
        bool ok = false;
        const qint64 id = text.trimmed().toLongLong(&ok);
        if (ok)
            ids.append(id);
    }
    if (ids.isEmpty())
        co_return dsrException(QStringLiteral("No valid symbols selected."));
    // The dates are saved from the form they were pressed in, after the exchange is looked up.
    const ActingForm::Weak form = ActingForm::current();
    auto finding = exchangeIdForName(exchange);
    const std::optional<qint64> exchangeId = co_await finding;
    if (!exchangeId)
        co_return dsrException(QStringLiteral("Could not resolve exchange id for ") + exchange + u'.');
    // This copy keeps the source alive in the coroutine's frame until the sending ends, even if
    // the repository goes first.
    std::shared_ptr<SymbolMasterSource> symbols = m_symbols;
    auto sending =
        ActingForm::sendFrom(form, [&] { return symbols->bulkUpdateSymbolDatesOnly(dates, *exchangeId, ids); });
    const Result<SymbolBulkUpdateResult> sent = co_await sending;
    if (sent.isFailure())
        co_return dsrException(sent.failure().message());
    co_return true;
}

} // namespace brakenvale::symbol_settings

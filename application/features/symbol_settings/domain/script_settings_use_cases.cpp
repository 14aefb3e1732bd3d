/*
 * Runs the script settings' reads and writes against the symbol master and turns each outcome into
 * what the page shows. A read builds its query, awaits one page and hands it on, for the ban table
 * after converting each symbol into a row. A write passes its JSON rows on, the ban write after a
 * check on the master's profile id. A failure from the source leaves here with a common prefix,
 * while a failure made here carries its text bare. The coroutines share only the source pointer,
 * which each copies into its own frame before it suspends.
 */
#include "features/symbol_settings/domain/script_settings_use_cases.h"

#include "features/symbol_settings/domain/symbol_write_bodies.h"

#include <algorithm>

namespace brakenvale::symbol_settings {

namespace {

// Only the message is carried over: whatever kind of failure came in, a ServerFailure goes out.
Failure ssuException(const Failure& failure) {
    return ServerFailure(QStringLiteral("Exception: ") + failure.message());
}

// An absent id stays absent instead of becoming "0", because the source filters by exchange name
// only when it gets no id.
std::optional<QString> ssuIdText(std::optional<qint64> id) {
    return id ? std::optional<QString>(QString::number(*id)) : std::nullopt;
}

} // namespace

QJsonObject ScriptSettingsUseCases::buildRow(bool isBan, qint64 symbolId, const std::optional<QString>& banBy) {
    return SymbolWriteBodies::banRow(symbolId, banBy, isBan);
}

// " 42 " gives 42; "0", "-3", "abc" and a number too large for 64 bits give none.
std::optional<qint64> ScriptSettingsUseCases::masterProfileIdFrom(const QString& stored) {
    bool ok = false;
    const qint64 id = stored.trimmed().toLongLong(&ok);
    return ok && id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

QCoro::Task<Result<PagedListResult<SymbolSetting>>>
ScriptSettingsUseCases::getBanScriptSymbols(std::optional<qint64> exchangeId, std::optional<QString> exchange,
                                            QString search, int pageNumber) {
    SymbolPageQuery query;
    query.exchange = exchange;
    query.search = search;
    query.pageSize = kSymbolPageSize;
    query.includeBanned = true;
    // The local copy keeps the source alive while the request runs, even if this object is
    // destroyed meanwhile; nothing after the co_await reads a member.
    std::shared_ptr<SymbolMasterSource> source = m_source;
    auto reading = source->fetchSymbolSettingsPage(ssuIdText(exchangeId), pageNumber, query);
    Result<PagedListResult<SymbolSetting>> page = co_await reading;
    if (page.isFailure())
        co_return ssuException(page.failure());
    co_return page;
}

QCoro::Task<Result<PagedListResult<ScriptSetting>>>
ScriptSettingsUseCases::getScriptBans(std::optional<qint64> exchangeId, QString search, int pageNumber) {
    SymbolPageQuery query;
    query.search = search;
    query.pageSize = kBanPageSize;
    query.includeBanned = true;
    std::shared_ptr<SymbolMasterSource> source = m_source;
    auto reading = source->fetchSymbolSettingsPage(ssuIdText(exchangeId), pageNumber, query);
    const Result<PagedListResult<SymbolSetting>> page = co_await reading;
    if (page.isFailure())
        co_return ssuException(page.failure());
    PagedListResult<ScriptSetting> rows;
    // No symbol is filtered out here, so rows and symbols match one to one and the paging fields
    // can be copied over unchanged.
    for (const SymbolSetting& s : page.value().items)
        rows.items.append(ScriptSetting::fromSymbolSettingForBan(s));
    rows.itemCount = page.value().itemCount;
    rows.totalRecordCount = page.value().totalRecordCount;
    rows.pageNumber = page.value().pageNumber;
    rows.pageSize = page.value().pageSize;
    rows.hasNextPage = page.value().hasNextPage;
    co_return rows;
}

QCoro::Task<Result<PagedListResult<RolloverMapping>>> ScriptSettingsUseCases::getRolloverMappings(int pageNumber) {
    std::shared_ptr<SymbolMasterSource> source = m_source;
    auto reading = source->fetchRolloverMappingsPage(pageNumber);
    Result<PagedListResult<RolloverMapping>> page = co_await reading;
    if (page.isFailure())
        co_return ssuException(page.failure());
    co_return page;
}

QCoro::Task<Result<SymbolBulkUpdateResult>>
ScriptSettingsUseCases::bulkUpdateScriptBans(QJsonArray rows, std::optional<qint64> masterProfileId) {
    // One master row among many is enough to need the profile id. The comparison is exact and
    // relies on buildRow having upper-cased the level.
    const bool masterRow = std::any_of(rows.cbegin(), rows.cend(), [](const QJsonValue& row) {
        return row.toObject().value(QLatin1String("ban_by")).toString() == u"MASTER";
    });
    if (masterRow && !(masterProfileId && *masterProfileId > 0))
        co_return ServerFailure(profileIdMissingText());
    std::shared_ptr<SymbolMasterSource> source = m_source;
    auto sending = source->bulkUpdateScriptBans(masterProfileId, rows);
    Result<SymbolBulkUpdateResult> result = co_await sending;
    if (result.isFailure())
        co_return ssuException(result.failure());
    co_return result;
}

QCoro::Task<Result<SymbolBulkUpdateResult>>
ScriptSettingsUseCases::bulkUpdateAdminSymbols(QString exchange, qint64 exchangeId, QJsonArray items) {
    std::shared_ptr<SymbolMasterSource> source = m_source;
    auto sending = source->bulkUpdateSymbols(items, exchange, exchangeId);
    Result<SymbolBulkUpdateResult> result = co_await sending;
    if (result.isFailure())
        co_return ssuException(result.failure());
    // A refused request can still arrive here as a result with `success` false, so the caller has
    // to look at that flag as well.
    co_return result;
}

QCoro::Task<Result<QString>> ScriptSettingsUseCases::bulkUpdateRolloverMappings(QJsonArray items) {
    std::shared_ptr<SymbolMasterSource> source = m_source;
    auto sending = source->bulkUpdateRolloverMappings(items);
    const Result<SymbolBulkUpdateResult> result = co_await sending;
    if (result.isFailure())
        co_return ssuException(result.failure());
    // Unlike the two bulk updates above, a refusal becomes a failure here, since the caller gets
    // only a text and has no flag to look at.
    if (!result.value().success)
        co_return ServerFailure(result.value().message);
    co_return result.value().message.isEmpty() ? QStringLiteral("Rollover mappings updated.") : result.value().message;
}

} // namespace brakenvale::symbol_settings

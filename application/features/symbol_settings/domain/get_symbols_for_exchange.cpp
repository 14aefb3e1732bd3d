/*
 * Reads the symbols of one exchange through the catalogue when one is set, else straight from the
 * symbol master, and then narrows them to the open ones on request. The filter comes last, so the
 * catalogue is handed the unfiltered list.
 */
#include "features/symbol_settings/domain/get_symbols_for_exchange.h"

#include "features/symbol_settings/domain/symbol_master_source.h"
#include "features/symbol_settings/domain/symbol_setting_reader.h"

namespace brakenvale::symbol_settings {

QCoro::Task<Result<QList<SymbolSetting>>> GetSymbolsForExchange::call(GetSymbolsForExchangeParams params) {
    if (params.exchangeId == 0)
        co_return QList<SymbolSetting>();
    std::shared_ptr<SymbolMasterSource> source = m_source;
    const qint64 exchangeId = params.exchangeId;
    const QString exchangeName = params.exchangeName;
    // A coroutine lambda's captures live in the closure, not in the coroutine's frame, so the
    // closure must outlive its task. Here `fetch` stays in this frame until the await ends.
    Fetch fetch = [source, exchangeId, exchangeName]() -> QCoro::Task<Result<QList<SymbolSetting>>> {
        auto reading = source->fetchAllSymbolSettingsForExchange(exchangeId, exchangeName);
        Result<QList<SymbolSetting>> all = co_await reading;
        if (all.isFailure())
            co_return ServerFailure(QStringLiteral("Exception: ") + all.failure().message());
        co_return all;
    };
    // Only a starting value: both branches below overwrite it.
    Result<QList<SymbolSetting>> found = ServerFailure(QString());
    if (m_catalog) {
        auto reading = m_catalog(exchangeId, params.forceRefresh, fetch);
        found = co_await reading;
    } else {
        auto reading = fetch();
        found = co_await reading;
    }
    if (found.isFailure() || !params.openOnly)
        co_return found;
    QList<SymbolSetting> open;
    for (const SymbolSetting& s : found.value())
        if (SymbolSettingReader::isOpenStatus(s.status))
            open.append(s);
    co_return open;
}

} // namespace brakenvale::symbol_settings

/*
 * Gives the wizard a callable that reads the exchange list on demand: it asks the repository for
 * page 1 with up to 100 records and no search text, then reduces each record to its id and name.
 */
#include "features/user_wizard/presentation/user_form_exchange_setting_options.h"

#include "core/di/service_registry.h"
#include "features/trade_settings/domain/exchange_settings_repository.h"

namespace brakenvale {

std::function<QCoro::Task<Result<QList<QPair<int, QString>>>>()>
userFormExchangeSettingOptionsReader(ServiceRegistry& sl) {
    // The empty std::function returned here converts to false; callers must test it first, since
    // calling it throws std::bad_function_call.
    if (!sl.isRegistered<trade_settings::ExchangeSettingsRepository>())
        return {};
    std::shared_ptr<trade_settings::ExchangeSettingsRepository> repository =
        sl.get<trade_settings::ExchangeSettingsRepository>();
    // The captured shared pointer keeps the repository alive for calls made long after this
    // function has returned.
    return [repository]() -> QCoro::Task<Result<QList<QPair<int, QString>>>> {
        Result<QList<ExchangeModel>> read = co_await repository->getExchangeSettings(1, 100, QString());
        co_return read.map([](const QList<ExchangeModel>& exchanges) {
            QList<QPair<int, QString>> out;
            for (const ExchangeModel& exchange : exchanges)
                out.append({int(exchange.id), exchange.name});
            return out;
        });
    };
}

} // namespace brakenvale

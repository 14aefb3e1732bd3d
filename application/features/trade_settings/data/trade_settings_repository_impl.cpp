#include "features/trade_settings/data/trade_settings_repository_impl.h"

#include "features/trade_settings/data/trade_settings_remote_data_source.h"

namespace brakenvale::trade_settings {

namespace {

Failure tradeServerError() {
    return ServerFailure(QStringLiteral("Server error occurred"));
}

QString tradeWithoutExceptionPrefix(const QString& message) {
    const QLatin1String prefix("Exception: ");
    return message.startsWith(prefix) ? message.mid(prefix.size()) : message;
}

} // namespace

QCoro::Task<Result<QList<TradeSetting>>> TradeSettingsRepositoryImpl::getTradeSettings(int pageNumber, int pageSize,
                                                                                       QString search) {
    std::shared_ptr<TradeSettingsRemoteDataSourceImpl> remote = m_remote;
    auto reading = remote->getTradeSettings(pageNumber, pageSize, std::move(search));
    Result<QList<TradeSetting>> page = co_await reading;
    if (page.isFailure())
        co_return tradeServerError();
    co_return page;
}

QCoro::Task<Result<PagedListResult<TradeSetting>>>
TradeSettingsRepositoryImpl::getTradeSettingsSymbols(int exchangeId, int pageNumber, int /*pageSize: always 100*/,
                                                     QString search) {
    std::shared_ptr<TradeSettingsRemoteDataSourceImpl> remote = m_remote;
    auto reading = remote->getTradeSettingsSymbols(exchangeId, pageNumber, std::move(search));
    Result<PagedListResult<TradeSetting>> page = co_await reading;
    if (page.isFailure())
        co_return ServerFailure(tradeWithoutExceptionPrefix(page.failure().message()));
    co_return page;
}

QCoro::Task<Result<QList<Group>>> GroupRepositoryImpl::getGroupsForExchange(QString exchangeId, QString exchangeName) {
    std::shared_ptr<GroupRemoteDataSourceImpl> remote = m_remote;
    auto reading = remote->getGroupsForExchange(std::move(exchangeId), std::move(exchangeName), kExchangeGroupLimit);
    Result<QList<Group>> groups = co_await reading;
    if (groups.isFailure())
        co_return tradeServerError();
    co_return groups;
}

QCoro::Task<Result<QList<ExchangeModel>>>
ExchangeSettingsRepositoryImpl::getExchangeSettings(int pageNumber, int pageSize, QString search) {
    std::shared_ptr<ExchangeSettingsRemoteDataSourceImpl> remote = m_remote;
    auto reading = remote->getExchangeSettings(pageNumber, pageSize, std::move(search));
    co_return co_await reading;
}

} // namespace brakenvale::trade_settings

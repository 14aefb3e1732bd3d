#pragma once

#include "core/utils/paged_list_result.h"
#include "features/settings_views/domain/brokerage_margin_repository.h"
#include "features/trade_settings/domain/trade_setting.h"

#include <QHash>
#include <QJsonValue>

#include <functional>

namespace brakenvale::settings_views {

// What the brokerage and margin reads are built on, each replaceable in tests.
struct BrokerageMarginSources {
    // The filter session's administrator flag: administrators read the trade settings.
    std::function<bool()> isAdmin;
    // The profile chosen in the views' user filter.
    std::function<std::optional<qint64>()> chosenProfileId;
    // The reply bodies of "/users/me/brokerage-settings" and "/users/me/margin-settings" with
    // "exchange_id" and "profile_id" (each only above 0).
    std::function<QCoro::Task<QJsonValue>(std::optional<qint64> exchangeId, std::optional<qint64> profileId)>
        brokerageBody;
    std::function<QCoro::Task<QJsonValue>(std::optional<qint64> exchangeId, std::optional<qint64> profileId)>
        marginBody;
    // The visible exchanges' names by id.
    std::function<QCoro::Task<Result<QHash<qint64, QString>>>()> exchangeNames;
    std::function<QCoro::Task<Result<std::optional<qint64>>>(QString name)> exchangeId;
    std::function<QCoro::Task<Result<QStringList>>()> filterExchanges;
    // One page (of 100) of the exchange trade settings, and of one exchange's symbol settings.
    std::function<QCoro::Task<Result<QList<trade_settings::TradeSetting>>>(int page)> exchangeSettingsPage;
    std::function<QCoro::Task<Result<PagedListResult<trade_settings::TradeSetting>>>(int exchangeId, int page)>
        symbolSettingsPage;
};

// The brokerage and margin settings over the request layer or the trade settings. Trade
// settings pages stop at a short page (exchanges) or at the page the server calls the last
// (symbols), and in any case after 200 pages. The exchange trade settings read for the margins
// are kept until sign-out or a change of the trade settings (`clearSessionCache`); those for the
// brokerage are read on every call.
class BrokerageMarginRemoteDataSourceImpl final : public BrokerageMarginRepository {
public:
    static constexpr int kPageSize = 100;
    static constexpr int kPageCeiling = 200;

    explicit BrokerageMarginRemoteDataSourceImpl(BrokerageMarginSources sources) : m_sources(std::move(sources)) {}

    QCoro::Task<Result<BrokerageSettings>> getBrokerageSettings(std::optional<qint64> exchangeId) override;
    QCoro::Task<Result<MarginSettings>> getMarginSettings(std::optional<qint64> exchangeId) override;
    QCoro::Task<std::optional<qint64>> resolveExchangeId(QString name) override;
    QCoro::Task<Result<QStringList>> filterExchanges() override;
    void clearSessionCache() override;

    bool holdsExchangeTradeSettings() const { return m_exchangeSettings.has_value(); }

private:
    QCoro::Task<Result<QList<trade_settings::TradeSetting>>> readExchangeSettings();
    QCoro::Task<Result<QList<trade_settings::TradeSetting>>> readSymbolSettings(qint64 exchangeId);
    QCoro::Task<Result<QList<trade_settings::TradeSetting>>> marginExchangeSettings();
    QCoro::Task<QString> exchangeName(qint64 exchangeId);
    // An administrator's view of one exchange: its symbols' trade settings, its name and its own
    // row of the exchanges' trade settings (none when they hold none for it). `cached` reads the
    // exchanges' settings through the session's copy, as the margins do.
    struct AdminExchange {
        QString name{};
        std::optional<trade_settings::TradeSetting> own{};
        QList<trade_settings::TradeSetting> symbols{};
    };
    QCoro::Task<Result<AdminExchange>> readAdminExchange(qint64 exchangeId, bool cached);
    // An administrator's settings, made of the trade settings: every exchange's own row, else the
    // one exchange with its symbols. `margin` reads them as the margins do (the session's copy).
    template <typename Settings, auto fromTradeSetting, auto withSymbols>
    QCoro::Task<Result<Settings>> adminSettings(std::optional<qint64> exchange, bool margin);
    std::optional<qint64> profileId() const;

    BrokerageMarginSources m_sources;
    std::optional<QList<trade_settings::TradeSetting>> m_exchangeSettings;
    // A read that started before a sign-out keeps nothing.
    quint64 m_sessionGeneration = 0;
};

} // namespace brakenvale::settings_views

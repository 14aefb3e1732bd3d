#pragma once

#include "features/trade_settings/domain/trade_settings_repository.h"
#include "features/user_details/domain/user_brokerage_setting.h"

#include <memory>

namespace brakenvale {

class UserDetailsRepository;

// A user's brokerage rows from the user's details and the parent's floors (through the one
// details reader) named from every administrator trade setting; the save is the user's
// "brokerage_settings" section, for Masters and Clients only, read back after it is stored.
class UserBrokerageSettingRepositoryImpl final : public UserBrokerageSettingRepository {
public:
    UserBrokerageSettingRepositoryImpl(std::shared_ptr<UserDetailsRepository> details,
                                       std::shared_ptr<trade_settings::GetTradeSettings> tradeSettings)
        : m_details(std::move(details)), m_tradeSettings(std::move(tradeSettings)) {}

    QCoro::Task<Result<UserBrokerageSettingsResult>> getUserBrokerageSettings(QString userId,
                                                                              bool forceRefresh) override;
    QCoro::Task<Result<UserBrokerageUpdateOutcome>>
    updateBrokerageSettings(UpdateBrokerageSettingsParams params) override;

private:
    std::shared_ptr<UserDetailsRepository> m_details;
    std::shared_ptr<trade_settings::GetTradeSettings> m_tradeSettings;
};

} // namespace brakenvale

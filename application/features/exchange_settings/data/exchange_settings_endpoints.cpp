/*
 * Appends to the exchange settings root, which MarketSetupEndpoints builds from the held Api, so a
 * change of that root moves all four paths. Text ids pass through seg() and numeric ids through
 * num(). The Api is held by reference and must outlive this object.
 */
#include "features/exchange_settings/data/exchange_settings_endpoints.h"

#include "core/network/api_path_parts.h"
#include "core/network/market_setup_endpoints.h"

namespace brakenvale {

using api_path::num;
using api_path::seg;

QString ExchangeSettingsEndpoints::exchangeSettingById(const QString& exchangeId) const {
    return MarketSetupEndpoints(m_api).exchangeSettingsBase() + u'/' + seg(exchangeId);
}

QString ExchangeSettingsEndpoints::exchangeSettingsBatch() const {
    return MarketSetupEndpoints(m_api).exchangeSettingsBase() + QStringLiteral("/settings/bulk");
}

QString ExchangeSettingsEndpoints::exchangeSessionSlotById(qint64 slotId) const {
    return MarketSetupEndpoints(m_api).exchangeSettingsBase() + QStringLiteral("/session-slots/") + num(slotId);
}

QString ExchangeSettingsEndpoints::exchangeHolidayById(qint64 holidayId) const {
    return MarketSetupEndpoints(m_api).exchangeSettingsBase() + QStringLiteral("/holidays/") + num(holidayId);
}

} // namespace brakenvale

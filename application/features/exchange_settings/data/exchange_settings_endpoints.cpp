#include "features/exchange_settings/data/exchange_settings_endpoints.h"

#include "core/network/api.h"
#include "core/network/api_path_parts.h"

namespace brakenvale {

using api_path::num;
using api_path::seg;

QString ExchangeSettingsEndpoints::exchangeSettingById(const QString& exchangeId) const {
    return m_api.exchangeSettingsBase() + u'/' + seg(exchangeId);
}

QString ExchangeSettingsEndpoints::exchangeSettingsBatch() const {
    return m_api.exchangeSettingsBase() + QStringLiteral("/settings/bulk");
}

QString ExchangeSettingsEndpoints::exchangeSessionSlotById(qint64 slotId) const {
    return m_api.exchangeSettingsBase() + QStringLiteral("/session-slots/") + num(slotId);
}

QString ExchangeSettingsEndpoints::exchangeHolidayById(qint64 holidayId) const {
    return m_api.exchangeSettingsBase() + QStringLiteral("/holidays/") + num(holidayId);
}

} // namespace brakenvale

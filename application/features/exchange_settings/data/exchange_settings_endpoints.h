#pragma once

#include "core/network/api_fwd.h"

#include <QString>

namespace brakenvale {

// Exchange administration's endpoints: an exchange, the batch save, one session slot, one holiday and a new symbol.
// Built over the shared catalogue's root (see Api) under the same rules: builders never fail
// and never check their arguments, query items go in a fixed order, path text is path-encoded.
class ExchangeSettingsEndpoints {
public:
    explicit ExchangeSettingsEndpoints(const Api& api) : m_api(api) {}

    QString exchangeSettingById(const QString& exchangeId) const;
    QString exchangeSettingsBatch() const;
    QString exchangeSessionSlotById(qint64 slotId) const;
    QString exchangeHolidayById(qint64 holidayId) const;

private:
    const Api& m_api;
};

} // namespace brakenvale

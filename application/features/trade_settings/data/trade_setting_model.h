#pragma once

#include "features/trade_settings/domain/trade_setting.h"

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace brakenvale::trade_settings {

// The wire reader of `TradeSetting`. For every field the first key whose value is not null is
// read, the snake_case key first. Never fails: an odd value gives the field's default.
struct TradeSettingModel {
    static TradeSetting fromJson(const QJsonObject& json);

    // A number kept as display text: none for absent, blank or zero; a JSON number whole
    // without a fraction (12.0 gives "12"), else in its shortest form; a text as sent, trimmed
    // ("12.50" stays), also when it is no number.
    static std::optional<QString> numberText(const QJsonValue& value);
    // A whole number: a JSON number truncated, a text parsed trimmed; 0 otherwise.
    static qint64 looseInteger(const QJsonValue& value);
    // "-" when blank; an ISO 8601 time as local "dd/MM/yy | hh:mm:ss AM"; other text as it is.
    static QString updatedOnText(const QJsonValue& value);
    // "-" when blank; a user object by its user name, else its first and last names, e-mail or id.
    static QString updatedByText(const QJsonValue& value);
};

} // namespace brakenvale::trade_settings

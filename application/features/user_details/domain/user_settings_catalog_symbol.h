#pragma once

#include <QString>

namespace brakenvale {

// One symbol of an exchange's symbol list as the settings tabs use it: its names and the
// administrator's margins the trade margin tab falls back on (texts as the server wrote them).
// The market watch keeps a fuller record; this feature never includes it (its trade setting
// record shares a name with the administrator's).
struct UserSettingsCatalogSymbol {
    qint64 symbolId = 0;
    QString symbol{};
    QString title{};
    QString marginType{};
    QString marginPercentage{};
    QString marginAmount{};
    QString cfMarginPct{};
    QString cfMarginAmt{};
    bool operator==(const UserSettingsCatalogSymbol&) const = default;
};

} // namespace brakenvale

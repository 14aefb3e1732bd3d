#pragma once

#include "features/user_details/domain/user_trade_margin.h"
#include "features/users/domain/user_create_draft_sections.h"

#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// What the trade margin tab saves: every row it holds (each id once), the rows to save in
// selection order, the view mode applied in and the bulk intraday values typed.
struct UpdateUserTradeMarginParams {
    QString userId{};
    QList<UserTradeMargin> margins{};
    QStringList selectedRowIds{};
    QString marginViewMode{};
    std::optional<double> intradayMarginAmount{};
    std::optional<double> intradayMarginPercentage{};
    bool usesCombinedMarginList = true; // false for Client and Master's Client users
    bool operator==(const UpdateUserTradeMarginParams&) const = default;
};

struct UserTradeMarginRowRef {
    qint64 exchangeId = 0;
    std::optional<qint64> symbolId{};
    bool isExchange = false;
    bool operator==(const UserTradeMarginRowRef&) const = default;
};

// How the selected rows of the trade margin tab become one "trade_settings" body. Clients'
// rows carry one margin side; the combined list (every other user) may carry both.
struct UserTradeMarginUpdateMapper {
    // The body of the selected rows; exchanges stand in the order of their first selected id.
    // Carry-forward zeros are left out, intraday zeros are sent.
    static UpdateUserTradeSettingsSectionRequest
    buildRequest(bool combined, std::optional<double> bulkAmount, std::optional<double> bulkPercentage,
                 const QString& viewMode, const QList<UserTradeMargin>& rows, const QStringList& selectedIds);
    // The selected rows with their resolved type and the bulk intraday value of that type.
    static QList<UserTradeMargin> applyFormUpdates(bool combined, std::optional<double> bulkAmount,
                                                   std::optional<double> bulkPercentage, const QString& viewMode,
                                                   const QList<UserTradeMargin>& rows, const QStringList& selectedIds);
    // The combined list takes the view mode, else the row's label; a client takes one side,
    // "Percentage Wise" for a "Both" row applied in no side.
    static QString resolveMarginTypeUi(const UserTradeMargin& row, const QString& viewMode, bool combined);
    // "AMOUNT", "BOTH" or "PERCENTAGE".
    static QString marginTypeUiToApi(const QString& label);
    // "exchange_<id>" or "<exchange id>_<symbol id>"; none for anything else.
    static std::optional<UserTradeMarginRowRef> parseRowId(const QString& rowId);
};

} // namespace brakenvale

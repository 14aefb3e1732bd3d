#pragma once

#include "features/user_details/domain/user_brokerage_setting.h"
#include "features/user_details/presentation/user_brokerage_bloc.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The row helpers the brokerage tab's state holder shares between its handlers: the view modes,
// the rows of an opened exchange, and the rows the server's saved values mark as applied.
namespace brakenvale::user_brokerage_rows {

const QString& brkTurnover();
const QString& brkLot();
const QString& brkBoth();
BrokerageRowIdsByMode brkEmptyModes();
// The rows with the exchange's symbol rows replaced by `symbolRows`.
QList<UserBrokerageSetting> brkMergeSymbolRows(const QList<UserBrokerageSetting>& rows, qint64 exchangeId,
                                               const QList<UserBrokerageSetting>& symbolRows);
const UserDetailsBrokerageSettingEntry* brkEntryOfExchange(const QList<UserDetailsBrokerageSettingEntry>& entries,
                                                           qint64 exchangeId);
bool brkHasSymbolRows(const QList<UserBrokerageSetting>& rows, qint64 exchangeId);
// The rows the saved entries mark as applied, per view mode.
BrokerageRowIdsByMode brkSeedApplied(const QList<UserBrokerageSetting>& rows, bool client,
                                     const QList<UserDetailsBrokerageSettingEntry>& entries);
UserBrokerageSetting brkWithValues(UserBrokerageSetting row, std::optional<double> turnover, std::optional<double> lot);
// An open exchange's symbol rows with what the server now holds for them.
QList<UserBrokerageSetting> brkApplySavedToSymbolRows(const QList<UserBrokerageSetting>& rows,
                                                      const UserDetailsBrokerageSettingEntry* entry);

} // namespace brakenvale::user_brokerage_rows

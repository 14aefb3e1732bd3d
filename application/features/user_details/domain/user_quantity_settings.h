#pragma once

#include "core/usecases/repository_use_case.h"
#include "core/usecases/use_case.h"

#include <QJsonObject>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

struct ScriptQuantityStreamSymbolPatch;
struct ScriptQuantityStreamMessage;

// One symbol's quantity and lot limits for one user, inside one symbol group of one exchange.
struct UserQuantitySetting {
    QString id{}; // "<exchange>::<group>::<symbol id>::<symbol>"
    qint64 exchangeId = 0;
    qint64 groupId = 0;
    qint64 symbolId = 0; // 0 when the server sent none
    QString symbol{};
    QString title{};
    qint64 quantityMax = 0;
    qint64 breakQuantity = 0;
    qint64 lotMax = 0;
    qint64 breakUpLot = 0;
    QString type{}; // "QUANTITY" or "LOT", upper case; which pair of limits applies
    bool qtyEnabled = false;
    bool lotEnabled = false;
    bool quantityMaxEnabled = false;
    bool breakQuantityEnabled = false;
    bool lotMaxEnabled = false;
    bool breakUpLotEnabled = false;
    // The trimmed title; without one the trimmed symbol less a final "FUT" (any case) when
    // longer than 3 characters.
    QString displaySymbol() const;
    bool isQuantityRow() const { return type.trimmed().toUpper() == u"QUANTITY"; }
    bool operator==(const UserQuantitySetting&) const = default;
};

// The rows one tab shows: a user, an exchange and a group (by id above 0, else by name).
struct GetUserQuantitySettingsParams {
    QString userId{}; // also sent as the profile id
    qint64 exchangeId = 0;
    qint64 groupId = 0;
    QString groupName{};
    bool operator==(const GetUserQuantitySettingsParams&) const = default;
};

struct UpdateUserQuantitySettingEntry {
    qint64 exchangeId = 0;
    qint64 groupId = 0;
    qint64 symbolId = 0;
    QString type{};
    qint64 quantityMax = 0;
    qint64 lotMax = 0;
    qint64 breakQuantity = 0;
    qint64 breakUpLot = 0;
    // The key a row, a patch and an entry share: "<exchange>:<group>:<symbol id>".
    QString settingKey() const;
    QJsonObject toJson() const;
    bool operator==(const UpdateUserQuantitySettingEntry&) const = default;
};

struct UpdateUserQuantitySettingsParams {
    QString userId{};
    QList<UpdateUserQuantitySettingEntry> symbols{};
    QJsonObject toJson() const; // {"symbols": [...]}
    bool operator==(const UpdateUserQuantitySettingsParams&) const = default;
};

struct UserQuantitySettingMetadata {
    QStringList symbols{}; // the symbol filter's options: every row's display text, in row order
    bool operator==(const UserQuantitySettingMetadata&) const = default;
};

// What a write ends with. The batches go one after another; when one fails, those before it
// stay stored, so the rows are read back in every case and show what the server holds, with the
// values just stored laid over them.
struct UserQuantitySettingsWriteOutcome {
    std::optional<QList<UserQuantitySetting>> rows{}; // none when reading them back failed
    std::optional<Failure> writeFailure{};            // the batch that failed
    std::optional<Failure> refreshFailure{};          // the read after the write
    int storedEntries = 0;
    // Of those, the entries whose batch was answered as the server's answer to an earlier press
    // of the same save, given again.
    int entriesStoredByEarlierPress = 0;
    bool operator==(const UserQuantitySettingsWriteOutcome&) const = default;
};

class UserQuantitySettingsRepository {
public:
    virtual ~UserQuantitySettingsRepository() = default;
    virtual QCoro::Task<Result<QList<UserQuantitySetting>>>
    getUserQuantitySettings(GetUserQuantitySettingsParams params) = 0;
    virtual QCoro::Task<Result<UserQuantitySettingsWriteOutcome>>
    updateUserQuantitySettings(GetUserQuantitySettingsParams params, UpdateUserQuantitySettingsParams update) = 0;
};

// The filter options of rows; never fails.
UserQuantitySettingMetadata userQuantitySettingsMetadata(const QList<UserQuantitySetting>& rows);

// A live script quantity message laid over the rows of one exchange and group: the same list
// when nothing matches, so a message heard twice changes nothing the second time.
QList<UserQuantitySetting> patchUserQuantitySettings(qint64 exchangeId, qint64 groupId,
                                                     const QList<ScriptQuantityStreamSymbolPatch>& patches,
                                                     qint64 profileId, const QList<UserQuantitySetting>& rows);

// Connects a receiver of the account stream's script quantity messages for as long as `context`
// lives; the quantity holder cuts the connection when it closes.
using ScriptQuantityMessageFeed = std::function<QMetaObject::Connection(
    QObject* context, std::function<void(const ScriptQuantityStreamMessage&)> receive)>;

// The engine's feed, registered by the account stream's module over its stream service.
struct ScriptQuantityFeedSource {
    ScriptQuantityMessageFeed feed{};
};

using GetUserQuantitySettings =
    RepositoryUseCase<UserQuantitySettingsRepository, QList<UserQuantitySetting>, GetUserQuantitySettingsParams,
                      &UserQuantitySettingsRepository::getUserQuantitySettings>;

struct UpdateUserQuantitySettingsCall {
    GetUserQuantitySettingsParams selection{};
    UpdateUserQuantitySettingsParams update{};
};

inline QCoro::Task<Result<UserQuantitySettingsWriteOutcome>>
sendUserQuantitySettings(UserQuantitySettingsRepository& repository, UpdateUserQuantitySettingsCall call) {
    return repository.updateUserQuantitySettings(std::move(call.selection), std::move(call.update));
}
using UpdateUserQuantitySettings =
    RepositoryCallUseCase<UserQuantitySettingsRepository, UserQuantitySettingsWriteOutcome,
                          UpdateUserQuantitySettingsCall, &sendUserQuantitySettings>;

} // namespace brakenvale

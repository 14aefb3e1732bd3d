#pragma once

#include "features/user_details/domain/user_quantity_settings.h"

#include <QHash>
#include <QJsonObject>

#include <memory>

namespace brakenvale {

class Api;
class ApiType;
class UserDetailsRepository;

// Values laid over one row: the user's own saved values, a written entry or a stored record.
struct UserQuantitySettingPatch {
    qint64 quantityMax = 0;
    qint64 lotMax = 0;
    qint64 breakQuantity = 0;
    qint64 breakUpLot = 0;
    std::optional<QString> type{};
    std::optional<QString> symbol{};
};

struct UserQuantitySettingsReaders {
    // The script quantity reply's check: a status outside 2xx gives the reply's "message" or
    // "Failed to load script quantity settings (<status>)."; a 2xx reply passes only with
    // "success" true ("Failed to load script quantity settings." without a message). The failure
    // reads "Exception: " and the message.
    static Result<QJsonObject> checkedRoot(int status, const QJsonValue& body);
    // The rows of a script quantity reply: its root checked as above, then the rows of its "data"
    // for the group asked for. A reply without a "data" object is a FormatException with the
    // reply's message, else "Script quantity settings response is missing data.".
    static Result<QList<UserQuantitySetting>> rowsFromReply(int status, const QJsonValue& body,
                                                            const GetUserQuantitySettingsParams& params);
    // The stored records a write's reply answers with ("data"."records"; none without them), or
    // its refusal as above.
    static Result<QList<QJsonObject>> storedRecordsFromReply(int status, const QJsonValue& body);
    // The rows of the first group of the exchange matching by id (above 0) or by name.
    static QList<UserQuantitySetting> rowsForGroup(const QJsonObject& data,
                                                   const GetUserQuantitySettingsParams& params);
    // The user's saved values of the selection, by setting key, from the details' group symbols.
    static QHash<QString, UserQuantitySettingPatch> profilePatches(const QList<QJsonObject>& groupSymbols,
                                                                   const GetUserQuantitySettingsParams& params);
    // The same list when no row has a patch.
    static QList<UserQuantitySetting> applyPatches(const QList<UserQuantitySetting>& rows,
                                                   const QHash<QString, UserQuantitySettingPatch>& patches);
    // Written entries, then the stored records the server answered with (a record replaces the
    // entry of its key), laid over the rows read back.
    static QList<UserQuantitySetting> mergeUpdated(const QList<UserQuantitySetting>& rows,
                                                   const QList<QJsonObject>& records,
                                                   const QList<UpdateUserQuantitySettingEntry>& entries);
    // A whole number: integers as they are, other numbers and decimal texts cut toward zero, 0
    // for anything else.
    static qint64 toInt(const QJsonValue& value);
};

// The script quantity rows of one user's group with the user's saved values over them, and the
// writes in batches of 50 to "/users/{id}/group-symbol-settings".
class UserQuantitySettingsRepositoryImpl final : public UserQuantitySettingsRepository {
public:
    static constexpr int kBatchSize = 50;

    UserQuantitySettingsRepositoryImpl(ApiType& api, const Api& endpoints,
                                       std::shared_ptr<UserDetailsRepository> details)
        : m_api(api), m_endpoints(endpoints), m_details(std::move(details)) {}

    QCoro::Task<Result<QList<UserQuantitySetting>>>
    getUserQuantitySettings(GetUserQuantitySettingsParams params) override;
    QCoro::Task<Result<UserQuantitySettingsWriteOutcome>>
    updateUserQuantitySettings(GetUserQuantitySettingsParams params, UpdateUserQuantitySettingsParams update) override;

private:
    ApiType& m_api;
    const Api& m_endpoints;
    std::shared_ptr<UserDetailsRepository> m_details;
};

} // namespace brakenvale

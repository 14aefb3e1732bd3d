/*
 * Puts the reads and section saves of one user's details behind an interface, and offers its calls
 * as separate use cases. Where a call needs several arguments, a parameter struct gathers them
 * into one comparable value; where the user id is enough, a plain QString serves. A function in
 * user_details_calls unpacks that value in the order the repository expects, and an alias binds
 * the function into RepositoryCallUseCase at compile time. The task the repository returns goes
 * back untouched, so results and failures are the repository's own. No state is kept here.
 */
#pragma once

#include "core/usecases/repository_use_case.h"
#include "features/users/domain/user_details.h"

#include <QCoroTask>

#include <memory>

namespace brakenvale {

// One user's details and their section saves; failures read "Exception: " and the reason.
class UserDetailsRepository {
public:
    virtual ~UserDetailsRepository() = default;
    // The answer has two layers, and a caller has to look at both: the Result tells whether the
    // read failed, and the optional inside a good Result may still be empty.
    virtual QCoro::Task<Result<std::optional<UserDetailsForEdit>>> getUserDetailsForEdit(QString userId,
                                                                                         bool forceRefresh) = 0;
    virtual QCoro::Task<Result<QList<UserDetailsExchangeAllowEntry>>> getExchangeAllow(QString userId) = 0;
    virtual QCoro::Task<Result<std::optional<UserDetailsParentConstraints>>>
    getParentConstraints(QString userId, bool forceRefresh) = 0;
    // Unit means that success brings no data back, so a caller who needs the stored values has to
    // read them again. The brokerage section has its own method because its outcome does carry
    // data.
    virtual QCoro::Task<Result<Unit>> updateSection(QString userId, UserSectionUpdate update) = 0;
    virtual QCoro::Task<Result<UserBrokerageUpdateOutcome>> updateBrokerageSection(QString userId,
                                                                                   QJsonObject payload) = 0;
    virtual QCoro::Task<Result<RentalQuota>> getRentalQuota(QString userId) = 0;
    virtual QCoro::Task<Result<Unit>> updateRentalQuota(QString userId, UpdateRentalQuotaRequest request) = 0;
    virtual QCoro::Task<Result<UserDetailsSpreadSettingsImportResult>>
    importSpreadSettingsCsv(QString exchangeName, QString filePath, QString userId) = 0;
};

struct GetUserDetailsForEditParams {
    QString userId{};
    bool forceRefresh = false;
    // Compares both fields, so a forced read of a user is not equal to an unforced read of the
    // same user.
    bool operator==(const GetUserDetailsForEditParams&) const = default;
};

struct UpdateUserDetailsSectionParams {
    QString userId{};
    UserSectionUpdate update{};
    // The comparison reaches into the update itself, so UserSectionUpdate has to stay comparable;
    // otherwise this operator is deleted.
    bool operator==(const UpdateUserDetailsSectionParams&) const = default;
};

struct UpdateUserDetailsBrokerageParams {
    QString userId{};
    QJsonObject payload{};
    bool operator==(const UpdateUserDetailsBrokerageParams&) const = default;
};

struct UpdateRentalQuotaParams {
    QString userId{};
    UpdateRentalQuotaRequest request{};
    bool operator==(const UpdateRentalQuotaParams&) const = default;
};

struct ImportUserDetailsSpreadSettingsParams {
    QString userId{};
    QString exchangeName{};
    QString filePath{};
    bool operator==(const ImportUserDetailsSpreadSettingsParams&) const = default;
};

// One call each over the details repository.
template <class T, class Params, auto Call>
using UserDetailsUseCase = RepositoryCallUseCase<UserDetailsRepository, T, Params, Call>;

namespace user_details_calls {
// An ordinary function, not a coroutine: `p` is gone as soon as it returns the task. The
// repository therefore takes the id by value, and moving it in hands the text over instead of
// leaving a reference to a dead parameter.
inline QCoro::Task<Result<std::optional<UserDetailsForEdit>>> detailsForEdit(UserDetailsRepository& r,
                                                                             GetUserDetailsForEditParams p) {
    return r.getUserDetailsForEdit(std::move(p.userId), p.forceRefresh);
}
// A parent's constraints, always read afresh.
inline QCoro::Task<Result<std::optional<UserDetailsParentConstraints>>> parentConstraints(UserDetailsRepository& r,
                                                                                          QString userId) {
    // The refresh flag is fixed here, which is why this use case needs only the user id and no
    // parameter struct of its own.
    return r.getParentConstraints(std::move(userId), true);
}
inline QCoro::Task<Result<QList<UserDetailsExchangeAllowEntry>>> exchangeAllow(UserDetailsRepository& r,
                                                                               QString userId) {
    return r.getExchangeAllow(std::move(userId));
}
inline QCoro::Task<Result<Unit>> updateSection(UserDetailsRepository& r, UpdateUserDetailsSectionParams p) {
    return r.updateSection(std::move(p.userId), std::move(p.update));
}
inline QCoro::Task<Result<UserBrokerageUpdateOutcome>> updateBrokerage(UserDetailsRepository& r,
                                                                       UpdateUserDetailsBrokerageParams p) {
    return r.updateBrokerageSection(std::move(p.userId), std::move(p.payload));
}
inline QCoro::Task<Result<RentalQuota>> rentalQuota(UserDetailsRepository& r, QString userId) {
    return r.getRentalQuota(std::move(userId));
}
inline QCoro::Task<Result<Unit>> updateRentalQuota(UserDetailsRepository& r, UpdateRentalQuotaParams p) {
    return r.updateRentalQuota(std::move(p.userId), p.request);
}
inline QCoro::Task<Result<UserDetailsSpreadSettingsImportResult>>
importSpreadSettings(UserDetailsRepository& r, ImportUserDetailsSpreadSettingsParams p) {
    // The repository takes the exchange, the file path and the user in that order, while the
    // struct lists the user first. All three are QString, so a swapped pair would still compile
    // and has to be caught by eye.
    return r.importSpreadSettingsCsv(std::move(p.exchangeName), std::move(p.filePath), std::move(p.userId));
}
} // namespace user_details_calls

using GetUserDetailsForEdit = UserDetailsUseCase<std::optional<UserDetailsForEdit>, GetUserDetailsForEditParams,
                                                 user_details_calls::detailsForEdit>;
using GetUserDetailsPersonalDetails =
    UserDetailsUseCase<std::optional<UserDetailsParentConstraints>, QString, user_details_calls::parentConstraints>;
using GetUserDetailsExchangeAllow =
    UserDetailsUseCase<QList<UserDetailsExchangeAllowEntry>, QString, user_details_calls::exchangeAllow>;
using UpdateUserDetailsSection =
    UserDetailsUseCase<Unit, UpdateUserDetailsSectionParams, user_details_calls::updateSection>;
// A saved brokerage section with the user's fresh entries, or the re-read's own failure.
using UpdateUserDetailsBrokerageSettings =
    UserDetailsUseCase<UserBrokerageUpdateOutcome, UpdateUserDetailsBrokerageParams,
                       user_details_calls::updateBrokerage>;
using GetRentalQuota = UserDetailsUseCase<RentalQuota, QString, user_details_calls::rentalQuota>;
using UpdateRentalQuota = UserDetailsUseCase<Unit, UpdateRentalQuotaParams, user_details_calls::updateRentalQuota>;
using ImportUserDetailsSpreadSettings =
    UserDetailsUseCase<UserDetailsSpreadSettingsImportResult, ImportUserDetailsSpreadSettingsParams,
                       user_details_calls::importSpreadSettings>;

} // namespace brakenvale

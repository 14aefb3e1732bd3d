/*
 * Settles and checks the two share percentages of the sharing step without changing the state it
 * is given. The commit returns a changed copy with the creation defaults filled in, while the
 * check applies the same defaults itself, so its result does not depend on the commit having run.
 * The upline's percentages come out of the draft's sections, and the check compares the shares
 * with the copies held in the state.
 */
#include "features/users/domain/user_form_sharing_rules.h"

#include "core/errors/err_str.h"
#include "core/utils/input_formatters.h"
#include "core/utils/json_readers.h"
#include "features/users/domain/user_creation_defaults.h"
#include "features/users/domain/user_form_parent_rules.h"
#include "features/users/domain/user_form_state.h"

namespace brakenvale {

// The pair comes back in the order the shares go in, brokerage first and P/L second. All of them
// are plain share values, so a mix-up here would swap the two silently;
// upperSharePercentsFromDraft uses the opposite order.
std::optional<UserFormState> UserFormSharingRules::commitCreateDefaults(const UserFormState& state) {
    const auto shares = MasterCreatePersonalDefaults::pendingShareDefaults(state.brokerageSharing, state.isEditMode,
                                                                           state.plSharing, state.userType);
    if (!shares)
        return std::nullopt;
    return state.copyWith([&](UserFormState& s) {
        s.brokerageSharing = shares->first;
        s.plSharing = shares->second;
    });
}

std::optional<QString> UserFormSharingRules::validate(const UserFormState& state) {
    const QString pl =
        state.isEditMode ? state.plSharing.trimmed() : MasterCreatePersonalDefaults::appliedShare(state.plSharing);
    const QString brokerage = state.isEditMode ? state.brokerageSharing.trimmed()
                                               : MasterCreatePersonalDefaults::appliedShare(state.brokerageSharing);
    if (pl.isEmpty())
        return QStringLiteral("P/L sharing can't be empty.");
    if (brokerage.isEmpty())
        return QStringLiteral("Brokerage sharing can't be empty.");
    // The range is 0 to 100 although the message names 1%.
    if (!ProfitLossSharingInputFormatters::isValidSharePercentage(pl) ||
        !ProfitLossSharingInputFormatters::isValidSharePercentage(brokerage))
        return QStringLiteral("Sharing percentage must be between 1% and 100%.");
    // The message gets what the upline leaves over: with an upperPlSharePct of 30 it is given 70.
    if (!ProfitLossSharingInputFormatters::hasPositiveDownlineShare(pl, state.upperPlSharePct))
        return ErrStr::userFormPlSharingExceedsDownline(100 - state.upperPlSharePct);
    if (!ProfitLossSharingInputFormatters::hasPositiveDownlineShare(brokerage, state.upperBrokerageSharePct))
        return ErrStr::userFormBrokerageSharingExceedsDownline(100 - state.upperBrokerageSharePct);
    // Checked last, so problems the user can correct in the fields are reported before a missing
    // parent id.
    if (UserFormParentRules::draftParentUserId(state) == 0)
        return QStringLiteral("User draft is not ready. Please try again.");
    return std::nullopt;
}

double UserFormSharingRules::sharePercent(const QString& share) {
    return MasterCreatePersonalDefaults::appliedShare(share).toDouble();
}

// The first matching section decides and later ones are not read. Without one both shares are 0,
// which makes the limit named by the check's messages the full 100.
std::pair<double, double> UserFormSharingRules::upperSharePercentsFromDraft(const UserCreateDraft& draft) {
    for (const UserCreateDraftSection& section : draft.sections) {
        if (section.sectionKey != QLatin1String("personal_details"))
            continue;
        return {numFromPayload(section.payload.value(QStringLiteral("upper_pl_share_pct"))),
                numFromPayload(section.payload.value(QStringLiteral("upper_brokerage_share_pct")))};
    }
    return {0, 0};
}

double UserFormSharingRules::numFromPayload(const QJsonValue& value) {
    return lenientRealFromJson(value);
}

} // namespace brakenvale

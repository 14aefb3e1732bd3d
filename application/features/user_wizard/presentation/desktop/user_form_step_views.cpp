/*
 * Picks the view class for a wizard step by comparing its title with fixed strings, one after
 * another, and builds it on the wizard's state holder. The holder's user type matters for two
 * titles only, where it chooses between an admin and a non-admin form. An unmatched title ends in
 * a label rather than a null pointer, so the caller can place the result without a check.
 */
#include "features/user_wizard/presentation/desktop/user_form_step_views.h"

#include "features/user_wizard/presentation/desktop/personal_details_step_view.h"
#include "features/user_wizard/presentation/desktop/profile_summary_view.h"
#include "features/user_wizard/presentation/desktop/user_form_brokerage_step_view.h"
#include "features/user_wizard/presentation/desktop/user_form_client_broker_step_view.h"
#include "features/user_wizard/presentation/desktop/user_form_equity_step_view.h"
#include "features/user_wizard/presentation/desktop/user_form_exchange_step_views.h"
#include "features/user_wizard/presentation/desktop/user_form_other_step_views.h"
#include "features/user_wizard/presentation/desktop/user_form_spread_step_view.h"
#include "features/user_wizard/presentation/user_form_bloc.h"

#include <QLabel>

namespace brakenvale {

// Titles match exactly, including case, so a step renamed elsewhere falls through to the
// placeholder until its string is changed here too.
QWidget* createUserFormStepView(const QString& stepTitle, UserFormBloc& bloc, QWidget* parent) {
    // Read once per call: a view already made keeps its class when the user type changes later.
    const QString kind = bloc.state().userType;
    if (stepTitle == QStringLiteral("Personal Details")) {
        if (kind == QStringLiteral("Admin"))
            return new AdminPersonalDetailsStepView(bloc, parent);
        return new PersonalDetailsStepView(bloc, parent);
    }
    if (stepTitle == QStringLiteral("Profit & Loss Sharing Details"))
        return new PnlSharingStepView(bloc, parent);
    // This title and the client's "Trigger Settings" below differ only in where the s stands, and
    // that alone selects the client variant, whatever the user type.
    if (stepTitle == QStringLiteral("Triggers Setting"))
        return new TriggerSettingsStepView(
            kind == QStringLiteral("Admin") ? TriggerStepVariant::admin : TriggerStepVariant::master, bloc, parent);
    if (stepTitle == QStringLiteral("Trigger Settings"))
        return new TriggerSettingsStepView(TriggerStepVariant::client, bloc, parent);
    if (stepTitle == QStringLiteral("Exchange Allow"))
        return new ExchangeAllowStepView(bloc, parent);
    if (stepTitle == QStringLiteral("Exchange Setting"))
        return new ExchangeSettingTableStepView(bloc, parent);
    if (stepTitle == QStringLiteral("High Low Between Trade Limit"))
        return new HighLowLimitStepView(bloc, parent);
    // Both spellings lead to the same view.
    if (stepTitle == QStringLiteral("Brokerage Setting") || stepTitle == QStringLiteral("Brokerage Settings"))
        return new BrokerageSettingStepView(bloc, parent);
    if (stepTitle == QStringLiteral("Equity Setting"))
        return new EquitySettingStepView(bloc, parent);
    if (stepTitle == QStringLiteral("Broker Settings"))
        return new ClientBrokerSettingStepView(bloc, parent);
    if (stepTitle == QStringLiteral("Spread Setting"))
        return new SpreadSettingStepView(bloc, parent);
    if (stepTitle == QStringLiteral("Profile Summary"))
        return new ProfileSummaryView(bloc, true, parent);
    // The other trading steps draw their own views elsewhere; until then a plain placeholder.
    auto* placeholder = new QLabel(stepTitle, parent);
    placeholder->setObjectName(QStringLiteral("userFormStepPlaceholder"));
    return placeholder;
}

} // namespace brakenvale

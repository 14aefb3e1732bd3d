/*
 * Holds the wizard state's rules: which steps a kind of user has, the default tables a form starts
 * from, and when navigation must wait. The user kind selects an ordered list of step titles, and
 * currentStep is an index into the list stored in the state. Later decisions are taken on the
 * title found there rather than on the index, so the title texts work as keys and must be spelled
 * alike wherever they appear. Editing can narrow the list to the sections supplied, and
 * binary-only users get a shorter list of their own.
 */
#include "features/users/domain/user_form_state.h"

#include "core/utils/user_roles.h"

#include <QSet>

namespace brakenvale {
namespace {

const QString kWizardMasterKind = QStringLiteral("Master");
const QString kWizardAdminKind = QStringLiteral("Admin");
const QString kWizardClientKind = QStringLiteral("Client");
const QString kWizardMastersClientKind = QStringLiteral("Master's Client");

bool isClientFormKind(const QString& userType) {
    return userType == kWizardClientKind || userType == kWizardMastersClientKind;
}

struct WizardSectionStep {
    const char* sectionKey;
    const char* title;
};

// Each kind's sections and the step each stands for; "brokerage_settings" also brings in
// "Equity Setting", and no section stands for "Profile Summary".
QHash<QString, QString> wizardSectionStepTitles(const QString& userType) {
    // Each title must equal the one getStepTitles gives for the same kind, because
    // stepTitlesForSections matches them as text. The kinds differ in wording: "Triggers Setting"
    // for Admin and Master, "Trigger Settings" for clients. A title changed in one place only
    // would drop its step from the edit wizard.
    static const WizardSectionStep admin[] = {{"personal_details", "Personal Details"},
                                              {"trigger_settings", "Triggers Setting"}};
    static const WizardSectionStep master[] = {{"personal_details", "Personal Details"},
                                               {"profit_loss_sharing", "Profit & Loss Sharing Details"},
                                               {"exchange_allow", "Exchange Allow"},
                                               {"exchange_settings", "Exchange Setting"},
                                               {"high_low_trade_limit", "High Low Between Trade Limit"},
                                               {"trigger_settings", "Triggers Setting"},
                                               {"brokerage_settings", "Brokerage Setting"},
                                               {"spread_settings", "Spread Setting"}};
    static const WizardSectionStep client[] = {{"personal_details", "Personal Details"},
                                               {"exchange_allow", "Exchange Allow"},
                                               {"high_low_trade_limit", "High Low Between Trade Limit"},
                                               {"trigger_settings", "Trigger Settings"},
                                               {"brokerage_settings", "Brokerage Settings"},
                                               {"client_broker_fees", "Broker Settings"}};
    QHash<QString, QString> out;
    auto fill = [&out](const auto& rows) {
        for (const WizardSectionStep& row : rows)
            out.insert(QString::fromLatin1(row.sectionKey), QString::fromLatin1(row.title));
    };
    // Any kind that is neither Admin nor Master gets the client sections, the same fallback
    // getStepTitles uses.
    if (userType == kWizardAdminKind)
        fill(admin);
    else if (userType == kWizardMasterKind)
        fill(master);
    else
        fill(client);
    return out;
}

} // namespace

// Clearing importingSpreadExchange also ends the wait isNavigationBusy imposes while it is set.
void UserFormState::resetTransient() {
    error.reset();
    draftPreview.reset();
    importingSpreadExchange.reset();
    spreadImportSuccessMessage.reset();
}

// The flags are tested independently, so one call can combine several. Values that depend on a
// cleared one go with it: the fee symbols with their exchange, the parent's exchange and brokerage
// settings with the parent's details. Clearing parentUserId alone leaves those details in place.
void UserFormState::applyClears(UserFormClear clears) {
    if (has(clears, UserFormClear::parentUserId))
        parentUserId.reset();
    if (has(clears, UserFormClear::selectedBrokerageExchange))
        selectedBrokerageExchange.reset();
    if (has(clears, UserFormClear::selectedBrokerFeeExchange)) {
        selectedBrokerFeeExchange.reset();
        selectedBrokerFeeSymbols.clear();
    }
    if (has(clears, UserFormClear::selectedEquityExchange))
        selectedEquityExchange.reset();
    if (has(clears, UserFormClear::parentPersonalDetails)) {
        parentPersonalDetails.reset();
        parentExchangeSettingsByExchangeId.clear();
        parentBrokerageSettingsByExchangeId.clear();
    }
}

// The map holds an entry only for loads with a current problem: a new problem replaces the old one
// and nullopt removes it. An empty text still counts as a problem.
void UserFormState::setLoadProblem(UserFormLoad load, const std::optional<QString>& problem) {
    if (problem)
        loadProblems.insert(load, *problem);
    else
        loadProblems.remove(load);
}

std::optional<QString> UserFormState::loadProblem(UserFormLoad load) const {
    const auto found = loadProblems.constFind(load);
    return found == loadProblems.cend() ? std::nullopt : std::optional<QString>(*found);
}

bool UserFormState::hasActiveInvestorPassword() const {
    return investorPasswordEnabled && !investorPassword.trimmed().isEmpty();
}

// Only the presence of a draft id is tested here; canProceedToNextStep also requires it not to be
// empty.
bool UserFormState::usesDraftApiFlow() const {
    return !isEditMode && draftId.has_value() &&
           (userType == kWizardAdminKind || userType == kWizardMasterKind || isClientFormKind(userType));
}

// The order is the order of the steps, since currentStep indexes this list. Kinds other than
// Master and Admin get the client list.
QStringList UserFormState::getStepTitles(const QString& userType) {
    if (userType == kWizardMasterKind) {
        return {QStringLiteral("Personal Details"),
                QStringLiteral("Profit & Loss Sharing Details"),
                QStringLiteral("Exchange Allow"),
                QStringLiteral("Exchange Setting"),
                QStringLiteral("High Low Between Trade Limit"),
                QStringLiteral("Triggers Setting"),
                QStringLiteral("Brokerage Setting"),
                QStringLiteral("Equity Setting"),
                QStringLiteral("Spread Setting"),
                QStringLiteral("Profile Summary")};
    }
    if (userType == kWizardAdminKind)
        return {QStringLiteral("Personal Details"), QStringLiteral("Triggers Setting")};
    return {QStringLiteral("Personal Details"),
            QStringLiteral("Exchange Allow"),
            QStringLiteral("High Low Between Trade Limit"),
            QStringLiteral("Trigger Settings"),
            QStringLiteral("Brokerage Settings"),
            QStringLiteral("Equity Setting"),
            QStringLiteral("Broker Settings")};
}

// These counts must equal the lengths of the lists in getStepTitles, so a step added or removed
// there has to be counted here too.
int UserFormState::getTotalSteps(const QString& userType) {
    if (userType == kWizardAdminKind)
        return 2;
    if (userType == kWizardMasterKind)
        return 10;
    return 7;
}

// The reduced lists keep the wording of the full ones, so checks made by title still work. A kind
// that is neither Master nor a client keeps its full list.
QStringList UserFormState::binaryOnlyStepTitlesFor(const QString& userType) {
    if (userType == kWizardMasterKind) {
        return {QStringLiteral("Personal Details"), QStringLiteral("Profit & Loss Sharing Details"),
                QStringLiteral("Exchange Allow"), QStringLiteral("Triggers Setting"),
                QStringLiteral("Profile Summary")};
    }
    if (isClientFormKind(userType))
        return {QStringLiteral("Personal Details"), QStringLiteral("Exchange Allow"),
                QStringLiteral("Trigger Settings")};
    return getStepTitles(userType);
}

// Searching for the word without regard to case finds both "Triggers Setting" and "Trigger
// Settings". In the binary-only lists the result is 3 for a Master and 2 for a client; -1 means no
// such title.
int UserFormState::triggerSettingsStepIndex(const QStringList& titles) {
    for (int i = 0; i < titles.size(); ++i) {
        if (titles[i].toLower().contains(QLatin1String("trigger")))
            return i;
    }
    return -1;
}

// Titles, count and position change in one copy because an index into the full list is wrong for
// the short one. A Master on the trigger step stands at 5 in the full list, which is past the end
// of the five binary-only titles, so currentStep moves to 3.
UserFormState UserFormState::withBinaryOnlyStepsAtTriggerSettings() const {
    const QStringList titles = binaryOnlyStepTitlesFor(userType);
    const int trigger = triggerSettingsStepIndex(titles);
    return copyWith([&](UserFormState& s) {
        s.stepTitles = titles;
        s.totalSteps = int(titles.size());
        if (trigger >= 0)
            s.currentStep = trigger;
    });
}

// The table is built once, on the first call, and returned by value, so edits to a form's settings
// do not reach the shared defaults. Every switch starts off.
OrderedMap<QString, bool> UserFormState::defaultTriggerSettings() {
    static const OrderedMap<QString, bool> settings = [] {
        OrderedMap<QString, bool> out;
        for (const char* key : {"add_master",
                                "fresh_limit_sl",
                                "symbol_wise_sl_limit_pct",
                                "change_password_first_time",
                                "fifteen_days",
                                "can_trade_for_client",
                                "allow_chat_admin",
                                "allow_chat_upline",
                                "allow_client_chat_upline_master",
                                "allow_client_chat_admin",
                                "auto_square_off",
                                "allow_chat_upline_master",
                                "cmpOrder",
                                "deleteTrade",
                                "executePendingOrder",
                                "viewOnly",
                                "cancelOrder",
                                "showPL",
                                "canDoSettlement",
                                "operationAllowed"})
            out.insert(QString::fromLatin1(key), false);
        return out;
    }();
    return settings;
}

// Each row repeats its map key in its exchange field, so the two must stay equal. Its other fields
// keep the defaults of BrokerageData.
OrderedMap<QString, BrokerageData> UserFormState::defaultBrokerageData() {
    static const OrderedMap<QString, BrokerageData> rows = [] {
        OrderedMap<QString, BrokerageData> out;
        for (const char* exchange :
             {"NSE", "MCX", "CE/PE", "OTHERS", "COMEX", "CRYPTO", "GIFTNIFTY", "USSTOCK", "FOREX"}) {
            BrokerageData row;
            row.exchange = QString::fromLatin1(exchange);
            out.insert(row.exchange, row);
        }
        return out;
    }();
    return rows;
}

// Both columns exist for each exchange from the start, with null texts as their values.
TextMapMap UserFormState::defaultExchangeSettingTableData() {
    static const TextMapMap table = [] {
        TextMapMap out;
        for (const char* exchange : {"NSE", "MCX", "OTHERS", "FOREX", "USSTOCKS", "CRYPTO"})
            out.insert(QString::fromLatin1(exchange), TextMap{{QStringLiteral("profitSquareOff"), QString()},
                                                              {QStringLiteral("timeRestriction"), QString()}});
        return out;
    }();
    return table;
}

QStringList UserFormState::defaultLeverageOptions() {
    return {QStringLiteral("1:1"),  QStringLiteral("1:2"),   QStringLiteral("1:5"),  QStringLiteral("1:10"),
            QStringLiteral("1:50"), QStringLiteral("1:100"), QStringLiteral("1:500")};
}

// An index outside the list, including any index while the list is empty, gives an empty title.
// The title checks below then simply fail to match instead of reading out of range.
QString currentStepTitle(const UserFormState& state) {
    if (state.currentStep < 0 || state.currentStep >= state.stepTitles.size())
        return {};
    return state.stepTitles[state.currentStep];
}

bool isTriggerStep(const UserFormState& state) {
    return currentStepTitle(state).toLower().contains(QLatin1String("trigger"));
}

// The first tests block on any step; the later ones block only on the step whose data is still
// loading, so a slow load does not hold up unrelated steps.
bool isNavigationBusy(const UserFormState& state) {
    if (state.isSavingSection || state.isValidatingDraft || state.isSubmitting)
        return true;
    if (state.isEditMode && state.isLoadingEditDetails)
        return true;
    if (state.importingSpreadExchange.has_value())
        return true;
    // Only the first load blocks: when options are already there, a reload leaves the user free to
    // move on.
    if (state.currentStep == 0 && state.isLoadingLeverageOptions && state.leverageOptions.isEmpty())
        return true;
    // Titles are compared because the same step has different indexes: "Exchange Allow" is 2 for a
    // Master and 1 for a client.
    const QString title = currentStepTitle(state);
    if (title == QLatin1String("Exchange Allow") && state.isLoadingExchangeGroups)
        return true;
    if (isTriggerStep(state) && state.isLoadingTriggerDefinitions)
        return true;
    // The equity step's check of what is still to apply rests on the trade settings being read.
    if (title == QLatin1String("Equity Setting") && state.isLoadingBrokerageTradeSettings)
        return true;
    return state.userType == kWizardMasterKind && title == QLatin1String("Exchange Setting") &&
           state.isLoadingExchangeSettingOptions;
}

// Editing needs no draft, while creating needs a draft id that is present and not empty.
bool canProceedToNextStep(const UserFormState& state) {
    if (state.isEditMode)
        return true;
    return state.draftId.has_value() && !state.draftId->isEmpty();
}

// A kind with no form equivalent is passed on unchanged, and the step lists then treat it as their
// fallback case.
QString UserEditSectionUtil::normalizeUserType(const QString& userType) {
    return UserRoles::formUserTypeForEdit(userType).value_or(userType);
}

// An empty key list means no narrowing and gives all steps of the kind. Unknown keys are skipped,
// so a list holding nothing but unknown keys gives no steps at all.
QStringList UserEditSectionUtil::stepTitlesForSections(const QString& userType, const QStringList& sectionKeys) {
    const QString kind = normalizeUserType(userType);
    const QStringList candidates = UserFormState::getStepTitles(kind);
    if (sectionKeys.isEmpty())
        return candidates;
    const QHash<QString, QString> byKey = wizardSectionStepTitles(kind);
    QSet<QString> kept;
    for (const QString& key : sectionKeys) {
        if (const auto it = byKey.constFind(key); it != byKey.cend())
            kept.insert(it.value());
        // One key stands for two steps, which the one-title-per-key lookup cannot express. For an
        // Admin the extra title has no effect, as it is not among the candidates.
        if (key == QLatin1String("brokerage_settings"))
            kept.insert(QStringLiteral("Equity Setting"));
    }
    // Walking the candidates restores the wizard's order, which neither the set nor the incoming
    // keys guarantee, and repeated keys give one step. For an Admin, "trigger_settings" followed
    // by "personal_details" still yields "Personal Details" first.
    QStringList out;
    for (const QString& title : candidates) {
        if (kept.contains(title))
            out.append(title);
    }
    return out;
}

} // namespace brakenvale

#pragma once

#include "features/users/domain/ordered_collections.h"
#include "features/users/domain/user_form_values.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace brakenvale {

using TextSet = OrderedSet<QString>;
using TextMap = OrderedMap<QString, QString>;
using TextMapMap = OrderedMap<QString, TextMap>;
using TextSetMap = OrderedMap<QString, TextSet>;

// Fields of the state that a copy sets to none (and what goes with them) on request.
enum class UserFormClear : unsigned {
    none = 0,
    parentUserId = 1u << 0,
    selectedBrokerageExchange = 1u << 1,
    selectedBrokerFeeExchange = 1u << 2, // also empties selectedBrokerFeeSymbols
    selectedEquityExchange = 1u << 3,
    parentPersonalDetails = 1u << 4, // also empties the parent's exchange and brokerage limits
};
constexpr UserFormClear operator|(UserFormClear a, UserFormClear b) {
    return UserFormClear(unsigned(a) | unsigned(b));
}
constexpr bool has(UserFormClear set, UserFormClear flag) {
    return (unsigned(set) & unsigned(flag)) != 0;
}

// A catalogue the wizard reads as it starts (and again later) whose failure must outlast the
// start's later copies of the state.
enum class UserFormLoad { leverage, parentLimits, exchangeSettingOptions, triggerDefinitions };

// The whole of one user wizard: what was entered, what was loaded for it, and where it stands.
// A value: states compare field by field, and every change is a copy made through `copyWith`.
struct UserFormState {
    bool isEditMode = false;
    QString userType{};
    std::optional<QVariantMap> userData{};
    int currentStep = 0;
    int totalSteps = 7;
    QString name{};
    QString username{};
    QString password{};
    QString confirmPassword{};
    QString investorPassword{};
    QString confirmInvestorPassword{};
    bool investorPasswordEnabled = false;
    QString mobile{};
    QString credit{};
    std::optional<QString> leverage{};
    QString creditLimit{};
    QString equityCreditLimit{};
    QString equityCredit{};
    QString equityLeverage{};
    QString remark{};
    QString allowedDevice{};
    QString cutOff{};
    QString plSharing{};
    QString brokerageSharing{};
    double upperPlSharePct = 0;
    double upperBrokerageSharePct = 0;
    QString squareOffTiming{};
    QString specificTime{};
    QString exchangeWiseBrk{};
    QString symbolWiseBrk{};
    TextSet selectedExchanges{};
    OrderedMap<QString, QStringList> exchangeGroups{};
    TextSet selectedTradeLimits{};
    OrderedMap<QString, bool> triggerSettings = defaultTriggerSettings();
    OrderedMap<QString, BrokerageData> brokerageData = defaultBrokerageData();
    QString brokerageViewMode = QStringLiteral("Turnover Wise");
    std::optional<QString> selectedBrokerageExchange{};
    QString brokerageInput{};
    OrderedMap<QString, QList<BrokerageSymbolOption>> brokerageSymbolOptions{};
    TextMapMap symbolBrokerageData{};
    TextMapMap symbolLotBrokerageData{};
    TextSet selectedBrokerageSymbols{};
    TextSet appliedBrokerageExchanges{};
    TextSetMap appliedBrokerageSymbols{};
    TextSetMap appliedBrokerageExchangesByViewMode{};
    OrderedMap<QString, TextSetMap> appliedBrokerageSymbolsByViewMode{};
    bool isLoadingBrokerageSymbols = false;
    QList<TradeSetting> brokerageTradeSettings{};
    OrderedMap<QString, QList<TradeSetting>> brokerageTradeSymbolSettings{};
    bool isLoadingBrokerageTradeSettings = false;
    bool isLoadingMoreBrokerageTradeSettings = false;
    int brokerageTradeSettingsPageNumber = 0;
    bool brokerageTradeSettingsHasNextPage = false;
    TextSet selectedBrokerageExchanges{};
    TextSet selectedExchangeSettingRows{};
    QStringList leverageOptions = defaultLeverageOptions();
    std::optional<int> maxTradeSettingsLeverage{};
    // Why the latest read of a catalogue did not end whole (a failed request, or the leverage read
    // stopped at its bound of pages), in words for people; kept by every copy until a later read
    // of the same catalogue ends whole.
    QMap<UserFormLoad, QString> loadProblems{};
    QStringList exchangeGroupOptions{};
    std::optional<QString> selectedExchangeSetting{};
    bool allowSquareOff = false;
    QString marketOpenTimeRestriction = QStringLiteral("No Restriction");
    bool isSubmitting = false;
    bool isSuccess = false;
    // An edit's save whose every write was answered as the server's answer to an earlier press of
    // the same save, given again; when only some were, the titles of the steps they saved.
    bool editSavedByEarlierPress = false;
    QStringList editEarlierPressSteps{};
    // The create's submit was answered as the server's answer to an earlier press of it, given
    // again: the user is the one that press created.
    bool createdByEarlierPress = false;
    bool isDraftLoading = false;
    bool isLoadingLeverageOptions = false;
    bool isSavingSection = false;
    std::optional<QString> draftId{};
    // The user a submit created whose rental switch is still to be turned on: a retry, also after
    // the wizard was restored from its offline copy, switches it on and never submits again.
    std::optional<QString> rentalPendingProfileId{};
    std::optional<QString> currentDraftStep{};
    std::optional<UserCreateDraft> draftPreview{};
    bool isValidatingDraft = false;
    std::optional<QString> parentUserId{};
    std::optional<QString> sessionActorProfileId{};
    std::optional<QString> parentRole{};
    RentalQuotaForm rentalQuota{};
    std::optional<QString> selectedServerId{};
    std::optional<QString> sessionServerId{};
    TextMap serverIdByName{};
    std::optional<QString> error{};
    std::optional<QString> selectedMaster{};
    QStringList masterOptions{};
    TextMap masterLabelsById{};
    std::optional<UserDetailsPersonalDetails> parentPersonalDetails{};
    OrderedMap<QString, bool> parentTriggerSettingsByKey{};
    OrderedMap<QString, UserDetailsExchangeSettingConstraint> parentExchangeSettingsByExchangeId{};
    OrderedMap<QString, UserDetailsBrokerageSettingConstraint> parentBrokerageSettingsByExchangeId{};
    bool isLoadingParentConstraints = false;
    bool isLoadingEditDetails = false;
    QStringList editSectionKeys{};
    std::optional<QString> selectedServer{};
    QStringList serverOptions{};
    TextMapMap exchangeSettingTableData = defaultExchangeSettingTableData();
    TextMap spreadSettingFiles{};
    TextSet importedSpreadExchanges{};
    QList<SpreadSettingsSymbolPayload> spreadSettingSymbols{};
    std::optional<QString> importingSpreadExchange{};
    std::optional<QString> spreadImportSuccessMessage{};
    QList<ExchangeSettingOption> exchangeSettingOptions{};
    bool isLoadingExchangeSettingOptions = false;
    QList<ExchangeAllowItem> exchangeAllowItems{};
    QList<ExchangeAllowItem> confirmedAllowedExchanges{};
    bool parentExchangeAllowLoaded = false;
    bool isLoadingExchangeGroups = false;
    QList<TriggerSettingDefinition> allAdminTriggerDefinitions{};
    QList<TriggerSettingDefinition> adminTriggerDefinitions{};
    bool isLoadingTriggerDefinitions = false;
    QString masterBrokeragePct{};
    QString masterLotWise{};
    QString brokeragePct{};
    QString brokerLotWise{};
    QString brokerUserId = QStringLiteral("0");
    QStringList brokerOptions{};
    TextMap brokerLabelsById{};
    bool isLoadingBrokers = false;
    std::optional<QString> selectedBrokerFeeExchange{};
    TextSet selectedBrokerFeeExchanges{};
    TextSet selectedBrokerFeeSymbols{};
    OrderedMap<QString, ClientBrokerFeeValues> brokerFeeExchangeData{};
    OrderedMap<QString, OrderedMap<QString, ClientBrokerFeeValues>> brokerFeeSymbolData{};
    TextSet appliedBrokerFeeExchanges{};
    TextSetMap appliedBrokerFeeSymbols{};
    TextMap brokerFeeViewModeByExchange{};
    QStringList stepTitles = getStepTitles(QString());
    std::optional<QString> selectedEquityExchange{};
    OrderedMap<QString, EquitySettingValues> equityExchangeData{};
    OrderedMap<QString, OrderedMap<QString, EquitySettingValues>> equitySymbolData{};
    TextSet selectedEquityExchanges{};
    TextSet selectedEquitySymbols{};
    TextSet appliedEquityExchanges{};
    TextSetMap appliedEquitySymbols{};
    // Per exchange, the margin fields a saved user or draft holds ("margin_type", "margin_pct",
    // "margin_amt", "cf_margin_pct", "cf_margin_amt"), kept as texts; an equity save sends them
    // back in place of the catalogue's.
    TextMapMap equityTradeMarginSeed{};

    bool operator==(const UserFormState&) const = default;

    // The one copy rule of the wizard: a copy of this state changed by `change`, in which the
    // transient fields (error, draftPreview, importingSpreadExchange, spreadImportSuccessMessage)
    // are none unless `change` sets them, and the fields named by `clears` are none (with what
    // goes with them) whatever `change` did.
    template <class Change>
    UserFormState copyWith(Change&& change, UserFormClear clears = UserFormClear::none) const {
        UserFormState next = *this;
        next.resetTransient();
        change(next);
        next.applyClears(clears);
        return next;
    }
    // The same copy with no field changed.
    UserFormState copy(UserFormClear clears = UserFormClear::none) const {
        return copyWith([](UserFormState&) {}, clears);
    }

    // Records how a read of `load` ended: why it did not end whole, or none when it did.
    void setLoadProblem(UserFormLoad load, const std::optional<QString>& problem);
    std::optional<QString> loadProblem(UserFormLoad load) const;

    bool hasActiveInvestorPassword() const;
    bool usesDraftApiFlow() const;

    static QStringList getStepTitles(const QString& userType);
    static int getTotalSteps(const QString& userType);
    static QStringList binaryOnlyStepTitlesFor(const QString& userType);
    // The first title whose lower-case form holds "trigger"; -1 when none does.
    static int triggerSettingsStepIndex(const QStringList& titles);
    // The binary-only step list of the kind, positioned at its trigger step.
    UserFormState withBinaryOnlyStepsAtTriggerSettings() const;

    static OrderedMap<QString, bool> defaultTriggerSettings();
    static OrderedMap<QString, BrokerageData> defaultBrokerageData();
    static TextMapMap defaultExchangeSettingTableData();
    static QStringList defaultLeverageOptions();

private:
    void resetTransient();
    void applyClears(UserFormClear clears);
};

// `stepTitles[currentStep]`, or empty text outside the list.
QString currentStepTitle(const UserFormState& state);
bool isTriggerStep(const UserFormState& state);
// True while a request runs that the footer must not navigate away from.
bool isNavigationBusy(const UserFormState& state);
// True in edit mode; when creating, only once the server draft exists.
bool canProceedToNextStep(const UserFormState& state);

// The steps of an edit wizard from the sections the edited user has.
class UserEditSectionUtil {
public:
    // The kind's form name for a role or kind text ("MASTER" gives "Master"), else the text.
    static QString normalizeUserType(const QString& userType);
    // All the kind's steps without keys; else the steps whose section is among the keys, in
    // the kind's order, with "Equity Setting" when "brokerage_settings" is among them.
    static QStringList stepTitlesForSections(const QString& userType, const QStringList& sectionKeys);
};

} // namespace brakenvale

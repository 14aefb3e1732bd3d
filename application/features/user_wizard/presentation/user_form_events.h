/*
 * Defines the messages a wizard screen can send to the form's state holder, as plain structs
 * gathered in one variant, UserFormEvent. A sender builds one struct, it converts to the variant,
 * and the holder picks the behaviour by the type held. The X-macro list names the subset handled
 * with the trading settings, so a caller can expand one piece of routing code per kind. A new kind
 * needs its struct above the variant and an entry in it; a trading kind also needs a line in the
 * macro, and forgetting that line still compiles here. Nothing here checks a value, so handlers
 * such as onApplyEquity do so.
 */
#pragma once

#include "features/users/domain/user_form_state.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <variant>

namespace brakenvale {

// What the wizard screens tell the user form's state holder. Every kind is a value and
// compares by value.

struct LoadExchangeSettingOptionsEvent {
    // With no members, the defaulted comparison gives true for two events of this kind, so
    // equality cannot tell a repeated request from the first. Inside UserFormEvent the
    // alternative's index is compared too, so two different empty kinds still differ. As the first
    // alternative, this is also what a default-constructed UserFormEvent holds.
    bool operator==(const LoadExchangeSettingOptionsEvent&) const = default;
};
// Absent from the trading macro, so code expanded from that list does not cover this kind and the
// holder has to route it separately.
struct LoadParentConstraintsEvent {
    bool operator==(const LoadParentConstraintsEvent&) const = default;
};
// saveEquityStep later reads state fields with the same names as the first two members: userType
// picks between the master and the ordinary brokerage update, and isEditMode decides whether the
// last step ends in success.
struct InitializeFormEvent {
    bool isEditMode = false;
    QString userType{};
    // Here and in the optionals below, none and an empty value are different: an event without
    // userData does not equal one carrying an empty map. Keep that difference when filling them,
    // since a default such as an empty string would read as a supplied value.
    std::optional<QVariantMap> userData{};
    std::optional<QString> parentUserId{};
    std::optional<QString> sessionActorProfileId{};
    std::optional<QString> parentRole{};
    std::optional<TextMap> serverIdByName{};
    std::optional<QStringList> serverOptions{};
    std::optional<QString> sessionServerId{};
    std::optional<QString> selectedServer{};
    std::optional<QString> selectedServerId{};
    bool operator==(const InitializeFormEvent&) const = default;
};
struct RestoreOfflineCreateUserDraftEvent {
    // A whole form state held by value, which is why this header needs the full UserFormState type
    // and not a forward declaration. The comparison below also relies on UserFormState being
    // comparable; without that it would be deleted, and comparing UserFormEvent values would stop
    // compiling.
    UserFormState draftState{};
    bool operator==(const RestoreOfflineCreateUserDraftEvent&) const = default;
};
struct LoadFormDataEvent {
    bool operator==(const LoadFormDataEvent&) const = default;
};
struct LoadExchangeAllowDataEvent {
    // False unless the sender asks otherwise, so a plain LoadExchangeAllowDataEvent{} is the
    // unforced request. The two forms compare unequal.
    bool force = false;
    bool operator==(const LoadExchangeAllowDataEvent&) const = default;
};
struct RestoreAllowedExchangesEvent {
    bool operator==(const RestoreAllowedExchangesEvent&) const = default;
};
// Takes a role as well as the force flag, so requests for two roles are different events. Like the
// other trigger kinds, it stays out of the trading macro.
struct LoadAdminTriggerDefinitionsEvent {
    QString role{};
    bool force = false;
    bool operator==(const LoadAdminTriggerDefinitionsEvent&) const = default;
};
struct UpdateStepEvent {
    // Steps count from zero: saveEquityStep treats totalSteps - 1 as the last one. With 8 steps
    // the valid indexes are 0 to 7, and this struct does not hold the number to that range.
    int stepIndex = 0;
    bool operator==(const UpdateStepEvent&) const = default;
};
// Carries no target. On the equity step the move is made by saveEquityStep once its writes
// succeed, as min(currentStep + 1, totalSteps - 1): with 8 steps, 3 becomes 4, while 7 stays 7, or
// sets isSuccess in edit mode.
struct NextStepEvent {
    bool operator==(const NextStepEvent&) const = default;
};
struct PreviousStepEvent {
    // The first step of the page before, when the wizard shows pages of several steps; none goes
    // back one step.
    std::optional<int> toStep{};
    // An event with no toStep differs from one with toStep 0, because 0 is a real step index. That
    // is why the target is an optional and not an int with a special value.
    bool operator==(const PreviousStepEvent&) const = default;
};
struct UpdateFormFieldEvent {
    QString field{};
    // A QVariant lets one event kind carry text, flags or numbers for differently typed fields.
    // The type is not tied to the field name here, so sender and handler must agree on it. Its
    // equality can cross numeric types: an int 1 and a double 1.0 compare equal.
    QVariant value{};
    bool operator==(const UpdateFormFieldEvent&) const = default;
};
// Name and id are both QString, so swapping them in a positional initializer compiles without
// complaint. Naming the members when building the event avoids that.
struct SelectCreateUserServerEvent {
    QString serverName{};
    QString serverId{};
    bool operator==(const SelectCreateUserServerEvent&) const = default;
};
struct UpdateExchangeSelectionEvent {
    QString exchangeId{};
    // The event carries the value itself and not a request to flip, so a repeated event says the
    // same thing twice.
    bool selected = false;
    bool operator==(const UpdateExchangeSelectionEvent&) const = default;
};
struct ToggleAllExchangesEvent {
    bool selected = false;
    bool operator==(const ToggleAllExchangesEvent&) const = default;
};
struct UpdateExchangeGroupEvent {
    QString exchangeId{};
    // List equality is by order as well as content: groups A, B and groups B, A make two unequal
    // events.
    QStringList groups{};
    bool operator==(const UpdateExchangeGroupEvent&) const = default;
};
struct UpdateTradeLimitEvent {
    QString exchange{};
    bool selected = false;
    bool operator==(const UpdateTradeLimitEvent&) const = default;
};
struct ToggleAllTradeLimitsEvent {
    bool selected = false;
    bool operator==(const ToggleAllTradeLimitsEvent&) const = default;
};
struct UpdateTriggerSettingEvent {
    // A trigger setting is addressed by position together with key. The position is a plain int
    // starting at 0 by default, with no range check in this struct.
    int position = 0;
    QString key{};
    bool value = false;
    bool operator==(const UpdateTriggerSettingEvent&) const = default;
};
struct SaveEditTriggerSettingsEvent {
    bool operator==(const SaveEditTriggerSettingsEvent&) const = default;
};
struct UpdateExchangeSettingEvent {
    bool operator==(const UpdateExchangeSettingEvent&) const = default;
};
struct UpdateExchangeTableSettingEvent {
    QString exchange{};
    // The column is chosen by a text key, so a misspelt key still compiles and shows up at run
    // time at the earliest.
    QString columnKey{};
    QString value{};
    bool operator==(const UpdateExchangeTableSettingEvent&) const = default;
};
struct ToggleExchangeSettingRowEvent {
    QString exchange{};
    bool selected = false;
    bool operator==(const ToggleExchangeSettingRowEvent&) const = default;
};
struct ToggleAllExchangeSettingRowsEvent {
    bool selected = false;
    bool operator==(const ToggleAllExchangeSettingRowsEvent&) const = default;
};
struct ApplyDefaultExchangeSettingsEvent {
    bool operator==(const ApplyDefaultExchangeSettingsEvent&) const = default;
};
// Both values travel as text and default to a null QString. Qt treats a null and an empty QString
// as equal, so comparing events cannot tell a value never set from one set to blank.
struct BulkApplyExchangeTableSettingsEvent {
    QString profitSquareOff{};
    QString timeRestriction{};
    bool operator==(const BulkApplyExchangeTableSettingsEvent&) const = default;
};
struct UpdateBrokerageEvent {
    QString exchange{};
    bool selected = false;
    bool operator==(const UpdateBrokerageEvent&) const = default;
};
// There is no bool here, unlike the selection events around it, so the event does not say which
// status is wanted. A handler has to derive it from what it already holds, and sending the event
// twice need not mean the same as sending it once.
struct ToggleBrokerageStatusEvent {
    QString exchange{};
    QString symbol{};
    bool operator==(const ToggleBrokerageStatusEvent&) const = default;
};
struct ToggleAllBrokerageExchangesEvent {
    bool selected = false;
    // The sender names the exchanges meant, so the event can cover less than the whole table, for
    // example the rows a screen shows.
    QStringList exchanges{};
    bool operator==(const ToggleAllBrokerageExchangesEvent&) const = default;
};
struct UpdateBrokerageViewModeEvent {
    QString viewMode{};
    bool operator==(const UpdateBrokerageViewModeEvent&) const = default;
};
struct PrepareBrokerageStepEvent {
    bool operator==(const PrepareBrokerageStepEvent&) const = default;
};
struct SelectBrokerageExchangeEvent {
    QString exchange{};
    bool operator==(const SelectBrokerageExchangeEvent&) const = default;
};
struct CloseBrokerageExchangeDetailEvent {
    bool operator==(const CloseBrokerageExchangeDetailEvent&) const = default;
};
struct LoadBrokerageSymbolsEvent {
    QString exchange{};
    bool operator==(const LoadBrokerageSymbolsEvent&) const = default;
};
struct ApplyBrokerageInputEvent {
    bool operator==(const ApplyBrokerageInputEvent&) const = default;
};
// The seven typed values of the brokerage table.
struct ApplyBrokerageTableEvent {
    // Seven members of the same type in a row: a positional initializer with lot and turnover
    // exchanged would compile. Keep this order if code builds the event positionally, or name the
    // members.
    QString turnover{};
    QString lot{};
    QString intradayTurnover{};
    QString intradayLot{};
    QString carryForwardTurnover{};
    QString carryForwardLot{};
    QString viewMode{};
    bool operator==(const ApplyBrokerageTableEvent&) const = default;
};
// Has no payload, whereas FillBulkBrokerFeeTableEvent brings its value and view mode along. What
// is to be filled must therefore come from outside the event.
struct FillBulkBrokerageTableEvent {
    bool operator==(const FillBulkBrokerageTableEvent&) const = default;
};
// This kind and LoadMasterOptionsEvent sit among the brokerage kinds but are not in the trading
// macro, so they take the holder's other routing.
struct LoadBrokerOptionsEvent {
    bool operator==(const LoadBrokerOptionsEvent&) const = default;
};
struct LoadMasterOptionsEvent {
    bool operator==(const LoadMasterOptionsEvent&) const = default;
};
struct LoadBrokerageTradeDefaultsEvent {
    bool operator==(const LoadBrokerageTradeDefaultsEvent&) const = default;
};
// The state counts the pages read in brokerageTradeSettingsPageNumber. A number below 1 means none
// has come yet, and saveEquityStep then reads page 1 itself before it decides which exchanges
// trade equity.
struct LoadMoreBrokerageTradeSettingsEvent {
    bool operator==(const LoadMoreBrokerageTradeSettingsEvent&) const = default;
};
struct UpdateExchangeBrokerageValueEvent {
    QString exchange{};
    // Says which of the row's values the text belongs to. It is free text, so the set of accepted
    // kinds is a convention shared with the handler and not something the type enforces.
    QString valueKind{};
    QString text{};
    bool operator==(const UpdateExchangeBrokerageValueEvent&) const = default;
};
struct UpdateSymbolBrokerageValueEvent {
    QString exchange{};
    QString symbol{};
    QString valueKind{};
    QString text{};
    bool operator==(const UpdateSymbolBrokerageValueEvent&) const = default;
};
// Names a symbol but no exchange, unlike UpdateSymbolBrokerageValueEvent, so the exchange has to
// be known from the state when the event is handled.
struct UpdateSymbolBrokerageEvent {
    QString symbol{};
    bool selected = false;
    bool operator==(const UpdateSymbolBrokerageEvent&) const = default;
};
struct ToggleAllBrokerageSymbolsEvent {
    bool selected = false;
    bool operator==(const ToggleAllBrokerageSymbolsEvent&) const = default;
};
struct SaveBrokerageSettingsSectionEvent {
    bool operator==(const SaveBrokerageSettingsSectionEvent&) const = default;
};
// The equity save does not depend on this having been sent: saveEquityStep checks for the trade
// settings and loads them when they are missing.
struct PrepareEquityStepEvent {
    bool operator==(const PrepareEquityStepEvent&) const = default;
};
// The state's selectedEquityExchange decides what Apply works on: when it is set, onApplyEquity
// fills the ticked symbols of that exchange; when it is none, it fills the ticked exchange rows.
struct SelectEquityExchangeEvent {
    QString exchange{};
    bool operator==(const SelectEquityExchangeEvent&) const = default;
};
// Leaving the step does not need this event, as saveEquityStep resets selectedEquityExchange
// itself when it advances.
struct CloseEquityExchangeDetailEvent {
    bool operator==(const CloseEquityExchangeDetailEvent&) const = default;
};
// Typing alone does not settle a row. If an allowed exchange has values in equityExchangeData but
// is missing from appliedEquityExchanges, saveEquityStep stops with a message naming it. A row
// with no values passes, provided the floors it takes are accepted.
struct UpdateEquityExchangeValueEvent {
    QString exchange{};
    QString field{};
    QString text{};
    bool operator==(const UpdateEquityExchangeValueEvent&) const = default;
};
struct UpdateEquitySymbolValueEvent {
    QString exchange{};
    // Symbol rows are stored per exchange and then by the key from BrkUtil::symbolKey, which need
    // not be the shown name. onApplyEquity maps the key to a name for its error text and falls
    // back to the key when the name is empty.
    QString symbol{};
    QString field{};
    QString text{};
    bool operator==(const UpdateEquitySymbolValueEvent&) const = default;
};
// Apply refuses when nothing is ticked. It builds the result in a copy, so if one of three ticked
// exchanges fails its check, no row changes and the ticks remain; on success the ticks are
// cleared.
struct ToggleEquityExchangeSelectionEvent {
    QString exchange{};
    bool selected = false;
    bool operator==(const ToggleEquityExchangeSelectionEvent&) const = default;
};
// The exchange is left out because ticked symbols belong to the exchange currently selected:
// onApplyEquity reads selectedEquitySymbols only when selectedEquityExchange is set.
struct ToggleEquitySymbolSelectionEvent {
    QString symbol{};
    bool selected = false;
    bool operator==(const ToggleEquitySymbolSelectionEvent&) const = default;
};
struct ToggleAllEquityRowsEvent {
    bool selected = false;
    // One list serves both equity tables, whose ticks the state keeps in separate sets, one for
    // exchanges and one for symbols of the selected exchange. The keys must match the table in
    // view.
    QStringList keys{};
    bool operator==(const ToggleAllEquityRowsEvent&) const = default;
};
struct ApplyEquitySettingsEvent {
    // Blank fields mean no change. If a row holds 500 intraday and 300 carry-forward and the event
    // brings " 700 " and a blank, the row becomes 700 and 300. On exchange rows, a field still
    // blank after that takes its floor where there is one; on symbol rows it stays blank. The rows
    // are then checked before anything is emitted.
    EquitySettingValues values{};
    bool operator==(const ApplyEquitySettingsEvent&) const = default;
};
struct RemoveAppliedEquityEvent {
    QString exchange{};
    // None means the event names an exchange alone; a value names one symbol under it. The state
    // keeps applied exchanges and applied symbols apart. An exchange missing from the applied set
    // is looked at again on save: refused if its row still has values, given its floors if the row
    // is empty.
    std::optional<QString> symbol{};
    bool operator==(const RemoveAppliedEquityEvent&) const = default;
};
struct PrepareBrokerFeeStepEvent {
    bool operator==(const PrepareBrokerFeeStepEvent&) const = default;
};
struct SelectBrokerFeeExchangeEvent {
    QString exchange{};
    bool operator==(const SelectBrokerFeeExchangeEvent&) const = default;
};
// A fee left out (none) keeps its text.
struct UpdateExchangeBrokerFeeValueEvent {
    QString exchange{};
    QString mode{};
    // None and an engaged empty string are different here: the first leaves the fee alone, the
    // second is a supplied text that happens to be blank. A caller changing one fee should leave
    // the other as none.
    std::optional<QString> brokerTurnoverFee{};
    std::optional<QString> brokerLotFee{};
    bool operator==(const UpdateExchangeBrokerFeeValueEvent&) const = default;
};
struct UpdateSymbolBrokerFeeValueEvent {
    QString exchange{};
    QString symbol{};
    QString mode{};
    // The same rule as for the exchange row applies: a fee not being edited should be none, not an
    // empty string.
    std::optional<QString> brokerTurnoverFee{};
    std::optional<QString> brokerLotFee{};
    bool operator==(const UpdateSymbolBrokerFeeValueEvent&) const = default;
};
struct AddBrokerFeeEvent {
    bool operator==(const AddBrokerFeeEvent&) const = default;
};
// One value for the whole fill, with the view mode sent along, so the event itself says how the
// value was meant when it was entered.
struct FillBulkBrokerFeeTableEvent {
    QString value{};
    QString viewMode{};
    bool operator==(const FillBulkBrokerFeeTableEvent&) const = default;
};
struct RemoveBrokerFeeEvent {
    QString exchange{};
    // A plain QString, unlike the optional in RemoveAppliedEquityEvent, so there is no separate
    // none: a symbol left out and an empty symbol are the same event.
    QString symbol{};
    bool operator==(const RemoveBrokerFeeEvent&) const = default;
};
struct CloseBrokerFeeSymbolListEvent {
    bool operator==(const CloseBrokerFeeSymbolListEvent&) const = default;
};
struct ToggleBrokerFeeExchangeSelectionEvent {
    QString exchange{};
    bool selected = false;
    bool operator==(const ToggleBrokerFeeExchangeSelectionEvent&) const = default;
};
struct ToggleAllBrokerFeeExchangeSelectionEvent {
    bool selected = false;
    QStringList exchanges{};
    bool operator==(const ToggleAllBrokerFeeExchangeSelectionEvent&) const = default;
};
// Carries the symbol without its exchange, as the equity and brokerage symbol ticks do, so it has
// meaning only against the exchange the state holds at that moment.
struct ToggleBrokerFeeSymbolSelectionEvent {
    QString symbol{};
    bool selected = false;
    bool operator==(const ToggleBrokerFeeSymbolSelectionEvent&) const = default;
};
struct ToggleAllBrokerFeeSymbolSelectionEvent {
    bool selected = false;
    QStringList symbols{};
    bool operator==(const ToggleAllBrokerFeeSymbolSelectionEvent&) const = default;
};
// Carries no mode, whereas UpdateBrokerageViewModeEvent sends the mode wanted. A handler must take
// the mode from elsewhere.
struct UpdateBrokerFeeViewModeEvent {
    bool operator==(const UpdateBrokerFeeViewModeEvent&) const = default;
};
struct SubmitFormEvent {
    bool operator==(const SubmitFormEvent&) const = default;
};
// A kind apart from SubmitFormEvent, so checking the draft and submitting it can be handled
// differently though neither carries data.
struct ValidateDraftForPreviewEvent {
    bool operator==(const ValidateDraftForPreviewEvent&) const = default;
};
struct ResetFormEvent {
    bool operator==(const ResetFormEvent&) const = default;
};
struct ClearUserFormErrorEvent {
    bool operator==(const ClearUserFormErrorEvent&) const = default;
};
struct ShowUserFormErrorEvent {
    // The text to show, ready-made by the sender. Left unset it is empty, which is still an event
    // of this kind and not the same as ClearUserFormErrorEvent.
    QString message{};
    bool operator==(const ShowUserFormErrorEvent&) const = default;
};
struct UpdateSpreadFileEvent {
    QString exchange{};
    // Only the path travels, not the file's contents, so the file must still be readable when
    // someone comes to open it.
    QString filePath{};
    bool operator==(const UpdateSpreadFileEvent&) const = default;
};
// Names the exchange but brings no path, so the file to import has to be known before this is
// handled. Both spread kinds stand last in the variant; their place there affects the
// alternative's index, not the routing through the macro.
struct ImportSpreadSettingsEvent {
    QString exchange{};
    bool operator==(const ImportSpreadSettingsEvent&) const = default;
};

// The kinds whose behaviour lives with the trading-settings handlers (exchange allow, exchange
// settings and trade limits, brokerage, equity, spread, broker fees), in one list so that the
// holder routes all of them the same way.
#define BRAKENVALE_USER_FORM_TRADING_EVENTS(X)                                                                         \
    X(LoadExchangeSettingOptionsEvent)                                                                                 \
    X(LoadExchangeAllowDataEvent)                                                                                      \
    X(RestoreAllowedExchangesEvent)                                                                                    \
    X(UpdateExchangeSelectionEvent)                                                                                    \
    X(ToggleAllExchangesEvent)                                                                                         \
    X(UpdateExchangeGroupEvent)                                                                                        \
    X(UpdateTradeLimitEvent)                                                                                           \
    X(ToggleAllTradeLimitsEvent)                                                                                       \
    X(UpdateExchangeSettingEvent)                                                                                      \
    X(UpdateExchangeTableSettingEvent)                                                                                 \
    X(ToggleExchangeSettingRowEvent)                                                                                   \
    X(ToggleAllExchangeSettingRowsEvent)                                                                               \
    X(ApplyDefaultExchangeSettingsEvent)                                                                               \
    X(BulkApplyExchangeTableSettingsEvent)                                                                             \
    X(UpdateBrokerageEvent)                                                                                            \
    X(ToggleBrokerageStatusEvent)                                                                                      \
    X(ToggleAllBrokerageExchangesEvent)                                                                                \
    X(UpdateBrokerageViewModeEvent)                                                                                    \
    X(PrepareBrokerageStepEvent)                                                                                       \
    X(SelectBrokerageExchangeEvent)                                                                                    \
    X(CloseBrokerageExchangeDetailEvent)                                                                               \
    X(LoadBrokerageSymbolsEvent)                                                                                       \
    X(ApplyBrokerageInputEvent)                                                                                        \
    X(ApplyBrokerageTableEvent)                                                                                        \
    X(FillBulkBrokerageTableEvent)                                                                                     \
    X(LoadBrokerageTradeDefaultsEvent)                                                                                 \
    X(LoadMoreBrokerageTradeSettingsEvent)                                                                             \
    X(UpdateExchangeBrokerageValueEvent)                                                                               \
    X(UpdateSymbolBrokerageValueEvent)                                                                                 \
    X(UpdateSymbolBrokerageEvent)                                                                                      \
    X(ToggleAllBrokerageSymbolsEvent)                                                                                  \
    X(SaveBrokerageSettingsSectionEvent)                                                                               \
    X(PrepareEquityStepEvent)                                                                                          \
    X(SelectEquityExchangeEvent)                                                                                       \
    X(CloseEquityExchangeDetailEvent)                                                                                  \
    X(UpdateEquityExchangeValueEvent)                                                                                  \
    X(UpdateEquitySymbolValueEvent)                                                                                    \
    X(ToggleEquityExchangeSelectionEvent)                                                                              \
    X(ToggleEquitySymbolSelectionEvent)                                                                                \
    X(ToggleAllEquityRowsEvent)                                                                                        \
    X(ApplyEquitySettingsEvent)                                                                                        \
    X(RemoveAppliedEquityEvent)                                                                                        \
    X(PrepareBrokerFeeStepEvent)                                                                                       \
    X(SelectBrokerFeeExchangeEvent)                                                                                    \
    X(UpdateExchangeBrokerFeeValueEvent)                                                                               \
    X(UpdateSymbolBrokerFeeValueEvent)                                                                                 \
    X(AddBrokerFeeEvent)                                                                                               \
    X(FillBulkBrokerFeeTableEvent)                                                                                     \
    X(RemoveBrokerFeeEvent)                                                                                            \
    X(CloseBrokerFeeSymbolListEvent)                                                                                   \
    X(ToggleBrokerFeeExchangeSelectionEvent)                                                                           \
    X(ToggleAllBrokerFeeExchangeSelectionEvent)                                                                        \
    X(ToggleBrokerFeeSymbolSelectionEvent)                                                                             \
    X(ToggleAllBrokerFeeSymbolSelectionEvent)                                                                          \
    X(UpdateBrokerFeeViewModeEvent)                                                                                    \
    X(UpdateSpreadFileEvent)                                                                                           \
    X(ImportSpreadSettingsEvent)

using UserFormEvent = std::variant<
    LoadExchangeSettingOptionsEvent, LoadParentConstraintsEvent, InitializeFormEvent,
    RestoreOfflineCreateUserDraftEvent, LoadFormDataEvent, LoadExchangeAllowDataEvent, RestoreAllowedExchangesEvent,
    LoadAdminTriggerDefinitionsEvent, UpdateStepEvent, NextStepEvent, PreviousStepEvent, UpdateFormFieldEvent,
    SelectCreateUserServerEvent, UpdateExchangeSelectionEvent, ToggleAllExchangesEvent, UpdateExchangeGroupEvent,
    UpdateTradeLimitEvent, ToggleAllTradeLimitsEvent, UpdateTriggerSettingEvent, SaveEditTriggerSettingsEvent,
    UpdateExchangeSettingEvent, UpdateExchangeTableSettingEvent, ToggleExchangeSettingRowEvent,
    ToggleAllExchangeSettingRowsEvent, ApplyDefaultExchangeSettingsEvent, BulkApplyExchangeTableSettingsEvent,
    UpdateBrokerageEvent, ToggleBrokerageStatusEvent, ToggleAllBrokerageExchangesEvent, UpdateBrokerageViewModeEvent,
    PrepareBrokerageStepEvent, SelectBrokerageExchangeEvent, CloseBrokerageExchangeDetailEvent,
    LoadBrokerageSymbolsEvent, ApplyBrokerageInputEvent, ApplyBrokerageTableEvent, FillBulkBrokerageTableEvent,
    LoadBrokerOptionsEvent, LoadMasterOptionsEvent, LoadBrokerageTradeDefaultsEvent,
    LoadMoreBrokerageTradeSettingsEvent, UpdateExchangeBrokerageValueEvent, UpdateSymbolBrokerageValueEvent,
    UpdateSymbolBrokerageEvent, ToggleAllBrokerageSymbolsEvent, SaveBrokerageSettingsSectionEvent,
    PrepareEquityStepEvent, SelectEquityExchangeEvent, CloseEquityExchangeDetailEvent, UpdateEquityExchangeValueEvent,
    UpdateEquitySymbolValueEvent, ToggleEquityExchangeSelectionEvent, ToggleEquitySymbolSelectionEvent,
    ToggleAllEquityRowsEvent, ApplyEquitySettingsEvent, RemoveAppliedEquityEvent, PrepareBrokerFeeStepEvent,
    SelectBrokerFeeExchangeEvent, UpdateExchangeBrokerFeeValueEvent, UpdateSymbolBrokerFeeValueEvent, AddBrokerFeeEvent,
    FillBulkBrokerFeeTableEvent, RemoveBrokerFeeEvent, CloseBrokerFeeSymbolListEvent,
    ToggleBrokerFeeExchangeSelectionEvent, ToggleAllBrokerFeeExchangeSelectionEvent,
    ToggleBrokerFeeSymbolSelectionEvent, ToggleAllBrokerFeeSymbolSelectionEvent, UpdateBrokerFeeViewModeEvent,
    SubmitFormEvent, ValidateDraftForPreviewEvent, ResetFormEvent, ClearUserFormErrorEvent, ShowUserFormErrorEvent,
    UpdateSpreadFileEvent, ImportSpreadSettingsEvent>;

} // namespace brakenvale

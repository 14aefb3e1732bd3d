#pragma once

#include "core/network/api_environment_state.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// Optional numbers of the catalogue: none when the caller has nothing to pass.
using OptionalId = std::optional<qint64>;

// Named arguments of the builders that have them, with their defaults.
struct UsersListOptions {
    QString filterByRole{};
    QString filterType{};
    int pageSize = 20;
    OptionalId profileId{};
    QString role{};
    QString status{};
};
struct HierarchyTreeOptions {
    QString search{};
    QString status{};
};
struct BrokersListOptions {
    QString masterUserId{};
};
struct ExchangeSettingsListOptions {
    int pageNumber = 1;
    int pageSize = 100;
    QString search{};
};
struct ExchangeHolidaysOptions {
    std::optional<int> month{};
    std::optional<int> year{};
};
struct AdminSymbolsOptions {
    QString expireMonth{};
    bool includeBanned = false;
    int pageSize = 100;
    QString search{};
};
struct OrdersListQuery {
    QString dateFrom{};
    QString dateTo{};
    OptionalId exchangeId{};
    QString orderType{};
    int page = 1;
    int pageSize = 20;
    OptionalId profileId{};
    QList<qint64> profileIds{};
    QString status{};
    QString symbol{};
    QString username{};
};
struct DealsListQuery {
    QString dateFrom{};
    QString dateTo{};
    OptionalId exchangeId{};
    bool ownDeals = false;
    QString orderType{};
    int page = 1;
    OptionalId profileId{};
    QString symbol{};
    QString username{};
};
struct PositionsNetSummaryOptions {
    OptionalId parentProfileId{};
    OptionalId profileId{};
    QString username{};
};
struct WalletTransactionsOptions {
    QString search{};
    QString userType{};
};
struct MarketCandlesQuery {
    QString from{};
    QString interval{};
    OptionalId limit{};
    OptionalId page{};
    OptionalId sizePerPage{};
    QString symbol{};
    QString to{};
    OptionalId before{}; // a time, as a number
};
struct MarketTicksOptions {
    std::optional<QString> interval{};
    std::optional<QString> intervalStart{};
    OptionalId limit{};
    int page = 1;
};
struct TradingExportQuery {
    QList<qint64> exchangeIds{};
    QStringList exchangeNames{};
    QString format{};
    QString from{};
    QStringList orderTypes{};
    OptionalId profileId{};
    QList<qint64> symbolIds{};
    QStringList symbols{};
    QString to{};
    QString type{};
};
struct PositionsSummaryReportOptions {
    OptionalId exchangeId{};
    QString exchangeIds{}; // ids already joined by the caller; encoded whole
    QString exchangeName{};
    OptionalId profileId{};
    QString sortBy{};
    QString symbol{};
    OptionalId top{};
};
struct ServersListOptions {
    int pageSize = 100;
    QString search{};
};
struct SurveillanceScopeOptions {
    OptionalId exchangeId{};
    OptionalId symbolId{};
};
struct SurveillanceAlertsInboxQuery {
    QString alertType{};
    OptionalId exchangeId{};
    QString fromDate{};
    int page = 1;
    int pageSize = 20;
    OptionalId symbolId{};
    QString toDate{};
};

// The endpoint catalogue: every REST URL of the client. Stateless apart from the environment it
// reads its root from on every call ({REST base of the current environment}/api/v1), so a change
// of environment takes effect with the next URL. Builders never fail and never check their
// arguments; query items are written in a fixed order under their own rules (see QueryBuilder).
// Text placed in a path is path-encoded, so no value can leave its segment.
class Api {
public:
    explicit Api(const ApiEnvironmentState& state) : m_state(state) {}

    QString root() const;

    // Authentication.
    QString refresh() const;
    QString login() const;
    QString loginMfa() const;
    QString demo() const;
    QString logout() const;
    QString changePassword() const;
    QString mfaTotpStatus() const;
    QString mfaTotpEnroll() const;
    QString mfaTotpConfirm() const;
    QString mfaTotpDisable() const;
    QString logoutSession() const;
    QString loginHistory(int page, int pageSize, OptionalId profileId) const;
    QString activeSessions(OptionalId userId) const;

    // The signed-in user's own resources.
    QString usersMeDetails() const;
    QString usersMeLock() const;
    QString userWatchlists() const;
    QString userWatchlistsList() const;
    QString userWatchlistById(qint64 watchlistId) const;
    QString userWatchlistDeleteById(qint64 watchlistId) const;
    QString userWatchlistSymbols(const QString& watchlistId) const;
    QString userWatchlistSymbolsList(const QString& watchlistId, int page) const;
    QString usersMeScriptQuantitySettings() const;
    QString usersMeScriptQuantitySettingsQuery(OptionalId exchangeId, OptionalId profileId) const;
    QString usersMeScriptQuantitySettingsForProfile(qint64 exchangeId, const QString& profileId) const;
    QString usersMeMarginSettings() const;
    QString usersMeMarginSettingsQuery(OptionalId exchangeId, OptionalId profileId) const;
    QString usersMeBrokerageSettings() const;
    QString usersMeBrokerageSettingsQuery(OptionalId exchangeId, OptionalId profileId) const;
    QString latestVersion(const QString& platform) const;
    QString notificationsList(int page) const;

    // Users, drafts, brokers and introducers.
    QString usersList(int page, OptionalId serverId, const UsersListOptions& options = {}) const;
    QString adminUsers(int page, int pageSize, OptionalId profileId, const QString& role, const QString& status) const;
    QString userList() const;
    QString usersHierarchyTree(const HierarchyTreeOptions& options = {}) const;
    QString userDetails(const QString& userId) const;
    QString userSection(const QString& userId, const QString& section) const;
    QString userRentalQuota(const QString& userId) const;
    QString userGroupSymbolSettings(const QString& userId) const;
    QString userExchangePositionLimits(const QString& userId) const;
    QString userExchangeIntradaySquareOff(const QString& userId) const;
    QString userSpreadSettingsImportCsv(const QString& userId) const;
    QString userLock(const QString& userId) const;
    QString userUnlock(const QString& userId) const;
    QString adminUserStatus(const QString& userId) const;
    QString triggerSettingDefinitions(const QString& role) const;
    QString userCreateDrafts() const;
    QString userCreateDraftSection(const QString& draftId, const QString& section) const;
    QString userCreateDraftSpreadSettingsImportCsv(const QString& draftId) const;
    QString userCreateDraftValidate(const QString& draftId) const;
    QString userCreateDraftSubmit(const QString& draftId) const;
    QString brokers() const;
    QString brokersList(int page, const QString& search, const BrokersListOptions& options = {}) const;
    QString brokerClients(qint64 brokerId, int page, OptionalId settlementPeriodId) const;
    QString rootMasterIntroducer(qint64 rootMasterId) const;
    QString rootIntroducers() const;
    QString rootIntroducersList() const;

    // Exchanges, symbols, groups and trade settings.
    QString exchangeSettingsBase() const;
    QString exchangeSettingsList(const ExchangeSettingsListOptions& options = {}) const;
    QString exchangeSettingsOpenOnly(int page) const;
    QString exchangeSettingById(const QString& exchangeId) const;
    QString exchangeSettingsBatch() const;
    QString exchangeSessionSlots(qint64 exchangeId) const;
    QString exchangeSessionSlotById(qint64 slotId) const;
    QString exchangeHolidays(qint64 exchangeId, const ExchangeHolidaysOptions& options = {}) const;
    QString exchangeHolidayById(qint64 holidayId) const;
    QString adminIndianMarketSession() const;
    QString adminIndianMarketSessionStatus() const;
    QString adminSymbolCreate() const;
    QString adminSymbols(const QString& exchangeId, int page, const AdminSymbolsOptions& options = {}) const;
    QString adminSymbol(const QString& symbolId) const;
    // One symbol's trade context for a client the caller trades for (none: the caller's own).
    QString adminSymbolTradeContext(const QString& symbolId, OptionalId profileId) const;
    QString adminSymbolBulkUpdate() const;
    QString adminSymbolImportExcel(const QString& exchange) const;
    QString adminSymbolRolloverMappings(int page) const;
    QString adminSymbolRolloverMappingsBulk() const;
    QString scriptSettingsBans(const QString& banKind, const QString& exchangeId, int page, const QString& search) const;
    QString scriptSettingsBansBulk() const;
    QString groupsOverview() const;
    // Group ids are the server's texts, each path-encoded as one segment.
    QString groupsForExchange(const QString& exchangeId, int limit) const;
    QString groupsCreateForExchange(const QString& exchangeId) const;
    QString groupsUpdateForExchange(const QString& exchangeId, const QString& groupId) const;
    QString groupsSymbolsForGroup(const QString& exchangeId, const QString& groupId, int page) const;
    QString groupsGroupSymbolUpdate(const QString& exchangeId, const QString& groupId, const QString& symbolId) const;
    QString groupsSymbolsImportCsv(const QString& exchangeId, const QString& groupId) const;
    // The same with numeric ids.
    QString groupsForExchange(qint64 exchangeId, int limit) const;
    QString groupsSymbolsForGroup(qint64 exchangeId, qint64 groupId, int page) const;
    QString groupsSymbolsImportCsv(qint64 exchangeId, qint64 groupId) const;
    QString tradeSettingsExchangesBase() const;
    QString tradeSettingsExchanges(int page, int pageSize, const QString& search) const;
    QString tradeSettingsExchangeById(qint64 exchangeId) const;
    QString tradeSettingsExchangesBulk() const;
    QString tradeSettingsExchangeSymbols(qint64 exchangeId, int page, const QString& search) const;
    QString tradeSettingsSymbolById(qint64 symbolId) const;
    QString tradeSettingsSymbolsBulk() const;

    // Orders, deals, positions, wallet, market data, binary trading and administrators' trades.
    QString orders() const;
    // What became of the request that carried this idempotency key.
    QString requestOutcome(const QString& idempotencyKey) const;
    QString ordersList(const OrdersListQuery& query) const;
    QString orderUpdate(qint64 orderId) const;
    QString orderReject(qint64 orderId) const;
    QString ordersCancelBulk() const;
    QString orderRejectionsList(const QString& dateFrom, const QString& dateTo, int page, int pageSize,
                                OptionalId profileId) const;
    QString dealsList(const DealsListQuery& query) const;
    QString dealDetail(qint64 dealId) const;
    QString positionsList(OptionalId exchangeId, int page, int pageSize, OptionalId profileId, OptionalId symbolId,
                          const QString& username) const;
    QString positionsSummary(OptionalId profileId, const QString& username) const;
    QString positionsNetSummary(OptionalId exchangeId, OptionalId symbolId,
                                const PositionsNetSummaryOptions& options = {}) const;
    QString positionsClose() const;
    QString positionsRollover() const;
    QString walletBalance() const;
    QString walletMarginSummary() const;
    QString walletMarginHistory(const QString& exchange, int page, const QString& symbol) const;
    QString walletTransactions(int page, int pageSize, OptionalId profileId,
                               const WalletTransactionsOptions& options = {}) const;
    QString walletTransferCredit() const;
    QString walletWithdrawClientCredit() const;
    QString marketCandles(const MarketCandlesQuery& query) const;
    QString marketTicks(const QString& from, const QString& symbol, const QString& to,
                        const MarketTicksOptions& options = {}) const;
    QString marketChartHistory(qint64 from, const QString& resolution, const QString& symbol, qint64 to) const;
    QString marketChartResolve(const QString& symbol) const;
    QString binaryTimeframes(int page) const;
    QString binaryTrades() const;
    QString binaryTradesList(const QString& from, int page, const QString& status, const QString& to) const;
    QString binaryPlSharesOur() const;
    QString adminBinaryTrades(const QString& from, int page, const QString& to) const;
    QString adminBinaryPriceSteer() const;
    QString adminManualTrades() const;
    QString adminTradesImport() const;
    QString adminTradingExport(const TradingExportQuery& query) const;

    // Settlement, accounting and reports.
    QString adminSettlementPeriodCurrent() const;
    QString adminSettlementPeriods() const;
    QString adminSettlementPeriodOpen() const;
    QString adminSettlementHalt() const;
    QString adminSettlementBhavcopyReadiness(qint64 exchangeId, const QString& date) const;
    QString adminSettlementRunAsync() const;
    QString adminSettlementRunStatus(qint64 runId) const;
    QString adminBhavcopySample() const;
    QString adminBhavcopyImport() const;
    QString adminBhavcopyUpdate() const;
    QString adminBhavcopyPrices(const QString& date, const QString& exchange, int page) const;
    QString accountingSettlementPayments() const;
    QString accountingSettlementPaymentsList(int page, OptionalId profileId) const;
    QString accountingSettlementPaymentById(qint64 paymentId) const;
    QString accountingSettlementSummaryRoots(int page, int pageSize, OptionalId rootMasterProfileId) const;
    QString accountingSettlementBooksRecognize() const;
    QString reportsPositionsSummary(const QString& groupBy, const PositionsSummaryReportOptions& options = {}) const;
    QString reportsWeeklyProgress(const QString& exchangeIds, const QString& from, OptionalId profileId,
                                  const QString& to) const;
    QString reportsOrderStatusSummary(const QString& exchangeIds, const QString& period, OptionalId profileId) const;
    QString reportsVolumeCurrent(OptionalId exchangeId) const;
    QString reportsWeeklyPerformanceSummary(const QString& groupBy, int page) const;
    QString reportsUsersPnl(const QString& from, int page, OptionalId profileId, const QString& to) const;
    QString reportsChildrenPnl(OptionalId profileId) const;
    QString reportsChildrenPnlSummary() const;
    QString reportsBinaryChildrenPnl() const;
    QString reportsSettlementStatement(OptionalId profileId, qint64 settlementPeriodId) const;
    QString reportsSettlementBill(const QString& format, qint64 profileId, qint64 settlementPeriodId,
                                  const QString& type) const;
    QString reportsSettlementBillSummary(int page, OptionalId profileId, qint64 settlementPeriodId) const;
    QString reportsSettlementBillComparison(int page, qint64 settlementPeriodId) const;
    QString reportsBrokerFees(qint64 brokerProfileId, qint64 clientProfileId, OptionalId settlementPeriodId) const;
    QString adminSpreadReport(qint64 exchangeId, int page, OptionalId profileId) const;
    QString adminScriptPositionTracking(OptionalId exchangeId, const QString& from, int page, OptionalId profileId,
                                        const QString& symbol, const QString& to) const;

    // Messages, rules, external settings, servers and logs.
    QString adminMessageSettings() const;
    QString adminMessageSettingsList(const QString& audienceType, const QString& messageType, int page) const;
    QString adminMessageSettingById(const QString& messageId) const;
    QString adminRulesAndRegulations() const;
    QString adminRulesAndRegulationsList(const QString& language, int page) const;
    QString adminRulesAndRegulationById(const QString& ruleId) const;
    QString externalSettingsVpnRestriction() const;
    QString externalSettingsSpotIndex() const;
    QString externalSettingsTradeLimits(const QString& exchangeId, int page) const;
    QString externalSettingsTradeLimitsBulk() const;
    QString adminInactivityPolicies() const;
    QString servers() const;
    QString serversList(const ServersListOptions& options = {}) const;
    QString serverById(const QString& serverId) const;
    QString adminActivityLogs(const QString& dateFrom, const QString& dateTo, int page, OptionalId profileId) const;
    QString adminBackofficeActivity(const QString& category, const QString& dateFrom, const QString& dateTo,
                                    const QString& fieldName, int page, const QString& subcategory) const;
    QString adminBackofficeActivityCategories() const;
    QString adminProfileActivity(const QString& category, int page, qint64 profileId) const;
    QString adminProfileActivityCategories(qint64 profileId) const;
    QString adminTradeLogs(const QString& dateFrom, const QString& dateTo, const QString& exchange,
                           OptionalId exchangeId, int page, const QString& symbol) const;

    // Surveillance and support.
    QString surveillanceSettingsSave() const;
    QString surveillanceSettingsByType(const QString& alertType, const SurveillanceScopeOptions& options = {}) const;
    QString surveillanceSettingsSampleCsv(const QString& alertType) const;
    QString surveillanceSettingsImport(const QString& alertType) const;
    QString surveillanceModuleAlerts(OptionalId exchangeId, const QString& fromDate, const QString& module, int page,
                                     OptionalId symbolId, const QString& toDate) const;
    QString surveillanceAlertsInbox(const SurveillanceAlertsInboxQuery& query) const;
    QString surveillanceAlertRead(qint64 alertId) const;
    QString surveillanceAlertsReadAll() const;
    QString surveillanceInvestigateAlert(qint64 alertId) const;
    QString supportConversations() const;
    QString supportConversationsList() const;
    QString supportConversationMessages(const QString& conversationId) const;
    QString supportConversationRead(const QString& conversationId) const;
    QString supportConversationDelivered(const QString& conversationId) const;
    QString supportMessages() const;
    QString supportMessagesBulk() const;
    QString supportMessageById(const QString& messageId) const;
    QString supportUploads() const;
    QString supportContacts(const QString& search) const;

private:
    QString at(const QString& path) const { return root() + path; }

    const ApiEnvironmentState& m_state;
};

} // namespace brakenvale

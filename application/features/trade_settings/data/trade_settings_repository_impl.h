/*
 * Declares the classes that answer the trade settings, group and exchange interfaces by calling a
 * remote data source. Reads return the source's data, with the failure text adjusted or left
 * alone; writes, creating a group aside, also tell a watcher list when they end. Trade settings
 * and groups each keep their own list, so a page that depends on both has to register with both.
 */
#pragma once

#include "core/utils/write_watchers.h"
#include "features/trade_settings/domain/exchange_settings_repository.h"
#include "features/trade_settings/domain/group_repository.h"
#include "features/trade_settings/domain/trade_settings_repository.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace brakenvale::trade_settings {

// Declarations are enough for the shared_ptr members below, because a shared_ptr takes its deleter
// when it is created. Code that creates a data source needs the full header.
class TradeSettingsRemoteDataSourceImpl;
class GroupRemoteDataSourceImpl;
class ExchangeSettingsRemoteDataSourceImpl;

// An exchange page's failure is "Server error occurred"; a symbol page's keeps its reason
// without a leading "Exception: ".
class TradeSettingsRepositoryImpl final : public TradeSettingsRepository {
public:
    // The source must not be null: the methods call through it without looking.
    explicit TradeSettingsRepositoryImpl(std::shared_ptr<TradeSettingsRemoteDataSourceImpl> remote)
        : m_remote(std::move(remote)) {}

    QCoro::Task<Result<QList<TradeSetting>>> getTradeSettings(int pageNumber, int pageSize, QString search) override;
    QCoro::Task<Result<PagedListResult<TradeSetting>>> getTradeSettingsSymbols(int exchangeId, int pageNumber,
                                                                               int pageSize, QString search) override;
    QCoro::Task<Result<TradeSettingsBulkUpdateResult>>
    updateTradeSettings(TradeSettingsUpdatePayload payload, QList<int> exchangeIds, QList<int> symbolIds) override;
    // Success means that every row was saved. After a failure some rows may be stored, and only a
    // fresh read shows which.
    QCoro::Task<Result<TradeSettingsRowsSaved>> saveSymbolOverrides(QJsonObject body, QList<int> symbolIds) override;
    QCoro::Task<Result<TradeSettingsRowsSaved>>
    saveEquityExchanges(QList<QPair<int, QJsonObject>> bodiesByExchangeId) override;
    void watchWrites(QObject* receiver, std::function<void()> written) override;

private:
    std::shared_ptr<TradeSettingsRemoteDataSourceImpl> m_remote;
    // Held by every change while it runs, so that one ending after the repository went still
    // tells the watchers left.
    std::shared_ptr<WriteWatchers> m_watchers = std::make_shared<WriteWatchers>();
};

// The fixed failure text that the interface names has one exception here: getGroups,
// getGroupSymbols, addGroup, updateGroup and updateGroupSymbol let a lost answer's message
// through, while getGroupsForExchange replaces that too.
class GroupRepositoryImpl final : public GroupRepository {
public:
    explicit GroupRepositoryImpl(std::shared_ptr<GroupRemoteDataSourceImpl> remote) : m_remote(std::move(remote)) {}

    QCoro::Task<Result<QList<Group>>> getGroupsForExchange(QString exchangeId, QString exchangeName) override;
    QCoro::Task<Result<QList<Group>>> getGroups() override;
    QCoro::Task<Result<bool>> addGroup(QString exchangeId, QString name, bool isDefault, bool isHidden) override;
    QCoro::Task<Result<QString>> updateGroup(QString exchangeId, QString groupId, QString name, bool isDefault,
                                             bool isHidden) override;
    QCoro::Task<Result<QString>> deleteGroup(QString exchangeId, QString groupId) override;
    QCoro::Task<Result<QList<GroupSymbol>>> getGroupSymbols(QString exchangeId, QString groupId) override;
    QCoro::Task<Result<QString>> updateGroupSymbol(GroupSymbol symbol) override;
    QCoro::Task<Result<QString>> importGroupSymbolsCsv(QString exchangeId, QString groupId, QString fileName,
                                                       QString filePath, QByteArray fileBytes) override;
    void watchWrites(QObject* receiver, std::function<void()> written) override;

private:
    std::shared_ptr<GroupRemoteDataSourceImpl> m_remote;
    // Held by every write while it runs, so that one ending after the repository went still
    // tells the watchers left.
    std::shared_ptr<WriteWatchers> m_watchers = std::make_shared<WriteWatchers>();
};

// Changes nothing in the source's answer, success or failure, and keeps no watchers because it
// writes nothing.
class ExchangeSettingsRepositoryImpl final : public ExchangeSettingsRepository {
public:
    explicit ExchangeSettingsRepositoryImpl(std::shared_ptr<ExchangeSettingsRemoteDataSourceImpl> remote)
        : m_remote(std::move(remote)) {}

    QCoro::Task<Result<QList<ExchangeModel>>> getExchangeSettings(int pageNumber, int pageSize,
                                                                  QString search) override;

private:
    std::shared_ptr<ExchangeSettingsRemoteDataSourceImpl> m_remote;
};

} // namespace brakenvale::trade_settings

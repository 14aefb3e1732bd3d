/*
 * Puts remote data sources behind the trade settings, group and exchange interfaces, and decides
 * which failure text the caller sees. Each coroutine copies the shared pointers it needs before
 * its first wait and touches no member afterwards, so the repository may be destroyed while a
 * request runs. Apart from addGroup, the writes also hold the watcher list and tell it once the
 * request has ended, whatever the outcome. The multi-row saves send one request at a time and tell
 * the watchers once for the whole run.
 */
#include "features/trade_settings/data/trade_settings_repository_impl.h"

#include "core/network/acting_form.h"
#include "core/utils/lost_answer_words.h"
#include "features/trade_settings/data/trade_settings_remote_data_source.h"

namespace brakenvale::trade_settings {

namespace {

Failure tradeServerError() {
    return ServerFailure(QStringLiteral("Server error occurred"));
}

// Cuts one leading prefix and leaves other texts as they are: "Exception: Exception: x" becomes
// "Exception: x", and "Failed: Exception: x" stays whole.
QString tradeWithoutExceptionPrefix(const QString& message) {
    const QLatin1String prefix("Exception: ");
    return message.startsWith(prefix) ? message.mid(prefix.size()) : message;
}

} // namespace

void TradeSettingsRepositoryImpl::watchWrites(QObject* receiver, std::function<void()> written) {
    m_watchers->watch(receiver, std::move(written));
}

QCoro::Task<Result<QList<TradeSetting>>> TradeSettingsRepositoryImpl::getTradeSettings(int pageNumber, int pageSize,
                                                                                       QString search) {
    std::shared_ptr<TradeSettingsRemoteDataSourceImpl> remote = m_remote;
    auto reading = remote->getTradeSettings(pageNumber, pageSize, std::move(search));
    Result<QList<TradeSetting>> page = co_await reading;
    if (page.isFailure())
        co_return tradeServerError();
    co_return page;
}

QCoro::Task<Result<PagedListResult<TradeSetting>>>
TradeSettingsRepositoryImpl::getTradeSettingsSymbols(int exchangeId, int pageNumber, int /*pageSize: always 100*/,
                                                     QString search) {
    std::shared_ptr<TradeSettingsRemoteDataSourceImpl> remote = m_remote;
    // The page size is not passed on, so a caller asking for 20 symbols sends the same request as
    // one asking for 100.
    auto reading = remote->getTradeSettingsSymbols(exchangeId, pageNumber, std::move(search));
    Result<PagedListResult<TradeSetting>> page = co_await reading;
    if (page.isFailure())
        co_return ServerFailure(tradeWithoutExceptionPrefix(page.failure().message()));
    co_return page;
}

QCoro::Task<Result<TradeSettingsBulkUpdateResult>>
TradeSettingsRepositoryImpl::updateTradeSettings(TradeSettingsUpdatePayload payload, QList<int> exchangeIds,
                                                 QList<int> symbolIds) {
    std::shared_ptr<TradeSettingsRemoteDataSourceImpl> remote = m_remote;
    std::shared_ptr<WriteWatchers> watchers = m_watchers;
    auto updating = remote->updateTradeSettings(std::move(payload), std::move(exchangeIds), std::move(symbolIds));
    Result<TradeSettingsBulkUpdateResult> result = co_await updating;
    // Told before the result is looked at: an update that ended in a failure may still have
    // changed rows on the server, and the watchers should read again then too.
    watchers->tell();
    if (result.isFailure())
        co_return ServerFailure(tradeWithoutExceptionPrefix(result.failure().message()));
    co_return result;
}

// Saves one symbol after the other and stops at the first failure. Rows saved by then stay saved,
// but the answer is the failure alone, without their count. With ids 4, 9 and 12 and a refusal for
// 9, 4 is stored, 12 is never sent and the watchers are told once. An empty list sends nothing,
// yet still tells the watchers and succeeds.
QCoro::Task<Result<TradeSettingsRowsSaved>> TradeSettingsRepositoryImpl::saveSymbolOverrides(QJsonObject body,
                                                                                             QList<int> symbolIds) {
    std::shared_ptr<TradeSettingsRemoteDataSourceImpl> remote = m_remote;
    std::shared_ptr<WriteWatchers> watchers = m_watchers;
    // Every save belongs to the form the press was in, those sent after a wait too.
    const ActingForm::Weak form = ActingForm::current();
    TradeSettingsRowsSaved done;
    for (int symbolId : symbolIds) {
        // The body is not moved into the call, because the next symbol needs it again.
        auto saving = ActingForm::sendFrom(form, [&] { return remote->saveSymbol(body, symbolId); });
        const Result<Unit> saved = co_await saving;
        if (saved.isFailure()) {
            // Needed on this way out as well: symbols saved earlier in the loop have already
            // changed what the watchers show.
            watchers->tell();
            co_return ServerFailure(tradeWithoutExceptionPrefix(saved.failure().message()));
        }
        ++done.saved;
        // Asked right after this row's own save and adds at most one per row, so three saved rows
        // of which one answered an earlier press add 3 to saved and 1 here.
        done.savedByEarlierPress += ActingForm::answeredEarlierPress(form) ? 1 : 0;
    }
    watchers->tell();
    co_return done;
}

// The same run as saveSymbolOverrides, stop at the first failure included, but each exchange
// brings its own body. An exchange listed twice is sent twice, in list order.
QCoro::Task<Result<TradeSettingsRowsSaved>>
TradeSettingsRepositoryImpl::saveEquityExchanges(QList<QPair<int, QJsonObject>> bodiesByExchangeId) {
    std::shared_ptr<TradeSettingsRemoteDataSourceImpl> remote = m_remote;
    std::shared_ptr<WriteWatchers> watchers = m_watchers;
    const ActingForm::Weak form = ActingForm::current();
    TradeSettingsRowsSaved done;
    // The bindings refer into the by-value parameter, which lives in the coroutine's frame, so
    // they stay valid across the wait inside the loop.
    for (const auto& [exchangeId, body] : bodiesByExchangeId) {
        auto saving = ActingForm::sendFrom(form, [&] { return remote->saveExchange(body, exchangeId); });
        const Result<Unit> saved = co_await saving;
        if (saved.isFailure()) {
            watchers->tell();
            co_return ServerFailure(tradeWithoutExceptionPrefix(saved.failure().message()));
        }
        ++done.saved;
        done.savedByEarlierPress += ActingForm::answeredEarlierPress(form) ? 1 : 0;
    }
    watchers->tell();
    co_return done;
}

QCoro::Task<Result<QList<Group>>> GroupRepositoryImpl::getGroupsForExchange(QString exchangeId, QString exchangeName) {
    std::shared_ptr<GroupRemoteDataSourceImpl> remote = m_remote;
    auto reading = remote->getGroupsForExchange(std::move(exchangeId), std::move(exchangeName), kExchangeGroupLimit);
    Result<QList<Group>> groups = co_await reading;
    if (groups.isFailure())
        co_return tradeServerError();
    co_return groups;
}

namespace {

// The reads and saves of groups say only that the server failed, or that the outcome of a save
// is not known.
template <class T>
Result<T> groupPlain(Result<T> result) {
    // A lost answer's text must survive, or a save that may have reached the server would read
    // like one that was refused. Other reasons are replaced by the fixed text.
    if (result.isFailure())
        return lost_answer::isLostAnswerMessage(result.failure().message()) ? result : Result<T>(tradeServerError());
    return result;
}

// Delete and import keep the reason, as the error it was raised with.
template <class T>
Result<T> groupWithReason(Result<T> result) {
    // The opposite of the trade settings methods above, which cut the prefix off: callers of these
    // two see it in front of the reason.
    if (result.isFailure())
        return ServerFailure(
            lost_answer::prefixedUnlessLost(QStringLiteral("Exception: "), result.failure().message()));
    return result;
}

} // namespace

QCoro::Task<Result<QList<Group>>> GroupRepositoryImpl::getGroups() {
    std::shared_ptr<GroupRemoteDataSourceImpl> remote = m_remote;
    auto reading = remote->getGroups();
    co_return groupPlain(co_await reading);
}

// Tells no watcher: the interface promises that for updates, deletions and symbols saved or
// imported, not for a new group.
QCoro::Task<Result<bool>> GroupRepositoryImpl::addGroup(QString exchangeId, QString name, bool isDefault,
                                                        bool isHidden) {
    std::shared_ptr<GroupRemoteDataSourceImpl> remote = m_remote;
    auto adding = remote->addGroup(std::move(exchangeId), std::move(name), isDefault, isHidden);
    co_return groupPlain(co_await adding);
}

QCoro::Task<Result<QString>> GroupRepositoryImpl::updateGroup(QString exchangeId, QString groupId, QString name,
                                                              bool isDefault, bool isHidden) {
    std::shared_ptr<GroupRemoteDataSourceImpl> remote = m_remote;
    std::shared_ptr<WriteWatchers> watchers = m_watchers;
    auto updating =
        remote->updateGroup(std::move(exchangeId), std::move(groupId), std::move(name), isDefault, isHidden);
    auto updated = co_await updating;
    watchers->tell();
    co_return groupPlain(std::move(updated));
}

QCoro::Task<Result<QString>> GroupRepositoryImpl::deleteGroup(QString exchangeId, QString groupId) {
    std::shared_ptr<GroupRemoteDataSourceImpl> remote = m_remote;
    std::shared_ptr<WriteWatchers> watchers = m_watchers;
    auto deleting = remote->deleteGroup(std::move(exchangeId), std::move(groupId));
    auto deleted = co_await deleting;
    watchers->tell();
    co_return groupWithReason(std::move(deleted));
}

QCoro::Task<Result<QList<GroupSymbol>>> GroupRepositoryImpl::getGroupSymbols(QString exchangeId, QString groupId) {
    std::shared_ptr<GroupRemoteDataSourceImpl> remote = m_remote;
    auto reading = remote->getGroupSymbols(std::move(exchangeId), std::move(groupId));
    co_return groupPlain(co_await reading);
}

// Handles one symbol per call, so a caller changing five of them has the watchers told five times,
// unlike the multi-row saves above.
QCoro::Task<Result<QString>> GroupRepositoryImpl::updateGroupSymbol(GroupSymbol symbol) {
    std::shared_ptr<GroupRemoteDataSourceImpl> remote = m_remote;
    std::shared_ptr<WriteWatchers> watchers = m_watchers;
    auto updating = remote->updateGroupSymbol(std::move(symbol));
    auto updated = co_await updating;
    watchers->tell();
    co_return groupPlain(std::move(updated));
}

QCoro::Task<Result<QString>> GroupRepositoryImpl::importGroupSymbolsCsv(QString exchangeId, QString groupId,
                                                                        QString fileName, QString filePath,
                                                                        QByteArray fileBytes) {
    std::shared_ptr<GroupRemoteDataSourceImpl> remote = m_remote;
    std::shared_ptr<WriteWatchers> watchers = m_watchers;
    // Path and bytes are both handed on; the choice between them is not made here.
    auto importing = remote->importGroupSymbolsCsv(std::move(exchangeId), std::move(groupId), std::move(fileName),
                                                   std::move(filePath), std::move(fileBytes));
    auto imported = co_await importing;
    watchers->tell();
    co_return groupWithReason(std::move(imported));
}

// This list is the group repository's own: a receiver registered here hears of group writes, not
// of trade settings saves.
void GroupRepositoryImpl::watchWrites(QObject* receiver, std::function<void()> written) {
    m_watchers->watch(receiver, std::move(written));
}

QCoro::Task<Result<QList<ExchangeModel>>>
ExchangeSettingsRepositoryImpl::getExchangeSettings(int pageNumber, int pageSize, QString search) {
    std::shared_ptr<ExchangeSettingsRemoteDataSourceImpl> remote = m_remote;
    auto reading = remote->getExchangeSettings(pageNumber, pageSize, std::move(search));
    // The failure goes back untouched, and GetExchangeAllowOptions returns it to its own caller as
    // it is.
    co_return co_await reading;
}

} // namespace brakenvale::trade_settings

/*
 * Reads and writes the symbol master over HTTP: requests are built from the endpoint classes,
 * awaited, and handed to reply readers that turn body and status into a Result. Lookups of a
 * single symbol go through a shared cache, which keeps finished answers and lets identical lookups
 * await one running scan. A write that succeeds clears that cache first and tells the watchers
 * afterwards. Writes work on local copies of the cache and watcher pointers once the reply is in,
 * because this object may be gone by then.
 */
#include "features/symbol_settings/data/symbol_settings_datasource_impl.h"

#include "core/network/acting_form.h"
#include "core/network/api_type.h"
#include "core/network/market_setup_endpoints.h"
#include "core/utils/cut_short_text.h"
#include "core/utils/json_readers.h"
#include "core/utils/worker_pool.h"
#include "features/symbol_settings/data/symbol_settings_endpoints.h"
#include "features/symbol_settings/data/symbol_settings_replies.h"
#include "features/symbol_settings/domain/symbol_setting_reader.h"
#include "features/symbol_settings/domain/symbol_write_bodies.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSet>
#include <QtConcurrent>

#include <chrono>
#include <cmath>

namespace brakenvale::symbol_settings {

namespace {

// An exchange that is absent or normalises to nothing becomes an empty string, which the page
// filter below takes as "no filter".
QString ssdNormalisedExchange(const std::optional<QString>& exchange) {
    return normalizeFilterValue(exchange).value_or(QString());
}

} // namespace

// A null cache is replaced by a new private one, so m_cache can be used everywhere without a
// check. The api and endpoints are kept as references and have to outlive this object.
SymbolSettingsDatasourceImpl::SymbolSettingsDatasourceImpl(ApiType& api, const Api& endpoints,
                                                           std::shared_ptr<SymbolLookupCache> cache)
    : m_api(api), m_endpoints(endpoints), m_cache(cache ? std::move(cache) : std::make_shared<SymbolLookupCache>()) {}

void SymbolSettingsDatasourceImpl::watchWrites(QObject* receiver, std::function<void()> written) {
    m_watchers->watch(receiver, std::move(written));
}

// The one request behind the listing, the whole-exchange read and the lookup. Arguments are taken
// by value because a coroutine keeps a reference parameter as a reference, which could dangle once
// it has suspended.
QCoro::Task<Result<SymbolSettingsDatasourceImpl::AdminPage>>
SymbolSettingsDatasourceImpl::fetchAdminSymbolPage(QString exchangeId, int pageNumber, int pageSize, QString search,
                                                   bool includeBanned) {
    AdminSymbolsOptions options;
    options.pageSize = pageSize;
    options.search = search.trimmed();
    options.includeBanned = includeBanned;
    auto request =
        m_api.getApi(MarketSetupEndpoints(m_endpoints).adminSymbols(exchangeId.trimmed(), pageNumber, options));
    const ApiResponse reply = co_await request;
    co_return readAdminSymbolPageReply(reply.data, reply.status());
}

// The exchange name filters the rows only after the server has cut the page, so a page can come
// back shorter than asked for: of 100 records with 30 on the wanted exchange, items holds 30 and
// itemCount is 100.
QCoro::Task<Result<PagedListResult<SymbolSetting>>>
SymbolSettingsDatasourceImpl::fetchSymbolSettingsPage(std::optional<QString> exchangeId, int pageNumber,
                                                      SymbolPageQuery query) {
    const QString id = exchangeId.value_or(QString()).trimmed();
    auto reading = fetchAdminSymbolPage(id, pageNumber, query.pageSize, query.search, query.includeBanned);
    const Result<AdminPage> page = co_await reading;
    if (page.isFailure())
        co_return page.failure();
    PagedListResult<SymbolSetting> out;
    // With an id the request itself names the exchange, so the name is left empty and the loop
    // below keeps every row.
    const QString exchange = id.isEmpty() ? ssdNormalisedExchange(query.exchange) : QString();
    for (const SymbolSetting& s : page.value().symbols)
        if (exchange.isEmpty() || s.exchangeName == exchange)
            out.items.append(s);
    // Both counts stay those of the reply, before the name filter. An empty items list therefore
    // does not mean that the list has ended; hasNextPage tells that.
    out.itemCount = page.value().pageRecordCount;
    out.totalRecordCount = page.value().totalRecordCount;
    out.pageNumber = pageNumber;
    out.pageSize = query.pageSize;
    if (page.value().hasNextPage)
        out.hasNextPage = true;
    else
        out.hasNextPage = false;
    co_return out;
}

// Walks the pages of one exchange until a short page, a page that brings nothing new, or the page
// ceiling. A failure on a later page discards what was gathered and is returned instead, so that a
// part of the list does not pass for the whole.
QCoro::Task<Result<QList<SymbolSetting>>>
SymbolSettingsDatasourceImpl::fetchAllSymbolSettingsForExchange(qint64 exchangeId, QString exchangeName) {
    QList<SymbolSetting> out;
    // An id of 0 means no exchange: the answer is an empty list and no request is sent.
    if (exchangeId == 0)
        co_return out;
    const QString name = exchangeName.trimmed();
    // Ids read on all pages so far. It drops repeated records and shows whether a page brought
    // anything new.
    QSet<qint64> seen;
    for (int pageNumber = 1; pageNumber <= kExchangePageCeiling; ++pageNumber) {
        auto reading = fetchAdminSymbolPage(QString::number(exchangeId), pageNumber, kPageSize, QString(), false);
        const Result<AdminPage> page = co_await reading;
        if (page.isFailure())
            co_return page.failure();
        int fresh = 0;
        for (const SymbolSetting& s : page.value().symbols) {
            // Only positive ids are checked for repeats. Records without one cannot be told apart,
            // so each of them is kept and counts as fresh.
            if (s.symbolId > 0 && seen.contains(s.symbolId))
                continue;
            seen.insert(s.symbolId);
            ++fresh;
            // The exchange is checked again on each record, by id or, when a name was given, by
            // name regardless of case. A record that matches neither has still counted as fresh
            // above, since it shows that the list is moving on.
            const bool matches = s.exchangeId == std::optional<qint64>(exchangeId) ||
                                 (!name.isEmpty() && s.exchangeName.trimmed().compare(name, Qt::CaseInsensitive) == 0);
            if (matches)
                out.append(s);
        }
        // A full page of records already read is a server repeating itself: the read ends there.
        if (page.value().pageRecordCount < kPageSize || fresh == 0)
            break;
        // Reached only when the last permitted page was full and still brought new records, so
        // more may follow. That ends in a failure and not in a cut list; a short page with the
        // same number leaves the loop above and succeeds.
        if (pageNumber == kExchangePageCeiling)
            co_return ServerFailure(cutShortText(u"The exchange has", seen.size(), u"symbols"));
    }
    co_return out;
}

// Tries the stored answer, then a running lookup with the same key, then a scan of its own.
// Nothing suspends between the check for a running lookup and start, so callers on one thread
// cannot both begin the same scan.
QCoro::Task<Result<std::optional<SymbolSetting>>>
SymbolSettingsDatasourceImpl::findSymbolSetting(QString exchange, std::optional<qint64> exchangeId, QString symbol,
                                                qint64 symbolId) {
    std::shared_ptr<SymbolLookupCache> cache = m_cache;
    const QString key = SymbolLookupCache::key(symbol, exchange, symbolId, exchangeId.value_or(0));
    // The outer optional says whether the key was looked up, the inner one whether a symbol was
    // found. A stored miss is thus returned here without a request.
    if (std::optional<std::optional<SymbolSetting>> held = cache->cached(key))
        co_return *held;
    if (std::shared_ptr<SymbolLookupCache::Pending> running = cache->running(key)) {
        auto waiting = SymbolLookupCache::Pending::wait(running);
        co_return co_await waiting;
    }
    // Entered before the scan begins, because the scan suspends at its first request and an
    // identical call arriving meanwhile has to find this entry.
    std::shared_ptr<SymbolLookupCache::Pending> pending = cache->start(key);
    auto scanning = findUncached(exchange, exchangeId, symbol, symbolId);
    Result<std::optional<SymbolSetting>> found = co_await scanning;
    // Runs for a failed scan as well: the callers waiting on this entry get their answer through
    // it.
    cache->finish(key, pending, found);
    co_return found;
}

// Pages through the search results for one symbol. A matching id, or a matching text on the wanted
// exchange, ends the scan at once, whichever comes first. The first text match on another exchange
// is only remembered: if page 1 has "gold" on exchange A and page 2 has it on the wanted exchange
// B, B is returned; without B the answer is A.
QCoro::Task<Result<std::optional<SymbolSetting>>>
SymbolSettingsDatasourceImpl::findUncached(QString exchange, std::optional<qint64> exchangeId, QString symbol,
                                           qint64 symbolId) {
    QString text = symbol.trimmed();
    // With a positive id, a text such as "id:42" is not sent as a search term; the scan then
    // matches by symbolId alone.
    if (symbolId > 0 && (text.isEmpty() || text.startsWith(QLatin1String("id:"))))
        text.clear();
    // Neither a text nor an id to search by: a miss, answered without a request.
    if (text.isEmpty() && symbolId <= 0)
        co_return std::optional<SymbolSetting>();
    const QString wanted = text.toLower();
    const QString wantedExchange = exchange.trimmed().toLower();
    const QString id = exchangeId ? QString::number(*exchangeId) : QString();
    std::optional<SymbolSetting> fallback;
    for (int pageNumber = 1; pageNumber <= kLookupPageCeiling; ++pageNumber) {
        auto reading = fetchAdminSymbolPage(id, pageNumber, kPageSize, text, false);
        const Result<AdminPage> page = co_await reading;
        if (page.isFailure())
            co_return page.failure();
        for (const SymbolSetting& s : page.value().symbols) {
            if (symbolId > 0 && s.symbolId == symbolId)
                co_return std::optional<SymbolSetting>(s);
            // An empty wanted text must not match here, or a record with a blank symbol would pass
            // for the one looked up by id.
            if (wanted.isEmpty() || s.symbol.trimmed().toLower() != wanted)
                continue;
            if (wantedExchange.isEmpty() || s.exchangeName.trimmed().toLower() == wantedExchange)
                co_return std::optional<SymbolSetting>(s);
            if (!fallback)
                fallback = s;
        }
        // The count includes entries the reader skipped, so a full page with an unreadable entry
        // does not end the scan early.
        if (page.value().pageRecordCount < kPageSize)
            break;
    }
    // Reached after a short page or after the last permitted one. With no fallback this is a miss,
    // not a failure.
    co_return fallback;
}

// Sends one edited symbol and returns the record from the server's reply, not the one passed in.
QCoro::Task<Result<SymbolSetting>> SymbolSettingsDatasourceImpl::updateAdminSymbol(SymbolSetting setting) {
    // Copied before the request is awaited. After the co_await only locals are used, so the reply
    // can still be handled when this object no longer exists.
    std::shared_ptr<SymbolLookupCache> cache = m_cache;
    std::shared_ptr<WriteWatchers> watchers = m_watchers;
    auto request = m_api.putApi(MarketSetupEndpoints(m_endpoints).adminSymbol(QString::number(setting.symbolId)),
                                QJsonValue(SymbolWriteBodies::symbolEdit(setting)));
    const ApiResponse reply = co_await request;
    Result<SymbolSetting> saved = readSymbolEditReply(reply.data, reply.status());
    if (saved.isOk()) {
        // Clear before tell: a watcher may look a symbol up at once, and would otherwise be given
        // the answer stored before the write.
        cache->clear();
        watchers->tell();
    }
    co_return saved;
}

QCoro::Task<Result<SymbolBulkUpdateResult>>
SymbolSettingsDatasourceImpl::bulkUpdateSymbols(QJsonArray items, std::optional<QString> exchange,
                                                std::optional<qint64> exchangeId) {
    // An empty batch gives a default result; no request goes out, and the cache and watchers are
    // left alone.
    if (items.isEmpty())
        co_return SymbolBulkUpdateResult{};
    std::shared_ptr<SymbolLookupCache> cache = m_cache;
    std::shared_ptr<WriteWatchers> watchers = m_watchers;
    auto request = m_api.putApi(MarketSetupEndpoints(m_endpoints).adminSymbolBulkUpdate(),
                                QJsonValue(SymbolWriteBodies::bulkUpdate(items, exchange, exchangeId)));
    const ApiResponse reply = co_await request;
    // The text without a full stop is the one that gets the status appended, as in "Bulk symbol
    // update failed (500)."; the last flag asks for the refused symbols to be read from the reply.
    Result<SymbolBulkUpdateResult> result = readSymbolBulkReply(reply.data, reply.status(),
                                                                {QStringLiteral("Bulk symbol update finished."),
                                                                 QStringLiteral("Bulk symbol update failed."),
                                                                 QStringLiteral("Bulk symbol update failed"), true});
    // Symbols listed in failures do not hold this back: the others in the batch may have been
    // changed, so stored lookups can be out of date.
    if (result.isOk() && result.value().success) {
        cache->clear();
        watchers->tell();
    }
    co_return result;
}

// Sends its items through bulkUpdateSymbols but judges the outcome more strictly: a refused batch,
// or a single refused symbol, becomes a failure here, where the plain call reports both inside an
// ok result.
QCoro::Task<Result<SymbolBulkUpdateResult>>
SymbolSettingsDatasourceImpl::bulkUpdateSymbolDatesOnly(SymbolBulkDates dates, qint64 exchangeId,
                                                        QList<qint64> symbolIds) {
    if (symbolIds.isEmpty())
        co_return ServerFailure(QStringLiteral("No symbols selected."));
    if (!dates.expiryDate && !dates.launchDate && !dates.closeDate && !dates.cutDate)
        co_return ServerFailure(QStringLiteral("Set at least one of expiry, launch, close, or cut date."));
    QJsonArray items;
    for (qint64 id : std::as_const(symbolIds))
        items.append(SymbolWriteBodies::datesItem(id, dates));
    auto sending = bulkUpdateSymbols(items, std::nullopt, exchangeId);
    const Result<SymbolBulkUpdateResult> result = co_await sending;
    if (result.isFailure())
        co_return result;
    const SymbolBulkUpdateResult& outcome = result.value();
    if (!outcome.success)
        co_return ServerFailure(outcome.message.isEmpty() ? QStringLiteral("Bulk date update failed.")
                                                          : outcome.message);
    // The batch was accepted but some symbols were not. Their reasons are joined into one text,
    // such as "12: locked; 15: expired". The inner call has already cleared the cache and told the
    // watchers, which stays right for the symbols that were saved.
    if (outcome.hasFailures()) {
        QStringList texts;
        for (const SymbolBulkUpdateFailure& failure : outcome.failures)
            texts.append(failure.symbolId + QStringLiteral(": ") + failure.reason);
        co_return ServerFailure(texts.join(QStringLiteral("; ")));
    }
    co_return result;
}

QCoro::Task<Result<SymbolBulkUpdateResult>>
SymbolSettingsDatasourceImpl::bulkUpdateScriptBans(std::optional<qint64> masterProfileId, QJsonArray rows) {
    if (rows.isEmpty())
        co_return SymbolBulkUpdateResult{};
    std::shared_ptr<SymbolLookupCache> cache = m_cache;
    std::shared_ptr<WriteWatchers> watchers = m_watchers;
    auto request = m_api.putApi(SymbolSettingsEndpoints(m_endpoints).scriptSettingsBansBulk(),
                                QJsonValue(SymbolWriteBodies::scriptBans(masterProfileId, rows)));
    const ApiResponse reply = co_await request;
    Result<SymbolBulkUpdateResult> result =
        readSymbolBulkReply(reply.data, reply.status(),
                            {QStringLiteral("Ban update finished."), QStringLiteral("Bulk ban update failed."),
                             QStringLiteral("Bulk ban update failed"), true});
    // A ban can change what a lookup finds, since lookups request pages with includeBanned set to
    // false. Stored answers are therefore dropped here just as after a symbol edit.
    if (result.isOk() && result.value().success) {
        cache->clear();
        watchers->tell();
    }
    co_return result;
}

QCoro::Task<Result<PagedListResult<RolloverMapping>>>
SymbolSettingsDatasourceImpl::fetchRolloverMappingsPage(int pageNumber) {
    auto request = m_api.getApi(SymbolSettingsEndpoints(m_endpoints).adminSymbolRolloverMappings(pageNumber));
    const ApiResponse reply = co_await request;
    // The reader copies page number and size into the result as given here; it does not take them
    // from the reply.
    co_return readRolloverMappingsPageReply(reply.data, reply.status(), pageNumber, kRolloverPageSize);
}

QCoro::Task<Result<SymbolBulkUpdateResult>> SymbolSettingsDatasourceImpl::bulkUpdateRolloverMappings(QJsonArray items) {
    if (items.isEmpty())
        co_return SymbolBulkUpdateResult{};
    std::shared_ptr<SymbolLookupCache> cache = m_cache;
    std::shared_ptr<WriteWatchers> watchers = m_watchers;
    auto request = m_api.putApi(SymbolSettingsEndpoints(m_endpoints).adminSymbolRolloverMappingsBulk(),
                                QJsonValue(QJsonObject{{QStringLiteral("items"), items}}));
    const ApiResponse reply = co_await request;
    // The last flag is false, so entries refused one by one are not read from this reply and
    // failures stays empty.
    Result<SymbolBulkUpdateResult> result = readSymbolBulkReply(
        reply.data, reply.status(),
        {QStringLiteral("Rollover mappings updated."), QStringLiteral("Rollover mapping update failed."),
         QStringLiteral("Rollover mapping update failed"), false});
    if (result.isOk() && result.value().success) {
        cache->clear();
        watchers->tell();
    }
    co_return result;
}

// Uploads a sheet taken from bytes when there are any, else from path. A missing path, a file that
// cannot be opened and one above the cap end in a failure before anything is sent.
QCoro::Task<Result<SymbolExcelImportResult>> SymbolSettingsDatasourceImpl::importSymbolsFromExcel(QString exchange,
                                                                                                  QByteArray bytes,
                                                                                                  QString path,
                                                                                                  QString fileName) {
    const QString tooLarge = QStringLiteral("The file is larger than 50 MB.");
    // The form the import was pressed in, taken before the file is read.
    const ActingForm::Weak pressedIn = ActingForm::current();
    ApiFormFile file;
    file.field = QStringLiteral("file");
    if (!bytes.isEmpty()) {
        // The cap itself is still accepted: 52,428,800 bytes pass, one byte more is refused.
        if (bytes.size() > kImportByteCap)
            co_return ServerFailure(tooLarge);
        file.fileName = fileName;
        file.bytes = std::move(bytes);
    } else {
        if (path.trimmed().isEmpty())
            co_return ServerFailure(QStringLiteral("No file data to upload."));
        // A file of up to 50 MB is read on a worker thread, not on the UI thread.
        auto reading = QtConcurrent::run(workerPool(), [path, tooLarge]() -> Result<std::pair<QByteArray, QString>> {
            // This part runs on the worker thread with its own copies of path and tooLarge and
            // without access to this object.
            const QFileInfo info(path);
            // Refuses a large file before reading it. A missing file has size 0, passes this test
            // and is reported by the open below.
            if (info.size() > kImportByteCap)
                return ServerFailure(tooLarge);
            QFile input(path);
            if (!input.open(QIODevice::ReadOnly))
                return ServerFailure(QStringLiteral("Could not read ") + info.fileName() + QStringLiteral("."));
            // Asks for one byte more than allowed: a file that grew since the size test, or whose
            // size was not reported, then shows as too large without being loaded whole.
            QByteArray read = input.read(kImportByteCap + 1);
            if (read.size() > kImportByteCap)
                return ServerFailure(tooLarge);
            return std::pair<QByteArray, QString>(std::move(read), info.fileName());
        });
        Result<std::pair<QByteArray, QString>> read = co_await reading;
        if (read.isFailure())
            co_return read.failure();
        file.bytes = std::move(read.value().first);
        file.fileName = read.value().second.isEmpty() ? fileName : read.value().second;
    }
    // The caller's fileName decides the content type first, while the name on disk decides the
    // upload's name: path "/tmp/x1" with fileName "list.xlsx" is sent as "x1" with the type for
    // "list.xlsx".
    file.contentType = SymbolWriteBodies::spreadsheetContentType(fileName.isEmpty() ? file.fileName : fileName);
    ApiFormData form;
    form.files.append(file);
    std::shared_ptr<SymbolLookupCache> cache = m_cache;
    std::shared_ptr<WriteWatchers> watchers = m_watchers;
    // The file read may have suspended this call, and another form can be the current one by now,
    // so the form captured at the start is passed on.
    auto request = ActingForm::sendFrom(pressedIn, [&] {
        return m_api.postMultipartApi(SymbolSettingsEndpoints(m_endpoints).adminSymbolImportExcel(exchange.trimmed()),
                                      form, std::chrono::seconds(kImportTimeoutSeconds));
    });
    const ApiResponse reply = co_await request;
    Result<SymbolExcelImportResult> imported = readSymbolImportReply(reply.data, reply.status());
    // Refused rows do not matter here, because an import that refused some may have created or
    // updated others.
    if (imported.isOk()) {
        cache->clear();
        watchers->tell();
    }
    co_return imported;
}

} // namespace brakenvale::symbol_settings

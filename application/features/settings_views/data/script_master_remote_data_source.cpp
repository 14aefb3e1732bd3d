/*
 * Reads the script master page by page into one list and exports rows to a file. A read turns the
 * exchange name into an id, asks for symbol pages one after another and leaves it to
 * readScriptMasterPage to judge each body, so the HTTP status is not looked at here. An export
 * builds a table from rows the caller already holds and hands it to the export service. Failures
 * come back as Result values, and nothing read is kept between calls.
 */
#include "features/settings_views/data/script_master_remote_data_source.h"
#include "features/settings_views/data/script_master_page_reader.h"

#include "core/export/export_table.h"
#include "core/export/table_export_service.h"
#include "core/network/api_type.h"
#include "core/network/market_setup_endpoints.h"
#include "core/utils/cut_short_text.h"

#include <QJsonArray>
#include <QJsonObject>

#include <vector>

namespace brakenvale::settings_views {

namespace {

// The ids are the ScriptMasterColumn keys, because exportRows passes each column's id to
// scriptMasterCellText to get the cell. The order here is the order of the columns in the table.
QList<ViewTableColumn> smrExportColumns() {
    auto column = [](QLatin1StringView key, const char* title, double width) {
        return ViewTableColumn{.id = QString(key), .label = QLatin1String(title), .width = width};
    };
    return {column(ScriptMasterColumn::exchange, "EXCH", 80),
            column(ScriptMasterColumn::symbol, "SYMBOL", 140),
            column(ScriptMasterColumn::expiryDate, "EXPIRY DATE", 100),
            column(ScriptMasterColumn::tradeAttribute, "TRADE ATTR.", 100),
            column(ScriptMasterColumn::allowTrade, "ALLOW TRADE", 100),
            column(ScriptMasterColumn::bannedByMaster, "BANNED BY MASTER", 120)};
}

} // namespace

// The two references are stored as they are, so both objects must outlive the repository. The
// exporter may be null, which exportRows answers with a failure.
ScriptMasterRepositoryImpl::ScriptMasterRepositoryImpl(ApiType& api, const Api& endpoints,
                                                       ExchangeSymbolFilterReads exchanges,
                                                       TableExportService* exporter, std::function<qint64()> nowMs)
    : m_api(api), m_endpoints(endpoints), m_exchanges(std::move(exchanges)), m_exporter(exporter),
      m_nowMs(std::move(nowMs)) {}

QCoro::Task<Result<QList<ScriptMaster>>>
ScriptMasterRepositoryImpl::getScriptMastersWithFilters(QString exchange, std::optional<QString> search,
                                                        std::function<bool()> stillWanted) {
    const QString name = exchange.trimmed();
    const QString query = search.value_or(QString()).trimmed();
    QString exchangeId;
    // A blank name, "all" in any case, or a missing lookup function leaves the id empty, and the
    // pages are then asked for without an exchange.
    if (!name.isEmpty() && name.compare(QLatin1String("all"), Qt::CaseInsensitive) != 0 && m_exchanges.exchangeId) {
        auto resolving = m_exchanges.exchangeId(name);
        const Result<std::optional<qint64>> id = co_await resolving;
        if (id.isFailure())
            co_return id.failure();
        if (id.value() && *id.value() > 0)
            exchangeId = QString::number(*id.value());
    }
    QList<ScriptMaster> rows;
    for (int page = 1; page <= kPageCeiling; ++page) {
        AdminSymbolsOptions options;
        options.pageSize = kPageSize;
        options.search = query;
        // The server leaves banned symbols out unless asked; the list is where bans are seen and
        // lifted, so it asks.
        options.includeBanned = true;
        auto request = m_api.getApi(MarketSetupEndpoints(m_endpoints).adminSymbols(exchangeId, page, options));
        const ApiResponse reply = co_await request;
        // A closed screen's read, or one its screen has asked again since, ends here.
        if (stillWanted && !stillWanted())
            co_return ServerFailure(QStringLiteral("Request was cancelled."));
        // The page number asked for stands in when the body gives none. If page 3 brings 40 rows
        // of 240 at 100 a page, 100 * (3 - 1) + 40 is 240, not below 240, so without a hasNextPage
        // flag this is the last page.
        const Result<ScriptMasterPageRead> read = readScriptMasterPage(reply.data, page, QDateTime::currentDateTime());
        if (read.isFailure())
            co_return read.failure();
        rows.append(read.value().rows);
        // An empty page ends the loop even when the server claims a next one, since further pages
        // would add nothing.
        if (!read.value().hasMore || read.value().rows.isEmpty())
            break;
        // Reached at the ceiling only while more rows remain. After 200 pages of up to 100 rows
        // the read fails, so a partial list is not taken for the whole.
        if (page == kPageCeiling)
            co_return ServerFailure(cutShortText(u"The list holds", rows.size(), u"symbols"));
    }
    co_return rows;
}

QCoro::Task<Result<QStringList>> ScriptMasterRepositoryImpl::getExchanges() {
    if (!m_exchanges.visibleExchanges)
        co_return QStringList();
    auto reading = m_exchanges.visibleExchanges();
    const Result<QStringList> names = co_await reading;
    co_return names;
}

QCoro::Task<Result<std::optional<QString>>> ScriptMasterRepositoryImpl::exportToExcel(QList<ScriptMaster> rows) {
    return exportRows(std::move(rows), false);
}

QCoro::Task<Result<std::optional<QString>>> ScriptMasterRepositoryImpl::exportToPdf(QList<ScriptMaster> rows) {
    return exportRows(std::move(rows), true);
}

// Has three outcomes: a failure, an empty optional when the service reports false, and a file name
// when it reports true.
QCoro::Task<Result<std::optional<QString>>> ScriptMasterRepositoryImpl::exportRows(QList<ScriptMaster> rows, bool pdf) {
    if (!m_exporter)
        co_return ServerFailure(QStringLiteral("Export is not available."));
    const std::vector<ScriptMaster> list(rows.begin(), rows.end());
    ExportTable table = ExportTable::from<ScriptMaster>(
        [](const ScriptMaster& row, const ViewTableColumn& column) { return scriptMasterCellText(row, column.id); },
        smrExportColumns(), list, QStringLiteral("Script Master"));
    // Copied into the coroutine frame, so naming the file after the await does not reach back into
    // the repository.
    const std::function<qint64()> nowMs = m_nowMs;
    auto exporting = m_exporter->exportTable(std::move(table),
                                             pdf ? TableExportService::Format::pdf : TableExportService::Format::xlsx);
    const Result<bool> saved = co_await exporting;
    if (saved.isFailure())
        co_return saved.failure();
    if (!saved.value())
        co_return std::optional<QString>();
    // The clock is read after the export has finished, so the number in the name is that moment
    // and not the start.
    co_return std::optional<QString>(QStringLiteral("script_master_") + QString::number(nowMs()) +
                                     (pdf ? QStringLiteral(".pdf") : QStringLiteral(".xlsx")));
}

} // namespace brakenvale::settings_views

// The readers of the profit and loss sources' replies, apart from their requests: they need no
// request layer, so they build alone (the fuzz targets link them without it).
#include "core/utils/worker_pool.h"
#include "features/pnl_reports/data/binary_children_pnl_remote_data_source.h"
#include "features/pnl_reports/data/pnl_report_remote_data_source.h"
#include "features/pnl_reports/data/position_summary_remote_data_source.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/json_readers.h"

#include <QJsonArray>
#include <QtConcurrent>

namespace brakenvale {

namespace {

// An empty optional means the body is an object and reading can go on; otherwise the text is the
// failure's message.
std::optional<QString> binaryPnlObjectError(const QJsonValue& body) {
    if (body.isObject())
        return std::nullopt;
    return ApiJsonHelpers::notAnObjectText(body);
}

// The reply's "data" object, or the failure the reply reads as.
Result<QJsonObject> pnlReplyData(const QJsonValue& body) {
    if (!body.isObject())
        return ServerFailure(ApiJsonHelpers::notAnObjectText(body));
    const QJsonObject root = body.toObject();
    // The comparison is strict: a missing "success", the number 1 or the text "true" all differ
    // from the boolean true and end in the failure below.
    if (root.value(QLatin1String("success")) == QJsonValue(true)) {
        const QJsonValue data = root.value(QLatin1String("data"));
        if (!data.isObject())
            return ServerFailure(QStringLiteral("Profit and loss report response is missing payload."));
        return data.toObject();
    }
    // The server's own message wins; the fixed text serves just when apiMessage finds none.
    return ServerFailure(
        ApiJsonHelpers::apiMessage(root).value_or(QStringLiteral("Failed to fetch profit and loss report.")));
}

// The name is used in two ways: in lower case inside "Failed to fetch symbol wise report." and as
// it stands at the start of "Symbol wise report response is missing payload."
QString summaryGroupName(PositionSummaryGroup group) {
    return group == PositionSummaryGroup::symbol ? QStringLiteral("Symbol wise") : QStringLiteral("Exchange wise");
}

} // namespace

Result<BinaryChildrenPnlResult> BinaryChildrenPnlRemoteDataSource::readChildrenReply(const QJsonValue& body) {
    if (const std::optional<QString> error = binaryPnlObjectError(body))
        return ServerFailure(*error);
    const QJsonObject root = body.toObject();
    if (root.value(QLatin1String("success")) == QJsonValue(true)) {
        const QJsonValue data = root.value(QLatin1String("data"));
        // A successful reply without a "data" object is still a failure, so a broken payload is
        // not shown as an empty report.
        if (!data.isObject())
            return ServerFailure(QStringLiteral("Binary profit and loss report response is missing payload."));
        return BinaryChildrenPnlResult::fromApi(data.toObject());
    }
    return ServerFailure(
        ApiJsonHelpers::apiMessage(root).value_or(QStringLiteral("Failed to fetch binary profit and loss report.")));
}

Result<BinaryOurPlShare> BinaryChildrenPnlRemoteDataSource::readOurShareReply(const QJsonValue& body) {
    if (const std::optional<QString> error = binaryPnlObjectError(body))
        return ServerFailure(*error);
    const QJsonObject root = body.toObject();
    // Unlike the children report, the whole root is handed over and "data" is not checked here;
    // what a missing share means is up to fromApiRoot.
    if (root.value(QLatin1String("success")) == QJsonValue(true))
        return BinaryOurPlShare::fromApiRoot(root);
    return ServerFailure(
        ApiJsonHelpers::apiMessage(root).value_or(QStringLiteral("Failed to fetch our binary P/L share.")));
}

Result<ProfitAndLossReportResult> ProfitAndLossReportRemoteDataSource::readReply(const QJsonValue& body) {
    const Result<QJsonObject> data = pnlReplyData(body);
    if (data.isFailure())
        return data.failure();
    return ProfitAndLossReportResult::fromApi(data.value());
}

// Splits the reading in two: the head with its first rows is ready on return, and the records
// future delivers the full list, first rows included. A caller therefore replaces its rows with
// the future's result and does not append it.
Result<ProfitAndLossReportParts> ProfitAndLossReportRemoteDataSource::readReplyInParts(QJsonValue body,
                                                                                       qsizetype firstRows) {
    Result<QJsonObject> data = pnlReplyData(body);
    // Drops this function's handle on the whole reply; from here on just the extracted payload is
    // needed.
    body = QJsonValue();
    if (data.isFailure())
        return data.failure();
    ProfitAndLossReportParts parts;
    parts.head = ProfitAndLossReportResult::headFromApi(data.value(), firstRows);
    const QJsonValue records = data.value().value(QLatin1String("records"));
    // A missing or non-array "records" becomes an empty array, which reads as a report without
    // rows, not as a failure.
    const QJsonArray entries = records.toArray();
    qsizetype read = 0; // the entries the first rows came from
    // Counts objects but advances past other entries too. With firstRows 2 and entries object,
    // null, object, object, it stops with 2 rows and read at 3. The worker resumes at read, so
    // headFromApi must skip and stop the same way, or rows would be doubled or lost.
    for (qsizetype i = 0; i < entries.size() && parts.rowsInReply < firstRows; ++i, ++read)
        if (entries.at(i).isObject())
            ++parts.rowsInReply;
    // Goes on counting without mapping, so rowsInReply is the full total at once; in the example
    // above it becomes 3.
    for (qsizetype i = read; i < entries.size(); ++i)
        if (entries.at(i).isObject())
            ++parts.rowsInReply;
    // No entries are left for a worker, which also covers an empty list (0 >= 0), so the future is
    // finished from the start.
    if (read >= entries.size()) {
        parts.records = QtFuture::makeReadyFuture(parts.head.records);
        return parts;
    }
    // The first rows are copied into the task, so parts.head keeps its own list. The lambda is
    // mutable because it moves from that copy and clears its captured entries.
    parts.records = QtConcurrent::run(workerPool(), [first = parts.head.records, entries = entries, read]() mutable {
        QList<ProfitAndLossReport> all = std::move(first);
        all.append(ProfitAndLossReportResult::recordsFromApi(entries, read, entries.size()));
        entries = QJsonArray(); // the reply's tree goes here, off the UI thread
        return all;
    });
    return parts;
}

Result<PositionSummaryPLResult> PositionSummaryRemoteDataSource::readReply(PositionSummaryGroup group,
                                                                           const QJsonValue& body) {
    const QString name = summaryGroupName(group);
    if (!body.isObject())
        return ServerFailure(ApiJsonHelpers::notAnObjectText(body));
    const QJsonObject root = body.toObject();
    if (root.value(QLatin1String("success")) != QJsonValue(true))
        return ServerFailure(ApiJsonHelpers::apiMessage(root).value_or(
            QStringLiteral("Failed to fetch %1 report.").arg(name.toLower())));
    const QJsonValue data = root.value(QLatin1String("data"));
    if (!data.isObject())
        return ServerFailure(QStringLiteral("%1 report response is missing payload.").arg(name));
    const QJsonObject payload = data.toObject();
    PositionSummaryPLResult out;
    out.summary = SymbolWisePLSummary::fromApi(payload.value(QLatin1String("summary")));
    const QJsonValue records = payload.value(QLatin1String("records"));
    // Both groups share one row type, but their entries are mapped by different functions, so the
    // group passed in must be the one the request was made for.
    out.rows =
        jsonObjectList(records, group == PositionSummaryGroup::symbol ? &PositionSummaryPLRow::symbolWiseFromApi
                                                                      : &PositionSummaryPLRow::exchangeWiseFromApi);
    return out;
}

Result<QList<SymbolWisePositionReport>> SymbolWisePositionRemoteDataSource::readReply(const QJsonValue& body) {
    if (!body.isObject())
        return ServerFailure(ApiJsonHelpers::notAnObjectText(body));
    const QJsonObject root = body.toObject();
    if (root.value(QLatin1String("success")) != QJsonValue(true))
        return ServerFailure(
            ApiJsonHelpers::apiMessage(root).value_or(QStringLiteral("Failed to fetch symbol wise position report.")));
    const QJsonValue data = root.value(QLatin1String("data"));
    // A successful reply whose "data" is not an object is no failure of its own here; a null value
    // goes to jsonObjectList in place of the records.
    return jsonObjectList(data.isObject() ? data.toObject().value(QLatin1String("records")) : QJsonValue(),
                          &SymbolWisePositionReport::fromNetSummaryJson);
}

} // namespace brakenvale

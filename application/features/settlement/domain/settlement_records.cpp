#include "features/settlement/domain/settlement_records.h"

#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"

#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>

namespace brakenvale {

namespace {

// A field of the wrong type; caught at each reader's boundary and turned into a failure.
struct SettlementFieldError {
    QString message;
};

[[noreturn]] void settlementFieldFail(QLatin1String key, const char* wanted) {
    throw SettlementFieldError{
        QStringLiteral("Unreadable settlement reply: \"%1\" is not %2.").arg(key, QLatin1String(wanted))};
}

qint64 settlementInteger(const QJsonObject& json, QLatin1String key) {
    const QJsonValue value = json.value(key);
    if (value.isNull() || value.isUndefined())
        return 0;
    if (!value.isDouble())
        settlementFieldFail(key, "a number");
    const std::optional<qint64> whole = checkedWholeNumber(value.toDouble());
    if (!whole)
        settlementFieldFail(key, "a whole number in range");
    return *whole;
}

std::optional<qint64> settlementOptionalInteger(const QJsonObject& json, QLatin1String key) {
    const QJsonValue value = json.value(key);
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    return settlementInteger(json, key);
}

bool settlementFlag(const QJsonObject& json, QLatin1String key) {
    return json.value(key) == QJsonValue(true);
}

QList<qint64> settlementIntegerList(const QJsonObject& json, QLatin1String key) {
    const QJsonValue value = json.value(key);
    QList<qint64> out;
    if (!value.isArray())
        return out;
    for (const QJsonValue& element : value.toArray()) {
        if (element.isNull())
            continue;
        if (!element.isDouble())
            settlementFieldFail(key, "a list of numbers");
        const std::optional<qint64> whole = checkedWholeNumber(element.toDouble());
        if (!whole)
            settlementFieldFail(key, "a list of whole numbers in range");
        out.append(*whole);
    }
    return out;
}

template <class Read>
auto settlementGuarded(Read read) -> Result<decltype(read())> {
    try {
        return read();
    } catch (const SettlementFieldError& error) {
        return ServerFailure(error.message);
    }
}

QString settlementStatusKey(const QString& status) {
    return status.trimmed().toUpper();
}

SettlementPeriod readPeriodFields(const QJsonObject& json) {
    return {settlementInteger(json, QLatin1String("settlement_period_id")),
            stringIdFromJson(json.value(QLatin1String("period_start"))),
            stringIdFromJson(json.value(QLatin1String("period_end"))),
            stringIdFromJson(json.value(QLatin1String("status"))),
            settlementIntegerList(json, QLatin1String("halted_exchange_ids"))};
}

SettlementMissingSymbol readMissingSymbolFields(const QJsonObject& json) {
    return {settlementInteger(json, QLatin1String("exchange_id")), settlementInteger(json, QLatin1String("symbol_id")),
            stringIdFromJson(json.value(QLatin1String("symbol"))),
            stringIdFromJson(json.value(QLatin1String("reason")))};
}

QList<SettlementMissingSymbol> readMissingSymbolList(const QJsonValue& value) {
    return jsonObjectList(value, readMissingSymbolFields);
}

SettlementRunResult readRunResultFields(const QJsonObject& json) {
    SettlementRunResult out;
    out.settlementPeriodId = settlementInteger(json, QLatin1String("settlement_period_id"));
    out.newSettlementPeriodId = settlementOptionalInteger(json, QLatin1String("new_settlement_period_id"));
    out.newPeriodStatus = stringIdFromJson(json.value(QLatin1String("new_period_status")));
    out.nextPeriodStart = stringIdFromJson(json.value(QLatin1String("next_period_start")));
    out.nextPeriodOpenAt = stringIdFromJson(json.value(QLatin1String("next_period_open_at")));
    out.billsIssued = settlementInteger(json, QLatin1String("bills_issued"));
    out.dryRun = settlementFlag(json, QLatin1String("dry_run"));
    out.gateReady = settlementFlag(json, QLatin1String("gate_ready"));
    out.haltedExchangeIds = settlementIntegerList(json, QLatin1String("halted_exchange_ids"));
    out.restingCancelled = settlementInteger(json, QLatin1String("resting_cancelled"));
    out.restingCancelFailed = settlementInteger(json, QLatin1String("resting_cancel_failed"));
    return out;
}

SettlementRestoredExchange readRestoredFields(const QJsonObject& json) {
    return {settlementInteger(json, QLatin1String("exchange_id")), settlementInteger(json, QLatin1String("halt_id")),
            stringIdFromJson(json.value(QLatin1String("restored_status")))};
}

} // namespace

Result<SettlementPeriod> SettlementPeriod::fromJson(const QJsonObject& json) {
    return settlementGuarded([&] { return readPeriodFields(json); });
}

bool SettlementPeriod::isOpen() const {
    return settlementStatusKey(status) == QLatin1String("OPEN");
}
bool SettlementPeriod::isClosed() const {
    return settlementStatusKey(status) == QLatin1String("CLOSED");
}
bool SettlementPeriod::isScheduled() const {
    return settlementStatusKey(status) == QLatin1String("SCHEDULED");
}

QList<SettlementPeriod> closedPeriodsNewestFirst(const QList<SettlementPeriod>& periods) {
    QList<SettlementPeriod> closed;
    for (const SettlementPeriod& period : periods)
        if (period.isClosed())
            closed.append(period);
    std::stable_sort(closed.begin(), closed.end(), [](const SettlementPeriod& a, const SettlementPeriod& b) {
        return a.settlementPeriodId > b.settlementPeriodId;
    });
    return closed;
}

std::optional<qint64> periodIdWithLabel(const QList<SettlementPeriod>& periods, const QString& label,
                                        QString (SettlementPeriod::*labelOf)() const) {
    for (const SettlementPeriod& period : periods)
        if ((period.*labelOf)() == label)
            return period.settlementPeriodId;
    return std::nullopt;
}

SettlementPeriodChoices settlementPeriodChoices(const QList<SettlementPeriod>& periods,
                                                const std::optional<SettlementPeriod>& selected,
                                                QString (SettlementPeriod::*labelOf)() const) {
    SettlementPeriodChoices choices;
    choices.labels.reserve(periods.size());
    for (const SettlementPeriod& period : periods)
        choices.labels.append((period.*labelOf)());
    if (selected)
        choices.selected = ((*selected).*labelOf)();
    return choices;
}

std::optional<qint64> firstPeriodId(const QList<SettlementPeriod>& periods) {
    if (periods.isEmpty())
        return std::nullopt;
    return periods.first().settlementPeriodId;
}

std::optional<SettlementPeriod> periodWithId(const QList<SettlementPeriod>& periods, std::optional<qint64> id) {
    if (!id)
        return std::nullopt;
    for (const SettlementPeriod& period : periods)
        if (period.settlementPeriodId == *id)
            return period;
    return std::nullopt;
}

QString SettlementPeriod::dateRangeLabel() const {
    return periodStart + QStringLiteral(" \u2192 ") + periodEnd;
}

QString SettlementPeriod::displayLabel() const {
    return dateRangeLabel() + QStringLiteral("  (") + status + QLatin1Char(')');
}

Result<QList<SettlementPeriod>> readSettlementPeriodList(const QJsonValue& data) {
    return settlementGuarded([&] {
        if (data.isArray())
            return jsonObjectList(data, readPeriodFields);
        if (!data.isObject())
            return QList<SettlementPeriod>();
        const QJsonObject object = data.toObject();
        QJsonValue list = object.value(QLatin1String("records"));
        if (list.isNull() || list.isUndefined())
            list = object.value(QLatin1String("items"));
        if (list.isNull() || list.isUndefined())
            list = object.value(QLatin1String("periods"));
        return jsonObjectList(list, readPeriodFields);
    });
}

Result<SettlementHaltResult> SettlementHaltResult::fromJson(const QJsonObject& json) {
    return settlementGuarded([&] {
        return SettlementHaltResult{settlementInteger(json, QLatin1String("settlement_period_id")),
                                    settlementIntegerList(json, QLatin1String("closed_exchange_ids")),
                                    settlementIntegerList(json, QLatin1String("halted_exchange_ids")),
                                    settlementInteger(json, QLatin1String("resting_cancelled")),
                                    settlementInteger(json, QLatin1String("resting_cancel_failed"))};
    });
}

Result<SettlementMissingSymbol> SettlementMissingSymbol::fromJson(const QJsonObject& json) {
    return settlementGuarded([&] { return readMissingSymbolFields(json); });
}

Result<SettlementBhavcopyReadiness> SettlementBhavcopyReadiness::fromJson(const QJsonObject& json) {
    return settlementGuarded([&] {
        return SettlementBhavcopyReadiness{settlementInteger(json, QLatin1String("exchange_id")),
                                           settlementInteger(json, QLatin1String("settlement_period_id")),
                                           stringIdFromJson(json.value(QLatin1String("settlement_period_start"))),
                                           settlementFlag(json, QLatin1String("ready")),
                                           settlementInteger(json, QLatin1String("symbol_count")),
                                           readMissingSymbolList(json.value(QLatin1String("missing_symbols")))};
    });
}

SettlementAsyncRunStatus settlementRunStatusFromApi(const QString& text) {
    const QString key = settlementStatusKey(text);
    if (key == QLatin1String("QUEUED"))
        return SettlementAsyncRunStatus::queued;
    if (key == QLatin1String("RUNNING"))
        return SettlementAsyncRunStatus::running;
    if (key == QLatin1String("COMPLETED"))
        return SettlementAsyncRunStatus::completed;
    if (key == QLatin1String("FAILED"))
        return SettlementAsyncRunStatus::failed;
    return SettlementAsyncRunStatus::unknown;
}

QString settlementRunStatusText(SettlementAsyncRunStatus status) {
    switch (status) {
    case SettlementAsyncRunStatus::queued:
        return QStringLiteral("QUEUED");
    case SettlementAsyncRunStatus::running:
        return QStringLiteral("RUNNING");
    case SettlementAsyncRunStatus::completed:
        return QStringLiteral("COMPLETED");
    case SettlementAsyncRunStatus::failed:
        return QStringLiteral("FAILED");
    case SettlementAsyncRunStatus::unknown:
        break;
    }
    return QStringLiteral("UNKNOWN");
}

bool isTerminalSettlementRunStatus(SettlementAsyncRunStatus status) {
    return status == SettlementAsyncRunStatus::completed || status == SettlementAsyncRunStatus::failed;
}

Result<SettlementRunResult> SettlementRunResult::fromJson(const QJsonObject& json) {
    return settlementGuarded([&] { return readRunResultFields(json); });
}

Result<SettlementAsyncRun> SettlementAsyncRun::fromJson(const QJsonObject& data, const QString& message) {
    return settlementGuarded([&] {
        SettlementAsyncRun out;
        out.runId = settlementInteger(data, QLatin1String("run_id"));
        out.settlementPeriodId = settlementInteger(data, QLatin1String("settlement_period_id"));
        const QJsonValue status = data.value(QLatin1String("status"));
        out.status = settlementRunStatusFromApi(stringIdFromJson(status));
        out.durationMs = settlementInteger(data, QLatin1String("duration_ms"));
        out.createdAt = stringIdFromJson(data.value(QLatin1String("created_at")));
        out.startedAt = stringIdFromJson(data.value(QLatin1String("started_at")));
        out.heartbeatAt = stringIdFromJson(data.value(QLatin1String("heartbeat_at")));
        out.completedAt = stringIdFromJson(data.value(QLatin1String("completed_at")));
        out.message = message;
        const QJsonValue resultValue = data.value(QLatin1String("result"));
        const QJsonObject result = resultValue.isObject() ? resultValue.toObject() : QJsonObject();
        const QJsonValue errorMessage = data.value(QLatin1String("error_message"));
        out.errorMessage = (errorMessage.isNull() || errorMessage.isUndefined())
                               ? stringIdFromJson(result.value(QLatin1String("message")))
                               : stringIdFromJson(errorMessage);
        out.missingSymbols = readMissingSymbolList(result.value(QLatin1String("missing_symbols")));
        if (result.contains(QLatin1String("settlement_period_id")) || result.contains(QLatin1String("bills_issued")) ||
            result.contains(QLatin1String("new_settlement_period_id")))
            out.result = readRunResultFields(result);
        return out;
    });
}

Result<SettlementRestoredExchange> SettlementRestoredExchange::fromJson(const QJsonObject& json) {
    return settlementGuarded([&] { return readRestoredFields(json); });
}

Result<SettlementPeriodOpenResult> SettlementPeriodOpenResult::fromJson(const QJsonObject& json) {
    return settlementGuarded([&] {
        SettlementPeriodOpenResult out;
        out.settlementPeriodId = settlementInteger(json, QLatin1String("settlement_period_id"));
        out.status = stringIdFromJson(json.value(QLatin1String("status")));
        out.periodStart = stringIdFromJson(json.value(QLatin1String("period_start")));
        out.periodEnd = stringIdFromJson(json.value(QLatin1String("period_end")));
        out.carryExecuted = settlementInteger(json, QLatin1String("carry_executed"));
        out.carryFailed = settlementInteger(json, QLatin1String("carry_failed"));
        out.liftedExchangeIds = settlementIntegerList(json, QLatin1String("lifted_exchange_ids"));
        out.restoredExchanges = jsonObjectList(json.value(QLatin1String("restored_exchanges")), readRestoredFields);
        return out;
    });
}

QJsonObject SettlementExchangeCloseDate::toJson() const {
    QJsonObject out;
    out.insert(QLatin1String("exchange_id"), exchangeId);
    out.insert(QLatin1String("trade_date"), tradeDate);
    return out;
}

} // namespace brakenvale

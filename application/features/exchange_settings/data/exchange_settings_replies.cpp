/*
 * Turns a reply's status and JSON body into an ApiParser that is a success, a failure with an
 * optional message, or an exception naming a wrong shape. Several readers share
 * exchangeCommonReply(), which checks status, shape and "success" in that order and then hands the
 * body to a lambda that builds the value. The exchange list, the batch save, the symbol deletion,
 * the default symbols and the watchlist update have rules of their own and check these steps
 * themselves. Nothing here sends a request or keeps state between calls, so a result depends on
 * the arguments alone.
 */
#include "features/exchange_settings/data/exchange_settings_replies.h"

#include "core/utils/json_readers.h"
#include "core/utils/lost_answer_words.h"
#include "features/exchange_settings/data/exchange_settings_logging.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace brakenvale::exchange_settings::exchange_settings_replies {

namespace {

QString exchangeNotAnObject() {
    return QStringLiteral("Unexpected response: the body is not a JSON object.");
}

// The reply's "message", trimmed, when it is not empty; else the request layer's account of a
// lost answer under "error"; none otherwise.
std::optional<QString> exchangeReplyMessage(const QJsonValue& body) {
    // A body that is a list, a plain text or missing has no message to offer, so callers can pass
    // in a reply before they have checked its shape.
    if (!body.isObject())
        return std::nullopt;
    const QString text = stringFromJsonLoose(body.toObject().value(QLatin1String("message"))).trimmed();
    if (!text.isEmpty())
        return text;
    const QString error = stringFromJsonLoose(body.toObject().value(QLatin1String("error"))).trimmed();
    // An "error" text is shown only when it is recognised as a lost answer. Any other "error" is
    // dropped, and the caller's own fallback text is used instead.
    return lost_answer::isLostAnswerMessage(error) ? std::optional<QString>(error) : std::nullopt;
}

QString exchangeUserMessage(const QJsonObject& body, const QString& fallback) {
    return exchangeReplyMessage(body).value_or(fallback);
}

// For example, the prefix "Failed to create exchange" with status 409 gives "Failed to create
// exchange (409)."
QString exchangeStatusText(const QString& prefix, int status) {
    return prefix + QStringLiteral(" (") + QString::number(status) + QStringLiteral(").");
}

// The value callable runs only once the status is accepted, the body is an object and "success"
// reads as true. It is called before this function returns, so the lambdas below may capture their
// caller's arguments by reference.
template <class T, class Value>
ApiParser<T> exchangeCommonReply(int status, const QJsonValue& reply, const ExchangeReplyRule& rule, Value value) {
    // The status is judged before the shape, so an error page that is not JSON ends as a failure
    // with its status, not as an exception about the body.
    if (!rule.accepted.contains(status)) {
        if (auto message = exchangeReplyMessage(reply))
            return exchangeFailed<T>(message);
        // An empty prefix means the operation has no text for a bad status: the failure then
        // carries no message, and the caller of the reader has to supply one.
        if (rule.statusPrefix.isEmpty())
            return exchangeFailed<T>(std::nullopt);
        return exchangeFailed<T>(exchangeStatusText(rule.statusPrefix, status));
    }
    if (!reply.isObject())
        return exchangeRaised<T>(exchangeNotAnObject());
    const QJsonObject body = reply.toObject();
    // The loose reading applies here; readDefaultSymbols() and readWatchlistBulkUpdate() insist on
    // a JSON boolean instead.
    if (!looseBool(body.value(QLatin1String("success"))))
        return exchangeFailed<T>(exchangeUserMessage(body, rule.falseFallback));
    return value(body);
}

// "data" as a list of objects that are not deleted.
QList<QJsonObject> exchangeLiveElements(const QJsonObject& body) {
    QList<QJsonObject> out;
    const QJsonValue data = body.value(QLatin1String("data"));
    if (!data.isArray())
        return out;
    for (const QJsonValue& element : data.toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        QJsonValue deleted = object.value(QLatin1String("is_deleted"));
        // "isDeleted" is consulted only when "is_deleted" is missing or null. An element with
        // "is_deleted": false is therefore kept even if "isDeleted" is true.
        if (deleted.isUndefined() || deleted.isNull())
            deleted = object.value(QLatin1String("isDeleted"));
        if (!looseBool(deleted))
            out.append(object);
    }
    return out;
}

// The symbols' total: a whole number (a number cut toward zero, or a text holding an integer)
// from 0 to below 2e9; none for anything else, a negative count included.
std::optional<int> exchangeSymbolTotal(const QJsonObject& data) {
    QJsonValue total = data.value(QLatin1String("totalRecordCount"));
    if (total.isUndefined() || total.isNull())
        total = data.value(QLatin1String("total_record_count"));
    const std::optional<qint64> whole = lenientWholeNumberFromJson(total);
    // The upper bound keeps the cast below within a 32-bit int, whose largest value is 2147483647.
    // So 1999999999 is accepted, while 2000000000 gives none.
    if (!whole || *whole < 0 || *whole >= 2'000'000'000)
        return std::nullopt;
    return int(*whole);
}

} // namespace

// Unlike the readers built on the common rule, this one reports a body that is not an object as a
// failure with a text for the user, not as an exception. A status other than 200 without a usable
// message gives a failure with no message at all.
ApiParser<ExchangeSettingsListResponse> readExchangeList(int status, const QJsonValue& reply) {
    using P = ApiParser<ExchangeSettingsListResponse>;
    if (status != 200)
        return exchangeFailed<ExchangeSettingsListResponse>(exchangeReplyMessage(reply));
    if (!reply.isObject())
        return exchangeFailed<ExchangeSettingsListResponse>(
            QStringLiteral("Failed to load exchange settings. Please try again."));
    const QJsonObject body = reply.toObject();
    std::optional<ExchangeSettingsListResponse> list = ExchangeSettingsListResponse::fromJson(body);
    // A page that cannot be parsed is logged, yet the server's own message still wins over the
    // fixed text when the body has one.
    if (!list) {
        qCWarning(lcExchangeSettings, "getExchangeSettings parse error");
        return exchangeFailed<ExchangeSettingsListResponse>(exchangeUserMessage(
            body, QStringLiteral("Failed to load exchange settings. The server returned an unexpected response.")));
    }
    if (!list->success)
        return exchangeFailed<ExchangeSettingsListResponse>(
            exchangeUserMessage(body, QStringLiteral("Failed to load exchange settings.")));
    // Only the records of this page are sorted. Sequence decides first and the lowercased name
    // breaks ties, so (2, "beta"), (1, "Zeta"), (2, "Alpha") becomes Zeta, Alpha, beta. Records
    // equal in both keep the server's order because the sort is stable.
    std::stable_sort(list->data.records.begin(), list->data.records.end(),
                     [](const ExchangeSettingApiRecord& a, const ExchangeSettingApiRecord& b) {
                         if (a.sequence != b.sequence)
                             return a.sequence < b.sequence;
                         return a.name.toLower() < b.name.toLower();
                     });
    P result = exchangeOk(*list);
    return result;
}

// The value is the text to show: the server's message when it has one, so an accepted reply
// without a message still yields doneText.
ApiParser<QString> readConfirmation(int status, const QJsonValue& body, const ExchangeReplyRule& rule,
                                    const QString& doneText) {
    return exchangeCommonReply<QString>(
        status, body, rule, [&doneText](const QJsonObject& b) { return exchangeOk(exchangeUserMessage(b, doneText)); });
}

ApiParser<ExchangeSettingApiRecord> readExchangeUpdate(int status, const QJsonValue& body,
                                                       const ExchangeReplyRule& rule) {
    // The common rule has already seen "success" as true here, so a record that cannot be read is
    // a wrong shape and is raised, not reported as a refusal by the server.
    return exchangeCommonReply<ExchangeSettingApiRecord>(status, body, rule, [](const QJsonObject& b) {
        const auto update = ExchangeSettingUpdateResponse::fromJson(b);
        return update ? exchangeOk(update->data)
                      : exchangeRaised<ExchangeSettingApiRecord>(QStringLiteral("The reply carries no exchange."));
    });
}

// The common rule is not used because it would turn a false "success" into a failure and lose the
// batch's data. A success from this reader means only that the reply could be read.
ApiParser<ExchangeSettingsBatchUpdateResponse> readBatchUpdate(int status, const QJsonValue& reply) {
    using R = ExchangeSettingsBatchUpdateResponse;
    if (status != 200)
        return exchangeFailed<R>(exchangeReplyMessage(reply));
    if (!reply.isObject())
        return exchangeRaised<R>(exchangeNotAnObject());
    // The caller reads "success": the reply is the value whatever it says.
    const auto batch = R::fromJson(reply.toObject());
    if (!batch)
        return exchangeRaised<R>(QStringLiteral("The batch reply's data is not an object."));
    return exchangeOk(*batch);
}

ApiParser<QList<ExchangeSessionSlot>> readSessionSlots(int status, const QJsonValue& body) {
    // The empty status prefix means that a status other than 200 without a server message fails
    // with no message.
    return exchangeCommonReply<QList<ExchangeSessionSlot>>(
        status, body, {{200}, QStringLiteral("Failed to load session slots."), QString()}, [](const QJsonObject& b) {
            QList<ExchangeSessionSlot> slots;
            for (const QJsonObject& element : exchangeLiveElements(b))
                slots.append(ExchangeSessionSlot::fromJson(element));
            // Slots that share a sequence keep the order in which the server listed them.
            std::stable_sort(
                slots.begin(), slots.end(),
                [](const ExchangeSessionSlot& a, const ExchangeSessionSlot& c) { return a.sequence < c.sequence; });
            return exchangeOk(slots);
        });
}

ApiParser<QList<ExchangeHoliday>> readHolidays(int status, const QJsonValue& body, const QString& exchangeName) {
    return exchangeCommonReply<QList<ExchangeHoliday>>(
        status, body, {{200}, QStringLiteral("Failed to load holidays."), QString()},
        [&exchangeName](const QJsonObject& b) {
            QList<ExchangeHoliday> holidays;
            // The exchange's name is handed to each holiday by the caller. The order of the reply
            // is kept, with no sort as there is for the slots.
            for (const QJsonObject& element : exchangeLiveElements(b))
                holidays.append(ExchangeHoliday::fromJson(element, exchangeName));
            return exchangeOk(holidays);
        });
}

ApiParser<ExchangeSessionSlot> readSessionSlot(int status, const QJsonValue& body, const ExchangeReplyRule& rule,
                                               const QString& invalidText) {
    return exchangeCommonReply<ExchangeSessionSlot>(status, body, rule, [&invalidText](const QJsonObject& b) {
        const QJsonValue data = b.value(QLatin1String("data"));
        // By this point the server has confirmed the write, so a missing slot is a failure with
        // the caller's invalidText, which can say that the write itself went through.
        return data.isObject() ? exchangeOk(ExchangeSessionSlot::fromJson(data.toObject()))
                               : exchangeFailed<ExchangeSessionSlot>(invalidText);
    });
}

ApiParser<QString> readSymbolDeletion(int status, const QJsonValue& reply) {
    if (status != 200 && status != 204)
        return exchangeFailed<QString>(exchangeReplyMessage(reply).value_or(
            exchangeStatusText(QStringLiteral("Failed to delete symbol"), status)));
    // This test must come before the object check: a 204 carries no body, and would otherwise be
    // raised as a wrong shape although the symbol is gone.
    if (reply.isUndefined() || reply.isNull() || (reply.isString() && reply.toString().trimmed().isEmpty()))
        return exchangeOk(QStringLiteral("Symbol deleted."));
    if (!reply.isObject())
        return exchangeRaised<QString>(exchangeNotAnObject());
    const QJsonObject body = reply.toObject();
    const QJsonValue success = body.value(QLatin1String("success"));
    // A missing "success" counts as deleted, because the status has already confirmed it. Only a
    // value that is present and does not read as true makes this a failure.
    if (!success.isUndefined() && !looseBool(success))
        return exchangeFailed<QString>(exchangeUserMessage(body, QStringLiteral("Failed to delete symbol.")));
    return exchangeOk(exchangeUserMessage(body, QStringLiteral("Symbol deleted.")));
}

ApiParser<PagedListResult<DefaultSymbol>> readDefaultSymbols(int status, const QJsonValue& reply,
                                                             const QString& exchange, int pageNumber, int pageSize) {
    using Page = PagedListResult<DefaultSymbol>;
    if (status != 200)
        return exchangeFailed<Page>(exchangeReplyMessage(reply));
    if (!reply.isObject())
        return exchangeRaised<Page>(exchangeNotAnObject());
    const QJsonObject body = reply.toObject();
    const QJsonValue success = body.value(QLatin1String("success"));
    // Only the JSON boolean true passes: a text "true" or a number 1 is a failure here.
    if (!success.isBool() || !success.toBool())
        return exchangeFailed<Page>(exchangeUserMessage(body, QStringLiteral("Failed to load default symbols")));
    Page page;
    page.pageNumber = pageNumber;
    page.pageSize = pageSize;
    const QJsonValue data = body.value(QLatin1String("data"));
    const QJsonValue records = data.isObject() ? data.toObject().value(QLatin1String("records")) : QJsonValue();
    // Without a list of records the result is an empty page that succeeds, and its number goes
    // back to 1 whatever page was asked for.
    if (!records.isArray()) {
        page.pageNumber = 1;
        return exchangeOk(page);
    }
    const QJsonArray list = records.toArray();
    // The count covers the whole list, including elements that are skipped below because they are
    // not objects. Five records with one null give an itemCount of 5 and four items.
    page.itemCount = int(list.size());
    page.totalRecordCount = exchangeSymbolTotal(data.toObject());
    for (const QJsonValue& element : list)
        if (element.isObject())
            page.items.append(DefaultSymbol::fromAdminRecord(element.toObject(), exchange));
    return exchangeOk(page);
}

// Works in three steps: settle the status and "success", collect the server's failures and rows by
// symbol id, then walk the sent items to build one row for each symbol not refused. The sent items
// decide which symbols appear and in what order; a returned row for a symbol that was not sent is
// ignored.
ApiParser<DefaultSymbolWatchlistBulkUpdateResult>
readWatchlistBulkUpdate(int status, const QJsonValue& reply, const QString& exchange,
                        const QList<DefaultSymbolBulkUpdateItem>& items) {
    using R = DefaultSymbolWatchlistBulkUpdateResult;
    const QJsonObject body = reply.isObject() ? reply.toObject() : QJsonObject();
    // Only a 2xx status raises a wrong shape. With an error status the body counts as empty, so a
    // 502 with a plain text body fails as "Failed to update watchlist (502)."
    if (!reply.isObject() && status >= 200 && status < 300)
        return exchangeRaised<R>(exchangeNotAnObject());
    const QString message = exchangeReplyMessage(body).value_or(QString());
    if (status < 200 || status > 299)
        return exchangeFailed<R>(
            message.isEmpty() ? exchangeStatusText(QStringLiteral("Failed to update watchlist"), status) : message);
    const QJsonValue success = body.value(QLatin1String("success"));
    if (!success.isBool() || !success.toBool())
        return exchangeFailed<R>(message.isEmpty() ? QStringLiteral("Update was not successful.") : message);

    QSet<qint64> failed;
    QStringList failureLines;
    QHash<qint64, DefaultSymbol> rows;
    const QJsonValue data = body.value(QLatin1String("data"));
    if (data.isObject()) {
        const QJsonValue failures = data.toObject().value(QLatin1String("failures"));
        // toArray() gives an empty list when "failures" is missing or is not a list, so no
        // separate check is needed; the same holds for "rows".
        for (const QJsonValue& failure : failures.toArray()) {
            if (!failure.isObject())
                continue;
            const QJsonObject f = failure.toObject();
            const QJsonValue idValue = f.value(QLatin1String("symbol_id"));
            const QString id = idValue.isUndefined() || idValue.isNull() ? QString() : stringFromJsonLoose(idValue);
            const QJsonValue reasonValue = f.value(QLatin1String("reason"));
            const QString reason = reasonValue.isUndefined() || reasonValue.isNull()
                                       ? QStringLiteral("Failed to update watchlist.")
                                       : stringFromJsonLoose(reasonValue).trimmed();
            bool numeric = false;
            // The id may come as a number or as text. One that does not parse, such as "abc",
            // still gets a failure line but cannot exclude any sent symbol. An entry without an id
            // is left out of both, and so is not counted.
            const qint64 parsed = id.trimmed().toLongLong(&numeric);
            if (numeric)
                failed.insert(parsed);
            if (!id.isEmpty())
                failureLines.append(QStringLiteral("Symbol ") + id + QStringLiteral(": ") + reason);
        }
        for (const QJsonValue& row : data.toObject().value(QLatin1String("rows")).toArray()) {
            if (!row.isObject())
                continue;
            const DefaultSymbol symbol = DefaultSymbol::fromAdminRecord(row.toObject(), exchange);
            // A symbol that comes back twice keeps its later row.
            rows.insert(symbol.symbolId, symbol);
        }
    }
    QHash<qint64, DefaultSymbolBulkUpdateItem> lastItem;
    QList<qint64> order;
    for (const DefaultSymbolBulkUpdateItem& item : items) {
        // The first mention fixes a symbol's place and the last one its values. Items for 7, 9, 7
        // give the order 7, 9, with 7 taking the flag and sequence of the third item.
        if (!lastItem.contains(item.symbolId))
            order.append(item.symbolId);
        lastItem.insert(item.symbolId, item);
    }
    R result;
    for (qint64 id : order) {
        if (failed.contains(id))
            continue;
        DefaultSymbol row = rows.value(id);
        // The server may leave out a row for a symbol it did not refuse. A row with just the id,
        // the exchange and the sent values stands in for it.
        if (!rows.contains(id)) {
            row.symbolId = id;
            row.exchange = exchange;
        }
        // The sent flag and sequence replace those in the server's row, so the result shows what
        // was asked for even if the returned row holds other values.
        row.showInWatchlist = lastItem.value(id).showInWatchlist;
        row.sequence = lastItem.value(id).sequence;
        result.symbols.append(row);
    }
    // When no symbol is left and there are reasons, the whole update is a failure that lists one
    // reason per line. If at least one symbol is left it stays a success, and the refusals are
    // only counted in the message.
    if (result.symbols.isEmpty() && !failureLines.isEmpty())
        return exchangeFailed<R>(failureLines.join(QLatin1Char('\n')));
    // A server text that reads as plain success must not hide the symbols it refused.
    if (!message.isEmpty() && !failureLines.isEmpty())
        result.message = QStringLiteral("%1 (%2 failed)").arg(message).arg(failureLines.size());
    else if (!message.isEmpty())
        result.message = message;
    else if (!failureLines.isEmpty())
        result.message =
            QStringLiteral("Updated %1 symbol(s). %2 failed.").arg(result.symbols.size()).arg(failureLines.size());
    else
        result.message = QStringLiteral("Watchlist setting updated.");
    return exchangeOk(result);
}

} // namespace brakenvale::exchange_settings::exchange_settings_replies

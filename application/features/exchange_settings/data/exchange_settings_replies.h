#pragma once

#include "core/errors/api_parser.h"
#include "core/utils/paged_list_result.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale::exchange_settings::exchange_settings_replies {

// The exchange administration's replies, read from a reply's status and body apart from the
// requests that fetch them. A failure carries the server's message or the operation's text; a
// body of the wrong shape is raised with what was wrong (never read as an empty success).

template <class T>
ApiParser<T> exchangeOk(T value) {
    ApiParser<T> parser;
    parser.data = std::move(value);
    parser.statusType = ApiResponseType::success;
    return parser;
}

template <class T>
ApiParser<T> exchangeFailed(std::optional<QString> message) {
    ApiParser<T> parser;
    parser.message = std::move(message);
    parser.statusType = ApiResponseType::failure;
    return parser;
}

template <class T>
ApiParser<T> exchangeRaised(QString error) {
    ApiParser<T> parser;
    parser.exception = std::move(error);
    parser.statusType = ApiResponseType::exception;
    return parser;
}

// The common reply rule: a status of `accepted` reads the body as an object whose "success" is
// true (else the reply's message, else `falseFallback`); another status fails with the reply's
// message, else "<statusPrefix> (<status>)." (none when `statusPrefix` is empty).
struct ExchangeReplyRule {
    QList<int> accepted{};
    QString falseFallback{};
    QString statusPrefix{};
};

// The exchanges' page, its records by sequence then name (any case).
ApiParser<ExchangeSettingsListResponse> readExchangeList(int status, const QJsonValue& body);
// A reply that only confirms: its message, else `doneText`.
ApiParser<QString> readConfirmation(int status, const QJsonValue& body, const ExchangeReplyRule& rule,
                                    const QString& doneText);
// The exchange an edit gives back.
ApiParser<ExchangeSettingApiRecord> readExchangeUpdate(int status, const QJsonValue& body,
                                                       const ExchangeReplyRule& rule);
// The batch edit's reply, whatever its "success" says (the caller reads it).
ApiParser<ExchangeSettingsBatchUpdateResponse> readBatchUpdate(int status, const QJsonValue& body);
// The live session slots, by sequence; the live holidays of `exchangeName`.
ApiParser<QList<ExchangeSessionSlot>> readSessionSlots(int status, const QJsonValue& body);
ApiParser<QList<ExchangeHoliday>> readHolidays(int status, const QJsonValue& body, const QString& exchangeName);
// The slot a create or an update gives back in "data"; `invalidText` when "data" is no object.
ApiParser<ExchangeSessionSlot> readSessionSlot(int status, const QJsonValue& body, const ExchangeReplyRule& rule,
                                               const QString& invalidText);
// A symbol's deletion: 200 or 204, an empty body included.
ApiParser<QString> readSymbolDeletion(int status, const QJsonValue& body);
// One page of an exchange's default symbols (`pageSize` a page).
ApiParser<PagedListResult<DefaultSymbol>> readDefaultSymbols(int status, const QJsonValue& body,
                                                             const QString& exchange, int pageNumber, int pageSize);
// The watchlist flags set on `items` (the last item of a symbol wins): the rows the server gives
// back, else the items as sent, less the symbols it names as failed, with a message that counts them.
ApiParser<DefaultSymbolWatchlistBulkUpdateResult>
readWatchlistBulkUpdate(int status, const QJsonValue& body, const QString& exchange,
                        const QList<DefaultSymbolBulkUpdateItem>& items);

} // namespace brakenvale::exchange_settings::exchange_settings_replies

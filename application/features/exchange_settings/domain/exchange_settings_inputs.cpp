/*
 * Turns entered schedules, session slots and new symbols into request bodies, and checks them
 * beforehand. Existing data comes in through fromApi or fromSlot, is edited as plain fields, is
 * checked by validate and leaves through toApiJson. The validators stop at the first broken rule,
 * return its message and change nothing. The body builders do not check again, so validate has to
 * pass first. Both sides trim and upper-case the status alike, so the value sent is the one that
 * was checked.
 */
#include "features/exchange_settings/domain/exchange_settings_inputs.h"

#include "core/utils/input_formatters.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"

#include <QRegularExpression>
#include <QUrl>

#include <initializer_list>
#include <utility>

namespace brakenvale::exchange_settings {

namespace {

// The message for the first of `times` (each with what it is the time of) that is no 24-hour
// time, none when all are. The en dash (U+2013) is part of the server's documented wording.
std::optional<QString> exchangeBadTime(std::initializer_list<std::pair<const QString*, const char*>> times) {
    // The pairs point at the caller's own fields, so those must stay alive for the call; their
    // order decides which message is shown when several times are wrong.
    for (const auto& [time, what] : times)
        if (!TimeColonInputFormatter::isValid24HourTime(*time))
            return QStringLiteral("Enter a valid %1 time (HH:mm, 00:00\u201323:59).").arg(QLatin1String(what));
    return std::nullopt;
}

// The fallback replaces just a text that normalises to nothing. Any other text is kept, even if it
// is no valid time, so that validate can report it.
QString exchangeTimeOr(const QString& text, const char* fallback) {
    const QString normalized = normalizeApiTime(text);
    return normalized.isEmpty() ? QString::fromLatin1(fallback) : normalized;
}

bool exchangeIsHttpUrl(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

} // namespace

QString exchangeTimeForApi(const QString& text) {
    if (!TimeColonInputFormatter::isValid24HourTime(text))
        return normalizeApiTime(text);
    QString digits;
    for (const QChar c : text)
        if (c.isDigit())
            digits.append(c);
    // Relies on the check above for exactly four digits: "0915" and "09:15" both collect to
    // "0915", which splits into "09" and "15".
    return digits.left(2) + QLatin1Char(':') + digits.mid(2);
}

// Prepares a stored schedule for editing. Values are normalised but not checked, so the result can
// still fail validate.
ExchangeMarketScheduleInput ExchangeMarketScheduleInput::fromApi(const QString& openDays, const QString& openTime,
                                                                 const QString& closeTime,
                                                                 const QString& tradeStartTime, const QString& status,
                                                                 bool isActive, bool isCrypto, bool isBinaryTrade,
                                                                 bool isOption, const QString& marketKind) {
    ExchangeMarketScheduleInput input;
    input.openDayCodes = parseOpenDayCodes(openDays);
    input.openTime = exchangeTimeOr(openTime, "09:15");
    input.closeTime = exchangeTimeOr(closeTime, "15:30");
    input.tradeStartTime = exchangeTimeOr(tradeStartTime, "00:00");
    // Only a blank status gets the default. An unknown one such as "HALTED" is kept in upper case,
    // and validate refuses it later.
    const QString upper = status.trimmed().toUpper();
    input.status = upper.isEmpty() ? QStringLiteral("OPEN") : upper;
    input.isActive = isActive;
    input.isCrypto = isCrypto;
    input.isBinaryTrade = isBinaryTrade;
    input.isOption = isOption;
    // Any kind other than EQUITY, blank included, becomes FUTURES, so an unknown kind is not
    // preserved when the schedule is saved again.
    input.marketKind =
        marketKind.trimmed().toUpper() == u"EQUITY" ? QStringLiteral("EQUITY") : QStringLiteral("FUTURES");
    return input;
}

std::optional<QString> ExchangeMarketScheduleInput::validate() const {
    if (openDayCodes.isEmpty())
        return QStringLiteral("Select at least one open day.");
    // Each time is checked by itself and open is not compared with close, so a session running
    // over midnight, such as 18:00 to 02:00, passes.
    if (auto bad = exchangeBadTime({{&openTime, "open"}, {&closeTime, "close"}, {&tradeStartTime, "trade start"}}))
        return bad;
    const QString upper = status.trimmed().toUpper();
    if (upper != u"OPEN" && upper != u"CLOSED")
        return QStringLiteral("Select a valid market status.");
    return std::nullopt;
}

// The days go out as one comma-joined text in the order chosen, such as "MON,TUE". The market kind
// is sent as it stands, unlike the status, so code that sets it directly must use the exact
// spelling.
QJsonObject ExchangeMarketScheduleInput::baseScheduleApiJson() const {
    return QJsonObject{{QStringLiteral("open_days"), openDayCodes.join(QLatin1Char(','))},
                       {QStringLiteral("open_time"), exchangeTimeForApi(openTime)},
                       {QStringLiteral("close_time"), exchangeTimeForApi(closeTime)},
                       {QStringLiteral("trade_start_time"), exchangeTimeForApi(tradeStartTime)},
                       {QStringLiteral("status"), status.trimmed().toUpper()},
                       {QStringLiteral("is_crypto"), isCrypto},
                       {QStringLiteral("is_binary_trade"), isBinaryTrade},
                       {QStringLiteral("is_option"), isOption},
                       {QStringLiteral("market_kind"), marketKind}};
}

// Extends the base body, so a field added there reaches this request as well as creation and
// update.
QJsonObject ExchangeMarketScheduleInput::toApiJson() const {
    QJsonObject body = baseScheduleApiJson();
    body.insert(QStringLiteral("is_active"), isActive);
    return body;
}

// The new slot has no open days yet, so validate refuses it until one is chosen.
ExchangeSessionSlotInput ExchangeSessionSlotInput::empty(int sequence) {
    ExchangeSessionSlotInput input;
    input.sequence = sequence;
    return input;
}

// Unlike fromApi, no default takes the place of a blank time. The slot's id and exchange id are
// not carried over, so the caller has to keep the id for the update request.
ExchangeSessionSlotInput ExchangeSessionSlotInput::fromSlot(const ExchangeSessionSlot& slot) {
    ExchangeSessionSlotInput input;
    input.openDayCodes = parseOpenDayCodes(slot.openDays);
    input.startTime = normalizeApiTime(slot.startTime);
    input.endTime = normalizeApiTime(slot.endTime);
    input.tradeStartTime = normalizeApiTime(slot.tradeStartTime);
    input.remark = slot.remark;
    input.sequence = slot.sequence;
    input.isActive = slot.isActive;
    return input;
}

std::optional<QString> ExchangeSessionSlotInput::validate() const {
    if (openDayCodes.isEmpty())
        return QStringLiteral("Select at least one open day for the slot.");
    if (auto bad = exchangeBadTime({{&startTime, "start"}, {&endTime, "end"}, {&tradeStartTime, "trade start"}}))
        return bad;
    // Both ends are allowed. A stored slot with sequence 0 comes through fromSlot unchanged and is
    // refused here until it is renumbered.
    if (sequence < 1 || sequence > 100)
        return QStringLiteral("Sequence must be a number from 1 to 100.");
    return std::nullopt;
}

QJsonObject ExchangeSessionSlotInput::toApiJson() const {
    return QJsonObject{{QStringLiteral("open_days"), openDayCodes.join(QLatin1Char(','))},
                       {QStringLiteral("start_time"), exchangeTimeForApi(startTime)},
                       {QStringLiteral("end_time"), exchangeTimeForApi(endTime)},
                       {QStringLiteral("trade_start_time"), exchangeTimeForApi(tradeStartTime)},
                       {QStringLiteral("remark"), remark.trimmed()},
                       {QStringLiteral("sequence"), sequence},
                       {QStringLiteral("is_active"), isActive}};
}

// Rules run in a fixed order, and the first one broken gives the message. Texts are trimmed for
// the checks just as toApiJson trims them, so surrounding spaces do no harm.
std::optional<QString> AdminSymbolCreateInput::validate() const {
    // Static, so the pattern is built once, on the first call. The anchors make the whole code
    // match, not just a part of it: "AB C" fails on its space.
    static const QRegularExpression symbolPattern(QStringLiteral("^[A-Za-z0-9._-]+$"));
    const QString code = symbol.trimmed();
    if (exchangeId < 1)
        return QStringLiteral("Select an exchange.");
    if (code.isEmpty())
        return QStringLiteral("Enter a symbol.");
    if (!symbolPattern.match(code).hasMatch())
        return QStringLiteral("Symbol can contain letters, numbers, dot, underscore, and hyphen only.");
    if (title.trimmed().isEmpty())
        return QStringLiteral("Enter a title.");
    if (lotSize < 1)
        return QStringLiteral("Lot size must be greater than 0.");
    if (segment.trimmed().isEmpty())
        return QStringLiteral("Select a segment.");
    const QString upper = status.trimmed().toUpper();
    if (upper != u"OPEN" && upper != u"CLOSED")
        return QStringLiteral("Select a status.");
    const QString image = imageUrl.trimmed();
    // The image is optional: a blank one passes here, and toApiJson then leaves its key out
    // instead of sending an empty text.
    if (!image.isEmpty() && !exchangeIsHttpUrl(image))
        return QStringLiteral("Image URL must start with http:// or https://.");
    return std::nullopt;
}

QJsonObject AdminSymbolCreateInput::toApiJson() const {
    QJsonObject body{
        {QStringLiteral("exchange_id"), exchangeId},    {QStringLiteral("symbol"), symbol.trimmed()},
        {QStringLiteral("title"), title.trimmed()},     {QStringLiteral("description"), description.trimmed()},
        {QStringLiteral("lot_size"), lotSize},          {QStringLiteral("show_in_watchlist"), showInWatchlist},
        {QStringLiteral("segment"), segment.trimmed()}, {QStringLiteral("status"), status.trimmed().toUpper()},
        {QStringLiteral("allow_trade"), allowTrade}};
    const QString image = imageUrl.trimmed();
    if (!image.isEmpty())
        body.insert(QStringLiteral("image_url"), image);
    return body;
}

} // namespace brakenvale::exchange_settings

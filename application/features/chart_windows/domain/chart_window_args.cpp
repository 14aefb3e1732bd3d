/*
 * Carries a window's launch arguments as one JSON object: encode writes the record out and
 * tryParse rebuilds it, both walking the same two key tables. The parsed record then names the
 * window, seeds the new engine's session store and tells whether the window still belongs to the
 * current login. hasSessionSnapshot is the gate for the last two: until it passes, no token is
 * stored and none is compared. Seeding is a coroutine that clears the old login before it writes
 * the new one, so its steps must keep their order.
 */
#include "features/chart_windows/domain/chart_window_args.h"
#include "features/chart_windows/domain/chart_window_session_keys.h"

#include "core/network/api_environment.h"
#include "core/network/api_environment_state.h"
#include "core/network/token_refresh_service.h"
#include "core/storage/hive_storage.h"
#include "core/utils/json_readers.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace brakenvale {
namespace {

namespace Keys = chart_window_keys;

// Any JSON value in its text form, as the arguments read keys leniently.
QString textOf(const QJsonValue& value) {
    return value.isNull() ? QStringLiteral("null") : stringIdFromJson(value);
}

// An absent key and a blank text both come out as none, but a JSON null does not: textOf turns it
// into the text "null", which is kept. usableToken therefore has to reject that word.
std::optional<QString> optionalText(const QJsonObject& object, const QString& key) {
    if (!object.contains(key))
        return std::nullopt;
    const QString text = textOf(object.value(key)).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// The writing side's counterpart of optionalText: a field set to blanks in code is left out of the
// encoded text instead of travelling as an empty value.
std::optional<QString> trimmedOrNone(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// Trims first, so " null " and a run of blanks are refused just like an absent token.
bool usableToken(const std::optional<QString>& token) {
    if (!token)
        return false;
    const QString trimmed = token->trimmed();
    return !trimmed.isEmpty() && trimmed != QLatin1String("null");
}

// The optional keys in the order `encode` writes them, "isLoggedIn" apart.
struct TextKey {
    const char* name;
    // A pointer to member, so one loop can read or assign the field on whichever record it is
    // given. It must name an optional text, which is why symbol, kind and the flag are handled
    // apart.
    std::optional<QString> ChartWindowArgs::*field;
};
// Both tryParse and encode loop over this table and the next; an optional text missing from them
// would be neither read nor written. The order matters for writing only, as parsing looks keys up
// by name.
constexpr TextKey kTextKeysBeforeFlag[] = {
    {"title", &ChartWindowArgs::title},
    {"exchange", &ChartWindowArgs::exchange},
    {"authToken", &ChartWindowArgs::authToken},
    {"refreshToken", &ChartWindowArgs::refreshToken},
    {"tokenExpiresAt", &ChartWindowArgs::tokenExpiresAt},
    {"refreshTokenExpiresAt", &ChartWindowArgs::refreshTokenExpiresAt},
};
constexpr TextKey kTextKeysAfterFlag[] = {
    {"userData", &ChartWindowArgs::userData},
    {"serverId", &ChartWindowArgs::serverId},
    {"userId", &ChartWindowArgs::userId},
    {"userName", &ChartWindowArgs::userName},
    {"profileId", &ChartWindowArgs::profileId},
    {"apiEnvironment", &ChartWindowArgs::apiEnvironment},
    {"sessionStamp", &ChartWindowArgs::sessionStamp},
};

// One JSON value as text: the array of one element without its brackets.
QString jsonText(const QJsonValue& value) {
    // A document's root is an array or an object here, so the value is wrapped and the library
    // does the quoting and escaping. The text BTC becomes ["BTC"], and dropping the first and last
    // byte leaves "BTC" with its quotes.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// The keys in the written order (a QJsonObject would sort them).
QString encodeOrdered(const QList<std::pair<QString, QJsonValue>>& entries) {
    QStringList parts;
    for (const auto& [key, value] : entries)
        parts.append(jsonText(key) + QLatin1Char(':') + jsonText(value));
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The old login's tokens, expiry times and flag. If they stayed, a window launched without a
// refresh token would keep the previous one beside its new access token.
constexpr QLatin1StringView kClearedBeforeSeeding[] = {Keys::authToken, Keys::refreshToken, Keys::tokenExpiresAt,
                                                       Keys::refreshTokenExpiresAt, Keys::isLoggedIn};

// The optional session values of the arguments under their keys, in the order they are written.
QList<std::pair<QString, QString>> optionalSessionValues(const ChartWindowArgs& args) {
    // User name and profile ID are not listed, since seedSessionInto writes them itself: the name
    // may first have to be read out of the user data.
    QList<std::pair<QString, QString>> values;
    const std::pair<QString, std::optional<QString>> all[] = {
        {Keys::refreshToken, args.refreshToken},
        {Keys::tokenExpiresAt, args.tokenExpiresAt},
        {Keys::refreshTokenExpiresAt, args.refreshTokenExpiresAt},
        {Keys::userData, args.userData},
        {Keys::serverId, args.serverId},
        {Keys::userId, args.userId},
    };
    for (const auto& [key, value] : all) {
        if (value)
            values.append({key, *value});
    }
    return values;
}

// A binary symbol's title for the window: a trailing dot with one or two letters goes (the binary
// workspace shows its symbols the same way).
QString chartWindowBinaryTitle(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return trimmed;
    const qsizetype dot = trimmed.lastIndexOf(QLatin1Char('.'));
    // A dot at the start or the end marks no suffix, so ".a" and "EURUSD." stay whole. In
    // "EURUSD.ab" the dot is at 6 and the suffix is "ab", which gives "EURUSD".
    if (dot <= 0 || dot == trimmed.size() - 1)
        return trimmed;
    const QString suffix = trimmed.mid(dot + 1);
    if (suffix.size() > 2)
        return trimmed;
    // ASCII letters only: "EURUSD.1" keeps its ending here, as "EURUSD.pro" does by its length
    // above.
    for (QChar c : suffix) {
        if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))))
            return trimmed;
    }
    return trimmed.left(dot);
}

} // namespace

QString normalizedChartSymbol(const QString& symbol) {
    // Static, so the pattern is compiled once. It also takes out inner blanks, which trimming
    // leaves: " eur usd " gives "EURUSD".
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return symbol.trimmed().toUpper().remove(blanks);
}

// Refuses blank text, broken JSON, a root that is not an object, an unlisted businessId and a
// missing or blank symbol. The other keys are optional and fall back to none or to the chart kind.
std::optional<ChartWindowArgs> ChartWindowArgs::tryParse(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    // A missing businessId counts as a chart, but one that is present must equal a listed kind
    // exactly; a JSON null is read as "null" and refused.
    const QString businessId = object.contains(QStringLiteral("businessId"))
                                   ? textOf(object.value(QStringLiteral("businessId")))
                                   : QString::fromLatin1(kChart);
    if (std::none_of(std::begin(kKinds), std::end(kKinds),
                     [&](const char* kind) { return businessId == QLatin1String(kind); }))
        return std::nullopt;

    ChartWindowArgs args;
    // Either key can mark a binary window. encode writes the chart value as businessId for both
    // kinds, so in its texts "kind" alone decides; an unknown kind ends up as a chart.
    const bool binary = textOf(object.value(QStringLiteral("kind"))) == QLatin1String(kBinaryTrade) ||
                        businessId == QLatin1String(kBinaryTrade);
    args.kind = QString::fromLatin1(binary ? kBinaryTrade : kChart);

    args.symbol = textOf(object.value(QStringLiteral("symbol"))).trimmed();
    if (!object.contains(QStringLiteral("symbol")) || args.symbol.isEmpty())
        return std::nullopt;

    for (const TextKey& key : kTextKeysBeforeFlag)
        args.*key.field = optionalText(object, QString::fromLatin1(key.name));
    for (const TextKey& key : kTextKeysAfterFlag)
        args.*key.field = optionalText(object, QString::fromLatin1(key.name));

    // Three outcomes: a real boolean is taken as it is, an absent or null flag stays none, and
    // another value is true only if its text is "true" in whatever case.
    const QJsonValue flag = object.value(QStringLiteral("isLoggedIn"));
    if (flag.isBool())
        args.isLoggedIn = flag.toBool();
    else if (!flag.isUndefined() && !flag.isNull())
        args.isLoggedIn = textOf(flag).toLower() == QLatin1String("true");
    return args;
}

ChartWindowArgs ChartWindowArgs::forChart(const QString& symbol) {
    ChartWindowArgs args;
    args.symbol = symbol.trimmed();
    return args;
}

QString ChartWindowArgs::encode() const {
    QList<std::pair<QString, QJsonValue>> entries;
    entries.append({QStringLiteral("businessId"), QString::fromLatin1(kChart)});
    entries.append({QStringLiteral("kind"), kind});
    entries.append({QStringLiteral("symbol"), symbol.trimmed()});
    for (const TextKey& key : kTextKeysBeforeFlag) {
        if (auto value = trimmedOrNone(this->*key.field))
            entries.append({QString::fromLatin1(key.name), *value});
    }
    // Tests whether the flag is set, not what it says: false is written too, and only an unset
    // flag is left out.
    if (isLoggedIn)
        entries.append({QStringLiteral("isLoggedIn"), *isLoggedIn});
    for (const TextKey& key : kTextKeysAfterFlag) {
        if (auto value = trimmedOrNone(this->*key.field))
            entries.append({QString::fromLatin1(key.name), *value});
    }
    return encodeOrdered(entries);
}

// An unset flag counts as signed out. A true result also means that authToken holds a value, and
// the methods below dereference it on that ground.
bool ChartWindowArgs::hasSessionSnapshot() const {
    return isLoggedIn.value_or(false) && usableToken(authToken);
}

QString ChartWindowArgs::resolvedUserName() const {
    if (auto name = trimmedOrNone(userName))
        return *name;
    if (!userData || userData->isEmpty())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(userData->toUtf8());
    // User data that is not a JSON object gives an empty name instead of an error, and the titles
    // then do without one.
    if (!document.isObject())
        return {};
    const QJsonObject object = document.object();
    const QString camel = textOf(object.value(QStringLiteral("userName"))).trimmed();
    if (!camel.isEmpty())
        return camel;
    return textOf(object.value(QStringLiteral("username"))).trimmed();
}

// The title wins over the symbol whenever it is set. If the chosen text is blank the fixed word
// stands in, so the label is never empty.
QString ChartWindowArgs::symbolLabel() const {
    const QString label = (title ? *title : symbol).trimmed();
    return label.isEmpty() ? QStringLiteral("Chart") : label;
}

// Joins user name and symbol when both are there: "demo" and "EURUSD.a" give "demo - EURUSD". With
// one of them blank the other is used alone, the symbol behind a fixed prefix.
QString ChartWindowArgs::binaryWindowTitle(const QString& symbol, const QString& userName) {
    const QString name = userName.trimmed();
    const QString formatted = chartWindowBinaryTitle(symbol.trimmed());
    if (!name.isEmpty() && !formatted.isEmpty())
        return name + QStringLiteral(" - ") + formatted;
    if (!name.isEmpty())
        return name;
    if (!formatted.isEmpty())
        return QStringLiteral("Brakenvale Binary - ") + formatted;
    return QStringLiteral("Brakenvale Binary");
}

// A chart's title shows the symbol only when neither user ID nor user name is known; ID "42" and
// name "demo" give "42 - demo".
QString ChartWindowArgs::windowTitle() const {
    if (isBinaryTrade())
        return binaryWindowTitle(symbolLabel(), resolvedUserName());
    const QString id = userId.value_or(QString()).trimmed();
    const QString name = resolvedUserName();
    if (!id.isEmpty() && !name.isEmpty())
        return id + QStringLiteral(" - ") + name;
    if (!id.isEmpty())
        return id;
    if (!name.isEmpty())
        return name;
    return QStringLiteral("Brakenvale Chart - ") + symbolLabel();
}

// Only a binary window's title follows the symbol passed in; a chart's title is built from the
// record's own values.
QString ChartWindowArgs::windowTitleForSymbol(const QString& forSymbol) const {
    if (isBinaryTrade())
        return binaryWindowTitle(forSymbol, resolvedUserName());
    return windowTitle();
}

void ChartWindowArgs::applyApiEnvironment(ApiEnvironmentState& environment) const {
    // The early return keeps the arguments from overriding the lock. Without the lock, a name that
    // resolves to no environment leaves the current one in place.
    if (environment.isProdTrue()) {
        environment.lockToProdIfNeeded();
        return;
    }
    if (auto named = apiEnvironmentFromStorageKey(apiEnvironment))
        environment.setCurrent(*named);
}

bool ChartWindowArgs::hiveHasAccessToken(HiveStorage* storage) {
    if (!storage)
        return false;
    return !TokenRefreshService::accessTokenMissingOrInvalid(storage->read<QString>(Keys::authToken));
}

QCoro::Task<> ChartWindowArgs::seedSessionInto(HiveStorage& storage, ApiEnvironmentState* environment) const {
    // A copy: the record may go while the writes are awaited.
    const ChartWindowArgs args = *this;
    // The store may be destroyed during an await, which clears this pointer, hence the check after
    // each one before the store is used again. The environment needs no such guard, as it is used
    // only before the first await.
    QPointer<HiveStorage> store(&storage);
    if (environment)
        args.applyApiEnvironment(*environment);
    if (args.apiEnvironment) {
        co_await store->save(Keys::apiEnvironment, QCborValue(*args.apiEnvironment));
        if (!store)
            co_return;
    }
    // Runs with or without a new session, so that a window launched signed out does not find the
    // previous login's tokens.
    for (const QString key : kClearedBeforeSeeding) {
        Result<Unit> removed = co_await store->remove(key);
        Q_UNUSED(removed);
        if (!store)
            co_return;
    }
    if (!args.hasSessionSnapshot())
        co_return;
    co_await store->save(Keys::authToken, QCborValue(args.authToken->trimmed()));
    if (!store)
        co_return;
    // Written after the token, so the store does not say signed in while the access token is still
    // being saved.
    co_await store->save(Keys::isLoggedIn, QCborValue(true));
    if (!store)
        co_return;
    const QList<std::pair<QString, QString>> values = optionalSessionValues(args);
    for (const auto& [key, value] : values) {
        co_await store->save(key, QCborValue(value));
        if (!store)
            co_return;
    }
    // Stores the resolved name, so one that came only with the user data gets a key of its own as
    // well.
    const QString name = args.resolvedUserName();
    if (!name.isEmpty()) {
        co_await store->save(Keys::userName, QCborValue(name));
        if (!store)
            co_return;
    }
    if (args.profileId)
        co_await store->save(Keys::profileId, QCborValue(*args.profileId));
}

bool ChartWindowArgs::matchesLiveSession(const std::optional<QString>& accessToken, bool loggedIn,
                                         const std::optional<QString>& currentStamp,
                                         const std::optional<QString>& currentUserId) const {
    if (!loggedIn || !usableToken(accessToken) || !hasSessionSnapshot())
        return false;
    // Once the live login has a stamp, the stamp alone decides: equal stamps match even if the
    // access token was renewed since the launch, and different ones fail even with equal tokens.
    const QString stamp = currentStamp.value_or(QString()).trimmed();
    if (!stamp.isEmpty())
        return sessionStamp.value_or(QString()) == stamp;
    // A stamped window is refused outright when the live login has no stamp, without falling back
    // to the tokens.
    if (sessionStamp)
        return false;
    if (authToken->trimmed() != accessToken->trimmed())
        return false;
    const QString mine = userId.value_or(QString()).trimmed();
    const QString theirs = currentUserId.value_or(QString()).trimmed();
    // The user IDs settle it only when both sides have one; if either is blank, the equal tokens
    // are enough.
    if (!mine.isEmpty() && !theirs.isEmpty())
        return mine == theirs;
    return true;
}

} // namespace brakenvale

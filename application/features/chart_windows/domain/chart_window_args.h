#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace brakenvale {

class ApiEnvironmentState;
class HiveStorage;

// The launch arguments of a chart window (kind "calyxo_chart") or a binary-trading window
// (kind "binary_trade"): the main engine encodes them as JSON text when it creates the window,
// the window engine parses them once at its start and keeps them for its life, and the main
// engine parses them again whenever it lists its windows.
//
// They carry the session's tokens from the main engine to a window engine of the same process,
// in memory only: nothing here logs, writes or prints them, the titles never show them, and
// nobody may put the encoded text into a file, a log line or a crash report.
class ChartWindowArgs {
public:
    static constexpr auto kChart = "calyxo_chart";
    static constexpr auto kBinaryTrade = "binary_trade";
    // Every kind of window the arguments open.
    static constexpr const char* kKinds[] = {kChart, kBinaryTrade};

    // The record, or none when the text is not valid arguments. Never fails.
    static std::optional<ChartWindowArgs> tryParse(const QString& text);
    // A chart window's arguments; blank optional texts count as absent.
    static ChartWindowArgs forChart(const QString& symbol);

    QString encode() const;

    // The arguments carry a usable session: signed in, with an access token that is neither
    // blank nor the text "null".
    bool hasSessionSnapshot() const;

    QString symbolLabel() const;
    QString windowTitle() const;
    QString windowTitleForSymbol(const QString& symbol) const;
    static QString binaryWindowTitle(const QString& symbol, const QString& userName);
    // The user name given, else the one of the user data's JSON ("userName", then "username").
    QString resolvedUserName() const;

    // Under the environment file's production lock, production; otherwise the environment
    // named in the arguments when it names one.
    void applyApiEnvironment(ApiEnvironmentState& environment) const;

    // The engine's session store holds a usable access token (false without a store).
    static bool hiveHasAccessToken(HiveStorage* storage);

    // Writes the session of the arguments into the window engine's session store, each step
    // awaited before the next; without a session snapshot only the old session goes.
    QCoro::Task<> seedSessionInto(HiveStorage& storage, ApiEnvironmentState* environment) const;

    // The window belongs to the launching engine's current login.
    bool matchesLiveSession(const std::optional<QString>& accessToken, bool isLoggedIn,
                            const std::optional<QString>& sessionStamp, const std::optional<QString>& userId) const;

    bool isBinaryTrade() const { return kind == QLatin1String(kBinaryTrade); }

    QString symbol;
    QString kind = QString::fromLatin1(kChart);
    std::optional<QString> title;
    std::optional<QString> exchange;
    std::optional<QString> authToken;
    std::optional<QString> refreshToken;
    std::optional<QString> tokenExpiresAt;
    std::optional<QString> refreshTokenExpiresAt;
    std::optional<bool> isLoggedIn;
    std::optional<QString> userData;
    std::optional<QString> serverId;
    std::optional<QString> userId;
    std::optional<QString> userName;
    std::optional<QString> profileId;
    std::optional<QString> apiEnvironment;
    std::optional<QString> sessionStamp;

    bool operator==(const ChartWindowArgs&) const = default;
};

// The symbol as the chart windows compare it: trimmed, upper-cased, every blank removed.
QString normalizedChartSymbol(const QString& symbol);

} // namespace brakenvale

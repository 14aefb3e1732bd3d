/*
 * Works out which exchanges a signed-in user may filter by and serves that list, along with the
 * symbols of an exchange. The session class turns the sign-in data into a small context: a profile
 * id and at most one of two scope flags. The service takes that context on each request: with
 * neither flag set it passes on the source's full list, otherwise it intersects the profile's
 * allowed list with what the source shows. Allowed lists are cached by flow and profile until
 * clearSessionCache(), while the source's own list is read afresh for each request that needs it.
 */
#include "features/account_stream/presentation/exchange_symbol_filter_session.h"

#include "core/session/session_hub.h"
#include "core/utils/user_roles.h"
#include "features/account_stream/domain/exchange_symbol_filter_source.h"

namespace brakenvale {
namespace {

// Blank text and "0" both count as no id, so " 42 " gives "42" and " 0 " gives nothing.
std::optional<QString> usableProfileText(const QString& value) {
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty() || trimmed == u"0")
        return std::nullopt;
    return trimmed;
}

} // namespace

ScriptQuantityFilterContext ExchangeSymbolFilterSession::contextFromSession(const SignedInSession& session) {
    std::optional<QString> profileId = usableProfileText(session.profileId);
    if (!profileId)
        profileId = usableProfileText(session.userId);
    const QString display = UserRoles::displayTypeFromApiRole(session.role);
    const bool isClient = session.isClient || display == u"Client";
    if (isClient)
        return ScriptQuantityFilterContext{profileId, false, profileId.has_value()};
    // The client test comes first, so a "Master's Client" reaches this branch only when
    // session.isClient is not set.
    if (display == u"Master" || display == u"Master's Client")
        return ScriptQuantityFilterContext{profileId, profileId.has_value(), false};
    return {};
}

void ExchangeSymbolFilterSession::updateFromSession(const SignedInSession& session) {
    filterContext = contextFromSession(session);
    const bool admin = UserRoles::isAdminOrSuperAdminSessionRole(session.role, session.isAdmin, session.isSuperadmin);
    usesOperationsSettings = admin;
    isAdminOrSuperAdmin = admin;
}

void ExchangeSymbolFilterSession::clear() {
    filterContext = {};
    usesOperationsSettings = false;
    isAdminOrSuperAdmin = false;
}

ScopedExchangeSymbolFilterService::ScopedExchangeSymbolFilterService(ExchangeSymbolFilterRemoteDataSource& source,
                                                                     AllowedExchangesSource allowed)
    : m_source(source), m_allowed(std::move(allowed)) {}

QCoro::Task<Result<QStringList>> ScopedExchangeSymbolFilterService::getExchanges(ScriptQuantityFilterContext context) {
    const bool scoped = context.clientSingleGroupFlow || context.restrictToAllowedExchanges;
    if (!scoped) {
        auto all = m_source.getExchanges(true);
        Result<QStringList> names = co_await all;
        co_return names;
    }
    const QString profileId = context.profileId.value_or(QString()).trimmed();
    // A scoped user without a profile id or a source of allowed lists gets an empty list, not the
    // full one.
    if (profileId.isEmpty() || !m_allowed)
        co_return QStringList();
    // The prefix keeps the two flows apart: id 42 is stored as "c:42" for a client and "m:42" for
    // a master.
    const QString key = (context.clientSingleGroupFlow ? QStringLiteral("c:") : QStringLiteral("m:")) + profileId;
    QStringList allowed;
    if (auto cached = m_allowedByProfile.constFind(key); cached != m_allowedByProfile.constEnd()) {
        allowed = *cached;
    } else {
        // Noted before the wait and compared after it. If the count goes from 3 to 4 meanwhile,
        // the caller still gets its list but nothing is stored, so an old session's answer cannot
        // refill the emptied cache.
        const quint64 generation = m_cacheGeneration;
        auto allowedTask = m_allowed(profileId, context.clientSingleGroupFlow);
        const Result<QStringList> read = co_await allowedTask;
        // A failed read is not cached, so the next request asks again.
        if (read.isFailure())
            co_return read.failure();
        allowed = read.value();
        if (generation == m_cacheGeneration)
            m_allowedByProfile.insert(key, allowed);
    }
    QStringList wanted;
    for (const QString& name : std::as_const(allowed)) {
        if (!name.trimmed().isEmpty())
            wanted.append(name);
    }
    if (wanted.isEmpty())
        co_return QStringList();
    auto visibleTask = m_source.getExchanges(true);
    const Result<QStringList> visible = co_await visibleTask;
    if (visible.isFailure())
        co_return visible.failure();
    QStringList visibleUpper;
    for (const QString& name : visible.value())
        visibleUpper.append(name.toUpper());
    // The result keeps the order and spelling of the allowed list. An allowed " mcx " matches a
    // visible "MCX" and is returned as " mcx ".
    QStringList out;
    for (const QString& name : wanted) {
        if (visibleUpper.contains(name.trimmed().toUpper()))
            out.append(name);
    }
    co_return out;
}

void ScopedExchangeSymbolFilterService::clearSessionCache() {
    m_allowedByProfile.clear();
    ++m_cacheGeneration;
}

QCoro::Task<Result<QList<SymbolFilterOption>>> ScopedExchangeSymbolFilterService::getSymbols(QString exchangeName) {
    auto task = m_source.getSymbols(exchangeName);
    Result<QList<SymbolFilterOption>> symbols = co_await task;
    co_return symbols;
}

QCoro::Task<Result<QStringList>> ScopedExchangeSymbolFilterService::getSymbolLabels(QString exchangeName) {
    auto task = m_source.getSymbols(exchangeName);
    const Result<QList<SymbolFilterOption>> symbols = co_await task;
    if (symbols.isFailure())
        co_return symbols.failure();
    QStringList labels;
    for (const SymbolFilterOption& option : symbols.value())
        labels.append(option.displayLabel());
    co_return labels;
}

} // namespace brakenvale

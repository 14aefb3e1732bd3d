#pragma once

#include "core/errors/result.h"
#include "features/account_stream/domain/exchange_symbol_filter.h"

#include <QCoroTask>
#include <QHash>
#include <QStringList>

#include <functional>

namespace brakenvale {

struct SignedInSession;
class ExchangeSymbolFilterRemoteDataSource;

// The signed-in user's filter scope, copied from the session at sign-in, cleared at sign-out.
class ExchangeSymbolFilterSession {
public:
    ScriptQuantityFilterContext filterContext;
    bool usesOperationsSettings = false;
    bool isAdminOrSuperAdmin = false;

    void updateFromSession(const SignedInSession& session);
    void clear();

    // The scope of a session: clients get their own profile with the single-group flow;
    // masters their profile, restricted; everyone else the cleared scope.
    static ScriptQuantityFilterContext contextFromSession(const SignedInSession& session);
};

// The exchange list of a filter bar, scoped to the signed-in user's role, and the symbols of an
// exchange.
class ScopedExchangeSymbolFilterService {
public:
    // The allowed exchanges of a profile: a client's own (client flow) or a master's allowed
    // ones. Read once per profile and session.
    using AllowedExchangesSource = std::function<QCoro::Task<Result<QStringList>>(QString profileId, bool clientFlow)>;

    ScopedExchangeSymbolFilterService(ExchangeSymbolFilterRemoteDataSource& source,
                                      AllowedExchangesSource allowed = {});

    QCoro::Task<Result<QStringList>> getExchanges(ScriptQuantityFilterContext context);
    QCoro::Task<Result<QList<SymbolFilterOption>>> getSymbols(QString exchangeName);
    QCoro::Task<Result<QStringList>> getSymbolLabels(QString exchangeName);
    // Forgets the allowed lists read this session; a read still running then keeps its answer
    // to itself.
    void clearSessionCache();

private:
    ExchangeSymbolFilterRemoteDataSource& m_source;
    AllowedExchangesSource m_allowed;
    // The allowed lists read so far, by flow and profile ("c:<id>" or "m:<id>").
    QHash<QString, QStringList> m_allowedByProfile;
    quint64 m_cacheGeneration = 0;
};

} // namespace brakenvale

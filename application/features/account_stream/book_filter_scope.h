#pragma once

#include "core/errors/result.h"
#include "features/account_stream/domain/exchange_symbol_filter.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

class AdminTradingExportFilterMapper;
class ServiceRegistry;

// What another feature's lists read of the shared filters of the engine, without their types:
// the profile of the user chosen in the shared user filter, the id of an exchange by name, and
// the exchanges and symbols the signed-in user may filter by, an exchange's name by id and whether
// an exchange (by name) is of the equity market. Each is empty when the service behind it is not
// registered.
struct BookFilterScope {
    std::function<std::optional<qint64>()> chosenProfileId{};
    std::function<std::optional<QString>()> chosenUserName{};
    std::function<QCoro::Task<std::optional<qint64>>(QString)> exchangeId{};
    std::function<QCoro::Task<std::optional<QString>>(qint64)> exchangeNameForId{};
    std::function<QCoro::Task<Result<bool>>(QString)> isEquityExchange{};
    std::function<QCoro::Task<Result<QStringList>>()> exchanges{};
    std::function<QCoro::Task<Result<QList<SymbolFilterOption>>>(QString)> symbols{};
};

// The server exports' filter mapper over the scope's exchange ids (an unknown exchange is 0),
// dated by the machine's local day.
std::shared_ptr<AdminTradingExportFilterMapper> bookExportMapperOf(const BookFilterScope& scope);

// The scope over the registry's filter services (held weakly: a call after they went finds none).
BookFilterScope bookFilterScopeOf(ServiceRegistry& registry);

} // namespace brakenvale

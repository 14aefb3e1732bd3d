#pragma once

#include "core/errors/result.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {
class BookFilterOptions;
class TableExportService;
} // namespace brakenvale

namespace brakenvale::surveillance {

class SurveillanceAlertRepository;
class SurveillanceAlertStream;

// What the surveillance screens are built from; the module fills it from the registry.
struct SurveillanceScreenServices {
    std::shared_ptr<SurveillanceAlertRepository> alerts{};
    // The filter bars' exchange and symbol lists (none: empty lists).
    BookFilterOptions* filterOptions = nullptr;
    // The id of an exchange by name (none when unknown).
    std::function<QCoro::Task<Result<std::optional<qint64>>>(QString exchange)> exchangeId{};
    TableExportService* exporter = nullptr;
    SurveillanceAlertStream* stream = nullptr;
};

} // namespace brakenvale::surveillance

#pragma once

#include "core/widgets/desktop/screens/gated_section_frame.h"

#include <QString>

#include <memory>
#include <optional>

namespace brakenvale {

class AccountStreamBroadcasts;
class Api;
class ApiType;
class BookFilterOptions;
class OrdersStreamPageRegistry;
class RequestLayer;
class ServiceRegistry;
class TableExportService;
struct ExchangeSymbolFilterReads;

// What the audit report pages read of the engine when one is built; every service but the
// request layer may be missing (a test engine).
struct AuditPageServices {
    std::shared_ptr<RequestLayer> layer; // keeps `api` and `endpoints` alive
    ApiType* api = nullptr;
    const Api* endpoints = nullptr;
    std::shared_ptr<ExchangeSymbolFilterReads> exchanges;
    TableExportService* exporter = nullptr;
    BookFilterOptions* filterOptions = nullptr;
    OrdersStreamPageRegistry* streamPages = nullptr;
    AccountStreamBroadcasts* broadcasts = nullptr;
    SectionFrameServices frame;
    // The signed-in user's role in lower case ("" when signed out) and profile id.
    QString role;
    std::optional<qint64> profileId;

    bool isClient() const;
    bool isMaster() const;
};

AuditPageServices auditPageServices(ServiceRegistry& sl);

} // namespace brakenvale

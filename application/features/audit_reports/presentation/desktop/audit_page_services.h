#pragma once

#include "core/errors/result.h"
#include "core/state/paged_list_loader.h"
#include "core/widgets/desktop/screens/gated_section_frame.h"
#include "core/widgets/desktop/screens/screen_filters.h"
#include "core/widgets/desktop/screens/weak_page_source.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

class AccountStreamBroadcasts;
class Api;
class ListScreenCore;
class ApiType;
class BookFilterOptions;
class PageRegistry;
class RequestLayer;
class ServiceRegistry;
class TableExportService;
struct ExchangeSymbolFilterReads;
class TradeLogRepository;
class ExpiryReportRepository;
class SpraedReportRepository;
class BanScriptRepository;
class CreditHistoryRepository;

// What the audit report pages read of the engine when one is built; every service but the
// request layer may be missing (a test engine).
struct AuditPageServices {
    std::shared_ptr<RequestLayer> layer{}; // keeps `api` and `endpoints` alive
    ApiType* api = nullptr;
    const Api* endpoints = nullptr;
    std::shared_ptr<ExchangeSymbolFilterReads> exchanges{};
    // The trade logs' pages (none: the trade logs page lists nothing).
    std::shared_ptr<TradeLogRepository> tradeLogs{};
    // The expiry and spread reports' pages (none: those pages list nothing).
    std::shared_ptr<ExpiryReportRepository> expiryReports{};
    std::shared_ptr<SpraedReportRepository> spreadReports{};
    // The banned scripts' pages (none: the ban script page lists nothing).
    std::shared_ptr<BanScriptRepository> banScripts{};
    // The credit movements (none: the credit history lists nothing).
    std::shared_ptr<CreditHistoryRepository> creditHistory{};
    TableExportService* exporter = nullptr;
    BookFilterOptions* filterOptions = nullptr;
    StreamPagesHold streamPages{};
    AccountStreamBroadcasts* broadcasts = nullptr;
    // One page (from 1) of the trade settings as (exchange name, exchange id) pairs; none
    // without the trade settings feature.
    std::function<QCoro::Task<Result<QList<QPair<QString, qint64>>>>(int page)> tradeSettingExchanges;
    SectionFrameServices frame{};
    // The signed-in user's role in lower case ("" when signed out) and profile id.
    QString role{};
    std::optional<qint64> profileId{};

    bool isClient() const;
    bool isMaster() const;
};

AuditPageServices auditPageServices(ServiceRegistry& sl);

// Registers the report page at `route`: the report frame titled `title` around the view that
// `body` builds from the audit services, for the sessions `access` lets in (none: every
// signed-in session).
void registerAuditReportPage(PageRegistry& pages, ServiceRegistry& sl, QString route, QString title,
                             std::function<QWidget*(AuditPageServices services, QWidget* parent)> body,
                             GatedSectionFrame::AccessRule access = {});

// A page of a report whose failures are not shown: a failed read is the last page, empty, and
// on the first page counts none (a failed further page keeps the rows shown); else the server
// page's records, its next-page flag and its total.
template <class Row, class Page>
ListPage<Row> quietReportPage(const Result<Page>& reply, int page) {
    ListPage<Row> out;
    if (reply.isFailure()) {
        out.hasNextPage = false;
        if (page <= 1)
            out.totalCount = 0;
        return out;
    }
    const Page& read = reply.value();
    out.rows.assign(read.records.begin(), read.records.end());
    out.hasNextPage = read.hasNextPage;
    out.totalCount = read.totalRecordCount;
    return out;
}

// Offers the session's visible exchanges in the filter field `fieldId` of `view`'s bar once they
// are read; nothing for a view closed meanwhile or without a bar. When the read fails or names
// none, `otherwise` (when given) names them.
QCoro::Task<void> fillExchangeField(QPointer<ListScreenCore> view, std::shared_ptr<ExchangeSymbolFilterReads> exchanges,
                                    QString fieldId, std::function<QCoro::Task<QStringList>()> otherwise = {});

} // namespace brakenvale

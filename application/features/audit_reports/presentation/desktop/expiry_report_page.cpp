#include "features/audit_reports/presentation/desktop/expiry_report_page.h"

#include "core/router/page_registry.h"
#include "core/widgets/desktop/screens/report_page_wrapper.h"
#include "features/account_stream/domain/exchange_symbol_filter_reads.h"

#include <QPointer>

namespace brakenvale {

struct ExpiryReportView::State {
    AuditPageServices services;
    std::unique_ptr<ExpiryReportRemoteDataSource> source;
    QString exchange;
    QString month;
};

namespace {

using ExpiryState = ExpiryReportView::State;
constexpr char kExpiryExchange[] = "exchange";
constexpr char kExpiryMonth[] = "month";

QCoro::Task<Result<ListPage<ExpiryReportModel>>> expiryLoadPage(std::shared_ptr<ExpiryState> state,
                                                                ScreenFilters filters, int page) {
    if (page <= 1) {
        state->exchange = filters.value(QString::fromLatin1(kExpiryExchange)).trimmed();
        state->month = filters.value(QString::fromLatin1(kExpiryMonth)).trimmed();
    }
    // The page opens empty (no exchange chosen yet), and a report needs an exchange.
    if (state->exchange.isEmpty())
        co_return Result<ListPage<ExpiryReportModel>>(emptyListPage<ExpiryReportModel>());
    auto request = state->source->getExpiryReport(state->exchange, state->month, page);
    Result<ExpiryReportPage> reply = co_await request;
    // A failed report reads as an empty one; a failed further page keeps the rows.
    co_return Result<ListPage<ExpiryReportModel>>(quietReportPage<ExpiryReportModel>(reply, page));
}

QString expiryDateText(const std::optional<QDate>& date) {
    return date ? date->toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("-");
}

CellContent expiryCell(const ExpiryReportModel& row, const ViewTableColumn& c) {
    QString text;
    if (c.id == u"exchange")
        text = row.exchangeName;
    else if (c.id == u"symbol")
        text = row.displaySymbol();
    else if (c.id == u"expiry")
        text = expiryDateText(row.expiryDate);
    else if (c.id == u"closeDate")
        text = expiryDateText(row.closeDate);
    else if (c.id == u"cutDate")
        text = expiryDateText(row.cutDate);
    CellContent cell = CellContent::textCell(text);
    cell.fontWeight = 400;
    return cell;
}

SortValue expiryDateSort(const std::optional<QDate>& date) {
    // A missing date sorts as 1 January 1970.
    return double(QDateTime(date.value_or(QDate(1970, 1, 1)), QTime(0, 0)).toMSecsSinceEpoch());
}

SortValue expirySortValue(const ExpiryReportModel& row, const QString& id) {
    if (id == u"exchange")
        return row.exchangeName;
    if (id == u"symbol")
        return row.displaySymbol();
    if (id == u"expiry")
        return expiryDateSort(row.expiryDate);
    if (id == u"closeDate")
        return expiryDateSort(row.closeDate);
    if (id == u"cutDate")
        return expiryDateSort(row.cutDate);
    return QString();
}

ReportScreen<ExpiryReportModel>::Options expiryOptions(const std::shared_ptr<ExpiryState>& state) {
    ReportScreen<ExpiryReportModel>::Options o;
    const QDate today = QDate::currentDate();
    o.frame.title = QStringLiteral("Expiry Report");
    o.frame.table.columns = ExpiryReportView::tableColumns();
    o.frame.table.emptyMessage = QStringLiteral("No data found");
    // The top bar's buttons write the table as it shows it.
    o.frame.exporting.local = state->services.exporter;
    o.exportControl = false;
    o.choices.dateRange = false;
    o.choices.fields = {
        ScreenFilterField{.id = QString::fromLatin1(kExpiryExchange), .hint = QStringLiteral("Exchange")},
        ScreenFilterField{.id = QString::fromLatin1(kExpiryMonth),
                          .hint = QStringLiteral("Month"),
                          .items = expiry_report::selectableMonthLabels(today)}};
    o.frame.defaults.set(QString::fromLatin1(kExpiryMonth), expiry_report::currentMonthLabel(today));
    o.pageSize = 100;
    o.rows.rowKey = [](const ExpiryReportModel& r) {
        return QStringList{r.exchangeName, r.symbol, r.expiryDate ? r.expiryDate->toString(Qt::ISODate) : QString(),
                           r.symbolId}
            .join(u'_');
    };
    o.rows.cellBuilder = expiryCell;
    o.rows.sortValue = expirySortValue;
    std::weak_ptr<ExpiryState> weak = state;
    o.source = weakPageSource<ExpiryReportModel>(weak, &expiryLoadPage);
    return o;
}

std::shared_ptr<ExpiryState> expiryState(AuditPageServices services) {
    auto state = std::make_shared<ExpiryState>();
    ExpiryReportRemoteDataSource::ExchangeIdLookup lookup;
    if (services.exchanges && services.exchanges->exchangeId)
        lookup = services.exchanges->exchangeId;
    state->source =
        std::make_unique<ExpiryReportRemoteDataSource>(*services.api, *services.endpoints, std::move(lookup));
    state->services = std::move(services);
    return state;
}

} // namespace

QList<ViewTableColumn> ExpiryReportView::tableColumns() {
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    return {{.id = "exchange", .label = "EXCHANGE", .width = 120, .alignment = left},
            {.id = "symbol", .label = "SYMBOL", .width = 180, .alignment = left},
            {.id = "expiry", .label = "EXPIRY", .width = 200, .alignment = right},
            {.id = "closeDate", .label = "CLOSE DATE", .width = 200, .alignment = right},
            {.id = "cutDate", .label = "CUT DATE", .width = 200, .alignment = right}};
}

ExpiryReportView::ExpiryReportView(AuditPageServices services, QWidget* parent)
    : ExpiryReportView(expiryState(std::move(services)), parent) {}

ExpiryReportView::ExpiryReportView(std::shared_ptr<State> state, QWidget* parent)
    : ReportScreen<ExpiryReportModel>(expiryOptions(state), parent), m_state(std::move(state)) {
    setObjectName(QStringLiteral("expiry_report"));
    fillExchangeField(QPointer<ListScreenCore>(this), m_state->services.exchanges,
                      QString::fromLatin1(kExpiryExchange));
}

void registerExpiryReportPages(PageRegistry& pages, ServiceRegistry& sl) {
    registerAuditReportPage(pages, sl, QStringLiteral("/expiry-report"), QStringLiteral("Expiry Report"),
                            [](AuditPageServices services, QWidget* parent) -> QWidget* {
                                return new ExpiryReportView(std::move(services), parent);
                            });
}

} // namespace brakenvale

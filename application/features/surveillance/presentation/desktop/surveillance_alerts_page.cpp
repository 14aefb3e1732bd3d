/*
 * Builds the alert page of one surveillance module and runs its two background jobs, reading a
 * page of rows and saving an investigation. A read first turns the filter bar's exchange and
 * symbol names into ids, then asks the repository and converts the answer into a list page. A save
 * marks one alert as busy, redraws its row, waits for the repository and redraws the row with the
 * outcome. Callbacks and coroutines share one ModulePageState and reach the screen through a
 * QPointer, so a job still waiting when the page goes away can finish harmlessly.
 */
#include "features/surveillance/presentation/desktop/surveillance_alerts_page.h"

#include "core/network/acting_form.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/surveillance/domain/surveillance_alert_repository.h"
#include "features/surveillance/presentation/desktop/surveillance_alert_dialogs.h"
#include "features/surveillance/presentation/surveillance_alert_columns.h"

#include <QPointer>

namespace brakenvale::surveillance {

namespace {

using AlertScreen = ReportScreen<SurveillanceAlert>;

// fetchModulePage sets no page size on its request, so this number has to equal the size the read
// really uses; otherwise hasNextPage is worked out from the wrong offset.
constexpr int kModulePageSize = 100;

// What a module page keeps beside its rows.
struct ModulePageState {
    // Holds an id from the moment an investigation is submitted until its answer arrives; empty
    // means that a new one may start.
    std::optional<qint64> updatingAlertId;
    QPointer<BookFilterFeed> feed;
};

QCoro::Task<Result<ListPage<SurveillanceAlert>>> fetchModulePage(SurveillanceScreenServices services, QString code,
                                                                 std::shared_ptr<ModulePageState> state,
                                                                 ScreenFilters filters, int page) {
    // The feed is handed over as a getter because it is attached only after the screen is built,
    // and because it may be gone by the time the exchange lookup has been awaited.
    auto resolving = resolveSurveillanceFilterIds(services, filters, [state] { return state->feed.data(); });
    const Result<SurveillanceFilterIds> ids = co_await resolving;
    if (ids.isFailure())
        co_return Failure(ids.failure());
    GetSurveillanceAlertsParams params;
    params.moduleCode = code;
    params.pageNumber = page;
    params.exchangeId = ids.value().exchangeId;
    params.symbolId = ids.value().symbolId;
    params.fromDate = surveillanceApiDay(filters.from);
    params.toDate = surveillanceApiDay(filters.to);
    auto reading = services.alerts->getAlerts(params);
    const Result<SurveillanceAlertPage> read = co_await reading;
    if (read.isFailure())
        co_return Failure(read.failure());
    co_return surveillanceListPage(read.value(), page, kModulePageSize);
}

QCoro::Task<void> saveInvestigation(QPointer<AlertScreen> screen, std::shared_ptr<SurveillanceAlertRepository> alerts,
                                    std::shared_ptr<ModulePageState> state, SurveillanceAlert alert, QString status,
                                    QString comment) {
    InvestigateSurveillanceAlertParams params{alert.id, status, comment};
    // Taken before the wait, so that the answer is later told against the form that was current
    // when this save began.
    const ActingForm::Weak form = ActingForm::current();
    auto saving = alerts->investigateAlert(params);
    const Result<SurveillanceAlert> saved = co_await saving;
    // Cleared before the screen is checked and before any row is delivered: the row's cells read
    // this id, and a delivery made first would draw the alert as still updating.
    state->updatingAlertId.reset();
    if (!screen || screen->isClosed())
        co_return;
    if (saved.isOk()) {
        screen->deliver(saved.value());
        // Saved again after an outcome not known, the answer is the earlier press's.
        AppToast::show(screen,
                       {.message = ActingForm::toldOfAnswer(form, QStringLiteral("Alert investigation updated."),
                                                            QStringLiteral("updated this alert's investigation")),
                        .tone = SnackBarTone::success});
    } else {
        // The alert is unchanged, but delivering it again makes the row rebuild its cells without
        // the busy text.
        screen->deliver(alert);
        AppToast::show(screen, {.message = saved.failure().message(), .tone = SnackBarTone::error});
    }
}

} // namespace

QCoro::Task<Result<SurveillanceFilterIds>> resolveSurveillanceFilterIds(SurveillanceScreenServices services,
                                                                        ScreenFilters filters,
                                                                        std::function<BookFilterFeed*()> feed) {
    SurveillanceFilterIds ids;
    const QString exchange = filters.value(QString::fromLatin1(book_filter::kExchange)).trimmed();
    if (!exchange.isEmpty()) {
        std::optional<qint64> found;
        if (services.exchangeId) {
            auto resolving = services.exchangeId(exchange);
            const Result<std::optional<qint64>> resolved = co_await resolving;
            if (resolved.isOk())
                found = resolved.value();
        }
        // A missing lookup service, a failed lookup, an empty answer and an id below 1 all end
        // here with the same message; the lookup's own failure text is not passed on.
        if (!found || *found < 1)
            co_return ValidationFailure(QStringLiteral("Exchange not found"));
        ids.exchangeId = found;
    }
    const QString symbol = filters.value(QString::fromLatin1(book_filter::kSymbol)).trimmed();
    // Unlike the exchange, a symbol that cannot be resolved is no failure: without a feed the id
    // stays empty and the list is simply not narrowed by symbol.
    if (!symbol.isEmpty() && feed)
        if (BookFilterFeed* known = feed())
            ids.symbolId = known->symbolIdFor(symbol);
    co_return ids;
}

QString surveillanceApiDay(const std::optional<QDate>& day) {
    return day ? day->toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

ListPage<SurveillanceAlert> surveillanceListPage(const SurveillanceAlertPage& read, int page, int pageSize) {
    ListPage<SurveillanceAlert> out;
    out.rows.assign(read.records.cbegin(), read.records.cend());
    out.totalCount = int(read.totalRecordCount);
    // With 250 alerts and pages of 100, page 2 gives 200 < 250, so more follow, while page 3 gives
    // 300 and ends the list. An empty page ends it too, whatever the total says, so paging cannot
    // go on without bringing rows. The product is computed in 64 bits to keep a high page number
    // from overflowing.
    out.hasNextPage = qint64(page) * pageSize < read.totalRecordCount && !read.records.isEmpty();
    return out;
}

QWidget* makeSurveillanceAlertsPage(SurveillanceModuleKind kind, SurveillanceScreenServices services, QWidget* parent) {
    const SurveillanceModuleInfo& info = surveillanceModule(kind);
    auto state = std::make_shared<ModulePageState>();
    // The cell callbacks are made before the screen exists, so they capture this shared slot,
    // which is filled once the screen is constructed and reads as null after it is destroyed.
    auto screenRef = std::make_shared<QPointer<AlertScreen>>();

    AlertScreen::Options o;
    o.frame.title = info.title;
    o.frame.table.emptyMessage = QStringLiteral("Nothing to show yet");
    o.frame.table.autoFitColumns = true;
    o.choices.fields = exchangeSymbolFilterFields();
    o.pageSize = kModulePageSize;
    const QString code = info.code;
    o.source = [services, code, state](ScreenFilters filters, int page) {
        return fetchModulePage(services, code, state, std::move(filters), page);
    };
    std::shared_ptr<SurveillanceAlertRepository> alerts = services.alerts;
    TableExportService* exporter = services.exporter;
    SurveillanceAlertCellActions actions;
    actions.updatingAlertId = [state] { return state->updatingAlertId; };
    actions.openTrades = [screenRef, exporter](const SurveillanceAlert& alert) {
        if (*screenRef)
            showSurveillanceTradesDialog(screenRef->data(), alert, exporter);
    };
    actions.investigate = [screenRef, state, alerts](const SurveillanceAlert& alert) {
        // One investigation is saved at a time; every button ignores presses meanwhile.
        if (!*screenRef || state->updatingAlertId)
            return;
        showSurveillanceInvestigateDialog(
            screenRef->data(), alert, [screenRef, state, alerts, alert](const QString& status, const QString& comment) {
                // Checked again at submit time, since the dialog may have stood open while the
                // page went away or another save began.
                if (!*screenRef || state->updatingAlertId)
                    return;
                // Has to be set before the delivery below, because the cells ask for this id when
                // they are rebuilt.
                state->updatingAlertId = alert.id;
                (*screenRef)->deliver(alert); // the row shows "Updating..."
                // The coroutine starts at once and runs on after this handle goes out of scope;
                // its parameters are taken by value, so nothing in it depends on this lambda
                // staying alive.
                auto saving = saveInvestigation(*screenRef, alerts, state, alert, status, comment);
            });
    };
    const TableColumnDescriptions<SurveillanceAlert> columns = surveillanceAlertColumns(kind, actions);
    o.frame.table.columns = columns.columns();
    o.rows.rowKey = [](const SurveillanceAlert& a) { return QString::number(a.id); };
    // This lambda and the next each keep their own copy of the column description, as the local
    // one ends with this function.
    o.rows.cellBuilder = [columns](const SurveillanceAlert& a, const ViewTableColumn& c) { return columns.cell(a, c); };
    o.rows.sortValue = [columns](const SurveillanceAlert& a, const QString& id) { return columns.sortKey(a, id); };
    auto* subtitle = makePlainLabel(info.subtitle, {.pixelSize = 13, .weight = QFont::DemiBold});
    subtitle->setObjectName(QStringLiteral("surveillance_subtitle"));
    o.frame.headerLead = subtitle;

    auto* screen = new AlertScreen(std::move(o), parent);
    screen->setObjectName(QStringLiteral("surveillance_alerts_page"));
    *screenRef = screen;
    // Possible only now, because the filter bar belongs to the finished screen. Without a bar or
    // filter options the feed stays null.
    if (ScreenFilterBar* bar = screen->filterBar(); bar && services.filterOptions)
        state->feed = services.filterOptions->attach(bar, BookFilterUsers::own);
    return screen;
}

} // namespace brakenvale::surveillance

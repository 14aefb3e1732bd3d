/*
 * Wires the profit-and-loss reports into the application: their readers and state holders go into
 * the service registry, and their pages into the page registry with an access rule and a body.
 * Registration builds no service; the registry runs the stored lambdas when something is asked
 * for, and a page request builds a frame that receives the body as a function. Report bodies
 * collect what their view needs from the registry, leaving optional services unset when they are
 * not registered. Two adapters present the shell's session and the market quotes as the sources
 * the our-net figure reads. A master's sign-in also starts the load of the default report.
 */
#include "features/pnl_reports/pnl_reports_module.h"

#include "config/shell/app_bar_section.h"
#include "config/shell/shell_session.h"
#include "core/di/service_registry.h"
#include "core/export/admin_trading_export_launcher.h"
#include "core/export/table_export_service.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "core/router/page_registry.h"
#include "core/session/session_hub.h"
#include "core/utils/user_roles.h"
#include "core/widgets/desktop/screens/report_page_wrapper.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/pnl_reports/data/binary_children_pnl_remote_data_source.h"
#include "features/pnl_reports/data/pnl_report_remote_data_source.h"
#include "features/pnl_reports/data/position_summary_remote_data_source.h"
#include "features/pnl_reports/data/script_position_remote_data_source.h"
#include "features/pnl_reports/data/user_wise_pnl_remote_data_source.h"
#include "features/pnl_reports/data/weekly_profit_loss_remote_data_source.h"
#include "features/pnl_reports/presentation/binary_children_pnl_bloc.h"
#include "features/pnl_reports/presentation/default_our_net_cubit.h"
#include "features/pnl_reports/presentation/desktop/pnl_report_view.h"
#include "features/pnl_reports/presentation/desktop/position_summary_report_view.h"
#include "features/pnl_reports/presentation/desktop/realised_pl_dialog.h"
#include "features/pnl_reports/presentation/desktop/script_position_tracking_view.h"
#include "features/pnl_reports/presentation/desktop/symbol_wise_position_view.h"
#include "features/pnl_reports/presentation/desktop/user_wise_pnl_view.h"
#include "features/pnl_reports/presentation/desktop/weekly_profit_loss_view.h"
#include "features/pnl_reports/presentation/symbol_drill_down_blocs.h"
#include "features/positions/domain/net_position_dialog_opener.h"
#include "features/positions/domain/open_position_dialog_opener.h"
#include "features/positions/domain/position_quote_source.h"
#include "features/trades/domain/todays_trades_reader.h"
#include "features/trading_chart/domain/chart_live_feed.h"

namespace brakenvale {

namespace {

// A symbol without a quote gives a default stamp. A found quote sets the last member to true,
// which keeps a real quote of zero prices distinct from no quote at all.
ReportQuoteStamp pnlStampOf(const PositionQuoteBook& book, const QString& symbol) {
    const std::optional<PositionQuote> q = book.quoteForSymbol(symbol);
    if (!q)
        return {};
    return ReportQuoteStamp{q->bid, q->ask, q->last, q->spreadPct, q->spreadActive, true};
}

// The session as the our-net figure reads it.
class ShellPnlSession final : public PnlSessionSource {
public:
    // The shell's signal is forwarded signal to signal, so listeners connect to this object alone.
    // Without a session nothing is connected and session() keeps answering from a default view.
    explicit ShellPnlSession(ShellSession* session) : m_session(session) {
        if (session)
            connect(session, &ShellSession::changed, this, &PnlSessionSource::changed);
    }
    PnlSession session() const override {
        PnlSession out;
        // The view is read anew on every call and nothing is cached here, so a sign-in or sign-out
        // shows at the next read. Once the shell's session is destroyed the pointer reads null and
        // the default view takes its place.
        const ShellSessionView view = m_session ? m_session->view() : ShellSessionView{};
        out.status = view.signedIn ? PnlSessionStatus::loggedIn : PnlSessionStatus::unauthenticated;
        out.hasUser = view.signedIn;
        // A missing user id becomes an empty string, while the role is passed on as the view holds
        // it.
        out.userId = view.userId.value_or(QString());
        out.role = view.role;
        return out;
    }

private:
    // Not owned: the QPointer clears itself when the shell's session is destroyed, which session()
    // relies on.
    QPointer<ShellSession> m_session;
};

// The market watch's quotes as the our-net figure holds them.
class MarketPnlQuotes final : public LiveQuotesSource {
public:
    // The parameters are moved into the members before the body runs, so the body must use
    // m_quotes; the parameter of nearly the same name is already empty there.
    MarketPnlQuotes(std::shared_ptr<LiveQuoteHolds> holds, std::shared_ptr<PositionQuoteSource> quotes)
        : m_holds(std::move(holds)), m_quotes(std::move(quotes)) {
        if (m_quotes)
            connect(m_quotes.get(), &PositionQuoteSource::quotesChanged, this, &LiveQuotesSource::quotesChanged);
    }
    // Closed depends on the holds alone: with a quote source but no holds, quotesChanged is still
    // forwarded, yet the source reports itself closed and subscribe does nothing.
    bool isClosed() const override { return !m_holds; }
    void subscribe(const QStringList& symbols) override {
        if (m_holds)
            m_holds->hold(symbols);
    }
    // The list is handed on as it came; no count of held symbols is kept here, so a caller has to
    // release what it subscribed.
    void release(const QStringList& symbols) override {
        if (m_holds)
            m_holds->release(symbols);
    }

private:
    std::shared_ptr<LiveQuoteHolds> m_holds;
    // Shared ownership keeps the sender of quotesChanged alive for as long as this adapter lives.
    std::shared_ptr<PositionQuoteSource> m_quotes;
};

// Besides registering services and pages, the module keeps the registry and an owner object for
// its sign-in handler. The helpers are static and take the registry as a parameter, so the page
// lambdas can call them without holding the module.
class PnlReportsModule final : public FeatureModule {
public:
    explicit PnlReportsModule(const ModuleMount& mount) : m_sl(mount.services) {}

    // The reports' readers (with their shared requests in flight) and the default report are
    // the signed-in user's: each session builds its own.
    ServiceScope servicesScope() const override { return ServiceScope::session; }

    // Services come in two kinds: lazy singletons, built at the first request and then shared, and
    // factories, which build a new object for each request. Readers are singletons so that their
    // users share one instance.
    void registerServices(ServiceRegistry& sl) override {
        // The lambdas below run after this call has returned, so each captures this pointer by
        // value. The registry has to outlive them.
        ServiceRegistry* registry = &sl;
        sl.registerLazySingleton<ProfitAndLossReportRemoteDataSource>(
            [registry] { return makeOverLayer<ProfitAndLossReportRemoteDataSource>(registry->get<RequestLayer>()); });
        sl.registerLazySingleton<PositionSummaryRemoteDataSource>(
            [registry] { return makeOverLayer<PositionSummaryRemoteDataSource>(registry->get<RequestLayer>()); });
        // The symbol drill-downs of the symbol-wise report: a new holder for whoever asks (no screen).
        sl.registerFactory<SymbolTradeListBloc>([registry] {
            // The reader is shared while the bloc is new each time. The inner lambda holds the
            // reader by shared pointer, so a bloc can still load after the caller has dropped
            // everything else.
            std::shared_ptr<PositionSummaryRemoteDataSource> source = registry->get<PositionSummaryRemoteDataSource>();
            return std::make_shared<SymbolTradeListBloc>([source] { return source->getSymbolTradeLog(); });
        });
        sl.registerFactory<SymbolOpenPositionBloc>([] { return std::make_shared<SymbolOpenPositionBloc>(); });
        sl.registerLazySingleton<SymbolWisePositionRemoteDataSource>(
            [registry] { return makeOverLayer<SymbolWisePositionRemoteDataSource>(registry->get<RequestLayer>()); });
        sl.registerLazySingleton<WeeklyProfitLossRemoteDataSource>(
            [registry] { return makeOverLayer<WeeklyProfitLossRemoteDataSource>(registry->get<RequestLayer>()); });
        sl.registerLazySingleton<ScriptPositionRemoteDataSource>(
            [registry] { return makeOverLayer<ScriptPositionRemoteDataSource>(registry->get<RequestLayer>()); });
        sl.registerLazySingleton<UserWisePnlRemoteDataSource>(
            [registry] { return makeOverLayer<UserWisePnlRemoteDataSource>(registry->get<RequestLayer>()); });
        // Registered under the interface, and subscribeSession looks it up by that same type. The
        // return type is spelled out because the lambda makes a DefaultOurNetCubit but must hand
        // back a pointer to the interface.
        sl.registerLazySingleton<DefaultOurNetSource>([registry]() -> std::shared_ptr<DefaultOurNetSource> {
            std::shared_ptr<ProfitAndLossReportRemoteDataSource> source =
                registry->get<ProfitAndLossReportRemoteDataSource>();
            // Read when the cubit is first built, not at registration, so quote services
            // registered in between are still found. Only the quotes and the spread check are
            // taken from the bundle.
            const ProfitAndLossServices services = servicesOf(*registry);
            return std::make_shared<DefaultOurNetCubit>([source] { return source->getOurNetSummary(); },
                                                        services.quotes, services.spreadAware);
        });
        // The binary children report: one reader, and a new holder for whoever asks (no screen).
        sl.registerLazySingleton<BinaryChildrenPnlRemoteDataSource>(
            [registry] { return makeOverLayer<BinaryChildrenPnlRemoteDataSource>(registry->get<RequestLayer>()); });
        // The bloc gets its two requests as separate functions over one reader, so it can start
        // them together and judge their failures separately.
        sl.registerFactory<BinaryChildrenPnlBloc>([registry] {
            std::shared_ptr<BinaryChildrenPnlRemoteDataSource> source =
                registry->get<BinaryChildrenPnlRemoteDataSource>();
            return std::make_shared<BinaryChildrenPnlBloc>([source] { return source->getBinaryChildrenPnl(); },
                                                           [source] { return source->getOurPlShare(); });
        });
        sl.registerLazySingleton<PnlSessionSource>([registry] {
            // A missing shell is not an error: the source is then built over a null session and
            // answers from the default view.
            std::shared_ptr<ShellServices> shell =
                registry->isRegistered<ShellServices>() ? registry->get<ShellServices>() : nullptr;
            return std::make_shared<ShellPnlSession>(shell ? shell->session : nullptr);
        });
        // Both parts are optional and tested one by one. Without holds the adapter reports closed;
        // without quotes it never signals a change.
        sl.registerLazySingleton<LiveQuotesSource>([registry] {
            return std::make_shared<MarketPnlQuotes>(
                registry->isRegistered<LiveQuoteHolds>() ? registry->get<LiveQuoteHolds>() : nullptr,
                registry->isRegistered<PositionQuoteSource>() ? registry->get<PositionQuoteSource>() : nullptr);
        });
    }

    void registerPages(PageRegistry& pages) override {
        // Page bodies are built long after this call, so the registry's address is captured and
        // not the module.
        ServiceRegistry* sl = &m_sl;
        // The back office: a super administrator, a master, a broker, and an administrator with the
        // "show_p_l" trigger setting (a client's Report menu has no entry, and the server answers
        // the back office only). A refused session lands on the market watch.
        registerReportPage(pages, sl, QStringLiteral("/profit-loss"), QStringLiteral("Profit & Loss"),
                           &profitAndLossAdmits, &profitAndLossBody);
        // "Symbol Wise P&L" and "Exchange Wise P&L": every signed-in role.
        for (const PositionSummaryGroup group : {PositionSummaryGroup::symbol, PositionSummaryGroup::exchange}) {
            // One view class serves both groups; the route, the title and the group passed to the
            // view all follow from the loop value, so they cannot drift apart.
            const QString route = group == PositionSummaryGroup::symbol ? QStringLiteral("/symbol-wise-pl")
                                                                        : QStringLiteral("/exchange-wise-report");
            registerReportPage(pages, sl, route, PositionSummaryReportView::titleOf(group), &signedIn,
                               [group](ServiceRegistry& registry, QWidget* parent) -> QWidget* {
                                   // The group is captured by value because the loop variable is
                                   // gone by the time a page is requested.
                                   return new PositionSummaryReportView(summaryServicesOf(registry), group, parent);
                               });
        }
        // "Symbol Wise Position Report": every signed-in role.
        registerReportPage(pages, sl, QStringLiteral("/symbol-wise-position"), SymbolWisePositionView::title(),
                           &signedIn, &symbolWisePositionBody);
        // "User Script Position Tracking": every signed-in role (a client without the user filter).
        registerReportPage(pages, sl, QStringLiteral("/user-script-position"), ScriptPositionTrackingView::title(),
                           &signedIn, &scriptPositionBody);
        // "User Wise Profit & Loss": the back office, whose Report menu offers it and whom alone the
        // server answers; a client lands on the market watch.
        registerReportPage(pages, sl, QStringLiteral("/user-wise-pl"), UserWisePnlView::title(), &backOffice,
                           &userWisePnlBody);
        // "Weekly Profit Loss Report": administrators and super administrators; anyone else lands
        // on the market watch.
        registerReportPage(pages, sl, QStringLiteral("/weekly-profit-loss"), WeeklyProfitLossView::title(),
                           &administratorsOnly, &weeklyProfitLossBody);
    }

    using ReportBody = std::function<QWidget*(ServiceRegistry& sl, QWidget* parent)>;

    // A report page at `route`, titled `title`: the report that `body` builds, in the Report
    // section's frame, for the sessions `access` admits.
    static void registerReportPage(PageRegistry& pages, ServiceRegistry* sl, const QString& route, QString title,
                                   ReportPageWrapper::AccessRule access, ReportBody body) {
        // The stored lambda may run once per visit to the route. Title, access rule and body are
        // therefore moved into it once but copied out on each request; moving them out would leave
        // the next visit without them.
        pages.registerBody(route,
                           [sl, title = std::move(title), access = std::move(access),
                            body = std::move(body)](const PageRequest& request) -> QWidget* {
                               ReportPageWrapper::Fields fields;
                               fields.title = title;
                               fields.access = access;
                               // The wrapper receives a function and not a finished widget, so the
                               // report is built when the wrapper calls it, with the parent it
                               // chooses.
                               fields.body = [sl, body](QWidget* parent) { return body(*sl, parent); };
                               // The frame's services are looked up at request time, so each page
                               // gets what is registered then. The requested parent is passed on,
                               // which ties the wrapper to Qt's parent ownership.
                               return new ReportPageWrapper(std::move(fields), sectionFrameServices(*sl),
                                                            request.parent);
                           });
    }

    static bool signedIn(const SectionSessionView& session) { return session.signedIn; }
    // The session's role is first mapped to a kind, and the kind decides. A signed-out session is
    // refused before its role is looked at.
    static bool backOffice(const SectionSessionView& session) {
        return session.signedIn && UserRoles::isBackOfficeKind(UserRoles::kindOf(session.role));
    }
    // Both conditions must hold. The trigger settings are asked with the role, and only once the
    // back-office test has passed.
    static bool profitAndLossAdmits(const SectionSessionView& session) {
        return backOffice(session) && session.triggers.showProfitLossReportMenuItem(session.role);
    }
    // Narrower than backOffice: a master or a broker passes that rule but is refused here.
    static bool administratorsOnly(const SectionSessionView& session) {
        return session.signedIn && UserRoles::isAdminOrSuperAdminSessionRole(session.role);
    }

    static QWidget* profitAndLossBody(ServiceRegistry& sl, QWidget* parent) {
        return new ProfitAndLossReportView(servicesOf(sl), ProfitAndLossReportView::Mode::page, {}, parent);
    }

    // The services are filled here and moved into the view, which has no need to know the
    // registry. The load lambda keeps the reader alive by shared pointer, so a view can ask again
    // at any time.
    static QWidget* symbolWisePositionBody(ServiceRegistry& sl, QWidget* parent) {
        SymbolWisePositionServices services;
        services.common = servicesOf(sl);
        std::shared_ptr<SymbolWisePositionRemoteDataSource> source = sl.get<SymbolWisePositionRemoteDataSource>();
        services.load = [source](SymbolWisePositionQuery query) {
            return source->getSymbolWisePositionReport(std::move(query));
        };
        // The opener stays unset when it is not registered. The view receives a plain pointer
        // without ownership, so the service has to outlive the view.
        if (sl.isRegistered<OpenPositionDialogOpener>())
            services.positions = sl.get<OpenPositionDialogOpener>().get();
        return new SymbolWisePositionView(std::move(services), parent);
    }

    static QWidget* scriptPositionBody(ServiceRegistry& sl, QWidget* parent) {
        ScriptPositionServices services;
        services.common = servicesOf(sl);
        std::shared_ptr<ScriptPositionRemoteDataSource> source = sl.get<ScriptPositionRemoteDataSource>();
        services.load = [source](ScriptPositionQuery query, int page) {
            return source->getUserScriptPositionTracking(std::move(query), page);
        };
        // Copied into the lambda below, because this local ends with the function while the dialog
        // opens later on a user's action.
        RealisedPLServices trades = realisedServicesOf(sl);
        // An exchange that is not set is passed on as such, so the dialog can tell it from an
        // empty name.
        services.openTrades = [trades](QWidget* context, std::optional<QString> exchange, QString symbol,
                                       QString userName) {
            TradeDialog::show(context, trades, exchange, symbol, userName);
        };
        return new ScriptPositionTrackingView(std::move(services), parent);
    }

    static QWidget* userWisePnlBody(ServiceRegistry& sl, QWidget* parent) {
        UserWisePnlServices services;
        services.common = servicesOf(sl);
        std::shared_ptr<UserWisePnlRemoteDataSource> source = sl.get<UserWisePnlRemoteDataSource>();
        // The query holds the days and the user; the page number travels beside it, so the same
        // query can be repeated for the next page.
        services.load = [source](UserWisePnlQuery query, int page) {
            return source->getUserWiseProfitAndLossReport(std::move(query), page);
        };
        // The export launcher is optional and borrowed, like the openers of the other bodies.
        if (sl.isRegistered<AdminTradingExportLauncher>())
            services.server = sl.get<AdminTradingExportLauncher>().get();
        return new UserWisePnlView(std::move(services), parent);
    }

    // The one body that does without servicesOf: its view is given a loader and an exporter, but
    // no quotes, session or dialog openers.
    static QWidget* weeklyProfitLossBody(ServiceRegistry& sl, QWidget* parent) {
        WeeklyProfitLossServices services;
        std::shared_ptr<WeeklyProfitLossRemoteDataSource> source = sl.get<WeeklyProfitLossRemoteDataSource>();
        // groupBy is the text the server groups by, such as "client" or "root_master" from
        // groupByForUserType.
        services.load = [source](QString groupBy, int page) {
            return source->getWeeklyProfitLossReport(std::move(groupBy), page);
        };
        if (sl.isRegistered<TableExportService>())
            services.exporter = sl.get<TableExportService>().get();
        return new WeeklyProfitLossView(std::move(services), parent);
    }

    // Shared by the script tracking body and the summary reports, which both open trade dialogs.
    static RealisedPLServices realisedServicesOf(ServiceRegistry& sl) {
        RealisedPLServices out;
        if (sl.isRegistered<TodaysTradesReader>()) {
            ServiceRegistry* registry = &sl;
            // The reader is looked up when the dialog asks, not now, so opening a report does not
            // build it. Without a registered reader the function stays empty, and calling an empty
            // std::function throws.
            out.trades = [registry] { return registry->get<TodaysTradesReader>(); };
        }
        // The role is a function over the live session, so a dialog sees the role at the time it
        // asks.
        out.role = servicesOf(sl).role;
        return out;
    }

    // Carries the loaders of both summary groups; the view is told its group separately. The
    // symbol-wise loader takes a query, the exchange-wise one takes none.
    static PositionSummaryServices summaryServicesOf(ServiceRegistry& sl) {
        PositionSummaryServices out;
        out.common = servicesOf(sl);
        std::shared_ptr<PositionSummaryRemoteDataSource> source = sl.get<PositionSummaryRemoteDataSource>();
        out.loadSymbolWise = [source](SymbolWisePLQuery query) {
            return source->getSymbolWisePLReport(std::move(query));
        };
        out.loadExchangeWise = [source] { return source->getExchangeWisePLReport(); };
        if (sl.isRegistered<NetPositionDialogOpener>())
            out.m2m = sl.get<NetPositionDialogOpener>().get();
        RealisedPLServices realised = realisedServicesOf(sl);
        // An exchange is always given, the symbol may be absent: an exchange row can open the
        // dialog without naming one.
        out.openRealised = [realised](QWidget* context, QString exchange, std::optional<QString> symbol) {
            RealisedPLDialog::show(context, realised, exchange, symbol);
        };
        return out;
    }

    void subscribeSession(SessionHub& hub) override {
        ServiceRegistry* sl = &m_sl;
        // A master's default report is read at once (its figure may be on screen already).
        hub.onSignedIn(&m_owner, [sl](const SignedInSession& session) {
            // Other roles cause no load here. The lookup builds the source on first use, and
            // ensureLoaded is then called on it at every such sign-in.
            if (UserRoles::isMasterSessionRole(session.role) && sl->isRegistered<DefaultOurNetSource>())
                sl->get<DefaultOurNetSource>()->ensureLoaded();
        });
    }

    // What the screens read, from the engine's services (each one optional).
    static ProfitAndLossServices servicesOf(ServiceRegistry& sl) {
        ProfitAndLossServices out;
        // The one lookup here without an isRegistered test: registerServices provides this reader,
        // so it must have run before any caller gets this far.
        std::shared_ptr<ProfitAndLossReportRemoteDataSource> source = sl.get<ProfitAndLossReportRemoteDataSource>();
        out.load = [source](std::optional<qint64> profile) { return source->getProfitAndLossReportInParts(profile); };
        std::shared_ptr<PositionQuoteSource> quotes =
            sl.isRegistered<PositionQuoteSource>() ? sl.get<PositionQuoteSource>() : nullptr;
        // The three functions below are set together or not at all. Without a quote source they
        // stay empty, so a caller has to test them before use.
        if (quotes) {
            out.quotes = [quotes] { return quotes->quotes(); };
            // The owner is the receiver of the connection, so Qt drops the callback when that
            // object is destroyed. A screen passes an object that does not outlive what its
            // callback touches.
            out.live.onMarketChange = [quotes](QObject* owner, std::function<void()> onChange) {
                QObject::connect(quotes.get(), &PositionQuoteSource::quotesChanged, owner, std::move(onChange));
            };
            // The book is fetched at each call, so a stamp reflects the quotes of that moment. An
            // unquoted symbol gives a default stamp.
            out.live.quoteOf = [quotes](const QString& symbol) { return pnlStampOf(quotes->quotes(), symbol); };
        }
        // Tested apart from the quote source: prices can be readable even when symbols cannot be
        // held, and the reverse.
        if (sl.isRegistered<LiveQuoteHolds>()) {
            std::shared_ptr<LiveQuoteHolds> holds = sl.get<LiveQuoteHolds>();
            out.live.hold = [holds](const QStringList& symbols) { holds->hold(symbols); };
            out.live.release = [holds](const QStringList& symbols) { holds->release(symbols); };
        }
        std::shared_ptr<ShellServices> shell = sl.isRegistered<ShellServices>() ? sl.get<ShellServices>() : nullptr;
        // The functions below capture this guarded pointer by value. A screen that is still open
        // when the session object goes away then reads null and not a dangling address.
        QPointer<ShellSession> session(shell ? shell->session : nullptr);
        out.spreadAware = [session] { return sessionSeesSpread(session); };
        // No session and a session without a role both give an empty string.
        out.role = [session] { return session ? session->view().role.value_or(QString()) : QString(); };
        // From here on the bundle borrows plain pointers. Each one stays unset when its service is
        // not registered, and none keeps its service alive.
        if (sl.isRegistered<TableExportService>())
            out.exporter = sl.get<TableExportService>().get();
        if (sl.isRegistered<BookFilterOptions>())
            out.filterOptions = sl.get<BookFilterOptions>().get();
        if (sl.isRegistered<UserDetailsDialogOpener>())
            out.openers.details = sl.get<UserDetailsDialogOpener>().get();
        if (sl.isRegistered<UserUpdateAccessOpener>())
            out.openers.updateAccess = sl.get<UserUpdateAccessOpener>().get();
        if (sl.isRegistered<UserEditFlowOpener>())
            out.openers.edit = sl.get<UserEditFlowOpener>().get();
        return out;
    }

private:
    // Returns a copy, or a default set when none is registered, so a page can always be framed.
    static SectionFrameServices sectionFrameServices(ServiceRegistry& sl) {
        return sl.isRegistered<SectionFrameServices>() ? *sl.get<SectionFrameServices>() : SectionFrameServices{};
    }

    // Held by reference, so the registry has to outlive the module and the page lambdas that
    // captured its address.
    ServiceRegistry& m_sl;
    // Stands as the owner of the sign-in handler at the hub, and lasts exactly as long as the
    // module.
    QObject m_owner;
};

} // namespace

// The concrete class stays private to this unit; callers work through FeatureModule alone. The
// mount's services must outlive the returned module.
std::unique_ptr<FeatureModule> makePnlReportsModule(const ModuleMount& mount) {
    return std::make_unique<PnlReportsModule>(mount);
}

} // namespace brakenvale

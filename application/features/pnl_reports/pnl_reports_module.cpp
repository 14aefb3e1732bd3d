#include "features/pnl_reports/pnl_reports_module.h"

#include "config/shell/app_bar_section.h"
#include "config/shell/shell_session.h"
#include "core/di/service_registry.h"
#include "core/export/table_export_service.h"
#include "core/network/request_layer.h"
#include "core/router/page_registry.h"
#include "core/session/session_hub.h"
#include "core/utils/user_roles.h"
#include "core/widgets/desktop/screens/report_page_wrapper.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/pnl_reports/data/binary_children_pnl_remote_data_source.h"
#include "features/pnl_reports/data/pnl_report_remote_data_source.h"
#include "features/pnl_reports/presentation/binary_children_pnl_bloc.h"
#include "features/pnl_reports/presentation/default_our_net_cubit.h"
#include "features/pnl_reports/presentation/desktop/pnl_report_view.h"
#include "features/positions/domain/position_quote_source.h"
#include "features/trading_chart/domain/chart_live_feed.h"

namespace brakenvale {

namespace {

ReportQuoteStamp pnlStampOf(const PositionQuoteBook& book, const QString& symbol) {
    const std::optional<PositionQuote> q = book.quoteForSymbol(symbol);
    if (!q)
        return {};
    return ReportQuoteStamp{q->bid, q->ask, q->last, q->spreadPct, q->spreadActive, true};
}

// The session as the our-net figure reads it.
class ShellPnlSession final : public PnlSessionSource {
public:
    explicit ShellPnlSession(ShellSession* session) : m_session(session) {
        if (session)
            connect(session, &ShellSession::changed, this, &PnlSessionSource::changed);
    }
    PnlSession session() const override {
        PnlSession out;
        const ShellSessionView view = m_session ? m_session->view() : ShellSessionView{};
        out.status = view.signedIn ? PnlSessionStatus::loggedIn : PnlSessionStatus::unauthenticated;
        out.hasUser = view.signedIn;
        out.userId = view.userId.value_or(QString());
        out.role = view.role;
        return out;
    }

private:
    QPointer<ShellSession> m_session;
};

// The market watch's quotes as the our-net figure holds them.
class MarketPnlQuotes final : public LiveQuotesSource {
public:
    MarketPnlQuotes(std::shared_ptr<LiveQuoteHolds> holds, std::shared_ptr<PositionQuoteSource> quotes)
        : m_holds(std::move(holds)), m_quotes(std::move(quotes)) {
        if (m_quotes)
            connect(m_quotes.get(), &PositionQuoteSource::quotesChanged, this, &LiveQuotesSource::quotesChanged);
    }
    bool isClosed() const override { return !m_holds; }
    void subscribe(const QStringList& symbols) override {
        if (m_holds)
            m_holds->hold(symbols);
    }
    void release(const QStringList& symbols) override {
        if (m_holds)
            m_holds->release(symbols);
    }

private:
    std::shared_ptr<LiveQuoteHolds> m_holds;
    std::shared_ptr<PositionQuoteSource> m_quotes;
};

class PnlReportsModule final : public FeatureModule {
public:
    explicit PnlReportsModule(const ModuleMount& mount) : m_sl(mount.services) {}

    void registerServices(ServiceRegistry& sl) override {
        ServiceRegistry* registry = &sl;
        sl.registerLazySingleton<ProfitAndLossReportRemoteDataSource>([registry] {
            std::shared_ptr<RequestLayer> layer = registry->get<RequestLayer>();
            auto source = std::make_shared<ProfitAndLossReportRemoteDataSource>(layer->apiType(), layer->api());
            return std::shared_ptr<ProfitAndLossReportRemoteDataSource>(
                source.get(), [source, layer](ProfitAndLossReportRemoteDataSource*) mutable {
                    source.reset();
                    layer.reset();
                });
        });
        sl.registerLazySingleton<DefaultOurNetSource>([registry]() -> std::shared_ptr<DefaultOurNetSource> {
            std::shared_ptr<ProfitAndLossReportRemoteDataSource> source =
                registry->get<ProfitAndLossReportRemoteDataSource>();
            const ProfitAndLossServices services = servicesOf(*registry);
            return std::make_shared<DefaultOurNetCubit>(
                [source] { return source->getProfitAndLossReport(std::nullopt); }, services.quotes,
                services.spreadAware);
        });
        // The binary children report: one reader, and a new holder for whoever asks (no screen).
        sl.registerLazySingleton<BinaryChildrenPnlRemoteDataSource>([registry] {
            std::shared_ptr<RequestLayer> layer = registry->get<RequestLayer>();
            auto source = std::make_shared<BinaryChildrenPnlRemoteDataSource>(layer->apiType(), layer->api());
            return std::shared_ptr<BinaryChildrenPnlRemoteDataSource>(
                source.get(), [source, layer](BinaryChildrenPnlRemoteDataSource*) mutable {
                    source.reset();
                    layer.reset();
                });
        });
        sl.registerFactory<BinaryChildrenPnlBloc>([registry] {
            std::shared_ptr<BinaryChildrenPnlRemoteDataSource> source =
                registry->get<BinaryChildrenPnlRemoteDataSource>();
            return std::make_shared<BinaryChildrenPnlBloc>([source] { return source->getBinaryChildrenPnl(); },
                                                           [source] { return source->getOurPlShare(); });
        });
        sl.registerLazySingleton<PnlSessionSource>([registry] {
            std::shared_ptr<ShellServices> shell =
                registry->isRegistered<ShellServices>() ? registry->get<ShellServices>() : nullptr;
            return std::make_shared<ShellPnlSession>(shell ? shell->session : nullptr);
        });
        sl.registerLazySingleton<LiveQuotesSource>([registry] {
            return std::make_shared<MarketPnlQuotes>(
                registry->isRegistered<LiveQuoteHolds>() ? registry->get<LiveQuoteHolds>() : nullptr,
                registry->isRegistered<PositionQuoteSource>() ? registry->get<PositionQuoteSource>() : nullptr);
        });
    }

    void registerPages(PageRegistry& pages) override {
        ServiceRegistry* sl = &m_sl;
        // A super administrator and every role but administrators; an administrator with the
        // "show_p_l" trigger setting. A refused session lands on the market watch.
        pages.registerBody(QStringLiteral("/profit-loss"), [sl](const PageRequest& request) -> QWidget* {
            ReportPageWrapper::Fields fields;
            fields.title = QStringLiteral("Profit & Loss");
            fields.access = [](const SectionSessionView& session) {
                return session.signedIn && session.triggers.showProfitLossReportMenuItem(session.role);
            };
            fields.body = [sl](QWidget* parent) -> QWidget* {
                return new ProfitAndLossReportView(servicesOf(*sl), ProfitAndLossReportView::Mode::page, {}, parent);
            };
            return new ReportPageWrapper(std::move(fields), sectionFrameServices(*sl), request.parent);
        });
    }

    void subscribeSession(SessionHub& hub) override {
        ServiceRegistry* sl = &m_sl;
        // The default report belongs to one session: forgotten at every sign-in, switch and
        // sign-out, and read again at once for a master (whose figure may be on screen already).
        const auto reset = [sl] {
            if (sl->isRegistered<DefaultOurNetSource>())
                sl->get<DefaultOurNetSource>()->reset();
        };
        hub.onSignedIn(&m_owner, [sl, reset](const SignedInSession& session) {
            reset();
            if (UserRoles::isMasterSessionRole(session.role) && sl->isRegistered<DefaultOurNetSource>())
                sl->get<DefaultOurNetSource>()->ensureLoaded();
        });
        hub.onSignedOut(&m_owner, reset);
    }

    // What the screens read, from the engine's services (each one optional).
    static ProfitAndLossServices servicesOf(ServiceRegistry& sl) {
        ProfitAndLossServices out;
        std::shared_ptr<ProfitAndLossReportRemoteDataSource> source = sl.get<ProfitAndLossReportRemoteDataSource>();
        out.load = [source](std::optional<qint64> profile) { return source->getProfitAndLossReport(profile); };
        std::shared_ptr<PositionQuoteSource> quotes =
            sl.isRegistered<PositionQuoteSource>() ? sl.get<PositionQuoteSource>() : nullptr;
        if (quotes) {
            out.quotes = [quotes] { return quotes->quotes(); };
            out.live.onMarketChange = [quotes](QObject* owner, std::function<void()> onChange) {
                QObject::connect(quotes.get(), &PositionQuoteSource::quotesChanged, owner, std::move(onChange));
            };
            out.live.quoteOf = [quotes](const QString& symbol) { return pnlStampOf(quotes->quotes(), symbol); };
        }
        if (sl.isRegistered<LiveQuoteHolds>()) {
            std::shared_ptr<LiveQuoteHolds> holds = sl.get<LiveQuoteHolds>();
            out.live.hold = [holds](const QStringList& symbols) { holds->hold(symbols); };
            out.live.release = [holds](const QStringList& symbols) { holds->release(symbols); };
        }
        std::shared_ptr<ShellServices> shell = sl.isRegistered<ShellServices>() ? sl.get<ShellServices>() : nullptr;
        QPointer<ShellSession> session(shell ? shell->session : nullptr);
        out.spreadAware = [session] { return sessionSeesSpread(session); };
        out.role = [session] { return session ? session->view().role.value_or(QString()) : QString(); };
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
    static SectionFrameServices sectionFrameServices(ServiceRegistry& sl) {
        return sl.isRegistered<SectionFrameServices>() ? *sl.get<SectionFrameServices>() : SectionFrameServices{};
    }

    ServiceRegistry& m_sl;
    QObject m_owner;
};

} // namespace

std::unique_ptr<FeatureModule> makePnlReportsModule(const ModuleMount& mount) {
    return std::make_unique<PnlReportsModule>(mount);
}

} // namespace brakenvale

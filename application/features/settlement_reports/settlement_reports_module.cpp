/*
 * Wires the settlement reports into the application: it registers their readers, use cases and
 * state holders for the session, mounts three report pages and adds the bill summary to the market
 * watch tools. The page and tool closures keep a pointer to the service registry and resolve
 * services when a page is built or the tool opens, not when they are registered. On each page the
 * body builder stores its widget in a shared guarded pointer, and the export actions read that
 * pointer, so an export without a living page does nothing.
 */
#include "features/settlement_reports/settlement_reports_module.h"

#include "config/shell/app_bar_section.h"
#include "config/shell/shell_session.h"
#include "core/di/service_registry.h"
#include "core/di/use_cases_over.h"
#include "core/export/desktop_file_opener.h"
#include "core/export/table_export_service.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "core/router/market_watch_tools_dialog.h"
#include "core/router/page_registry.h"
#include "core/router/tool_registry.h"
#include "core/session/session_hub.h"
#include "core/state/page_choices.h"
#include "core/utils/user_roles.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/screens/report_page_wrapper.h"
#include "features/account_stream/own_user_filter.h"
#include "features/account_stream/user_filter_controls.h"
#include "features/settlement/domain/settlement_progress_repository.h"
#include "features/settlement_reports/data/settlement_bill_remote_data_source.h"
#include "features/settlement_reports/data/settlement_report_remote_data_source.h"
#include "features/settlement_reports/data/users_bill_summary_remote_data_source.h"
#include "features/settlement_reports/presentation/bill_generate_bloc.h"
#include "features/settlement_reports/presentation/desktop/bill_generate_page.h"
#include "features/settlement_reports/presentation/desktop/settlement_bill_files.h"
#include "features/settlement_reports/presentation/desktop/settlement_sharing_screen.h"
#include "features/settlement_reports/presentation/desktop/settlement_statement_screen.h"
#include "features/settlement_reports/presentation/desktop/users_bill_summary_dialog.h"
#include "features/settlement_reports/presentation/settlement_report_bloc.h"
#include "features/settlement_reports/presentation/settlement_sharing_bloc.h"
#include "features/settlement_reports/presentation/users_bill_summary_bloc.h"

#include <QPointer>

namespace brakenvale {

namespace {

// Makes a dependency optional: the registry is asked for the object only after it confirms the
// type, and callers get null to branch on.
template <class T>
std::shared_ptr<T> registeredOr(ServiceRegistry& sl) {
    return sl.isRegistered<T>() ? sl.get<T>() : nullptr;
}

// Says what failed (outside the coroutines, whose bodies take no braced lists).
void settlementExportFailed(QWidget* context, const QString& message) {
    AppToast::show(context, {.message = message, .tone = SnackBarTone::error});
}

// Says a file was saved, as the other screens' exports say it.
void settlementExportSaved(QWidget* context, TableExportService::Format format) {
    AppToast::show(context, {.message = format == TableExportService::Format::pdf
                                            ? QStringLiteral("PDF exported successfully.")
                                            : QStringLiteral("Spreadsheet exported successfully."),
                             .tone = SnackBarTone::success});
}

// Runs a page export and says what failed; a cancelled save says nothing.
QCoro::Task<void> settlementRunExport(std::shared_ptr<QPointer<SettlementStatementScreen>> holder,
                                      TableExportService::Format format) {
    // A copy of the guarded pointer, which turns null by itself if the screen is destroyed while
    // the export waits. That is why it is tested here and again after the co_await.
    QPointer<SettlementStatementScreen> screen = *holder;
    if (!screen)
        co_return;
    // The task is kept in a named local, so it lives in this coroutine's frame for the whole wait.
    auto pending = screen->exportStatement(format);
    const Result<bool> done = co_await pending;
    // Failure shows an error, true shows the saved message, and false, the cancelled save, shows
    // nothing. With the screen gone there is no widget to show a toast on, so the outcome is
    // dropped. The order of tests matters: a failed result reaches the second branch only when the
    // screen is null, so value() is not read from a failure.
    if (done.isFailure() && screen)
        settlementExportFailed(screen, done.failure().message());
    else if (screen && done.value())
        settlementExportSaved(screen, format);
}

// Follows the same course as settlementRunExport, for the sharing screen and its exportReport. A
// change to the handling of lost screens or cancelled saves belongs in both.
QCoro::Task<void> settlementSharingExport(std::shared_ptr<QPointer<SettlementSharingScreen>> holder,
                                          TableExportService::Format format) {
    QPointer<SettlementSharingScreen> screen = *holder;
    // The holder is empty until the wrapper has built the body, and an export asked for by then
    // ends without a message.
    if (!screen)
        co_return;
    auto pending = screen->exportReport(format);
    const Result<bool> done = co_await pending;
    if (done.isFailure() && screen)
        settlementExportFailed(screen, done.failure().message());
    else if (screen && done.value())
        settlementExportSaved(screen, format);
}

// Saves an exported bill through the window's save dialog (none: a failure that says so).
QCoro::Task<Result<bool>> settlementBillSave(std::shared_ptr<ExportFileSaver> held, QByteArray bytes, QString title,
                                             QString name) {
    if (!held)
        co_return Result<bool>(ExportFailure(QStringLiteral("no save dialog")));
    // The saver is a by-value parameter, so this coroutine's frame shares its ownership until the
    // save is over, even if other holders let go of it meanwhile.
    auto pending = held->saveAndOpen(std::move(bytes), std::move(title), std::move(name));
    Result<bool> done = co_await pending;
    co_return done;
}

// `Source` built over the session's request layer, which it keeps alive while it lives, and the
// use case `Read` over it.
template <class Source, class Read>
void registerReadOverLayer(ServiceRegistry& sl) {
    // The request layer is resolved when the source is first asked for, not at registration. The
    // closure refers to the registry by reference, so it must not be run after the registry is
    // gone.
    sl.registerLazySingleton<Source>([&sl] { return makeOverLayer<Source>(sl.get<RequestLayer>()); });
    registerUseCasesOver<Source, Read>(sl);
}

// The frame's export actions hand the format to the page's state holder.
QCoro::Task<void> settlementBillExport(std::shared_ptr<QPointer<BillGeneratePage>> holder, QString format) {
    // A page already closed makes this a no-op. The task ends once the event is handed over, so
    // its completion does not mean that the bill was saved.
    if (QPointer<BillGeneratePage> page = *holder)
        page->bloc()->add(ExportBillFileEvent{std::move(format)});
    // The only coroutine keyword in the body: without it this would be an ordinary function that
    // lacks a return value.
    co_return;
}

// Keeps a reference to the mount's registry and owns no services. The closures given to the tool
// and page registries capture the registry's address, not the module, so it is the registry that
// must outlive them.
class SettlementReportsModule final : public FeatureModule {
public:
    explicit SettlementReportsModule(const ModuleMount& mount) : m_sl(mount.services) {}

    // The statements' readers and the session's bill folder are the signed-in user's: each
    // session builds its own (the folder goes with it).
    ServiceScope servicesScope() const override { return ServiceScope::session; }

    void registerServices(ServiceRegistry& sl) override {
        // The factories below run later and capture this address, so they resolve from the
        // registry passed in here.
        ServiceRegistry* registry = &sl;
        registerReadOverLayer<SettlementReportRemoteDataSource, GetSettlementReport>(sl);
        // A new state holder for the page and for every user dialog.
        sl.registerFactory<SettlementReportBloc>([registry] {
            // The periods use case is not among this module's own registrations, so it must be in
            // the registry by the time the first state holder is built.
            return std::make_shared<SettlementReportBloc>(registry->get<GetSettlementReport>(),
                                                          registry->get<GetSettlementPeriodsUseCase>());
        });
        registerBills(sl);
        registerSummaryAndSharing(sl);
    }

    static void registerSummaryAndSharing(ServiceRegistry& sl) {
        // Each reader here is a lazy singleton, while the state holders come from factories. Two
        // open views therefore share the reader but not the chosen period or the loaded rows.
        ServiceRegistry* registry = &sl;
        registerReadOverLayer<UsersBillSummaryRemoteDataSource, GetBillSummaryData>(sl);
        sl.registerFactory<UsersBillSummaryBloc>([registry] {
            return std::make_shared<UsersBillSummaryBloc>(registry->get<GetBillSummaryData>(),
                                                          registry->get<GetSettlementPeriodsUseCase>());
        });
        registerReadOverLayer<SettlementSharingRemoteDataSource, GetSettlementSharingReport>(sl);
        sl.registerFactory<SettlementSharingReportBloc>([registry] {
            return std::make_shared<SettlementSharingReportBloc>(registry->get<GetSettlementSharingReport>(),
                                                                 registry->get<GetSettlementPeriodsUseCase>());
        });
    }

    void registerTools(ToolRegistry& tools) override {
        // The address of the registry itself, since m_sl is a reference. Everything below is
        // resolved each time the tool is opened.
        ServiceRegistry* sl = &m_sl;
        tools.registerTool(MarketWatchToolsDialog::usersBillSummary, [sl](QWidget* context) {
            UsersBillSummaryServices services;
            services.newBloc = [sl] { return sl->get<UsersBillSummaryBloc>(); };
            services.newUserFilter = [sl] { return makeOwnUserFilter(*sl); };
            std::shared_ptr<ShellServices> shell = registeredOr<ShellServices>(*sl);
            // Only a guarded pointer to the session goes into the role closure. The role is read
            // at each call, so a later change is seen, and a destroyed session or an absent role
            // gives an empty string.
            QPointer<ShellSession> session(shell ? shell->session : nullptr);
            services.role = [session] { return session ? session->view().role.value_or(QString()) : QString(); };
            UsersBillSummaryContent::show(context, std::move(services));
        });
    }

    static void registerBills(ServiceRegistry& sl) {
        ServiceRegistry* registry = &sl;
        registerReadOverLayer<SettlementBillRemoteDataSource, DownloadSettlementBill>(sl);
        // The session's private bill folder, removed with the session.
        sl.registerLazySingleton<SettlementBillFiles>([] { return std::make_shared<SettlementBillFiles>(); });
        // This one is registered for the application, so it can already be there when a later
        // session registers its services. The test keeps the existing opener instead of
        // registering a second one.
        if (!sl.isRegistered<FileOpener>())
            sl.registerApplicationLazySingleton<FileOpener>(
                []() -> std::shared_ptr<FileOpener> { return std::make_shared<DesktopFileOpener>(); });
        sl.registerFactory<BillGenerateBloc>([registry] {
            // Looked up as each state holder is built, and then shared by its save closure. When
            // none is registered the closure is still made, and settlementBillSave turns the null
            // saver into a failure at the time of saving.
            std::shared_ptr<ExportFileSaver> saver = registeredOr<ExportFileSaver>(*registry);
            BillGenerateBloc::SaveFile save = [saver](QByteArray bytes, QString title, QString name) {
                return settlementBillSave(saver, std::move(bytes), std::move(title), std::move(name));
            };
            return std::make_shared<BillGenerateBloc>(registry->get<DownloadSettlementBill>(),
                                                      registry->get<GetSettlementPeriodsUseCase>(), std::move(save));
        });
    }

    // Collects what the bill page needs. Services looked up with registeredOr may be absent, and
    // the page then gets a null or default member instead of failing to build.
    static BillGenerateServices billServices(ServiceRegistry& sl) {
        BillGenerateServices out;
        ServiceRegistry* registry = &sl;
        // While the page's tab stays open, every build of the page takes the same holder: its
        // choices, a bill on its way and the bill shown come back with it.
        out.newBloc = [registry]() -> std::shared_ptr<BillGenerateBloc> {
            const std::function<std::shared_ptr<BillGenerateBloc>()> make = [registry] {
                return registry->get<BillGenerateBloc>();
            };
            // Without PageChoices there is nowhere to keep a holder, so each build of the page
            // starts with a new one. The key used below is the path that registerPages mounts the
            // page under.
            if (!registry->isRegistered<PageChoices>())
                return make();
            return registry->get<PageChoices>()->keptHolder(QStringLiteral("/bill-generate"), make);
        };
        std::shared_ptr<ShellServices> shell = registeredOr<ShellServices>(sl);
        QPointer<ShellSession> session(shell ? shell->session : nullptr);
        out.session = [session] {
            BillSessionView view;
            // A session that is gone yields the default view, with none of its fields filled in.
            if (!session)
                return view;
            // One snapshot serves all the fields, so they describe the same moment. Absent
            // optionals become empty strings: a session without a user id reaches the page with an
            // empty profileId.
            const ShellSessionView s = session->view();
            view.signedIn = s.signedIn;
            view.role = s.role.value_or(QString());
            view.profileId = s.userId.value_or(QString());
            view.username = s.userName.value_or(QString());
            view.name = s.name;
            return view;
        };
        // Only the address is handed on, and this local share ends with the if. The registry's own
        // share has to keep the object alive while the page uses it; the same goes for the opener
        // below.
        if (std::shared_ptr<ViewUserFilterCubit> users = registeredOr<ViewUserFilterCubit>(sl))
            out.users = users.get();
        out.files = registeredOr<SettlementBillFiles>(sl);
        if (std::shared_ptr<FileOpener> opener = registeredOr<FileOpener>(sl))
            out.opener = opener.get();
        out.choices = registeredOr<PageChoices>(sl);
        return out;
    }

    void registerPages(PageRegistry& pages) override {
        ServiceRegistry* sl = &m_sl;
        // Administrators and masters (a client has no statement of users below it).
        pages.registerBody(QStringLiteral("/settlement"), [sl](const PageRequest& request) -> QWidget* {
            // The body builder and both export actions are separate closures that outlive this
            // call, so they share the pointer through the heap. It is null before the body is
            // built, names the screen built last, and turns null again when that screen is
            // destroyed.
            auto holder = std::make_shared<QPointer<SettlementStatementScreen>>();
            ReportPageWrapper::Fields fields;
            fields.title = QStringLiteral("Settlement");
            // Shuts out one role instead of listing those admitted: a signed-in session passes
            // with whatever role isClientSessionRole does not match. The sharing page below does
            // the reverse and names the roles it admits.
            fields.access = [](const SectionSessionView& session) {
                return session.signedIn && !UserRoles::isClientSessionRole(session.role);
            };
            // Runs when the wrapper asks for the body, so the statement's services are gathered
            // then and not when the page is registered.
            fields.body = [sl, holder](QWidget* parent) -> QWidget* {
                auto* screen = new SettlementStatementScreen(statementServices(*sl), parent);
                *holder = screen;
                return screen;
            };
            fields.onExportPdf = [holder] { return settlementRunExport(holder, TableExportService::Format::pdf); };
            fields.onExportExcel = [holder] { return settlementRunExport(holder, TableExportService::Format::xlsx); };
            return new ReportPageWrapper(std::move(fields), sectionFrameServices(*sl), request.parent);
        });
        pages.registerBody(QStringLiteral("/bill-generate"), [sl](const PageRequest& request) -> QWidget* {
            auto holder = std::make_shared<QPointer<BillGeneratePage>>();
            ReportPageWrapper::Fields fields;
            fields.title = QStringLiteral("Bill Generate");
            // The access field keeps its default on this page. Sign-in state and role reach the
            // page through the session closure that billServices makes.
            fields.body = [sl, holder](QWidget* parent) -> QWidget* {
                auto* page = new BillGeneratePage(billServices(*sl), parent);
                *holder = page;
                return page;
            };
            // The format travels as text inside an event here, not as the enum the other two pages
            // pass to their screens.
            fields.onExportPdf = [holder] { return settlementBillExport(holder, QStringLiteral("pdf")); };
            fields.onExportExcel = [holder] { return settlementBillExport(holder, QStringLiteral("xlsx")); };
            return new ReportPageWrapper(std::move(fields), sectionFrameServices(*sl), request.parent);
        });
        // Administrators (the menu offers it to them alone).
        pages.registerBody(QStringLiteral("/settlement-with-sharing"), [sl](const PageRequest& request) -> QWidget* {
            auto holder = std::make_shared<QPointer<SettlementSharingScreen>>();
            ReportPageWrapper::Fields fields;
            fields.title = QStringLiteral("Settlement with % Sharing");
            fields.access = [](const SectionSessionView& session) {
                return session.signedIn && UserRoles::isAdminOrSuperAdminSessionRole(session.role);
            };
            fields.body = [sl, holder](QWidget* parent) -> QWidget* {
                SettlementSharingServices services;
                services.newBloc = [sl] { return sl->get<SettlementSharingReportBloc>(); };
                // Without a registered exporter the member keeps its default, and the screen is
                // built all the same.
                if (std::shared_ptr<TableExportService> exporter = registeredOr<TableExportService>(*sl))
                    services.exporter = exporter.get();
                auto* screen =
                    new SettlementSharingScreen(services, std::nullopt, QString(), QStringLiteral("This Week"), parent);
                *holder = screen;
                return screen;
            };
            fields.onExportPdf = [holder] { return settlementSharingExport(holder, TableExportService::Format::pdf); };
            fields.onExportExcel = [holder] {
                return settlementSharingExport(holder, TableExportService::Format::xlsx);
            };
            return new ReportPageWrapper(std::move(fields), sectionFrameServices(*sl), request.parent);
        });
    }

    static SettlementStatementServices statementServices(ServiceRegistry& sl) {
        SettlementStatementServices out;
        ServiceRegistry* registry = &sl;
        out.newBloc = [registry] { return registry->get<SettlementReportBloc>(); };
        // As in billServices, the screen gets a bare address, so the registered exporter must live
        // as long as the screen uses it.
        if (std::shared_ptr<TableExportService> exporter = registeredOr<TableExportService>(sl))
            out.exporter = exporter.get();
        out.choices = registeredOr<PageChoices>(sl);
        return out;
    }

private:
    static SectionFrameServices sectionFrameServices(ServiceRegistry& sl) {
        // Gives a copy of the registered frame services, or a default set when there are none, so
        // the pages can be built either way.
        return sl.isRegistered<SectionFrameServices>() ? *sl.get<SectionFrameServices>() : SectionFrameServices{};
    }

    ServiceRegistry& m_sl;
};

} // namespace

// The module class is local to this source, so this function is how other code obtains it. The
// caller owns the module, which keeps only the mount's services, not the mount.
std::unique_ptr<FeatureModule> makeSettlementReportsModule(const ModuleMount& mount) {
    return std::make_unique<SettlementReportsModule>(mount);
}

} // namespace brakenvale

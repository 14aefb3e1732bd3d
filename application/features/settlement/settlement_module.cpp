/*
 * Wires the settlement feature into the application: it registers page builders by path and puts
 * the repositories, use cases and state holders behind them into the service registry.
 * Registration only stores lambdas; they look up what they need when called, so opening a page
 * pulls its state holder, which pulls its use cases, which pull a repository over the request
 * layer. State holders are made anew for the page or wizard that asks, while repositories and use
 * cases are shared within the registry. The services must be registered before a page is opened,
 * and the registry must outlive the lambdas, which hold it by reference or raw pointer.
 */
#include "features/settlement/settlement_module.h"

#include "core/di/service_registry.h"
#include "core/export/export_file_saver.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "core/router/page_registry.h"
#include "core/utils/wall_clock.h"
#include "core/widgets/desktop/common/file_picker_dialog.h"
#include "core/widgets/desktop/screens/gated_section_frame.h"
#include "features/account_stream/domain/exchange_symbol_filter_reads.h"
#include "features/exchange_settings/domain/exchange_settings_repository.h"
#include "features/settlement/data/bhav_copy_repository_impl.h"
#include "features/settlement/data/bill_comparison_repository_impl.h"
#include "features/settlement/data/master_sharing_repository_impl.h"
#include "features/settlement/data/settlement_progress_repository_impl.h"
#include "features/settlement/data/settlement_root_summary_remote_data_source.h"
#include "features/settlement/domain/settlement_progress_repository.h"
#include "features/settlement/domain/settlement_root_summary.h"
#include "features/settlement/presentation/bill_comparison_bloc.h"
#include "features/settlement/presentation/desktop/bhav_copy_page.h"
#include "features/settlement/presentation/desktop/bill_comparison_page.h"
#include "features/settlement/presentation/desktop/master_sharing_page.h"
#include "features/settlement/presentation/desktop/operations_accounting_page.h"
#include "features/settlement/presentation/desktop/settlement_progress_page.h"
#include "features/settlement/presentation/master_sharing_bloc.h"
#include "features/settlement/presentation/operations_accounting_bloc.h"
#include "features/settlement/presentation/settlement_progress_bloc.h"
#include "features/settlement/presentation/settlement_wizard_bloc.h"

namespace brakenvale {

namespace {

class SettlementModule final : public FeatureModule {
public:
    // Keeps a reference to the mount's registry, not a copy, so the module may not be used after
    // that registry is gone. The mount itself is read only here.
    explicit SettlementModule(const ModuleMount& mount) : m_sl(mount.services) {}

    // The run tracker, the repositories and their use cases are one signed-in user's: each
    // session builds its own, so a run left open is never resumed for the next user.
    ServiceScope servicesScope() const override { return ServiceScope::session; }

    void registerPages(PageRegistry& pages) override {
        // The builders copy this pointer instead of capturing the module, so they depend on the
        // registry's lifetime and not on that of the module object.
        ServiceRegistry* sl = &m_sl;
        // Each opening gets its own price-file state holder, which the page closes; the frame
        // builds the page only for a session that may open the Operations menu.
        pages.registerBody(QStringLiteral("/bhav-copy"), [sl](const PageRequest& request) -> QWidget* {
            return new OperationsPageWrapper(
                QStringLiteral("Bhav Copy"),
                [sl](QWidget* parent) -> QWidget* {
                    return new BhavCopyPage(sl->get<SettlementProgressBloc>(), filePicker(*sl), parent);
                },
                sectionFrameServices(*sl), request.parent);
        });
        // Inside the Operations frame (a super administrator, or an administrator allowed
        // operations) and only for a session that may settle; any other session is moved to the
        // market watch.
        pages.registerBody(QStringLiteral("/settlement-progress"), [sl](const PageRequest& request) -> QWidget* {
            // This page uses the general frame directly because it has two conditions to meet,
            // where the other pages here leave the decision to OperationsPageWrapper.
            GatedSectionFrame::Fields fields;
            fields.section = AppSection::operations;
            fields.title = QStringLiteral("Settlement Progress");
            fields.access = [](const SectionSessionView& session) {
                // The Operations rule is asked first and the menu trigger only when that passes;
                // both must hold. A change to what the wrapper admits therefore reaches this page
                // too, without a second copy of the rule here.
                return OperationsPageWrapper::mayOpen(session) &&
                       session.triggers.showSettlementProgressMenuItem(session.role);
            };
            fields.body = [sl](QWidget* parent) -> QWidget* {
                // The page gets a way to make wizards, not one wizard: each call asks the registry
                // for a new state holder. What carries over between two of them is the run tracker
                // they share. The lambda holds the registry pointer by value, so it stays usable
                // after this body builder has returned.
                auto newWizard = [sl] { return sl->get<SettlementWizardBloc>(); };
                return new SettlementProgressPage(sl->get<SettlementProgressBloc>(), newWizard, filePicker(*sl),
                                                  parent);
            };
            // The fields are complete by now and are moved into the frame; nothing may read them
            // after this line.
            return new GatedSectionFrame(std::move(fields), sectionFrameServices(*sl), request.parent);
        });
        pages.registerBody(QStringLiteral("/bill-comparison"), [sl](const PageRequest& request) -> QWidget* {
            return new OperationsPageWrapper(
                QStringLiteral("Bill Comparison"),
                [sl](QWidget* parent) -> QWidget* {
                    return new BillComparisonPage(sl->get<BillComparisonBloc>(), parent);
                },
                sectionFrameServices(*sl), request.parent);
        });
        pages.registerBody(QStringLiteral("/settlement-master-sharing"), [sl](const PageRequest& request) -> QWidget* {
            return new OperationsPageWrapper(
                QStringLiteral("Settlement Master % Sharing"),
                [sl](QWidget* parent) -> QWidget* {
                    // The initializers are matched by position: assign, update, create. The page
                    // receives these writers directly, next to a state holder that is built with
                    // the reading use case alone.
                    MasterSharingWriters writers{sl->get<AssignRootMasterIntroducer>(),
                                                 sl->get<UpdateRootMasterIntroducer>(),
                                                 sl->get<CreateRootIntroducer>()};
                    return new SettlementMasterSharingPage(sl->get<SettlementMasterSharingBloc>(), std::move(writers),
                                                           parent);
                },
                sectionFrameServices(*sl), request.parent);
        });
        pages.registerBody(QStringLiteral("/operations-accounting"), [sl](const PageRequest& request) -> QWidget* {
            return new OperationsPageWrapper(
                QStringLiteral("Accounting"),
                [sl](QWidget* parent) -> QWidget* {
                    return new OperationsAccountingPage(sl->get<OperationsAccountingBloc>(), parent);
                },
                sectionFrameServices(*sl), request.parent);
        });
    }

    void registerServices(ServiceRegistry& sl) override {
        // One type stands for the whole set: if the root summary repository is already there, a
        // repeated call leaves the registry as it is. A registry that was given this type
        // beforehand also gets none of the registrations below, so whoever puts in its own must
        // supply the rest as well.
        if (sl.isRegistered<SettlementRootSummaryRepository>())
            return;
        // The reader lives no longer than the request layer it speaks through.
        sl.registerLazySingleton<SettlementRootSummaryRepository>(
            [&sl]() -> std::shared_ptr<SettlementRootSummaryRepository> {
                return makeOverLayer<SettlementRootSummaryRepository, SettlementRootSummaryRemoteDataSourceImpl>(
                    sl.get<RequestLayer>());
            });
        sl.registerLazySingleton<GetSettlementRootSummaries>(
            [&sl] { return std::make_shared<GetSettlementRootSummaries>(sl.get<SettlementRootSummaryRepository>()); });
        sl.registerLazySingleton<SettlementBooksRecognizer>([&sl]() -> std::shared_ptr<SettlementBooksRecognizer> {
            return makeOverLayer<SettlementBooksRecognizer, SettlementBooksRecognizerImpl>(sl.get<RequestLayer>());
        });
        sl.registerLazySingleton<RecognizeSettlementBooks>(
            [&sl] { return std::make_shared<RecognizeSettlementBooks>(sl.get<SettlementBooksRecognizer>()); });
        // The four groups depend on one another: price files, bill comparison and accounting all
        // use use cases registered in this first one. Since the lambdas look them up only when
        // called, the order of these calls does not matter, but all of them must have run before a
        // state holder is asked for.
        registerSettlementRun(sl);
        registerPriceFiles(sl);
        registerBillComparison(sl);
        registerMasterSharing(sl);
        // A new accounting state holder for each page that asks.
        sl.registerFactory<OperationsAccountingBloc>([&sl] {
            // Takes the same periods use case as the wizard and the bill comparison, so these all
            // read periods through one repository.
            return std::make_shared<OperationsAccountingBloc>(sl.get<GetSettlementPeriodsUseCase>(),
                                                              sl.get<RecognizeSettlementBooks>(),
                                                              sl.get<GetSettlementRootSummaries>());
        });
    }

private:
    // The settlement run's repository (over the request layer and the exchange list) and its use cases.
    static void registerSettlementRun(ServiceRegistry& sl) {
        // Besides the request layer this needs the exchange settings repository, which this module
        // does not register: it has to be in the registry by the time the first settlement use
        // case is resolved.
        sl.registerLazySingleton<SettlementProgressRepository>(
            [&sl]() -> std::shared_ptr<SettlementProgressRepository> {
                return makeOverLayer<SettlementProgressRepository, SettlementProgressRepositoryImpl>(
                    sl.get<RequestLayer>(), sl.get<exchange_settings::ExchangeSettingsRepository>());
            });
        registerSettlementUseCase<GetSettlementPeriodsUseCase>(sl);
        registerSettlementUseCase<GetCurrentSettlementPeriodUseCase>(sl);
        registerSettlementUseCase<GetSettlementExchangeOptionsUseCase>(sl);
        registerSettlementUseCase<HaltSettlementMarketsUseCase>(sl);
        registerSettlementUseCase<GetSettlementBhavcopyReadinessUseCase>(sl);
        registerSettlementUseCase<StartSettlementRunAsyncUseCase>(sl);
        registerSettlementUseCase<GetSettlementRunStatusUseCase>(sl);
        registerSettlementUseCase<OpenSettlementPeriodUseCase>(sl);
        // Not one of the wizard's dependencies: the price files' state holder takes this one.
        registerSettlementUseCase<GetSettlementDataUseCase>(sl);
        // One tracker per session (the module's scope): a wizard opened again resumes the run the
        // last one queued, in that session only.
        sl.registerLazySingleton<SettlementRunTracker>([] { return std::make_shared<SettlementRunTracker>(); });
        // A new wizard state holder each time the dialog opens.
        sl.registerFactory<SettlementWizardBloc>(
            [&sl] { return std::make_shared<SettlementWizardBloc>(settlementWizardDeps(sl)); });
    }

    // The price files' repository, use cases and a new state holder for each page that asks.
    static void registerPriceFiles(ServiceRegistry& sl) {
        sl.registerLazySingleton<BhavCopyRepository>([&sl]() -> std::shared_ptr<BhavCopyRepository> {
            return makeOverLayer<BhavCopyRepository, BhavCopyRepositoryImpl>(sl.get<RequestLayer>());
        });
        sl.registerLazySingleton<ImportBhavCopyUseCase>(
            [&sl] { return std::make_shared<ImportBhavCopyUseCase>(sl.get<BhavCopyRepository>()); });
        sl.registerLazySingleton<UpdateBhavCopyUseCase>(
            [&sl] { return std::make_shared<UpdateBhavCopyUseCase>(sl.get<BhavCopyRepository>()); });
        sl.registerLazySingleton<GetBhavCopyPricesUseCase>(
            [&sl] { return std::make_shared<GetBhavCopyPricesUseCase>(sl.get<BhavCopyRepository>()); });
        // The check for a file saver runs when the use case is built, not at registration, so a
        // saver registered later but before first use still counts. Without one the use case
        // receives a default-constructed writer.
        sl.registerLazySingleton<DownloadBhavCopySampleUseCase>([&sl] {
            BhavCopySampleWriter writer;
            if (sl.isRegistered<ExportFileSaver>())
                writer = bhavCopySampleWriter(*sl.get<ExportFileSaver>());
            return std::make_shared<DownloadBhavCopySampleUseCase>(sl.get<BhavCopyRepository>(), std::move(writer));
        });
        // The dependencies are filled by name. The exchange names are the optional one: the
        // function stays unset where no filter reads are registered.
        sl.registerFactory<SettlementProgressBloc>([&sl] {
            SettlementProgressDeps deps;
            deps.importBhavCopy = sl.get<ImportBhavCopyUseCase>();
            deps.updateBhavCopy = sl.get<UpdateBhavCopyUseCase>();
            deps.downloadSample = sl.get<DownloadBhavCopySampleUseCase>();
            deps.getPrices = sl.get<GetBhavCopyPricesUseCase>();
            deps.getSettlementData = sl.get<GetSettlementDataUseCase>();
            // The books' exchange names, read once per session by the filter bars' source.
            if (sl.isRegistered<ExchangeSymbolFilterReads>()) {
                // Held weakly so that a price-file state holder left open does not prolong the
                // life of the reads; the strong pointer returned by the registry is dropped at the
                // end of this statement.
                std::weak_ptr<ExchangeSymbolFilterReads> reads = sl.get<ExchangeSymbolFilterReads>();
                deps.exchangeNames = [reads]() -> QCoro::Task<Result<QStringList>> {
                    // A lambda coroutine's captures live in the lambda object, not in the
                    // coroutine's frame, so the captured pointer is read here, before the first
                    // suspension, and not again after it. The local strong pointer does live in
                    // the frame and keeps the reads alive until the answer has come.
                    std::shared_ptr<ExchangeSymbolFilterReads> held = reads.lock();
                    // Covers both the reads being gone and their function being unset; the caller
                    // gets an ordinary failure result in either case, and the unset function is
                    // not called.
                    if (!held || !held->visibleExchanges)
                        co_return ServerFailure(QStringLiteral("Failed to load exchanges."));
                    auto pending = held->visibleExchanges();
                    co_return co_await pending;
                };
            }
            return std::make_shared<SettlementProgressBloc>(std::move(deps));
        });
    }

    // Bill comparison: one reader, and a new state holder for each page that asks.
    static void registerBillComparison(ServiceRegistry& sl) {
        sl.registerLazySingleton<BillComparisonRepository>([&sl]() -> std::shared_ptr<BillComparisonRepository> {
            return makeOverLayer<BillComparisonRepository, BillComparisonRepositoryImpl>(sl.get<RequestLayer>());
        });
        sl.registerLazySingleton<GetBillComparisonData>(
            [&sl] { return std::make_shared<GetBillComparisonData>(sl.get<BillComparisonRepository>()); });
        // The periods use case comes from the settlement run's registrations, so this group cannot
        // stand in a registry without that one.
        sl.registerFactory<BillComparisonBloc>([&sl] {
            return std::make_shared<BillComparisonBloc>(sl.get<GetBillComparisonData>(),
                                                        sl.get<GetSettlementPeriodsUseCase>());
        });
    }

    // Root master sharing: one repository, its four use cases, a new state holder per page.
    static void registerMasterSharing(ServiceRegistry& sl) {
        sl.registerLazySingleton<SettlementMasterSharingRepository>(
            [&sl]() -> std::shared_ptr<SettlementMasterSharingRepository> {
                return makeOverLayer<SettlementMasterSharingRepository, SettlementMasterSharingRepositoryImpl>(
                    sl.get<RequestLayer>());
            });
        sl.registerLazySingleton<GetRootIntroducers>(
            [&sl] { return std::make_shared<GetRootIntroducers>(sl.get<SettlementMasterSharingRepository>()); });
        sl.registerLazySingleton<CreateRootIntroducer>(
            [&sl] { return std::make_shared<CreateRootIntroducer>(sl.get<SettlementMasterSharingRepository>()); });
        sl.registerLazySingleton<AssignRootMasterIntroducer>([&sl] {
            return std::make_shared<AssignRootMasterIntroducer>(sl.get<SettlementMasterSharingRepository>());
        });
        sl.registerLazySingleton<UpdateRootMasterIntroducer>([&sl] {
            return std::make_shared<UpdateRootMasterIntroducer>(sl.get<SettlementMasterSharingRepository>());
        });
        // Only the reader is passed in; the three writing use cases above go from the registry to
        // the page itself.
        sl.registerFactory<SettlementMasterSharingBloc>(
            [&sl] { return std::make_shared<SettlementMasterSharingBloc>(sl.get<GetRootIntroducers>()); });
    }

    // The shell's frame services; without a shell (a test's registry) every frame is empty.
    static SectionFrameServices sectionFrameServices(ServiceRegistry& sl) {
        // Returns a copy, taken when a page is opened: services registered after that reach the
        // next page opened, not one already built.
        return sl.isRegistered<SectionFrameServices>() ? *sl.get<SectionFrameServices>() : SectionFrameServices{};
    }

    // The registry's file dialog, or the platform's own where none is registered.
    static FilePickerDialog& filePicker(ServiceRegistry& sl) {
        // The reference outlives the shared pointer it is taken from, so the dialog must be
        // registered in a way that makes the registry itself keep it; one built anew for each
        // request would be destroyed before the page could use it.
        if (sl.isRegistered<FilePickerDialog>())
            return *sl.get<FilePickerDialog>();
        // Created on the first call that needs it and kept until the program ends, which is why a
        // reference to it can be returned. It is shared by all registries that have no dialog of
        // their own.
        static QtFilePickerDialog platform;
        return platform;
    }

    // Fits only use cases that can be constructed from the settlement progress repository alone.
    // Those registered this way share one repository instance; a use case with a further
    // dependency needs its own registration.
    template <class UseCaseType>
    static void registerSettlementUseCase(ServiceRegistry& sl) {
        sl.registerLazySingleton<UseCaseType>(
            [&sl] { return std::make_shared<UseCaseType>(sl.get<SettlementProgressRepository>()); });
    }

    ServiceRegistry& m_sl;
};

} // namespace

// Hands the module out as its base type, so the concrete class can stay private to this source.
// The mount's registry must outlive the returned module.
std::unique_ptr<FeatureModule> makeSettlementModule(const ModuleMount& mount) {
    return std::make_unique<SettlementModule>(mount);
}

// Runs once for each wizard built: the structure is new each time, but the use cases and the
// tracker in it are the registry's shared ones. The poll interval and follow limit are left at
// their defaults, ten seconds and two hours, so the limit spans 720 intervals.
SettlementWizardDeps settlementWizardDeps(ServiceRegistry& sl) {
    SettlementWizardDeps deps;
    deps.getPeriods = sl.get<GetSettlementPeriodsUseCase>();
    deps.getCurrentPeriod = sl.get<GetCurrentSettlementPeriodUseCase>();
    deps.getExchangeOptions = sl.get<GetSettlementExchangeOptionsUseCase>();
    deps.haltMarkets = sl.get<HaltSettlementMarketsUseCase>();
    deps.getReadiness = sl.get<GetSettlementBhavcopyReadinessUseCase>();
    deps.startRun = sl.get<StartSettlementRunAsyncUseCase>();
    deps.getRunStatus = sl.get<GetSettlementRunStatusUseCase>();
    deps.openPeriod = sl.get<OpenSettlementPeriodUseCase>();
    // The wizard also accepts a null tracker, but then a run is forgotten once the wizard closes;
    // passing the shared one is what lets the next wizard find it.
    deps.tracker = sl.get<SettlementRunTracker>();
    // "Now" and the price files' first day follow the engine's clock.
    std::shared_ptr<WallClock> clock = sl.get<WallClock>();
    // The lambda owns a share of the clock, so the clock lives at least as long as the wizard's
    // copy of this function. The conversion changes the notation, not the moment: 10:00 at five
    // and a half hours ahead becomes 04:30 UTC.
    deps.now = [clock] { return clock->now().toUTC(); };
    // Builds midnight of the clock's calendar day in local time and, unlike the line above, does
    // not convert it. In UTC the day itself could change: midnight on the 5th, five and a half
    // hours ahead, would read 18:30 on the 4th, and a price file would be looked up under the
    // wrong day.
    deps.today = [clock] { return QDateTime(clock->today(), QTime(0, 0)); };
    return deps;
}

} // namespace brakenvale

/*
 * Connects the tools feature to the application: its services, its menu dialogs, its route pages
 * and its work at sign-in. Services are registered as recipes that look up what they need when
 * first asked, and the dialogs and pages reach them through the same registry. Market timing
 * holders are made anew for each owner, except the one wrapped for the session, which is shared.
 * The registered lambdas keep the registry by reference or pointer, so it has to outlive them.
 */
#include "features/tools/tools_module.h"

#include "core/di/service_registry.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "core/router/market_watch_tools_dialog.h"
#include "core/router/page_registry.h"
#include "core/router/tool_registry.h"
#include "core/session/session_hub.h"
#include "core/storage/notification_settings_store.h"
#include "core/widgets/desktop/screens/gated_section_frame.h"
#include "features/account_stream/domain/account_stream_broadcasts.h"
#include "features/account_stream/domain/exchange_symbol_filter_reads.h"
#include "features/exchange_settings/domain/exchange_settings_repository.h"
#include "features/tools/data/market_timing_repository_impl.h"
#include "features/tools/data/total_volume_repository_impl.h"
#include "features/tools/presentation/desktop/market_timing_screen.h"
#include "features/tools/presentation/desktop/tools_dialogs.h"
#include "features/tools/presentation/market_timing_bloc.h"
#include "features/tools/presentation/tools_blocs.h"

#include <QPointer>

namespace brakenvale {

namespace {

using namespace tools;

// The running build's version text, "<version>+<build>".
QString toolsVersionText() {
    // The version macro must be a string literal, as it is joined to "+" at compile time, while
    // the build number is turned into text at run time. Version "1.4.0" with build 12 gives
    // "1.4.0+12".
    return QStringLiteral(BRAKENVALE_VERSION "+") + QString::number(BRAKENVALE_BUILD_NUMBER);
}

// The market timing holder of the signed-in session itself (the one that keeps the exchanges open
// now), owned by the session's scope.
struct SessionMarketTiming {
    // The wrapper gives the shared holder a type of its own in the registry. MarketTimingBloc
    // itself stays a factory there, so asking for it directly gives a separate holder.
    std::shared_ptr<MarketTimingBloc> bloc;
};

class ToolsModule final : public FeatureModule {
public:
    explicit ToolsModule(const ModuleMount& mount) : m_sl(mount.services), m_root(mount.root) {}

    // The market timing and volume readers and holders are one session's.
    ServiceScope servicesScope() const override { return ServiceScope::session; }

    // TotalVolumeRepository, the last service registered here, stands for the whole set: if it is
    // already present, nothing is registered. A service added to this method is covered by the
    // same check.
    void registerServices(ServiceRegistry& sl) override {
        if (sl.isRegistered<TotalVolumeRepository>())
            return;
        sl.registerLazySingleton<MarketTimingRepository>([&sl]() -> std::shared_ptr<MarketTimingRepository> {
            return makeOverLayer<MarketTimingRepository, MarketTimingRepositoryImpl>(sl.get<RequestLayer>());
        });
        // A new holder for each owner; all of them follow the account stream's market status, and
        // read what they show again after a save of the exchanges, their sessions or holidays in
        // this window.
        sl.registerFactory<MarketTimingBloc>([&sl] {
            // The account stream is optional. Without it the holder gets a null pointer and makes
            // no connection.
            AccountStreamBroadcasts* broadcasts =
                sl.isRegistered<AccountStreamBroadcasts>() ? sl.get<AccountStreamBroadcasts>().get() : nullptr;
            auto bloc = std::make_shared<MarketTimingBloc>(sl.get<MarketTimingRepository>(), broadcasts);
            if (sl.isRegistered<exchange_settings::ExchangeSettingsRepository>()) {
                std::shared_ptr<exchange_settings::ExchangeSettingsRepository> exchanges =
                    sl.get<exchange_settings::ExchangeSettingsRepository>();
                // A weak pointer is held because the callback is handed to the exchange settings
                // repository. A shared one would let the callback keep the holder alive after its
                // owner has let it go; this one turns null when the holder is destroyed, and the
                // call then does nothing.
                const auto readAgain = [held = QPointer<MarketTimingBloc>(bloc.get())] {
                    if (held)
                        held->readShownAgain();
                };
                // Saves of exchanges and saves of their schedules are watched separately, and both
                // lead to the same reading again.
                exchanges->watchWrites(bloc.get(), readAgain);
                exchanges->watchScheduleWrites(bloc.get(), readAgain);
            }
            return bloc;
        });
        // The holder is made on the first request and then kept, so later requests reach the same
        // state.
        sl.registerLazySingleton<SessionMarketTiming>(
            [&sl] { return std::make_shared<SessionMarketTiming>(SessionMarketTiming{sl.get<MarketTimingBloc>()}); });
        sl.registerLazySingleton<MarketTimingSelection>([] { return std::make_shared<MarketTimingSelection>(); });
        sl.registerLazySingleton<TotalVolumeRepository>([&sl]() -> std::shared_ptr<TotalVolumeRepository> {
            // The filters stay default-constructed when none are registered. They are looked up
            // when the repository is first made, so filters registered after that do not reach it.
            ExchangeSymbolFilterReads filters;
            if (sl.isRegistered<ExchangeSymbolFilterReads>())
                filters = *sl.get<ExchangeSymbolFilterReads>();
            return makeOverLayer<TotalVolumeRepository, TotalVolumeRepositoryImpl>(sl.get<RequestLayer>(), filters);
        });
    }

    void registerTools(ToolRegistry& registry) override {
        ServiceRegistry* sl = &m_sl;
        // The store is looked up at each opening, not at registration, so the order in which
        // modules register does not matter here. The dialog gets null when there is no store.
        registry.registerTool(MarketWatchToolsDialog::notificationSettings, [sl](QWidget* context) {
            NotificationSettingsDialog::show(context, sl->isRegistered<NotificationSettingsStore>()
                                                          ? sl->get<NotificationSettingsStore>()
                                                          : nullptr);
        });
        registry.registerTool(MarketWatchToolsDialog::about,
                              [](QWidget* context) { AboutDialogBox::show(context, toolsVersionText()); });
        // The holder is made without a source, so it reads the fixed card and needs nothing from
        // the registry.
        registry.registerTool(MarketWatchToolsDialog::shortcuts, [](QWidget* context) {
            ShortcutsDialog::show(context, [] { return std::make_shared<ShortcutsBloc>(); });
        });
        // The dialog receives a function, not a holder. Each call makes a new holder with its own
        // state and tickets over the repository taken from the registry.
        registry.registerTool(MarketWatchToolsDialog::totalVolume, [sl](QWidget* context) {
            TotalVolumeDialog::show(
                context, [sl] { return std::make_shared<TotalVolumeBloc>(sl->get<TotalVolumeRepository>()); });
        });
    }

    // The tools route pages that hold a placeholder only: the working tools are the dialogs.
    void registerPages(PageRegistry& pages) override {
        ServiceRegistry* sl = &m_sl;
        pages.registerBody(QStringLiteral("/tools/market-timing"), [sl](const PageRequest& request) -> QWidget* {
            GatedSectionFrame::Fields fields;
            fields.section = AppSection::tools;
            fields.title = QStringLiteral("Market Timing");
            // The page's services are gathered when the frame asks for its body, not when the
            // route is registered.
            fields.body = [sl](QWidget* parent) { return makeMarketTimingPage(marketTimingServices(*sl), parent); };
            return new GatedSectionFrame(std::move(fields), frameServices(*sl), request.parent);
        });
        // The rows point to string literals, which live as long as the program, so the page
        // functions can keep a plain copy of a row.
        struct Placeholder {
            const char* route;
            const char* title;
            const char* text;
            AppSection section;
        };
        static constexpr Placeholder kPages[] = {
            // "/tools", the Tools tab's own name, shows the About page too.
            {"/tools", "About", "About Page - Coming Soon", AppSection::tools},
            {"/tools/about", "About", "About Page - Coming Soon", AppSection::tools},
            {"/tools/message", "Message", "Message Page - Coming Soon", AppSection::tools},
            {"/tools/announcement", "Announcement", "Announcement Page - Coming Soon", AppSection::tools},
            {"/tools/shortcuts", "ShortCuts", "Shortcuts Page - Coming Soon", AppSection::tools},
            {"/tools/total-volume", "Total Volume", "Total Volume Page - Coming Soon", AppSection::tools},
            {"/total-volume", "Total Volume", "Total Volume Page - Coming Soon", AppSection::view},
            // Reached by name only (the View menu's Manual Trade opens its dialog).
            {"/bulk-trade", "Bulk Trade", "Bulk Trade Page - Coming Soon", AppSection::view},
            {"/manual-trade", "Manual Trade", "Manual Trade Page - Coming Soon", AppSection::view},
        };
        for (const Placeholder& page : kPages) {
            const Placeholder shown = page;
            // The row is captured by value, so each route keeps its own title, text and section
            // after the loop has moved on.
            pages.registerBody(QLatin1String(page.route), [sl, shown](const PageRequest& request) -> QWidget* {
                GatedSectionFrame::Fields fields;
                fields.section = shown.section;
                fields.title = QString::fromLatin1(shown.title);
                const QString text = QString::fromLatin1(shown.text);
                fields.body = [text](QWidget* parent) { return makeToolsPlaceholderPage(text, parent); };
                // The section chosen in the table decides this too: "/total-volume" gets the two
                // export functions, while "/tools/total-volume", with the same text, gets none.
                if (shown.section == AppSection::view) {
                    // The view frame's exports of this page do nothing.
                    fields.onExportPdf = []() -> QCoro::Task<void> { co_return; };
                    fields.onExportExcel = []() -> QCoro::Task<void> { co_return; };
                }
                return new GatedSectionFrame(std::move(fields), frameServices(*sl), request.parent);
            });
        }
    }

    // The session's own holder keeps the exchanges open now: made and read at sign-in, then
    // replaced by each market status message, gone with the session.
    void subscribeSession(SessionHub& session) override {
        ServiceRegistry* sl = &m_sl;
        QObject* owner = m_root;
        // Without a root object there is no owner for the subscription, so nothing is read at
        // sign-in.
        if (!owner)
            return;
        session.onSignedIn(owner, [sl](const SignedInSession&) {
            // The first request for the session's holder happens here. Its constructor has already
            // set up the handlers and the stream connection before the read is added, so a status
            // message that comes during the read can void it.
            sl->get<SessionMarketTiming>()->bloc->add(LoadOpenExchangesEvent{});
        });
    }

private:
    static MarketTimingScreenServices marketTimingServices(ServiceRegistry& sl) {
        MarketTimingScreenServices services;
        // Each call gives the page a new holder, while the selection is the registry's single
        // object, shared by the pages. It is passed as a raw pointer and stays owned by the
        // registry.
        services.makeBloc = [&sl] { return sl.get<MarketTimingBloc>(); };
        services.selection = sl.get<MarketTimingSelection>().get();
        return services;
    }

    // Falls back to empty services, so a page can be built even when no frame services are
    // registered.
    static SectionFrameServices frameServices(ServiceRegistry& sl) {
        return sl.isRegistered<SectionFrameServices>() ? *sl.get<SectionFrameServices>() : SectionFrameServices{};
    }

    // Taken by reference from the mount, so the registry must outlive the module.
    ServiceRegistry& m_sl;
    QObject* m_root = nullptr;
};

} // namespace

std::unique_ptr<FeatureModule> makeToolsModule(const ModuleMount& mount) {
    return std::make_unique<ToolsModule>(mount);
}

} // namespace brakenvale

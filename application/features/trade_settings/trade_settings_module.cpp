#include "features/trade_settings/trade_settings_module.h"

#include "core/di/service_registry.h"
#include "core/di/use_cases_over.h"
#include "core/export/export_file_saver.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "core/router/page_registry.h"
#include "core/widgets/desktop/common/file_picker_dialog.h"
#include "core/widgets/frames/operations_page_body.h"
#include "features/trade_settings/data/trade_settings_remote_data_source.h"
#include "features/trade_settings/data/trade_settings_repository_impl.h"
#include "features/trade_settings/domain/exchange_allow_options.h"
#include "features/trade_settings/domain/exchange_settings_repository.h"
#include "features/trade_settings/domain/group_repository.h"
#include "features/trade_settings/domain/trade_settings_repository.h"
#include "features/trade_settings/presentation/desktop/group_page.h"
#include "features/trade_settings/presentation/desktop/trade_settings_page.h"
#include "features/trade_settings/presentation/group_bloc.h"
#include "features/trade_settings/presentation/trade_settings_bloc.h"

namespace brakenvale {

namespace {

using namespace trade_settings;

// A data source over the engine's request layer, which it keeps alive while it lives.
template <class Source>
std::shared_ptr<Source> tradeSettingsSource(ServiceRegistry& sl) {
    return makeOverLayer<Source>(sl.get<RequestLayer>());
}

class TradeSettingsModule final : public FeatureModule {
public:
    explicit TradeSettingsModule(const ModuleMount& mount) : m_sl(mount.services) {}

    // The trade settings, groups and exchange allowances read are one session's.
    ServiceScope servicesScope() const override { return ServiceScope::session; }

    void registerPages(PageRegistry& pages) override {
        ServiceRegistry* sl = &m_sl;
        // Each opening gets a fresh state holder, owned and closed by the page; the frame builds
        // the page only for a session that may open the Operations menu.
        registerOperationsBody(
            pages, sl, QStringLiteral("/trade-settings"), QStringLiteral("Trade Setting"),
            [sl](QWidget* parent) -> QWidget* { return new TradeSettingsPage(sl->get<TradeSettingsBloc>(), parent); });
        registerOperationsBody(pages, sl, QStringLiteral("/group"), QStringLiteral("Group"),
                               [sl](QWidget* parent) -> QWidget* {
                                   GroupPage::Services services;
                                   services.bloc = sl->get<GroupBloc>();
                                   if (sl->isRegistered<FilePickerDialog>())
                                       services.picker = sl->get<FilePickerDialog>().get();
                                   if (sl->isRegistered<ExportFileSaver>())
                                       services.saver = sl->get<ExportFileSaver>().get();
                                   return new GroupPage(std::move(services), parent);
                               });
    }

    void registerServices(ServiceRegistry& sl) override {
        if (sl.isRegistered<TradeSettingsRepository>())
            return;
        sl.registerLazySingleton<TradeSettingsRepository>([&sl]() -> std::shared_ptr<TradeSettingsRepository> {
            return std::make_shared<TradeSettingsRepositoryImpl>(
                tradeSettingsSource<TradeSettingsRemoteDataSourceImpl>(sl));
        });
        registerUseCasesOver<TradeSettingsRepository, GetTradeSettings, GetTradeSettingsSymbols, UpdateTradeSettings,
                             SaveTradeSettingsSymbolOverrides, SaveEquityExchangeTradeSettings>(sl);
        sl.registerFactory<TradeSettingsBloc>([&sl] {
            return std::make_shared<TradeSettingsBloc>(TradeSettingsBloc::UseCases{
                sl.get<GetTradeSettings>(), sl.get<GetTradeSettingsSymbols>(), sl.get<UpdateTradeSettings>(),
                sl.get<SaveEquityExchangeTradeSettings>(), sl.get<SaveTradeSettingsSymbolOverrides>()});
        });
        registerUseCasesOver<GetTradeSettingsSymbols, GetAllTradeSettingsSymbols>(sl);
        sl.registerLazySingleton<GroupRepository>([&sl]() -> std::shared_ptr<GroupRepository> {
            return std::make_shared<GroupRepositoryImpl>(tradeSettingsSource<GroupRemoteDataSourceImpl>(sl));
        });
        registerUseCasesOver<GroupRepository, GetGroups, GetExchangeGroups, AddGroup, UpdateGroup, DeleteGroup,
                             GetGroupSymbols, UpdateGroupSymbol, ImportGroupSymbolsCsv>(sl);
        sl.registerFactory<GroupBloc>([&sl] {
            return std::make_shared<GroupBloc>(
                GroupBloc::UseCases{sl.get<GetGroups>(), sl.get<GetExchangeGroups>(), sl.get<GetGroupSymbols>(),
                                    sl.get<AddGroup>(), sl.get<UpdateGroup>(), sl.get<DeleteGroup>(),
                                    sl.get<UpdateGroupSymbol>(), sl.get<ImportGroupSymbolsCsv>()});
        });
        sl.registerLazySingleton<ExchangeSettingsRepository>([&sl]() -> std::shared_ptr<ExchangeSettingsRepository> {
            return std::make_shared<ExchangeSettingsRepositoryImpl>(
                tradeSettingsSource<ExchangeSettingsRemoteDataSourceImpl>(sl));
        });
        // The parent's allow is the users feature's to read: it registers the source.
        sl.registerLazySingleton<GetExchangeAllowOptions>([&sl] {
            return std::make_shared<GetExchangeAllowOptions>(
                sl.get<ExchangeSettingsRepository>(), sl.get<GroupRepository>(), sl.get<ParentExchangeAllowSource>());
        });
    }

private:
    ServiceRegistry& m_sl;
};

} // namespace

std::unique_ptr<FeatureModule> makeTradeSettingsModule(const ModuleMount& mount) {
    return std::make_unique<TradeSettingsModule>(mount);
}

} // namespace brakenvale

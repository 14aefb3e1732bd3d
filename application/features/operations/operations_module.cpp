#include "features/operations/operations_module.h"

#include "core/di/service_registry.h"
#include "core/network/api_root.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "core/router/page_registry.h"
#include "core/router/tool_registry.h"
#include "core/widgets/common/network_image_cache.h"
#include "core/widgets/desktop/common/file_picker_dialog.h"
#include "core/widgets/desktop/screens/gated_section_frame.h"
#include "core/widgets/frames/operations_page_body.h"
#include "features/account_stream/domain/exchange_symbol_filter_reads.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/binary_trading/domain/admin_binary_symbol_pages.h"
#include "features/exchange_settings/domain/exchange_settings_repository.h"
#include "features/operations/data/binary_price_steer_repository.h"
#include "features/operations/data/external_setting_remote_data_source.h"
#include "features/operations/data/inactivity_policies_remote_data_source.h"
#include "features/operations/data/message_settings_remote_data_source.h"
#include "features/operations/data/rules_remote_data_source.h"
#include "features/operations/data/server_remote_data_source.h"
#include "features/operations/domain/tools_feed.h"
#include "features/operations/presentation/admin_messages_bloc.h"
#include "features/operations/presentation/binary_settings_bloc.h"
#include "features/operations/presentation/desktop/external_setting_page.h"
#include "features/operations/presentation/desktop/inactivity_management_dialog.h"
#include "features/operations/presentation/desktop/operations_message_page.h"
#include "features/operations/presentation/desktop/rules_page.h"
#include "features/operations/presentation/desktop/server_page.h"
#include "features/operations/presentation/desktop/tools_feed_dialog.h"
#include "features/operations/presentation/external_setting_bloc.h"
#include "features/operations/presentation/operations_message_bloc.h"
#include "features/operations/presentation/server_bloc.h"

#include <QUrl>

namespace brakenvale {

namespace {

using namespace operations;

// A data source over the engine's request layer, which it keeps alive while it lives.
template <class Interface, class Impl>
std::shared_ptr<Interface> opsOverRequestLayer(ServiceRegistry& sl) {
    return makeOverLayer<Interface, Impl>(sl.get<RequestLayer>());
}

// The trade SL/limit exchanges: the exchange list's first page, active and not deleted, in its
// order. A failed read gives no choices and no failure.
QCoro::Task<Result<QList<ExternalSettingExchangeOption>>>
opsTradeLimitExchanges(std::shared_ptr<exchange_settings::ExchangeSettingsRepository> exchanges) {
    QList<ExternalSettingExchangeOption> options;
    if (!exchanges)
        co_return options;
    auto reading = exchanges->getExchangeSettings(1, 100, QString());
    const ApiParser<exchange_settings::ExchangeSettingsListResponse> read = co_await reading;
    if (read.statusType == ApiResponseType::success && read.data)
        for (const exchange_settings::ExchangeSettingApiRecord& record : read.data->data.records)
            if (record.isActive && !record.isDeleted)
                options.append({QString::number(record.id), record.name});
    co_return options;
}

QCoro::Task<Result<QStringList>> opsSpotIndexExchanges(std::shared_ptr<ExchangeSymbolFilterReads> reads) {
    if (!reads || !reads->visibleExchanges)
        co_return QStringList{};
    auto reading = reads->visibleExchanges();
    co_return co_await reading;
}

QCoro::Task<Result<QList<SymbolFilterOption>>> opsSpotIndexSymbols(std::shared_ptr<ExchangeSymbolFilterReads> reads,
                                                                   QString exchange) {
    if (!reads || !reads->symbolOptions)
        co_return QList<SymbolFilterOption>{};
    auto reading = reads->symbolOptions(exchange);
    co_return co_await reading;
}

template <class T>
std::shared_ptr<T> opsRegisteredOrNull(ServiceRegistry& sl) {
    return sl.isRegistered<T>() ? sl.get<T>() : nullptr;
}

// One exchange settings page as the binary settings read it; a failure carries the server's text.
QCoro::Task<Result<BinarySettingsExchangePage>>
opsBinaryExchangePage(std::shared_ptr<exchange_settings::ExchangeSettingsRepository> exchanges, int page, int size) {
    if (!exchanges)
        co_return Failure(ServerFailure(QString()));
    auto reading = exchanges->getExchangeSettings(page, size, QString());
    const ApiParser<exchange_settings::ExchangeSettingsListResponse> read = co_await reading;
    if (read.statusType != ApiResponseType::success || !read.data)
        co_return Failure(ServerFailure(read.message.value_or(read.exception.value_or(QString()))));
    BinarySettingsExchangePage out;
    for (const exchange_settings::ExchangeSettingApiRecord& record : read.data->data.records) {
        BinarySettingsExchangeRecord kept;
        kept.id = record.id;
        kept.name = record.name;
        kept.isActive = record.isActive;
        kept.isDeleted = record.isDeleted;
        kept.isBinaryTrade = record.isBinaryTrade;
        out.records.append(kept);
    }
    out.totalCount = read.data->data.totalRecordCount;
    co_return out;
}

QCoro::Task<Result<BinarySettingsSymbolPage>> opsBinarySymbolPage(std::shared_ptr<binary::AdminBinarySymbolPages> pages,
                                                                  QString exchangeId, int page, int size) {
    if (!pages)
        co_return Failure(ServerFailure(QStringLiteral("Failed to fetch symbols.")));
    auto reading = pages->symbolPage(exchangeId, page, size);
    co_return co_await reading;
}

QCoro::Task<Result<QList<binary::BinaryPriceSteer>>>
opsPriceSteers(std::shared_ptr<BinaryPriceSteerRepository> repository) {
    auto reading = repository->getPriceSteers();
    co_return co_await reading;
}

// The binary settings holder's reads: the price steers, the exchange settings by page and the
// administrator's symbol pages of binary trading.
BinarySettingsSources opsBinarySettingsSources(ServiceRegistry& sl) {
    BinarySettingsSources sources;
    std::shared_ptr<BinaryPriceSteerRepository> steers = sl.get<BinaryPriceSteerRepository>();
    sources.priceSteers = [steers] { return opsPriceSteers(steers); };
    std::shared_ptr<exchange_settings::ExchangeSettingsRepository> exchanges =
        opsRegisteredOrNull<exchange_settings::ExchangeSettingsRepository>(sl);
    sources.exchangePage = [exchanges](int page, int size) { return opsBinaryExchangePage(exchanges, page, size); };
    std::shared_ptr<binary::AdminBinarySymbolPages> symbols = opsRegisteredOrNull<binary::AdminBinarySymbolPages>(sl);
    sources.symbolPage = [symbols](QString exchangeId, int page, int size) {
        return opsBinarySymbolPage(symbols, std::move(exchangeId), page, size);
    };
    return sources;
}

class OperationsModule final : public FeatureModule {
public:
    explicit OperationsModule(const ModuleMount& mount) : m_sl(mount.services) {}

    // The administration's readers (servers, settings, messages, rules, price steering) and
    // their holders are one session's.
    ServiceScope servicesScope() const override { return ServiceScope::session; }

    void registerPages(PageRegistry& pages) override {
        ServiceRegistry* sl = &m_sl;
        // A fresh holder per opening, owned by the page; the frame builds the page only for a
        // session that may open the Operations menu.
        registerOperationsBody(
            pages, sl, QStringLiteral("/server"), QStringLiteral("Server"), [sl](QWidget* parent) -> QWidget* {
                FilePickerDialog* picker =
                    sl->isRegistered<FilePickerDialog>() ? sl->get<FilePickerDialog>().get() : nullptr;
                NetworkImageCache* images = nullptr;
                QString origin;
                if (sl->isRegistered<RequestLayer>()) {
                    std::shared_ptr<RequestLayer> layer = sl->get<RequestLayer>();
                    images = new NetworkImageCache(&layer->network());
                    origin = QUrl(apiRoot(layer->api())).adjusted(QUrl::RemovePath).toString();
                }
                auto* page = new ServerPage(sl->get<ServerBloc>(), picker, images, origin, parent);
                if (images)
                    images->setParent(page);
                return page;
            });
        // A fresh holder per opening, asked at once for the page without an exchange; the
        // surveillance section's own name shows the same page.
        for (const char* route : {"/external-setting", "/surveillance"})
            registerOperationsBody(
                pages, sl, QLatin1String(route), QStringLiteral("External Setting"), [sl](QWidget* parent) -> QWidget* {
                    FilePickerDialog* picker =
                        sl->isRegistered<FilePickerDialog>() ? sl->get<FilePickerDialog>().get() : nullptr;
                    std::shared_ptr<ExternalSettingBloc> bloc = sl->get<ExternalSettingBloc>();
                    auto* page = new ExternalSettingPage(bloc, picker, makeQtDebounceTimer(), parent);
                    bloc->add(LoadExternalSettingDataEvent{QString(), 1});
                    return page;
                });
        // "/operations/rules-regulations" opens the same page on its second tab.
        for (const auto& [route, tab] :
             {std::pair{"/operations-message", 0}, std::pair{"/operations/rules-regulations", 1}})
            registerOperationsBody(pages, sl, QLatin1String(route), QStringLiteral("Message"),
                                   [sl, openTab = tab](QWidget* parent) -> QWidget* {
                                       const auto rules = [sl](QWidget* tabParent) -> QWidget* {
                                           return new RulesPage(sl->get<RulesBloc>(), RulesPage::managing(), tabParent);
                                       };
                                       return new OperationsMessagePage(sl->get<OperationsMessageBloc>(),
                                                                        sl->get<AdminMessagesBloc>(), rules, openTab,
                                                                        parent);
                                   });
        registerRulesTool(pages);
    }

    // The Tools menu's rules, read-only, for every signed-in session.
    void registerRulesTool(PageRegistry& pages) {
        ServiceRegistry* sl = &m_sl;
        pages.registerBody(QStringLiteral("/tools/rules-regulations"), [sl](const PageRequest& request) -> QWidget* {
            GatedSectionFrame::Fields fields;
            fields.section = AppSection::tools;
            fields.title = QStringLiteral("Rules & Regulations");
            fields.body = [sl](QWidget* parent) -> QWidget* {
                return new RulesPage(sl->get<RulesBloc>(), RulesPage::readOnly(), parent);
            };
            return new GatedSectionFrame(std::move(fields), registeredFrameServices(*sl), request.parent);
        });
    }

    // The Operations menu's "Inactivity Management"; the menu shows it only to the sessions allowed.
    void registerTools(ToolRegistry& tools) override {
        ServiceRegistry* sl = &m_sl;
        tools.registerInPlaceDialog(InPlaceDialog::inactivityManagement, [sl](QWidget* context) {
            InactivityManagementDialog::show(context, [sl] { return sl->get<InactivityPoliciesRemoteDataSource>(); });
        });
        // The Tools menu's published announcements and messages with the session's live ones.
        for (const auto& [tool, kind] : {std::pair{MarketWatchToolsDialog::announcement, ToolsFeedKind::announcements},
                                         std::pair{MarketWatchToolsDialog::messages, ToolsFeedKind::messages}}) {
            const ToolsFeedKind feed = kind;
            tools.registerTool(tool, [sl, feed](QWidget* context) {
                AccountStreamRegistry* live =
                    sl->isRegistered<AccountStreamRegistry>() ? sl->get<AccountStreamRegistry>().get() : nullptr;
                ToolsFeedDialog::show(
                    context, feed, [sl, feed] { return toolsFeedBloc(*sl, feed); }, live);
            });
        }
    }

    void registerServices(ServiceRegistry& sl) override {
        if (sl.isRegistered<ServerRepository>())
            return;
        sl.registerLazySingleton<ServerRepository>(
            [&sl] { return opsOverRequestLayer<ServerRepository, ServerRemoteDataSourceImpl>(sl); });
        sl.registerFactory<ServerBloc>([&sl] { return std::make_shared<ServerBloc>(sl.get<ServerRepository>()); });
        sl.registerLazySingleton<ExternalSettingRepository>([&sl]() -> std::shared_ptr<ExternalSettingRepository> {
            ExternalSettingOptionSources options;
            ServiceRegistry* registry = &sl;
            options.tradeLimitExchanges = [registry] {
                return opsTradeLimitExchanges(
                    opsRegisteredOrNull<exchange_settings::ExchangeSettingsRepository>(*registry));
            };
            options.spotIndexExchanges = [registry] {
                return opsSpotIndexExchanges(opsRegisteredOrNull<ExchangeSymbolFilterReads>(*registry));
            };
            options.spotIndexSymbols = [registry](QString exchange) {
                return opsSpotIndexSymbols(opsRegisteredOrNull<ExchangeSymbolFilterReads>(*registry),
                                           std::move(exchange));
            };
            return std::make_shared<ExternalSettingRepositoryImpl>(
                makeOverLayer<ExternalSettingRemoteDataSource>(sl.get<RequestLayer>()), std::move(options));
        });
        sl.registerFactory<ExternalSettingBloc>(
            [&sl] { return std::make_shared<ExternalSettingBloc>(sl.get<ExternalSettingRepository>()); });
        sl.registerLazySingleton<InactivityPoliciesRemoteDataSource>([&sl] {
            return opsOverRequestLayer<InactivityPoliciesRemoteDataSource, InactivityPoliciesRemoteDataSourceImpl>(sl);
        });
        sl.registerLazySingleton<MessageSettingsListRemoteDataSource>([&sl] {
            return opsOverRequestLayer<MessageSettingsListRemoteDataSource, MessageSettingsListRemoteDataSourceImpl>(
                sl);
        });
        sl.registerLazySingleton<MessageSettingsRemoteDataSource>([&sl] {
            return opsOverRequestLayer<MessageSettingsRemoteDataSource, MessageSettingsRemoteDataSourceImpl>(sl);
        });
        sl.registerFactory<AdminMessagesBloc>([&sl] {
            return std::make_shared<AdminMessagesBloc>(sl.get<MessageSettingsListRemoteDataSource>(),
                                                       sl.get<MessageSettingsRemoteDataSource>());
        });
        sl.registerLazySingleton<RulesRemoteDataSource>(
            [&sl] { return opsOverRequestLayer<RulesRemoteDataSource, RulesRemoteDataSourceImpl>(sl); });
        sl.registerFactory<RulesBloc>([&sl] { return std::make_shared<RulesBloc>(sl.get<RulesRemoteDataSource>()); });
        sl.registerLazySingleton<BinaryPriceSteerRepository>(
            [&sl] { return opsOverRequestLayer<BinaryPriceSteerRepository, BinaryPriceSteerRepository>(sl); });
        // No screen drives it yet: a fresh holder per request for the binary administration.
        sl.registerFactory<BinarySettingsBloc>(
            [&sl] { return std::make_shared<BinarySettingsBloc>(opsBinarySettingsSources(sl)); });
        sl.registerFactory<OperationsMessageBloc>(
            [&sl] { return std::make_shared<OperationsMessageBloc>(sl.get<MessageSettingsRemoteDataSource>()); });
    }

private:
    // A fresh holder per opening: announcements for every audience, or the active messages.
    static std::shared_ptr<ToolsFeedBloc> toolsFeedBloc(ServiceRegistry& sl, ToolsFeedKind kind) {
        std::shared_ptr<MessageSettingsListRemoteDataSource> list = sl.get<MessageSettingsListRemoteDataSource>();
        return std::make_shared<ToolsFeedBloc>([list, kind]() -> QCoro::Task<Result<QList<MessageEntity>>> {
            const bool announcements = kind == ToolsFeedKind::announcements;
            auto reading =
                list->getMessageSettings(announcements ? QStringLiteral("announcement") : QStringLiteral("message"),
                                         announcements ? QStringLiteral("all") : QString(), false);
            const Result<QList<MessageSettingRecordModel>> read = co_await reading;
            if (read.isFailure())
                co_return read.failure();
            QList<MessageEntity> items;
            for (const MessageSettingRecordModel& record : read.value())
                items.append(feedItemFromRecord(record));
            co_return items;
        });
    }

    ServiceRegistry& m_sl;
};

} // namespace

std::unique_ptr<FeatureModule> makeOperationsModule(const ModuleMount& mount) {
    return std::make_unique<OperationsModule>(mount);
}

} // namespace brakenvale

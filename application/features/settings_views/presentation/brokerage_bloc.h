#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "features/settings_views/domain/brokerage_margin_repository.h"

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale::settings_views {

struct BrokerageState {
    LoadStatus status = LoadStatus::initial;
    BrokerageSettings settings{}; // every exchange, from the first load
    QList<Brokerage> brokerages{};
    QStringList filterExchanges{};
    std::optional<QString> selectedExchange{};
    std::optional<QString> searchQuery{};
    bool showDialog = false;
    bool isLoadingView = false;
    std::optional<QString> viewMessage{};
    bool brokerageAmtEnabled = false;
    bool brokeragePctEnabled = false;
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure

    // The filter exchanges when there are any, else the settings' names.
    QStringList exchanges() const { return settingsViewExchangeChoices(filterExchanges, settings.exchangeNames()); }
    bool operator==(const BrokerageState&) const = default;
};

struct LoadBrokerageSettings {};
struct UpdateBrokerageFilters {
    std::optional<QString> selectedExchange{};
    std::optional<QString> searchQuery{};
};
struct ViewBrokerages {
    std::optional<QString> selectedExchange{};
    std::optional<QString> searchQuery{};
};
struct ResetBrokerageFilters {};
struct BrokerageUpdatedFromStreamEvent {
    BrokerageStreamMessage message{};
};

// The state holder of the brokerage page: every exchange's settings once, the rows of the
// exchange viewed, and the loaded settings and shown rows kept current by the account stream's
// brokerage messages of the settings' own profile (the rows from the viewed exchange as read
// with its symbols, patched alike). A view answers onto the state current when
// it arrives, and an answer of a view that a newer view or a reset replaced is dropped.
class BrokerageBloc final : public Bloc<BrokerageState, LoadBrokerageSettings, UpdateBrokerageFilters, ViewBrokerages,
                                        ResetBrokerageFilters, BrokerageUpdatedFromStreamEvent> {
public:
    using MessageFeed = std::function<QMetaObject::Connection(
        QObject* context, std::function<void(const BrokerageStreamMessage&)> receive)>;

    BrokerageBloc(std::shared_ptr<BrokerageMarginRepository> repository, MessageFeed feed, QObject* parent = nullptr);

    // Cuts the stream subscription, then closes.
    void close();

private:
    using Emit = Emitter<BrokerageState>;
    struct ActiveView {
        QString selectedExchange{};
        qint64 exchangeId = 0;
        QString searchQuery{};
        BrokerageSettings viewed{}; // the viewed exchange with its symbols
    };
    QCoro::Task<> onLoad(Emit emit);
    void onUpdateFilters(const UpdateBrokerageFilters& event, const Emit& emit);
    QCoro::Task<> onView(ViewBrokerages event, Emit emit);
    void onReset(const Emit& emit);
    void onStream(const BrokerageStreamMessage& message, const Emit& emit);

    std::shared_ptr<BrokerageMarginRepository> m_repository;
    std::optional<ActiveView> m_activeView;
    quint64 m_viewGeneration = 0;
    QMetaObject::Connection m_feed;
};

} // namespace brakenvale::settings_views

#pragma once

#include "core/export/admin_trading_export_params.h"
#include "core/widgets/desktop/screens/book_screen.h"
#include "features/account_stream/domain/account_stream_messages.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/trades/domain/trade.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace brakenvale {

class AdminTradingExportLauncher;
class AppTabBar;
class CustomActionButton;
class CustomOutlinedActionButton;
class OrdersRepository;
class TableExportService;
template <class Row>
class TableColumnDescriptions;

enum class TradesBookTab { futures, equity };

// What the trades book is built over; the module fills it from the registry.
struct TradesBookContext {
    OrdersRepository* orders = nullptr;
    StreamPagesHold pages{}; // none: no live feed
    // The session's role text as its user data holds it: none without user data.
    std::function<std::optional<QString>()> role = [] { return std::optional<QString>(); };
    std::function<bool()> signedIn = [] { return false; };
    // The trigger settings' word on the delete and reject actions for a role.
    std::function<bool(const QString& role)> deleteAllowed = [](const QString&) { return true; };
    std::function<bool(const QString& role)> rejectAllowed = [](const QString&) { return true; };
    // Calls `changed` (on `receiver`'s thread, while it lives) whenever the trigger settings
    // change: they arrive after the sign-in and may come after the book has opened.
    std::function<void(QObject* receiver, std::function<void()> changed)> watchSwitches{};
    // The user chosen in the shared user filter (profile id above 0 and its name), if any.
    std::function<std::optional<qint64>()> selectedProfileId = [] { return std::optional<qint64>(); };
    std::function<QString()> selectedUserName = [] { return QString(); };
    TableExportService* exporter = nullptr;
    AdminTradingExportLauncher* server = nullptr;
    // The server export's parameters of report kind "trades" from the applied filters.
    std::function<QCoro::Task<AdminTradingExportParams>(ScreenFilters filters, QString format,
                                                        QList<SymbolFilterOption> symbols)>
        serverParams{};
    std::function<qint64()> nowMs{}; // a steady clock: gap refreshes at most once per interval
    std::function<QDate()> today{};
    BookFilterChoices choices{};
    BookFilterOptions* filterOptions = nullptr; // none: the lists in `choices`
};

// Who the session is, as the trades table reads it. The role text is lower-cased, not trimmed.
struct TradesBookRoles {
    bool client = false;
    bool admin = false; // "admin", "superadmin" or "super_admin"
    bool deleteAllowed = false;
    bool rejectAllowed = false;
    bool bulkSelection() const { return admin && (deleteAllowed || rejectAllowed); }

    static TradesBookRoles of(const TradesBookContext& context);
};

// Whether a trade belongs under the applied filters (dates, client unless a user is chosen in
// the shared user filter, exchange, symbol, order type).
bool tradeMatchesBook(const Trade& trade, const ScreenFilters& filters, bool profileScoped);
// Whether an order belongs to the user chosen in the shared user filter: every order when none
// is chosen, else by its profile id, or by its user or upline name against the chosen name.
bool orderBelongsToProfile(const OrderRecord& record, std::optional<qint64> profileId, const QString& userName);

// The executed trades book: "Future" and "Equity" tabs over one keyed live list of filled
// orders, live from the account stream, with the administrators' delete and reject of one
// trade or of the ticked ones, each after a reason is confirmed.
class TradesBook : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageSize = 100;
    static constexpr qint64 kGapReloadIntervalMs = OrderStreamGapReloads::kIntervalMs;

    explicit TradesBook(TradesBookContext context, QWidget* parent = nullptr);
    ~TradesBook() override;

    BookScreen<Trade>* screen() const { return m_screen; }
    AppTabBar* tabs() const { return m_tabs; }
    TradesBookTab tab() const { return m_tab; }
    const TradesBookRoles& roles() const { return m_roles; }
    const QSet<QString>& selectedIds() const { return m_selected; }
    std::optional<QString> actioningId() const { return m_actioning; }
    bool isBulkActioning() const { return m_bulkActioning; }
    int gapReloads() const { return m_gapReloads.count(); }

    void setTab(TradesBookTab tab);
    // Reads the session's role and trade switches again; the columns and the bulk bar follow
    // when they changed.
    void refreshRoles();
    void toggleSelection(const QString& id);
    void selectAllVisible(bool select);
    // One order message through the book's one delivery path (the registry slot calls it).
    void handleOrderMessage(const OrderStreamMessage& message, bool isClient);

    // Deletes or rejects the trades one after another with the reason; the succeeded leave the
    // book. Refused (nothing sent, nothing said) while another action runs.
    QCoro::Task<> deleteTrades(QStringList ids, QString reason, bool bulk);
    QCoro::Task<> rejectTrades(QStringList ids, QString reason, bool bulk);
    // The reason dialogs of the row and bulk buttons.
    void confirmDelete(const QString& id);
    void confirmReject(const QString& id);
    void confirmBulkDelete();
    void confirmBulkReject();

Q_SIGNALS:
    // An action ended (its toast is shown).
    void actionSettled(bool ok, QString message);

private:
    static QCoro::Task<> runActions(QPointer<TradesBook> self, bool removing, QStringList ids, QString reason,
                                    bool bulk);
    // The ids of the rows shown, in the table's order (the rows themselves are not copied).
    QStringList visibleTradeIds() const;
    // The columns of the roles and the tab, their description kept for the cells, sort and export.
    QList<ViewTableColumn> tableColumns();
    bool allVisibleSelected() const;
    QStringList selectedInRowOrder() const;
    void confirmRowAction(const QString& id, bool removing);
    void confirmBulkAction(bool removing);
    void refreshBulkBar();
    void repaintRows(const QSet<QString>& ids);
    CellContent selectionCell(const Trade& trade) const;
    CellContent actionsCell(const Trade& trade) const;

    TradesBookContext m_context;
    TradesBookRoles m_roles;
    std::shared_ptr<const TableColumnDescriptions<Trade>> m_columns;
    BookScreen<Trade>* m_screen = nullptr;
    BookFilterFeed* m_feed = nullptr;
    AppTabBar* m_tabs = nullptr;
    QLabel* m_selectedLabel = nullptr;
    CustomOutlinedActionButton* m_bulkDelete = nullptr;
    CustomActionButton* m_bulkReject = nullptr;
    TradesBookTab m_tab = TradesBookTab::futures;
    QSet<QString> m_selected;
    std::optional<QString> m_actioning;
    bool m_bulkActioning = false;
    std::function<void(LiveChange<Trade>)> m_deliver;
    OrderStreamGapReloads m_gapReloads;
};

} // namespace brakenvale

/*
 * Offers the clients of a user hierarchy in a search dropdown and reports the chosen one with its
 * profile id. The first show starts a load; the tree it returns is flattened to unique, sorted
 * names, which fill the dropdown. Large trees and lists are worked on and released away from the
 * UI thread, because merely freeing them can take noticeable time. The coroutine holds the widget
 * through a guarded pointer and tests it after each wait. Choices are matched against the stored
 * clients, so that list must belong to the names on offer.
 */
#include "features/order_entry/presentation/desktop/order_client_picker.h"

#include "core/themes/theme_palette.h"
#include "core/utils/json_readers.h"
#include "core/utils/let_go_off_thread.h"
#include "core/utils/user_roles.h"
#include "core/utils/worker_pool.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/app_dropdown.h"

#include <QCoroFuture>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <algorithm>

namespace brakenvale {

namespace {

// Visits a node before its children. A node that is not offered, such as the signed-in user or one
// with another role, still has its children searched. The seen set is shared by the whole walk, so
// " Anna" and "anna" in different branches give one entry.
void collectTradeClients(const QList<TradeClientNode>& nodes,
                         const std::function<bool(const TradeClientNode&)>& isSignedInUser, QSet<QString>& seen,
                         QList<TradeClientChoice>& out) {
    for (const TradeClientNode& node : nodes) {
        const QString key = node.userName.trimmed().toLower();
        const bool signedIn = isSignedInUser && isSignedInUser(node);
        if (!signedIn && UserRoles::kindOf(node.role) == UserRoleKind::client && !key.isEmpty() &&
            !seen.contains(key)) {
            seen.insert(key);
            bool ok = false;
            const qint64 id = node.id.trimmed().toLongLong(&ok);
            // An id that is not a number becomes 0: the name is still listed, but choosing it
            // reports nothing.
            out.append({node.userName.trimmed(), ok ? id : 0});
        }
        collectTradeClients(node.children, isSignedInUser, seen, out);
    }
}

} // namespace

QList<TradeClientChoice> flattenTradeClients(const QList<TradeClientNode>& roots,
                                             const std::function<bool(const TradeClientNode&)>& isSignedInUser) {
    QSet<QString> seen;
    QList<TradeClientChoice> out;
    collectTradeClients(roots, isSignedInUser, seen, out);
    std::stable_sort(out.begin(), out.end(), [](const TradeClientChoice& a, const TradeClientChoice& b) {
        return a.userName.toLower() < b.userName.toLower();
    });
    return out;
}

OrderDialogClientDropdown::OrderDialogClientDropdown(Loader loader, SignedInUser isSignedInUser, QWidget* parent)
    : QWidget(parent), m_loader(std::move(loader)), m_isSignedInUser(std::move(isSignedInUser)) {
    setObjectName(QStringLiteral("order_client_picker"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    AppDropdownOptions options;
    options.type = AppDropdownType::search;
    options.hint = QStringLiteral("Username");
    options.searchHint = QStringLiteral("Search User");
    options.height = 30;
    m_caption = makePlainLabel(QStringLiteral("Client Name"), {.pixelSize = 12, .weight = QFont::Medium}, this);
    column->addWidget(m_caption);
    m_dropdown = new AppDropdown(options, this);
    column->addWidget(m_dropdown);
    connect(m_dropdown, &AppDropdown::changed, this, [this](const QString& text) {
        // Changes that arrive during a load are ignored, as the client list does not yet match.
        if (!m_loading)
            choose(text);
    });
}

OrderDialogClientDropdown::~OrderDialogClientDropdown() {
    letGoOffThreadIfLong(m_clients, std::size_t(m_clients.size()));
}

// The caption colour follows the theme at paint time. The palette is set only when the colour
// differs, because setting it asks for another repaint and would otherwise keep the widget
// painting.
void OrderDialogClientDropdown::paintEvent(QPaintEvent*) {
    const QColor caption = ThemePalette::of(this).role(VisualRole::muted);
    QPalette p = m_caption->palette();
    if (p.color(QPalette::WindowText) != caption) {
        p.setColor(QPalette::WindowText, caption);
        m_caption->setPalette(p);
    }
}

void OrderDialogClientDropdown::showEvent(QShowEvent*) {
    if (m_started)
        return;
    m_started = true;
    // One turn later the widget may be hidden again, and then the load is not started.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            load(QPointer<OrderDialogClientDropdown>(this), m_loader);
    });
}

// Both parameters are taken by value, so the coroutine keeps the loader, and whatever it captured,
// alive across the waits.
QCoro::Task<> OrderDialogClientDropdown::load(QPointer<OrderDialogClientDropdown> self, Loader loader) {
    if (!self || !loader)
        co_return;
    self->m_loading = true;
    auto loading = loader();
    Result<QList<TradeClientNode>> result = co_await loading;
    if (!self) {
        // Nobody is left to show the result, and freeing a large tree here would block the UI
        // thread.
        letGoOffThread(std::move(result));
        co_return;
    }
    struct Offered {
        QList<TradeClientChoice> clients;
        QStringList names;
    };
    Offered offered;
    if (result.isOk() && self->m_signedInUserSnapshot) {
        // The tree is flattened and sorted, and the names listed, on a worker, and the tree let go
        // of there: at a broker's size the UI thread would otherwise hold the ticket for a second
        // and more (the names of 50,000 clients alone took it 10 ms and more on a busy machine).
        auto flattening = QtConcurrent::run(
            workerPool(), [nodes = std::move(result), isSelf = self->m_signedInUserSnapshot()]() mutable {
                Offered flat;
                flat.clients = flattenTradeClients(nodes.value(), isSelf);
                flat.names = namesOf(flat.clients);
                // Frees the tree inside the worker. Otherwise it would live on in the lambda and
                // be destroyed wherever that ends.
                nodes = Result<QList<TradeClientNode>>(QList<TradeClientNode>{});
                return flat;
            });
        offered = co_await flattening;
        // Taken out of the future, so that its last watcher does not free the lists here later.
        (void)flattening.takeResult();
        if (!self) {
            letGoOffThread(std::move(offered.clients));
            letGoOffThread(std::move(offered.names));
            co_return;
        }
    } else if (result.isOk()) {
        // Without a snapshot the predicate may not be fit for a worker, so the work is done here
        // on the UI thread.
        offered.clients = flattenTradeClients(result.value(), self->m_isSignedInUser);
        offered.names = namesOf(offered.clients);
    }
    // After a failed load the offered lists are empty, so the old clients and names are cleared as
    // well.
    letGoOffThreadIfLong(self->m_clients, std::size_t(self->m_clients.size()));
    // Set before the dropdown gets its names, so that a choice among them can already be looked
    // up.
    self->m_clients = std::move(offered.clients);
    self->m_loading = false;
    self->m_dropdown->setItems(std::move(offered.names));
}

QStringList OrderDialogClientDropdown::namesOf(const QList<TradeClientChoice>& clients) {
    QStringList out;
    out.reserve(clients.size());
    for (const TradeClientChoice& c : clients)
        out.append(c.userName);
    return out;
}

QStringList OrderDialogClientDropdown::names() const {
    return namesOf(m_clients);
}

// A blank name is passed on as no value, which clears the choice instead of selecting an empty
// name.
void OrderDialogClientDropdown::setSelectedName(const QString& name) {
    m_dropdown->setValue(normalizeFilterValue(name.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(name)));
}

void OrderDialogClientDropdown::choose(const QString& text) {
    const std::optional<QString> value = normalizeFilterValue(text);
    if (!value)
        return;
    for (const TradeClientChoice& c : m_clients) {
        // The names are unique when case is ignored, so the first match is the sole one. The
        // signal carries the text as chosen, not the stored spelling: "ANNA" is reported as "ANNA"
        // with Anna's id.
        if (c.userName == *value || c.userName.toLower() == value->toLower()) {
            if (c.profileId > 0)
                Q_EMIT selected(*value, c.profileId);
            return;
        }
    }
}

} // namespace brakenvale

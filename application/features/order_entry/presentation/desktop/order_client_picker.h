#pragma once

#include "core/errors/result.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;

#include <functional>
#include <optional>

namespace brakenvale {

class AppDropdown;

// One user of the signed-in user's hierarchy.
struct TradeClientNode {
    QString id{};
    QString userName{};
    QString role{};
    QList<TradeClientNode> children{};
};

struct TradeClientChoice {
    QString userName{};
    qint64 profileId = 0;
    bool operator==(const TradeClientChoice&) const = default;
};

// The clients of a hierarchy in pre-order, without the signed-in user, each user name once (the
// first occurrence, ignoring case and blanks), sorted by their lower-case names.
QList<TradeClientChoice> flattenTradeClients(const QList<TradeClientNode>& roots,
                                             const std::function<bool(const TradeClientNode&)>& isSignedInUser);

// The "Client Name" picker of the order ticket for users who place orders for others: loads
// the hierarchy once, offers the clients' user names in the shared search dropdown and reports
// a choice with the client's profile id. It shows the owner's choice and keeps none of its own.
class OrderDialogClientDropdown : public QWidget {
    Q_OBJECT
public:
    using Loader = std::function<QCoro::Task<Result<QList<TradeClientNode>>>()>;
    using SignedInUser = std::function<bool(const TradeClientNode&)>;
    // The signed-in user as a plain predicate, read once per load, safe on a worker.
    using SignedInUserSnapshot = std::function<SignedInUser()>;

    OrderDialogClientDropdown(Loader loader, SignedInUser isSignedInUser, QWidget* parent = nullptr);
    ~OrderDialogClientDropdown() override;

    // With a snapshot, the loaded tree is flattened, sorted and let go of on the worker pool (a
    // broker's tree holds 100,000 users); without one, `isSignedInUser` is asked on the UI thread.
    void setSignedInUserSnapshot(SignedInUserSnapshot snapshot) { m_signedInUserSnapshot = std::move(snapshot); }

    void setSelectedName(const QString& name);
    QStringList names() const;
    bool isLoading() const { return m_loading; }
    // The field that takes the keyboard (the owner filters its keys).
    AppDropdown* dropdown() const { return m_dropdown; }
    // What a chosen text does (the dropdown's change handler).
    void choose(const QString& text);

Q_SIGNALS:
    void selected(const QString& userName, qint64 profileId);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static QCoro::Task<> load(QPointer<OrderDialogClientDropdown> self, Loader loader);
    static QStringList namesOf(const QList<TradeClientChoice>& clients);

    Loader m_loader;
    SignedInUser m_isSignedInUser;
    SignedInUserSnapshot m_signedInUserSnapshot;
    AppDropdown* m_dropdown = nullptr;
    QLabel* m_caption = nullptr;
    QList<TradeClientChoice> m_clients;
    bool m_loading = false;
    bool m_started = false;
};

} // namespace brakenvale

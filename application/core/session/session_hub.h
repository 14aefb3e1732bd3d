#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

class SessionHubRun;

// The signed-in session as features see it.
struct SignedInSession {
    QString userId{};
    QString userName{};
    QString role{};
    bool demo = false;
    bool clientSession = false;
    // The user's profile id as the server gave it (blank when none) and the role flags of
    // the user's data, for features that scope what they read by them.
    QString profileId{};
    bool isAdmin = false;
    bool isSuperadmin = false;
    bool isClient = false;
    // The user's name as the server writes it (its lists, bills and statements), where
    // `userName` is the name as signed in with, upper-cased; blank when the server gave none.
    QString name{};

    bool operator==(const SignedInSession&) const = default;
};

// What the root view's listeners read of the session state: whether it is signed in, signed
// out (unauthenticated) or anything else (starting, busy, failed, asking for a code or a new
// password), and the signed-in user's id.
struct SessionSnapshot {
    enum class Status { other, loggedIn, unauthenticated };
    Status status = Status::other;
    QString userId{};

    bool operator==(const SessionSnapshot&) const = default;
};

// What a request to sign out asks: a sign-out in any case (the rail, a tool, a page), or only
// while a session is active (a request that ends a session the server gave up).
enum class SignOutRequest { always, whileActive };

// Where a feature's sign-out step runs. This enumeration is the one place that keeps the order
// of a sign-out: steps run by their place, and steps of one place in the order they were
// subscribed. The first places run before the signed-out state shows; `pages` and `streams`
// after it, while the server is told; the session caches last, when the local session is
// cleared, in the order of the per-session data sources.
enum class SignOutStep {
    chartSession, // the chart windows' session stamp and the chart windows
    exchangeFilter,
    userFilter,
    passwordChangeMarker,
    notices, // toasts and notices of the ending session
    pages,   // the open pages and the page stack
    streams, // the account stream, its coordinator and the support-chat listeners
    // The per-session caches, cleared with the local session in this order.
    tradesCache,
    netPositionCache,
    deletedTradeCache,
    rejectedTradeCache,
    rejectionLogCache,
    scriptQuantityCache,
    tradeMarginCache,
    exchangeSymbolFilterCache,
    userDetailsCache,
    userHierarchyCache, // the user search's offline tree
    viewUserFilterSession,
    symbolCatalogCache, // the market watch's symbol catalogue box
    triggerSettings,
    chartCandleCache,    // the candle cache of the charts and their resolved symbols
    intradayCandleCache, // the intraday history's collected days
};

// The steps that run before and after the signed-out state shows, and the cache clears.
inline constexpr SignOutStep kFirstAfterSignedOutState = SignOutStep::pages;
inline constexpr SignOutStep kFirstSessionCache = SignOutStep::tradesCache;

// One engine's session seam: the session holder tells sign-ins, sign-outs and changes of the
// session here, and features subscribe from their module. A subscription ends with its owner
// (a QObject), so no feature outlives its step.
//
// A sign-out runs the subscribed steps of a range of places in their fixed order; each step is
// awaited at most its limit (a step that hangs is left to finish in the background). A
// sign-out asked for while one runs joins it (it resolves when the running one has ended),
// so no step runs twice at once.
class SessionHub : public QObject {
    Q_OBJECT
public:
    using Step = std::function<QCoro::Task<>()>;
    static constexpr std::chrono::milliseconds kDefaultStepLimit{800};

    explicit SessionHub(QObject* parent = nullptr);
    ~SessionHub() override;

    // The session signed in now; none while signed out.
    const std::optional<SignedInSession>& current() const { return m_current; }
    bool signingOut() const { return m_signingOut > 0; }

    // Subscriptions, released with `owner`. `onSignedIn` runs at every sign-in and switch of
    // account; `onChanged` at every change of the session (role, demo flag...).
    void onSignedIn(QObject* owner, std::function<void(const SignedInSession&)> listener);
    void onChanged(QObject* owner, std::function<void()> listener);
    void onSignedOut(QObject* owner, std::function<void()> listener);
    // A step awaited during a sign-out.
    void onSigningOut(QObject* owner, SignOutStep place, Step step,
                      std::chrono::milliseconds limit = kDefaultStepLimit);
    // A step that does not wait.
    void onSigningOut(QObject* owner, SignOutStep place, std::function<void()> step);
    // A step awaited when a session resumes under another account (a switch of account, after
    // the ending account's `streams` steps ran): the live session reopens with the new token.
    void onAccountSwitched(QObject* owner, Step step, std::chrono::milliseconds limit = kDefaultStepLimit);
    // Every transition of the session holder's state, as snapshots.
    void onTransition(QObject* owner,
                      std::function<void(const SessionSnapshot& previous, const SessionSnapshot& next)> listener);
    // The session holder takes requests to sign out; it answers whether it signs out. A request
    // may carry the reason the person is told on the sign-in page (empty: none).
    void onSignOutRequested(QObject* owner, std::function<bool(SignOutRequest, const QString& reason)> listener);

    // The session holder's side. `publish` tells the session now: a new user (or none before)
    // is a sign-in; none after a session is a sign-out's end.
    void publish(std::optional<SignedInSession> session);
    // Runs the steps of the places from `first` up to (not including) `end`, in order.
    QCoro::Task<> runSigningOut(SignOutStep first, std::optional<SignOutStep> end = std::nullopt);
    void publishTransition(const SessionSnapshot& previous, const SessionSnapshot& next);
    QCoro::Task<> runAccountSwitched();
    // Features ask the session holder to sign out; true when a holder took the request.
    bool requestSignOut(SignOutRequest request = SignOutRequest::always, const QString& reason = {});

    int subscribedSteps() const;

    // What must be in place before anyone hears of a signed-in session (the desktop's modules
    // mounted after the sign-in page's first frame): run once, before the next sign-in or
    // transition to signed in is told, unless it has run already. A later call replaces a step
    // that has not run.
    void runBeforeSignIn(std::function<void()> step);

private:
    struct StepEntry {
        QPointer<QObject> owner{};
        SignOutStep place{};
        Step step{};
        std::chrono::milliseconds limit{};
        quint64 order;
    };
    template <class Listener>
    struct Subscription {
        QPointer<QObject> owner{};
        Listener listener{};
    };

    void dropReleased();
    void runPendingBeforeSignIn();
    QCoro::Task<> runSteps(QList<StepEntry> steps);

    std::optional<SignedInSession> m_current;
    QList<StepEntry> m_steps;
    QList<StepEntry> m_switchSteps;
    QList<Subscription<std::function<void(const SignedInSession&)>>> m_signedIn;
    QList<Subscription<std::function<void()>>> m_changed;
    QList<Subscription<std::function<void()>>> m_signedOut;
    QList<Subscription<std::function<void(const SessionSnapshot&, const SessionSnapshot&)>>> m_transitions;
    QList<Subscription<std::function<bool(SignOutRequest, const QString&)>>> m_signOutRequests;
    std::function<void()> m_beforeSignIn{};
    quint64 m_nextOrder = 0;
    int m_signingOut = 0;
    // The runs in flight by the place they start at, joined by a second sign-out of the same
    // range.
    QHash<int, std::shared_ptr<SessionHubRun>> m_running;
};

} // namespace brakenvale

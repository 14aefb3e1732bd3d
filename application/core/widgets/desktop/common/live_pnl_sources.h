#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// What the live profit-and-loss figures read of the session, the market watch, the default
// profit-and-loss report and the net positions. The features that own those states implement
// these; the figures never compute money themselves.

enum class PnlSessionStatus { unknown, unauthenticated, loggedIn, mustChangePassword };

struct PnlSession {
    PnlSessionStatus status = PnlSessionStatus::unknown;
    bool hasUser = false;
    QString userId{};
    std::optional<QString> role{};

    bool signedIn() const {
        return status == PnlSessionStatus::loggedIn || status == PnlSessionStatus::mustChangePassword;
    }
    bool operator==(const PnlSession&) const = default;
};

class PnlSessionSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual PnlSession session() const = 0;
Q_SIGNALS:
    void changed();
};

// The market watch: live quotes by symbol, subscribed on request.
class LiveQuotesSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isClosed() const = 0;
    virtual void subscribe(const QStringList& symbols) = 0;
    virtual void release(const QStringList& symbols) = 0;
Q_SIGNALS:
    void quotesChanged();
};

// The session as the source tells it; signed out (the default session) without a source.
PnlSession readPnlSession(const PnlSessionSource* source);

// Gives back the symbols a figure holds: released while the source is there and open, and
// `held` empty afterwards in any case (a closed source has let them go already).
void releaseLiveQuotes(LiveQuotesSource* quotes, QStringList& held);

// Subscribes what `needed` adds to `held` and releases what it drops (names compared trimmed
// and lower-cased, blanks ignored); nothing is sent when the sets are equal or the source is
// closed. Returns the list now held.
QStringList syncLiveQuotes(LiveQuotesSource* quotes, const QStringList& needed, const QStringList& held);

// The default profit-and-loss report of a master.
class DefaultOurNetSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isLoaded() const = 0;
    virtual bool hasRows() const = 0;
    // Distinct symbols of the rows' open positions.
    virtual QStringList openPositionSymbols() const = 0;
    // The our-net total of the rows over the current live quotes.
    virtual double liveOurNet() const = 0;
    // Loads once unless loading or loaded.
    virtual void ensureLoaded() = 0;
    // Empty rows, not loaded.
    virtual void reset() = 0;
Q_SIGNALS:
    void changed();
};

struct PnlPosition {
    QString symbol{};
    QString symbolTitle{};
    QString title{};
};

struct NetPositionsSnapshot {
    enum class Kind { initial, loaded, error };
    Kind kind = Kind::initial;
    bool isLoading = false;
    // The positions the header figure covers (the filtered ones when there are any).
    QList<PnlPosition> positions{};
};

// The net positions of a client.
class NetPositionsSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual NetPositionsSnapshot snapshot() const = 0;
    // Realised P&L plus the live M2M of the header positions less brokerage.
    virtual double liveTotalPnl() const = 0;
    virtual void load(bool isClient) = 0;
    // Clears the session's positions and returns to the initial state.
    virtual void resetSession() = 0;
Q_SIGNALS:
    void changed();
};

} // namespace brakenvale

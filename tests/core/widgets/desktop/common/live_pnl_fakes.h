/*
 * Lets a test play the session, quote, report and position sources by hand. The test fills public
 * fields that the getters return, and reads the recorded calls to see what was asked for. Writing
 * a field is silent; set(), arrive() and emitState() store first and then emit, so a slot that
 * reads back sees the new value. Load requests are only recorded, and data comes when the test
 * delivers it.
 */
#pragma once

#include "core/widgets/desktop/common/live_pnl_sources.h"

namespace brakenvale::test {

class FakeSession : public PnlSessionSource {
public:
    PnlSession value;
    PnlSession session() const override { return value; }
    void set(PnlSession next) {
        value = std::move(next);
        Q_EMIT changed();
    }
};

// Pass another status for a session that has a user without being logged in.
inline PnlSession signedIn(const QString& userId, const QString& role,
                           PnlSessionStatus status = PnlSessionStatus::loggedIn) {
    return {.status = status, .hasUser = true, .userId = userId, .role = role};
}
inline PnlSession signedOut() {
    return {.status = PnlSessionStatus::unauthenticated, .hasUser = false, .userId = {}, .role = std::nullopt};
}

class FakeQuotes : public LiveQuotesSource {
public:
    bool closed = false;
    QList<QStringList> subscribed;
    QList<QStringList> released;
    bool isClosed() const override { return closed; }
    void subscribe(const QStringList& s) override { subscribed.append(s); }
    void release(const QStringList& s) override { released.append(s); }
    void tick() { Q_EMIT quotesChanged(); }
};

class FakeReport : public DefaultOurNetSource {
public:
    bool loaded = false;
    bool rows = false;
    QStringList symbols;
    double ourNet = 0;
    int ensureCalls = 0;
    int resets = 0;
    bool isLoaded() const override { return loaded; }
    bool hasRows() const override { return rows; }
    QStringList openPositionSymbols() const override { return symbols; }
    double liveOurNet() const override { return ourNet; }
    void ensureLoaded() override { ++ensureCalls; }
    void reset() override {
        ++resets;
        loaded = rows = false;
        symbols.clear();
        Q_EMIT changed();
    }
    void arrive(QStringList open, double total) {
        loaded = true;
        // Worked out before `open` is moved from. A total of 5 with no symbols counts as rows; no
        // symbols and a total of 0 is loaded but empty.
        rows = !open.isEmpty() || total != 0;
        symbols = std::move(open);
        ourNet = total;
        Q_EMIT changed();
    }
};

class FakePositions : public NetPositionsSource {
public:
    NetPositionsSnapshot state;
    double total = 0;
    QList<bool> loads;
    int resets = 0;
    NetPositionsSnapshot snapshot() const override { return state; }
    double liveTotalPnl() const override { return total; }
    void load(bool isClient) override { loads.append(isClient); }
    void resetSession() override {
        ++resets;
        state = {};
        Q_EMIT changed();
    }
    void emitState(NetPositionsSnapshot next) {
        state = std::move(next);
        Q_EMIT changed();
    }
    // Goes through emitState(), so listeners are told of the error as of any other state.
    void fail() { emitState({.kind = NetPositionsSnapshot::Kind::error, .isLoading = false, .positions = {}}); }
};

} // namespace brakenvale::test

#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace brakenvale {

// A comparable picture of one symbol's live quote: it differs whenever what a live figure
// prices with differs. `present` is false when the market has no quote for the symbol.
struct ReportQuoteStamp {
    double bid = 0;
    double ask = 0;
    double last = 0;
    double spreadPct = 0;
    bool spreadActive = false;
    bool present = false;
    bool operator==(const ReportQuoteStamp&) const = default;
};

// What a report's live figures read of the market watch: its counted holds of symbols' quotes
// (each hold balanced by one release with the same texts), its changes (at most one per merged
// batch of ticks) and the quote of one symbol now.
struct ReportLiveQuotes {
    std::function<void(const QStringList& symbols)> hold{};
    std::function<void(const QStringList& symbols)> release{};
    // Calls `onChange` on every market watch change while `owner` lives.
    std::function<void(QObject* owner, std::function<void()> onChange)> onMarketChange{};
    std::function<ReportQuoteStamp(const QString& symbol)> quoteOf{};
};

// The live symbols of one report (a page or a drill-down dialog): it holds exactly the symbols
// its rows price live, and says when a quote of one of them changed.
//
// Contracts: `sync` holds what is new and releases what went, comparing symbols trimmed,
// upper-cased and without blanks (the same set in another order or case sends nothing); an
// empty list, `releaseAll` and the destructor release every hold, so a closed report leaves no
// count behind. `heldQuotesChanged` comes once per market watch change in which the quote of a
// held symbol differs from the one seen last, never for a quote of another symbol.
class ReportLiveFigures final : public QObject {
    Q_OBJECT
public:
    explicit ReportLiveFigures(ReportLiveQuotes quotes, QObject* parent = nullptr);
    ~ReportLiveFigures() override;

    void sync(const QStringList& symbols);
    void releaseAll();

    // The symbols held now, as first given.
    QStringList held() const { return m_held.values(); }
    bool holds(const QString& symbol) const { return m_held.contains(normalize(symbol)); }

    // Trimmed, upper-cased, every blank removed: the key symbols are compared by.
    static QString normalize(const QString& symbol);

    // Reads the market again now (the market watch change path); true when a held quote moved.
    bool checkQuotes();
    // The held symbols (normalised) whose quotes moved in the last reading of the market.
    const QStringList& lastMoved() const { return m_moved; }

Q_SIGNALS:
    void heldQuotesChanged();

private:
    ReportLiveQuotes m_quotes;
    QHash<QString, QString> m_held;          // normalised -> the text held
    QHash<QString, ReportQuoteStamp> m_seen; // normalised -> the quote seen last
    QStringList m_moved;
};

} // namespace brakenvale

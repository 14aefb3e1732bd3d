#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// The one rule by which the program finds a symbol among names written by others (market watch
// rows and titles, symbol records, live-quote keys, trade symbols). Keys are compared trimmed,
// upper-cased and without blanks.
//
// A candidate matches, from strongest to weakest:
// - exactly: the same key;
// - as a variant: the same key but for a ".S" ending of one of the two (the spread series of a
//   symbol is priced as the symbol);
// - loosely: one key begins with the other and what follows in the longer one does not begin
//   with a letter ("GOLD" and "GOLD25DECFUT" or "GOLD-I"), so that two instruments whose names
//   share a beginning (GOLD and GOLDM, GOLDPETAL, GOLDGUINEA; SILVER and SILVERM; NIFTY and
//   NIFTYBANK) never match.
// The best candidate wins, the first one offered among equals. A loose candidate is never taken
// when its key is itself a symbol of the exchange (`addKnownSymbol`): it names another instrument.
class SymbolMatcher {
public:
    enum class Strength { none, loose, variant, exact };

    explicit SymbolMatcher(const QString& wanted);

    // Trimmed, upper-cased, every blank removed.
    static QString key(const QString& symbol);
    // How the key `candidate` matches the key `wanted` (both already keys).
    static Strength strengthOfKeys(const QString& wanted, const QString& candidate);

    bool isEmpty() const { return m_wanted.isEmpty(); }
    const QString& wantedKey() const { return m_wanted; }

    // A symbol of the exchange in its own right; give them all before the candidates.
    void addKnownSymbol(const QString& symbol);

    // Offers candidate `index` under the names `names` (a row's symbol and title, a quote's key);
    // its strength is the best of its names. Returns that strength (none when refused).
    Strength offer(int index, const QString& name);
    Strength offer(int index, const QString& name, const QString& otherName);

    // Offers `keys` (sorted first, so that the choice never depends on a hash's order) and
    // returns the best of them; an exact one ends the search.
    std::optional<QString> bestKeyOf(QStringList keys);

    // The best candidate offered so far.
    std::optional<int> best() const { return m_best >= 0 ? std::optional<int>(m_best) : std::nullopt; }
    Strength bestStrength() const { return m_bestStrength; }
    bool hasExact() const { return m_bestStrength == Strength::exact; }

private:
    Strength strengthOf(const QString& name) const;

    QString m_wanted;
    QSet<QString> m_known;
    int m_best = -1;
    Strength m_bestStrength = Strength::none;
};

} // namespace brakenvale

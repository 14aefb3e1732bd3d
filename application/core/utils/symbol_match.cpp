/*
 * Decides which of many differently written names stands for one wanted symbol. The constructor
 * reduces the wanted text to a key; each offered name is reduced the same way, graded by comparing
 * the two keys, and a loose grade is then held against the known symbols. The matcher keeps just
 * the strongest grade and its index, and does not grade an earlier offer again when a known symbol
 * is added later.
 */
#include "core/utils/symbol_match.h"

#include <algorithm>

namespace brakenvale {

namespace {

bool endsWithSeriesSuffix(const QString& key) {
    return key.endsWith(QLatin1String(".S"));
}

// What follows a symbol in a name that still names it: a contract, a series or an exchange
// code ("25DECFUT", "-I", ".NS"), never more letters (another instrument's name).
bool restKeepsTheSymbol(QStringView rest) {
    return !rest.isEmpty() && !rest.front().isLetter();
}

} // namespace

SymbolMatcher::SymbolMatcher(const QString& wanted) : m_wanted(key(wanted)) {}

// The index kept in `m_best` is used here on the sorted list, so call this on a matcher that holds
// no best from earlier offers.
std::optional<QString> SymbolMatcher::bestKeyOf(QStringList keys) {
    std::sort(keys.begin(), keys.end());
    for (int i = 0; i < keys.size(); ++i)
        if (offer(i, keys[i]) == Strength::exact)
            break;
    if (const std::optional<int> chosen = best())
        return keys[*chosen];
    return std::nullopt;
}

QString SymbolMatcher::key(const QString& symbol) {
    // Most symbols are keys already: those are handed back as they are, with no copy.
    if (std::all_of(symbol.cbegin(), symbol.cend(), [](QChar c) { return !c.isSpace() && c.toUpper() == c; }))
        return symbol;
    QString out;
    out.reserve(symbol.size());
    for (const QChar c : symbol)
        if (!c.isSpace())
            out.append(c.toUpper());
    return out;
}

SymbolMatcher::Strength SymbolMatcher::strengthOfKeys(const QString& wanted, const QString& candidate) {
    if (wanted.isEmpty() || candidate.isEmpty())
        return Strength::none;
    if (wanted == candidate)
        return Strength::exact;
    // Tested before the loose rule, which "GOLD.S" against "GOLD" would also pass, since ".S"
    // begins with no letter; as loose it could then be refused for being a known symbol.
    if ((endsWithSeriesSuffix(wanted) && QStringView(wanted).chopped(2) == candidate) ||
        (endsWithSeriesSuffix(candidate) && QStringView(candidate).chopped(2) == wanted))
        return Strength::variant;
    const QString& shorter = wanted.size() < candidate.size() ? wanted : candidate;
    const QString& longer = wanted.size() < candidate.size() ? candidate : wanted;
    if (longer.startsWith(shorter) && restKeepsTheSymbol(QStringView(longer).sliced(shorter.size())))
        return Strength::loose;
    return Strength::none;
}

void SymbolMatcher::addKnownSymbol(const QString& symbol) {
    const QString k = key(symbol);
    if (!k.isEmpty() && k != m_wanted)
        m_known.insert(k);
}

SymbolMatcher::Strength SymbolMatcher::strengthOf(const QString& name) const {
    const QString k = key(name);
    const Strength strength = strengthOfKeys(m_wanted, k);
    // With "GOLD" wanted and "GOLD-I" known, "GOLD-I" drops from loose to none. An exact or
    // variant match stands even when its key is known.
    if (strength == Strength::loose && m_known.contains(k))
        return Strength::none;
    return strength;
}

SymbolMatcher::Strength SymbolMatcher::offer(int index, const QString& name) {
    const Strength strength = strengthOf(name);
    if (strength > m_bestStrength) {
        m_bestStrength = strength;
        m_best = index;
    }
    return strength;
}

SymbolMatcher::Strength SymbolMatcher::offer(int index, const QString& name, const QString& otherName) {
    // Taking the larger value relies on the enum being declared from weakest to strongest. A name
    // refused as a known symbol does not spoil the candidate's other name.
    const Strength strength = std::max(strengthOf(name), strengthOf(otherName));
    if (strength > m_bestStrength) {
        m_bestStrength = strength;
        m_best = index;
    }
    return strength;
}

} // namespace brakenvale

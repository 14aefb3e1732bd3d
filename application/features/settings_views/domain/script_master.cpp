/*
 * Reads script master records into rows, renders and sorts them by column, and keeps a loaded and
 * a shown list in step as single rows are patched. scriptMasterFromAdminRecord fills each gap with
 * a default, so a record always yields a row. ScriptMasterRows finds rows by id through position
 * maps and numbers its changes with a revision; a view that remembers the last revision it drew
 * can ask shownPatchedSince which shown positions to redraw.
 */
#include "features/settings_views/domain/script_master.h"

#include "core/utils/date_formatter.h"
#include "core/utils/json_readers.h"

#include <QJsonValue>
#include <QVariant>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace brakenvale::settings_views {

namespace {

// The first key of the chain that is present and not null.
std::optional<QJsonValue> smFirstPresent(const QJsonObject& record, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QJsonValue value = record.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull())
            return value;
    }
    return std::nullopt;
}

QString smText(const QJsonObject& record, std::initializer_list<const char*> keys) {
    const std::optional<QJsonValue> value = smFirstPresent(record, keys);
    return value ? jsonScalarText(*value).trimmed() : QString();
}

bool smFlagTrue(const QJsonValue& value) {
    return value.isBool() && value.toBool();
}

// Flags order as their words do ("false" before "true").
int smFlagOrder(bool a, bool b) {
    return int(a) - int(b);
}

// Negative, zero or positive as `a` orders before, with or after `b`.
int smCompare(const ScriptMaster& a, const ScriptMaster& b, const QString& column) {
    // Plain text order is by character code, so upper case sorts before lower case; the symbol
    // column avoids this by comparing in lower case.
    auto texts = [](const QString& x, const QString& y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (column == ScriptMasterColumn::exchange)
        return texts(a.exchange, b.exchange);
    if (column == ScriptMasterColumn::symbol)
        return texts(a.symbol.toLower(), b.symbol.toLower());
    if (column == ScriptMasterColumn::expiryDate)
        return a.expiryDate < b.expiryDate ? -1 : (b.expiryDate < a.expiryDate ? 1 : 0);
    if (column == ScriptMasterColumn::tradeAttribute)
        return texts(a.tradeAttribute, b.tradeAttribute);
    if (column == ScriptMasterColumn::allowTrade)
        return smFlagOrder(a.allowTrade, b.allowTrade);
    if (column == ScriptMasterColumn::bannedByMaster)
        return smFlagOrder(a.isMasterBanned(), b.isMasterBanned());
    // An unknown column finds all rows equal, which under a stable sort leaves them in their
    // present order.
    return 0;
}

} // namespace

bool ScriptMaster::isMasterBanned() const {
    // Both parts are needed: a name left in banBy after a ban is lifted does not count, nor does a
    // ban set by anyone else.
    return banned && banBy.trimmed().toUpper() == u"MASTER";
}

ScriptMaster ScriptMaster::copyWith(QString newBanBy, bool newBanned) const {
    ScriptMaster copy = *this;
    copy.banBy = std::move(newBanBy);
    copy.banned = newBanned;
    return copy;
}

ScriptMaster scriptMasterFromAdminRecord(const QJsonObject& record, const QDateTime& now) {
    ScriptMaster row;
    // The id is kept as written, without trimming, and is the key by which ScriptMasterRows later
    // finds the row.
    if (const std::optional<QJsonValue> id = smFirstPresent(record, {"symbol_id", "id"}))
        row.id = jsonScalarText(*id);
    row.exchange = smText(record, {"exchange_name", "exchange"});
    row.symbol = smText(record, {"symbol_title", "symbolTitle", "title"});
    // The plain symbol is used also when a title is present but blank, which the key chain alone
    // would accept.
    if (row.symbol.isEmpty())
        row.symbol = smText(record, {"symbol"});
    const std::optional<QJsonValue> expiry = smFirstPresent(record, {"expiry_date", "expiryDate"});
    const std::optional<QDateTime> expiryRead =
        expiry ? DateFormatter::parseApiDate(expiry->toVariant()) : std::nullopt;
    // A missing or unreadable expiry becomes the caller's `now`, so the column can always be
    // sorted and formatted.
    row.expiryDate = expiryRead && expiryRead->isValid() ? *expiryRead : now;
    row.tradeAttribute = smText(record, {"trade_attribute", "tradeAttribute"}).toLower();
    if (row.tradeAttribute.isEmpty())
        row.tradeAttribute = QStringLiteral("full");
    row.allowTrade =
        smFlagTrue(record.value(QLatin1String("allow_trade"))) || smFlagTrue(record.value(QLatin1String("allowTrade")));
    const std::optional<QJsonValue> updated = smFirstPresent(record, {"updated_at", "updatedAt", "created_at"});
    const std::optional<QDateTime> updatedRead =
        updated ? DateFormatter::parseApiDateTime(updated->toVariant()) : std::nullopt;
    row.updatedAt = updatedRead && updatedRead->isValid() ? *updatedRead : now;
    const QJsonValue banned = record.value(QLatin1String("banned"));
    // The flag may come as true or as the number 1; the text "1" does not count.
    row.banned = smFlagTrue(banned) || (banned.isDouble() && banned.toDouble() == 1);
    row.banBy = smText(record, {"ban_by", "banBy"});
    return row;
}

QString scriptMasterCellText(const ScriptMaster& row, const QString& column) {
    if (column == ScriptMasterColumn::exchange)
        return row.exchange;
    if (column == ScriptMasterColumn::symbol)
        return row.symbol;
    if (column == ScriptMasterColumn::expiryDate)
        return DateFormatter::formatToShortDate(row.expiryDate);
    if (column == ScriptMasterColumn::tradeAttribute)
        return row.tradeAttribute;
    if (column == ScriptMasterColumn::allowTrade)
        return row.allowTrade ? QStringLiteral("Yes") : QStringLiteral("No");
    if (column == ScriptMasterColumn::bannedByMaster)
        return row.isMasterBanned() ? QStringLiteral("Yes") : QStringLiteral("No");
    return QStringLiteral("-");
}

QList<ScriptMaster> sortScriptMasters(QList<ScriptMaster> rows, const QString& column, bool ascending) {
    // The lower-cased symbols are made once, not in every comparison.
    if (column == ScriptMasterColumn::symbol) {
        // Each key carries its row's original position, so sorting the keys is enough to find the
        // rows again.
        std::vector<std::pair<QString, qsizetype>> keys;
        keys.reserve(std::size_t(rows.size()));
        for (qsizetype i = 0; i < rows.size(); ++i)
            keys.emplace_back(rows.at(i).symbol.toLower(), i);
        std::stable_sort(keys.begin(), keys.end(), [ascending](const auto& a, const auto& b) {
            // Descending swaps the operands and does not reverse the result, so rows with equal
            // symbols keep their incoming order both ways.
            return ascending ? a.first < b.first : b.first < a.first;
        });
        QList<ScriptMaster> out;
        out.reserve(rows.size());
        // Each position occurs once among the keys, so no row is moved from twice.
        for (const auto& key : keys)
            out.append(std::move(rows[key.second]));
        return out;
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const ScriptMaster& a, const ScriptMaster& b) {
        const int order = smCompare(a, b, column);
        return ascending ? order < 0 : order > 0;
    });
    return rows;
}

std::optional<qint64> scriptMasterSymbolId(const QString& id) {
    bool ok = false;
    const qint64 value = id.trimmed().toLongLong(&ok);
    // Ids start at 1: " 12 " gives 12, while "0", "-3" and "abc" give none.
    if (!ok || value < 1)
        return std::nullopt;
    return value;
}

namespace {

// Bounds the patch history, which would otherwise grow with every change to a shown row.
constexpr qsizetype kKeptPatches = 4096;

QHash<QString, int> smPositions(const QList<ScriptMaster>& rows) {
    QHash<QString, int> at;
    at.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        at.insert(rows.at(i).id, int(i)); // a repeated id: the last stands
    return at;
}

} // namespace

// The maps are built from the members because the parameters have been moved from by then; this
// relies on both lists being declared before the maps.
ScriptMasterRows::ScriptMasterRows(QList<ScriptMaster> loaded, QList<ScriptMaster> shown)
    : m_loaded(std::move(loaded)), m_shown(std::move(shown)), m_loadedAt(smPositions(m_loaded)),
      m_shownAt(smPositions(m_shown)) {}

// The pointer leads into the loaded list, so a later patch can change or invalidate what it points
// at; use it at once.
const ScriptMaster* ScriptMasterRows::find(const QString& id) const {
    const auto at = m_loadedAt.constFind(id);
    return at == m_loadedAt.constEnd() ? nullptr : &m_loaded.at(*at);
}

bool ScriptMasterRows::patch(const ScriptMaster& row) {
    const auto loadedAt = m_loadedAt.constFind(row.id);
    const auto shownAt = m_shownAt.constFind(row.id);
    const bool inLoaded = loadedAt != m_loadedAt.constEnd();
    const bool inShown = shownAt != m_shownAt.constEnd();
    // A row that is in neither list, or already equal wherever it is, leaves the revision alone
    // and causes no redraw.
    if ((!inLoaded || m_loaded.at(*loadedAt) == row) && (!inShown || m_shown.at(*shownAt) == row))
        return false;
    if (inLoaded)
        m_loaded[*loadedAt] = row;
    // The revision rises also when only the loaded list changed; no position is recorded then, so
    // shownPatchedSince reports nothing to redraw for it.
    ++m_revision;
    if (inShown) {
        m_shown[*shownAt] = row;
        m_patches.append({m_revision, *shownAt});
        if (m_patches.size() > kKeptPatches) {
            const qsizetype drop = m_patches.size() - kKeptPatches;
            // Remembers the newest revision being dropped, so that a question reaching further
            // back can be told apart from one the history still covers.
            m_droppedUpTo = m_patches.at(drop - 1).first;
            m_patches.remove(0, drop);
        }
    }
    return true;
}

std::optional<QList<int>> ScriptMasterRows::shownPatchedSince(quint64 revision) const {
    // None means that the history cannot answer, here because the revision is ahead of this
    // object's; an empty list means that nothing shown has changed.
    if (revision > m_revision)
        return std::nullopt;
    if (revision == m_revision)
        return QList<int>();
    // A revision equal to the last one dropped can still be answered, since only later patches
    // matter to it.
    if (revision < m_droppedUpTo)
        return std::nullopt;
    QList<int> positions;
    // Revisions rise along the list, so reading from the back can stop at the first one the caller
    // has already seen.
    for (auto it = m_patches.crbegin(); it != m_patches.crend() && it->first > revision; ++it)
        positions.append(it->second);
    // A row patched repeatedly is reported once: positions 7, 3, 7 become 3, 7. unique removes
    // only neighbours, hence the sort first.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

} // namespace brakenvale::settings_views

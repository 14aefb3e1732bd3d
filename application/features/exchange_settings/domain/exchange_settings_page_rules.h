#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <optional>

namespace brakenvale::exchange_settings {

// The order after a drag the list reports as (old index, new index): a row dragged downwards
// lands one place above the reported index (new after old gives new - 1). None when nothing
// moves or an index is outside the order.
std::optional<QList<qint64>> orderAfterDrag(const QList<qint64>& order, int oldIndex, int newIndex);

// The minimal sequence changes of an order: walking it with positions from 1, every id whose
// current sequence differs from its position, with that position. Ids without a current
// sequence are left out.
QList<QPair<qint64, int>> sequenceChangesForOrder(const QList<qint64>& order, const QHash<qint64, int>& sequences);

// The display order of rows: kept while it holds exactly the rows' ids, else the ids sorted by
// sequence, ties by name.
struct SequencedRow {
    qint64 id = 0;
    int sequence = 0;
    QString name{};
};
QList<qint64> rebuiltDisplayOrder(const QList<qint64>& order, const QList<SequencedRow>& rows);

// The segments a new admin symbol offers: the fixed list, then every other exchange name
// (trimmed, not empty, compared exactly), each once, in text order.
QStringList adminSymbolSegmentOptions(const QStringList& exchangeNames);

// The label of each exchange (id, name) in a choice: its name, or "name (id)" when more than
// one exchange has that name.
QList<QPair<qint64, QString>> exchangeChoiceLabels(const QList<QPair<qint64, QString>>& exchanges);

// Whether a list read page by page has another page: the reply's word when it gives one, else
// without a total whether the page came back full, else whether the pages so far fall short of it.
bool pagedListHasNext(std::optional<bool> replyHasNext, std::optional<int> total, int page, int pageSize, int received);

// The settings tabs whose switches are saved through the settings batch.
enum class ExchangeSettingsBatchTab { highLowTradeLimit, orderType, oddLot, allowTrade };

// The switches changed on the settings tabs and not yet saved. Only the active tab's changes
// are ever sent: changing tab, cancelling the confirmation or sending drops every pending change,
// so nothing typed on another tab or declined rides along with a later save.
class PendingExchangeSettingChanges {
public:
    void change(ExchangeSettingsBatchTab tab, qint64 exchangeId, const QString& key, const QJsonValue& value);
    // One item per changed exchange of `activeTab`, in the order first changed: "exchange_id"
    // and the keys changed there.
    QList<QJsonObject> items(ExchangeSettingsBatchTab activeTab) const;
    bool isEmpty() const { return m_changes.isEmpty(); }
    void clear() { m_changes.clear(); }

private:
    struct Change {
        ExchangeSettingsBatchTab tab{};
        qint64 exchangeId;
        QString key{};
        QJsonValue value{};
    };
    QList<Change> m_changes;
};

} // namespace brakenvale::exchange_settings

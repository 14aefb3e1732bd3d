#pragma once

#include "features/account_stream/domain/account_stream_records.h"
#include "features/market_watch/domain/market_watch_side_services.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

// The typed messages of the account stream. Immutable values: the mappers fill them once and
// every consumer only reads them. Sequence ids are the frame's "sequence_id" when it is a whole
// number; nobody orders messages by them.
namespace brakenvale {

enum class OrderStreamEventKind {
    created,
    updated,
    filled,
    cancelled,
    deleted,
    rejected,
    subscribed,
    gapRecovery,
    unknown
};

struct OrderStreamMessage {
    OrderStreamEventKind kind = OrderStreamEventKind::unknown;
    std::optional<OrderRecord> order{}; // absent for subscribed and gapRecovery
    bool refreshRequired = false;
    std::optional<qint64> sequenceId{};
};

// How a book answers the order stream's gap: a gap that asks for a refresh reloads it, at most
// once in `kIntervalMs`.
class OrderStreamGapReloads {
public:
    static constexpr qint64 kIntervalMs = 5000;

    // Whether this gap reloads the book at `nowMs`; a reload it allows is counted.
    bool allows(const OrderStreamMessage& gap, qint64 nowMs) {
        if (!gap.refreshRequired || (m_last && nowMs - *m_last < kIntervalMs))
            return false;
        m_last = nowMs;
        ++m_count;
        return true;
    }
    int count() const { return m_count; }

private:
    std::optional<qint64> m_last;
    int m_count = 0;
};

enum class PositionStreamEventKind { created, updated, closed, unknown };

struct PositionStreamMessage {
    PositionStreamEventKind kind = PositionStreamEventKind::unknown;
    PositionRecord position{};
    NetPositionModel netPosition{};
    std::optional<qint64> sequenceId{};
    // Closed by its kind, or by a record status other than "OPEN".
    bool isClosed() const;
};

enum class DealStreamEventKind { created, updated, closed, deleted, unknown };

struct DealStreamMessage {
    DealStreamEventKind kind = DealStreamEventKind::unknown;
    DealModel deal{}; // its id is never blank
    std::optional<qint64> sequenceId{};
    // The profile the deal belongs to, when the event names one.
    std::optional<qint64> profileId = std::nullopt;
};

enum class WalletCreditStreamEventKind { transferred };

struct WalletCreditStreamMessage {
    WalletCreditStreamEventKind kind = WalletCreditStreamEventKind::transferred;
    std::optional<qint64> sequenceId{};
    QString transactionId{};
    QString creditEntryId{};
    QString debitEntryId{};
    double amount = 0;
    double held = 0;
    qint64 fromProfileId = 0;
    qint64 toProfileId = 0;
    double fromBalanceAfter = 0;
    double toBalanceAfter = 0;
    QString txnType{};
    QString comment{};
    bool isDebit = false;

    bool isSupportedTxnType() const;
    // The wallet transaction types the account stream knows (upper case), the only ones the lists
    // of credit show.
    static const QStringList& supportedTxnTypes();
    bool operator==(const WalletCreditStreamMessage&) const = default;
};

// A profile's wallet after a change; its amounts are the texts sent (empty when not sent), so
// that "not sent" and "sent as 0" stay apart.
struct WalletUpdatedStreamMessage {
    std::optional<qint64> sequenceId{};
    qint64 profileId = 0;
    QString creditBalance{};
    QString equity{};
    QString binaryPnl{};
    QString usedMargin{};
    QString freeMargin{};
    QString marginPool{};
    QString realizedPnlPeriod{};
    QString releasedPnl{};
    QString brokeragePeriod{};
    QString brokerage{};
    QString equityRealizedPnl{};
    QString equityBrokerage{};
    QString reason{};

    // The shared amount reading: the trimmed text as a decimal, 0 when it is not one.
    static double parseAmount(const QString& text);
    double creditBalanceAmount() const { return parseAmount(creditBalance); }
    double equityAmount() const { return parseAmount(equity); }
    double binaryPnlAmount() const { return parseAmount(binaryPnl); }
    double usedMarginAmount() const { return parseAmount(usedMargin); }
    double freeMarginAmount() const { return parseAmount(freeMargin); }
    double realizedPnlPeriodAmount() const { return parseAmount(realizedPnlPeriod); }
    double releasedPnlAmount() const { return parseAmount(releasedPnl); }
    double brokeragePeriodAmount() const { return parseAmount(brokeragePeriod); }
    double brokerageAmount() const { return parseAmount(brokerage); }
    bool hasEquity() const { return !equity.trimmed().isEmpty(); }
    bool hasBinaryPnl() const { return !binaryPnl.trimmed().isEmpty(); }
    bool hasEquityRealized() const { return !equityRealizedPnl.trimmed().isEmpty(); }
    bool hasEquityBrokerage() const { return !equityBrokerage.trimmed().isEmpty(); }
    double headerRealisedPnlAmount() const;
    double headerBrokerageAmount() const;

    bool operator==(const WalletUpdatedStreamMessage&) const = default;
};

// A wallet message over a summary: its equity, realised P&L (the released figure, else the
// period's), used and free margin and credit balance.
PositionSummary positionSummaryWithWallet(const PositionSummary& summary, const WalletUpdatedStreamMessage& message);

enum class RejectionLogStreamEventKind { created };

struct RejectionLogStreamMessage {
    RejectionLogStreamEventKind kind = RejectionLogStreamEventKind::created;
    std::optional<qint64> sequenceId{};
    RejectionLogModel rejection{};
    UserRejectionLog userRejection{};
    qint64 profileId = 0;
    qint64 userId = 0;
    qint64 actorAuthId = 0;
    QString userName{};
    bool operator==(const RejectionLogStreamMessage&) const = default;
};

struct ScriptQuantityStreamSymbolPatch {
    qint64 exchangeId = 0;
    qint64 groupId = 0;
    qint64 symbolId = 0;
    QString symbol{};
    QString type{};
    double lotMax = 0;
    double breakUpLot = 0;
    double quantityMax = 0;
    double breakQuantity = 0;
    bool qtyEnabled = false;
    bool lotEnabled = true;
    bool lotMaxEnabled = true;
    bool breakUpLotEnabled = true;
    bool quantityMaxEnabled = false;
    bool breakQuantityEnabled = false;
    bool operator==(const ScriptQuantityStreamSymbolPatch&) const = default;
};

struct ScriptQuantityStreamMessage {
    qint64 profileId = 0;
    QList<ScriptQuantityStreamSymbolPatch> symbols{};
    bool operator==(const ScriptQuantityStreamMessage&) const = default;
};

struct BrokerageStreamExchangePatch {
    qint64 exchangeId = 0;
    std::optional<double> brokerageTurnover{};
    std::optional<double> brokerageLot{};
    bool brokeragePctEnabled = false;
    bool brokerageAmtEnabled = false;
    bool operator==(const BrokerageStreamExchangePatch&) const = default;
};

struct BrokerageStreamMessage {
    qint64 profileId = 0;
    QList<BrokerageStreamExchangePatch> exchanges{};
};

struct MarketStatusChange {
    qint64 exchangeId = 0;
    QString name{};
    QString from{};
    QString to{};
    bool operator==(const MarketStatusChange&) const = default;
};

struct MarketStatusExchangeInfo {
    qint64 exchangeId = 0;
    QString name{};
    QString timezone{};
    bool isCrypto = false;
    bool isActive = true;
    bool operator==(const MarketStatusExchangeInfo&) const = default;
};

struct MarketStatusStreamMessage {
    std::optional<QDateTime> at{};
    QString reason{};
    QList<MarketStatusChange> changed{};
    QList<MarketStatusExchangeInfo> open{};
    QList<MarketStatusExchangeInfo> closed{};
};

// A binary trade event as the binary-trading screens take it: the event name and the whole
// decoded event (those screens find and read the payload themselves).
struct BinaryTradeStreamMessage {
    QString name{};
    QJsonObject payload{};
    std::optional<qint64> sequenceId{};
};

// The feed lists.
enum class AccountStreamChannel { orders, notifications, announcements, messages };
QString channelName(AccountStreamChannel channel);

struct MessageEntity {
    QString id{};
    QString title{};
    QString body{};
    QDateTime timestamp{};
    bool isRead = false;
    bool operator==(const MessageEntity&) const = default;
};
using AnnouncementEntity = MessageEntity;

struct AccountStreamFeedItem {
    AccountStreamChannel channel = AccountStreamChannel::notifications;
    QString id{};    // never empty
    QString title{}; // never empty
    QString body{};
    QDateTime createdAt{};
    std::optional<QString> type{};
    QString priority = QStringLiteral("normal");
    bool isRead = false;
    QString source = QStringLiteral("ws");

    MessageEntity toMessageEntity() const;
    AnnouncementEntity toAnnouncementEntity() const { return toMessageEntity(); }
    MarketWatchNotification toMarketWatchNotification() const;
    bool operator==(const AccountStreamFeedItem&) const = default;
};

} // namespace brakenvale

Q_DECLARE_METATYPE(brakenvale::OrderStreamMessage)
Q_DECLARE_METATYPE(brakenvale::PositionStreamMessage)
Q_DECLARE_METATYPE(brakenvale::DealStreamMessage)
Q_DECLARE_METATYPE(brakenvale::WalletCreditStreamMessage)
Q_DECLARE_METATYPE(brakenvale::WalletUpdatedStreamMessage)
Q_DECLARE_METATYPE(brakenvale::RejectionLogStreamMessage)
Q_DECLARE_METATYPE(brakenvale::ScriptQuantityStreamMessage)
Q_DECLARE_METATYPE(brakenvale::BrokerageStreamMessage)
Q_DECLARE_METATYPE(brakenvale::MarketStatusStreamMessage)
Q_DECLARE_METATYPE(brakenvale::BinaryTradeStreamMessage)
Q_DECLARE_METATYPE(brakenvale::AccountStreamFeedItem)

/*
 * Defines the value records for up/down trades, symbols, timeframes, result pages and live
 * percentages, and declares the readers that build them from JSON. On the stream path a raw trade
 * map goes through normalizeBinaryTradeJson, then BinaryTradeModel::fromJson, and leaves toEntity
 * as a BinaryTrade. Values a sender may omit are held as optionals, so absent stays distinct from
 * zero, while plain ids and durations use 0 for unknown. Where operator== is defaulted, records
 * compare member by member.
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

// The records of binary (up/down) trading and the lenient readers that build them from what the
// server and the account stream send. Binary ids are read as integers (0 when missing), unlike
// the text ids of the other books.
namespace brakenvale::binary {

// Number and flag readers: never fail; a value of the wrong kind falls back.
qint64 parseBinaryInt(const QJsonValue& value, qint64 fallback = 0);
double parseBinaryDouble(const QJsonValue& value);
// The optional keeps a missing price apart from a price of 0, which the plain double above cannot
// express.
std::optional<double> parseBinaryDoubleOrNull(const QJsonValue& value);
// A flag, a number (true unless 0), "true"/"1", "false"/"0"; "yes" and "no" are not read.
bool parseBinaryBool(const QJsonValue& value, bool fallback = false);

// "GOLD.fx" gives "GOLD": a final "." followed by one or two letters is cut.
QString formatBinarySymbolTitle(const QString& text);

// Prices, profit and times are optional because an open trade or a partial stream message may lack
// them. preferBinaryTradeChartFields fills such gaps from the copy already known, so code that
// reads a single message must expect them empty.
struct BinaryTrade {
    qint64 id = 0;
    qint64 symbolId = 0;
    QString assetSymbol{};
    QString priceSymbol{};
    QString direction{};
    double amount = 0;
    double payoutPercent = 0;
    std::optional<double> entryPrice{};
    std::optional<double> exitPrice{};
    std::optional<double> profit{};
    std::optional<double> settlementAmount{};
    QString status{};
    std::optional<QDateTime> entryTime{};
    std::optional<QDateTime> expiryTime{};
    std::optional<QDateTime> createdAt{};
    std::optional<QDateTime> settledAt{};
    qint64 timeframeId = 0;
    // A value below 1 means the length is unknown; enrichBinaryTradeForChart then uses the
    // caller's fallback.
    qint64 timeframeDurationSeconds = 0;
    QString username{};
    QString parentUsername{};
    std::optional<qint64> profileId{};

    QString statusKey() const;
    bool isOpen() const;
    bool isWin() const;
    bool isDraw() const;
    bool isLoss() const;
    // Settled is the union of the three outcomes and not the negation of isOpen(). Code that
    // depends on both, such as mergeBinaryTradeLists, has to ask both questions.
    bool isSettled() const { return isWin() || isLoss() || isDraw(); }
    bool isUp() const;
    std::optional<qint64> chartStartEpochMs() const;
    std::optional<QDateTime> chartEndTime() const;
    std::optional<qint64> chartEndEpochMs() const;
    std::optional<qint64> chartResultEpochMs() const;
    bool hasChartResultAnchor() const;
    double chartResultAmount() const;
    double realizedPnl() const;
    std::chrono::milliseconds remainingAt(const QDateTime& now) const;
    double liveExpectedPnl(double markPrice) const;
    // A settled trade without prices or times gets them from its own fields or `now`.
    BinaryTrade withChartResultAnchorFallback(const QDateTime& now) const;

    // Compares the optionals and times too, so an update that merely fills in a missing exitPrice
    // makes the trade unequal to its earlier copy.
    bool operator==(const BinaryTrade&) const = default;
};

// The fields copyWith may replace; an absent one keeps the current value.
struct BinaryTradeChanges {
    std::optional<double> amount{};
    std::optional<QString> assetSymbol{};
    std::optional<QDateTime> createdAt{};
    std::optional<double> entryPrice{};
    std::optional<QDateTime> entryTime{};
    std::optional<double> exitPrice{};
    std::optional<QDateTime> expiryTime{};
    std::optional<double> payoutPercent{};
    std::optional<QString> priceSymbol{};
    std::optional<QDateTime> settledAt{};
    std::optional<qint64> symbolId{};
    std::optional<qint64> timeframeDurationSeconds{};
};
// Since an absent change means "keep", this cannot clear an optional field: a trade with an
// exitPrice still has one afterwards.
BinaryTrade copyWith(const BinaryTrade& trade, const BinaryTradeChanges& changes);

// The 21 canonical trade keys from any of the names the server or the stream uses.
QJsonObject normalizeBinaryTradeJson(const QJsonObject& map);

struct BinaryTradeModel {
    BinaryTrade fields{};
    static BinaryTradeModel fromJson(const QJsonObject& map);
    BinaryTrade toEntity() const { return fields; }
};

struct BinarySymbol {
    qint64 id = 0;
    QString symbol{};
    QString title{};
    qint64 exchangeId = 0;
    QString exchangeName{};
    bool allowTrade = false;
    QString status{};
    bool showInWatchlist = false;
    QString imageUrl{};

    // Stricter than isOpenSymbolStatus: " open " passes, but a blank status or "1" does not. A
    // record built from a setting therefore needs the literal "OPEN" that
    // symbolSettingToBinarySymbol writes.
    bool isOpen() const { return status.trimmed().toUpper() == u"OPEN"; }
    // Both conditions are needed: an allowed symbol in a closed market cannot be traded, nor can
    // an open one that is not allowed.
    bool canTrade() const { return allowTrade && isOpen(); }
    QString displayTitle() const;
    bool operator==(const BinarySymbol&) const = default;
};

struct BinaryTimeframe {
    qint64 id = 0;
    QString label{};
    qint64 durationSeconds = 0;
    qint64 displayOrder = 0;
    // A timeframe counts as enabled until told otherwise, whereas BinarySymbol::allowTrade starts
    // out false.
    bool enabled = true;
    double minStake = 0;
    double maxStake = 0;
    double payoutPercent = 0;
    bool operator==(const BinaryTimeframe&) const = default;
};

struct BinaryTimeframeModel {
    BinaryTimeframe fields{};
    static BinaryTimeframeModel fromJson(const QJsonObject& map);
    BinaryTimeframe toEntity() const { return fields; }
};

// The defaults describe an empty first page with nothing after it; page numbers start at 1.
template <class T>
struct BinaryPage {
    QList<T> items{};
    qint64 pageNumber = 1;
    qint64 pageSize = 20;
    qint64 totalRecords = 0;
    bool hasNextPage = false;
    bool operator==(const BinaryPage&) const = default;
};

// The paged "data" object of a list reply.
struct BinaryPagedPayload {
    QList<QJsonObject> records{};
    qint64 pageNumber = 1;
    qint64 pageSize = 20;
    qint64 totalRecords = 0;
    bool hasNextPage = false;

    static BinaryPagedPayload fromDataMap(const QJsonObject& data);
    // Runs the caller's reader over the records in order and keeps each result, so a record that
    // reads poorly still takes a place. T cannot be deduced and has to be named by the caller, as
    // in toPage<BinaryTrade>(reader). totalRecords is copied, not recounted from the items.
    template <class T, class Reader>
    BinaryPage<T> toPage(Reader readItem) const {
        // Initialised by position, so this must follow the member order of BinaryPage. The three
        // numbers share a type, and swapping two of them would still compile.
        BinaryPage<T> page{{}, pageNumber, pageSize, totalRecords, hasNextPage};
        for (const QJsonObject& record : records)
            page.items.append(readItem(record));
        return page;
    }
};

// The percentages are optional so that a message without them is not shown as 0 % on both sides.
struct BinaryTradeLiveProgress {
    qint64 tradeId = 0;
    std::optional<qint64> profileId{};
    QString direction{};
    std::optional<double> entryPrice{};
    std::optional<double> markPrice{};
    std::optional<double> winningPct{};
    std::optional<double> losingPct{};

    std::optional<QString> livePctSummary() const;
    bool operator==(const BinaryTradeLiveProgress&) const = default;
};

struct BinaryTradeTarget {
    QString symbol{};
    std::optional<double> targetPrice{};
    bool operator==(const BinaryTradeTarget&) const = default;
};

struct BinaryTradeWindowBucket {
    QString window{};
    double winningPct = 0;
    double losingPct = 0;
    double winningAmount = 0;
    double losingAmount = 0;
    QList<BinaryTradeTarget> targets{};
    // Belongs to the bucket as a whole; the prices inside targets belong to single symbols.
    std::optional<double> targetPrice{};

    // Stands in for a window the payload left out, so BinaryTradeWindowPctParser::parse can keep a
    // place for it with zero figures.
    static BinaryTradeWindowBucket empty(const QString& window) {
        BinaryTradeWindowBucket bucket;
        bucket.window = window;
        return bucket;
    }
    QStringList symbolNames() const;
    bool operator==(const BinaryTradeWindowBucket&) const = default;
};

// Holds the windows that were sent, which may be fewer than six. When the symbol's entry is itself
// a bucket, there is one bucket and its window name is empty.
struct BinaryTradeSymbolWindowPct {
    QString symbol{};
    QList<BinaryTradeWindowBucket> buckets{};
    std::optional<BinaryTradeWindowBucket> bucketFor(const QString& window) const;
    bool operator==(const BinaryTradeSymbolWindowPct&) const = default;
};

// The six windows, in order.
const QStringList& binaryWindowKeys();

struct BinaryTradeWindowPct {
    // The parser fills this in the order of binaryWindowKeys, with an empty bucket for a window
    // that was not sent.
    QList<BinaryTradeWindowBucket> buckets{};
    // In the order read.
    QList<std::pair<QString, BinaryTradeSymbolWindowPct>> bySymbol{};

    std::optional<BinaryTradeWindowBucket> bucketFor(const QString& window) const;
    BinaryTradeWindowBucket bucketOrEmpty(const QString& window) const;
    bool operator==(const BinaryTradeWindowPct&) const = default;
};

struct GetBinarySymbolsParams {
    int page = 1;
    int pageSize = 50;
    bool refresh = false;
};

struct GetBinaryTimeframesParams {
    int page = 1;
    int pageSize = 20;
};

struct GetBinaryTradesParams {
    int page = 1;
    int pageSize = 20;
    std::optional<QString> status{};
    std::optional<QString> from{};
    std::optional<QString> to{};

    std::optional<QString> normalizedStatus() const { return normalized(status); }
    std::optional<QString> normalizedFrom() const { return normalized(from); }
    std::optional<QString> normalizedTo() const { return normalized(to); }
    static std::optional<QString> normalized(const std::optional<QString>& text);
    // Compares the raw filter texts, so two requests can differ here although their normalized
    // filters are the same.
    bool operator==(const GetBinaryTradesParams&) const = default;
};

struct PlaceBinaryTradeParams {
    qint64 symbolId = 0;
    qint64 timeframeId = 0;
    QString direction{};
    double amount = 0;
    bool operator==(const PlaceBinaryTradeParams&) const = default;
};

} // namespace brakenvale::binary

#pragma once

#include "features/binary_trading/domain/binary_stream_messages.h"

#include <QJsonObject>
#include <QStringList>

#include <optional>

namespace brakenvale::binary {

// The messages this client sends on the "binary_trades" channel of the account stream.
class BinaryTradesStreamProtocol {
public:
    static QJsonObject subscribe(const QStringList& symbols);
    static QJsonObject unsubscribe(const QStringList& symbols);
    // Trimmed, blanks dropped, the first of equal texts kept (case matters), in order.
    static QStringList normalizeSymbols(const QStringList& symbols);
};

// An incoming binary-trade event to its typed message. Malformed events give none; nothing
// throws. Texts holding JSON are decoded, to a bounded depth.
class WsBinaryTradePayloadMapper {
public:
    static std::optional<BinaryTradeStreamMessage> fromEventMap(const QJsonObject& event, const QString& eventName,
                                                                std::optional<qint64> sequenceId);
    static BinaryTradeStreamEventKind kindForEvent(const QString& eventName,
                                                   const QJsonObject& payload = QJsonObject());
    static QJsonObject eventPayload(const QJsonObject& event, bool unwrapTradeNesting = true);
    static std::optional<BinaryTradeLiveProgress> parseLiveProgress(const QJsonObject& payload);
};

class BinaryTradeWindowPctParser {
public:
    static BinaryTradeWindowPct parse(const QJsonObject& payload);
    static QList<std::pair<QString, BinaryTradeSymbolWindowPct>> parseBySymbol(const QJsonValue& value);
    static BinaryTradeWindowBucket parseBucket(const QString& window, const QJsonObject& map);
    static QList<BinaryTradeTarget> parseTargets(const QJsonValue& value);
};

} // namespace brakenvale::binary

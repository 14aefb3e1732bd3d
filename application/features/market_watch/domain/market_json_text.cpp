#include "features/market_watch/domain/market_json_text.h"

#include "core/utils/json_readers.h"

namespace brakenvale {

QString marketJsonText(const QJsonValue& value) {
    return jsonScalarText(value);
}

} // namespace brakenvale

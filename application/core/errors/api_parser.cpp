/*
 * Gives each enumerator a fixed text made of the enum's name, a dot and the value's name. The
 * texts are spelled out by hand, so renaming an enumerator does not change them.
 */
#include "core/errors/api_parser.h"

namespace brakenvale {

QString toString(ApiResponseType type) {
    switch (type) {
    case ApiResponseType::success:
        return QStringLiteral("ApiResponseType.success");
    case ApiResponseType::failure:
        return QStringLiteral("ApiResponseType.failure");
    case ApiResponseType::noInternet:
        return QStringLiteral("ApiResponseType.noInternet");
    case ApiResponseType::exception:
        return QStringLiteral("ApiResponseType.exception");
    case ApiResponseType::unauthorized:
        return QStringLiteral("ApiResponseType.unauthorized");
    }
    // Reached only by a value outside the enumerators; without a default label, compilers can warn
    // when a new enumerator has no case.
    return {};
}

QString toString(HeaderMiscTypes type) {
    switch (type) {
    case HeaderMiscTypes::deviceId:
        return QStringLiteral("HeaderMiscTypes.deviceId");
    case HeaderMiscTypes::versionNo:
        return QStringLiteral("HeaderMiscTypes.versionNo");
    }
    return {};
}

} // namespace brakenvale

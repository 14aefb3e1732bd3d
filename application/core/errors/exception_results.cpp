/*
 * Maps whatever was raised to a ServerFailure, whatever its type, and varies only where the text
 * comes from.
 */
#include "core/errors/exception_results.h"

#include "core/errors/app_exception.h"

namespace brakenvale {

// The error must not be null, as rethrowing a null pointer is undefined; resultOf calls this only
// after catching something.
Failure failureFromException(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return ServerFailure(e.message());
    } catch (const FormatException& e) {
        return ServerFailure(e.message());
    } catch (const std::exception& e) {
        return ServerFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        return ServerFailure(QStringLiteral("Unknown error"));
    }
}

} // namespace brakenvale

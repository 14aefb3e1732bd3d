/*
 * Rethrows a stored exception to learn its type, then reads its text or picks the matching failure
 * kind. Handlers run from specific to general, since the std::exception one would also catch the
 * types above it.
 */
#include "core/errors/app_exception.h"

namespace brakenvale {

QString errorText(const std::exception_ptr& error) {
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return e.message();
    } catch (const FormatException& e) {
        return e.message();
    } catch (const TlsException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return {};
    }
}

Failure failureFromException(const std::exception_ptr& error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const ServerException& e) {
        return ServerFailure(e.message());
    } catch (const CacheException& e) {
        return CacheFailure(e.message());
    } catch (const ValidationException& e) {
        return ValidationFailure(e.message());
    } catch (...) {
        // Any other type, including a plain AppException, still keeps its text through errorText.
        return UnknownFailure(errorText(std::current_exception()));
    }
    // Reached only for a null error, which was never rethrown.
    return UnknownFailure(QString());
}

} // namespace brakenvale

#pragma once

namespace brakenvale {

// Programmer errors: log the place and the condition; abort when fatal mode is on
// (the test main turns it on, so a broken invariant fails the suite instead of passing quietly).
void softAssertFailed(const char* condition, const char* message, const char* file, int line);
void setSoftAssertFatal(bool fatal);
bool softAssertFatal();

} // namespace brakenvale

#define BV_SOFT_ASSERT(cond, message)                                                              \
    do {                                                                                           \
        if (!(cond))                                                                               \
            ::brakenvale::softAssertFailed(#cond, message, __FILE__, __LINE__);                    \
    } while (false)

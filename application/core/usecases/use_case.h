#pragma once

#include "core/errors/result.h"

#include <QCoroTask>

namespace brakenvale {

// Parameter object of use cases that take no input; all instances are equal.
struct NoParams {
    bool operator==(const NoParams&) const = default;
};

// A use case: one asynchronous call from parameters to a Result.
template <class T, class Params>
class UseCase {
public:
    virtual ~UseCase() = default;
    virtual QCoro::Task<Result<T>> operator()(Params params) = 0;
};

} // namespace brakenvale

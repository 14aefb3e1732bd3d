#pragma once

#include "core/di/held_with.h"

#include <memory>

namespace brakenvale {

class RequestLayer;

// `object` handed out as `As`, keeping `layer` alive as long: what is built over the request layer
// borrows its API client and endpoint catalogue.
template <class As, class T>
std::shared_ptr<As> heldWithLayer(std::shared_ptr<T> object, std::shared_ptr<RequestLayer> layer) {
    return heldWith<As>(std::move(object), std::move(layer));
}

} // namespace brakenvale

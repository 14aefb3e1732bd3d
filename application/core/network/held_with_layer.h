#pragma once

#include <memory>

namespace brakenvale {

class RequestLayer;

// `object` handed out as `As`, keeping `layer` alive as long: what is built over the request layer
// borrows its API client and endpoint catalogue. The deleter lets go of both, the object first,
// as the control block outlives it while weak references remain.
template <class As, class T>
std::shared_ptr<As> heldWithLayer(std::shared_ptr<T> object, std::shared_ptr<RequestLayer> layer) {
    As* raw = object.get();
    return std::shared_ptr<As>(raw, [object = std::move(object), layer = std::move(layer)](As*) mutable {
        object.reset();
        layer.reset();
    });
}

} // namespace brakenvale

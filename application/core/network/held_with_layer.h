#pragma once

#include <memory>
#include <tuple>

namespace brakenvale {

class RequestLayer;

// `object` handed out as `As`, keeping what `kept` names alive as long. The deleter lets go of
// the object first and then of the rest in their order, as the control block outlives it while
// weak references remain.
template <class As, class T, class... Kept>
std::shared_ptr<As> heldWith(std::shared_ptr<T> object, Kept... kept) {
    As* raw = object.get();
    return std::shared_ptr<As>(raw,
                               [object = std::move(object), kept = std::make_tuple(std::move(kept)...)](As*) mutable {
                                   object.reset();
                                   std::apply([](auto&... each) { (each.reset(), ...); }, kept);
                               });
}

// `object` handed out as `As`, keeping `layer` alive as long: what is built over the request layer
// borrows its API client and endpoint catalogue.
template <class As, class T>
std::shared_ptr<As> heldWithLayer(std::shared_ptr<T> object, std::shared_ptr<RequestLayer> layer) {
    return heldWith<As>(std::move(object), std::move(layer));
}

} // namespace brakenvale

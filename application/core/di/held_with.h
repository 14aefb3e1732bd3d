#pragma once

#include <memory>
#include <tuple>

namespace brakenvale {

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

} // namespace brakenvale

#pragma once

#include "core/network/held_with_layer.h"
#include "core/network/request_layer.h"

#include <memory>
#include <utility>

namespace brakenvale {

// An `Impl` made over the request layer's client and endpoint catalogue, with `extra` after them
// in its constructor, handed out as `As` and keeping the layer alive as long.
template <class As, class Impl = As, class... Extra>
std::shared_ptr<As> makeOverLayer(std::shared_ptr<RequestLayer> layer, Extra&&... extra) {
    auto object = std::make_shared<Impl>(layer->apiType(), layer->api(), std::forward<Extra>(extra)...);
    return heldWithLayer<As>(std::move(object), std::move(layer));
}

} // namespace brakenvale

#include "core/network/url.h"

#include "core/network/api.h"

namespace brakenvale {

Url::Url(const ApiEnvironmentState& state) : m_api(std::make_unique<Api>(state)), m_websocket(state) {}

Url::~Url() = default;

} // namespace brakenvale

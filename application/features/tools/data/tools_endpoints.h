#pragma once

#include "core/network/api_fwd.h"

#include <QString>

namespace brakenvale {

// The tools' endpoints: the open exchanges and the current volume.
// Built over the shared catalogue's root (see Api) under the same rules: builders never fail
// and never check their arguments, query items go in a fixed order, path text is path-encoded.
class ToolsEndpoints {
public:
    explicit ToolsEndpoints(const Api& api) : m_api(api) {}

    QString exchangeSettingsOpenOnly(int page) const;
    QString reportsVolumeCurrent(OptionalId exchangeId) const;

private:
    const Api& m_api;
};

} // namespace brakenvale

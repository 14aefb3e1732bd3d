#pragma once

#include "core/network/api_environment_state.h"

#include <QString>

namespace brakenvale {

// The three live-data socket URLs of the current environment, built when asked.
class WebsocketUrls {
public:
    explicit WebsocketUrls(const ApiEnvironmentState& state) : m_state(state) {}

    // The price stream: the configured URL when it names a path, else the host root followed
    // by "/api/v1/ws/market"; empty when no live-data base URL is configured.
    QString url() const;
    // The account event stream: host root followed by "/ws/v1/stream".
    QString streamUrl() const;
    // The surveillance stream: host root followed by "/ws/v1/surveillance".
    QString surveillanceUrl() const;

    // The scheme (http(s) mapped to ws(s), "ws" added when missing, case-sensitive prefixes),
    // host and port of a live-data base URL, without path, query or fragment.
    static QString hostRoot(const QString& base);

private:
    const ApiEnvironmentState& m_state;
};

} // namespace brakenvale

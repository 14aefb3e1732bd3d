/*
 * Checks which proxy EnvironmentProxy picks for a URL from the process's proxy variables. Each
 * case sets its variables through a scoped guard, takes a snapshot, asks it for one URL and lets
 * the guard put the environment back. The variables belong to the whole process, so the order of
 * set, snapshot and restore matters.
 */
#include "core/network/wire/environment_proxy.h"

#include <QByteArray>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace brakenvale {
namespace {

// Sets the process's proxy variables for one case and restores what was there before.
class ProxyVariables {
public:
    // The six names are cleared before the case's own values go in; otherwise a proxy configured
    // on the machine would leak into cases such as "none set".
    explicit ProxyVariables(std::vector<std::pair<const char*, std::optional<QByteArray>>> values) {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"}) {
            // Set-but-empty is saved apart from unset, because the two choose differently: an
            // empty https_proxy hides HTTPS_PROXY.
            m_saved.push_back({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
            qunsetenv(name);
        }
        for (const auto& [name, value] : values) {
            if (value)
                qputenv(name, *value);
        }
    }
    // A name that was unset before is removed again, not left behind as an empty value.
    ~ProxyVariables() {
        for (const auto& [name, value] : m_saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    // A copy would run the restore a second time from its own destructor.
    ProxyVariables(const ProxyVariables&) = delete;
    ProxyVariables& operator=(const ProxyVariables&) = delete;

private:
    // The names are kept as bare pointers, which works because they point to string literals.
    std::vector<std::pair<const char*, std::optional<QByteArray>>> m_saved{};
};

// The snapshot reads the process's variables as they are when it is taken: the lower-case name
// first, a variable set empty counts as set, and the exclusions apply to the host.
TEST(EnvironmentProxy, TheSnapshotReadsTheProcesssProxyVariables) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, std::optional<QByteArray>>> variables;
        const char* url;
        QNetworkProxy::ProxyType type;
        const char* host;
        quint16 port;
    };
    // A proxy without a port gets 1080, a wss URL uses the https variable, and excluding
    // "example.com" also covers "api.example.com".
    const std::vector<Case> cases{
        {"none set", {}, "https://api.example.com/x", QNetworkProxy::NoProxy, "", 0},
        {"https by https_proxy",
         {{"https_proxy", "http://proxy.example.com:3128"}},
         "https://api.example.com/x",
         QNetworkProxy::HttpProxy,
         "proxy.example.com",
         3128},
        {"lower case before upper",
         {{"http_proxy", "lower.example.com:8080"}, {"HTTP_PROXY", "upper.example.com:8080"}},
         "http://api.example.com/x",
         QNetworkProxy::HttpProxy,
         "lower.example.com",
         8080},
        {"upper case alone, default port",
         {{"HTTPS_PROXY", "upper.example.com"}},
         "wss://api.example.com/x",
         QNetworkProxy::HttpProxy,
         "upper.example.com",
         1080},
        {"set empty hides the upper case",
         {{"https_proxy", QByteArray("")}, {"HTTPS_PROXY", "upper.example.com:1"}},
         "https://api.example.com/x",
         QNetworkProxy::NoProxy,
         "",
         0},
        {"excluded host goes direct",
         {{"https_proxy", "proxy.example.com:3128"}, {"NO_PROXY", "example.com"}},
         "https://api.example.com/x",
         QNetworkProxy::NoProxy,
         "",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Destroyed at the end of each round, so the next case starts from the original
        // environment.
        const ProxyVariables set(c.variables);
        const QNetworkProxy proxy =
            EnvironmentProxy::fromProcessEnvironment().proxyFor(QUrl(QString::fromLatin1(c.url)));
        EXPECT_EQ(proxy.type(), c.type);
        // For a direct connection the row's host and port are mere fillers and are not compared.
        if (c.type != QNetworkProxy::NoProxy) {
            EXPECT_EQ(proxy.hostName(), QString::fromLatin1(c.host));
            EXPECT_EQ(proxy.port(), c.port);
        }
    }
}

} // namespace
} // namespace brakenvale

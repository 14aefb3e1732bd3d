// The network module's entry: Qt Network and Qt WebSockets, loaded by the program on the
// network's first use.
#include "core/network/wire/environment_proxy.h"
#include "core/network/wire/wire_parts.h"

#include <QNetworkProxyFactory>

#include <type_traits>

extern "C" Q_DECL_EXPORT const brakenvale::wire::Functions* brakenvale_network_functions() {
    using namespace brakenvale;
    using namespace brakenvale::wire;
    static_assert(std::is_same_v<decltype(&brakenvale_network_functions), Entry>);
    static const Functions functions = [] {
        // Qt's own system lookup would run the platform's proxy library for every request.
        QNetworkProxyFactory::setApplicationProxyFactory(new EnvironmentProxyFactory);
        return Functions{.http = httpFunctions(), .socket = socketFunctions(), .host = hostFunctions(), .link = linkFunctions()};
    }();
    return &functions;
}

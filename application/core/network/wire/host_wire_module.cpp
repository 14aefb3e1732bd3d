#include "core/network/wire/wire_parts.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>

namespace brakenvale::wire {

static_assert(static_cast<int>(AddressProtocol::unknown) == QAbstractSocket::UnknownNetworkLayerProtocol);
static_assert(static_cast<int>(AddressProtocol::ipv4) == QAbstractSocket::IPv4Protocol);
static_assert(static_cast<int>(AddressProtocol::ipv6) == QAbstractSocket::IPv6Protocol);

namespace {

HostAddress plainAddress(const QHostAddress& address) {
    HostAddress out;
    if (address.isNull())
        return out;
    const QAbstractSocket::NetworkLayerProtocol protocol = address.protocol();
    // A parsed or listed address is one of the two layers; "any layer" names no host.
    if (protocol != QAbstractSocket::IPv4Protocol && protocol != QAbstractSocket::IPv6Protocol)
        return out;
    out.valid = true;
    out.protocol = static_cast<AddressProtocol>(protocol);
    out.text = address.toString();
    out.loopback = address.isLoopback();
    out.linkLocal = address.isLinkLocal();
    return out;
}

QList<HostInterface> interfaces() {
    QList<HostInterface> out;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const QNetworkInterface::InterfaceFlags flags = interface.flags();
        HostInterface entry;
        entry.name = interface.name();
        entry.humanReadableName = interface.humanReadableName();
        entry.up = flags.testFlag(QNetworkInterface::IsUp);
        entry.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
        for (const QNetworkAddressEntry& address : interface.addressEntries())
            entry.addresses.append(plainAddress(address.ip()));
        out.append(entry);
    }
    return out;
}

HostAddress parseAddress(const QString& text) {
    return plainAddress(QHostAddress(text));
}

} // namespace

HostFunctions hostFunctions() {
    return HostFunctions{.interfaces = interfaces, .parseAddress = parseAddress};
}

} // namespace brakenvale::wire

#pragma once

#include <QList>
#include <QString>

namespace brakenvale::wire {

// An address's network layer; the numbers are Qt's own for the same layers.
enum class AddressProtocol { unknown = -1, ipv4 = 0, ipv6 = 1 };

// One host address as the platform's address type reads it.
struct HostAddress {
    bool valid = false; // false: the text spells no address (every other field then says nothing)
    AddressProtocol protocol = AddressProtocol::unknown;
    QString text{}; // the address written out (an IPv6 one with its scope, "fe80::1%eth0")
    bool loopback = false;
    bool linkLocal = false; // 169.254.0.0/16 or fe80::/10

    bool operator==(const HostAddress&) const = default;
};

// One network interface of this machine, with its addresses in the platform's order.
struct HostInterface {
    QString name{};
    QString humanReadableName{}; // the platform's friendly name; may be empty
    bool up = false;
    bool loopback = false;
    QList<HostAddress> addresses{};

    bool operator==(const HostInterface&) const = default;
};

// What the program and the network module share for the host's network interfaces and
// addresses. Both are synchronous and may be called from any thread.
struct HostFunctions {
    // Every interface of this machine, in the platform's order (loopback and down ones included).
    QList<HostInterface> (*interfaces)() = nullptr;
    // The address `text` spells, space around it left out.
    HostAddress (*parseAddress)(const QString& text) = nullptr;
};

} // namespace brakenvale::wire

#pragma once

#include <QString>

namespace brakenvale::sandbox {

class SandboxServer;

// The sizes of a broker-sized book.
struct LargeSeedSize {
    int users = 100'000;             // in a five-level tree below the super administrator
    int clientsOfOneMaster = 50'000; // directly below the big master
    int symbols = 5'000;             // on one exchange
    int creditMovements = 10'000;    // of the big master
    int trades = 50'000;             // in one day
};

// Who and what a large seed made, for benches and journeys to find.
struct LargeSeed {
    int adminId = 0;          // "lgadmin", below the super administrator; signs in with "lgadmin123"
    int masterId = 0;         // "lgmaster", below the administrator; signs in with "lgmaster123"
    int firstClientId = 0;    // the big master's clients follow on from here
    qint64 firstSymbolId = 0; // the seed's symbols follow on from here, all on `exchange`
    QString exchange;
    int users = 0;
    int symbols = 0;
    int creditMovements = 0;
    int trades = 0;
};

// Fills a server whose routes are registered with a broker-sized book: an administrator, the big
// master with its clients, further root masters with one level of sub-masters and their clients
// (five levels in all), the symbols on MCX, the big master's credit movements (to and back from
// its clients) and a day of filled trades of its clients. Only the administrator and the big
// master sign in. The seed's symbols and accounts last for the process, as every account does.
LargeSeed seedLarge(SandboxServer& server, const LargeSeedSize& size = {});

} // namespace brakenvale::sandbox

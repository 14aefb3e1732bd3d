// brakenvale-sandbox: a local trading server for trying the client without a real one.
#include "core/utils/process_signals.h"
#include "sandbox/app_version_routes.h"
#include "sandbox/auth_routes.h"
#include "sandbox/large_seed.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_routes.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/symbol_settings_routes.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

using namespace brakenvale::sandbox;

namespace {

// The setup key an authenticator app takes for a secret (RFC 4648 base32, no padding).
QString sandboxSetupKey(const QByteArray& secret) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QString key;
    quint32 buffer = 0;
    int bits = 0;
    for (const char byte : secret) {
        buffer = (buffer << 8) | quint8(byte);
        bits += 8;
        while (bits >= 5) {
            key.append(QLatin1Char(alphabet[(buffer >> (bits - 5)) & 0x1f]));
            bits -= 5;
        }
    }
    if (bits > 0)
        key.append(QLatin1Char(alphabet[(buffer << (5 - bits)) & 0x1f]));
    return key;
}

} // namespace

int main(int argc, char** argv) {
    brakenvale::ignoreBrokenPipes();
    // The PDF export paints text, which needs the GUI application's fonts; the server never
    // shows a window, so it runs on the offscreen platform whatever the environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brakenvale-sandbox"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local trading server for the Brakenvale client."));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: a free one)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    QCommandLineOption envOption(QStringLiteral("write-env"),
                                 QStringLiteral("Write an environment file pointing the client here."),
                                 QStringLiteral("file"));
    QCommandLineOption newerOption(
        QStringLiteral("newer-release"),
        QStringLiteral("Publish a release newer than the client, so that it offers the update."));
    QCommandLineOption seedOption(QStringLiteral("seed"),
                                  QStringLiteral("The book to start with: \"standard\" (the default) or \"large\" "
                                                 "(100,000 users, 5,000 symbols, a day of 50,000 trades)."),
                                  QStringLiteral("book"), QStringLiteral("standard"));
    parser.addOption(portOption);
    parser.addOption(seedOption);
    parser.addOption(envOption);
    parser.addOption(newerOption);
    parser.process(app);

    SandboxServer server;
    registerAllRoutes(server);
    setCatalogueWizardExchanges(server, true); // people get every exchange of the wizard
    addCatalogueNextContracts();
    seedSymbolSettingsDesk(server);
    publishNewerRelease(server, parser.isSet(newerOption));
    const QString seed = parser.value(seedOption).trimmed().toLower();
    if (seed != u"standard" && seed != u"large") {
        QTextStream(stderr) << "brakenvale-sandbox: unknown seed " << seed << " (standard or large)\n";
        return 1;
    }
    if (seed == u"large") {
        const LargeSeed large = seedLarge(server);
        QTextStream(stdout) << "Large seed: " << large.users << " users, " << large.symbols << " symbols on "
                            << large.exchange << ", " << large.creditMovements << " credit movements of lgmaster, "
                            << large.trades << " trades today (sign in as lgadmin or lgmaster)\n";
    }
    if (!server.start(quint16(parser.value(portOption).toUInt()))) {
        QTextStream(stderr) << "brakenvale-sandbox: could not listen on 127.0.0.1\n";
        return 1;
    }

    // Quiet streams get the keep-alive frames a trading server sends, well inside the client's
    // silence limits (12 s for prices, 60 s for the others).
    server.setKeepAlive(std::chrono::seconds(5));

    const QString rest = server.baseUrl().toString();
    const QString socket = server.socketUrl().toString();
    if (parser.isSet(envOption)) {
        QFile env(parser.value(envOption));
        if (!env.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            QTextStream(stderr) << "brakenvale-sandbox: cannot write " << env.fileName() << "\n";
            return 1;
        }
        QTextStream out(&env);
        out << "# Written by brakenvale-sandbox: every environment points at the local sandbox.\n";
        for (const char* prefix : {"Live", "UAT", "STAGE"}) {
            out << prefix << "_URL=" << rest << "\n";
            out << prefix << "_Socket_URL=" << socket << "\n";
        }
        out << "isProdTrue=false\n";
        // The download link that the new user's welcome text carries.
        out << "APP_DOWNLOAD_URL=" << rest << "/downloads/brakenvale\n";
        // The client's internet check looks these hosts up: the sandbox's own loopback answers on a
        // machine without a network, so a first start offline does not open on "no internet".
        const QString loopback = server.baseUrl().host();
        out << "connectivity_check_host=" << loopback << "\n";
        out << "connectivity_check_host_fallback=" << loopback << "\n";
    }

    QTextStream(stdout) << "REST " << rest << "/api/v1\n"
                        << "Prices " << socket << SandboxServer::kMarketStreamPath << "\n"
                        << "Account " << socket << SandboxServer::kAccountStreamPath << "\n"
                        << "Surveillance " << socket << SandboxServer::kSurveillanceStreamPath << "\n";
    QTextStream accounts(stdout);
    // The names the sandbox's server search answers with; type three letters of one ("San").
    accounts << "Servers to search for: Sandbox Primary, Sandbox Backup\n";
    accounts << "Demo accounts (user / password / role):\n";
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const SandboxAccount& account : SandboxAccounts::all()) {
        accounts << "  " << account.userName << " / "
                 << (account.password.isEmpty() ? QStringLiteral("(Demo Login button)") : account.password) << " / "
                 << account.role;
        if (!account.totpSecret.isEmpty())
            accounts << " (asks for a one-time code; authenticator setup key " << sandboxSetupKey(account.totpSecret)
                     << ", code now " << sandboxTotpCode(account.totpSecret, now) << ")";
        if (account.locked)
            accounts << " (locked)";
        if (account.mustChangePassword)
            accounts << " (must change its password at sign-in)";
        accounts << "\n";
    }
    accounts << Qt::flush;
    return app.exec();
}

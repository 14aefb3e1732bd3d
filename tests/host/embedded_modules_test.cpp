// The executable carries its own modules: with none beside it (the executable copied on its own
// into an empty folder), the first spreadsheet export loads the writer from the copy inside.
#include "core/export/spreadsheet_writer.h"
#include "core/export/workbook_module.h"
#include "core/network/network_wire.h"
#include "core/utils/deferred_module.h"
#include "host/embedded_modules.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brakenvale::host {
namespace {

QString unzipped(const QString& file, const QString& name) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, name});
    unzip.waitForFinished(30000);
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

// Whether a test here has registered the images yet.
bool registeredHere = false;

void registerHere() {
    registerEmbeddedModules();
    registeredHere = true;
}

TEST(EmbeddedModulesTest, AnExecutableWithNoModulesBesideItWritesASpreadsheetFromItsOwnCopy) {
    QTemporaryDir emptyFolder;
    QTemporaryDir temp;
    ASSERT_TRUE(emptyFolder.isValid() && temp.isValid());
    const QString besideAlone =
        QDir(emptyFolder.path()).filePath(QString::fromLatin1(spreadsheet::kWorkbookModuleName));

    ExportTable table;
    table.title = QStringLiteral("Trades");
    table.columns = {{QStringLiteral("Symbol"), false}, {QStringLiteral("Amount"), true}};
    table.rows = {{QStringLiteral("GOLD"), QStringLiteral("71,000.50")}};

    // The images stay registered for the rest of the process: only before the first registration
    // (the first of these tests to run, the first round) is there no copy inside.
    if (!registeredHere) {
        DeferredModule without(besideAlone);
        const auto refused = spreadsheet::buildWorkbook(table, temp.filePath("private"), {}, without);
        ASSERT_TRUE(refused.isFailure()) << "nothing beside it and no copy inside: the writer is missing";
    }

    registerHere();
    DeferredModule alone(besideAlone);
    const auto written = spreadsheet::buildWorkbook(table, temp.filePath("private"), {}, alone);
    ASSERT_TRUE(written.isOk()) << written.failure().message().toStdString();
    EXPECT_TRUE(alone.failure().isEmpty()) << alone.failure().toStdString();
    EXPECT_TRUE(QDir(emptyFolder.path()).isEmpty()) << "the folder of the executable is left as it was";

    const QString file = temp.filePath("trades.xlsx");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(written.value());
    out.close();
    EXPECT_TRUE(unzipped(file, QStringLiteral("xl/sharedStrings.xml")).contains(QStringLiteral("<t>GOLD</t>")));
    EXPECT_TRUE(unzipped(file, QStringLiteral("xl/worksheets/sheet1.xml")).contains(QStringLiteral("<v>71000.50</v>")))
        << "the amount is a number cell of the decimal shown";
}

TEST(EmbeddedModulesTest, AnExecutableWithNoModulesBesideItReachesTheNetworkThroughItsOwnCopy) {
    QTemporaryDir emptyFolder;
    ASSERT_TRUE(emptyFolder.isValid());
    const QString besideAlone = QDir(emptyFolder.path()).filePath(QString::fromLatin1(wire::kNetworkModuleName));

    registerHere();
    DeferredModule alone(besideAlone);
    auto entry = reinterpret_cast<wire::Entry>(alone.entry(wire::kNetworkModuleEntry));
    ASSERT_NE(entry, nullptr) << alone.failure().toStdString();
    const wire::Functions* network = entry();
    ASSERT_NE(network, nullptr);
    ASSERT_NE(network->host.parseAddress, nullptr);
    const wire::HostAddress address = network->host.parseAddress(QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(address.valid && address.loopback) << "the copy inside answers as the module beside it does";
    EXPECT_NE(network->http.makeAccess, nullptr);
    EXPECT_NE(network->socket.make, nullptr);
    EXPECT_NE(network->link.makeLocalServer, nullptr);
    EXPECT_TRUE(QDir(emptyFolder.path()).isEmpty()) << "the folder of the executable is left as it was";
}

} // namespace
} // namespace brakenvale::host

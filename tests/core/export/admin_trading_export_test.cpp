/*
 * Follows a trading export from a screen's filters to a saved file: filters become parameters,
 * parameters a URL, the URL a reply of bytes, and the reply either a saved and opened file or a
 * message. The service and launcher tests use a fake downloader, save dialog and opener, so each
 * reply can be chosen. The network tests run the real downloader against the sandbox server or a
 * plain local TCP server, where delays and cut replies really happen. Coroutines are run to their
 * end by runTask, whose empty result means that time ran out.
 */
#include "core/export/admin_trading_export_filter_mapper.h"
#include "core/export/admin_trading_export_launcher.h"
#include "core/export/admin_trading_export_service.h"
#include "core/export/network_byte_downloader.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "tests/core/export/export_test_support.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>

#include <gtest/gtest.h>

using namespace brakenvale;
using namespace brakenvale::test;

namespace {

// Answers without a network. A test sets reply between calls to choose the next answer; left
// alone, it is a successful download with a short body.
class FakeDownloader final : public ByteDownloader {
public:
    ByteReply reply{200, "bytes"};
    QStringList urls;
    // The address is taken by value because a coroutine keeps its parameters in its frame; a
    // reference could outlive the caller's string.
    QCoro::Task<ByteReply> getBytes(QString url) override {
        urls << url;
        co_return ByteReply(reply); // a copy: co_return of the member itself moves from it
    }
};

// Fixes both outside inputs. The lookup knows only NSE, as id 1, and gives 0 for other names;
// today is 5 March 2025, which makes defaulted dates predictable.
AdminTradingExportFilterMapper mapper() {
    return AdminTradingExportFilterMapper(
        [](QString name) -> QCoro::Task<int> { co_return name == "NSE" ? 1 : 0; },
        [] { return QDate(2025, 3, 5); });
}

// Comparing the whole URL also pins the order of the query fields and that unset ones are left
// out.
QString urlOf(const AdminTradingExportParams& p) { return adminTradingExportUrl("http://h/api/v1", p); }

} // namespace

// Case, outer blanks and the separator do not matter: "sl_m" and "SL M" both give "SL-M". Both
// "Stop Loss" and "stop" give "SL", while "Bracket" is just upper-cased.
TEST(AdminTradingExportMapperTest, OrderTypesAndFormats) {
    struct Case {
        QString in, out;
    };
    for (const Case& c : {Case{"Stop Loss", "SL"}, Case{"sl_m", "SL-M"}, Case{"SL M", "SL-M"}, Case{"Market", "MARKET"},
                         Case{"Bracket", "BRACKET"}, Case{"slL", "SL-L"}, Case{" limit ", "LIMIT"}, Case{"stop", "SL"}}) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(AdminTradingExportFilterMapper::orderTypeForServer(c.in), c.out);
    }
    EXPECT_EQ(AdminTradingExportFilterMapper::formatForServer(" Excel "), "xlsx");
    EXPECT_EQ(AdminTradingExportFilterMapper::formatForServer("xlsx"), "xlsx");
    // A format that is not one of the Excel spellings comes out as pdf instead of raising an
    // error.
    EXPECT_EQ(AdminTradingExportFilterMapper::formatForServer("csv"), "pdf");
}

TEST(AdminTradingExportMapperTest, ListsMapToTheQueryTheServerExpects) {
    auto m = mapper();
    // The first list holds the symbol asked for below and the second does not. That decides
    // between sending symbol_ids=42 and symbols=RELIANCE.
    const QList<ExportSymbolOption> withId{{"RELIANCE", 42}};
    const QList<ExportSymbolOption> without{{"TCS", 7}};

    // The first date is the end of the range and the sixth argument its start, so 4 March and 1
    // March give from=2025-03-01 and to=2025-03-04. " NSE " must be trimmed before the lookup to
    // get id 1, and the order type "All" adds no filter.
    auto deals = runTask(m.forDeals(QDate(2025, 3, 4), QString(" NSE "), "excel", QString("All"), 9,
                                    QDate(2025, 3, 1), QString("RELIANCE"), withId));
    ASSERT_TRUE(deals);
    EXPECT_EQ(urlOf(*deals), "http://h/api/v1/admin/trading/export?type=deals&format=xlsx&from=2025-03-01"
                             "&to=2025-03-04&profile_id=9&exchange_ids=1&exchange_names=NSE&symbol_ids=42");

    // With no dates, both ends become the mapper's today. The lookup gives 0 for "BSE X", so
    // exchange_ids is left out and the name goes alone, its space written as %20. Profile 0 is
    // left out too.
    auto byName = runTask(m.forDeals({}, QString("BSE X"), "pdf", QString("Stop Loss"), 0, {}, QString("RELIANCE"), without));
    ASSERT_TRUE(byName);
    EXPECT_EQ(urlOf(*byName), "http://h/api/v1/admin/trading/export?type=deals&format=pdf&from=2025-03-05"
                              "&to=2025-03-05&exchange_names=BSE%20X&symbols=RELIANCE&order_types=SL");

    // "All" in either case means no filter, so the lists stay empty. A single date serves as both
    // ends of the range.
    auto all = runTask(m.forTrades(QDate(2025, 3, 2), QString("all"), "pdf", {}, {}, {}, QString("ALL")));
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->symbols.isEmpty() && all->symbolIds.isEmpty() && all->exchangeNames.isEmpty());
    EXPECT_EQ(all->from, "2025-03-02");
    EXPECT_EQ(all->to, "2025-03-02");

    // This call passes no option list, so the symbol can only travel by name.
    auto pending = runTask(m.forPendingOrders({}, "pdf", QString("sl_m"), {}, QString("INFY")));
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->from, "2025-03-05");
    EXPECT_EQ(pending->symbols, QStringList{"INFY"});
    EXPECT_EQ(pending->orderTypes, QStringList{"SL-M"});

    // The exchange id passed in is used as it is: the URL carries 3, not the lookup's 1 for NSE,
    // and has neither dates nor the exchange name.
    auto net = runTask(m.forNetPosition(QString("NSE"), 3, "pdf", {}, QString("RELIANCE"), {}, withId));
    ASSERT_TRUE(net);
    EXPECT_EQ(urlOf(*net), "http://h/api/v1/admin/trading/export?type=net_position&format=pdf&exchange_ids=3&symbol_ids=42");

    // Static and not a coroutine, since it uses neither the exchange lookup nor the clock.
    const auto pnl = AdminTradingExportFilterMapper::forUserWisePnl(QString(" "), "pdf", 5, QString("2025-03-01"));
    EXPECT_EQ(urlOf(pnl), "http://h/api/v1/admin/trading/export?type=user_wise_pnl&format=pdf&profile_id=5");
}

TEST(AdminTradingExportServiceTest, RepliesBecomeMessagesOrSavedFiles) {
    FakeDownloader downloader;
    FakeSaveDialog dialog;
    FakeOpener opener;
    ExportFileSaver saver(dialog, opener);
    AdminTradingExportService service(downloader, saver, [] { return QString("http://h/api/v1"); });
    AdminTradingExportParams p;
    p.type = "trades";
    p.format = "xlsx";

    struct Case {
        ByteReply reply;
        QString message;
    };
    // Status 0 means that no HTTP answer came: an error text in the body is shown if there is one,
    // otherwise a fixed sentence. A blank field is passed over, so {"message":"  ","error":"Not
    // allowed"} gives "Not allowed". A body that is not a JSON object, like the broken UTF-8 or
    // the array, falls back to the status text. A 200 without bytes is a failure as well.
    const Case cases[] = {
        {{500, {}}, "Failed to export (status 500)."},
        {{0, {}}, "The export did not arrive: the server did not answer. Try again."},
        {{0, R"({"error":"Request timed out. Check your connection and try again."})"},
         "Request timed out. Check your connection and try again."},
        {{403, R"({"message":"  ","error":"Not allowed"})"}, "Not allowed"},
        {{400, R"({"errMessage":"Bad range"})"}, "Bad range"},
        {{400, "\xff\xfe{}"}, "Failed to export (status 400)."},
        {{400, "[1]"}, "Failed to export (status 400)."},
        {{200, {}}, "Export returned no data."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        downloader.reply = c.reply;
        auto r = runTask(service.downloadAndSave("Trades", p));
        ASSERT_TRUE(r && r->isFailure());
        EXPECT_EQ(r->failure().kind(), FailureKind::server);
        EXPECT_EQ(r->failure().message(), c.message);
    }
    // The user is asked for a path only once there are bytes to save, so none of the failed
    // replies may open the dialog.
    EXPECT_EQ(dialog.calls, 0);

    // Cancelling is an ok result that holds false, so a caller must look at the value as well as
    // isOk.
    downloader.reply = {200, "PK..."};
    auto cancelled = runTask(service.downloadAndSave("Trades", p));
    ASSERT_TRUE(cancelled && cancelled->isOk());
    EXPECT_FALSE(cancelled->value()) << "a cancelled dialog saves nothing";
    EXPECT_TRUE(opener.opened.isEmpty());

    QTemporaryDir dir;
    // The chosen path has no extension; the saved file gets one from the format, so t is opened as
    // t.xlsx.
    dialog.answer = dir.filePath("t");
    auto saved = runTask(service.downloadAndSave("Trades_Desk 7. (North)", p));
    ASSERT_TRUE(saved && saved->isOk());
    EXPECT_TRUE(saved->value());
    EXPECT_EQ(opener.opened, QStringList{dir.filePath("t.xlsx")});
    EXPECT_EQ(dialog.title, "Save Export");
    // The dot and the brackets are dropped from the name, while the underscore, digits and spaces
    // stay.
    EXPECT_EQ(dialog.suggested, "Trades_Desk 7 North.xlsx");
    // When nothing of the name is left it becomes "export", and the format is lower-cased for the
    // extension.
    EXPECT_EQ(AdminTradingExportService::fileName("()", "PDF"), "export.pdf");
}

TEST(AdminTradingExportLauncherTest, RolesChooseThePathAndOutcomesAreToasted) {
    FakeDownloader downloader;
    FakeSaveDialog dialog; // cancels until given a path
    FakeOpener opener;
    ExportFileSaver saver(dialog, opener);
    AdminTradingExportService service(downloader, saver, [] { return QString("http://h"); });
    ExportSessionRoles roles;
    QStringList toasts;
    // The roles come from a callback asked at export time, so changing the local variable between
    // calls changes the path the next call takes.
    AdminTradingExportLauncher launcher(service, [&] { return roles; },
                                        [&](bool ok, const QString& m) { toasts << (ok ? "ok:" : "error:") + m; });
    int localRuns = 0;
    // Stands for the screen's own export; the counter shows when it ran.
    auto local = [&]() -> QCoro::Task<> { ++localRuns; co_return; };
    auto params = []() -> QCoro::Task<AdminTradingExportParams> { co_return AdminTradingExportParams{"trades", "pdf"}; };
    QObject screen;

    // The result tells which path was taken, not whether it succeeded: false after the local run,
    // true for the server path even when it is cancelled or refused.
    EXPECT_EQ(runTask(launcher.exportOrFallback(&screen, local, "Trades", params, true)), false);
    // A master gets the server path only when the last argument is true. This call leaves it out,
    // so the local export runs a second time.
    roles.master = true;
    EXPECT_EQ(runTask(launcher.exportOrFallback(&screen, local, "Deals", params)), false);
    EXPECT_EQ(localRuns, 2);
    EXPECT_EQ(runTask(launcher.exportOrFallback(&screen, local, "Trades", params, true)), true);
    EXPECT_TRUE(toasts.isEmpty()) << "a cancelled save dialog is neither success nor failure";
    EXPECT_EQ(dialog.calls, 1);
    QTemporaryDir dir;
    dialog.answer = dir.filePath("trades");
    EXPECT_EQ(runTask(launcher.exportOrFallback(&screen, local, "Trades", params, true)), true);
    EXPECT_EQ(toasts, QStringList{"ok:Export downloaded."});

    // An admin takes the server path without that last argument.
    roles = {true, false};
    downloader.reply = {401, R"({"message":"Exception: Token expired"})"};
    EXPECT_EQ(runTask(launcher.exportOrFallback(&screen, local, "Deals", params)), true);
    // The "Exception: " lead is removed from the server's text before the toast shows it.
    EXPECT_EQ(toasts.last(), "error:Token expired");
    EXPECT_EQ(localRuns, 2) << "no local export after a server failure";

    // A null QPointer is what a caller holds once its screen has been destroyed. The launcher
    // still returns true, but the toast count stays at 2.
    QPointer<QObject> gone;
    EXPECT_EQ(runTask(launcher.exportOrFallback(gone, local, "Deals", params)), true);
    EXPECT_EQ(toasts.size(), 2) << "no toast for a closed screen";
}

// Without a sign-in neither role is given, whatever the text or flags say. Admin comes from the
// role text or from either flag, so "CLIENT" with isAdmin set still counts. Master needs the whole
// word after trimming and ignoring case: " master " passes, "master-client" does not.
TEST(AdminTradingExportLauncherTest, SessionRolesFollowTheSharedRoleRules) {
    struct Case {
        bool signedIn;
        std::optional<QString> role;
        bool isAdmin;
        bool isSuperadmin;
        bool admin;
        bool master;
    } cases[] = {
        {true, QString(" master "), false, false, false, true},
        {true, QString("master-client"), false, false, false, false},
        {true, QString("master-admin"), false, false, false, false},
        {true, QString("super-admin"), false, false, true, false},
        {true, QString("SADMIN"), false, false, true, false},
        {true, QString("CLIENT"), true, false, true, false},
        {true, std::nullopt, false, true, true, false},
        {true, std::nullopt, false, false, false, false},
        {false, QString("ADMIN"), true, true, false, false},
        {false, QString("MASTER"), false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role.value_or("(none)").toStdString());
        const ExportSessionRoles roles = ExportSessionRoles::ofSession(c.signedIn, c.role, c.isAdmin, c.isSuperadmin);
        EXPECT_EQ(roles.adminOrSuperAdmin, c.admin);
        EXPECT_EQ(roles.master, c.master);
    }
}

class TradingExportSandboxTest : public SandboxFixture {};

TEST_F(TradingExportSandboxTest, DownloadsTheServersDocumentAndItsErrors) {
    HttpNetwork network;
    const QString token = sandbox::SandboxAccounts::tokenFor(*sandbox::SandboxAccounts::byUserName("admin"));
    NetworkByteDownloader downloader(network, [token] { return token; });
    FakeSaveDialog dialog;
    FakeOpener opener;
    QTemporaryDir dir;
    dialog.answer = dir.filePath("server");
    ExportFileSaver saver(dialog, opener);
    const QString base = baseUrl().toString() + "/api/v1";
    AdminTradingExportService service(downloader, saver, [base] { return base; });

    AdminTradingExportParams p{"deals", "pdf"};
    // Sent raw, the ampersand would end the value and start a new query field, so the server must
    // receive it percent-encoded.
    p.symbols = {"M&M"};
    auto ok = runTask(service.downloadAndSave("Deals", p));
    // The text after << is evaluated only when the assertion fails, so failure() is not called on
    // an ok result.
    ASSERT_TRUE(ok && ok->isOk()) << (ok ? ok->failure().message().toStdString() : "timeout");
    const auto requests = server().captured("/api/v1/admin/trading/export");
    // An ASSERT, because the lines below index the first request and must not run on an empty
    // list.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].header("authorization"), "Bearer " + token);
    EXPECT_EQ(requests[0].query.queryItemValue("symbols", QUrl::FullyDecoded), "M&M");
    // The server's own document of the deals, headed as the screen's columns.
    const QString text = runTool("pdftotext", {dir.filePath("server.pdf"), "-"});
    EXPECT_TRUE(text.contains("SYMBOL") && text.contains("U. NAME")) << text.toStdString();

    // The sandbox refuses this type itself, and its own words must reach the caller unchanged.
    p.type = "everything";
    auto refused = runTask(service.downloadAndSave("Deals", p));
    ASSERT_TRUE(refused && refused->isFailure());
    EXPECT_EQ(refused->failure().message(), "Unknown export type");

    // The status and content type look right, so only the missing bytes can turn this reply into a
    // failure.
    server().script("GET", "/api/v1/admin/trading/export", sandbox::SandboxReply{200, {}, "application/pdf"});
    p.type = "deals";
    auto empty = runTask(service.downloadAndSave("Deals", p));
    ASSERT_TRUE(empty && empty->isFailure());
    EXPECT_EQ(empty->failure().message(), "Export returned no data.");
}

// A document of many megabytes, taken as it arrives in many pieces, is the server's bytes in
// their order, none lost or doubled where one piece ends and the next begins.
TEST_F(TradingExportSandboxTest, ALargeDocumentArrivesWholeAndInOrder) {
    HttpNetwork network;
    const QString token = sandbox::SandboxAccounts::tokenFor(*sandbox::SandboxAccounts::byUserName("admin"));
    NetworkByteDownloader downloader(network, [token] { return token; });
    // The storage may start uninitialized because the loop below writes every byte. The extra 7
    // bytes keep the size off a round boundary.
    QByteArray document(12 * 1024 * 1024 + 7, Qt::Uninitialized);
    // i * 31 alone repeats every 256 bytes; i / 4093 shifts the pattern by one every 4093 bytes.
    // At i = 4093 the byte is 164 where it would have been 163, so losing even a whole multiple of
    // 256 bytes shows.
    for (qsizetype i = 0; i < document.size(); ++i)
        document[i] = char((i * 31 + i / 4093) & 0xff);
    server().script("GET", "/api/v1/admin/trading/export",
                    sandbox::SandboxReply{200, document, "application/vnd.ms-excel"}, 1);
    const auto reply =
        runTask(downloader.getBytes(baseUrl().toString() + "/api/v1/admin/trading/export?type=deals&format=xlsx"),
                std::chrono::seconds(30));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body.size(), document.size());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both documents on a mismatch.
    EXPECT_TRUE(reply->body == document) << "the bytes differ from the server's";
}

// A download is given up only after its idle limit passes with nothing from the server, and then
// says so in words; what the server had begun to send before counts as progress, not as an answer.
TEST_F(TradingExportSandboxTest, AServerThatSendsNothingForTheIdleLimitIsATimeOutInWords) {
    HttpNetwork network;
    // A manager's own short transfer time-out does not cut an export short.
    test::accessManager(network).setTransferTimeout(1);
    const QString token = sandbox::SandboxAccounts::tokenFor(*sandbox::SandboxAccounts::byUserName("admin"));
    const QString url = baseUrl().toString() + "/api/v1/admin/trading/export?type=deals&format=pdf";

    sandbox::SandboxReply slow = sandbox::SandboxReply::json(QJsonObject{{"ok", true}});
    // 300 ms is far past the manager's 1 ms time-out and far below the downloader's 60 s, so a 200
    // shows that the downloader's own limit applies.
    slow.delayMs = 300;
    server().script("GET", "/api/v1/admin/trading/export", slow, 1);
    NetworkByteDownloader patient(
        network, [token] { return token; }, std::chrono::seconds(60));
    const auto answered = runTask(patient.getBytes(url));
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->status, 200) << answered->body.toStdString();

    sandbox::SandboxReply silent;
    silent.stall = true;
    server().script("GET", "/api/v1/admin/trading/export", silent, 1);
    NetworkByteDownloader downloader(
        network, [token] { return token; }, std::chrono::milliseconds(100));
    const auto reply = runTask(downloader.getBytes(url));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 0);
    // Status 0 alone does not say why there is no answer; this flag keeps a time-out apart from a
    // cancelled download.
    EXPECT_FALSE(reply->cancelled);
    EXPECT_EQ(AdminTradingExportService::errorMessage(reply->status, reply->body),
              "Request timed out. Check your connection and try again.");
}

// A document that keeps coming for longer than the idle limit, a byte at a time with short gaps,
// is waited for whole: the limit counts from the latest byte, not from the request. A reply cut
// short after its headers is no answer, whatever status the headers carried.
TEST(NetworkByteDownloaderTest, ADownloadThatKeepsComingOutlastsTheIdleLimit) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // Wide against the 50 ms gaps, so a busy machine's pause never reads as silence.
    constexpr std::chrono::milliseconds kIdle{2000};
    // Both clock and flag: while it is invalid no answer has begun. It starts with the first byte
    // and is invalidated before the second request.
    QElapsedTimer since;
    // Becomes null by itself if the socket is destroyed, so the timer cannot write to a dead one.
    QPointer<QTcpSocket> peer;
    int sent = 0;
    // The server and the timer run in this thread's event loop, so the variables they share need
    // no lock.
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        peer = server.nextPendingConnection();
        // The answer begins once the request is in.
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [&] {
            peer->readAll();
            // A request can arrive in more than one read. Without this check a second status line
            // would be written into the body.
            if (since.isValid())
                return;
            since.start();
            // With no Content-Length, closing the connection is what ends the body. The x after
            // the blank line is already its first byte, hence the count below.
            peer->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                        "Connection: close\r\n\r\nx");
            ++sent;
        });
    });
    bool quiet = false; // the answer stops after its first byte
    const auto nextChunk = [&] {
        if (!peer || !since.isValid() || quiet)
            return;
        // Three idle limits in all, each gap far below one.
        if (since.elapsed() < 3 * kIdle.count()) {
            peer->write("x");
            ++sent;
        } else {
            // disconnectFromHost sends what is still waiting before it closes, while abort would
            // drop it. Clearing peer then makes later ticks do nothing.
            peer->disconnectFromHost(); // the end of a reply without a length
            peer = nullptr;
        }
    };
    HttpNetwork network;
    NetworkByteDownloader downloader(network, {}, kIdle);
    // A byte every 50 ms once the answer has begun.
    QTimer trickle;
    trickle.setInterval(50);
    QObject::connect(&trickle, &QTimer::timeout, &server, nextChunk);
    // It may start before the request, since nextChunk does nothing until a peer is connected and
    // the answer has begun.
    trickle.start();
    const QString url = QStringLiteral("http://127.0.0.1:%1/export").arg(server.serverPort());
    // The trickle lasts about 6 s, three limits of 2 s, so 30 s leaves ample room.
    const auto reply = runTask(downloader.getBytes(url), std::chrono::seconds(30));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200) << reply->body.toStdString();
    // About 120 bytes, 6000 ms at one per 50 ms, but the exact number depends on timing, so the
    // expected body is built from the count.
    EXPECT_EQ(reply->body, QByteArray(sent, 'x'));
    EXPECT_GE(since.elapsed(), 3 * kIdle.count()) << "the download outlasted the idle limit";

    // Must come before the second request: with the clock still valid, readyRead would return
    // early and send no headers. quiet then stops the trickle after the first byte, so the idle
    // limit runs out in the middle of the body.
    since.invalidate();
    quiet = true;
    const auto cut = runTask(downloader.getBytes(url), std::chrono::seconds(30));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->status, 0);
    EXPECT_EQ(AdminTradingExportService::errorMessage(cut->status, cut->body),
              "Request timed out. Check your connection and try again.");
}

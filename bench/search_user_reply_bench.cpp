// Search User over a downline of N users as the UI thread pays for it: the hierarchy reply's body
// (already decoded, as the request layer's worker hands it over) mapped into the tree, then the
// directory's rows built from it. Reports the longest UI-thread stall and the resident memory.
#include "core/utils/api_isolate_parser.h"
#include "core/utils/let_go_off_thread.h"
#include "features/hierarchy/user_records.h"
#include "features/user_directory/presentation/desktop/user_search_directory.h"
#include "ui_stall_probe.h"

#include <QApplication>
#include <QCoroFuture>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QtConcurrent>

#include <functional>
#include <limits>

#include <benchmark/benchmark.h>

using namespace brakenvale;
using brakenvale::bench::UiStallProbe;

namespace {

// What a server's user record carries besides the names (a broker's reply is about 590 bytes a
// user).
QByteArray detail(qint64 id) {
    const QByteArray n = QByteArray::number(id);
    return ",\"email\":\"user" + n + "@example.com\",\"mobile\":\"98" + QByteArray::number(10000000 + id) +
           "\",\"city\":\"Mumbai\",\"created_at\":\"2026-01-05T10:00:00Z\",\"updated_at\":\"2026-06-05T10:00:00Z\"," +
           "\"credit_limit\":\"100000.00\",\"balance\":\"2500.50\",\"margin_used\":\"1250.25\"," + "\"parent_id\":\"" +
           QByteArray::number(id / 100) + "\",\"exchange\":\"NSE,MCX\",\"is_demo\":false";
}

void appendUserNode(QByteArray& out, qint64 id, const char* role, bool detailed,
                    const std::function<void()>& children) {
    out += "{\"user\":{\"id\":\"" + QByteArray::number(id) + "\",\"profile_id\":\"" + QByteArray::number(id) +
           "\",\"user_name\":\"user" + QByteArray::number(id) + "\",\"name\":\"Name " + QByteArray::number(id) + "\"" +
           (detailed ? detail(id) : QByteArray()) + ",\"status\":\"active\",\"role\":\"" + role + "\"},\"role\":\"" +
           role + "\",\"pl_share_pct\":10,\"children\":[";
    if (children)
        children();
    out += "]}";
}

// The reply as the server writes it: 100 root masters with masters of 100 clients below, about
// `users` nodes.
// `underOne`: the masters below one node of the reader's own, as an administrator's tree comes.
// `bigMasterClients`: that many of the users are clients right below the first root master.
QByteArray hierarchyText(int users, bool detailed = false, bool underOne = false, int bigMasterClients = 0) {
    QByteArray text = "{\"success\":true,\"data\":{\"roots\":[";
    qint64 next = 1000000;
    const int subs = std::max(1, (users - bigMasterClients) / 100 / 101);
    const auto masters = [&] {
        for (int r = 0; r < 100; ++r) {
            if (r)
                text += ',';
            appendUserNode(text, r + 1, "MASTER", detailed, [&] {
                for (int c = 0; r == 0 && c < bigMasterClients; ++c) {
                    appendUserNode(text, next++, "CLIENT", detailed, {});
                    text += ',';
                }
                for (int m = 0; m < subs; ++m) {
                    if (m)
                        text += ',';
                    appendUserNode(text, next++, "MASTER", detailed, [&] {
                        for (int c = 0; c < 100; ++c) {
                            if (c)
                                text += ',';
                            appendUserNode(text, next++, "CLIENT", detailed, {});
                        }
                    });
                }
            });
        }
    };
    if (underOne)
        appendUserNode(text, 999999, "ADMIN", detailed, masters);
    else
        masters();
    text += "]}}";
    return text;
}

// The same reply decoded as the request layer's worker decodes it.
QJsonObject hierarchyBody(int users) {
    return ApiIsolateParser::decodeInPlace(hierarchyText(users)).toObject();
}

void BM_SearchUserReplyToDirectory(benchmark::State& state) {
    const QJsonObject body = hierarchyBody(int(state.range(0)));
    UiStallProbe probe;
    const double before = bench::residentMb();
    qsizetype rows = 0;
    for (auto _ : state) {
        probe.begin();
        std::optional<UserHierarchyTreeResult> tree;
        auto mapped =
            mapHierarchyTreeOffThread(body).then([&tree](UserHierarchyTreeResult result) { tree = std::move(result); });
        if (!UiStallProbe::pumpUntil([&] { return tree.has_value(); }, std::numeric_limits<int>::max())) {
            brakenvale::bench::failBench(state, "the tree did not arrive");
            break;
        }
        const SearchUserDirectoryModel model =
            SearchUserDirectoryModel::build(tree->roots, QStringLiteral("active"), std::nullopt, tree->counts, false);
        probe.end();
        rows = model.rows.size();
        if (rows == 0) {
            brakenvale::bench::failBench(state, "the directory built no rows");
            break;
        }
    }
    state.counters["rows"] = double(rows);
    state.counters["stall_ms"] = probe.longestMs();
    state.counters["stall_cpu_ms"] = probe.longestCpuMs();
    state.counters["rss_mb"] = bench::residentMb();
    state.counters["rss_growth_mb"] = bench::residentMb() - before;
}
BENCHMARK(BM_SearchUserReplyToDirectory)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// From the reply's last byte to the directory's rows: the body as it came (in the pieces the
// request layer takes from the socket) parsed and mapped into the tree on one worker, as the
// hierarchy repository reads it, then made into rows, the way Search User waits for its first
// rows. The time is the wall time of that chain.
void BM_SearchUserReplyBytesToDirectory(benchmark::State& state) {
    const QByteArray text = hierarchyText(int(state.range(0)), true, state.range(1) != 0,
                                          state.range(1) == 2 ? int(state.range(0)) / 2 : 0);
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < text.size(); at += 65536)
        pieces.append(text.mid(at, 65536));
    UiStallProbe probe;
    const double before = bench::residentMb();
    qsizetype rows = 0;
    // Each stage's end, from the last byte, summed over the runs.
    struct Stages {
        double mapped = 0;
        double shown = 0;
    } stages;
    for (auto _ : state) {
        probe.begin();
        // The rows are made and counted on a worker, and let go of there with the tree.
        std::optional<qsizetype> made;
        QElapsedTimer clock;
        clock.start();
        auto chain = [](QList<QByteArray> body, std::optional<qsizetype>& out, QElapsedTimer& at,
                        Stages& stages) -> QCoro::Task<> {
            // Every awaited object is a named local.
            QFuture<std::optional<UserHierarchyTreeResult>> mapping =
                QtConcurrent::run([body = std::move(body)] { return mapHierarchyTreeFromText(body); });
            auto mapped = qCoro(mapping).waitForFinished();
            co_await mapped;
            std::optional<UserHierarchyTreeResult> tree = mapping.takeResult();
            stages.mapped += double(at.nsecsElapsed()) / 1e6;
            QFuture<qsizetype> building = QtConcurrent::run([tree = std::move(tree)] {
                return tree ? qsizetype(SearchUserDirectoryModel::build(tree->roots, QStringLiteral("active"),
                                                                        std::nullopt, tree->counts, false)
                                            .rows.size())
                            : qsizetype(-1);
            });
            auto built = qCoro(building).waitForFinished();
            co_await built;
            out = building.takeResult();
            stages.shown += double(at.nsecsElapsed()) / 1e6;
        }(pieces, made, clock, stages);
        if (!UiStallProbe::pumpUntil([&] { return made.has_value(); }, std::numeric_limits<int>::max())) {
            brakenvale::bench::failBench(state, "the rows did not arrive");
            break;
        }
        probe.end();
        rows = *made;
        if (rows <= 0) {
            brakenvale::bench::failBench(state, "the tree built no rows");
            break;
        }
    }
    state.counters["rows"] = double(rows);
    state.counters["body_mb"] = double(text.size()) / 1e6;
    const double runs = double(state.iterations());
    state.counters["mapped_ms"] = stages.mapped / runs;
    state.counters["rows_ms"] = stages.shown / runs;
    state.counters["stall_ms"] = probe.longestMs();
    state.counters["stall_cpu_ms"] = probe.longestCpuMs();
    state.counters["rss_mb"] = bench::residentMb();
    state.counters["rss_growth_mb"] = bench::residentMb() - before;
}
// The second argument: the masters as the roots (0) or below one node (an administrator's tree,
// 1), there with half the users clients of one master (2).
BENCHMARK(BM_SearchUserReplyBytesToDirectory)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({100000, 2})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return brakenvale::bench::benchExitCode();
}

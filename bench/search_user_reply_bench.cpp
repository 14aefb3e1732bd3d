// Search User over a downline of N users as the UI thread pays for it: the hierarchy reply's body
// (already decoded, as the request layer's worker hands it over) mapped into the tree, then the
// directory's rows built from it. Reports the longest UI-thread stall and the resident memory.
#include "core/utils/api_isolate_parser.h"
#include "features/hierarchy/user_records.h"
#include "features/user_directory/presentation/desktop/user_search_directory.h"
#include "ui_stall_probe.h"

#include <QApplication>
#include <QJsonArray>

#include <functional>
#include <limits>

#include <benchmark/benchmark.h>

using namespace brakenvale;
using brakenvale::bench::UiStallProbe;

namespace {

void appendUserNode(QByteArray& out, qint64 id, const char* role, const std::function<void()>& children) {
    out += "{\"user\":{\"id\":\"" + QByteArray::number(id) + "\",\"profile_id\":\"" + QByteArray::number(id) +
           "\",\"user_name\":\"user" + QByteArray::number(id) + "\",\"name\":\"Name " + QByteArray::number(id) +
           "\",\"status\":\"active\",\"role\":\"" + role + "\"},\"role\":\"" + role +
           "\",\"pl_share_pct\":10,\"children\":[";
    if (children)
        children();
    out += "]}";
}

// The reply as the server writes it, decoded as the request layer's worker decodes it: 100 root
// masters with masters of 100 clients below, about `users` nodes.
QJsonObject hierarchyBody(int users) {
    QByteArray text = "{\"success\":true,\"data\":{\"roots\":[";
    qint64 next = 1000000;
    const int subs = std::max(1, users / 100 / 101);
    for (int r = 0; r < 100; ++r) {
        if (r)
            text += ',';
        appendUserNode(text, r + 1, "MASTER", [&] {
            for (int m = 0; m < subs; ++m) {
                if (m)
                    text += ',';
                appendUserNode(text, next++, "MASTER", [&] {
                    for (int c = 0; c < 100; ++c) {
                        if (c)
                            text += ',';
                        appendUserNode(text, next++, "CLIENT", {});
                    }
                });
            }
        });
    }
    text += "]}}";
    return ApiIsolateParser::decodeInPlace(text).toObject();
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
            state.SkipWithError("the tree did not arrive");
            break;
        }
        const SearchUserDirectoryModel model =
            SearchUserDirectoryModel::build(tree->roots, QStringLiteral("active"), std::nullopt, tree->counts, false);
        probe.end();
        rows = model.rows.size();
    }
    state.counters["rows"] = double(rows);
    state.counters["stall_ms"] = probe.longestMs();
    state.counters["stall_cpu_ms"] = probe.longestCpuMs();
    state.counters["rss_mb"] = bench::residentMb();
    state.counters["rss_growth_mb"] = bench::residentMb() - before;
}
BENCHMARK(BM_SearchUserReplyToDirectory)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

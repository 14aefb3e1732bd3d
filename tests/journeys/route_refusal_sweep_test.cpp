// A page a role may not use never stands drawn over a read the server refused: every route of the
// route table, reached by each role from a fresh push (a remembered page, a link), either lands on
// the market watch or shows a page whose reads the sandbox served. A drawn route whose reads the
// sandbox refused (403) fails, whether the page then says so in a toast or says nothing at all
// (an empty page over a refused read is the fault a person cannot even see).
#include "tests/journeys/contrast_sweep.h"

#include "core/router/navigator.h"

#include <iostream>

namespace brakenvale::test {
namespace {

class RouteRefusalSweepTest : public ContrastSweep, public ::testing::WithParamInterface<const char*> {
protected:
    SweepPart sweepPart() const override { return SweepPart{GetParam(), false, 1, 2}; }

    // The paths of the requests answered 403 from `from` on (all kept, when the log has since
    // dropped its oldest half).
    QStringList refusedSince(qsizetype from) {
        const QList<sandbox::SandboxRequest>& sent = sandbox().captured();
        QStringList refused;
        for (qsizetype i = from <= sent.size() ? from : 0; i < sent.size(); ++i)
            if (sent.at(i).answeredStatus == 403)
                refused << sent.at(i).method + QLatin1Char(' ') + sent.at(i).path;
        refused.removeDuplicates();
        return refused;
    }
};

TEST_P(RouteRefusalSweepTest, EveryRouteARoleMayNotReadLandsOnTheMarketWatch) {
    ASSERT_TRUE(signIn(QString::fromLatin1(GetParam())));
    settleScreen();
    QStringList faults;
    int drawn = 0;
    for (const QString& route : walkedRoutes()) {
        const qsizetype from = sandbox().captured().size();
        navigator()->pushNamedAndRemoveAll(route);
        settle();
        if (topRoute() != route)
            continue;
        settleScreen();
        closeDialogs();
        if (topRoute() != route)
            continue;
        ++drawn;
        const QStringList refused = refusedSince(from);
        if (!refused.isEmpty()) {
            const QString toast = toastText();
            faults << route + QStringLiteral(" read ") + refused.join(QStringLiteral(", ")) +
                          (toast.isEmpty() ? QStringLiteral(", the page saying nothing")
                                           : QStringLiteral(", showing \"") + toast + QLatin1Char('"'));
        }
        std::cout << "[ refusal ] " << GetParam() << " " << route.toStdString() << ": drawn, " << refused.size()
                  << " refused reads" << std::endl;
        navigator()->pushNamedAndRemoveAll(QStringLiteral("/market-watch"));
        settleScreen();
    }
    EXPECT_GT(drawn, 0);
    EXPECT_TRUE(faults.isEmpty()) << "routes drawn over reads the sandbox refused:\n  "
                                  << faults.join(QStringLiteral("\n  ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryRole, RouteRefusalSweepTest,
                         ::testing::Values("superadmin", "admin", "master", "broker", "client"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
} // namespace brakenvale::test

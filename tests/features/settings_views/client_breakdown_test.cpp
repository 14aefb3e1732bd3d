/*
 * Checks how a client-detail reply becomes a breakdown, how the name of its PDF is built, and how
 * the bloc loads and exports it. The reply tests pass a status, a JSON body and the broker and
 * client ids 5 and 9, which stand in when the body names neither. The bloc test puts a recording
 * repository and a counting export callback behind the bloc, so a load is seen in the state and in
 * the periods recorded, and an export only in the counter.
 */
#include "features/settings_views/domain/client_breakdown.h"
#include "features/settings_views/presentation/client_breakdown_bloc.h"
#include "tests/support/json_text.h"
#include "tests/support/run_task.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace brakenvale::settings_views {
namespace {

TEST(ClientBreakdownReply, ReadsSectionsTolerantly) {
    // The body mixes spellings on purpose: rows arrive under "rows", "symbols" or "items", titles
    // under "title", "name" or "exchange", and fees as numbers or as text with thousands commas.
    const Result<ClientBreakdown> read = readClientBreakdownReply(
        200,
        jsonValue(
            R"({"success":true,"data":{"client_detail":{"broker_profile_id":"77","client_name":"  Asha  ","sections":[
            {"exchange":"NSE","rows":[],"turnover":1200,"introducer_fee":12},
            {"title":"Symbols","column_header":" Symbol ","rows":[{"symbol":"A","brokrage":"2,500"}]},
            {"title":"Two","symbols":[{"label":"X","introducer_fee":1},{"label":"Y","introducer_fee":"1,234.50"}]},
            {"title":"  ","exchange":"MCX"},
            {"name":"Footed","has_footer":true,"items":[{"exchange":"MCX","brokerage_type":"LOT_WISE"},
                                                        {"exchange":"COMEX","brokerageType":"per  lot"}]},
            "junk"]}}})"),
        5, 9);
    ASSERT_TRUE(read.isOk()) << read.failure().message().toStdString();
    const ClientBreakdown& b = read.value();
    EXPECT_EQ(b.brokerId, u"77");
    EXPECT_EQ(b.clientName, u"Asha");
    // Six entries go in. The blank title does not fall back to its exchange "MCX", and the "junk"
    // string is no object, so four remain.
    ASSERT_EQ(b.sections.size(), 4) << "a blank title drops its section";
    // This section has no title key at all, unlike the blank one, so its exchange names it.
    EXPECT_EQ(b.sections[0].title, u"NSE");
    ASSERT_EQ(b.sections[0].rows.size(), 1) << "no rows: the section is its own row";
    EXPECT_EQ(b.sections[0].rows[0].label, u"NSE");
    EXPECT_EQ(b.sections[0].rows[0].turnover, u"1200");
    EXPECT_EQ(b.sections[0].rows[0].fee, 12);
    EXPECT_FALSE(b.sections[0].symbolBased);
    EXPECT_TRUE(b.sections[1].symbolBased);
    EXPECT_FALSE(b.sections[1].hasFooter) << "one symbol row has no footer";
    // The fee is read from the key spelled "brokrage", and the comma is dropped: "2,500" gives
    // 2500. Correcting the key in the body would test something else.
    EXPECT_EQ(b.sections[1].rows[0].fee, 2500);
    // Two symbol rows bring a footer although the section never asks for one; the fourth section
    // has it through has_footer.
    EXPECT_TRUE(b.sections[2].hasFooter);
    EXPECT_EQ(b.sections[2].rows[1].fee, 1234.5);
    EXPECT_TRUE(b.sections[3].hasFooter);
    // Underscores and repeated spaces both become one space and each word is capitalised:
    // "LOT_WISE" gives "Lot Wise" and "per  lot" gives "Per Lot".
    EXPECT_EQ(b.sections[3].rows[0].brokerageType, u"Lot Wise");
    EXPECT_EQ(b.sections[3].rows[1].brokerageType, u"Per Lot");
    // The total runs over the rows of all sections, 3747.5 here; the fourth section carries no
    // fees and adds nothing.
    EXPECT_DOUBLE_EQ(b.totalBrokerFees(), 12 + 2500 + 1 + 1234.5);
}

TEST(ClientBreakdownReply, StatusesAndEnvelopes) {
    struct Case {
        // No status at all is accepted when the body reports success, whereas a status of 0 counts
        // as a failed one.
        std::optional<int> status;
        const char* body;
        const char* failure; // "" for a breakdown without sections
    };
    // A status of 201 fails even with a success body. The body's own message wins over the default
    // text, and a message that is present but empty is kept, which leaves just "Exception: ".
    for (const Case& c :
         {Case{200, R"({"success":true})", ""}, Case{200, R"([1,2])", ""},
          Case{std::nullopt, R"({"success":true,"data":[]})", ""},
          Case{201, R"({"success":true,"data":{}})", "Exception: Failed to fetch broker client detail (201)."},
          Case{0, R"({})", "Exception: Failed to fetch broker client detail (0)."},
          Case{403, R"({"message":"Not yours"})", "Exception: Not yours"},
          Case{200, R"({"success":false})", "Exception: Failed to fetch broker client detail."},
          Case{200, R"({"success":false,"message":""})", "Exception: "}}) {
        const Result<ClientBreakdown> read = readClientBreakdownReply(c.status, jsonValue(c.body), 5, 9);
        // Tests the first character, so the empty text selects the branch that expects a readable
        // breakdown.
        if (*c.failure) {
            ASSERT_TRUE(read.isFailure()) << c.body;
            EXPECT_EQ(read.failure().message(), QLatin1String(c.failure)) << c.body;
        } else {
            ASSERT_TRUE(read.isOk()) << c.body;
            // None of these bodies names a broker or client, so the ids passed in are used: 5 as
            // text, and 9 inside "Client #9".
            EXPECT_EQ(read.value().brokerId, u"5");
            EXPECT_EQ(read.value().clientName, u"Client #9");
            EXPECT_TRUE(read.value().sections.isEmpty());
        }
    }
}

TEST(ClientBreakdownFileName, KeepsOnlySafeCharacters) {
    // The outer spaces are trimmed before the inner one becomes an underscore, so no doubled
    // underscore appears around the name.
    EXPECT_EQ(clientBreakdownFileName(QStringLiteral(" Asha Rao "), 17), u"Client_Breakdown_Asha_Rao_17.pdf");
    // Slashes and dots are dropped rather than replaced, so "a/../b" shrinks to "ab" and cannot
    // lead to another folder.
    const QString steered = clientBreakdownFileName(QStringLiteral("a/../b"), 17);
    EXPECT_FALSE(steered.contains(u'/'));
    EXPECT_FALSE(steered.contains(QStringLiteral("..")));
    EXPECT_EQ(steered, u"Client_Breakdown_ab_17.pdf");
}

// Records the period of each request and answers at once with a breakdown that carries only the
// broker id.
class CbtRepository final : public ClientBreakdownRepository {
public:
    QList<std::optional<qint64>> periods;
    QCoro::Task<Result<ClientBreakdown>> getClientBreakdown(qint64 brokerId, qint64,
                                                            std::optional<qint64> period) override {
        periods.append(period);
        ClientBreakdown b;
        b.brokerId = QString::number(brokerId);
        co_return b;
    }
};

TEST(ClientBreakdownBlocTest, LoadsForThePeriodGivenAndExportsWithoutChangingState) {
    auto repository = std::make_shared<CbtRepository>();
    int exports = 0;
    // The co_return is what makes this lambda a coroutine, as its task type requires. The counter
    // is captured by reference and is declared before the bloc, so it outlives it.
    ClientBreakdownBloc bloc(repository, [&exports](ClientBreakdown) -> QCoro::Task<> {
        ++exports;
        co_return;
    });
    bloc.add(LoadClientBreakdownEvent{5, 9, std::nullopt});
    ASSERT_TRUE(test::waitUntil([&] { return bloc.state().status == LoadStatus::loaded; }));
    // The expected list holds one empty optional: one request was made, and it carried no period.
    EXPECT_EQ(repository->periods, QList<std::optional<qint64>>{std::nullopt}) << "no period chosen: none sent";
    // Copied before the export so that the whole state can be compared afterwards, not just its
    // status.
    const ClientBreakdownState loaded = bloc.state();
    bloc.add(ExportClientBreakdownPdfEvent{loaded.breakdown});
    ASSERT_TRUE(test::waitUntil([&] { return exports == 1; }));
    EXPECT_EQ(bloc.state(), loaded);
}

} // namespace
} // namespace brakenvale::settings_views

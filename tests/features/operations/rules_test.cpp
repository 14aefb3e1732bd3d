#include "features/operations/data/rules_remote_data_source.h"
#include "features/operations/presentation/rules_bloc.h"
#include "sandbox/operations_routes.h"
#include "tests/features/operations/operations_source_test.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale::operations {
namespace {

using test::runTask;

const QString kRulesPath = QStringLiteral("/api/v1/admin/rules-and-regulations");

TEST(RuleReader, LanguagesContentFallbackAndSequence) {
    struct Case {
        const char* json;
        RuleEntity expected;
    };
    const Case cases[] = {
        {R"({"id": 4, "title": "T", "rule": "from rule", "language": " en ", "sequence": "3"})",
         {"4", "T", "from rule", "ENGLISH", 3}},
        {R"({"id": "a", "title": "T", "content": "", "rule": "ignored", "language_code": "hi"})",
         {"a", "T", "", "HINDI", 1}},
        {R"({"title": "T", "content": null, "rule": "r", "language": "Gu", "sequence": 2})",
         {"", "T", "r", "GUJARATI", 2}},
        {R"({"language": "tamil", "sequence": "x"})", {"", "", "", "TAMIL", 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ruleFromJson(QJsonDocument::fromJson(c.json).object()), c.expected) << c.json;
    EXPECT_EQ((RuleEntity{"1", "Title", " ", "ENGLISH", 1}).rule(), u"Title");
}

QJsonObject ruleRecord(int id, int sequence, bool active = true) {
    return QJsonObject{{"id", id},
                       {"title", QStringLiteral("R%1").arg(id)},
                       {"content", "c"},
                       {"language", "ENGLISH"},
                       {"sequence", sequence},
                       {"is_active", active}};
}

using RulesDataTest = OperationsSourceTest<RulesRemoteDataSourceImpl>;

TEST_F(RulesDataTest, PagesEndByTheFlagOrAFullPageAndInactiveRulesAreSkipped) {
    int requests = 0;
    std::function<QJsonValue(int)> page;
    server().addRoute(QStringLiteral("GET"), kRulesPath, [&](const sandbox::SandboxRequest& r) {
        ++requests;
        return sandbox::SandboxReply::ok(page(r.query.queryItemValue(QStringLiteral("pageNumber")).toInt()));
    });
    const auto full = [](int from, int count) {
        QJsonArray out;
        for (int i = 0; i < count; ++i)
            out.append(ruleRecord(from + i, 200 - from - i));
        return out;
    };
    struct Case {
        const char* name;
        std::function<QJsonValue(int)> page;
        int requests;
        qsizetype rules;
    };
    const Case cases[] = {
        {"100 without a flag ask once more",
         [&](int p) {
             return QJsonObject{{"records", p == 1 ? full(1, 100) : full(101, 1)}};
         },
         2, 101},
        {"the flag false ends it at 100",
         [&](int) {
             return QJsonObject{{"records", full(1, 100)}, {"hasNextPage", false}};
         },
         1, 100},
        {"a list as data is the only page", [&](int) { return QJsonValue(full(1, 100)); }, 1, 100},
        {"an endless flag stops at a repeated page",
         [&](int) {
             return QJsonObject{{"records", full(1, 3)}, {"hasNextPage", true}};
         },
         2, 3},
        {"inactive ones are skipped",
         [&](int) {
             return QJsonObject{{"records", QJsonArray{ruleRecord(1, 5), ruleRecord(2, 1, false), ruleRecord(3, 2)}}};
         },
         1, 2},
    };
    for (const Case& c : cases) {
        requests = 0;
        page = c.page;
        const auto read = runTask(source->getRules(QStringLiteral("ENGLISH")));
        ASSERT_TRUE(read && read->isOk()) << c.name;
        EXPECT_EQ(requests, c.requests) << c.name;
        ASSERT_EQ(read->value().size(), c.rules) << c.name;
        EXPECT_LE(read->value().first().sequence, read->value().last().sequence) << "lowest number first";
    }
    // A server that never ends is read 200 pages, and the list cut short says so.
    requests = 0;
    page = [&](int p) { return QJsonObject{{"records", full(p * 10, 1)}, {"hasNextPage", true}}; };
    const auto endless = runTask(source->getRules(QStringLiteral("ENGLISH")));
    ASSERT_TRUE(endless && endless->isFailure());
    EXPECT_EQ(requests, 200);
    EXPECT_EQ(endless->failure().message(), u"The list holds more than 200 rules; only those could be read.");
    page = [](int) { return QJsonValue(QStringLiteral("text")); };
    const auto missing = runTask(source->getRules(QStringLiteral("ENGLISH")));
    ASSERT_TRUE(missing && missing->isFailure());
    EXPECT_EQ(missing->failure().message(), u"Rules response is missing payload.");
}

// Loaded with the rules alone: no write saving and no write's outcome.
bool plainlyLoaded(const RulesState& state) {
    return state == RulesState{.status = LoadStatus::loaded, .rules = state.rules};
}

TEST_F(RulesDataTest, TheHolderRemovesWithAnInactiveFlagAndEndsEverySaveLoaded) {
    RulesBloc bloc(source);
    QList<RulesState> states;
    QObject::connect(&bloc, &RulesBloc::stateChanged, &bloc, [&] { states.append(bloc.state()); });
    bloc.add(CreateRule{QStringLiteral("ENGLISH"), QStringLiteral("No shorting"), QStringLiteral("Body"), 1});
    ASSERT_TRUE(test::waitUntil([&] { return plainlyLoaded(bloc.state()); }));
    const RulesState& success = states.at(states.size() - 2);
    EXPECT_EQ(success.status, LoadStatus::loaded);
    EXPECT_FALSE(success.saving);
    EXPECT_EQ(success.savedMessage, u"Rule created.");
    EXPECT_EQ(success.saveFailureMessage, std::nullopt);
    ASSERT_EQ(bloc.state().rules.size(), 1);
    const QString id = bloc.state().rules.at(0).id;

    states.clear();
    bloc.add(DeactivateRule{id, QStringLiteral("ENGLISH")});
    ASSERT_TRUE(test::waitUntil([&] { return states.size() >= 3; }));
    EXPECT_EQ(server().captured(kRulesPath + u'/' + id).last().json(), (QJsonObject{{"is_active", false}}));
    ASSERT_TRUE(plainlyLoaded(bloc.state()));
    EXPECT_TRUE(bloc.state().rules.isEmpty());

    states.clear();
    server().script(QStringLiteral("POST"), kRulesPath, sandbox::SandboxReply::json(QJsonObject{}, 422), 1);
    bloc.add(CreateRule{QStringLiteral("ENGLISH"), QStringLiteral("X"), QStringLiteral("Y"), 1});
    ASSERT_TRUE(test::waitUntil([&] { return states.size() >= 3; }));
    EXPECT_EQ(states.at(1).status, LoadStatus::loaded);
    EXPECT_FALSE(states.at(1).saving);
    EXPECT_EQ(states.at(1).savedMessage, std::nullopt);
    EXPECT_EQ(states.at(1).saveFailureMessage, u"Failed to save rule (422).");
    EXPECT_TRUE(plainlyLoaded(states.at(2)));
}

} // namespace
} // namespace brakenvale::operations

// Requests that act, over a network that loses their answers: each is carried out once, the
// transport never sends it again, and the caller gets what the server did.
#include "core/network/acting_form.h"
#include "core/network/api.h"
#include "core/state/bloc.h"
#include "sandbox/access_policy.h"
#include "sandbox/idempotency_cache.h"
#include "sandbox/multipart_form.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/trading_engine.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/reply_dropping_proxy.h"
#include "tests/support/run_task.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace brakenvale::test {
namespace {

class ActingRequestTest : public RequestLayerFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        engine = sandbox::TradingEngine::of(server());
        engine->setPriceSource([](const QString&) {
            return std::optional<sandbox::EngineQuote>(sandbox::EngineQuote{1000, 1001});
        });
        proxy = std::make_unique<ReplyDroppingProxy>(server().port());
        ASSERT_TRUE(proxy->start());
        // Every request, the look-up of a lost answer included, goes through the proxy.
        environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy->baseUrl().toString()));
        build();
        signIn(QStringLiteral("client"));
    }
    void TearDown() override {
        endRequestsInFlight();
        RequestLayerFixture::TearDown();
        proxy.reset();
    }
    QString at(const QString& path) const { return proxy->baseUrl().toString() + path; }
    ApiResponse run(QCoro::Task<ApiResponse> task) { return runTask(std::move(task)).value_or(ApiResponse{}); }
    // A press in `ticket`, the form the fixture's orders are placed from.
    ApiResponse placeMarket() {
        const ActingForm::Scope pressed(*ticket);
        return run(
            api().postApi(at(QStringLiteral("/api/v1/orders/")),
                          ApiBody(QJsonValue(QJsonObject{
                              {"symbol", "GOLD"}, {"side", "BUY"}, {"order_type", "MARKET"}, {"quantity", "100"}}))));
    }
    ApiResponse placeLimit() {
        return run(api().postApi(at(QStringLiteral("/api/v1/orders/")),
                                 ApiBody(QJsonValue(QJsonObject{{"symbol", "GOLD"},
                                                                {"side", "BUY"},
                                                                {"order_type", "LIMIT"},
                                                                {"price", "900"},
                                                                {"quantity", "200"}}))));
    }
    static QString message(const ApiResponse& response) {
        const QJsonObject body = response.data.toObject();
        return body.value("message").toString() + body.value("error").toString();
    }

    // One send of every keyed acting route the server serves (its test controls and the one that
    // ends the caller's own session aside): a JSON body, and for POST and PUT a form too.
    struct Send {
        QString method;
        QString pattern;
        QString path;
        bool isForm = false;
        std::function<QCoro::Task<ApiResponse>()> act;
    };
    QList<Send> everyActingSend(const ApiFormData& form) {
        QList<Send> sends;
        for (const sandbox::SandboxRouteKey& route : server().routeTable()) {
            const sandbox::AccessRule* rule = sandbox::accessRuleFor(route.method, route.pattern);
            if (!rule || !sandbox::isKeyedActingRule(*rule) || route.pattern.startsWith(u"/api/v1/test/") ||
                route.pattern == u"/api/v1/auth/logout-session")
                continue;
            const QString path = sandboxSamplePath(route.pattern);
            const QString url = at(path);
            const auto add = [&](bool isForm, std::function<QCoro::Task<ApiResponse>()> act) {
                sends.append(Send{route.method, route.pattern, path, isForm, std::move(act)});
            };
            const QJsonValue empty(QJsonObject{});
            if (route.method == u"POST") {
                add(false, [this, url, empty] { return api().postApi(url, ApiBody(empty)); });
                add(true, [this, url, &form] { return api().postMultipartApi(url, form); });
            } else if (route.method == u"PUT") {
                add(false, [this, url, empty] { return api().putApi(url, ApiBody(empty)); });
                add(true, [this, url, &form] { return api().putMultipartApi(url, form); });
            } else if (route.method == u"PATCH") {
                add(false, [this, url, empty] { return api().updateSpecificApi(url, ApiBody(empty)); });
            } else if (route.method == u"DELETE") {
                add(false, [this, url] { return api().deleteApi(url); });
            }
            EXPECT_TRUE(!sends.isEmpty() && sends.last().pattern == route.pattern) << route.method.toStdString();
        }
        return sends;
    }

    sandbox::TradingEngine* engine = nullptr;
    std::unique_ptr<ReplyDroppingProxy> proxy;
    std::unique_ptr<ActingForm> ticket = std::make_unique<ActingForm>();
};

TEST_F(ActingRequestTest, ALostAnswerIsAskedForNotSentAgainAndTheRequestIsCarriedOutOnce) {
    struct Case {
        const char* name;
        QString method;
        QString path;
        std::function<ApiResponse()> act;     // the request whose answer is lost
        std::function<void()> carriedOutOnce; // what the server holds afterwards
    };
    qint64 resting = 0;
    qint64 placedQuantity = 0;
    qint64 positionId = 0;
    qint64 periodId = 0;
    const Case cases[] = {
        {"place an order", "POST", "/api/v1/orders", [&] { return placeMarket(); },
         [&] { EXPECT_EQ(engine->orders().size(), 1); }},
        {"modify an order", "PATCH", "/api/v1/orders/",
         [&] {
             const ApiResponse placed = placeLimit();
             resting = placed.data.toObject().value("data").toObject().value("id").toInteger();
             placedQuantity = engine->order(resting)->quantity;
             return run(api().updateSpecificApi(at(QStringLiteral("/api/v1/orders/%1").arg(resting)),
                                                ApiBody(QJsonValue(QJsonObject{{"quantity", "300"}}))));
         },
         [&] { EXPECT_EQ(engine->order(resting)->quantity, placedQuantity / 2 * 3); }},
        {"cancel an order", "DELETE", "/api/v1/orders/",
         [&] { return run(api().deleteApi(at(QStringLiteral("/api/v1/orders/%1").arg(resting)))); },
         [&] { EXPECT_TRUE(engine->pendingOrders().isEmpty()); }},
        {"square off", "POST", "/api/v1/positions/close",
         [&] {
             positionId = engine->positions().value(0).id;
             return run(api().postApi(at(QStringLiteral("/api/v1/positions/close")),
                                      ApiBody(QJsonValue(QJsonObject{{"position_ids", QJsonArray{positionId}}}))));
         },
         [&] { EXPECT_EQ(engine->positions().value(0).netQuantity, 0); }},
        {"run a settlement", "POST", "/api/v1/admin/settlement/run-async",
         [&] {
             signIn(QStringLiteral("admin"));
             const ApiResponse current =
                 run(api().getApi(at(QStringLiteral("/api/v1/admin/settlement/period/current"))));
             periodId = current.data.toObject().value("data").toObject().value("settlement_period_id").toInteger();
             return run(api().postApi(at(QStringLiteral("/api/v1/admin/settlement/run-async")),
                                      ApiBody(QJsonValue(QJsonObject{{"settlement_period_id", periodId},
                                                                     {"exchange_ids", QJsonArray{1}}}))));
         },
         [&] {
             const ApiResponse again =
                 run(api().postApi(at(QStringLiteral("/api/v1/admin/settlement/run-async")),
                                   ApiBody(QJsonValue(QJsonObject{{"settlement_period_id", periodId},
                                                                  {"exchange_ids", QJsonArray{1}}}))));
             EXPECT_EQ(again.status(), 409); // a second press is a second request, refused as queued
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        proxy->clearRequests();
        proxy->dropAnswers(c.method, c.path);
        const ApiResponse answer = c.act();
        // The server's own answer, kept under the request's key: a second booking would have
        // answered otherwise (a second order, "already cancelled", "already queued").
        EXPECT_EQ(answer.status(), 200) << message(answer).toStdString();
        EXPECT_EQ(answer.data.toObject().value("success"), QJsonValue(true)) << message(answer).toStdString();
        EXPECT_EQ(proxy->requestsTo(c.method, c.path), 1) << proxy->requests().join(", ").toStdString();
        EXPECT_EQ(proxy->requestsTo("GET", "/api/v1/requests/"), 1);
        c.carriedOutOnce();
    }
}

// A form that acts (an import, an upload) is keyed, goes to the server once whatever becomes of
// its connection, and its lost answer is asked for as any other request that acts.
TEST_F(ActingRequestTest, AFormThatActsIsKeyedSentOnceAndItsLostAnswerIsAskedFor) {
    const QString path = QStringLiteral("/api/v1/test/form-once");
    auto carriedOut = std::make_shared<int>(0);
    const auto handler = [carriedOut](const sandbox::SandboxRequest& request) {
        ++*carriedOut;
        const sandbox::MultipartForm form = sandbox::multipartParts(request);
        return sandbox::SandboxReply::ok(
            QJsonObject{{"round", *carriedOut},
                        {"note", QString::fromUtf8(form.value(QStringLiteral("note")).content)},
                        {"file", QString::fromUtf8(form.value(QStringLiteral("file")).content)},
                        {"name", form.value(QStringLiteral("file")).fileName}});
    };
    for (const QString& method : {QStringLiteral("POST"), QStringLiteral("PUT")})
        server().addRoute(method, path, sandbox::idempotent(server(), handler));
    ApiFormData form;
    form.fields = {{QStringLiteral("note"), QStringLiteral("one row")}};
    form.files = {{QStringLiteral("file"), QStringLiteral("say \"hi\".csv"), QByteArray("a,b\r\n1,2\r\n"),
                   QStringLiteral("text/csv")}};
    for (const QString& method : {QStringLiteral("POST"), QStringLiteral("PUT")}) {
        SCOPED_TRACE(method.toStdString());
        *carriedOut = 0;
        proxy->clearRequests();
        server().clearCaptured();
        proxy->dropAnswers(method, path);
        const ApiResponse answer = method == u"POST" ? run(api().postMultipartApi(at(path), form))
                                                     : run(api().putMultipartApi(at(path), form));
        EXPECT_EQ(*carriedOut, 1);
        EXPECT_EQ(proxy->requestsTo(method, path), 1) << proxy->requests().join(", ").toStdString();
        EXPECT_EQ(proxy->requestsTo("GET", "/api/v1/requests/"), 1);
        // The server's own answer, kept under the form's key, with the form as it was sent.
        ASSERT_EQ(answer.status(), 200) << message(answer).toStdString();
        const QJsonObject data = answer.data.toObject().value("data").toObject();
        EXPECT_EQ(data.value("round").toInt(), 1);
        EXPECT_EQ(data.value("note").toString(), u"one row");
        EXPECT_EQ(data.value("file").toString(), u"a,b\r\n1,2\r\n");
        EXPECT_EQ(data.value("name").toString(), u"say %22hi%22.csv");
        const QList<sandbox::SandboxRequest> sent = server().captured(path);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_FALSE(sent[0].header("idempotency-key").isEmpty());
    }

    // A one-row trade import whose connection closes after the request books its one trade once.
    signIn(QStringLiteral("admin"));
    const int client = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
    ApiFormData import;
    import.fields = {{ QStringLiteral("profile_id"), QString::number(client) }};
    import.files = {
        { QStringLiteral("file"),
          QStringLiteral("trades.csv"),
          QByteArray("symbol,side,quantity\nGOLD,BUY,100\n"),
          QStringLiteral("text/csv") }};
    proxy->clearRequests();
    proxy->dropAnswers("POST", "/api/v1/admin/trades/import");
    run(api().postMultipartApi(at(QStringLiteral("/api/v1/admin/trades/import")), import));
    EXPECT_EQ(proxy->requestsTo("POST", "/api/v1/admin/trades/import"), 1);
    EXPECT_EQ(proxy->requestsTo("GET", "/api/v1/requests/"), 1);
    EXPECT_EQ(engine->orders(client).size(), 1);
}

TEST_F(ActingRequestTest, OneKeyPerCallAndTheServerAnswersARepeatedKeyWithTheFirstResult) {
    const ApiResponse first = placeMarket();
    ASSERT_EQ(first.status(), 200);
    ASSERT_EQ(placeMarket().status(), 200);
    const QList<sandbox::SandboxRequest> sent = server().captured(QStringLiteral("/api/v1/orders/"));
    ASSERT_EQ(sent.size(), 2);
    const QString key = sent[0].header("idempotency-key");
    EXPECT_FALSE(key.isEmpty());
    EXPECT_NE(key, sent[1].header("idempotency-key")); // two presses, two orders
    EXPECT_EQ(engine->orders().size(), 2);

    const QJsonObject order{{"symbol", "GOLD"}, {"side", "BUY"}, {"order_type", "MARKET"}, {"quantity", "100"}};
    const ApiResponse repeated = run(api().postApi(at(QStringLiteral("/api/v1/orders/")), ApiBody(QJsonValue(order)),
                                                   ApiHeaders{{QStringLiteral("Idempotency-Key"), key}}));
    EXPECT_EQ(repeated.status(), 200);
    EXPECT_EQ(repeated.data, first.data);
    EXPECT_TRUE(repeated.replayed) << "a replayed answer is told as a new one";
    EXPECT_FALSE(first.replayed);
    EXPECT_EQ(engine->orders().size(), 2); // nothing booked again

    // The key is bound to its request: another body, or another route, under it acts nowhere, and
    // the caller is not told that nothing was done (what the key first brought is not known).
    const ApiResponse otherBody =
        run(api().postApi(at(QStringLiteral("/api/v1/orders/")), ApiBody(QJsonValue(QJsonObject{{"symbol", "GOLD"}})),
                          ApiHeaders{{QStringLiteral("Idempotency-Key"), key}}));
    EXPECT_EQ(ApiType::networkFailureMessageFromResponse(otherBody), ApiType::kOutcomeUnknownMessage);
    EXPECT_EQ(otherBody.status(), 0);
    const ApiResponse otherRoute = run(api().postApi(at(QStringLiteral("/api/v1/orders/cancel/bulk")),
                                                     ApiBody(QJsonValue(QJsonObject{{"order_ids", QJsonArray{1}}})),
                                                     ApiHeaders{{QStringLiteral("Idempotency-Key"), key}}));
    EXPECT_EQ(ApiType::networkFailureMessageFromResponse(otherRoute), ApiType::kOutcomeUnknownMessage);
    EXPECT_EQ(engine->orders().size(), 2);
    EXPECT_EQ(engine->pendingOrders().size(), 0);
}

// A form whose connection closes before its answer: the transport may send it again, and the
// server answers the second arrival with what the first did. A one-row trade file books one order.
TEST_F(ActingRequestTest, AFormWhoseAnswerIsLostActsOnce) {
    signIn(QStringLiteral("admin"));
    ApiFormData form;
    form.fields.append({QStringLiteral("profile_id"), QStringLiteral("5")});
    form.fields.append({QStringLiteral("dry_run"), QStringLiteral("false")});
    form.files.append(ApiFormFile{QStringLiteral("file"), QStringLiteral("trades.csv"),
                                  "symbol,side,quantity\nGOLD,BUY,100\n", QStringLiteral("text/csv")});
    const QString path = QStringLiteral("/api/v1/admin/trades/import");
    proxy->dropAnswers(QStringLiteral("POST"), path);
    const ApiResponse told = run(api().postMultipartApi(at(path), form));
    EXPECT_EQ(told.status(), 200) << message(told).toStdString();
    EXPECT_EQ(told.data.toObject().value("success"), QJsonValue(true)) << message(told).toStdString();
    EXPECT_EQ(engine->orders().size(), 1);
    const QList<sandbox::SandboxRequest> arrived = server().captured(path);
    ASSERT_FALSE(arrived.isEmpty());
    EXPECT_FALSE(arrived.first().header(QStringLiteral("idempotency-key")).isEmpty());
}

// Every acting route of the server's table, its answer lost on the way back, cut after its head
// and half its body, or held back past the client's time-out (as JSON, and as a form where one
// may be sent): the caller is told what the server did, as the server kept
// it, never "nothing was done" for a request that arrived, and the request is carried out once.
TEST_F(ActingRequestTest, TheLostAnswerOfEveryActingRouteIsToldAsTheServerDidIt) {
    ApiFormData form;
    form.fields.append({QStringLiteral("note"), QStringLiteral("sample")});
    form.files.append(ApiFormFile{QStringLiteral("file"), QStringLiteral("sample.csv"), "symbol,quantity\nGOLD,1\n",
                                  QStringLiteral("text/csv")});
    const QList<Send> sends = everyActingSend(form);
    ASSERT_FALSE(sends.isEmpty());

    // What the caller was told of one send, against what reached the server and what it answered.
    const auto check = [this](const Send& send, const ApiResponse& told) {
        QList<sandbox::SandboxRequest> arrived;
        for (const sandbox::SandboxRequest& request : server().captured(send.path))
            if (request.method == send.method && request.path == send.path)
                arrived.append(request);
        ASSERT_FALSE(arrived.isEmpty());
        const QString key = arrived.first().header(QStringLiteral("idempotency-key"));
        EXPECT_FALSE(key.isEmpty());
        // The transport sends a form again on a fresh connection (it can rewind it): the second
        // arrival brings the first's key and is answered what the first did. Anything else is
        // never sent again, and the lost answer is looked up, once.
        for (const sandbox::SandboxRequest& request : arrived)
            EXPECT_EQ(request.header(QStringLiteral("idempotency-key")), key);
        for (qsizetype again = 1; again < arrived.size(); ++again)
            EXPECT_EQ(arrived.at(again).answeredBody, arrived.first().answeredBody);
        if (!send.isForm) {
            EXPECT_EQ(arrived.size(), 1);
            EXPECT_EQ(proxy->requestsTo(QStringLiteral("GET"), QUrl(layer().api().requestOutcome(key)).path()), 1);
        }
        EXPECT_EQ(told.status(), arrived.first().answeredStatus) << message(told).toStdString();
        EXPECT_EQ(told.data, QJsonValue(QJsonDocument::fromJson(arrived.first().answeredBody).object()));
    };
    const auto trace = [](const Send& send, const char* failing) {
        return QString(send.method + u' ' + send.pattern + (send.isForm ? u" form " : u" json ") +
                       QLatin1String(failing))
            .toStdString();
    };

    signIn(QStringLiteral("superadmin"));
    struct Failing {
        const char* name;
        void (ReplyDroppingProxy::*apply)(const QString&, const QString&, int);
    };
    for (const Failing& failing :
         {Failing{"lost", &ReplyDroppingProxy::dropAnswers}, Failing{"cut", &ReplyDroppingProxy::cutAnswers}}) {
        for (const Send& send : sends) {
            SCOPED_TRACE(trace(send, failing.name));
            server().clearCaptured();
            proxy->clearRequests();
            (proxy.get()->*failing.apply)(send.method, send.path, 1);
            check(send, run(send.act()));
        }
    }

    // Held answers cost a time-out each, so they are waited for together, six at a time (the
    // transport's connections to one server; a seventh would wait unsent), with a short wait for
    // an answer that never comes. Sends whose paths overlap go in different rounds, so the proxy
    // holds each one's own answer.
    config.transferTimeout = std::chrono::milliseconds(500);
    build();
    signIn(QStringLiteral("superadmin"));
    QList<Send> held = sends;
    constexpr qsizetype kConnections = 6;
    while (!held.isEmpty()) {
        QList<Send> round;
        for (qsizetype i = 0; i < held.size() && round.size() < kConnections;) {
            const bool overlaps = std::any_of(round.cbegin(), round.cend(), [&](const Send& other) {
                return other.path.startsWith(held[i].path) || held[i].path.startsWith(other.path);
            });
            if (overlaps) {
                ++i;
                continue;
            }
            round.append(held.takeAt(i));
        }
        server().clearCaptured();
        proxy->clearRequests();
        std::vector<QCoro::Task<ApiResponse>> waiting;
        for (const Send& send : round) {
            proxy->holdAnswers(send.method, send.path, 1);
            waiting.push_back(send.act());
        }
        const std::optional<QList<ApiResponse>> told =
            runTask([](std::vector<QCoro::Task<ApiResponse>> tasks) -> QCoro::Task<QList<ApiResponse>> {
                QList<ApiResponse> answers;
                for (QCoro::Task<ApiResponse>& task : tasks)
                    answers.append(co_await task);
                co_return answers;
            }(std::move(waiting)));
        ASSERT_TRUE(told.has_value());
        for (qsizetype i = 0; i < round.size(); ++i) {
            SCOPED_TRACE(trace(round[i], "held past the time-out"));
            check(round[i], told->at(i));
        }
    }
}

// Every acting route of the server's table, its answer and the look-up of its outcome both lost:
// the caller is told that it is not known, the same request pressed again in the same form goes
// under the same key (the server answers it what the first did, or carries it out if the first
// never arrived), and once an answer has settled it the next one is a new request with a new key.
TEST_F(ActingRequestTest, ARequestWhoseOutcomeIsNotKnownGoesAgainUnderItsKeyUntilAnAnswerSettlesIt) {
    ApiFormData form;
    form.fields.append({QStringLiteral("note"), QStringLiteral("sample")});
    form.files.append(ApiFormFile{QStringLiteral("file"), QStringLiteral("sample.csv"), "symbol,quantity\nGOLD,1\n",
                                  QStringLiteral("text/csv")});
    const QList<Send> sends = everyActingSend(form);
    ASSERT_FALSE(sends.isEmpty());
    signIn(QStringLiteral("superadmin"));
    for (const Send& send : sends) {
        SCOPED_TRACE(QString(send.method + u' ' + send.pattern + (send.isForm ? u" form" : u" json")).toStdString());
        const auto keysSent = [&] {
            QStringList keys;
            for (const sandbox::SandboxRequest& request : server().captured(send.path))
                if (request.method == send.method && request.path == send.path)
                    keys.append(request.header(QStringLiteral("idempotency-key")));
            return keys;
        };
        server().clearCaptured();
        proxy->dropAnswers(send.method, send.path, 1);
        proxy->dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
        const auto press = [&] {
            const ActingForm::Scope pressed(*ticket);
            return run(send.act());
        };
        const ApiResponse unknown = press();
        EXPECT_EQ(unknown.status(), 0);
        EXPECT_EQ(ApiType::networkFailureMessageFromResponse(unknown), ApiType::kOutcomeUnknownMessage);
        const QStringList first = keysSent();
        ASSERT_FALSE(first.isEmpty());
        ASSERT_FALSE(first.first().isEmpty());

        const ApiResponse asked = press();
        EXPECT_NE(asked.status(), 0) << message(asked).toStdString();
        // The first arrived: the second brings the same bytes (a form its same boundary) and is
        // answered what the first did.
        EXPECT_TRUE(asked.replayed) << message(asked).toStdString();
        const QStringList again = keysSent().mid(first.size());
        ASSERT_FALSE(again.isEmpty());
        for (const QString& key : again)
            EXPECT_EQ(key, first.first());

        press();
        const QStringList next = keysSent().mid(first.size() + again.size());
        ASSERT_FALSE(next.isEmpty());
        EXPECT_NE(next.first(), first.first());
    }
}

TEST_F(ActingRequestTest, ARequestLostOnItsWayOrAnUnanswerableLookUpSaysWhatIsKnown) {
    // Lost before the server: the look-up finds nothing, the key is given up, nothing is booked.
    proxy->loseRequests("POST", "/api/v1/orders", 1);
    const ApiResponse lost = placeMarket();
    EXPECT_EQ(lost.status(), 0);
    EXPECT_EQ(ApiType::networkFailureMessageFromResponse(lost), ApiType::kNothingDoneMessage);
    EXPECT_TRUE(engine->orders().isEmpty());
    EXPECT_EQ(proxy->requestsTo("POST", "/api/v1/orders"), 1);

    // The answer and the look-up both lost: the caller is told it is not known.
    proxy->clearRequests();
    proxy->dropAnswers("POST", "/api/v1/orders", 1);
    proxy->dropAnswers("GET", "/api/v1/requests/", 1);
    const ApiResponse unknown = placeMarket();
    EXPECT_EQ(unknown.status(), 0);
    EXPECT_EQ(ApiType::networkFailureMessageFromResponse(unknown), ApiType::kOutcomeUnknownMessage);
    EXPECT_EQ(engine->orders().size(), 1);
    EXPECT_EQ(proxy->requestsTo("POST", "/api/v1/orders"), 1);

    // Pressed again in the same form while it is not known: the server answers what the first
    // did, told as that earlier order, and books nothing more; a press after that answer is a new
    // order.
    const ApiResponse again = placeMarket();
    EXPECT_EQ(again.status(), 200) << message(again).toStdString();
    EXPECT_TRUE(again.replayed);
    EXPECT_EQ(engine->orders().size(), 1);
    const ApiResponse next = placeMarket();
    EXPECT_EQ(next.status(), 200);
    EXPECT_FALSE(next.replayed);
    EXPECT_EQ(engine->orders().size(), 2);
}

// A state holder whose presses run one after another: a press made while another runs waits its
// turn, and is sent when that one has finished.
struct PlaceOrder {
    bool holdOpen = false; // runs until the test lets it go, sending nothing
};
struct PressesState {
    int handled = 0;
    bool operator==(const PressesState&) const = default;
};
class OrderPressesBloc : public Bloc<PressesState, PlaceOrder> {
public:
    OrderPressesBloc(std::function<QCoro::Task<ApiResponse>()> place, const bool& released) : Bloc(PressesState{}) {
        on<PlaceOrder>(
            [this, place = std::move(place), &released](PlaceOrder event, Emitter<PressesState> emit) -> QCoro::Task<> {
                if (event.holdOpen) {
                    while (!released)
                        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
                } else {
                    auto placing = place();
                    ApiResponse answer = co_await placing;
                    if (!emit.isActive())
                        co_return;
                    answers.push_back(std::move(answer));
                }
                emit.update([](PressesState s) {
                    ++s.handled;
                    return s;
                });
            },
            EventRule::sequential);
    }
    std::vector<ApiResponse> answers;
};

TEST_F(ActingRequestTest, APressQueuedBehindARunningOneIsSentAsAPressOfItsOwnForm) {
    bool released = false;
    OrderPressesBloc bloc(
        [this] {
            return api().postApi(
                at(QStringLiteral("/api/v1/orders/")),
                ApiBody(QJsonValue(
                    QJsonObject{{"symbol", "GOLD"}, {"side", "BUY"}, {"order_type", "MARKET"}, {"quantity", "100"}})));
        },
        released);
    const auto keysSent = [&] {
        QStringList keys;
        for (const sandbox::SandboxRequest& request : server().captured())
            if (request.method == u"POST" && request.path.startsWith(u"/api/v1/orders"))
                keys.append(request.header(QStringLiteral("idempotency-key")));
        return keys;
    };
    // A press in `form` while a press from no form runs: it starts once that one has finished,
    // when no press is being handled any more.
    const auto pressQueuedIn = [&](const ActingForm& form) {
        released = false;
        const int before = bloc.state().handled;
        bloc.add(PlaceOrder{true});
        {
            const ActingForm::Scope pressed(form);
            bloc.add(PlaceOrder{});
        }
        released = true;
        EXPECT_TRUE(test::waitUntil([&] { return bloc.state().handled == before + 2; }));
        return bloc.answers.empty() ? ApiResponse{} : bloc.answers.back();
    };
    server().clearCaptured();

    proxy->dropAnswers("POST", "/api/v1/orders", 1);
    proxy->dropAnswers("GET", "/api/v1/requests/", 1);
    const ApiResponse lost = pressQueuedIn(*ticket);
    EXPECT_EQ(ApiType::networkFailureMessageFromResponse(lost), ApiType::kOutcomeUnknownMessage);
    ASSERT_EQ(engine->orders().size(), 1);
    EXPECT_TRUE(ticket->hasUnsettled());
    const QStringList first = keysSent();
    ASSERT_EQ(first.size(), 1);

    // The same order pressed in another ticket meanwhile is a new order under a new key.
    const ActingForm other;
    const ApiResponse fresh = pressQueuedIn(other);
    EXPECT_EQ(fresh.status(), 200) << message(fresh).toStdString();
    EXPECT_FALSE(fresh.replayed);
    EXPECT_EQ(engine->orders().size(), 2);
    ASSERT_EQ(keysSent().size(), 2);
    EXPECT_NE(keysSent().at(1), first.first());

    // Pressed again in the first ticket: asked again under its key, told as the first order.
    const ApiResponse again = pressQueuedIn(*ticket);
    EXPECT_EQ(again.status(), 200) << message(again).toStdString();
    EXPECT_TRUE(again.replayed);
    EXPECT_EQ(engine->orders().size(), 2);
    ASSERT_EQ(keysSent().size(), 3);
    EXPECT_EQ(keysSent().at(2), first.first());
}

// A form is sent with a boundary made from its content: the same form, the same bytes; another
// form, another boundary.
TEST(MultipartBoundaryTest, TheSameFormIsSentUnderTheSameBoundary) {
    ApiFormData form;
    form.fields.append({QStringLiteral("exchange"), QStringLiteral("MCX")});
    form.files.append(ApiFormFile{QStringLiteral("file"), QStringLiteral("symbols.xlsx"), "PK\x03\x04",
                                  QStringLiteral("application/octet-stream")});
    const QByteArray boundary = ApiTransport::multipartBoundary(form);
    EXPECT_EQ(ApiTransport::multipartBoundary(form), boundary);
    ApiFormData other = form;
    other.fields[0].second = QStringLiteral("NSE");
    EXPECT_NE(ApiTransport::multipartBoundary(other), boundary);
}

// The same order from a new form, after one whose outcome is not known: a new order, booked and
// told as new; the old form keeps its key until it goes.
TEST_F(ActingRequestTest, ANewFormAfterAnOutcomeNotKnownIsANewAction) {
    proxy->dropAnswers("POST", "/api/v1/orders", 1);
    proxy->dropAnswers("GET", "/api/v1/requests/", 1);
    EXPECT_EQ(ApiType::networkFailureMessageFromResponse(placeMarket()), ApiType::kOutcomeUnknownMessage);
    ASSERT_EQ(engine->orders().size(), 1);
    const std::unique_ptr<ActingForm> lost = std::exchange(ticket, std::make_unique<ActingForm>());
    EXPECT_TRUE(lost->hasUnsettled());

    const ApiResponse fresh = placeMarket();
    EXPECT_EQ(fresh.status(), 200) << message(fresh).toStdString();
    EXPECT_FALSE(fresh.replayed);
    EXPECT_EQ(engine->orders().size(), 2);

    // A press from no form at all is new too.
    ticket.reset();
    const ApiResponse bare =
        run(api().postApi(at(QStringLiteral("/api/v1/orders/")),
                          ApiBody(QJsonValue(QJsonObject{
                              {"symbol", "GOLD"}, {"side", "BUY"}, {"order_type", "MARKET"}, {"quantity", "100"}}))));
    EXPECT_EQ(bare.status(), 200);
    EXPECT_EQ(engine->orders().size(), 3);

    // The form changed by the person: its pending key ends.
    lost->changed();
    EXPECT_FALSE(lost->hasUnsettled());
}

TEST_F(ActingRequestTest, AKeyGivenUpIsRefusedWhenItsRequestArrivesLate) {
    const QString key = QStringLiteral("late-key");
    const ApiResponse lookUp = run(api().getApi(layer().api().requestOutcome(key)));
    EXPECT_EQ(lookUp.status(), 404);
    const ApiResponse late =
        run(api().postApi(at(QStringLiteral("/api/v1/orders/")), ApiBody(QJsonValue(QJsonObject{{"symbol", "GOLD"}})),
                          ApiHeaders{{QStringLiteral("Idempotency-Key"), key}}));
    EXPECT_EQ(late.status(), 409);
    EXPECT_TRUE(engine->orders().isEmpty());
}

} // namespace
} // namespace brakenvale::test

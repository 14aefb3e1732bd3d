// The users endpoints' contracts: the user lists and the tree, a user's lock, status, details
// and rental quota, trigger definitions, the create-user draft, brokers, root introducers and
// settlement payments, each through the client's own data source and the sandbox's own routes.
#include "features/settings_views/data/broker_remote_data_source.h"
#include "features/settings_views/data/settings_views_endpoints.h"
#include "features/settings_views/domain/brokerage_margin.h"
#include "features/settings_views/domain/script_quantity.h"
#include "features/settlement/data/master_sharing_repository_impl.h"
#include "features/user_activity/data/user_accounting_remote_data_source.h"
#include "features/users/data/create_broker_remote_data_source.h"
#include "features/users/data/trigger_setting_definitions_remote_data_source.h"
#include "features/users/data/user_create_draft_remote_data_source.h"
#include "features/users/data/user_details_remote_data_source.h"
#include "features/users/data/user_remote_data_source.h"
#include "features/users/domain/user_create_draft_sections.h"
#include "sandbox/user_directory.h"
#include "tests/contract/contract_rows.h"

#include <QJsonArray>

namespace brakenvale {
namespace {

using test::contractCall;
using test::ContractFixture;
using test::ContractRow;

// Builds a client data source on the fixture's own API type and requests object, so its calls go
// where the fixture sends them. The pointer is shared because the rows move it into a closure that
// runs later: the closure's copy keeps the source alive after this function and the row's lambda
// have returned. A Source must have a constructor taking these two arguments in this order.
template <class Source>
std::shared_ptr<Source> usersSource(ContractFixture& f) {
    return std::make_shared<Source>(f.requests().apiType(), f.requests().api());
}

const QString kUsers = QStringLiteral("/api/v1/users");

// Adds nothing to the fixture, it just gives these tests their suite name. What a row's
// preparation has to pass on to its call travels in the fixture itself, as the drafts' id does in
// madeText.
class UsersContract : public ContractFixture {};

// The rows are positional, so the order of the braces matters: label, method, path, the client's
// call, what is read back after a write, the reply fields the client leaves unread with the reason
// for each, and, two places further on, a preparation. Plain reads pass {} for the read-back. A
// row that needs a later field must still fill the ones before it.
TEST_F(UsersContract, UsersAndTheirSettings) {
    // The read-back for the rows that change user 5 (lock and status). It names that id itself, so
    // a row that changes another user needs a lambda of its own, as the unlock of user 7 has.
    const auto client = [](ContractFixture& f) { return f.get(kUsers + QStringLiteral("/5/details")); };
    checkAll({
        {"GET /users",
         "GET",
         kUsers,
         [](ContractFixture& f) {
             // The source is made here and captured by value, while the fixture is not captured at
             // all: the inner closure needs nothing but its own source.
             return contractCall<Result<QList<User>>>([s = usersSource<UserRemoteDataSourceImpl>(f)] {
                 // The filters travel as parameters of the call, and the row's path is the bare
                 // endpoint without them. The admin flag is left at its default here, which is
                 // what keeps this request on /users.
                 UserFilterParams params;
                 params.userType = QStringLiteral("CLIENT");
                 params.status = QStringLiteral("active");
                 return s->getUsersWithFilters(params);
             });
         },
         {},
         {test::kReadMessage, test::kPageNumberEcho, test::kPageSizeEcho,
          "data.totalRecords: the same count as totalRecordCount, said twice",
          "data.totalPageCount: the pages are walked by hasNextPage",
          "data.records[].id: a fallback of the user reader, taken only when its preferred key is absent, which the "
          "sandbox always sends",
          "data.records[].status: a fallback of the user reader, taken only when its preferred key is absent, which "
          "the sandbox always sends",
          "data.records[].broker_id: left: shown by no list of users; not confirmed against every reader"}},
        {"GET /admin/users",
         "GET",
         QStringLiteral("/api/v1/admin/users"),
         [](ContractFixture& f) {
             return contractCall<Result<QList<User>>>([s = usersSource<UserRemoteDataSourceImpl>(f)] {
                 UserFilterParams params;
                 params.userType = QStringLiteral("CLIENT");
                 params.status = QStringLiteral("inactive");
                 // The same method and the same reader serve both user lists; this flag alone
                 // moves the request to /admin/users. Without it the call would no longer fit the
                 // path given in the row.
                 params.useAdminEndpoint = true;
                 return s->getUsersWithFilters(params);
             });
         },
         {},
         {test::kReadMessage, test::kPageNumberEcho, test::kPageSizeEcho,
          "data.totalRecords: the same count as totalRecordCount, said twice",
          "data.totalPageCount: the pages are walked by hasNextPage",
          "data.records[].id: a fallback of the user reader, taken only when its preferred key is absent, which the "
          "sandbox always sends",
          "data.records[].status: a fallback of the user reader, taken only when its preferred key is absent, which "
          "the sandbox always sends",
          "data.records[].broker_id: left: shown by no list of users; not confirmed against every reader",
          "data.hasNextPage: the seed's rows fit one page, so the page the flag asks for next holds none"}},
        {"GET /users/hierarchy/tree",
         "GET",
         kUsers + QStringLiteral("/hierarchy/tree"),
         [](ContractFixture& f) {
             return contractCall<Result<UserHierarchyTreeResult>>([s = usersSource<UserRemoteDataSourceImpl>(f)] {
                 // Asks for the active users' tree. The unread entry for this reply ends in a
                 // wildcard, so it covers all that lies under the roots and not one named field.
                 return s->getUserHierarchyTree(QString(), QStringLiteral("active"));
             });
         },
         {},
         {test::kReadMessage, "data.roots.*: left: node fields the tree's reader takes as fallbacks or for some roles "
                              "only (id, role, status, pl_percent, broker_id); not confirmed field by field"}},
        {"PUT /users/{id}/lock",
         "PUT",
         kUsers + QStringLiteral("/5/lock"),
         [](ContractFixture& f) {
             return contractCall<Result<Unit>>([s = usersSource<UserRemoteDataSourceImpl>(f)] {
                 // The id stands twice, here and in the row's path, and the two must agree. The
                 // flag picks the endpoint: true goes to /lock, false to /unlock.
                 return s->updateUserLockStatus(true, QStringLiteral("5"));
             });
         },
         client,
         {test::kWriteMessage, "data.id: the list is read again after a change",
          "data.is_locked: the list is read again after a change"}},
        {"PUT /users/{id}/unlock",
         "PUT",
         kUsers + QStringLiteral("/7/unlock"),
         [](ContractFixture& f) {
             return contractCall<Result<Unit>>([s = usersSource<UserRemoteDataSourceImpl>(f)] {
                 // The other half of the same method: false for user 7 has to end at
                 // /users/7/unlock. The read-back asks for user 7 as well, since the shared one
                 // would show user 5, whom this call does not touch.
                 return s->updateUserLockStatus(false, QStringLiteral("7"));
             });
         },
         [](ContractFixture& f) { return f.get(kUsers + QStringLiteral("/7/details")); },
         {test::kWriteMessage, "data.id: the list is read again after a change",
          "data.is_locked: the list is read again after a change"}},
        {"PUT /admin/users/{id}/status",
         "PUT",
         QStringLiteral("/api/v1/admin/users/5/status"),
         [](ContractFixture& f) {
             return contractCall<Result<Unit>>([s = usersSource<UserRemoteDataSourceImpl>(f)] {
                 // Switches user 5 to inactive through the admin path, though the two lock rows
                 // use the plain users path. The changed state is read back from the same details
                 // as the lock's.
                 return s->updateUserActiveStatus(false, QStringLiteral("5"));
             });
         },
         client,
         {test::kWriteMessage, "data.id: the list is read again after a change",
          "data.is_active: the list is read again after a change"}},
        {"GET /users/{id}/details",
         "GET",
         kUsers + QStringLiteral("/5/details"),
         [](ContractFixture& f) {
             // The optional inside the Result keeps two outcomes apart: a call that failed, and
             // one that succeeded but has no details to give.
             return contractCall<Result<std::optional<UserDetailsForEdit>>>(
                 [s = usersSource<UserDetailsRemoteDataSource>(f)] {
                     return s->getUserDetailsForEdit(QStringLiteral("5"), true);
                 });
         },
         {},
         {test::kReadMessage, "data.id: the details are asked for one user, the one the dialog shows",
          "data.sections.brokerage_settings.exchanges[].brokerage_type: left: read by the brokerage tab's reader, not "
          "yet a row",
          "data.sections.brokerage_settings.exchanges[].source_brokerage_type: left: read by the brokerage tab's "
          "reader, not yet a row",
          "data.sections.trigger_settings.settings[].default_value: left: not read by the edit's reader; the parent "
          "floors' reader is not yet a row"}},
        {"GET /users/{id}/rental-quota",
         "GET",
         kUsers + QStringLiteral("/3/rental-quota"),
         [](ContractFixture& f) {
             // Reads the quota of user 3, the same user the next row writes to, so the two rows
             // cover one resource in both directions.
             return contractCall<Result<RentalQuota>>(
                 [s = usersSource<UserDetailsRemoteDataSource>(f)] { return s->getRentalQuota(QStringLiteral("3")); });
         },
         {},
         {test::kReadMessage}},
        {"PUT /users/{id}/rental-quota",
         "PUT",
         kUsers + QStringLiteral("/3/rental-quota"),
         [](ContractFixture& f) {
             return contractCall<Result<Unit>>([s = usersSource<UserDetailsRemoteDataSource>(f)] {
                 // The request is filled by position, so the order of its fields matters. As 4 and
                 // 40 differ, a swap of the two numbers would show in the quota read back from the
                 // same path.
                 return s->updateRentalQuota(QStringLiteral("3"), UpdateRentalQuotaRequest{true, 4, 40});
             });
         },
         [](ContractFixture& f) { return f.get(kUsers + QStringLiteral("/3/rental-quota")); },
         {test::kWriteMessage, test::kSavedEcho}},
        {"GET /users/trigger-setting-definitions",
         "GET",
         kUsers + QStringLiteral("/trigger-setting-definitions"),
         [](ContractFixture& f) {
             return contractCall<Result<QList<TriggerSettingDefinition>>>(
                 [s = usersSource<TriggerSettingDefinitionsRemoteDataSourceImpl>(f)] {
                     // The role is an argument of the call and is not part of the row's path; the
                     // definitions are asked for a Master, the role the drafts below are made for
                     // too.
                     return s->getDefinitions(QStringLiteral("MASTER"));
                 });
         },
         {},
         {test::kReadMessage}},
    });
}

// The lambdas ahead of the table are shared by several rows: three read back what a write has
// changed, and the last makes a payment for the rows that need one to exist.
TEST_F(UsersContract, DraftsBrokersIntroducersAndPayments) {
    // The page size is given so that a broker just created is in the answer as long as the whole
    // list has no more than 50 rows.
    const auto brokers = [](ContractFixture& f) { return f.get(QStringLiteral("/api/v1/brokers?pageSize=50")); };
    // Read back after a new introducer is created and also after both changes to a root master's
    // introducer, so one answer serves three rows.
    const auto introducers = [](ContractFixture& f) { return f.get(QStringLiteral("/api/v1/root-introducers")); };
    // Filtered to profile 3, the profile the payments in this test are entered for. A payment
    // entered for another profile would not be expected in this answer.
    const auto payments = [](ContractFixture& f) {
        return f.get(QStringLiteral("/api/v1/accounting/settlement-payments?profile_id=3"));
    };
    // Makes one payment through the client's own data source, for the rows that list or correct
    // payments. The task is run here, ahead of the row's own call, so that call finds the payment
    // already entered.
    const auto addPayment = [](ContractFixture& f) {
        auto s = usersSource<UserAccountingRemoteDataSourceImpl>(f);
        // The amount is read from text and dereferenced without a check, so the text must be a
        // valid decimal. The same holds for the other amounts in this test.
        test::runTask(s->submitSettlementPayment(SubmitSettlementPaymentParams{
            3, *DecimalAmount::fromText(u"1500.50"), SettlementPaymentEntryType::credit, QStringLiteral("cash")}));
    };
    checkAll({
        {"POST /user-create-drafts", "POST", QStringLiteral("/api/v1/user-create-drafts"),
         [](ContractFixture& f) {
             // The read-back of this row sends no request: it returns the body of the fixture's
             // last answer, so the created draft is looked at in the very reply that created it.
             return contractCall<Result<UserCreateDraft>>([s = usersSource<UserCreateDraftRemoteDataSourceImpl>(f)] {
                 return s->createDraft(QStringLiteral("personal_details"), QStringLiteral("MASTER"));
             });
         },
         [](ContractFixture& f) { return f.lastAnswer().body; }},
        {"GET /brokers", "GET", QStringLiteral("/api/v1/brokers"),
         [](ContractFixture& f) {
             // This source takes the id as text, and it asks the same endpoint as the broker list
             // row below. The two rows differ in the client class and in the type the reply is
             // read into.
             return contractCall<Result<QList<BrokerListItem>>>(
                 [s = usersSource<CreateBrokerRemoteDataSourceImpl>(f)] { return s->getBrokers(QStringLiteral("3")); });
         }},
        {"POST /brokers", "POST", QStringLiteral("/api/v1/brokers"),
         [](ContractFixture& f) {
             return contractCall<Result<CreatedBroker>>([s = usersSource<CreateBrokerRemoteDataSourceImpl>(f)] {
                 // The three texts are told apart by position alone. They all differ, so a swapped
                 // pair would show in what is sent.
                 return s->createBroker(CreateBrokerRequest{QStringLiteral("broker7"), QStringLiteral("broker7pass"),
                                                            QStringLiteral("Seventh Broker")});
             });
         },
         brokers},
        {"GET /brokers (broker list)",
         "GET",
         QStringLiteral("/api/v1/brokers"),
         [](ContractFixture& f) {
             // A second reader of GET /brokers, which is why the label has a suffix: without it
             // two rows would carry the same name. It gives its own list of unread fields, because
             // what one reader ignores another may read.
             return contractCall<Result<settings_views::BrokerListPage>>(
                 [s = std::make_shared<settings_views::BrokerRepositoryImpl>(
                      f.requests().apiType(), f.requests().api())] { return s->getBrokers(QString(), {}); });
         },
         {},
         {test::kReadMessage,
          "data.hasNextPage: the seed's rows fit one page, so the page the flag asks for next holds none",
          test::kPageNumberEcho, test::kPageSizeEcho,
          "data.totalRecords: the same count as totalRecordCount, said twice"}},
        {"GET /brokers/{id}/clients",
         "GET",
         QStringLiteral("/api/v1/brokers/4/clients"),
         [](ContractFixture& f) {
             return contractCall<Result<settings_views::BrokerClientsPage>>(
                 [s = std::make_shared<settings_views::BrokerRepositoryImpl>(f.requests().apiType(),
                                                                             f.requests().api())] {
                     // Broker 4 must match the id in the row's path. The second argument is
                     // optional and is left out with nullopt, and the third takes its defaults.
                     return s->getBrokerClients(4, std::nullopt, {});
                 });
         },
         {},
         {test::kReadMessage,
          "data.hasNextPage: the seed's rows fit one page, so the page the flag asks for next holds none",
          test::kPageNumberEcho, test::kPageSizeEcho,
          "data.broker_profile_id: the clients are asked for one broker, the one the page shows"}},
        {"GET /root-introducers",
         "GET",
         QStringLiteral("/api/v1/root-introducers"),
         [](ContractFixture& f) {
             // The introducers come from the settlement feature's repository, which usersSource
             // can build as well because its constructor takes the same two arguments.
             return contractCall<Result<QList<RootIntroducer>>>(
                 [s = usersSource<SettlementMasterSharingRepositoryImpl>(f)] { return s->getRootIntroducers(); });
         },
         {},
         {test::kReadMessage, test::kPageNumberEcho, test::kPageSizeEcho, test::kTotalCount}},
        {"POST /root-introducers",
         "POST",
         QStringLiteral("/api/v1/root-introducers"),
         [](ContractFixture& f) {
             return contractCall<Result<RootIntroducer>>([s = usersSource<SettlementMasterSharingRepositoryImpl>(f)] {
                 // The new introducer is looked for in the list of root introducers afterwards, so
                 // what the client reads from the reply and what the sandbox has kept are both in
                 // view.
                 return s->createRootIntroducer(CreateRootIntroducerParams{
                     QStringLiteral("intro9"), QStringLiteral("intro9pass"), QStringLiteral("Ninth Introducer")});
             });
         },
         introducers,
         {test::kWriteMessage}},
        {"PUT /root-masters/{id}/introducer",
         "PUT",
         QStringLiteral("/api/v1/root-masters/3/introducer"),
         [](ContractFixture& f) {
             // This closure captures the fixture by reference as well, because it has to ask for
             // an introducer's id when it runs. The fixture must therefore outlive the call.
             return contractCall<Result<QString>>([s = usersSource<SettlementMasterSharingRepositoryImpl>(f), &f] {
                 // This request goes out first and the assignment after it, so the assignment is
                 // the last request of the call. Asking here spares the row a fixed id that would
                 // have to follow the seed.
                 const QJsonValue data = f.get(QStringLiteral("/api/v1/root-introducers")).toObject().value("data");
                 // Takes either shape of the list: {"data": [{"id": 9}]} and {"data": {"records":
                 // [{"id": 9}]}} both lead to a first row with id 9. Anything else gives an empty
                 // array.
                 const QJsonArray rows =
                     data.isArray() ? data.toArray() : data.toObject().value(QLatin1String("records")).toArray();
                 // An empty list gives 0, and so does an id that is not a JSON number, since
                 // toInteger then returns its default. The assignment is still sent in that case,
                 // with introducer 0.
                 const qint64 introducer = rows.isEmpty() ? 0 : rows.first().toObject().value("id").toInteger();
                 return s->assignRootMasterIntroducer(
                     AssignRootMasterIntroducerParams{3, introducer, *DecimalAmount::fromText(u"12.5")});
             });
         },
         introducers,
         {"data.root_master_profile_id: the sharing list is read again after an assignment",
          "data.share_pct: the sharing list is read again after an assignment"}},
        {"PATCH /root-masters/{id}/introducer",
         "PATCH",
         QStringLiteral("/api/v1/root-masters/3/introducer"),
         [](ContractFixture& f) {
             // The change of share names the root master and the new percentage but no introducer,
             // so this row has nothing to look up first and does not need the fixture in its
             // closure.
             return contractCall<Result<QString>>([s = usersSource<SettlementMasterSharingRepositoryImpl>(f)] {
                 return s->updateRootMasterIntroducer(
                     UpdateRootMasterIntroducerParams{3, *DecimalAmount::fromText(u"7.25")});
             });
         },
         introducers,
         {test::kSuccessByStatus}},
        {"GET /accounting/settlement-payments",
         "GET",
         QStringLiteral("/api/v1/accounting/settlement-payments"),
         [](ContractFixture& f) {
             // The row is prepared with addPayment, entered for the same profile 3, so the list
             // has a payment for the reader to work on. With an empty list the fields of a payment
             // would not be exercised.
             return contractCall<Result<SettlementPaymentList>>(
                 [s = usersSource<UserAccountingRemoteDataSourceImpl>(f)] { return s->getSettlementPayments(3); });
         },
         {},
         {test::kReadMessage,
          "data.hasNextPage: the seed's rows fit one page, so the page the flag asks for next holds none",
          test::kPageNumberEcho, test::kPageSizeEcho, test::kTotalCount},
         {},
         addPayment},
        {"POST /accounting/settlement-payments",
         "POST",
         QStringLiteral("/api/v1/accounting/settlement-payments"),
         [](ContractFixture& f) {
             return contractCall<Result<QString>>([s = usersSource<UserAccountingRemoteDataSourceImpl>(f)] {
                 // Enters a debit by bank, where addPayment enters a credit in cash, so the two
                 // together send both entry types. The different amounts, 2500.75 and 1500.50,
                 // keep the entries apart.
                 return s->submitSettlementPayment(
                     SubmitSettlementPaymentParams{3, *DecimalAmount::fromText(u"2500.75"),
                                                   SettlementPaymentEntryType::debit, QStringLiteral("bank")});
             });
         },
         payments,
         {"data.id: the payments are read again after an entry"}},
        {"PATCH /accounting/settlement-payments/{id}",
         "PATCH",
         QStringLiteral("/api/v1/accounting/settlement-payments/{id}"),
         [](ContractFixture& f) {
             // The id exists only once addPayment has run, so the row's path keeps the {id}
             // placeholder and the closure finds the real id when it is called. That is why the
             // fixture is captured here too.
             return contractCall<Result<QString>>([s = usersSource<UserAccountingRemoteDataSourceImpl>(f), &f] {
                 const QJsonValue data = f.get(QStringLiteral("/api/v1/accounting/settlement-payments?profile_id=3"))
                                             .toObject()
                                             .value("data");
                 // Payments come under "payments" inside data, not under "records" and not as a
                 // bare array, so the lookup for the introducers would not find them.
                 const QJsonArray rows = data.toObject().value(QLatin1String("payments")).toArray();
                 // Takes whichever payment is listed first, or 0 when there is none. The
                 // preparation of this row is what gives the list an entry.
                 const qint64 id = rows.isEmpty() ? 0 : rows.first().toObject().value("id").toInteger();
                 // Corrects the amount to 1400. The remark has a comma in it, so the text must
                 // pass through the request whole.
                 return s->modifySettlementPayment(ModifySettlementPaymentParams{id, *DecimalAmount::fromText(u"1400"),
                                                                                 false, QStringLiteral("cash, counted"),
                                                                                 QStringLiteral("miscounted")});
             });
         },
         payments,
         {"data.id: the payments are read again after a correction"},
         {},
         addPayment},
    });
}

// A Master's draft under the administrator, made as the wizard's first step makes it; its id kept.
void draftMade(ContractFixture& f) {
    // The draft itself is needed here and not just the finished task, hence runTaskValue, which
    // hands back the value.
    const UserCreateDraft draft = test::runTaskValue(usersSource<UserCreateDraftRemoteDataSourceImpl>(f)->createDraft(
        QStringLiteral("personal_details"), QStringLiteral("MASTER")));
    // The key is shared with draftWithDetails, draftComplete and onDraft, which all look the id up
    // under "draft". A change of the key has to be made in all of them.
    f.madeText.insert(QStringLiteral("draft"), draft.id);
}

// The wizard's personal details of that Master.
QJsonObject masterDetails() {
    // One body for both uses: the row that saves this section and the preparation of the drafts
    // that already have it. Going through the request class means the JSON names come from the
    // client and are not repeated here.
    PersonalDetailsSectionRequest request;
    request.serverId = 1;
    request.parentUserId = 2;
    request.parentRole = QStringLiteral("ADMIN");
    request.username = QStringLiteral("master9");
    request.password = QStringLiteral("Master#999");
    request.name = QStringLiteral("Ninth Master");
    request.mobileNo = QStringLiteral("9876543210");
    // The credit, the leverage and the limit per client are given as text, while the ids and the
    // number of devices are numbers.
    request.credit = QStringLiteral("100000");
    request.leverage = QStringLiteral("1:10");
    request.creditLimitPerClient = QStringLiteral("50000");
    request.maxLoginDevices = 2;
    request.remark = QStringLiteral("opened at the branch");
    return request.toJson();
}

void draftWithDetails(ContractFixture& f) {
    // Has to come first: the save below reads the id that this call stores. Without it the lookup
    // would return an empty string and the section would be sent for no draft.
    draftMade(f);
    test::runTask(usersSource<UserCreateDraftRemoteDataSourceImpl>(f)->savePersonalDetailsSection(
        masterDetails(), f.madeText.value(QStringLiteral("draft"))));
}

// Every section a Master needs, saved as the wizard saves them: the draft can be submitted.
void draftComplete(ContractFixture& f) {
    // Builds on the draft that has its personal details, then adds the other sections one after
    // another. Each save is run before the next is started, so they reach the draft in the order
    // written.
    draftWithDetails(f);
    const QString id = f.madeText.value(QStringLiteral("draft"));
    const auto s = usersSource<UserCreateDraftRemoteDataSourceImpl>(f);
    // The same figures as in the sharing row of the test below, where this section is saved as the
    // call under test.
    test::runTask(s->saveProfitLossSharingSection(
        ProfitLossSharingSectionRequest{2, QStringLiteral("30"), QStringLiteral("20")}.toJson(), id));
    // The exchange id is text in this section and in the trade limit section, but a number in the
    // exchange and brokerage settings. All four mean exchange 1 and must stay in step.
    test::runTask(s->saveExchangeAllowSection(
        ExchangeAllowSectionRequest{{{QStringLiteral("1"), true, {{QStringLiteral("7")}}}}}.toJson(), id));
    // The payload's other fields keep their defaults. The exchange is the one the section above
    // has allowed.
    ExchangeSettingsExchangePayload minutes;
    minutes.exchangeId = 1;
    minutes.profitSquareOff = 30;
    minutes.slLimitTimeRestriction = 5;
    minutes.isAllowed = true;
    test::runTask(s->saveExchangeSettingsSection(ExchangeSettingsSectionRequest{{minutes}}.toJson(), id));
    test::runTask(
        s->saveHighLowTradeLimitSection(HighLowTradeLimitSectionRequest{{{QStringLiteral("1"), true}}}.toJson(), id));
    BrokerageSettingsExchangePayload brokerage;
    brokerage.exchangeId = 1;
    // The type and the rate belong together: a lot-wise brokerage is given its rate per lot, and
    // no other rate is set.
    brokerage.brokerageType = QStringLiteral("LOT_WISE");
    brokerage.brokeragePerLot = 30;
    test::runTask(s->saveBrokerageSettingsSection(BrokerageSettingsSectionRequest{{brokerage}}.toJson(), id));
    // The value is wrapped in a QJsonValue so that it goes out as a JSON boolean and not as text.
    test::runTask(s->saveTriggerSettingsSection(
        AdminTriggerSettingsSectionRequest{{{1, QStringLiteral("add_master"), QJsonValue(true)}}}.toJson(), id));
}

// The draft's calls through the wizard's own data source.
template <class Call>
std::function<test::ContractCall(ContractFixture&)> onDraft(Call call) {
    // What is returned runs later than onDraft itself. The table is built before a draft exists,
    // so the id must not be looked up while the table is being built: it is read from the fixture
    // inside this lambda, once the row's preparation has stored it.
    return [call](ContractFixture& f) {
        return contractCall<Result<UserCreateDraft>>([s = usersSource<UserCreateDraftRemoteDataSourceImpl>(f),
                                                      id = f.madeText.value(QStringLiteral("draft")),
                                                      call] { return call(*s, id); });
    };
}

// The rows differ in how far their draft has come: just made, with personal details, or complete.
// Submission is tried on two of these stages, so the client reads both the answer for an
// unfinished draft and the one for a finished draft.
TEST_F(UsersContract, TheDraftsSectionsValidationAndSubmission) {
    const QString drafts = QStringLiteral("/api/v1/user-create-drafts/{id}");
    checkAll({
        {"PATCH /user-create-drafts/{id}/sections/{key} (personal details)",
         "PATCH",
         drafts + QStringLiteral("/sections/personal_details"),
         onDraft([](UserCreateDraftRemoteDataSourceImpl& s, const QString& id) {
             // Starts from a bare draft. Using draftWithDetails here would save the section once
             // before the call under test.
             return s.savePersonalDetailsSection(masterDetails(), id);
         }),
         {},
         {},
         {},
         draftMade},
        {"PATCH /user-create-drafts/{id}/sections/{key} (sharing)",
         "PATCH",
         drafts + QStringLiteral("/sections/profit_loss_sharing"),
         onDraft([](UserCreateDraftRemoteDataSourceImpl& s, const QString& id) {
             // Starts from a draft that already has its personal details, the order in which
             // draftComplete saves these two sections as well.
             return s.saveProfitLossSharingSection(
                 ProfitLossSharingSectionRequest{2, QStringLiteral("30"), QStringLiteral("20")}.toJson(), id);
         }),
         {},
         {},
         {},
         draftWithDetails},
        {"POST /user-create-drafts/{id}/validate",
         "POST",
         drafts + QStringLiteral("/validate"),
         onDraft([](UserCreateDraftRemoteDataSourceImpl& s, const QString& id) { return s.validateDraft(id); }),
         {},
         {},
         {},
         draftWithDetails},
        {"POST /user-create-drafts/{id}/submit (incomplete)",
         "POST",
         drafts + QStringLiteral("/submit"),
         onDraft([](UserCreateDraftRemoteDataSourceImpl& s, const QString& id) { return s.submitDraft(id); }),
         {},
         {},
         {},
         draftWithDetails},
        {"POST /user-create-drafts/{id}/submit",
         "POST",
         drafts + QStringLiteral("/submit"),
         onDraft([](UserCreateDraftRemoteDataSourceImpl& s, const QString& id) { return s.submitDraft(id); }),
         {},
         {},
         {},
         draftComplete},
    });
}

// The exchanges' names the settings pages hold while they read the user's own settings.
const QHash<qint64, QString> kExchangeNames{{1, QStringLiteral("MCX")}, {2, QStringLiteral("NSE")}};

// The client allowed on the first exchange with a brokerage of its own there and a margin type,
// as its user page saves them (a fresh sandbox gives the client neither).
void clientSettled(ContractFixture& f) {
    // Changes the sandbox's directory directly instead of sending requests. The pointer is used
    // without a check, so the seed must contain user 5.
    sandbox::DirectoryUser* client = sandbox::userDirectory(f.sandbox())->byId(5);
    client->sections.insert(
        QStringLiteral("exchange_allow"),
        QJsonObject{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 1}, {"is_allowed", true}}}}});
    // The exchange has a rate of 40 per lot and its symbol 1 a rate of 55. As the two differ, a
    // reader that took one for the other would give a visibly different result.
    client->sections.insert(
        QStringLiteral("brokerage_settings"),
        QJsonObject{
            {"exchanges", QJsonArray{QJsonObject{
                              {"exchange_id", 1},
                              {"brokerage_type", "BOTH"},
                              {"brokerage_per_cr", 1200},
                              {"brokerage_per_lot", 40},
                              {"symbols", QJsonArray{QJsonObject{{"symbol_id", 1}, {"brokerage_per_lot", 55}}}}}}}});
    // The intraday and the holding margin differ as well, 12 and 25, so that they cannot be mixed
    // up unnoticed.
    client->sections.insert(QStringLiteral("trade_settings"),
                            QJsonObject{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 1},
                                                                             {"margin_type", "PERCENTAGE"},
                                                                             {"intraday_margin_pct", 12},
                                                                             {"holding_margin_pct", 25}}}}});
}

// A row for each of the signed-in user's settings readers: the client's own, and a client's as an
// administrator asks for one exchange of it.
QList<ContractRow> ownSettingsRows(const QString& path, std::function<QString(const Api&, OptionalId, OptionalId)> url,
                                   std::function<test::SameReading(ContractFixture&)> reads,
                                   std::function<void(ContractFixture&)> prepare = clientSettled) {
    const QString endpoint = QStringLiteral("GET ") + path;
    // The first row signs in as the client and passes neither id, so the request is about the
    // caller. The second signs in as the administrator and passes exchange 1 and profile 5, the
    // very exchange and user clientSettled fills in. The url function takes the exchange first and
    // the profile second. Just the first row narrows what is held to the reply.
    return {{.endpoint = endpoint,
             .method = "GET",
             .call = test::sends("GET", [url](const Api& api) { return url(api, std::nullopt, std::nullopt); }),
             .replyUnread = {test::kReadMessage},
             .prepare = prepare,
             .reads = reads,
             .user = "client",
             .holds = test::ContractSides::reply},
            {.endpoint = endpoint + QStringLiteral(" (a client's, for one exchange)"),
             .method = "GET",
             .call = test::sends("GET", [url](const Api& api) { return url(api, 1, 5); }),
             .replyUnread = {test::kReadMessage},
             .prepare = prepare,
             .reads = reads,
             .user = "admin"}};
}

TEST_F(UsersContract, TheUsersOwnSettings) {
    // Three kinds of settings with two rows each make six rows, gathered first and checked
    // together at the end.
    QList<ContractRow> rows;
    rows << ownSettingsRows(
                QStringLiteral("/users/me/brokerage-settings"),
                [](const Api& api, OptionalId exchange, OptionalId profile) {
                    // The URL comes from the client's own endpoint class, so a change in how it
                    // writes the query reaches this test without an edit here.
                    return SettingsViewsEndpoints(api).usersMeBrokerageSettingsQuery(exchange, profile);
                },
                test::pure(
                    [](const QJsonValue& v) { return settings_views::readBrokerageSettingsReply(v, kExchangeNames); }))
         << ownSettingsRows(
                QStringLiteral("/users/me/margin-settings"),
                [](const Api& api, OptionalId exchange, OptionalId profile) {
                    return SettingsViewsEndpoints(api).usersMeMarginSettingsQuery(exchange, profile);
                },
                test::pure(
                    [](const QJsonValue& v) { return settings_views::readMarginSettingsReply(v, kExchangeNames); }))
         << ownSettingsRows(
                QStringLiteral("/users/me/script-quantity-settings"),
                [](const Api& api, OptionalId exchange, OptionalId profile) {
                    // This reader needs no exchange names. The {} at the end of the call is not
                    // the same as leaving the argument out: it replaces the default clientSettled
                    // with an empty function, so these two rows run on the sandbox as it starts.
                    return SettingsViewsEndpoints(api).usersMeScriptQuantitySettingsQuery(exchange, profile);
                },
                test::pure([](const QJsonValue& v) { return settings_views::readScriptQuantitySettingsReply(v); }), {});
    checkAll(rows);
}

} // namespace
} // namespace brakenvale

/*
 * Drives the create-user draft, trigger definition and broker use cases through their repositories
 * and data sources against the sandbox server. A draft is created for a role, filled section by
 * section, validated and submitted, with its id as the one thing carried from call to call. The
 * signed-in user decides what may be created, saved or found, so the order of sign-ins matters
 * within a test. Besides the results, the tests look at the requests the server captured and read
 * submitted users back through sign-in, user details and client lists. The last test needs no
 * server: it creates users in two directories directly.
 */
#include "core/network/api_root.h"
#include "tests/features/users/user_create_draft_test_support.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::runTask;

// A sign-in of another user: no token sent, and a refusal leaves the fixture's session alone.
constexpr ApiCallFlags kSignInFlags{true, false, true};

// The repository is built once per test over the base fixture's request layer and stays in use
// when a test signs in as someone else. The helpers wrap one use case call each, so a test reads
// as the steps of the wizard.
class UserCreateDraftSandboxTest : public test::RequestLayerFixture {
protected:
    // The base goes first because the sign-in and the request layer used below are its own. Tests
    // run as the super administrator until they sign in again.
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn(QStringLiteral("superadmin"));
        repository = std::make_shared<UserCreateDraftRepositoryImpl>(
            std::make_shared<UserCreateDraftRemoteDataSourceImpl>(layer().apiType(), layer().api()));
    }

    // A fatal check cannot stand in a function that returns a value, so a refusal is recorded and
    // an empty draft returned. The test then goes on with an empty id, and its later calls are
    // likely to fail as well.
    UserCreateDraft create(const char* role) {
        const auto made = *runTask(CreateUserCreateDraft(repository)({QString::fromLatin1(role)}));
        EXPECT_TRUE(made.isOk()) << (made.isOk() ? "" : made.failure().message().toStdString());
        return made.isOk() ? made.value() : UserCreateDraft{};
    }
    // The use case is named by the caller and the request type is deduced. Only the draft's id is
    // used, and the draft passed in is not updated: the saved state is in the result.
    template <class UseCaseT, class Request>
    Result<UserCreateDraft> save(const UserCreateDraft& draft, Request request) {
        return *runTask(UseCaseT(repository)({draft.id, std::move(request)}));
    }
    // Success means no more than that the check was answered. Whether the draft is complete is in
    // the result's isValid.
    Result<UserCreateDraft> validate(const UserCreateDraft& draft) {
        return *runTask(ValidateUserCreateDraft(repository)({draft.id}));
    }
    // The ids of the new user come back in the returned draft; a refused submit is a failure
    // carrying the server's text.
    Result<UserCreateDraft> submit(const UserCreateDraft& draft) {
        return *runTask(SubmitUserCreateDraft(repository)({draft.id}));
    }
    // Asks the sandbox to spoil a draft operation, so it has to run before the call under test.
    // The fatal check inside ends this helper only, not the test that called it.
    void armDraftFault(const char* operation, const char* kind, int delayMs = 0) {
        const QJsonObject body{{"operation", operation}, {"kind", kind}, {"delay_ms", delayMs}};
        ASSERT_EQ(runTask(api().postApi(url(QStringLiteral("/api/v1/test/user-create-drafts/fault")), QJsonValue(body)))
                      ->status(),
                  200);
    }
    // A draft without validation errors gives an empty list. The order is kept as sent, so the
    // tests compare the order of the sections too.
    static QStringList missingOf(const UserCreateDraft& draft) {
        QStringList out;
        for (const QJsonValue& key :
             draft.validationErrors.value_or(QJsonObject()).value(u"missing_sections").toArray())
            out.append(key.toString());
        return out;
    }
    // One switch is enough for the trigger section to count as filled, for administrators, masters
    // and clients alike.
    static AdminTriggerSettingsSectionRequest statusOn() {
        return AdminTriggerSettingsSectionRequest{{{101, QStringLiteral("status"), true}}};
    }

    std::shared_ptr<UserCreateDraftRepositoryImpl> repository;
};

// Follows a master and then a client draft up to validation, to show that the sections asked for
// depend on the role and that a section already saved is no longer reported.
TEST_F(UserCreateDraftSandboxTest, MasterAndClientDraftsListTheirMissingSections) {
    const UserCreateDraft master = create("MASTER");
    EXPECT_FALSE(master.id.isEmpty());
    EXPECT_EQ(master.role, QStringLiteral("MASTER"));
    EXPECT_EQ(master.currentStep, QStringLiteral("personal_details"));

    PersonalDetailsSectionRequest personal;
    personal.maxLoginDevices = 1; // as the wizard sends: from 1 to the parent's count
    personal.parentUserId = 110;
    personal.parentRole = QStringLiteral("ADMIN");
    personal.serverId = 1;
    personal.username = QStringLiteral("draftmaster");
    personal.password = QStringLiteral("secret1");
    personal.investorPassword = QStringLiteral("secret2");
    personal.name = QStringLiteral("Draft Master");
    personal.credit = QStringLiteral("5000");
    const Result<UserCreateDraft> saved = save<SaveUserCreateDraftPersonalDetails>(master, personal);
    // The text after the check is built only when the check fails, so failure() is not read on a
    // success. The same pattern is used throughout these tests.
    ASSERT_TRUE(saved.isOk()) << saved.failure().message().toStdString();
    // The current step names the section just saved, not the next one to fill; it moves on when
    // the sharing is saved below.
    EXPECT_EQ(saved.value().currentStep, QStringLiteral("personal_details"));
    // The section is looked up in the reply of the save, which shows what the server keeps and
    // gives back.
    const std::optional<QJsonObject> echoed = saved.value().sectionPayload(QStringLiteral("personal_details"));
    ASSERT_TRUE(echoed);
    EXPECT_EQ(echoed->value(u"username").toString(), QStringLiteral("draftmaster"));
    EXPECT_FALSE(echoed->contains(u"password") || echoed->contains(u"investor_password")) << "never echoed";
    // The wizard learns the upline's shares from the personal details, before the sharing step.
    EXPECT_EQ(UserFormSharingRules::upperSharePercentsFromDraft(saved.value()), (std::pair<double, double>{50, 20}));
    const auto sent =
        server().captured(QStringLiteral("/api/v1/user-create-drafts/%1/sections/personal_details").arg(master.id));
    // The path holds this draft's id, so calls for other drafts cannot add to the count; one save
    // must mean one request.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, QStringLiteral("PATCH"));
    // The bytes that arrived are parsed and compared with the request's own JSON, so no layer in
    // between may add, drop or reshape a field.
    EXPECT_EQ(QJsonDocument::fromJson(sent[0].body).object(), personal.toJson());

    const Result<UserCreateDraft> tooMuch =
        save<SaveUserCreateDraftProfitLossSharing>(master, ProfitLossSharingSectionRequest{110, "51", "10"});
    // The upline already holds 50, which leaves at most 50 here: 51 + 50 = 101 is refused, while
    // the 30 saved next gives 80.
    ASSERT_TRUE(tooMuch.isFailure()) << "our 51 and the upline's 50 pass 100";
    EXPECT_TRUE(tooMuch.failure().message().contains(QStringLiteral("max 50%")))
        << tooMuch.failure().message().toStdString();
    // The refused save has not spoiled the draft, so the same section can be sent again with a
    // smaller share.
    const Result<UserCreateDraft> shared =
        save<SaveUserCreateDraftProfitLossSharing>(master, ProfitLossSharingSectionRequest{110, "30", "10"});
    ASSERT_TRUE(shared.isOk());
    EXPECT_EQ(shared.value().currentStep, QStringLiteral("profit_loss_sharing"));
    const QJsonObject sharing = *shared.value().sectionPayload(QStringLiteral("profit_loss_sharing"));
    // The request held just the parent and the two own shares. The upper figures are the same 50
    // and 20 that the personal details gave above.
    EXPECT_EQ(sharing.value(u"upper_pl_share_pct").toDouble(), 50) << "the parent's share is added";
    EXPECT_EQ(sharing.value(u"upper_brokerage_share_pct").toDouble(), 20);

    const Result<UserCreateDraft> checked = validate(master);
    // The check itself succeeds even though the draft is not valid, which is why both are looked
    // at.
    ASSERT_TRUE(checked.isOk());
    EXPECT_FALSE(checked.value().isValid);
    // The two saved sections are gone from the list. trade_settings was not saved either, yet it
    // is not reported.
    EXPECT_EQ(missingOf(checked.value()), (QStringList{"exchange_allow", "exchange_settings", "high_low_trade_limit",
                                                       "brokerage_settings", "trigger_settings"}));
    EXPECT_TRUE(draftIssues(checked.value()).contains(QStringLiteral("Draft has missing or invalid sections")))
        << "the reply's message joins the issues";
    // Validation alone does not block anything; the submit makes its own check and turns the gaps
    // into a failure.
    EXPECT_EQ(submit(master).failure().message(), QStringLiteral("Exception: The draft is incomplete."));

    const UserCreateDraft client = create("CLIENT");
    ClientPersonalDetailsSectionRequest clientDetails;
    clientDetails.allowDevice = 1; // as the wizard sends: from 1 to the parent's count
    clientDetails.masterId = 110;
    clientDetails.password = QStringLiteral("pw");
    clientDetails.name = QStringLiteral("Draft Client");
    ASSERT_TRUE(save<SaveClientUserCreateDraftPersonalDetails>(client, clientDetails).isOk());
    ASSERT_TRUE(
        save<SaveUserCreateDraftExchangeAllow>(client, ExchangeAllowSectionRequest{{{"1", true, {{"11"}}}}}).isOk());
    const Result<UserCreateDraft> clientChecked = validate(client);
    ASSERT_TRUE(clientChecked.isOk());
    EXPECT_FALSE(clientChecked.value().isValid);
    // Exchange allow is saved, so it is not listed. A client is not asked for exchange settings,
    // high-low limits or sharing as a master is, but broker fees appear instead.
    EXPECT_EQ(missingOf(clientChecked.value()),
              (QStringList{"brokerage_settings", "trigger_settings", "client_broker_fees"}));
}

// Takes drafts all the way to real users and then proves that they exist: by signing in, by
// reading their details and by finding a client under its broker.
TEST_F(UserCreateDraftSandboxTest, SubmittedUsersSignInAndReadBackTheirSections) {
    const UserCreateDraft admin = create("ADMIN");
    // An administrator's draft needs just this section and the triggers to become valid.
    ASSERT_TRUE(save<SaveAdminUserCreateDraftPersonalDetails>(
                    admin, AdminPersonalDetailsSectionRequest{"draftadmin", "Admin#1", "Draft Admin", "98", 2})
                    .isOk());
    ASSERT_TRUE(save<SaveAdminUserCreateDraftTriggerSettings>(admin, statusOn()).isOk());
    const Result<UserCreateDraft> valid = validate(admin);
    ASSERT_TRUE(valid.isOk());
    EXPECT_TRUE(valid.value().isValid);
    EXPECT_EQ(draftIssues(valid.value()), QStringList()) << "a valid draft gets no message added";

    const Result<UserCreateDraft> submitted = submit(admin);
    ASSERT_TRUE(submitted.isOk()) << submitted.failure().message().toStdString();
    // The fatal check stands before the id is dereferenced on the next line; everything further
    // down depends on it.
    ASSERT_TRUE(submitted.value().createdProfileId) << "named under data's user";
    const qint64 id = *submitted.value().createdProfileId;
    // The two ids lie a fixed distance apart in the sandbox: a profile id of 500 would go with the
    // sign-in id 100500.
    EXPECT_EQ(submitted.value().createdAuthUserId, id + 100000);
    // A draft can be submitted once. Sending it again is refused, so a repeated call does not
    // create a second user.
    EXPECT_EQ(submit(admin).failure().message(), QStringLiteral("Exception: This draft has already been submitted."));

    // The name was saved in small letters and is sent here in capitals, so the sign-in must ignore
    // the case of user names. The password is spelled exactly as saved.
    const QJsonObject login{{"username", "DRAFTADMIN"}, {"password", "Admin#1"}, {"server_id", 1}};
    const auto signedIn = runTask(
        api().postApi(apiAt(layer().api(), QStringLiteral("/auth/login")), QJsonValue(login), {}, kSignInFlags));
    ASSERT_TRUE(signedIn);
    EXPECT_EQ(signedIn->status(), 200) << QJsonDocument(signedIn->data.toObject()).toJson().toStdString();

    // The details come through a repository of their own, so this checks what was stored with the
    // user and not what the draft remembers.
    auto details = std::make_shared<UserDetailsRepositoryImpl>(
        std::make_shared<UserDetailsRemoteDataSource>(layer().apiType(), layer().api()));
    const auto read = *runTask(details->getUserDetailsForEdit(QString::number(id), true));
    // Both the call and the value inside it have to be there before the sections are read.
    ASSERT_TRUE(read.isOk() && read.value());
    const UserDetailsSectionsModel& sections = read.value()->details.sections;
    ASSERT_TRUE(sections.personalDetails);
    EXPECT_EQ(sections.personalDetails->name, QStringLiteral("Draft Admin"));
    // The saved switch reads back among those its role gives it, as they apply to it.
    EXPECT_TRUE(sections.triggerSettings.contains(std::pair<QString, bool>{QStringLiteral("status"), true}));
    // This switch was not in the request, which holds only "status", so it must come from the
    // role.
    EXPECT_TRUE(sections.triggerSettings.contains(std::pair<QString, bool>{QStringLiteral("add_master"), true}));
    EXPECT_EQ(read.value()->details.role, QStringLiteral("ADMIN"));

    // This time the name fits and the password differs in one letter's case, which must be enough
    // for a 401.
    const QJsonObject wrong{{"username", "draftadmin"}, {"password", "admin#1"}, {"server_id", 1}};
    EXPECT_EQ(
        runTask(api().postApi(apiAt(layer().api(), QStringLiteral("/auth/login")), QJsonValue(wrong), {}, kSignInFlags))
            ->status(),
        401);
    signIn(QStringLiteral("superadmin")); // the refusal's refresh took the session

    // A client's ids come under the root's "created_user"; the user name is taken only once.
    const UserCreateDraft client = create("CLIENT");
    ClientPersonalDetailsSectionRequest clientDetails;
    clientDetails.allowDevice = 1; // as the wizard sends: from 1 to the parent's count
    clientDetails.masterId = 110;
    clientDetails.password = QStringLiteral("pw");
    clientDetails.name = QStringLiteral("Draft Client");
    // The administrator submitted above already has this name, which sets up the refusal further
    // down.
    clientDetails.username = QStringLiteral("draftadmin");
    // Saving does not check whether the name is free, so this succeeds; the clash comes out at the
    // submit.
    ASSERT_TRUE(save<SaveClientUserCreateDraftPersonalDetails>(client, clientDetails).isOk());
    ASSERT_TRUE(save<SaveUserCreateDraftExchangeAllow>(client, ExchangeAllowSectionRequest{{{"1", true, {}}}}).isOk());
    ASSERT_TRUE(save<SaveUserCreateDraftBrokerageSettings>(client, BrokerageSettingsSectionRequest{}).isOk());
    ASSERT_TRUE(save<SaveAdminUserCreateDraftTriggerSettings>(client, statusOn()).isOk());
    // Names broker 4 without fees per exchange. That is enough for the section, and it decides
    // under which broker the client is listed later.
    ASSERT_TRUE(save<SaveUserCreateDraftClientBrokerFees>(client, ClientBrokerFeesSectionRequest{4, {}}).isOk());
    EXPECT_EQ(submit(client).failure().message(), QStringLiteral("Exception: Username already exists."));
    // The refused submit leaves the draft open. Only the personal details are sent again with a
    // new name; the other sections stay as saved.
    clientDetails.username = QStringLiteral("draftclient");
    ASSERT_TRUE(save<SaveClientUserCreateDraftPersonalDetails>(client, clientDetails).isOk());
    const Result<UserCreateDraft> clientSubmitted = submit(client);
    ASSERT_TRUE(clientSubmitted.isOk()) << clientSubmitted.failure().message().toStdString();
    ASSERT_TRUE(clientSubmitted.value().createdProfileId);
    // For a client the login id is the profile id itself, with no distance between them as there
    // is for the auth id.
    EXPECT_EQ(clientSubmitted.value().createdLoginId, clientSubmitted.value().createdProfileId);
    // The broker its fees name is its broker: the broker's client list lists it.
    const ApiResponse brokersClients =
        *runTask(api().getApi(url(QStringLiteral("/api/v1/brokers/4/clients?pageSize=50"))));
    ASSERT_EQ(brokersClients.status(), 200);
    QList<qint64> listed;
    for (const QJsonValue& row : brokersClients.data.toObject().value(u"data").toObject().value(u"records").toArray())
        listed.append(row.toObject().value(u"client_profile_id").toInteger());
    EXPECT_TRUE(listed.contains(*clientSubmitted.value().createdProfileId)) << listed.size();

    // Broker fees are a client's own choice: reported missing, the draft is still created.
    const UserCreateDraft plain = create("CLIENT");
    // The same details serve a third user, but under a new name, since the earlier ones are taken
    // and the submit would refuse them.
    clientDetails.username = QStringLiteral("draftnofees");
    ASSERT_TRUE(save<SaveClientUserCreateDraftPersonalDetails>(plain, clientDetails).isOk());
    ASSERT_TRUE(save<SaveUserCreateDraftExchangeAllow>(plain, ExchangeAllowSectionRequest{{{"1", true, {}}}}).isOk());
    ASSERT_TRUE(save<SaveUserCreateDraftBrokerageSettings>(plain, BrokerageSettingsSectionRequest{}).isOk());
    ASSERT_TRUE(save<SaveAdminUserCreateDraftTriggerSettings>(plain, statusOn()).isOk());
    const Result<UserCreateDraft> plainChecked = validate(plain);
    ASSERT_TRUE(plainChecked.isOk());
    // The one gap reported is the broker fees. Any other section listed here would mean that the
    // submit below no longer tests the fees alone.
    EXPECT_EQ(missingOf(plainChecked.value()), QStringList{"client_broker_fees"});
    const Result<UserCreateDraft> plainSubmitted = submit(plain);
    ASSERT_TRUE(plainSubmitted.isOk()) << plainSubmitted.failure().message().toStdString();
    EXPECT_TRUE(plainSubmitted.value().createdProfileId);
}

// Signs in as callers with less reach and checks the parent, master and server ids they send. The
// refusals come when a section is saved, before any submit.
TEST_F(UserCreateDraftSandboxTest, ParentsMastersAndServersOutsideTheCallersTreeAreRefused) {
    // Must come before the create, because a draft belongs to the caller who made it.
    signIn(QStringLiteral("master"));
    const UserCreateDraft master = create("MASTER");
    PersonalDetailsSectionRequest personal;
    personal.maxLoginDevices = 1; // as the wizard sends: from 1 to the parent's count
    personal.parentUserId = 110;
    EXPECT_EQ(save<SaveUserCreateDraftPersonalDetails>(master, personal).failure().message(),
              QStringLiteral("Exception: parent_user_id 110 is outside your hierarchy."));
    // The sharing section names a parent as well and is held to the same rule, so it cannot be
    // used to get around the personal details.
    EXPECT_EQ(save<SaveUserCreateDraftProfitLossSharing>(master, ProfitLossSharingSectionRequest{2, "1", "1"})
                  .failure()
                  .message(),
              QStringLiteral("Exception: parent_user_id 2 is outside your hierarchy."));
    // Parent 3 lies within this master's tree, so the refusal that follows is about server 2
    // alone.
    personal.parentUserId = 3;
    personal.serverId = 2;
    EXPECT_EQ(save<SaveUserCreateDraftPersonalDetails>(master, personal).failure().message(),
              QStringLiteral("Exception: server_id 2 is outside your hierarchy."));
    personal.serverId = 1;
    // User name, name and password are still empty. Saving checks where the user would belong, not
    // whether the details are complete.
    EXPECT_TRUE(save<SaveUserCreateDraftPersonalDetails>(master, personal).isOk()) << "its own tree and server";

    const UserCreateDraft client = create("CLIENT");
    ClientPersonalDetailsSectionRequest clientDetails;
    clientDetails.masterId = 110;
    EXPECT_EQ(save<SaveClientUserCreateDraftPersonalDetails>(client, clientDetails).failure().message(),
              QStringLiteral("Exception: master_id 110 is outside your hierarchy."));
    // The role is refused when the draft is created, so there is no draft to fill in.
    EXPECT_EQ(runTask(CreateUserCreateDraft(repository)({QStringLiteral("ADMIN")}))->failure().message(),
              QStringLiteral("Exception: A master cannot create administrators."));

    // Another caller's draft is not found at all.
    signIn(QStringLiteral("admin"));
    // The draft exists and was saved a moment ago. The caller gets the same answer as for an
    // unknown id, and the repository is unchanged, so the session alone makes the difference.
    EXPECT_EQ(validate(master).failure().message(), QStringLiteral("Exception: Draft not found."));

    // An administrator opens its main masters on any server.
    const UserCreateDraft mainMaster = create("MASTER");
    PersonalDetailsSectionRequest onBackup;
    onBackup.maxLoginDevices = 1; // as the wizard sends: from 1 to the parent's count
    // The server that was refused to the master above is accepted here. No parent is set, which
    // makes this a main master.
    onBackup.serverId = 2;
    EXPECT_TRUE(save<SaveUserCreateDraftPersonalDetails>(mainMaster, onBackup).isOk());
}

// Arms a fault before each call to see which text reaches the user, then turns to a delayed reply
// and to the import of spread files, good and bad.
TEST_F(UserCreateDraftSandboxTest, ArmedFaultsGiveTheirTexts) {
    struct Case {
        const char* operation;
        const char* kind;
        QString text;
    };
    // Only "fail" brings a message of its own. The others fall back to the text of their
    // operation, followed by the status when it is an error, as in "(502)", and by nothing when
    // the reply merely lacks success.
    const Case cases[] = {
        {"create", "fail", "Exception: The draft service is unavailable."},
        {"create", "no_success", "Exception: Failed to create user draft."},
        {"create", "plain_502", "Exception: Failed to create user draft. (502)"},
        {"section", "no_message", "Exception: Failed to save trigger settings. (422)"},
        {"validate", "plain_502", "Exception: Failed to validate user draft. (502)"},
        {"submit", "no_success", "Exception: Failed to submit user draft."},
    };
    // Made before any fault is armed, since the first rows spoil the create call itself. The
    // section, validate and submit rows all use this draft.
    const UserCreateDraft admin = create("ADMIN");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + c.kind);
        armDraftFault(c.operation, c.kind);
        // Starts as a success, so the failure check after the branches can pass only if one of the
        // calls has replaced it.
        Result<UserCreateDraft> result = Result<UserCreateDraft>(UserCreateDraft{});
        // Compared as strings because the columns are plain pointers, and == on those would
        // compare addresses.
        if (QLatin1String(c.operation) == QLatin1String("create"))
            result = *runTask(CreateUserCreateDraft(repository)({QStringLiteral("ADMIN")}));
        else if (QLatin1String(c.operation) == QLatin1String("section"))
            result = save<SaveAdminUserCreateDraftTriggerSettings>(admin, statusOn());
        else if (QLatin1String(c.operation) == QLatin1String("validate"))
            result = validate(admin);
        else
            result = submit(admin);
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.failure().message(), c.text);
    }
    // A late reply is still the draft.
    armDraftFault("validate", "delay", 150);
    // The reply is held back for 150 ms and must still be waited for and read as usual.
    const Result<UserCreateDraft> late = validate(admin);
    ASSERT_TRUE(late.isOk());
    EXPECT_EQ(late.value().id, admin.id);

    // The directory and its files are removed when this goes out of scope, so the imports have to
    // finish within the test.
    QTemporaryDir dir;
    // The CSV goes as a file part named after the file, its type from the name's ending.
    const std::pair<const char*, const char*> files[] = {{"/Spread.CSV", "text/csv"},
                                                         {"/spread.txt", "application/octet-stream"}};
    for (const auto& [name, type] : files) {
        // The names in the table begin with a slash, which joins them to the directory here and is
        // skipped with name + 1 when the part's file name is checked.
        QFile csv(dir.path() + QLatin1String(name));
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        csv.write("symbol_id,spread_pct\n11,0.5\n12,1.25\n");
        // Closing writes out the buffered rows; the import opens the file by its path and could
        // otherwise find it empty.
        csv.close();
        const auto spread =
            *runTask(ImportUserCreateDraftSpreadSettings(repository)({admin.id, " Comex Future ", csv.fileName()}));
        ASSERT_TRUE(spread.isOk()) << spread.failure().message().toStdString();
        // The heading line is not counted: three lines hold two rows.
        EXPECT_EQ(spread.value().savedCount, 2);
        EXPECT_EQ(
            spread.value().draft.sectionPayload(QStringLiteral("spread_settings"))->value(u"symbols").toArray().size(),
            2);
        // Requests of both rounds are captured under this path, so the last one is the import just
        // made.
        const QByteArray body =
            server()
                .captured(
                    QStringLiteral("/api/v1/user-create-drafts/%1/sections/spread_settings/import-csv").arg(admin.id))
                .last()
                .body;
        EXPECT_TRUE(body.contains(QByteArray(QByteArray("filename=\"") + (name + 1) + "\"")));
        // Both files hold the same rows. The ending alone decides, whatever its case: ".CSV" is
        // sent as text/csv and ".txt" as octet-stream.
        EXPECT_TRUE(body.contains(QByteArray(QByteArray("Content-Type: ") + type))) << body.toStdString();
        // The exchange was given as " Comex Future ", so it is trimmed, put in capitals and joined
        // with an underscore before it is sent.
        EXPECT_TRUE(body.contains("COMEX_FUTURE"));
    }
    const QString importPath =
        QStringLiteral("/api/v1/user-create-drafts/%1/sections/spread_settings/import-csv").arg(admin.id);
    // Counted before the bad path is tried, so the comparison afterwards shows that the refusal
    // came from the client side without any request.
    const qsizetype imports = server().captured(importPath).size();
    // A path that ends in a slash has no file name left to give the part.
    const auto imported =
        *runTask(ImportUserCreateDraftSpreadSettings(repository)({admin.id, "NSE", dir.path() + "/"}));
    EXPECT_EQ(imported.failure().message(), QStringLiteral("Exception: Invalid CSV file path."));
    EXPECT_EQ(server().captured(importPath).size(), imports) << "nothing is sent without a file name";
    const auto unreadable =
        *runTask(ImportUserCreateDraftSpreadSettings(repository)({admin.id, "NSE", dir.path() + "/none.csv"}));
    // The text names the file without its directory and has no "Exception: " in front, unlike the
    // refusals above.
    EXPECT_TRUE(unreadable.failure().message().startsWith(u"Cannot read none.csv")) << "the file's own reason";
}

// Reads the definitions a role gets, then lists and creates brokers, looking at the queries and
// bodies sent as well as at the results.
TEST_F(UserCreateDraftSandboxTest, TriggerDefinitionsAndBrokersOfTheSandbox) {
    auto definitions = std::make_shared<TriggerSettingDefinitionsRepositoryImpl>(
        std::make_shared<TriggerSettingDefinitionsRemoteDataSourceImpl>(layer().apiType(), layer().api()));
    const auto master = *runTask(GetAdminTriggerSettingDefinitions(definitions)({QStringLiteral("MASTER")}));
    ASSERT_TRUE(master.isOk());
    ASSERT_EQ(master.value().size(), 8);
    EXPECT_EQ(master.value()[1].id, 202) << "an id sent as text";
    EXPECT_TRUE(master.value()[1].defaultValue) << "fresh limit SL";
    // The role is passed on as given, and the refusal is the server's own text.
    EXPECT_EQ(runTask(GetAdminTriggerSettingDefinitions(definitions)({QStringLiteral("BROKER")}))->failure().message(),
              QStringLiteral("Exception: role must be ADMIN, MASTER or CLIENT."));

    auto brokers = std::make_shared<CreateBrokerRepositoryImpl>(
        std::make_shared<CreateBrokerRemoteDataSourceImpl>(layer().apiType(), layer().api()));
    // Asks for the first page of 50 brokers under master 110. The captured query below shows under
    // which names these values are sent.
    const auto underRm1 = *runTask(GetBrokers(brokers)({1, 50, {}, QStringLiteral("110")}));
    ASSERT_TRUE(underRm1.isOk());
    QStringList ids;
    for (const BrokerListItem& broker : underRm1.value())
        ids.append(broker.id);
    EXPECT_EQ(ids, QStringList{QStringLiteral("102")}) << "the broker of rm1's administrator";
    const auto sentList = server().captured(QStringLiteral("/api/v1/brokers"));
    ASSERT_FALSE(sentList.isEmpty());
    EXPECT_EQ(sentList.last().query.queryItemValue(QStringLiteral("master_user_id")), QStringLiteral("110"));
    EXPECT_EQ(sentList.last().query.queryItemValue(QStringLiteral("pageSize")), QStringLiteral("50"));

    // The next broker is made by a master, so the list read afterwards is this master's.
    signIn(QStringLiteral("master"));
    // User name and name go out trimmed, while the password keeps its outer blanks, as the
    // captured body shows.
    const auto made =
        *runTask(CreateBroker(brokers)({QStringLiteral(" draftbroker "), " p w ", QStringLiteral(" Bk ")}));
    ASSERT_TRUE(made.isOk()) << made.failure().message().toStdString();
    EXPECT_EQ(made.value().username, QStringLiteral("draftbroker"));
    EXPECT_EQ(made.value().message, QStringLiteral("Broker created successfully"));
    // Listing and creating share one path, so the last captured call is the create only as long as
    // nothing else is sent in between.
    const QJsonObject sentBroker =
        QJsonDocument::fromJson(server().captured(QStringLiteral("/api/v1/brokers")).last().body).object();
    EXPECT_EQ(sentBroker, draftJson(R"({"username":"draftbroker","password":" p w ","name":"Bk"})"));
    // An empty master id asks without that filter, and the new broker must then be among the
    // caller's own.
    const auto mine = *runTask(GetBrokers(brokers)({1, 50, {}, QString()}));
    ASSERT_TRUE(mine.isOk());
    EXPECT_TRUE(std::any_of(mine.value().begin(), mine.value().end(),
                            [&](const BrokerListItem& b) { return b.id == made.value().id; }));
    EXPECT_EQ(runTask(CreateBroker(brokers)({QStringLiteral("draftbroker"), "x", "y"}))->failure().message(),
              QStringLiteral("Exception: Username already exists."));
    // The answer is set up in place of the server's. Its empty object has no message, so the
    // fallback is shown with the status before the full stop.
    controls().answer(QStringLiteral("POST"), QStringLiteral("/api/v1/brokers"), 409, sandbox::TestBody::json, "{}", 1);
    EXPECT_EQ(runTask(CreateBroker(brokers)({"a", "b", "c"}))->failure().message(),
              QStringLiteral("Exception: Failed to create broker (409)."));
    // A 200 that denies success gives the fallback without a status, the same rule as for the
    // draft calls.
    controls().answer(QStringLiteral("GET"), QStringLiteral("/api/v1/brokers"), 200, sandbox::TestBody::json,
                      R"({"success":false})", 1);
    EXPECT_EQ(runTask(GetBrokers(brokers)({1, 50, {}, QString()}))->failure().message(),
              QStringLiteral("Exception: Failed to fetch brokers."));
}

// Submits a master with every section a master's wizard sends and reads back its seats, its parent
// and its own share.
TEST_F(UserCreateDraftSandboxTest, AMasterSubmittedWithSeatsHoldsThemBelowItsParent) {
    const UserCreateDraft master = create("MASTER");
    PersonalDetailsSectionRequest personal;
    personal.maxLoginDevices = 1; // as the wizard sends: from 1 to the parent's count
    personal.parentUserId = 110;
    personal.serverId = 1;
    personal.username = QStringLiteral("seatmaster");
    personal.password = QStringLiteral("Seat#1");
    personal.name = QStringLiteral("Seat Master");
    // These seats are 2 masters and 5 clients; the same figures have to come back from the quota
    // call after the submit.
    personal.masterQuota = 2;
    personal.clientQuota = 5;
    ASSERT_TRUE(save<SaveUserCreateDraftPersonalDetails>(master, personal).isOk());
    ASSERT_TRUE(
        save<SaveUserCreateDraftProfitLossSharing>(master, ProfitLossSharingSectionRequest{110, "30", "10"}).isOk());
    ASSERT_TRUE(save<SaveUserCreateDraftExchangeAllow>(master, ExchangeAllowSectionRequest{{{"1", true, {}}}}).isOk());
    // Sections sent without any exchange still count as filled in. This one and the three after it
    // are empty, and the submit goes through.
    ASSERT_TRUE(save<SaveUserCreateDraftExchangeSettings>(master, ExchangeSettingsSectionRequest{}).isOk());
    ASSERT_TRUE(save<SaveUserCreateDraftHighLowTradeLimit>(master, HighLowTradeLimitSectionRequest{}).isOk());
    ASSERT_TRUE(save<SaveUserCreateDraftBrokerageSettings>(master, BrokerageSettingsSectionRequest{}).isOk());
    ASSERT_TRUE(save<SaveUserCreateDraftTradeSettings>(master, UpdateUserTradeSettingsSectionRequest{}).isOk());
    ASSERT_TRUE(save<SaveAdminUserCreateDraftTriggerSettings>(master, statusOn()).isOk());
    const Result<UserCreateDraft> submitted = submit(master);
    ASSERT_TRUE(submitted.isOk()) << submitted.failure().message().toStdString();
    // Should the id be absent, the text is "0" and the look-ups below fail as checks, instead of
    // an empty optional being dereferenced.
    const QString id = QString::number(submitted.value().createdProfileId.value_or(0));

    auto details = std::make_shared<UserDetailsRepositoryImpl>(
        std::make_shared<UserDetailsRemoteDataSource>(layer().apiType(), layer().api()));
    const auto seats = *runTask(GetRentalQuota(details)(id));
    ASSERT_TRUE(seats.isOk());
    // The quota has to be switched on as well as filled, and no request above does that by name:
    // it follows from the seats given.
    EXPECT_TRUE(seats.value().enabled);
    EXPECT_EQ(seats.value().masterQuota, 2);
    EXPECT_EQ(seats.value().clientQuota, 5);
    const auto read = *runTask(details->getUserDetailsForEdit(id, true));
    ASSERT_TRUE(read.isOk() && read.value());
    EXPECT_EQ(read.value()->details.parentUserId, 110);
    ASSERT_TRUE(read.value()->details.sections.profitLossSharing);
    // This is the master's own share as sent, not the 80 that it makes together with the upline's
    // 50.
    EXPECT_EQ(read.value()->details.sections.profitLossSharing->plSharePct, 30);
}

// Takes the use cases out of the registry instead of building them by hand, so a missing or
// wrongly wired registration shows up here.
TEST_F(UserCreateDraftSandboxTest, TheUsersModuleRegistersTheDraftCalls) {
    Engine engine;
    SessionHub hub;
    ServiceRegistry& sl = engine.registry();
    // The fixture owns the request layer, so the pointer gets a deleter that does nothing; a
    // normal one would destroy an object still in use. It is registered before the module's
    // services, which are resolved against it.
    sl.registerLazySingleton<RequestLayer>(
        [this] { return std::shared_ptr<RequestLayer>(&layer(), [](RequestLayer*) {}); });
    // Declared last and so destroyed first, before the engine and the hub it was given. The null
    // parts are enough here because only its services are registered and used.
    std::unique_ptr<FeatureModule> module =
        makeUsersModule(ModuleMount{engine, sl, nullptr, nullptr, nullptr, hub, nullptr});
    module->registerServices(sl);
    // The draft is created through the registered use case, and its id feeds the calls below.
    const auto made = *runTask((*sl.get<CreateUserCreateDraft>())({QStringLiteral("ADMIN")}));
    ASSERT_TRUE(made.isOk());
    const AdminPersonalDetailsSectionRequest personal{"moduleadmin", "pw", "Module Admin", "1", 1};
    ASSERT_TRUE(runTask((*sl.get<SaveAdminUserCreateDraftPersonalDetails>())({made.value().id, personal}))->isOk());
    const auto checked = *runTask((*sl.get<ValidateUserCreateDraft>())({made.value().id}));
    ASSERT_TRUE(checked.isOk());
    // The personal details saved one step earlier are no longer missing, which shows that the save
    // and the check reach the same draft.
    EXPECT_EQ(missingOf(checked.value()), QStringList{QStringLiteral("trigger_settings")});
    EXPECT_TRUE(runTask((*sl.get<GetAdminTriggerSettingDefinitions>())({QStringLiteral("ADMIN")}))->isOk());
    EXPECT_TRUE(runTask((*sl.get<GetBrokers>())({1, 50, {}, QStringLiteral("3")}))->isOk());
    // These are only looked up, not called, so this proves that they are registered but not that
    // they work.
    EXPECT_TRUE(sl.isRegistered<SubmitUserCreateDraft>() && sl.isRegistered<ImportUserCreateDraftSpreadSettings>() &&
                sl.isRegistered<SaveUserCreateDraftClientBrokerFees>() && sl.isRegistered<CreateBroker>());
}

// Accounts outlive a server, so a second server's directory must not hand out an id that a
// first one's user already signs in with.
TEST(UserDirectoryCreate, UsersOfTwoDirectoriesBothSignIn) {
    sandbox::UserDirectory first;
    sandbox::UserDirectory second;
    sandbox::DirectoryUser a;
    a.userName = QStringLiteral("twodirs_a");
    a.role = QStringLiteral("CLIENT");
    a.parentId = 3;
    // Copied once role and parent are set, so the two users differ in nothing but their names.
    sandbox::DirectoryUser b = a;
    b.userName = QStringLiteral("twodirs_b");
    const int aId = first.createUser(a, QStringLiteral("pa"));
    const int bId = second.createUser(b, QStringLiteral("pb"));
    ASSERT_GT(aId, 0);
    ASSERT_GT(bId, 0);
    // The directories do not know each other, yet they must not give out the same number, since
    // both users go into the same accounts.
    EXPECT_NE(aId, bId);
    ASSERT_TRUE(sandbox::SandboxAccounts::byUserName(QStringLiteral("twodirs_b")));
    // The account found by name carries the id that the second directory gave out, so the sign-in
    // leads to the right user.
    EXPECT_EQ(sandbox::SandboxAccounts::byUserName(QStringLiteral("twodirs_b"))->id, bId);
    // The second directory never held this user; the name is refused because the first one has
    // already made an account for it. A refusal is reported as the id 0.
    EXPECT_EQ(second.createUser(a, QStringLiteral("pa")), 0) << "a user name signs in once";
    EXPECT_EQ(second.createUser(sandbox::DirectoryUser{}, QStringLiteral("x")), 0) << "a user needs a name";
}

} // namespace
} // namespace brakenvale

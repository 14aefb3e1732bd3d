// The contracts of a user's settings tabs: the exchange-wise position limits, the intraday
// square-off switches, the script quantity writes and the section saves of an existing user,
// each through the tab's own data source or repository and the sandbox's own routes.
#include "features/user_details/data/user_exchange_position_limit_repository_impl.h"
#include "features/user_details/data/user_intraday_square_off_repository_impl.h"
#include "features/user_details/data/user_quantity_settings_repository_impl.h"
#include "features/user_details/domain/user_brokerage_setting.h"
#include "features/user_wizard/presentation/user_form_services_factory.h"
#include "features/users/data/user_details_remote_data_source.h"
#include "features/users/data/user_details_repository_impl.h"
#include "features/users/domain/user_create_draft_sections.h"
#include "sandbox/user_directory.h"
#include "tests/contract/contract_rows.h"

#include <QJsonArray>

namespace brakenvale {
namespace {

using test::contractCall;
using test::ContractFixture;

// User 5 is the client throughout, and user 3 is its master. The same 5 is written again in
// byId(5) and in the "5" handed to the sources and repository, so moving the tests to another user
// means changing all of them together.
const QString kClient = QStringLiteral("/api/v1/users/5");

// Adds nothing to ContractFixture. TEST_F takes its suite name from the fixture class, so this
// gives these tests a suite of their own.
class UserSettingsContract : public ContractFixture {};

// Fits a source whose constructor takes just the api type and the api. The quantity repository
// needs a third argument and is therefore built by quantityRepository instead. Each call makes a
// new source over the same fixture's requests.
template <class Source>
std::shared_ptr<Source> tabSource(ContractFixture& f) {
    return std::make_shared<Source>(f.requests().apiType(), f.requests().api());
}

// The client allowed on exchange 1 in its group NSE_X (11), with a brokerage of its own there.
void clientAllowed(ContractFixture& f) {
    // User 5 must already be in the sandbox's directory, because the pointer is used straight
    // away. The sections are written directly into the directory entry, without going through a
    // route and its rules.
    sandbox::DirectoryUser* client = sandbox::userDirectory(f.sandbox())->byId(5);
    // The ids here are the ones the saves below rely on: the quantity write names exchange 1 and
    // group 11, and the limits and switches are first saved for exchange 1. Inserting under an
    // existing key replaces the whole section instead of merging into it.
    client->sections.insert(
        QStringLiteral("exchange_allow"),
        QJsonObject{
            {"exchanges",
             QJsonArray{QJsonObject{{"exchange_id", 1},
                                    {"exchange_name", "MCX"},
                                    {"is_allowed", true},
                                    {"groups", QJsonArray{QJsonObject{{"group_id", 11}, {"group_name", "NSE_X"}}}}}}}});
    // The brokerage row reads these entries back and saves them with 45 per lot, so the 40 here
    // has to differ from that for the save to change anything.
    client->sections.insert(QStringLiteral("brokerage_settings"),
                            QJsonObject{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 1},
                                                                             {"brokerage_type", "BOTH"},
                                                                             {"brokerage_per_cr", 1200},
                                                                             {"brokerage_per_lot", 40}}}}});
}

// The client's limits and switches as its tabs last saved them.
void clientLimited(ContractFixture& f) {
    // Both saves that follow name exchange 1, the one exchange this allows. Unlike the sections
    // seeded there, the limits and switches go through the sandbox's own PUT routes, so they are
    // stored in the form those routes give them.
    clientAllowed(f);
    f.send(QStringLiteral("PUT"), kClient + QStringLiteral("/exchange-position-limits"),
           QJsonObject{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 1}, {"max_lots", 6}}}}});
    f.send(QStringLiteral("PUT"), kClient + QStringLiteral("/exchange-intraday-square-off"),
           QJsonObject{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 1}, {"enabled", true}}}}});
}

// Used in two ways: as the reader a write row names for looking at what its save stored, and as
// the before and after picture in RefusedSectionSaves.
QJsonValue clientDetails(ContractFixture& f) {
    return f.get(kClient + QStringLiteral("/details"));
}

// Each tab gets a read row and a write row, all starting from clientLimited so that there is a
// saved limit and a saved switch to read or to change.
TEST_F(UserSettingsContract, PositionLimitsAndIntradaySquareOff) {
    // The readers of the two PUT rows. Each fetches the same path its row writes to, so what was
    // stored is seen through the tab's own GET.
    const auto limits = [](ContractFixture& f) { return f.get(kClient + QStringLiteral("/exchange-position-limits")); };
    const auto switches = [](ContractFixture& f) {
        return f.get(kClient + QStringLiteral("/exchange-intraday-square-off"));
    };
    using Limits = Result<QList<UserExchangeWisePositionLimit>>;
    using Switches = Result<QList<UserIntradaySquareOff>>;
    // These rows are positional: after the call come the state reader, the reply fields left
    // unread, the request fields left unread and the preparation. The designated rows further down
    // name the last three replyUnread, requestUnread and prepare. GET rows leave the reader empty
    // because they store nothing.
    checkAll({
        {"GET /users/{id}/exchange-position-limits",
         "GET",
         kClient + QStringLiteral("/exchange-position-limits"),
         [](ContractFixture& f) {
             // The closure owns the source through its shared pointer, so the source lives as long
             // as the closure does, past the return of this function.
             return contractCall<Limits>([s = tabSource<UserExchangeWisePositionLimitDataSource>(f)] {
                 return s->getUserExchangeWisePositionLimit(QStringLiteral("5"));
             });
         },
         {},
         {test::kReadMessage},
         {},
         clientLimited},
        {"PUT /users/{id}/exchange-position-limits",
         "PUT",
         kClient + QStringLiteral("/exchange-position-limits"),
         [](ContractFixture& f) {
             return contractCall<Limits>([s = tabSource<UserExchangeWisePositionLimitDataSource>(f)] {
                 // Starts from the 6 lots that clientLimited saved for exchange 1. The save lowers
                 // that to 4 and sends exchange 2 with no limit at all, so one request covers both
                 // a number and an absent value.
                 return s->updateUserExchangeWisePositionLimit(
                     UpdateUserExchangeWisePositionLimitParams{QStringLiteral("5"), {{1, 4.0}, {2, std::nullopt}}});
             });
         },
         limits,
         {test::kWriteMessage},
         {},
         clientLimited},
        {"GET /users/{id}/exchange-intraday-square-off",
         "GET",
         kClient + QStringLiteral("/exchange-intraday-square-off"),
         [](ContractFixture& f) {
             return contractCall<Switches>([s = tabSource<UserIntradaySquareOffDataSource>(f)] {
                 return s->getUserIntradaySquareOff(QStringLiteral("5"));
             });
         },
         {},
         {test::kReadMessage},
         {},
         clientLimited},
        {"PUT /users/{id}/exchange-intraday-square-off",
         "PUT",
         kClient + QStringLiteral("/exchange-intraday-square-off"),
         [](ContractFixture& f) {
             return contractCall<Switches>([s = tabSource<UserIntradaySquareOffDataSource>(f)] {
                 // This update carries a single exchange and its switch, not a list. Exchange 1
                 // was switched on by the preparation, so turning on exchange 2 is a real change.
                 return s->updateUserIntradaySquareOff(UpdateUserIntradaySquareOffParams{QStringLiteral("5"), 2, true});
             });
         },
         switches,
         {test::kWriteMessage},
         {},
         clientLimited},
    });
}

// The script quantity tab's repository over the client's details.
std::shared_ptr<UserQuantitySettingsRepositoryImpl> quantityRepository(ContractFixture& f) {
    // The quantity repository takes the details repository as its third argument. Both are built
    // on the same fixture's requests, so they talk to the same sandbox.
    auto details = std::make_shared<UserDetailsRepositoryImpl>(tabSource<UserDetailsRemoteDataSource>(f));
    return std::make_shared<UserQuantitySettingsRepositoryImpl>(f.requests().apiType(), f.requests().api(), details);
}

// The trade margin tab's row of MCX: 12 % intraday, 25 % carried forward.
UpdateUserTradeSettingsExchangePayload marginOnMcx() {
    // The 12 % has to stay at or above the upline's 10 % for exchange 1. RefusedSectionSaves sends
    // 5 % for the same exchange and is turned down for it.
    UpdateUserTradeSettingsExchangePayload mcx;
    mcx.exchangeId = 1;
    mcx.marginType = QStringLiteral("PERCENTAGE");
    mcx.marginPct = 12;
    mcx.cfMarginPct = 25;
    return mcx;
}

// A section save of the client through the details' own data source.
std::function<test::ContractCall(ContractFixture&)> sectionSaved(QString key, QJsonObject payload) {
    // The key and payload are captured by value because the returned function runs long after
    // sectionSaved has returned. The inner closure copies them again instead of moving, so the
    // function can be called more than once.
    return [key, payload](ContractFixture& f) {
        return contractCall<Result<Unit>>([s = tabSource<UserDetailsRemoteDataSource>(f), key, payload] {
            // Fixed to the plain check. The trigger settings row needs UserSectionCheck::trigger
            // and so makes its own updateSection call instead of using this helper.
            return s->updateSection(QStringLiteral("5"), UserSectionUpdate{key, payload, UserSectionCheck::plain});
        });
    };
}

// The details' edit of the client's personal details, as the edit screen sends it: a credit
// within its master's 100000 per client unless one is given.
QJsonObject clientPersonalDetailsEdit(QString credit = QStringLiteral("90000")) {
    // Numbers are given as text, the way the form state holds them. The default credit of 90000
    // passes the limit of 100000, while the refused case passes 250000 and leaves every other
    // field as it is, so the credit is the sole ground for refusal.
    UserFormState edit;
    edit.userType = QStringLiteral("Client");
    edit.parentUserId = QStringLiteral("3");
    edit.name = QStringLiteral("Client Renamed");
    edit.mobile = QStringLiteral("9876500011");
    edit.credit = std::move(credit);
    edit.cutOff = QStringLiteral("70");
    edit.leverage = QStringLiteral("1:5");
    edit.allowedDevice = QStringLiteral("2");
    edit.remark = QStringLiteral("moved desk");
    // The result is the bare payload, ready for sectionSaved. Where a whole request body is
    // wanted, as in RefusedSectionSaves, the caller wraps it under "payload" itself.
    return userFormPersonalDetailsUpdate(edit);
}

// All rows start from clientAllowed, since the saves name exchange 1 or its group 11. Apart from
// the trigger settings row, each one names clientDetails as its reader, because these sections are
// shown in the client's details.
TEST_F(UserSettingsContract, ScriptQuantityAndSectionSaves) {
    // The {key} stays a placeholder in the row's path. The actual section key is given to the data
    // source inside each call.
    const QString sections = kClient + QStringLiteral("/sections/{key}");
    // Each entry is a field path, then a colon and the reason the client does not read that field.
    // The list is shared by the section rows here, which all save one section at a time.
    const QStringList sectionUnread{test::kWriteMessage, "data.sections[].section_key: the save asked for one section"};
    // The section requests' toJson() gives a whole body with the fields under "payload", whereas
    // updateSection takes the key and the payload separately. That is why the rows unwrap it
    // first; passing the body as it is would nest one payload inside another.
    checkAll({
        {"PUT /users/{id}/group-symbol-settings",
         "PUT",
         kClient + QStringLiteral("/group-symbol-settings"),
         [](ContractFixture& f) {
             // Exchange 1 and group 11 appear in both arguments, in the tab's selection and in the
             // record written, and must agree with each other and with the group clientAllowed
             // seeds.
             return contractCall<Result<UserQuantitySettingsWriteOutcome>>([s = quantityRepository(f)] {
                 return s->updateUserQuantitySettings(
                     GetUserQuantitySettingsParams{QStringLiteral("5"), 1, 11, QStringLiteral("NSE_X")},
                     UpdateUserQuantitySettingsParams{QStringLiteral("5"),
                                                      {{1, 11, 1010, QStringLiteral("QUANTITY"), 300, 10, 50, 2}}});
             });
         },
         clientDetails,
         {test::kWriteMessage,
          "data.records[].exchange_id: a stored record's values are those just sent, laid over its row either way",
          "data.records[].group_id: a stored record's values are those just sent, laid over its row either way"},
         {},
         clientAllowed},
        {"PATCH /users/{id}/sections/{key} (trade settings)",
         "PATCH",
         sections,
         sectionSaved(QStringLiteral("trade_settings"), UpdateUserTradeSettingsSectionRequest{{marginOnMcx()}}
                                                            .toJson()
                                                            .value(QLatin1String("payload"))
                                                            .toObject()),
         clientDetails,
         sectionUnread,
         {},
         clientAllowed},
        {"PATCH /users/{id}/sections/{key} (personal details)",
         "PATCH",
         sections,
         sectionSaved(QStringLiteral("personal_details"), clientPersonalDetailsEdit()),
         clientDetails,
         sectionUnread,
         {},
         clientAllowed},
        {"PATCH /users/{id}/sections/{key} (sharing)",
         "PATCH",
         sections,
         sectionSaved(QStringLiteral("profit_loss_sharing"),
                      ProfitLossSharingSectionRequest{3, QStringLiteral("30"), QStringLiteral("20")}
                          .toJson()
                          .value(QLatin1String("payload"))
                          .toObject()),
         clientDetails,
         sectionUnread,
         {},
         clientAllowed},
        {.endpoint = "PATCH /users/{id}/sections/{key} (trigger settings)",
         .method = "PATCH",
         .path = sections,
         .call =
             [](ContractFixture& f) {
                 // Written out instead of using sectionSaved because of the trigger check. The row
                 // uses designated fields so it can leave out the state reader and set holds to
                 // the reply side.
                 return contractCall<Result<Unit>>([s = tabSource<UserDetailsRemoteDataSource>(f)] {
                     return s->updateSection(
                         QStringLiteral("5"),
                         UserSectionUpdate{
                             QStringLiteral("trigger_settings"),
                             AdminTriggerSettingsSectionRequest{{{1, QStringLiteral("add_master"), QJsonValue(true)}}}
                                 .toJson()
                                 .value(QLatin1String("payload"))
                                 .toObject(),
                             UserSectionCheck::trigger});
                 });
             },
         // The sandbox takes trigger settings only as the client's text; the replays send JSON.
         .replyUnread = sectionUnread,
         .prepare = clientAllowed,
         .holds = test::ContractSides::reply},
        {"PATCH /users/{id}/sections/{key} (brokerage)",
         "PATCH",
         sections,
         [](ContractFixture& f) {
             // Goes the way an edit does: read the client's details, change the entries, then save
             // them all through the mapper. The closure is itself a coroutine, so its captured
             // source lives in the closure and not in the coroutine's frame; the closure must
             // outlive the task.
             return contractCall<Result<UserBrokerageUpdateOutcome>>(
                 [s = tabSource<UserDetailsRemoteDataSource>(f)]() -> QCoro::Task<Result<UserBrokerageUpdateOutcome>> {
                     auto reading = s->getUserDetailsForEdit(QStringLiteral("5"), true);
                     const Result<std::optional<UserDetailsForEdit>> read = co_await reading;
                     QList<UserDetailsBrokerageSettingEntry> entries;
                     // The read can succeed and still hold no details, so both are tested before
                     // the value is used. In either case the entries stay empty, the loop below
                     // does nothing and the save goes out with an empty list.
                     if (read.isOk() && read.value())
                         entries = read.value()->details.sections.brokerageSettings;
                     // Only the per lot rate changes, from the seeded 40 to 45. The 1200 per crore
                     // is sent back as it was read, above the upline's 500.
                     for (UserDetailsBrokerageSettingEntry& entry : entries)
                         entry.brokeragePerLot = 45;
                     co_return co_await s->updateBrokerageSection(QStringLiteral("5"),
                                                                  UserBrokerageSettingMapper::toClientRequest(entries));
                 },
                 [](const Result<UserBrokerageUpdateOutcome>& out) {
                     // Puts the outcome into words: "saved" when it went through, otherwise the
                     // failure's message.
                     return out.isOk() ? QStringLiteral("saved") : out.failure().message();
                 });
         },
         clientDetails,
         sectionUnread,
         {},
         clientAllowed},
    });
}

// A section save the sandbox refuses, read as the client's failure with the server's message.
test::ContractRow sectionRefused(const char* endpoint, QString key, QJsonObject body, QStringList unread = {},
                                 void (*prepare)(ContractFixture&) = clientAllowed) {
    // Takes a whole request body, the same form the direct sends use, and hands on just what is
    // under "payload". A body without a payload object would therefore be sent as an empty one.
    // The state reader is left out, since a refused save has nothing new to read.
    return {.endpoint = QString::fromLatin1(endpoint),
            .method = QStringLiteral("PATCH"),
            .path = kClient + QStringLiteral("/sections/{key}"),
            .call = sectionSaved(std::move(key), body.value(QLatin1String("payload")).toObject()),
            .replyUnread = {test::kSuccessByStatus},
            .requestUnread = std::move(unread),
            .prepare = prepare};
}

// The same, with the client's master kept off MCX (as its administrator would have saved it; the
// demo master is seeded with MCX).
void masterWithoutMcx(ContractFixture& f) {
    // The client's own sections come first; the rest of the function touches only the master, user
    // 3.
    clientAllowed(f);
    sandbox::UserDirectory* directory = sandbox::userDirectory(f.sandbox());
    sandbox::DirectoryUser* master = directory->byId(3);
    // Inserting into empty sections would leave the master with exchange_allow and nothing else.
    // The defaults are put in first, worked out from the master and its own parent, so its other
    // sections exist beside the one replaced below.
    if (master->sections.isEmpty())
        master->sections = sandbox::directoryDefaultSections(*master, directory->byId(master->parentId));
    // Replaces the master's whole exchange_allow section. Exchange 1 stays allowed and only
    // exchange 2 is turned off.
    master->sections.insert(
        QStringLiteral("exchange_allow"),
        QJsonObject{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 1}, {"is_allowed", true}},
                                             QJsonObject{{"exchange_id", 2}, {"is_allowed", false}}}}});
}

// One payload each section's rules refuse under the client's master (100000 of credit per
// client, 40 % of the P&L, MCX kept off for the exchange allow row, exchange settings for NSE only, brokerage 500
// a crore and margin 10 % on NSE): the client reads the server's own words.
TEST_F(UserSettingsContract, RefusedSectionSaves) {
    // The two payloads sit just under what the upline sets for exchange 1: 5 % margin against 10,
    // and 100 per crore against 500. They are used both in the rows and in the list of messages
    // below.
    UpdateUserTradeSettingsExchangePayload thinMargin;
    thinMargin.exchangeId = 1;
    thinMargin.marginType = QStringLiteral("PERCENTAGE");
    thinMargin.marginPct = 5;
    BrokerageSettingsExchangePayload cheap;
    cheap.exchangeId = 1;
    cheap.brokerageType = QStringLiteral("TURNOVER_WISE");
    cheap.brokeragePerCr = 100;
    // Each payload breaks one rule and the unread entries name the fields the server never reaches
    // because of it. The share of 61 fails because the master holds 40 of the 100, which leaves
    // 60. The minutes 10 and 5 are within 0 to 60, so exchange 2 itself is what gets refused
    // there, while 61 minutes on exchange 1 fails on the range.
    checkAll({
        sectionRefused("PATCH /users/{id}/sections/{key} (personal details refused)",
                       QStringLiteral("personal_details"),
                       QJsonObject{{"payload", clientPersonalDetailsEdit(QStringLiteral("250000"))}},
                       {"payload.cutoff_pct: the credit is refused before anything is kept",
                        "payload.leverage: the credit is refused before anything is kept",
                        "payload.master_id: the upline is the user's own in the directory",
                        "payload.mobile_no: the credit is refused before anything is kept",
                        "payload.name: the credit is refused before anything is kept",
                        "payload.remark: the credit is refused before anything is kept"}),
        sectionRefused("PATCH /users/{id}/sections/{key} (exchange settings of an exchange the upline has none for)",
                       QStringLiteral("exchange_settings"),
                       ExchangeSettingsSectionRequest{{{2, 10, 5, std::nullopt}}}.toJson(),
                       {"payload.exchanges[].profit_square_off: the exchange is refused before its minutes",
                        "payload.exchanges[].sl_limit_time_restriction: the exchange is refused before its minutes"}),
        sectionRefused("PATCH /users/{id}/sections/{key} (sharing refused)", QStringLiteral("profit_loss_sharing"),
                       ProfitLossSharingSectionRequest{3, QStringLiteral("61"), QStringLiteral("0")}.toJson(),
                       {"payload.brokerage_share_pct: the P/L share is refused first",
                        "payload.parent_user_id: the upline is the user's own in the directory"}),
        sectionRefused("PATCH /users/{id}/sections/{key} (exchange allow refused)", QStringLiteral("exchange_allow"),
                       ExchangeAllowSectionRequest{{{QStringLiteral("2"), true, {}}}}.toJson(), {}, masterWithoutMcx),
        sectionRefused("PATCH /users/{id}/sections/{key} (exchange settings refused)",
                       QStringLiteral("exchange_settings"),
                       ExchangeSettingsSectionRequest{{{1, 61, 5, std::nullopt}}}.toJson(),
                       {"payload.exchanges[].sl_limit_time_restriction: the profit square-off is refused first"}),
        sectionRefused("PATCH /users/{id}/sections/{key} (brokerage refused)", QStringLiteral("brokerage_settings"),
                       BrokerageSettingsSectionRequest{{cheap}}.toJson(),
                       {"payload.exchanges[].brokerage_type: a rate below the upline's is refused whatever its type"}),
        sectionRefused("PATCH /users/{id}/sections/{key} (trade settings refused)", QStringLiteral("trade_settings"),
                       UpdateUserTradeSettingsSectionRequest{{thinMargin}}.toJson(),
                       {"payload.exchanges[].margin_type: a margin below the upline's is refused whatever its type"}),
    });
    // What the client makes of each: the rule's words.
    struct Refusal {
        // The last part of the section's path. It need not be unique: exchange_settings appears
        // twice, with a different body and message each time.
        const char* key;
        QJsonObject body;
        const char* message;
    };
    // The same seven bodies as the rows above, in the same order, each with the exact message
    // expected. A change to a payload in one place has to be made in the other as well.
    const Refusal refusals[] = {
        {"personal_details", QJsonObject{{"payload", clientPersonalDetailsEdit(QStringLiteral("250000"))}},
         "Credit must be <= parent credit (100000)."},
        {"exchange_settings", ExchangeSettingsSectionRequest{{{2, 10, 5, std::nullopt}}}.toJson(),
         "Exchange MCX requires parent exchange settings to be configured."},
        {"profit_loss_sharing", ProfitLossSharingSectionRequest{3, QStringLiteral("61"), QStringLiteral("0")}.toJson(),
         "P/L sharing is too high. Our + upline must not exceed 100% (max 60%)."},
        {"exchange_allow", ExchangeAllowSectionRequest{{{QStringLiteral("2"), true, {}}}}.toJson(),
         "MCX is not allowed to the upline."},
        {"exchange_settings", ExchangeSettingsSectionRequest{{{1, 61, 5, std::nullopt}}}.toJson(),
         "Profit square off must be between 0 and 60 minutes."},
        {"brokerage_settings", BrokerageSettingsSectionRequest{{cheap}}.toJson(),
         "Brokerage cannot be less than parent value (500)"},
        {"trade_settings", UpdateUserTradeSettingsSectionRequest{{thinMargin}}.toJson(),
         "Margin for NSE cannot be less than parent value (10)."},
    };
    // One preparation serves all seven cases. Just the exchange_allow case needs exchange 2 turned
    // off for the master; the exchange_settings case for exchange 2 is still answered with the
    // missing parent settings, not with the allowance.
    masterWithoutMcx(*this);
    // Taken after the preparation, so the seeded sections are part of the picture and only what
    // the refused saves might add would show as a difference.
    const QJsonObject before = clientDetails(*this).toObject();
    // These go straight to the route with the whole body and the real key in the path, past the
    // client's data source, so the text compared is what the server itself sent.
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.key);
        const ContractFixture::Answer answer =
            send(QStringLiteral("PATCH"), kClient + QStringLiteral("/sections/") + QLatin1String(r.key), r.body);
        // An expectation and not an assertion, so one wrong answer does not stop the remaining
        // cases from being sent.
        EXPECT_EQ(answer.status, 422);
        EXPECT_EQ(answer.body[QLatin1String("message")].toString(), QString::fromUtf8(r.message));
    }
    // Compared once, after all seven sends. A difference shows that something was stored but not
    // by which case; the section that differs in the printed details is the clue.
    EXPECT_EQ(clientDetails(*this).toObject(), before) << "a refused section is not stored";
}

} // namespace
} // namespace brakenvale

/*
 * Runs the user form bloc through whole flows against fake services. A harness starts from a given
 * state or from none, a callback sets the fakes' answers, events are added, and the test waits
 * before it reads the state. The fakes write their requests to a log as short lines, so comparing
 * the whole log checks the order of the requests and also that nothing else was sent. Flows with
 * many variants are tables of cases run in a loop, with the case's name in the failure trace. One
 * test calls the validation message function directly, and one takes a draft through the offline
 * store and back.
 */
#include "features/users/domain/user_create_draft_issues.h"
#include "tests/features/users/user_form_bloc_test_support.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// A main master's creation at step 9 with the rental switch on. The quotas are passed as raw text
// so that a test can give blanks or nothing at all, as a user could type them.
UserFormState mainMasterOnSummary(const QString& masterQuota, const QString& clientQuota) {
    UserFormState s = userFormAt(kMasterKind, false, 9);
    s.rentalQuota.mode = RentalQuotaMode::adminMainMaster;
    s.rentalQuota.isCreate = true;
    s.rentalQuota.switchOn = true;
    s.rentalQuota.masterQuota = masterQuota;
    s.rentalQuota.clientQuota = clientQuota;
    return s;
}

// Creation takes two requests: the submit makes the user, then the rental switch is written for
// the returned profile id. When only the second fails, the state keeps that id as pending, and the
// next submit event starts from there.
TEST(UserFormBloc, ARentalSwitchThatFailedIsRetriedWithoutSubmittingAgain) {
    UserFormHarness h(mainMasterOnSummary(QStringLiteral(" 5 "), QStringLiteral("3")), [](UserFormFakes& f) {
        f.submitted.isValid = true;
        f.submitted.createdProfileId = 41;
        // The "Exception: " prefix is cut before the text reaches the form, so the error expected
        // below is only "Rental seats exhausted".
        f.rentalFailure = ServerFailure(QStringLiteral("Exception: Rental seats exhausted"));
    });
    h.bloc->add(SubmitFormEvent{});
    h.settle();
    EXPECT_EQ(h.state().error, QStringLiteral("Rental seats exhausted"));
    EXPECT_FALSE(h.state().isSuccess);
    EXPECT_FALSE(h.state().isSubmitting);

    // The wizard restored from its offline copy (a new holder over the kept state) retries the
    // switch alone: the user exists, a second submit would be refused.
    UserFormHarness restored(h.state(), [](UserFormFakes& f) {
        f.submitted.isValid = true;
        // 99 differs from the first run's 41 on purpose: if the restored bloc submitted again, the
        // log would show a submit and rental(99,5,3).
        f.submitted.createdProfileId = 99;
    });
    restored.bloc->add(SubmitFormEvent{});
    restored.settle();
    // This harness has fresh fakes, so the log holds only the retry. The id 41 came from the
    // state, " 5 " was sent as 5, and the cache is cleared only once the rental went through.
    EXPECT_EQ(restored.fakes.log, (QStringList{"rental(41,5,3)", "clearCache(d1)"}));
    EXPECT_TRUE(restored.state().isSuccess);
    EXPECT_FALSE(restored.state().rentalPendingProfileId);

    // The first bloc is still alive with its pending id, so taking the failure away is enough for
    // the same event to finish the work.
    h.fakes.rentalFailure.reset();
    h.bloc->add(SubmitFormEvent{});
    h.settle();
    // This log covers both attempts: one submit, the refused rental, its retry, then the cache. A
    // second submit(d1) would mean the pending id was ignored.
    EXPECT_EQ(h.fakes.log, (QStringList{"submit(d1)", "rental(41,5,3)", "rental(41,5,3)", "clearCache(d1)"}));
    EXPECT_TRUE(h.state().isSuccess);
}

// The quotas are checked after the submit, so the log holds submit(d1) and no rental line. The
// user exists by then, yet the form must not report success while the client quota is empty.
TEST(UserFormBloc, RentalQuotasThatAreNotNumbersStopTheSuccess) {
    UserFormHarness h(mainMasterOnSummary(QStringLiteral("5"), QString()), [](UserFormFakes& f) {
        f.submitted.isValid = true;
        f.submitted.createdProfileId = 41;
    });
    h.bloc->add(SubmitFormEvent{});
    h.settle();
    EXPECT_EQ(h.fakes.log, QStringList{"submit(d1)"});
    EXPECT_EQ(h.state().error, QStringLiteral("master_quota and client_quota are required"));
    EXPECT_FALSE(h.state().isSuccess);
}

TEST(UserFormBloc, AFailedDraftStartStopsTheStartAndSaysSo) {
    // An empty failure message makes the form fall back to its own fixed text.
    UserFormHarness h(std::nullopt, [](UserFormFakes& f) { f.createFailure = ServerFailure(QString()); });
    h.bloc->add(InitializeFormEvent{false, kMasterKind});
    h.settle();
    // The comparison is with the whole log: after the failed draft no further request of the start
    // may go out.
    EXPECT_EQ(h.fakes.log, QStringList{"createDraft(MASTER,personal_details)"});
    EXPECT_EQ(h.state().error, QStringLiteral("Failed to start user creation. Please try again."));
    // The creation's default credit is in the form even though the start stopped early.
    EXPECT_EQ(h.state().credit, QStringLiteral("10000000"));
    EXPECT_FALSE(h.state().isDraftLoading);
}

TEST(UserFormBloc, ARestoreThatCannotRecreateItsDraftSaysSo) {
    UserFormState stored = userFormAt(kClientKind, false, 0);
    // Without a draft id the restore has to create a new draft, which is the request that fails
    // here. A state that still has its id does not ask for one, as the restart test further down
    // checks.
    stored.draftId.reset();
    stored.name = QStringLiteral("KEPT");
    stored.investorPassword = QStringLiteral("secret");
    UserFormHarness h(stored, [](UserFormFakes& f) { f.createFailure = ServerFailure(QStringLiteral("down")); });
    h.bloc->add(RestoreOfflineCreateUserDraftEvent{stored});
    h.settle();
    EXPECT_TRUE(h.fakes.log.contains("createDraft(CLIENT,personal_details)"));
    // The server's "down" is not shown: a failed draft creation gives the fixed text whatever the
    // failure says, and the restored name stays in the form beside it.
    EXPECT_EQ(h.state().error, QStringLiteral("Failed to start user creation. Please try again."));
    EXPECT_EQ(h.state().name, QStringLiteral("KEPT"));
    EXPECT_TRUE(h.state().investorPassword.isEmpty()); // disabled: not restored
}

// The message is built from the draft's own issues, one per line. Texts are trimmed, and blanks,
// nulls and entries of the wrong type are skipped. In the last case "A" comes from the top level,
// "B" from the section's nested issues, and the bare 3 among the sections is passed over, which
// gives "A\nB". When nothing usable is left, the general failure text is used.
TEST(UserFormBloc, ValidationTextsComeFromTheDraftsIssues) {
    const struct {
        const char* name;
        const char* errors;
        QString text;
    } cases[] = {
        {"none", "{}", "Failed to submit user. Please try again."},
        {"empty issues", R"({"issues": []})", "Failed to submit user. Please try again."},
        {"blank and null skipped", R"({"issues": ["  ", null, " Name is required "]})", "Name is required"},
        {"issues not a list", R"({"issues": "x"})", "Failed to submit user. Please try again."},
        {"sections after issues",
         R"({"issues": ["A"], "invalid_sections": [{"validation_errors": {"issues": ["B"]}}, 3]})", "A\nB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserCreateDraft draft;
        draft.validationErrors = QJsonDocument::fromJson(c.errors).object();
        EXPECT_EQ(userFormDraftValidationErrorMessage(draft), c.text);
    }
}

// Next on this step validates the draft. With issues in the answer the step stays 8 and both texts
// are shown, but the preview is stored all the same, so an invalid result must not be dropped.
TEST(UserFormBloc, AnInvalidDraftWithImportedSpreadsKeepsTheMasterOnItsStep) {
    UserFormState s = userFormAt(kMasterKind, false, 8);
    s.importedSpreadExchanges.insert(QStringLiteral("NSE"));
    UserFormHarness h(s, [](UserFormFakes& f) {
        f.validated.validationErrors = QJsonDocument::fromJson(R"({"issues": ["One", "Two"]})").object();
    });
    h.bloc->add(NextStepEvent{});
    h.settle();
    EXPECT_EQ(h.state().currentStep, 8);
    EXPECT_EQ(h.state().error, QStringLiteral("One\nTwo"));
    EXPECT_TRUE(h.state().draftPreview.has_value());
}

// For a client, a draft whose only missing section is client_broker_fees counts as acceptable: the
// "Fees" issue must not become an error, and the preview is kept for the review.
TEST(UserFormBloc, AClientMissingOnlyBrokerFeesIsAcceptedForReview) {
    UserFormState s = userFormAt(kClientKind, false, 6);
    s.importedSpreadExchanges.insert(QStringLiteral("NSE"));
    UserFormHarness h(s, [](UserFormFakes& f) {
        f.validated.validationErrors =
            QJsonDocument::fromJson(R"({"missing_sections": ["client_broker_fees"], "issues": ["Fees"]})").object();
    });
    h.bloc->add(ValidateDraftForPreviewEvent{});
    h.settle();
    EXPECT_FALSE(h.state().error.has_value());
    EXPECT_TRUE(h.state().draftPreview.has_value());
}

// The section keys of the loaded details decide which steps an edit has: two keys here give two
// titles and a total of 2. The loaded values are then laid over those the start event brought.
TEST(UserFormBloc, AnEditLoadNarrowsTheStepsToTheUsersSections) {
    UserDetailsForEdit details;
    details.sectionKeys = {QStringLiteral("personal_details"), QStringLiteral("exchange_allow")};
    UserDetailsPersonalDetails personal;
    personal.name = QStringLiteral(" ravi ");
    personal.credit = 0;       // keeps the start's credit
    personal.equityCredit = 0; // taken as "0"
    details.details.sections.personalDetails = personal;
    UserFormHarness h(std::nullopt, [&](UserFormFakes& f) { f.editDetails = details; });
    h.bloc->add(InitializeFormEvent{
        true, kMasterKind,
        QVariantMap{{QStringLiteral("id"), QStringLiteral("u7")}, {QStringLiteral("credit"), QStringLiteral("900")}}});
    h.settle();
    // value(0) gives an empty string when the log is empty, so a missing request fails the check
    // instead of reading past the end.
    EXPECT_EQ(h.fakes.log.value(0), QStringLiteral("editDetails(u7)"));
    EXPECT_EQ(h.state().stepTitles, (QStringList{"Personal Details", "Exchange Allow"}));
    EXPECT_EQ(h.state().totalSteps, 2);
    // The details hold " ravi " with blanks around it; the form takes the name trimmed.
    EXPECT_EQ(h.state().name, QStringLiteral("ravi")) << "the name as stored";
    // The details' credit of 0 does not replace the 900 from the start's map, while an equity
    // credit of 0 is taken over as "0". The two zeros are treated differently.
    EXPECT_EQ(h.state().credit, QStringLiteral("900"));
    EXPECT_EQ(h.state().equityCredit, QStringLiteral("0"));
    EXPECT_FALSE(h.state().isLoadingEditDetails);
}

TEST(UserFormBloc, AFailedEditLoadShowsTheMessageAndKeepsTheSteps) {
    UserFormFakes unused;
    UserFormHarness h;
    h.fakes.editDetails.reset();
    // The services are taken from the harness's fakes and a single call is replaced, so the rest
    // of the start still gets ordinary answers.
    UserFormServices services = h.fakes.services();
    // The lambda captures nothing, so the coroutine does not depend on the closure object still
    // existing when it resumes.
    services.getUserDetailsForEdit = [](QString, bool) -> QCoro::Task<Result<std::optional<UserDetailsForEdit>>> {
        co_return ServerFailure(QString());
    };
    // Declared after the harness, this bloc is destroyed before it, while the fakes behind its
    // services still exist.
    UserFormBloc bloc(services);
    bloc.add(InitializeFormEvent{true, kClientKind, QVariantMap{{QStringLiteral("profile_id"), QStringLiteral("3")}}});
    h.settle();
    EXPECT_EQ(bloc.state().error, QStringLiteral("Something Went Wrong."));
    // The failed load brought no section keys, so the client's full 7 steps stay and the loading
    // flag is cleared.
    EXPECT_EQ(bloc.state().totalSteps, 7);
    EXPECT_FALSE(bloc.state().isLoadingEditDetails);
}

// A page of 100 trade settings distinct from every other page; its highest leverage is 1:(10 x page).
QList<TradeSetting> leveragePage(int page, int records = 100) {
    QList<TradeSetting> out;
    for (int i = 0; i < records; ++i) {
        TradeSetting setting;
        // The page number is part of the id, so two pages never share a record, and a page that
        // comes back twice can be told from a new one.
        setting.id = QStringLiteral("%1-%2").arg(page).arg(i);
        // Only the first record carries the page's highest value: page 3 holds one "1:30" and
        // otherwise "1:1". The highest over pages 1 to 3 is therefore 30.
        setting.leverageMultiplier = QStringLiteral("1:%1").arg(i == 0 ? 10 * page : 1);
        out.append(setting);
    }
    return out;
}

// The trade settings are read page by page for their highest leverage. A page that fails, or a
// read still going on at its bound of pages, says so in words that outlast the rest of the start
// (its later copies of the state) in a creation and in an edit; a read cut short keeps the
// leverage of the pages it read, a failed one takes none from them.
TEST(UserFormBloc, ALeverageReadThatDoesNotEndWholeSaysWhy) {
    // A read ends in one of four ways: a page fails, the bound is reached, a page repeats, or a
    // page is short. The last two are normal ends and tell the user nothing. The repeating server
    // is asked for page 2, gives page 1 again, and the read stops with a highest of 10.
    const struct {
        const char* name;
        std::function<Result<QList<TradeSetting>>(int)> page;
        int pagesRead; // the last page asked for
        std::optional<int> highest;
        std::optional<QString> told;
    } cases[] = {
        {"a failed page",
         [](int page) -> Result<QList<TradeSetting>> {
             if (page == 2)
                 return ServerFailure(QStringLiteral("Trade settings are resting."));
             return leveragePage(page);
         },
         2, std::nullopt,
         QStringLiteral("The leverage choices could not be checked against the trade settings: Trade settings are "
                        "resting.")},
        {"a read still going on at its bound",
         [](int page) -> Result<QList<TradeSetting>> { return leveragePage(page); }, 3, 30,
         QStringLiteral("The trade settings hold more than 300 records; only those could be read. The leverage "
                        "choices follow those.")},
        {"a server that repeats its page", [](int) -> Result<QList<TradeSetting>> { return leveragePage(1); }, 2, 10,
         std::nullopt},
        {"a short last page",
         [](int page) -> Result<QList<TradeSetting>> { return leveragePage(page, page == 2 ? 5 : 100); }, 2, 20,
         std::nullopt},
    };
    UserDetailsForEdit details;
    details.sectionKeys = {QStringLiteral("personal_details")};
    details.details.sections.personalDetails = UserDetailsPersonalDetails{};
    // The same cases run for a creation and for an edit, because the two starts load different
    // things around the leverage read and either could overwrite its message.
    const InitializeFormEvent starts[] = {
        InitializeFormEvent{false, kMasterKind},
        InitializeFormEvent{true, kClientKind, QVariantMap{{QStringLiteral("id"), QStringLiteral("u7")}}},
    };
    for (const auto& c : cases) {
        for (const InitializeFormEvent& start : starts) {
            SCOPED_TRACE(testing::Message() << c.name << (start.isEditMode ? " in an edit" : " in a creation"));
            UserFormHarness h(std::nullopt, [&](UserFormFakes& f) {
                f.tradeSettingsPage = c.page;
                // Three pages of 100 records make the 300 named in the expected text; the two must
                // change together.
                f.leveragePageCeiling = 3;
                f.editDetails = details;
            });
            h.bloc->add(start);
            // Waits for the exchange data request, which belongs to the rest of the start, so that
            // the message is checked after the later state changes and not just after the leverage
            // read.
            ASSERT_TRUE(waitUntil([&] { return h.fakes.log.contains(tradingLine<LoadExchangeAllowDataEvent>()); }))
                << h.fakes.log.join(u' ').toStdString();
            EXPECT_TRUE(h.fakes.log.contains(QStringLiteral("tradeSettings(%1)").arg(c.pagesRead)));
            // The page after the last expected one must not be requested; without this check a
            // read that runs on too far would go unnoticed.
            EXPECT_FALSE(h.fakes.log.contains(QStringLiteral("tradeSettings(%1)").arg(c.pagesRead + 1)));
            EXPECT_EQ(h.state().loadProblem(UserFormLoad::leverage), c.told);
            EXPECT_EQ(h.state().maxTradeSettingsLeverage, c.highest);
            EXPECT_FALSE(h.state().isLoadingLeverageOptions);
        }
    }
}

// Going back from the exchange step writes the exchanges first. When that write reports false the
// step must stay 3, or the user would leave with choices that were not stored.
TEST(UserFormBloc, BackStaysWhenTheExchangeWriteFails) {
    UserFormHarness h(userFormAt(kMasterKind, false, 3));
    h.trading->persistResult = false;
    h.bloc->add(PreviousStepEvent{});
    h.settle();
    EXPECT_EQ(h.fakes.log, QStringList{"persistExchanges"});
    EXPECT_EQ(h.state().currentStep, 3);
}

// An administrator editing a main master: the seats go first, and a refusal keeps the details back.
TEST(UserFormBloc, AMainMastersEditWritesItsRentalSeatsBeforeItsPersonalDetails) {
    // Each case goes through Next and then, if Next raised no error, through Save. A missing seat
    // count is caught at Next, so nothing is sent. A refusal by the server shows only at Save, and
    // the personal details are then not written. With the switch off, the seats are sent as -1 and
    // -1.
    const struct {
        const char* name;
        RentalQuotaMode mode;
        bool switchOn;
        const char* masterSeats;
        const char* clientSeats;
        std::optional<Failure> refusal;
        QStringList requests;
        std::optional<QString> error;
    } cases[] = {
        {"seats, then details",
         RentalQuotaMode::adminMainMaster,
         true,
         " 4 ",
         "6",
         std::nullopt,
         {"rental(u7,4,6)", "rentalRead(u7)", "updateMasterPersonal(u7)"},
         std::nullopt},
        {"rental switched off",
         RentalQuotaMode::adminMainMaster,
         false,
         "",
         "",
         std::nullopt,
         {"rental(u7,-1,-1)", "rentalRead(u7)", "updateMasterPersonal(u7)"},
         std::nullopt},
        {"a seat count missing",
         RentalQuotaMode::adminMainMaster,
         true,
         "4",
         "",
         std::nullopt,
         {},
         QStringLiteral("master_quota and client_quota are required")},
        {"the server refuses the seats",
         RentalQuotaMode::adminMainMaster,
         true,
         "4",
         "6",
         ServerFailure(QStringLiteral("Exception: No seats left")),
         {"rental(u7,4,6)"},
         QStringLiteral("No seats left")},
        {"a sub-master's assignment writes no seats here",
         RentalQuotaMode::assignSeats,
         true,
         "4",
         "6",
         std::nullopt,
         {"updateMasterPersonal(u7)"},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserFormState s = userFormAt(kMasterKind, true, 0);
        s.rentalQuota.mode = c.mode;
        s.rentalQuota.switchOn = c.switchOn;
        s.rentalQuota.masterQuota = QLatin1String(c.masterSeats);
        s.rentalQuota.clientQuota = QLatin1String(c.clientSeats);
        UserFormHarness h(s, [&](UserFormFakes& f) {
            f.rentalFailure = c.refusal;
            // What the server answers when the quota is read back. Seats are 4 and 6, and the
            // fifth value, 2, is the used client quota checked at the end.
            f.rentalQuota = RentalQuota{c.switchOn, 4, 6, 1, 2, 3, 4};
        });
        h.bloc->add(NextStepEvent{});
        h.settle();
        // The edit's Save writes what its steps hold, the seats first.
        const bool checked = !h.state().error;
        // Next in an edit only checks the input, so the log must still be empty here. Requests
        // start with the submit event.
        if (checked) {
            EXPECT_EQ(h.fakes.log, QStringList());
            h.bloc->add(SubmitFormEvent{});
            EXPECT_TRUE(waitUntil([&] { return h.state().isSuccess || h.state().error; }));
        }
        EXPECT_EQ(h.fakes.log, c.requests);
        EXPECT_EQ(h.state().error, c.error);
        // A refusal at Save does not move the form back: it stays on step 1, which Next had
        // reached. Only a failed check leaves it on step 0.
        EXPECT_EQ(h.state().currentStep, checked ? 1 : 0);
        EXPECT_FALSE(h.state().isSavingSection);
        if (c.mode == RentalQuotaMode::adminMainMaster && !c.error) {
            // The form shows the server's quota after the write.
            EXPECT_EQ(h.state().rentalQuota.masterQuota, QStringLiteral("4"));
            // The form never held this used count before, and in the switched-off case its seat
            // texts were empty too, so these values can only come from the read after the write.
            EXPECT_EQ(h.state().rentalQuota.usedClientQuota, 2);
        }
    }
}

// An edit is bounded by the limits of the parent its details name, without a shown error when
// they cannot be read; a master under an administrator has none.
TEST(UserFormBloc, AnEditLoadAppliesTheParentsLimits) {
    const struct {
        const char* name;
        QString kind;
        const char* parentRole;
        bool limitsFail;
        // Whether the limits are requested at all, which is separate from whether they arrive. In
        // the failing case the request goes out, but the user's own 5 devices stay.
        bool limitsRead;
        const char* devices;
    } cases[] = {
        {"a client under its master", kClientKind, "MASTER", false, true, "3"},
        {"a sub-master under its master", kMasterKind, "MASTER", false, true, "3"},
        {"a main master under an administrator", kMasterKind, "ADMIN", false, false, "5"},
        {"limits that cannot be read", kClientKind, "MASTER", true, true, "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserDetailsForEdit details;
        details.sectionKeys = {QStringLiteral("personal_details")};
        UserDetailsPersonalDetails personal;
        personal.maxLoginDevices = 5;
        details.details.sections.personalDetails = personal;
        details.details.parentRole = QLatin1String(c.parentRole);
        details.details.parentUserId = 9;
        UserFormHarness h(std::nullopt, [&](UserFormFakes& f) {
            f.editDetails = details;
            UserDetailsParentConstraints limits;
            // The optional has to be filled before the next line writes through it.
            limits.personalDetails = UserDetailsPersonalDetails{};
            limits.personalDetails->maxLoginDevices = 3;
            f.parentLimits = limits;
            if (c.limitsFail)
                f.parentLimitsFailure = ServerFailure(QStringLiteral("down"));
        });
        h.bloc->add(InitializeFormEvent{true, c.kind, QVariantMap{{QStringLiteral("id"), QStringLiteral("u7")}}});
        h.settle();
        EXPECT_EQ(h.fakes.log.contains(QStringLiteral("parentLimits(9)")), c.limitsRead)
            << h.fakes.log.join(u' ').toStdString();
        EXPECT_EQ(h.state().parentPersonalDetails.has_value(), c.limitsRead && !c.limitsFail);
        // The user has 5 devices and the parent allows 3, so the form shows 3 where limits were
        // read. It shows 5 where none apply or the read failed.
        EXPECT_EQ(h.state().allowedDevice, QLatin1String(c.devices));
        EXPECT_FALSE(h.state().error.has_value());
        EXPECT_FALSE(h.state().isLoadingEditDetails);
    }
}

// The exchanges whose spreads the validated draft holds count as imported from then on.
TEST(UserFormBloc, ValidationAddsTheDraftsSpreadExchangesToTheImportedOnes) {
    // The draft names exchanges by id and the form keeps them by name, so ids are looked up among
    // the confirmed and the offered exchanges. " 2 " is trimmed and gives NSE, the number 3 gives
    // MCX, "99" matches nothing, and the bare 7 is no object. The names follow CDS, which was
    // there before, in the draft's order.
    const struct {
        const char* name;
        const char* draftSections;
        QStringList imported;
    } cases[] = {
        {"ids with blanks, allowed and offered exchanges",
         R"([{"section_key": "spread_settings", "payload": {"symbols": [{"exchange_id": " 2 "}, {"exchange_id": 3},
             {"exchange_id": "99"}, 7]}}])",
         {"CDS", "NSE", "MCX"}},
        {"no spread section", R"([])", {"CDS"}},
        {"symbols without exchange ids",
         R"([{"section_key": "spread_settings", "payload": {"symbols": [{}]}}])",
         {"CDS"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserFormState s = userFormAt(kMasterKind, false, 3);
        s.importedSpreadExchanges.insert(QStringLiteral("CDS"));
        s.confirmedAllowedExchanges = {{QStringLiteral("2"), QStringLiteral("NSE"), {}, QString()}};
        s.exchangeAllowItems = {{QStringLiteral("3"), QStringLiteral("MCX"), {}, QString()},
                                {QStringLiteral("4"), QStringLiteral(" "), {}, QString()}};
        UserFormHarness h(s, [&](UserFormFakes& f) {
            f.validated.isValid = true;
            // array() returns its own value, which the loop keeps alive, so the temporary document
            // may go before the first pass.
            for (const QJsonValue& section : QJsonDocument::fromJson(c.draftSections).array()) {
                const QJsonObject o = section.toObject();
                f.validated.sections.append(
                    {QString(), o.value(u"section_key").toString(), o.value(u"payload").toObject()});
            }
        });
        h.bloc->add(ValidateDraftForPreviewEvent{});
        h.settle();
        ASSERT_TRUE(h.state().draftPreview.has_value());
        EXPECT_EQ(h.state().importedSpreadExchanges.values(), c.imported);
    }
}

// A wizard minimised mid-way survives a restart: its state is written to the box, the engine
// goes, a new engine opens the same folder, the same user signs in and a new holder restores the
// input over freshly loaded catalogues. Another user signing in gets nothing and the record goes.
TEST(UserFormBloc, AMinimisedWizardIsRestoredAfterARestartForItsOwnerOnly) {
    const CreateUserDraftOfflineOwner owner{"110", "1", "live"};
    // Differs from the owner in the first value alone, so that one difference must be enough to
    // withhold the record.
    const CreateUserDraftOfflineOwner another{"111", "1", "live"};
    TriggerSettingDefinition status;
    status.id = 7;
    status.key = QStringLiteral("status");
    status.defaultValue = true;
    for (int run = 0; run < 100; ++run) {
        SCOPED_TRACE(run);
        // A new folder for each run keeps records apart. It is declared before the engines and so
        // is removed after them.
        QTemporaryDir dir;
        // The time is taken once and both engines read this same variable, so however long a run
        // takes, the stored times are judged against an unmoving clock.
        QDateTime clock = QDateTime::currentDateTime();
        const auto now = [&clock] { return clock; };
        const QString name = QStringLiteral("RUN%1").arg(run);
        {
            test::OfflineDraftEngine before(dir.path(), now);
            UserFormHarness first(std::nullopt, [](UserFormFakes& f) {
                f.parentLimits = UserDetailsParentConstraints{};
                f.parentLimits->personalDetails = UserDetailsPersonalDetails{};
            });
            first.bloc->add(InitializeFormEvent{false, kClientKind, std::nullopt, QStringLiteral("110"),
                                                QStringLiteral("110"), QStringLiteral("MASTER"), std::nullopt,
                                                std::nullopt, QStringLiteral("1"), QStringLiteral("Main"),
                                                QStringLiteral("1")});
            // Typing starts only when the draft exists and the start's loads are over; a Next sent
            // while the form is busy would make the test depend on timing.
            ASSERT_TRUE(waitUntil([&] { return first.state().draftId && !isNavigationBusy(first.state()); }));
            const auto type = [&](const char* field, const QString& text) {
                first.bloc->add(UpdateFormFieldEvent{QLatin1String(field), text});
            };
            type("name", name);
            type("username", QStringLiteral("client%1").arg(run));
            // Passwords are needed to pass the first step, and they also give the later check
            // something that must be absent from the record.
            type("password", QStringLiteral("Pass#123"));
            type("confirmPassword", QStringLiteral("Pass#123"));
            type("mobile", QStringLiteral("9876543210"));
            first.bloc->add(NextStepEvent{});
            ASSERT_TRUE(waitUntil([&] { return first.state().currentStep == 1 || first.state().error; }));
            // The streamed text is evaluated only when the assertion fails, so the empty optional
            // is not dereferenced on the good path.
            ASSERT_FALSE(first.state().error) << first.state().error->toStdString();
            runTask(before.store->writeState(first.state(), clock.addSecs(600), true, "Create Client", owner));
            first.bloc->close();
        }

        // Held by pointer so that the engine can be destroyed and opened again on the same folder
        // within the run.
        auto after = std::make_unique<test::OfflineDraftEngine>(dir.path(), now);
        after->launchAndSignIn();
        // The star unwraps what runTask returns; what is left is still optional, since the store
        // may have no record for this owner.
        const std::optional<CreateUserDraftOfflineRecord> record = *runTask(after->store->readValid(owner));
        ASSERT_TRUE(record);
        EXPECT_TRUE(record->minimized);
        UserFormHarness restored(std::nullopt, [&](UserFormFakes& f) { f.triggerDefinitions = {status}; });
        restored.bloc->add(RestoreOfflineCreateUserDraftEvent{CreateUserDraftOfflineCodec::toState(record->form)});
        // The catalogues are not part of the typed input and load after the restore, so the checks
        // below have to wait for them and for the form to be idle.
        ASSERT_TRUE(waitUntil([&] {
            return !restored.state().allAdminTriggerDefinitions.isEmpty() && restored.state().rentalQuota.loaded &&
                   !isNavigationBusy(restored.state());
        }));
        const UserFormState& s = restored.state();
        EXPECT_EQ(s.name, name);
        EXPECT_EQ(s.mobile, QStringLiteral("9876543210"));
        EXPECT_EQ(s.currentStep, 1);
        EXPECT_EQ(s.draftId, QStringLiteral("d1"));
        EXPECT_TRUE(s.password.isEmpty()) << "passwords are never stored";
        EXPECT_EQ(s.allAdminTriggerDefinitions, QList<TriggerSettingDefinition>{status}) << "catalogues reloaded";
        // The stored state brought its draft id d1, so the restore must go on with that draft and
        // not open a second one.
        EXPECT_FALSE(restored.fakes.log.contains(QStringLiteral("createDraft(CLIENT,personal_details)")));
        EXPECT_FALSE(s.error) << s.error->toStdString();

        // The restored wizard is minimised again; after the next restart another user signs in.
        runTask(after->store->writeState(s, clock.addSecs(600), true, "Create Client", owner));
        after.reset(); // the engine goes before the next opens its box
        after = std::make_unique<test::OfflineDraftEngine>(dir.path(), now);
        after->launchAndSignIn();
        EXPECT_FALSE(*runTask(after->store->readValid(another)));
        // Looks at the raw storage, because an empty read alone would also fit a record that is
        // hidden from this user but still kept.
        EXPECT_FALSE(after->storage->contains(CreateUserDraftOfflineStore::kKey));
    }
}

// A client's broker choices come from its master's brokers; without a master, or when the list
// cannot be read, the step says so.
TEST(UserFormBloc, AClientsBrokerChoicesComeFromItsMaster) {
    // The options start as "old" to tell the outcomes apart: a good read replaces them, a failed
    // one leaves them, and a client without a master ends with none and sends no request.
    const struct {
        const char* name;
        const char* master;
        std::optional<Failure> failure;
        QStringList requests;
        QStringList options;
        std::optional<QString> error;
    } cases[] = {
        {"the master's brokers, blank ids left out", "4", std::nullopt, {"brokers(4)"}, {"8", "9"}, std::nullopt},
        {"no master chosen", "", std::nullopt, {}, {}, QStringLiteral("Failed to load brokers. Please try again.")},
        {"a failure without a message",
         "4",
         ServerFailure(QString()),
         {"brokers(4)"},
         {"old"},
         QStringLiteral("Failed to load brokers. Please try again.")},
        {"a failure with one",
         "4",
         ServerFailure(QStringLiteral("Exception: Master not found")),
         {"brokers(4)"},
         {"old"},
         QStringLiteral("Master not found")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserFormState s = userFormAt(kClientKind, false, 5);
        s.selectedMaster = QLatin1String(c.master);
        s.parentRole = QStringLiteral("ADMIN");
        s.brokerOptions = {QStringLiteral("old")};
        UserFormHarness h(s, [&](UserFormFakes& f) {
            // " 8 " is trimmed to "8" and the entry with a blank id is dropped together with its
            // name, which leaves the options 8 and 9.
            f.brokers = {{QStringLiteral(" 8 "), QStringLiteral("ALI")},
                         {QStringLiteral(" "), QStringLiteral("NOBODY")},
                         {QStringLiteral("9"), QStringLiteral("BOB")}};
            f.brokersFailure = c.failure;
        });
        h.bloc->add(LoadBrokerOptionsEvent{});
        h.settle();
        EXPECT_EQ(h.fakes.log, c.requests);
        EXPECT_EQ(h.state().brokerOptions, c.options);
        EXPECT_EQ(h.state().error, c.error);
        EXPECT_FALSE(h.state().isLoadingBrokers);
        if (!c.error) {
            EXPECT_EQ(h.state().brokerLabelsById.value(QStringLiteral("9")), QStringLiteral("BOB"));
        }
    }
}

} // namespace
} // namespace brakenvale

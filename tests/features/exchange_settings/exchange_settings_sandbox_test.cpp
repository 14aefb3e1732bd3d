/*
 * Drives ExchangeSettingsBloc, and in some tests the dialogs and tabs above it, against the
 * in-process sandbox server, which keeps real state between requests. Events go in through
 * bloc->add; the tests then wait on the bloc's state until its loading and submitting flags have
 * settled, and compare that state with the server's desk and its captured requests. Several tests
 * route the client through a proxy that drops chosen answers after the server has acted, to show
 * that a second press from the same ActingForm repeats the first one's idempotency key. Such a
 * test has to point the environment at the proxy before the press and end the requests in flight
 * while the proxy still stands.
 */
#include "core/network/acting_form.h"
#include "core/network/api_type.h"
#include "core/utils/env_file.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/exchange_settings/data/exchange_settings_repository_impl.h"
#include "features/exchange_settings/exchange_settings_module.h"
#include "features/exchange_settings/presentation/desktop/exchange_edit_dialog.h"
#include "features/exchange_settings/presentation/desktop/exchange_switch_tab.h"
#include "features/exchange_settings/presentation/desktop/holiday_settings_tab.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc.h"
#include "features/symbol_settings/symbol_settings_module.h"
#include "sandbox/exchange_admin_routes.h"
#include "sandbox/sandbox_catalogue.h"
#include "tests/core/request/modules_sandbox_fixture.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/support/reply_dropping_proxy.h"
#include "tests/support/zone_for_test.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>

#include <QJsonArray>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <ctime>

#include <gtest/gtest.h>

namespace brakenvale::exchange_settings {
namespace {

using test::waitUntil;

// The child of an open dialog of `window` named `name`, once one shows it; null when none does.
template <typename T>
T* inOpenDialog(QWidget* window, const QString& name) {
    // The lambda writes each look-up into found, so after a time-out it holds the last look-up's
    // null. Polling is needed because a dialog may open some turns of the event loop after the
    // click that asks for it.
    T* found = nullptr;
    waitUntil([&] {
        for (CommonDialog* dialog : CommonDialog::openDialogs(window))
            if ((found = dialog->findChild<T*>(name)))
                return true;
        return false;
    });
    return found;
}

class ExchangeSettingsSandboxTest : public test::ModulesSandboxFixture {
protected:
    // Signing in comes before the modules are mounted and the first list is asked for. Waiting for
    // the loaded status means each test body starts from a filled exchange list.
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn();
        mountModules({&makeExchangeSettingsModule});
        bloc = registry.get<ExchangeSettingsBloc>();
        bloc->add(LoadExchangeSettingsEvent{});
        ASSERT_TRUE(waitUntil([this] { return bloc->state().status == LoadStatus::loaded; }));
    }
    // The test's own reference to the bloc is dropped before the fixture takes down what the
    // modules were mounted on.
    void TearDown() override {
        bloc.reset();
        ModulesSandboxFixture::TearDown();
    }

    // Fetched from the registry rather than built here, so tests, tabs and dialogs share one
    // state. The test that mounts a second module fetches it again.
    std::shared_ptr<ExchangeSettingsBloc> bloc;
};

TEST_F(ExchangeSettingsSandboxTest, SlotsCanBeDeletedDownToTheLastOne) {
    bloc->add(LoadMarketTimingsEvent{});
    ASSERT_TRUE(
        waitUntil([this] { return !bloc->state().marketTimingsLoading && !bloc->state().marketTimings.isEmpty(); }));
    // The starting data this test leans on: exchange 1 has two slots, so one can go and the second
    // delete meets the last-slot rule, while exchange 2 has one from the start.
    EXPECT_EQ(bloc->state().marketTimingSessionSlotsByExchangeId.value(1).size(), 2);
    EXPECT_EQ(bloc->state().marketTimingSessionSlotsByExchangeId.value(2).size(), 1);

    bloc->add(LoadExchangeSessionSlotsEvent{1});
    ASSERT_TRUE(
        waitUntil([this] { return bloc->state().sessionSlots.size() == 2 && !bloc->state().sessionSlotsLoading; }));
    bloc->add(DeleteExchangeSessionSlotEvent{1, bloc->state().sessionSlots.first().id});
    // The slot is kept in two places in the state, the open exchange's list and the per-exchange
    // map behind the timings table. Both have to shrink before the next delete, or the last-slot
    // check could be made against an old count.
    ASSERT_TRUE(waitUntil([this] {
        return bloc->state().sessionSlots.size() == 1 &&
               bloc->state().marketTimingSessionSlotsByExchangeId.value(1).size() == 1;
    }));
    server().clearCaptured();
    bloc->add(DeleteExchangeSessionSlotEvent{1, bloc->state().sessionSlots.first().id});
    // There is no wait here: the refusal is already in the state when add returns. Together with
    // the cleared capture list this shows that the bloc refuses the delete itself, without asking
    // the server.
    EXPECT_EQ(bloc->state().errorMessage,
              QStringLiteral("At least one timing slot is required. You cannot delete the last slot."));
    EXPECT_TRUE(server().captured().isEmpty());
}

// Every field of the Market Timing slot cards, existing and new, has its label on show above it,
// tied to it as its buddy and naming it to assistive technology, whatever the field holds.
TEST_F(ExchangeSettingsSandboxTest, SlotCardFieldsCarryTheirLabels) {
    auto window = test::makeWindow({1280, 800});
    // An id and a name are enough to open the dialog; its two cards match the two slots the server
    // holds for exchange 1.
    ExchangeMarketTiming timing;
    timing.exchangeId = 1;
    timing.name = QStringLiteral("NSE");
    openMarketTimingSlotsDialog(window.get(), bloc.get(), timing);
    // Collects the cards afresh on each call, because they appear while the test waits. Hidden
    // ones are passed over, so the counts below are of what a user can see.
    const auto shownCards = [&] {
        QList<QWidget*> cards;
        for (QWidget* card : window->findChildren<QWidget*>())
            if (card->isVisible() &&
                (card->objectName() == u"exchangeSlotCard" || card->objectName() == u"exchangeNewSlotCard"))
                cards << card;
        return cards;
    };
    ASSERT_TRUE(waitUntil([&] { return shownCards().size() == 2; }));
    QAbstractButton* addSlot = window->findChild<QAbstractButton*>(QStringLiteral("market_timing_add_slot"));
    ASSERT_NE(addSlot, nullptr);
    // The click adds a blank card to the two existing ones, so the loop below covers both kinds of
    // card.
    addSlot->click();
    ASSERT_TRUE(waitUntil([&] { return shownCards().size() == 3; }));

    const QList<std::pair<const char*, const char*>> fields{{"exchangeSlotStartEdit", "Start Time"},
                                                            {"exchangeSlotEndEdit", "End Time"},
                                                            {"exchangeSlotTradeStartEdit", "Trade Start Time"},
                                                            {"exchangeSlotRemarkEdit", "Remark"},
                                                            {"exchangeSlotSequenceEdit", "Timing Slot Sequence"}};
    for (QWidget* card : shownCards()) {
        SCOPED_TRACE(card->objectName().toStdString());
        for (const auto& [name, label] : fields) {
            SCOPED_TRACE(name);
            auto* edit = card->findChild<QLineEdit*>(QString::fromLatin1(name));
            ASSERT_NE(edit, nullptr);
            // The label is looked up by its buddy link and not by its text. A label that reads
            // correctly but is tied to no field, or to another one, therefore fails the test.
            const QLabel* caption = nullptr;
            for (const QLabel* l : card->findChildren<QLabel*>())
                if (l->buddy() == edit)
                    caption = l;
            ASSERT_NE(caption, nullptr) << "no label names the field";
            EXPECT_EQ(caption->text(), QString::fromLatin1(label));
            EXPECT_TRUE(caption->isVisible());
            // Both points are mapped into the card's coordinates, since label and field may sit in
            // different parent widgets. A label at y 10 with a height of 16 ends at 26, so its
            // field must begin at 26 or lower.
            EXPECT_LE(caption->mapTo(card, QPoint(0, caption->height())).y(), edit->mapTo(card, QPoint(0, 0)).y())
                << "the label stands above its field";
            EXPECT_EQ(edit->accessibleName(), QString::fromLatin1(label));
        }
    }
    // The dialogs are closed while the window and the bloc they were opened with are still alive.
    CommonDialog::closeAll(window.get());
}

// Created for every exchange on a machine set to UTC, a holiday keeps the India time typed; a
// create that fails part-way reloads the list and says how many were made.
TEST_F(ExchangeSettingsSandboxTest, HolidaysKeepTheirIndiaTimesAndAPartialCreateIsShown) {
    // The zone is set before the first time is built. With the machine on UTC, a conversion that
    // leaned on local time instead of India time would be 5 hours 30 minutes out and show in the
    // checks below.
    test::ZoneForTest machine("UTC");
    sandbox::ExchangeAdminDesk* desk = sandbox::exchangeAdminDesk(server());
    ASSERT_NE(desk, nullptr);
    // The third create fails, so of the four exchanges asked for two get the holiday and the
    // fourth gets none, which is where "2 of 4" comes from.
    desk->failHolidayCreateAt = 3;
    const QDateTime start = holiday_time::fromIndiaWallClock(QDate(2025, 10, 20), QTime(14, 5));
    const QDateTime end = holiday_time::fromIndiaWallClock(QDate(2025, 10, 20), QTime(23, 0));
    // Messages are gathered on each state change instead of being read at the end, because the
    // reload that follows the failure brings further states that need not carry the message.
    QStringList errors;
    QObject::connect(bloc.get(), &StateHolder::stateChanged, [&] {
        if (bloc->state().errorMessage && !errors.contains(*bloc->state().errorMessage))
            errors.append(*bloc->state().errorMessage);
    });
    bloc->add(CreateExchangeHolidayEvent{{1, 2, 3, 4}, QStringLiteral("Diwali"), start, end});
    // The submit flag alone is not enough: the list is read again after the failure, and the two
    // rows show that this second read has arrived.
    ASSERT_TRUE(waitUntil([this] {
        return !bloc->state().holidaySubmitting && !bloc->state().holidaysLoading && bloc->state().holidays.size() == 2;
    }));
    EXPECT_TRUE(errors.contains(QStringLiteral("Holiday created for 2 of 4 exchanges: Holiday service unavailable.")));
    ASSERT_EQ(desk->holidays.size(), 2);
    // India is 5:30 ahead of UTC, so 14:05 typed is 08:35 stored.
    EXPECT_EQ(desk->holidays.first().startUtc, QDateTime(QDate(2025, 10, 20), QTime(8, 35), Qt::UTC));

    // Read back, edited and saved on this machine, the holiday does not move.
    const ExchangeHoliday shown = bloc->state().holidays.first();
    EXPECT_EQ(holiday_time::timeText(shown.startAtIst), QStringLiteral("02:05 PM"));
    bloc->add(UpdateExchangeHolidayEvent{{shown.id}, QStringLiteral("Deepavali"), shown.startAtIst, shown.endAtIst});
    ASSERT_TRUE(waitUntil(
        [this] { return bloc->state().successMessage == u"Holiday updated." || !bloc->state().holidaySubmitting; }));
    ASSERT_TRUE(waitUntil([this] { return !bloc->state().holidaysLoading && !bloc->state().holidaySubmitting; }));
    // Checks the edited holiday and the untouched one alike: both must still start at 08:35 UTC
    // after the round trip through India time and back.
    for (const sandbox::ExchangeAdminDesk::Holiday& h : desk->holidays)
        EXPECT_EQ(h.startUtc, QDateTime(QDate(2025, 10, 20), QTime(8, 35), Qt::UTC));
}

// An exchange's holiday is made, but its answer and the look-up of its outcome are both lost: the
// dialog is told it is not known (not that it failed), and Save pressed again asks under the same
// key for that exchange, so it gets the holiday once, and the dialog tells that exchange's as the
// earlier press's: the whole save where every exchange's was, else after what this press made.
// The exchanges the first press had made before the loss are not made again.
TEST_F(ExchangeSettingsSandboxTest, AHolidayWhoseOutcomeIsNotKnownIsSaidSoAndSavedAgainMadeOnce) {
    sandbox::ExchangeAdminDesk* desk = sandbox::exchangeAdminDesk(server());
    ASSERT_NE(desk, nullptr);
    // The proxy sits in front of the sandbox server, so a dropped answer is lost to the client
    // while the server has already done the work and captured the request.
    test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    // Live_URL now names the proxy, which is what sends the bloc's requests through it. Checks on
    // the server side go to the server directly.
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    const QDateTime start = holiday_time::fromIndiaWallClock(QDate(2025, 11, 5), QTime(9, 0));
    const QDateTime end = holiday_time::fromIndiaWallClock(QDate(2025, 11, 5), QTime(23, 0));
    struct Case {
        const char* name;
        QList<qint64> exchanges;
        QString lostPath; // the exchange whose answer is lost
        QString lostTold;
        int madeFirst; // the holidays on the server after the first press
        QString againTold;
    };
    const QString notKnown = QString(ApiType::kOutcomeUnknownMessage);
    // Exchanges are done in order and the press stops at the lost answer. Losing the first of two
    // leaves 1 holiday and the second exchange not yet asked; losing the second leaves 2, the
    // first of them confirmed, so the message begins "1 of 2" although both exist.
    const Case cases[] = {
        {"the first of two",
         {1, 2},
         QStringLiteral("/api/v1/admin/exchanges/1/holidays"),
         notKnown,
         1,
         QStringLiteral("Holiday created for all exchanges. Your earlier press created it for NSE.")},
        {"the only one",
         {2},
         QStringLiteral("/api/v1/admin/exchanges/2/holidays"),
         notKnown,
         1,
         QStringLiteral("Your earlier press created this holiday.")},
        {"the second of two",
         {1, 2},
         QStringLiteral("/api/v1/admin/exchanges/2/holidays"),
         QStringLiteral("Holiday created for 1 of 2 exchanges: ") + notKnown,
         2,
         QStringLiteral("Your earlier press created this holiday for all exchanges.")},
    };
    for (const Case& c : cases) {
        // The desk outlives a case, so it is emptied for the counts of the next one to start from
        // 0.
        desk->holidays.clear();
        std::optional<QString> told;
        ActingForm dialog; // the holiday dialog Save is pressed in, twice
        const auto save = [&] {
            told.reset();
            // A message counts only from the moment the submit flag has been seen. Without this,
            // one left in the state by the press before could be taken for this press's answer.
            // The first message after that point is kept.
            bool submitted = false;
            const QMetaObject::Connection watch = QObject::connect(bloc.get(), &StateHolder::stateChanged, [&] {
                submitted = submitted || bloc->state().holidaySubmitting;
                if (submitted && !told)
                    told = bloc->state().errorMessage ? bloc->state().errorMessage : bloc->state().successMessage;
            });
            {
                // The scope covers just the add call, which is when the bloc learns which form the
                // press came from. Both presses use the same dialog object, and that is what ties
                // them to one key.
                const ActingForm::Scope pressed(dialog);
                bloc->add(CreateExchangeHolidayEvent{c.exchanges, QStringLiteral("Guru Nanak Jayanti"), start, end});
            }
            EXPECT_TRUE(waitUntil(
                [&] { return submitted && !bloc->state().holidaySubmitting && !bloc->state().holidaysLoading; }));
            // The watcher holds references to locals of this lambda, so it must be cut off before
            // they go.
            QObject::disconnect(watch);
        };
        server().clearCaptured();
        proxy.dropAnswers(QStringLiteral("POST"), c.lostPath);
        // The look-up of the request's outcome has to be lost as well. If it came through, the
        // bloc could learn that the holiday was made and would not report an unknown outcome.
        proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
        save();
        EXPECT_EQ(told, c.lostTold) << c.name;
        EXPECT_EQ(desk->holidays.size(), c.madeFirst) << c.name << ": the lost answer's holiday was made";
        // From here answers pass again, so the second press can hear that its key was already
        // used.
        proxy.clearDrops();

        save();
        EXPECT_EQ(told, c.againTold) << c.name;
        EXPECT_TRUE(bloc->state().holidayByEarlierPress) << c.name;
        // Counted on the server after both presses: for two exchanges there must be 2 holidays,
        // where a repeat under a new key would have left 3.
        EXPECT_EQ(desk->holidays.size(), c.exchanges.size()) << c.name << ": one holiday per exchange";
        // The captured path may also hold requests of other methods, so just the POSTs are kept.
        // Two are due, one per press, and their keys must match.
        QList<sandbox::SandboxRequest> lost;
        for (const sandbox::SandboxRequest& request : server().captured(c.lostPath))
            if (request.method == u"POST")
                lost.append(request);
        ASSERT_EQ(lost.size(), 2) << c.name;
        EXPECT_EQ(lost[0].header(QStringLiteral("idempotency-key")), lost[1].header(QStringLiteral("idempotency-key")))
            << c.name;
    }
    // Called while the local proxy still exists, as requests routed through it may not have ended
    // yet.
    endRequestsInFlight();
}

// "ALL" in Add Holiday is every exchange the server lists and has not deleted, traded or switched
// off: each gets the holiday once, and the tab lists each one's (BSE, switched off, among them).
TEST_F(ExchangeSettingsSandboxTest, AHolidayForAllGoesToEveryExchangeNotDeletedAndIsListedForEach) {
    sandbox::setCatalogueWizardExchanges(server(), true);
    // Keyed by id, so keys() comes out in rising order and can be compared directly with the
    // sorted ids from the server.
    QMap<qint64, QString> expected;
    for (const sandbox::CatalogueExchange& e : sandbox::catalogueListedExchanges(server()))
        if (!e.deleted)
            expected.insert(e.id, e.name);
    // Guards the point of the test: were BSE missing from the expected set, the later comparison
    // could pass without touching a switched-off exchange.
    ASSERT_TRUE(expected.values().contains(QStringLiteral("BSE")));
    bloc->add(LoadExchangeSettingsEvent{});
    // The list loaded in SetUp is older than the catalogue change above, so it is read again. It
    // must be longer than the expected set, because the deleted exchange is listed too yet left
    // out of that set.
    ASSERT_TRUE(waitUntil([&] { return bloc->state().exchangeRecords.size() > expected.size(); }))
        << "the list also names the deleted exchange";

    std::unique_ptr<QWidget> window = test::makeWindow({1280, 800});
    auto* tab = new HolidaySettingsTab(bloc.get(), window.get());
    tab->setGeometry(window->rect());
    window->show();
    // The test stands in for the page that hosts the tab: enter() starts the tab's work, and
    // render() is called by hand once the holidays have loaded.
    tab->enter();
    ASSERT_TRUE(waitUntil([&] { return !bloc->state().holidaysLoading; }));
    tab->render();
    QAbstractButton* add = nullptr;
    for (QAbstractButton* button : tab->findChildren<QAbstractButton*>())
        if (button->text() == u"Add Holiday")
            add = button;
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    QLineEdit* name = inOpenDialog<QLineEdit>(window.get(), QStringLiteral("holidayNameEdit"));
    ASSERT_NE(name, nullptr);
    QTest::keyClicks(name, QStringLiteral("Diwali"));
    // No more than a name is typed, so the exchange choice and the times stay as the dialog opened
    // with them. The ids checked below show that this choice covers all the expected exchanges.
    QTest::mouseClick(name->window()->findChild<QAbstractButton*>(QStringLiteral("holidaySave")), Qt::LeftButton);
    // Save does not send anything yet for the test to wait on: a confirmation opens first, and the
    // create goes out when its dialog_save button is clicked.
    QAbstractButton* yes = inOpenDialog<QAbstractButton>(window.get(), QStringLiteral("dialog_save"));
    ASSERT_NE(yes, nullptr);
    QTest::mouseClick(yes, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        const ExchangeSettingsState& s = bloc->state();
        return !s.holidaySubmitting && !s.holidaysLoading && !s.holidays.isEmpty();
    })) << bloc->state().errorMessage.value_or(QString()).toStdString();
    tab->render();

    // Taken from the server's desk, not from the bloc. The ids are sorted but not made unique, so
    // an exchange given the holiday twice would appear twice and break the comparison.
    QList<qint64> made;
    for (const sandbox::ExchangeAdminDesk::Holiday& h : sandbox::exchangeAdminDesk(server())->holidays)
        made.append(h.exchangeId);
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, expected.keys());
    QStringList listed;
    for (const ExchangeHoliday& h : bloc->state().holidays) // the tab's rows, nothing searched
        listed.append(h.exchangeName);
    listed.sort();
    QStringList names = expected.values();
    names.sort();
    EXPECT_EQ(listed, names);
}

// The odd-lot switch set on two ticked exchanges, its answer and the look-up of its outcome lost:
// the tab keeps both exchanges ticked, so Update pressed again sends the same request under the
// same key instead of asking for a selection anew.
TEST_F(ExchangeSettingsSandboxTest, ASwitchWhoseOutcomeIsNotKnownKeepsItsExchangesTickedAndGoesAgainUnderItsKey) {
    test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    std::unique_ptr<QWidget> window = test::makeWindow({1280, 800});
    auto* tab = new ExchangeSwitchTab(ExchangeSwitch::oddLot, false, bloc.get(), window.get());
    tab->setGeometry(window->rect());
    window->show();
    tab->render();
    QTableView& view = tab->table()->view();
    // The clicks below go to rows 0 and 1, which have to exist first, since an index past the
    // model has no rectangle to click.
    ASSERT_TRUE(waitUntil([&] { return view.model()->rowCount() >= 2; }));
    // visualRect gives viewport coordinates, so the click is sent to the viewport and not to the
    // view around it. Clicking column 0 ticks the row.
    for (int row : {0, 1})
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(view.model()->index(row, 0)).center());
    const QString path = QStringLiteral("/api/v1/admin/exchanges/settings/bulk");
    const auto keys = [&] {
        QStringList sent;
        for (const sandbox::SandboxRequest& request : server().captured(path))
            if (request.method == u"PUT")
                sent.append(request.header(QStringLiteral("idempotency-key")));
        return sent;
    };
    ActingForm page; // the tab's page, Update pressed on it twice; Yes acts for it
    // The argument is the number of PUTs expected since the capture list was cleared, not per
    // press: 1 for the first call and 2 for the second.
    const auto update = [&](qsizetype sent) {
        // Both drops are set anew on each press, so the second press ends with an unknown outcome
        // too and can be compared with the first under equal conditions.
        proxy.dropAnswers(QStringLiteral("PUT"), path);
        proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"));
        {
            const ActingForm::Scope pressed(page);
            QTest::mouseClick(tab->findChild<QAbstractButton*>(QStringLiteral("exchangeSwitchUpdate")), Qt::LeftButton);
        }
        QAbstractButton* yes = inOpenDialog<QAbstractButton>(window.get(), QStringLiteral("dialog_save"));
        // A failed ASSERT leaves only this lambda and not the test, so the test body asserts the
        // number of keys again before it reads them.
        ASSERT_NE(yes, nullptr);
        QTest::mouseClick(yes, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return keys().size() == sent && !bloc->state().batchSubmitting; }));
        EXPECT_EQ(bloc->state().errorMessage, QString(ApiType::kOutcomeUnknownMessage));
        tab->render(); // as the page does on each state of its holder
    };
    server().clearCaptured();
    update(1);
    // The first confirmation must be gone before Update is pressed again. Otherwise the search for
    // dialog_save could find the old dialog's button.
    ASSERT_TRUE(waitUntil([&] { return !ConfirmActionDialog::isOpen(window.get()); }));
    update(2);
    ASSERT_EQ(keys().size(), 2);
    EXPECT_EQ(keys()[0], keys()[1]);
    QList<sandbox::SandboxRequest> sent;
    for (const sandbox::SandboxRequest& request : server().captured(path))
        if (request.method == u"PUT")
            sent.append(request);
    // Equal keys alone would not show that the selection survived. Equal bodies do: the second
    // press named the same two exchanges with the same switch value.
    EXPECT_EQ(sent[0].body, sent[1].body);
    endRequestsInFlight();
}

// Trading starts with the opening time here, so a test needs to give just two times. They are
// passed on as written, with or without a colon.
ExchangeMarketScheduleInput exchangeStoreSchedule(const QString& open, const QString& close) {
    ExchangeMarketScheduleInput schedule;
    schedule.openDayCodes = {QStringLiteral("MON"), QStringLiteral("TUE")};
    schedule.openTime = open;
    schedule.closeTime = close;
    schedule.tradeStartTime = open;
    return schedule;
}

// Finds a record by its exact name and returns a copy, so callers can keep it after the state is
// replaced. An unknown name gives nullopt, which the waits use to tell "not listed yet" or "no
// longer listed".
std::optional<ExchangeSettingApiRecord> exchangeStoreRecord(const ExchangeSettingsState& state, const QString& name) {
    for (const ExchangeSettingApiRecord& r : state.exchangeRecords)
        if (r.name == name)
            return r;
    return std::nullopt;
}

// An exchange created with its schedule is listed with it, edited, switched through the settings
// batch (an unknown id counted as failed) and deleted; the list read back shows each write.
TEST_F(ExchangeSettingsSandboxTest, AnExchangeIsCreatedEditedSwitchedAndDeleted) {
    bloc->add(CreateExchangeEvent{QStringLiteral("NCDX"),
                                  QStringLiteral("FUTURES"),
                                  9,
                                  {},
                                  exchangeStoreSchedule(QStringLiteral("0915"), QStringLiteral("17:00"))});
    // The id is not known beforehand, so the wait goes by name. The copied record then supplies
    // the id for the edit, the batch and the delete, which keep working after the rename.
    ASSERT_TRUE(waitUntil([this] { return exchangeStoreRecord(bloc->state(), QStringLiteral("NCDX")).has_value(); }));
    const ExchangeSettingApiRecord created = *exchangeStoreRecord(bloc->state(), QStringLiteral("NCDX"));
    EXPECT_EQ(created.openTime, QStringLiteral("09:15"));
    // 09:15 India time less 5:30 is 03:45 UTC; the input "0915" had its colon put in on the way.
    EXPECT_EQ(created.openTimeUtc, QStringLiteral("03:45"));
    EXPECT_EQ(created.openDays, QStringLiteral("MON,TUE"));
    EXPECT_EQ(created.createdBy.username, QStringLiteral("admin"));

    bloc->add(UpdateExchangeEvent{created.id,
                                  QStringLiteral("NCDX2"),
                                  exchangeStoreSchedule(QStringLiteral("10:00"), QStringLiteral("18:00")),
                                  {}});
    ASSERT_TRUE(waitUntil([this] { return exchangeStoreRecord(bloc->state(), QStringLiteral("NCDX2")).has_value(); }));
    EXPECT_EQ(exchangeStoreRecord(bloc->state(), QStringLiteral("NCDX2"))->closeTimeIst, QStringLiteral("18:00"));

    // Three rows with one unknown id: two are stored and the third alone is refused, which gives
    // "(1 failed)" instead of an overall failure.
    bloc->add(SubmitExchangeSettingsBatchEvent{{QJsonObject{{"exchange_id", created.id}, {"odd_lot", true}},
                                                QJsonObject{{"exchange_id", 2}, {"high_low_trade_limit", true}},
                                                QJsonObject{{"exchange_id", 99'999}, {"odd_lot", true}}}});
    ASSERT_TRUE(waitUntil(
        [this] { return bloc->state().successMessage && bloc->state().successMessage->contains(u"(1 failed)"); }));
    // The summary message can arrive before the list has been read again, so a second wait looks
    // for the new flag on the MCX record itself.
    ASSERT_TRUE(waitUntil([this] {
        const auto mcx = exchangeStoreRecord(bloc->state(), QStringLiteral("MCX"));
        return mcx && mcx->settings.highLowTradeLimit && !bloc->state().batchSubmitting;
    }));
    EXPECT_TRUE(exchangeStoreRecord(bloc->state(), QStringLiteral("NCDX2"))->settings.oddLot);
    // MCX was sent just the high-low limit. Its odd-lot flag must stay off, which shows that a
    // row's settings do not spill over to another exchange.
    EXPECT_FALSE(exchangeStoreRecord(bloc->state(), QStringLiteral("MCX"))->settings.oddLot);

    bloc->add(DeleteExchangeEvent{created.id, QStringLiteral("closed"), {}});
    // The record has to be gone and the deleting flag cleared, since either can change first. NSE
    // is then checked to show that just the named exchange was removed.
    ASSERT_TRUE(waitUntil([this] {
        return !exchangeStoreRecord(bloc->state(), QStringLiteral("NCDX2")) && !bloc->state().exchangeDeletingId;
    }));
    EXPECT_TRUE(exchangeStoreRecord(bloc->state(), QStringLiteral("NSE")).has_value());
}

// An exchange or schedule write whose answer, and the look-up of its outcome, were lost after the
// server made it: pressed again in the same dialog it asks under the same key, and the page tells
// what the earlier press did, not a new write.
TEST_F(ExchangeSettingsSandboxTest, AWritePressedAgainAfterAnOutcomeNotKnownIsToldAsTheEarlierPresss) {
    // The page's holder with the symbol master beside it, as the shell mounts them.
    mountModules({&makeSymbolSettingsModule});
    // Mounting again calls for the bloc to be fetched again, and its list to be loaded again,
    // before the cases use it.
    bloc = registry.get<ExchangeSettingsBloc>();
    bloc->add(LoadExchangeSettingsEvent{});
    ASSERT_TRUE(waitUntil([this] { return bloc->state().status == LoadStatus::loaded; }));
    test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    bloc->add(LoadMarketTimingsEvent{});
    ASSERT_TRUE(
        waitUntil([this] { return !bloc->state().marketTimingsLoading && !bloc->state().marketTimings.isEmpty(); }));
    // A copy taken before any write. The status case asks for the opposite of this copy's
    // isActive, so both presses send the same value even if the state changes between them.
    const ExchangeMarketTiming timing = bloc->state().marketTimings.first();
    ExchangeSessionSlotInput slot;
    slot.openDayCodes = {QStringLiteral("MON")};
    slot.startTime = QStringLiteral("18:00");
    slot.endTime = QStringLiteral("19:00");
    slot.tradeStartTime = QStringLiteral("18:00");
    slot.sequence = 3;
    // Read at the moment of the press, because the exchange exists only once the create case has
    // run. 0 stands for "not listed".
    const auto ncdx = [this] {
        const std::optional<ExchangeSettingApiRecord> r = exchangeStoreRecord(bloc->state(), QStringLiteral("NCDX"));
        return r ? r->id : qint64(0);
    };
    // Also read at the press: after the create case the new slot is expected at the end of
    // exchange 1's list, behind the two it began with.
    const auto lastSlot = [this] {
        return bloc->state().sessionSlots.isEmpty() ? qint64(0) : bloc->state().sessionSlots.last().id;
    };
    AdminSymbolCreateInput created;
    created.exchangeId = 2;
    created.symbol = created.title = created.segment = QStringLiteral("NEWGOLD");
    created.lotSize = 1;
    bloc->add(OpenTradeDetailEvent{QStringLiteral("MCX")});
    ASSERT_TRUE(waitUntil([this] { return !bloc->state().tradeDetailSymbols.isEmpty(); }));
    // Copied out so that the later symbol cases keep naming one symbol. The lot size is raised by
    // 1 to make the edit a real change.
    SymbolSetting edited = bloc->state().tradeDetailSymbols.first();
    edited.lotSize += 1;
    // Unlike the events, this save returns a task. It is kept here so that it lives past the
    // press, and the wait below also asks whether it is ready.
    std::optional<QCoro::Task<bool>> editing; // the symbol edit dialog's save
    const char* exchanges = "/api/v1/admin/exchanges";
    const char* symbols = "/api/v1/admin/symbol";
    // The cases share one server and run in this order, each building on those before it: the
    // exchange and slot are created, changed and deleted, and the symbol is deleted last because
    // five cases before it use it. Moving a case can leave a later one without its record.
    const struct {
        const char* name;
        const char* method;
        const char* prefix;
        std::function<void()> press;
        const char* told;
    } cases[] = {
        {"create exchange", "POST", exchanges,
         [&] {
             bloc->add(CreateExchangeEvent{QStringLiteral("NCDX"),
                                           QStringLiteral("FUTURES"),
                                           9,
                                           {},
                                           exchangeStoreSchedule(QStringLiteral("09:15"), QStringLiteral("17:00"))});
         },
         "Your earlier press created this exchange."},
        {"update exchange", "PUT", exchanges,
         [&] {
             bloc->add(UpdateExchangeEvent{ncdx(),
                                           QStringLiteral("NCDX"),
                                           exchangeStoreSchedule(QStringLiteral("10:00"), QStringLiteral("18:00")),
                                           {}});
         },
         "Your earlier press updated this exchange."},
        {"settings", "PUT", exchanges,
         [&] {
             bloc->add(SubmitExchangeSettingsBatchEvent{{QJsonObject{{"exchange_id", ncdx()}, {"odd_lot", true}}}});
         },
         "Your earlier press saved these exchange settings."},
        {"market timing status", "PUT", exchanges,
         [&] {
             bloc->add(LoadMarketTimingsEvent{timing, !timing.isActive});
         },
         "Your earlier press updated this market timing status."},
        {"create slot", "POST", exchanges,
         [&] {
             bloc->add(CreateExchangeSessionSlotEvent{1, slot});
         },
         "Your earlier press created this session slot."},
        {"update slot", "PUT", exchanges,
         [&] {
             // Only the end moves, from 19:00 to 19:30, so the update differs from what the create
             // case stored.
             ExchangeSessionSlotInput later = slot;
             later.endTime = QStringLiteral("19:30");
             bloc->add(UpdateExchangeSessionSlotEvent{1, lastSlot(), later});
         },
         "Your earlier press updated this session slot."},
        {"delete slot", "DELETE", exchanges,
         [&] {
             // On the second press lastSlot() still has to name the slot the server deleted after
             // the first. If the list had dropped it, another id would be sent, and the comparison
             // of the two paths below would fail.
             bloc->add(DeleteExchangeSessionSlotEvent{1, lastSlot()});
         },
         "Your earlier press deleted this session slot."},
        {"delete exchange", "DELETE", exchanges,
         [&] {
             // The same holds for the exchange: ncdx() would give 0 if the record had left the
             // list after the unknown outcome, and the two paths would differ.
             bloc->add(DeleteExchangeEvent{ncdx(), QStringLiteral("closed"), {}});
         },
         "Your earlier press deleted this exchange."},
        {"create symbol", "POST", symbols, [&] { bloc->add(CreateAdminSymbolEvent{created}); },
         "Your earlier press created this symbol."},
        {"edit symbol", "PUT", symbols, [&] { editing.emplace(bloc->updateAdminSymbol(edited)); },
         "Your earlier press updated this symbol's settings."},
        {"allow trade", "PUT", symbols,
         [&] {
             bloc->add(SubmitTradeDetailEvent{QStringLiteral("Block"), {edited.symbolId}});
         },
         "Your earlier press updated these symbols."},
        {"watchlist symbol", "PUT", symbols,
         [&] {
             bloc->add(UpdateDefaultSymbolWatchlistEvent{2, edited.symbolId, true, QStringLiteral("MCX"), 1});
         },
         "Your earlier press updated this watchlist setting."},
        {"watchlist symbols", "PUT", symbols,
         [&] {
             bloc->add(
                 BulkUpdateDefaultSymbolWatchlistEvent{2, {{edited.symbolId, false, 2}}, QStringLiteral("MCX"), true});
         },
         "Your earlier press updated these watchlist settings."},
        {"symbol sequence", "PUT", symbols,
         [&] {
             bloc->add(SubmitDefaultSymbolSequenceUpdatesEvent{2, QStringLiteral("MCX"), {{edited.symbolId, true, 3}}});
         },
         "Your earlier press updated this symbol sequence."},
        {"delete symbol", "DELETE", symbols,
         [&] {
             bloc->add(DeleteAdminSymbolEvent{edited.symbolId, QStringLiteral("gone")});
         },
         "Your earlier press deleted this symbol."},
    };
    bloc->add(LoadExchangeSessionSlotsEvent{1});
    ASSERT_TRUE(
        waitUntil([this] { return !bloc->state().sessionSlots.isEmpty() && !bloc->state().sessionSlotsLoading; }));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString method = QLatin1String(c.method);
        // A new form for each case but the same one for both presses in it: the key is to be
        // repeated within a case, not carried over to the next write.
        const ActingForm dialog; // the dialog the write is pressed in
        // What the page tells once the write is answered and the lists are read again.
        const auto press = [&] {
            // Keeps the first message after the press. The watcher is connected before the press
            // because add may change the state before it returns.
            std::optional<QString> told;
            const QMetaObject::Connection watch = QObject::connect(bloc.get(), &StateHolder::stateChanged, [&] {
                const ExchangeSettingsState& s = bloc->state();
                if (!told && (s.errorMessage || s.successMessage))
                    told = s.errorMessage ? s.errorMessage : s.successMessage;
            });
            {
                const ActingForm::Scope pressed(dialog);
                c.press();
            }
            // A case raises just a few of these flags, but waiting for them all lets one wait
            // serve the whole table and keeps a reload from running on into the next press. EXPECT
            // is used because ASSERT cannot return from a lambda that yields a QString.
            EXPECT_TRUE(waitUntil([&] {
                const ExchangeSettingsState& s = bloc->state();
                return told && !s.createExchangeSubmitting && !s.exchangeUpdatingId && !s.exchangeDeletingId &&
                       !s.batchSubmitting && !s.marketTimingStatusUpdatingId && !s.sessionSlotCreating &&
                       !s.sessionSlotUpdatingId && !s.sessionSlotDeletingId && !s.marketTimingsLoading &&
                       !s.sessionSlotsLoading && !s.createSymbolSubmitting && !s.symbolUpdatingId &&
                       !s.tradeDetailSaving && !s.symbolDeletingId && !s.defaultSymbolWatchlistUpdatingId &&
                       !s.defaultSymbolWatchlistBulkUpdating && !s.defaultSymbolsLoading &&
                       (!editing || editing->isReady());
            }));
            QObject::disconnect(watch);
            return told.value_or(QString());
        };
        server().clearCaptured();
        // The drop goes by method and path prefix, so one entry covers the different ids and
        // subpaths of the table's writes. Reads of the lists still get through, being GETs.
        proxy.dropAnswers(method, QLatin1String(c.prefix));
        proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
        EXPECT_EQ(press(), QString(ApiType::kOutcomeUnknownMessage));
        proxy.clearDrops();
        EXPECT_EQ(press(), QLatin1String(c.told));
        // The lists are read through paths with the same prefix, so the method has to match as
        // well. What remains must be exactly two writes, one per press, with the same path and
        // key.
        QList<sandbox::SandboxRequest> sent;
        for (const sandbox::SandboxRequest& request : server().captured())
            if (request.method == method && request.path.startsWith(QLatin1String(c.prefix)))
                sent.append(request);
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(sent[0].path, sent[1].path);
        EXPECT_EQ(sent[0].header(QStringLiteral("idempotency-key")), sent[1].header(QStringLiteral("idempotency-key")));
    }
    endRequestsInFlight();
}

// Exchange writes need the Operations right: a master is refused and nothing is stored.
TEST_F(ExchangeSettingsSandboxTest, ExchangeWritesAreRefusedWithoutTheOperationsRight) {
    // The bloc and its loaded list stay as they are; just the signed-in user changes, so the
    // refusal comes down to that user's rights.
    signIn(QStringLiteral("master"));
    bloc->add(CreateExchangeEvent{QStringLiteral("NOPE"),
                                  QStringLiteral("FUTURES"),
                                  9,
                                  {},
                                  exchangeStoreSchedule(QStringLiteral("09:15"), QStringLiteral("17:00"))});
    ASSERT_TRUE(waitUntil([this] { return bloc->state().errorMessage.has_value(); }));
    // Signs back in as the user SetUp began with, so that the list is read with the rights the
    // other tests have.
    signIn();
    bloc->add(LoadExchangeSettingsEvent{});
    ASSERT_TRUE(waitUntil([this] { return bloc->state().status == LoadStatus::loaded; }));
    EXPECT_FALSE(exchangeStoreRecord(bloc->state(), QStringLiteral("NOPE")).has_value());
    // Four is the number of exchanges before the refused write, so the count also catches one
    // stored under another name.
    EXPECT_EQ(bloc->state().exchangeRecords.size(), 4);
}

// A list read that the server answers late does not replace the answer to the newer search.
TEST_F(ExchangeSettingsSandboxTest, ALateListReplyDoesNotReplaceTheNewerSearch) {
    sandbox::ExchangeAdminDesk* desk = sandbox::exchangeAdminDesk(server());
    ASSERT_NE(desk, nullptr);
    // The delay is meant for the next list read, which is the "NS" search. Its answer is therefore
    // still held back when the later "MC" search is answered.
    desk->delayNextListMs = 300;
    bloc->add(LoadExchangeSettingsEvent{QStringLiteral("NS"), 100});
    bloc->add(LoadExchangeSettingsEvent{QStringLiteral("MC"), 100});
    ASSERT_TRUE(waitUntil([this] { return exchangeStoreRecord(bloc->state(), QStringLiteral("MCX")).has_value(); }));
    // Past the late reply.
    QElapsedTimer waited;
    waited.start();
    // Runs the event loop instead of sleeping, since a late reply is handled only when events are
    // processed. 500 ms is beyond the 300 ms delay, so the old answer has had its chance to do
    // harm.
    while (waited.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Had the late answer been taken, the list would hold the matches for "NS" in place of MCX
    // alone.
    ASSERT_EQ(bloc->state().exchangeRecords.size(), 1);
    EXPECT_EQ(bloc->state().exchangeRecords.first().name, QStringLiteral("MCX"));
}

// Looks a row up by symbol id and returns a copy, or nullopt when the id is not listed. Callers
// that dereference it directly rely on the id being there.
std::optional<DefaultSymbol> exchangeStoreSymbol(const QList<DefaultSymbol>& rows, qint64 id) {
    for (const DefaultSymbol& row : rows)
        if (row.symbolId == id)
            return row;
    return std::nullopt;
}

// A bulk watchlist change is stored item by item (an unknown id fails alone), the tab's reload
// shows it, and the default-watchlist read (what the market watch resets to) lists the new set.
TEST_F(ExchangeSettingsSandboxTest, DefaultWatchlistChangesAreStoredAndReadBackAsTheDefaults) {
    bloc->add(LoadDefaultSymbolsEvent{QStringLiteral("MCX"), std::nullopt});
    ASSERT_TRUE(
        waitUntil([this] { return !bloc->state().defaultSymbolsLoading && !bloc->state().defaultSymbols.isEmpty(); }));
    // The change must start from off, or the wait below could be met before anything was stored.
    // value_or keeps a missing row from being dereferenced.
    ASSERT_FALSE(exchangeStoreSymbol(bloc->state().defaultSymbols, 2004).value_or(DefaultSymbol{}).showInWatchlist);

    // Each item is a symbol id, whether it is shown, and its sequence: 2004 is switched on at 4, 2
    // is switched off, and the last id is unknown to the server.
    const QList<DefaultSymbolSequenceUpdateItem> items{{2004, true, 4}, {2, false, 2}, {99'999, true, 5}};
    bloc->add(BulkUpdateDefaultSymbolWatchlistEvent{2, items, QStringLiteral("MCX"), true});
    // Waits for the reloaded row and for both flags, so the checks after it read the tab's second
    // list and not a state between the write and the reload.
    ASSERT_TRUE(waitUntil([this] {
        const auto added = exchangeStoreSymbol(bloc->state().defaultSymbols, 2004);
        return added && added->showInWatchlist && !bloc->state().defaultSymbolsLoading &&
               !bloc->state().defaultSymbolWatchlistBulkUpdating;
    }));
    EXPECT_FALSE(exchangeStoreSymbol(bloc->state().defaultSymbols, 2)->showInWatchlist);

    const sandbox::SandboxRequest bulk = server().captured(QStringLiteral("/api/v1/admin/symbol/bulk-update")).last();
    // All three items go out in one request: the client does not filter the unknown id, and it is
    // left to the server to refuse it.
    EXPECT_EQ(bulk.json().value(QLatin1String("items")).toArray().size(), 3);

    // A second repository on the same layer reads past the bloc, so the result comes from the
    // server and not from the tab's state.
    ExchangeSettingsRepositoryImpl repository(layer().apiType(), layer().api());
    const auto defaults = test::runTask(repository.getDefaultSymbols(QStringLiteral("MCX"), 2, 1, true));
    ASSERT_TRUE(defaults && defaults->data);
    QList<qint64> ids;
    for (const DefaultSymbol& row : defaults->data->items)
        ids.append(row.symbolId);
    // The ids are sorted because this check is about which symbols belong to the set, not the
    // order they come in.
    std::sort(ids.begin(), ids.end());
    // Symbol 2 has left, 2004 has joined, 1 and 3 were not touched by the request, and the unknown
    // id added nothing.
    EXPECT_EQ(ids, (QList<qint64>{1, 3, 2004}));
    EXPECT_EQ(exchangeStoreSymbol(defaults->data->items, 2004)->sequence, 4);
}

} // namespace
} // namespace brakenvale::exchange_settings

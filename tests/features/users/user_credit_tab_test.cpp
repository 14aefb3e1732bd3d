// The credit tab: its entries, books, checks, the amount in words and the live credits of its user.
#include "core/utils/lost_answer_words.h"
#include "features/user_activity/presentation/desktop/user_credit_columns.h"
#include "tests/features/users/user_activity_tabs_test_support.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// A credit wallet kept as the server would: an entry goes on top with the book's balance after it.
struct BookedCredits : UserCreditRepository, UserDetailsRepository {
    // Holds the params of every submit call, repeats of one entry included, while rows gains a
    // line just for a key not seen before. Comparing the two tells a resend from a double booking.
    QList<SubmitUserCreditParams> submitted;
    // Newest first, since add() prepends. No running balance is stored beside it: balances are
    // worked out from these rows.
    QList<UserCreditTransaction> rows;
    bool equityExchange = false;
    bool answerHeld = false;  // an entry's answer waits while this is set
    int answersLost = 0;      // so many entries are booked but their outcome is told as not known
    bool detailsHeld = false; // so does a read of a user's details
    // Counts history reads, so a test can show that rows arrived without the list being read
    // again.
    int reads = 0;
    QStringList detailsRead;

    // Asks the bloc's own bookBalance over the stored rows, so the fake and the tab work out a
    // book's balance by the same rule.
    DecimalAmount balanceOf(const QString& book) const { return UserCreditBloc::bookBalance(rows, book); }
    // Books one row and stamps the balance it leaves in its own book. The fixture's rows run
    // FUTURES 50000, EQUITY 20000, then a FUTURES debit of 5000 whose balance is 50000 - 5000 =
    // 45000; the EQUITY row plays no part in it.
    void add(const QString& id, const QString& type, qint64 amount, const QString& book, const QString& comment) {
        UserCreditTransaction row;
        row.id = id;
        row.dateTime = QDateTime::currentDateTime();
        row.type = type;
        row.amount = DecimalAmount::fromInteger(amount);
        // Worked out before the row joins the list: balanceOf() reads rows, and a row already in
        // it would be counted while its own balance is still unset. Amounts are stored without a
        // sign, so the type decides whether to add or subtract.
        row.balance = balanceOf(book) + (type == u"Debit" ? -row.amount : row.amount);
        row.comment = comment;
        row.creditBook = book;
        rows.prepend(row);
    }
    QCoro::Task<Result<UserCreditHistoryResult>> getUserCreditHistory(GetUserCreditParams,
                                                                      std::function<bool()>) override {
        ++reads;
        co_return UserCreditHistoryResult{rows, {}};
    }
    // Takes an entry in a fixed order: record the call, wait while the answer is held, book it
    // unless its key came before, then answer or lose the answer.
    QCoro::Task<Result<QString>> submitUserCredit(SubmitUserCreditParams params) override {
        // Recorded ahead of the wait, so a call shows here even while its answer is held back.
        submitted.append(params);
        // Polls every 5 ms through a coroutine sleep, which leaves the event loop running, so a
        // test can go on clicking and typing meanwhile.
        while (answerHeld)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        const bool debit = params.action == UserCreditActionType::debit;
        // The search stops short of the last element because that one is this call itself; with it
        // included, a first entry would find its own key and never be booked.
        const bool seen = std::any_of(submitted.cbegin(), submitted.cend() - 1,
                                      [&](const SubmitUserCreditParams& p) { return p.entryKey == params.entryKey; });
        // Ids start above 100 (the first submit gives "101"), clear of the fixture's "1" to "3".
        if (!seen)
            add(QString::number(100 + submitted.size()), debit ? QStringLiteral("Debit") : QStringLiteral("Credit"),
                params.amount.roundedWhole().value_or(0), params.book, params.comment);
        // Comes after the booking, so the row exists although the caller is told a failure. A
        // resend under the same key then finds itself seen, adds nothing and gets the success
        // answer.
        if (answersLost > 0) {
            --answersLost;
            co_return UnknownFailure(QString(lost_answer::kOutcomeUnknown));
        }
        co_return QStringLiteral("Credit deposited successfully.");
    }
    // Answers with the same figures for whatever user is asked and logs the id, so the order in
    // detailsRead shows whose details were read and when.
    QCoro::Task<Result<std::optional<UserDetailsForEdit>>> getUserDetailsForEdit(QString userId, bool) override {
        detailsRead.append(userId);
        while (detailsHeld)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        UserDetailsForEdit details;
        // The id a follow-up read for the parent must ask for; it appears as "77" in detailsRead.
        details.details.parentUserId = 77;
        UserDetailsPersonalDetails personal;
        // The two limits differ on purpose of telling them apart on screen: 90000 is expected with
        // the Futures book, 40000 with the Equity book.
        personal.creditLimitPerClient = 90000;
        personal.equityCreditLimitPerClient = 40000;
        personal.equityCredit = 7000;
        details.details.sections.personalDetails = personal;
        // Without this entry the user has no equity exchange, and the tab is expected to show no
        // book tabs.
        if (equityExchange) {
            UserDetailsExchangeAllowEntry entry;
            entry.exchangeId = 4;
            entry.exchangeName = QStringLiteral("NSE EQUITY");
            entry.isAllowed = true;
            details.details.sections.exchangeAllow = {entry};
        }
        co_return std::optional<UserDetailsForEdit>(details);
    }
    QCoro::Task<Result<QList<UserDetailsExchangeAllowEntry>>> getExchangeAllow(QString) override {
        // The credit tab's tests need none of the remaining calls; each answers with a failure, so
        // a test that came to lean on one would see it fail.
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<std::optional<UserDetailsParentConstraints>>> getParentConstraints(QString, bool) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<Unit>> updateSection(QString, UserSectionUpdate) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<UserBrokerageUpdateOutcome>> updateBrokerageSection(QString, QJsonObject) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<RentalQuota>> getRentalQuota(QString) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<Unit>> updateRentalQuota(QString, UpdateRentalQuotaRequest) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<UserDetailsSpreadSettingsImportResult>> importSpreadSettingsCsv(QString, QString,
                                                                                       QString) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
};

// Opens real credit tabs over one BookedCredits wallet. Tests set the wallet's flags first, open a
// tab with openTab(), then read the widgets by object name and the wallet by its fields.
class UserCreditTabTest : public UserActivityTabsTest {
protected:
    // Starts from the base fixture's services and replaces what concerns credit: the bloc factory,
    // the right to add entries and whether the limit is enforced.
    UserActivityTabServices creditServices(bool mayAdd, bool master) {
        UserActivityTabServices s = services();
        // The factory captures its own shared pointer instead of the fixture, so the wallet lives
        // as long as a bloc or factory needs it. Each call of the factory builds a new bloc over
        // that same wallet.
        auto booked = credits;
        s.credit = [booked] {
            return std::make_shared<UserCreditBloc>(std::make_shared<GetUserCredit>(booked),
                                                    std::make_shared<SubmitUserCredit>(booked),
                                                    std::make_shared<GetUserDetailsForEdit>(booked));
        };
        s.mayAddCredit = [mayAdd] { return mayAdd; };
        s.enforceCreditLimit = master;
        return s;
    }
    // The defaults describe a session that may add entries but is shown no limit. The tab gets an
    // explicit geometry because nothing lays it out inside the window, and mouse clicks need real
    // positions.
    QWidget* openTab(QWidget* window, bool mayAdd = true, bool master = false) {
        QWidget* tab = createUserCreditTab(user, creditServices(mayAdd, master), window);
        tab->setGeometry(0, 0, 1400, 900);
        tab->show();
        return tab;
    }
    template <class T>
    static T* named(QWidget* tab, const char* name) {
        return tab->findChild<T*>(QString::fromLatin1(name));
    }
    // Visibility is taken relative to the tab, so it doesn't matter whether the window itself is
    // on screen. A widget that was never created counts as not shown.
    static bool shows(QWidget* tab, const char* name) {
        QWidget* widget = named<QWidget>(tab, name);
        return widget && widget->isVisibleTo(tab);
    }
    // Gives an empty text both when no toast is up and when the current one is not a
    // ModernToastCard, so comparing with an empty string means "no message".
    static QString toastOf(QWidget* window) {
        auto* card = qobject_cast<ModernToastCard*>(AppToast::current(window));
        return card ? card->options().message : QString();
    }
    // The texts the tab shows in its column `id` of the credit columns, top to bottom.
    static QStringList column(QWidget* tab, const char* id) {
        auto* table = tab->findChild<ViewDataTable*>(QStringLiteral("activityTabTable"));
        QStringList out;
        const TableColumnDescriptions<UserCreditTransaction> columns = userCreditColumns();
        const auto* described = columns.find(QLatin1String(id));
        // An EXPECT, because gtest's fatal ASSERT macros need a function returning void. The loop
        // below therefore checks the description and the rows again before using them.
        EXPECT_NE(described, nullptr) << id;
        // The column number comes from the descriptions, so it points at the right cells just as
        // long as the table was built with the same columns.
        EXPECT_EQ(table->model().columns(), columns.columns());
        const auto rows = table->model().rows();
        for (int r = 0; described && rows && r < rows->rowCount(); ++r)
            out << rows->cell(r, described->column).displayText();
        return out;
    }

    // Runs for each test, as gtest makes a new fixture object every time. It leaves FUTURES with
    // two rows and a balance of 45000, and EQUITY with one row and 20000.
    std::shared_ptr<BookedCredits> credits = [] {
        auto booked = std::make_shared<BookedCredits>();
        booked->add(QStringLiteral("1"), QStringLiteral("Credit"), 50000, QStringLiteral("FUTURES"),
                    QStringLiteral("Weekly"));
        booked->add(QStringLiteral("2"), QStringLiteral("Credit"), 20000, QStringLiteral("EQUITY"),
                    QStringLiteral("Equity"));
        booked->add(QStringLiteral("3"), QStringLiteral("Debit"), 5000, QStringLiteral("FUTURES"),
                    QStringLiteral("Settle"));
        return booked;
    }();
};

// A master's figures read the user's details, then its parent's. The bloc gone during the first
// read, the second still comes (the figures hold their own share of the read) and nothing of the
// bloc is touched.
TEST_F(UserCreditTabTest, TheFiguresGoOnToTheParentsDetailsWithoutTheBlocGoneMeanwhile) {
    // Set before the load, so that the first read is still waiting when the bloc is destroyed.
    credits->detailsHeld = true;
    auto bloc = std::make_unique<UserCreditBloc>(std::make_shared<GetUserCredit>(credits),
                                                 std::make_shared<SubmitUserCredit>(credits),
                                                 std::make_shared<GetUserDetailsForEdit>(credits));
    bloc->add(LoadUserCredit{{QStringLiteral("42"), QStringLiteral("u42")}, true});
    // The id is logged before the read starts to wait, so one entry here means the read is under
    // way and held. Destroying the bloc earlier could end the work before it began.
    ASSERT_TRUE(waitUntil([&] { return credits->detailsRead.size() == 1; }));
    bloc.reset();
    credits->detailsHeld = false;
    EXPECT_TRUE(waitUntil([&] { return credits->detailsRead.size() == 2; }));
    EXPECT_EQ(credits->detailsRead, (QStringList{"42", "77"}));
}

// What the tab offers follows the session and the user: entries only for a session that may add
// them, the limit only for a master's, the two books only for a user with an equity exchange
// (otherwise the Futures rows alone).
TEST_F(UserCreditTabTest, TheTabOffersEntriesLimitAndBooksAsTheSessionAndTheUserAllow) {
    struct Case {
        const char* name;
        bool mayAdd;
        bool master;
        bool equity;
    };
    // The wallet is the same for all four cases and only its equity flag changes; a new window per
    // case keeps the widgets of one from being found in the next.
    for (const Case& c :
         {Case{"administrator without the right", false, false, false}, Case{"administrator", true, false, false},
          Case{"master", true, true, false}, Case{"master, equity user", true, true, true}}) {
        SCOPED_TRACE(c.name);
        credits->equityExchange = c.equity;
        std::unique_ptr<QWidget> window = test::makeWindow({1400, 900});
        QWidget* tab = openTab(window.get(), c.mayAdd, c.master);
        // Two, not three: the EQUITY row is left out of the Futures book, for the equity user as
        // well, since that book is shown first.
        ASSERT_TRUE(waitUntil([&] { return countOf(*tab) == u"RECORD 2"; })) << countOf(*tab).toStdString();
        // The debit shows as 5000 without a sign; its direction is in the type column.
        EXPECT_EQ(column(tab, "amount"), (QStringList{"5000", "50000"})) << "the Futures rows, newest first";
        EXPECT_EQ(shows(tab, "creditSave"), c.mayAdd);
        EXPECT_EQ(shows(tab, "creditEntryDebit"), c.mayAdd);
        // The limit sits with the entry form, so it takes both the right to add and a master's
        // session.
        EXPECT_EQ(shows(tab, "creditLimit"), c.mayAdd && c.master);
        EXPECT_EQ(shows(tab, "creditBookTabs"), c.equity);
        if (c.mayAdd) {
            // 50000 credited less 5000 debited.
            EXPECT_EQ(named<QLabel>(tab, "creditBalance")->text(), QStringLiteral("Balance 45000"));
        }
        if (c.mayAdd && c.master) {
            EXPECT_EQ(named<QLabel>(tab, "creditLimit")->text(), QStringLiteral("| Limit 90000"));
        }
    }
}

// Switching to the Equity book shows its rows, balance and limit, and starts the entry afresh.
TEST_F(UserCreditTabTest, SwitchingBooksShowsTheOtherBookAndClearsTheEntry) {
    credits->equityExchange = true;
    std::unique_ptr<QWidget> window = test::makeWindow({1400, 900});
    QWidget* tab = openTab(window.get(), true, true);
    ASSERT_TRUE(waitUntil([&] { return shows(tab, "creditBookTabs"); }));
    // Clicks near the left edge, where the indicator is. A radio button reacts just to its
    // indicator and text, and the middle of a stretched one may lie beyond them.
    QTest::mouseClick(named<QRadioButton>(tab, "creditEntryDebit"), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClicks(named<QLineEdit>(tab, "creditAmount"), QStringLiteral("300"));
    QTest::keyClicks(named<QLineEdit>(tab, "creditComment"), QStringLiteral("note"));
    auto* books = named<AppTabBar>(tab, "creditBookTabs");
    QTest::mouseClick(books, Qt::LeftButton, {}, books->tabRect(1).center().toPoint());
    // Read straight after the click, with no wait: the switch filters rows already loaded and
    // needs no new read.
    EXPECT_EQ(countOf(*tab), QStringLiteral("RECORD 1"));
    EXPECT_EQ(column(tab, "comment"), QStringList{"Equity"});
    EXPECT_EQ(named<QLabel>(tab, "creditBalance")->text(), QStringLiteral("Balance 20000"));
    // The equity limit from the details, no longer the 90000 of the Futures book.
    EXPECT_EQ(named<QLabel>(tab, "creditLimit")->text(), QStringLiteral("| Limit 40000"));
    EXPECT_TRUE(named<QLineEdit>(tab, "creditAmount")->text().isEmpty());
    EXPECT_TRUE(named<QLineEdit>(tab, "creditComment")->text().isEmpty());
    // The entry type falls back to Credit too; a Debit choice carried over would book the next
    // amount in the wrong direction.
    EXPECT_TRUE(named<QRadioButton>(tab, "creditEntryCredit")->isChecked());
}

// An entry is checked (digits only, at least 1, a comment) before anything is sent, goes out once
// for a double click into the shown book, clears the fields and is told by one toast.
TEST_F(UserCreditTabTest, AnEntryIsCheckedThenSentOnceAndTheBookFollows) {
    std::unique_ptr<QWidget> window = test::makeWindow({1400, 900});
    QWidget* tab = openTab(window.get());
    auto* amount = named<QLineEdit>(tab, "creditAmount");
    auto* comment = named<QLineEdit>(tab, "creditComment");
    auto* save = named<QPushButton>(tab, "creditSave");
    ASSERT_TRUE(waitUntil([&] { return save->isVisibleTo(tab); }));

    QTest::keyClicks(amount, QStringLiteral("1a-2.5"));
    EXPECT_EQ(amount->text(), QStringLiteral("125")) << "letters and signs cannot be typed";
    amount->clear();
    struct Refusal {
        const char* amount;
        const char* comment;
        const char* message;
    };
    // Zero and an empty amount share one message, and a comment of a single space counts as none.
    for (const Refusal& r : {Refusal{"0", "note", "Amount must be a whole number of at least 1"},
                             Refusal{"", "note", "Amount must be a whole number of at least 1"},
                             Refusal{"40", " ", "Please enter a comment"}}) {
        SCOPED_TRACE(r.message);
        // The first two refusals have the same text, so a toast left from the one before would
        // satisfy the wait without a new one being shown.
        AppToast::dismiss(window.get());
        amount->setText(QString::fromLatin1(r.amount));
        comment->setText(QString::fromLatin1(r.comment));
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return toastOf(window.get()) == QLatin1String(r.message); }));
        EXPECT_EQ(amount->text(), QString::fromLatin1(r.amount)) << "the fields keep their text";
    }
    // All three refusals were settled in the tab; the repository never heard of them.
    EXPECT_TRUE(credits->submitted.isEmpty());

    // The last refusal left "40" and a space in the fields, and typed keys would be added to them.
    amount->clear();
    comment->clear();
    QTest::mouseClick(named<QRadioButton>(tab, "creditEntryDebit"), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClicks(amount, QStringLiteral("700"));
    QTest::keyClicks(comment, QStringLiteral(" cash out "));
    AppToast::dismiss(window.get());
    // Keeps the answer back so that the presses below fall while the entry is on its way.
    credits->answerHeld = true;
    QTest::mouseClick(save, Qt::LeftButton);
    QTest::mouseClick(save, Qt::LeftButton);
    // The fields empty as soon as the entry is sent, not when it is answered. A further press
    // therefore meets empty fields, which would normally bring the amount warning.
    EXPECT_TRUE(amount->text().isEmpty());
    QTest::qWait(20);
    // A third press, after the event loop has run, checks that the guard lasts as long as the
    // entry is pending and not just for the double click.
    QTest::mouseClick(save, Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_EQ(toastOf(window.get()), QString()) << "no warning about the fields the entry cleared";
    credits->answerHeld = false;
    EXPECT_TRUE(amount->text().isEmpty());
    EXPECT_TRUE(comment->text().isEmpty());
    // 45000 - 700. The balance moves once the released answer has come and the book has followed.
    ASSERT_TRUE(waitUntil([&] { return named<QLabel>(tab, "creditBalance")->text() == u"Balance 44300"; }))
        << named<QLabel>(tab, "creditBalance")->text().toStdString();
    ASSERT_EQ(credits->submitted.size(), 1) << "a double click books once";
    const SubmitUserCreditParams& sent = credits->submitted.first();
    EXPECT_EQ(sent.action, UserCreditActionType::debit);
    EXPECT_EQ(sent.amount, DecimalAmount::fromInteger(700));
    // Typed as " cash out " and sent without the outer spaces.
    EXPECT_EQ(sent.comment, QStringLiteral("cash out"));
    EXPECT_EQ(sent.book, QStringLiteral("FUTURES"));
    EXPECT_EQ(sent.profileId, user.userId);
    EXPECT_TRUE(waitUntil([&] { return toastOf(window.get()) == u"Credit deposited successfully."; }))
        << "presses while the entry is on its way are part of it: " << toastOf(window.get()).toStdString();
    EXPECT_EQ(column(tab, "type").first(), QStringLiteral("Debit"));
}

// An entry whose outcome is not known says so and gives back what was typed, so that Save pressed
// again is the same entry (its key), booked once; an entry that was answered clears the fields.
TEST_F(UserCreditTabTest, AnEntryWhoseOutcomeIsNotKnownKeepsWhatWasTypedAndIsAskedAgainAsTheSameEntry) {
    std::unique_ptr<QWidget> window = test::makeWindow({1400, 900});
    QWidget* tab = openTab(window.get());
    auto* amount = named<QLineEdit>(tab, "creditAmount");
    auto* comment = named<QLineEdit>(tab, "creditComment");
    auto* debit = named<QRadioButton>(tab, "creditEntryDebit");
    auto* save = named<QPushButton>(tab, "creditSave");
    ASSERT_TRUE(waitUntil([&] { return save->isVisibleTo(tab); }));
    QTest::mouseClick(debit, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClicks(amount, QStringLiteral("700"));
    QTest::keyClicks(comment, QStringLiteral("cash out"));

    // Loses one answer: the first Save books the row and reports the outcome as unknown, the
    // second is answered normally.
    credits->answersLost = 1;
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return toastOf(window.get()) == QString(lost_answer::kOutcomeUnknown); }))
        << toastOf(window.get()).toStdString();
    EXPECT_EQ(amount->text(), QStringLiteral("700")) << "what was typed is gone";
    EXPECT_EQ(comment->text(), QStringLiteral("cash out"));
    // The entry type must come back with the texts, or the second Save would send a credit instead
    // of the same debit.
    EXPECT_TRUE(debit->isChecked());

    // Cleared so that the next wait can't be confused with the message of the first attempt.
    AppToast::dismiss(window.get());
    // Pressed again after the double-click interval: a press of its own, not a repeat.
    QTest::mouseClick(save, Qt::LeftButton, {}, QPoint(),
                      QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1);
    ASSERT_TRUE(waitUntil([&] { return toastOf(window.get()) == u"Credit deposited successfully."; }))
        << toastOf(window.get()).toStdString();
    // Two sends but one booked row: the equal entryKey is what lets the repository recognise the
    // repeat, checked below by counting the comment in the table.
    ASSERT_EQ(credits->submitted.size(), 2);
    EXPECT_EQ(credits->submitted[1].entryKey, credits->submitted[0].entryKey) << "pressed again, a new entry";
    EXPECT_EQ(credits->submitted[1].amount, DecimalAmount::fromInteger(700));
    EXPECT_EQ(credits->submitted[1].action, UserCreditActionType::debit);
    EXPECT_EQ(column(tab, "comment").count(QStringLiteral("cash out")), 1) << "booked twice";
    EXPECT_TRUE(amount->text().isEmpty());
    EXPECT_TRUE(comment->text().isEmpty());
}

// The amount's words float under the field while it has focus and text, and go when it is
// cleared, on Enter and when the field loses focus.
TEST_F(UserCreditTabTest, TheAmountInWordsFloatsUnderTheFieldWhileTyping) {
    std::unique_ptr<QWidget> window = test::makeWindow({1400, 900});
    QWidget* tab = openTab(window.get());
    auto* amount = named<QLineEdit>(tab, "creditAmount");
    auto* words = named<QLabel>(tab, "creditAmountWords");
    ASSERT_TRUE(waitUntil([&] { return amount->isVisibleTo(tab); }));
    // Focus events reach a field just in an active window, and the words depend on the field
    // having focus.
    window->activateWindow();
    amount->setFocus();
    QTest::keyClicks(amount, QStringLiteral("150000"));
    ASSERT_TRUE(waitUntil([&] { return words->isVisibleTo(tab); }));
    // 150000 is read in Indian units: 1 lakh is 100000, and the remaining 50000 is fifty thousand.
    EXPECT_EQ(words->text(), QStringLiteral("One lakh fifty thousand"));
    // The field's bottom-left corner is mapped into the tab's coordinates, because the field's own
    // position is relative to its direct parent.
    EXPECT_GE(words->y(), amount->mapTo(tab, QPoint(0, amount->height())).y()) << "under the field";
    amount->selectAll();
    QTest::keyClick(amount, Qt::Key_Backspace);
    EXPECT_FALSE(words->isVisibleTo(tab));
    // Typing brings the words back, so that Enter has something to hide.
    QTest::keyClicks(amount, QStringLiteral("25"));
    EXPECT_TRUE(words->isVisibleTo(tab));
    QTest::keyClick(amount, Qt::Key_Return);
    EXPECT_FALSE(words->isVisibleTo(tab));
    // Typing after Enter shows them once more; without that the focus check below would pass on
    // words that were already hidden.
    QTest::keyClicks(amount, QStringLiteral("0"));
    ASSERT_TRUE(words->isVisibleTo(tab));
    named<QLineEdit>(tab, "creditComment")->setFocus();
    EXPECT_FALSE(words->isVisibleTo(tab));
}

// Live credits reach only the tab of the profile they name, through the page slot and the
// broadcast alike: a message delivered twice (and the stored row it repeats) leaves one row, and
// the balance follows. Two tabs of two users, 200 rounds.
TEST_F(UserCreditTabTest, EachTabTakesItsOwnUsersLiveCreditsOnce) {
    std::unique_ptr<QWidget> window = test::makeWindow({1400, 900});
    QWidget* first = openTab(window.get());
    // Profile 8, the receiver of the odd rounds; the even rounds go to profile 5, the fixture's
    // user.
    const UserDetailsStreamUser other{QStringLiteral("8"), QStringLiteral("88"), QStringLiteral("bob")};
    QWidget* second = createUserCreditTab(other, creditServices(true, false), window.get());
    ASSERT_TRUE(waitUntil([&] { return countOf(*first) == u"RECORD 2" && countOf(*second) == u"RECORD 2"; }));
    // Taken once both tabs have loaded, so a later difference could come just from a reload caused
    // by live messages.
    const int reads = credits->reads;
    for (int round = 0; round < 200; ++round) {
        WalletCreditStreamMessage m;
        // Ids from 1000 up, so that none of them matches a stored row.
        m.transactionId = QString::number(1000 + round);
        m.fromProfileId = 3;
        m.toProfileId = round % 2 == 0 ? 5 : 8;
        m.amount = 10;
        // Integer division gives rounds 0 and 1 the same step, one for each profile: both say
        // 45010, and the last pair, 198 and 199, says 46000.
        m.toBalanceAfter = 45000 + 10 * (round / 2 + 1);
        m.txnType = QStringLiteral("CREDIT_TRANSFER");
        // The same message goes out by both routes, so each tab meets its own twice and must match
        // it by transaction id.
        pages.dispatchWalletCredit(m);
        Q_EMIT broadcasts.walletCreditMessages(m);
    }
    // 200 rounds are 100 for each tab, on top of the 2 stored rows; counting both deliveries would
    // give 202.
    ASSERT_TRUE(waitUntil([&] { return countOf(*first) == u"RECORD 102" && countOf(*second) == u"RECORD 102"; }))
        << countOf(*first).toStdString() << " " << countOf(*second).toStdString();
    EXPECT_EQ(named<QLabel>(first, "creditBalance")->text(), QStringLiteral("Balance 46000"));
    EXPECT_EQ(column(first, "type").first(), QStringLiteral("Credit"));
    EXPECT_EQ(credits->reads, reads) << "live rows come without a reload";

    // The stream's copy of a stored entry (its id and "-c") replaces it in place.
    WalletCreditStreamMessage again;
    // The id of the stored FUTURES debit. The message repeats its amount and balance with the
    // viewed profile 5 as the sender, so nothing on screen may change.
    again.transactionId = QStringLiteral("3");
    again.fromProfileId = 5;
    again.toProfileId = 3;
    again.amount = 5000;
    again.fromBalanceAfter = 45000;
    again.txnType = QStringLiteral("CLIENT_CREDIT_WITHDRAW");
    Q_EMIT broadcasts.walletCreditMessages(again);
    // Gives an unwanted extra row time to appear before the count is read.
    QTest::qWait(20);
    EXPECT_EQ(countOf(*first), QStringLiteral("RECORD 102"));
    // With one tab destroyed, a dispatch through the page slot must leave it alone and still be
    // taken as a repeat by the other.
    delete second;
    pages.dispatchWalletCredit(again);
    EXPECT_EQ(countOf(*first), QStringLiteral("RECORD 102"));

    // A movement below 0.0001 is no entry; a wallet snapshot of the viewed profile that says
    // credit was received becomes one for the difference, a snapshot of another profile nothing.
    WalletCreditStreamMessage dust = again;
    // A new id, so that the message can't be dropped as a repeat; what rules it out is its amount,
    // half of 0.0001.
    dust.transactionId = QStringLiteral("dust");
    dust.amount = 0.00005;
    Q_EMIT broadcasts.walletCreditMessages(dust);
    WalletUpdatedStreamMessage snapshot;
    // Profile 8 is not the one viewed in the remaining tab, and its balance of 99999 would be
    // plain to see if it were taken in.
    snapshot.profileId = 8;
    snapshot.creditBalance = QStringLiteral("99999");
    snapshot.reason = QStringLiteral("credit_received");
    Q_EMIT broadcasts.walletUpdatedMessages(snapshot);
    EXPECT_EQ(countOf(*first), QStringLiteral("RECORD 102"));
    snapshot.profileId = 5;
    // The tab stands at 46000, so the snapshot's 46500 becomes a credit of 500.
    snapshot.creditBalance = QStringLiteral("46500");
    Q_EMIT broadcasts.walletUpdatedMessages(snapshot);
    ASSERT_TRUE(waitUntil([&] { return countOf(*first) == u"RECORD 103"; })) << countOf(*first).toStdString();
    EXPECT_EQ(column(first, "amount").first(), QStringLiteral("500"));
    EXPECT_EQ(named<QLabel>(first, "creditBalance")->text(), QStringLiteral("Balance 46500"));
}

} // namespace
} // namespace brakenvale

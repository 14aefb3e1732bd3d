/*
 * Clicks and types through the message, rules and tools feed screens in a test window, with
 * in-memory stores or a small coroutine in place of the network. The stores answer writes with a
 * fixed success and note what they were sent, so a test can compare the screen's request with the
 * user's input. Where a screen asks for confirmation, the test waits for the dialog, presses its
 * button and then waits for the bloc or the store to show the result. Reads and writes finish
 * asynchronously, so a check made before such a wait could see the earlier state. The feed tests
 * use fixed times, which keeps the day groups and the order the same on whatever day they run.
 */
#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/operations/domain/tools_feed.h"
#include "features/operations/presentation/desktop/message_text_editor.h"
#include "features/operations/presentation/desktop/operations_message_page.h"
#include "features/operations/presentation/desktop/rules_page.h"
#include "features/operations/presentation/desktop/tools_feed_dialog.h"

#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/support/run_task.h"
#include <QApplication>
#include <QClipboard>
#include <QCoroTimer>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace brakenvale::operations {
namespace {

using test::waitUntil;

// One object serves as both the list source and the write source, so a created message is there on
// the next read. Update and delete leave `records` as it is; a test that needs to see a deletion
// looks at `deletes`.
class MessageScreenStore final : public MessageSettingsListRemoteDataSource, public MessageSettingsRemoteDataSource {
public:
    QList<MessageSettingRecordModel> records;
    // What the screen sent with one create. The content is not kept here; it goes only into the
    // stored record.
    struct Create {
        QString language;
        QString type;
        qint64 sequence;
        QString title;
        QString audience;
    };
    QList<Create> creates;
    QStringList deletes;

    QCoro::Task<Result<QList<MessageSettingRecordModel>>> getMessageSettings(QString, QString, bool) override {
        // The result takes over this local copy, and `records` keeps its items for the next read.
        auto copy = records;
        co_return copy;
    }
    QCoro::Task<Result<QString>> createMessageSetting(QString content, QString language, QString type, qint64 sequence,
                                                      QString title, QString audience) override {
        creates.append({language, type, sequence, title, audience});
        MessageSettingRecordModel r;
        // Taken before the append: with the three seeded records the first new id is 103 and the
        // next 104, clear of the seeded 1 to 3.
        r.id = records.size() + 100;
        r.title = title;
        r.content = content;
        r.sequence = sequence;
        r.languageCode = language;
        records.append(r);
        co_return QStringLiteral("Saved.");
    }
    QCoro::Task<Result<QString>> updateMessageSetting(QString, QString, QString, QString, qint64, QString) override {
        co_return QStringLiteral("Message updated.");
    }
    QCoro::Task<Result<QString>> deleteMessageSetting(QString id) override {
        deletes.append(id);
        co_return QStringLiteral("Message deleted.");
    }
};

// The language is stored exactly as given, so a code with spaces or small letters reaches the page
// untidied. The content is made from the title.
MessageSettingRecordModel screenMessage(qint64 id, const char* language, qint64 sequence, const char* title) {
    MessageSettingRecordModel r;
    r.id = id;
    r.languageCode = QLatin1String(language);
    r.sequence = sequence;
    r.title = QLatin1String(title);
    r.content = QStringLiteral("Body of ") + QLatin1String(title);
    return r;
}

// Returns the confirm button of the first open dialog that has one, or null while there is none.
// The null lets waitUntil use this function as its condition; the tests then call it again for the
// click.
QAbstractButton* messageConfirmYes(QWidget* window) {
    for (CommonDialog* dialog : CommonDialog::openDialogs(window))
        if (auto* yes = dialog->findChild<QAbstractButton*>(QStringLiteral("dialog_save")))
            return yes;
    return nullptr;
}

// The tab's centre is a point in fractions of a pixel and mouseClick takes whole ones, hence the
// rounding. The index has to be that of an existing tab.
void messageClickTab(AppTabBar* tabs, int index) {
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center().toPoint());
}

class MessageScreens : public ::testing::Test {
protected:
    void SetUp() override {
        window = test::makeWindow();
        store = std::make_shared<MessageScreenStore>();
        // The tests count on these numbers: the highest ENGLISH sequence is 7, HINDI has one
        // record with an untidy code and sequence 0, and there is nothing in GUJARATI.
        store->records = {screenMessage(1, "ENGLISH", 4, "Four"), screenMessage(2, "ENGLISH", 7, "Seven"),
                          screenMessage(3, " hindi ", 0, "Zero")};
    }
    // Opens the page on the given tab. The window is the page's Qt parent and deletes it, so the
    // returned pointer is good only as long as the window. Both blocs work on the one store, and
    // the second takes it twice, for its list and for its writes.
    OperationsMessagePage* openPage(int tab = 0) {
        auto* page =
            new OperationsMessagePage(std::make_shared<OperationsMessageBloc>(store),
                                      std::make_shared<AdminMessagesBloc>(store, store), {}, tab, window.get());
        page->resize(1100, 760);
        page->show();
        return page;
    }
    std::unique_ptr<QWidget> window;
    std::shared_ptr<MessageScreenStore> store;
};

TEST_F(MessageScreens, AnAnnouncementAsksFirstPostsToItsAudienceAndEmptiesTheForm) {
    OperationsMessagePage* page = openPage();
    auto* title = page->findChild<QLineEdit*>(QStringLiteral("announcementTitle"));
    auto* body = page->findChild<MessageTextEditor*>(QStringLiteral("announcementBody"));
    auto* update = page->findChild<QAbstractButton*>(QStringLiteral("announcementUpdate"));
    auto* roll = page->findChild<AppRadioGroup*>(QStringLiteral("announcementRollType"));
    EXPECT_EQ(roll->selectedIndex(), 2); // "Client"

    // The first option is the one that arrives in the store as the audience "all"; without this
    // click the roll type would still be "Client".
    QTest::mouseClick(roll, Qt::LeftButton, {}, roll->optionRect(0).center().toPoint());
    // Three spaces count as no title, and the body is empty too. The check comes after the
    // confirmation: the failure shows once the dialog is accepted, and nothing reaches the store.
    QTest::keyClicks(title, QStringLiteral("   "));
    QTest::mouseClick(update, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return messageConfirmYes(window.get()); }));
    QTest::mouseClick(messageConfirmYes(window.get()), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page->bloc().state().status == LoadStatus::failure; }));
    EXPECT_EQ(page->bloc().state().message, QStringLiteral("Title and message body are required."));
    EXPECT_TRUE(store->creates.isEmpty());

    // keyClicks adds to the text already there, so the three spaces are removed before the real
    // title is typed.
    title->clear();
    QTest::keyClicks(title, QStringLiteral("Maintenance"));
    QTest::keyClicks(body->editor(), QStringLiteral("Tonight at ten"));
    QTest::mouseClick(update, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return messageConfirmYes(window.get()); }));
    QTest::mouseClick(messageConfirmYes(window.get()), Qt::LeftButton);
    // The status was failure before this press, so reaching loaded belongs to this save and not to
    // the refused one.
    ASSERT_TRUE(waitUntil([&] { return page->bloc().state().status == LoadStatus::loaded; }));
    ASSERT_EQ(store->creates.size(), 1);
    EXPECT_EQ(store->creates.at(0).audience, u"all");
    EXPECT_EQ(store->creates.at(0).type, u"announcement");
    EXPECT_EQ(store->creates.at(0).title, u"Maintenance");
    EXPECT_TRUE(title->text().isEmpty());
    EXPECT_TRUE(body->text().isEmpty());
}

TEST_F(MessageScreens, TheTitleTakesAtMostAHundredWordsAndTheRulesRouteOpensItsTab) {
    OperationsMessagePage* page = openPage(1);
    // The tab handed to the page is active in the bloc at once, before any click.
    EXPECT_EQ(page->bloc().state().activeTab, 1);
    messageClickTab(page->findChild<AppTabBar*>(QStringLiteral("operationsMessageTabs")), 0);
    EXPECT_EQ(page->bloc().state().activeTab, 0);
    EXPECT_EQ(page->bloc().state().rollType, u"Client");
    auto* title = page->findChild<QLineEdit*>(QStringLiteral("announcementTitle"));
    // A hundred times "w " is 200 characters ending in a space, so the next letter would begin
    // word 101. The typed "x" is therefore refused: the text stays the same and the counter stays
    // at 100/100.
    QString hundred;
    for (int i = 0; i < 100; ++i)
        hundred += QStringLiteral("w ");
    title->setText(hundred);
    QTest::keyClicks(title, QStringLiteral("x"));
    EXPECT_EQ(title->text(), hundred);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("announcementTitleCounter"))->text(), u"100/100");
}

TEST_F(MessageScreens, AdminMessagesAddWithTheLanguagesNextSequenceAndEditAcrossTabs) {
    OperationsMessagePage* page = openPage(2);
    auto* messages = page->findChild<AdminMessagesPage*>();
    // The page inside this tab has a bloc of its own. Its list must be loaded before a message is
    // added, because the next sequence number depends on the messages already there.
    ASSERT_TRUE(waitUntil([&] { return messages->bloc().state().status == LoadStatus::loaded; }));
    auto* header = messages->findChild<QLabel*>(QStringLiteral("adminMessageHeader"));
    EXPECT_EQ(header->text(), u"Add message (ENGLISH)");
    auto* title = messages->findChild<QLineEdit*>(QStringLiteral("adminMessageTitle"));
    auto* content = messages->findChild<MessageTextEditor*>(QStringLiteral("adminMessageContent"));
    auto* update = messages->findChild<QAbstractButton*>(QStringLiteral("adminMessageUpdate"));

    // An ASSERT that fails in here leaves only the lambda and not the test. That is why the number
    // of creates is asserted again after the first call, before at(0) is read.
    const auto addMessage = [&](const QString& text) {
        const qsizetype before = store->creates.size();
        // The dialog of an earlier save may still be closing. Without this wait messageConfirmYes
        // could return its button instead of the new dialog's.
        ASSERT_TRUE(waitUntil([&] { return !ConfirmActionDialog::isOpen(window.get()); }));
        QTest::keyClicks(title, text);
        content->editor()->insertPlainText(QStringLiteral("नमस्ते दुनिया")); // typed through the input method
        QTest::mouseClick(update, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return messageConfirmYes(window.get()); }));
        QTest::mouseClick(messageConfirmYes(window.get()), Qt::LeftButton);
        // The store notes the create as soon as it is called, while savedMessage shows that the
        // bloc has its answer. The cleared form is checked only after both.
        ASSERT_TRUE(waitUntil(
            [&] { return store->creates.size() == before + 1 && messages->bloc().state().savedMessage.has_value(); }));
    };
    addMessage(QStringLiteral("Welcome"));
    ASSERT_EQ(store->creates.size(), 1);
    // One above 7, the highest ENGLISH sequence, and not one above the count of two records.
    // GUJARATI has no record, so its first message below gets 1.
    EXPECT_EQ(store->creates.at(0).sequence, 8);
    EXPECT_EQ(store->creates.at(0).type, u"message");
    // A message is sent with no audience, unlike the announcement, which names one.
    EXPECT_TRUE(store->creates.at(0).audience.isEmpty());
    EXPECT_TRUE(title->text().isEmpty()) << "a successful save clears the form";

    messageClickTab(messages->findChild<AppTabBar*>(QStringLiteral("adminMessageLanguages")), 2);
    EXPECT_EQ(header->text(), u"Add message (GUJARATI)");
    addMessage(QStringLiteral("Kem cho"));
    EXPECT_EQ(store->creates.at(1).language, u"GUJARATI");
    EXPECT_EQ(store->creates.at(1).sequence, 1);

    // Editing the Hindi record (" hindi ", sequence 0) selects its tab; deleting it clears the form.
    QFrame* card = messages->findChild<QFrame*>(QStringLiteral("adminMessageCard_3"));
    // The card exists while the GUJARATI tab is chosen, so the cards are not tied to the language
    // of the open tab.
    ASSERT_TRUE(card);
    QTest::mouseClick(card->findChild<QToolButton*>(QStringLiteral("adminMessageEdit")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return messages->editedId() == QStringLiteral("3"); }));
    // The stored " hindi " must be trimmed and put in capitals to match HINDI, the tab at index 1.
    EXPECT_EQ(messages->selectedLanguage(), 1);
    EXPECT_EQ(header->text(), u"Edit message (HINDI)");
    EXPECT_EQ(title->text(), u"Zero");
    // Looked up again, since the page may build its cards anew when editing starts and the earlier
    // pointer would then be stale.
    card = messages->findChild<QFrame*>(QStringLiteral("adminMessageCard_3"));
    ASSERT_TRUE(waitUntil([&] { return !ConfirmActionDialog::isOpen(window.get()); }));
    QTest::mouseClick(card->findChild<QToolButton*>(QStringLiteral("adminMessageDelete")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return messageConfirmYes(window.get()); }));
    QTest::mouseClick(messageConfirmYes(window.get()), Qt::LeftButton);
    // The store keeps record 3 in its list, so the recorded id is what shows the deletion. The
    // form checks that follow do not wait, so the form has to be clear by the time the delete is
    // recorded.
    ASSERT_TRUE(waitUntil([&] { return !store->deletes.isEmpty(); }));
    EXPECT_EQ(store->deletes, QStringList{QStringLiteral("3")});
    EXPECT_EQ(messages->editedId(), std::nullopt);
    // Only the editing ends: the page stays on HINDI and goes back to adding.
    EXPECT_EQ(header->text(), u"Add message (HINDI)");
}

TEST(MessageEditorWidget, TheBulletToolAndTheLimitsWorkOnTheTypedText) {
    auto window = test::makeWindow();
    // The first limit is 10 characters, as the counter shows from the start.
    auto* editor = new MessageTextEditor({10, std::nullopt}, 160, window.get());
    editor->show();
    EXPECT_EQ(editor->counter()->text(), u"0/10");
    QTest::keyClicks(editor->editor(), QStringLiteral("abc"));
    QTest::keyClick(editor->editor(), Qt::Key_Return);
    QTest::keyClicks(editor->editor(), QStringLiteral("def"));
    // The cursor moves from 7, the end of "abc\ndef", to 6, inside the second line. The bullet
    // still goes to the start of that line, and its two characters push the cursor on to 8.
    QTest::keyClick(editor->editor(), Qt::Key_Left);
    QTest::mouseClick(editor->bulletTool(), Qt::LeftButton);
    EXPECT_EQ(editor->text(), u"abc\n• def");
    EXPECT_EQ(editor->editor()->textCursor().position(), 8);
    // "abc\n• def" has 9 characters, which leaves room for one: "x" goes in, "y" and "z" do not.
    QTest::keyClicks(editor->editor(), QStringLiteral("xyz"));
    EXPECT_EQ(editor->text().size(), 10) << "typing stops at the limit";
    EXPECT_EQ(editor->counter()->text(), u"10/10");
    // After three presses the alignment has to be left; a cycle of three settings that begins
    // there comes round to it again.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(editor->alignmentTool(), Qt::LeftButton);
    EXPECT_EQ(editor->alignment(), Qt::AlignLeft);
}

// The writes only note what they were given: a created rule never joins the list and a removed one
// stays in it. Tests therefore compare createdSequences and `removed`, not the titles shown after
// a write.
class RulesScreenStore final : public RulesRemoteDataSource {
public:
    // The ENGLISH numbers have a gap and the HINDI rule has the highest number of all. The
    // expected next number 6 thus comes from the highest ENGLISH rule, not from the count (which
    // would give 4) or from the whole list (10).
    QList<RuleEntity> rules{{"1", "One", "first", "ENGLISH", 1},
                            {"2", "Two", "second", "ENGLISH", 2},
                            {"5", "Five", "fifth", "ENGLISH", 5},
                            {"9", "Hindi", "h", "HINDI", 9}};
    QList<qint64> createdSequences;
    QStringList removed;
    QCoro::Task<Result<QList<RuleEntity>>> getRules(QString) override {
        auto copy = rules;
        co_return copy;
    }
    QCoro::Task<Result<QString>> createRule(QString, QString, qint64 sequence, QString) override {
        createdSequences.append(sequence);
        co_return QStringLiteral("Rule saved.");
    }
    QCoro::Task<Result<QString>> updateRule(QString, QString, QString, qint64, QString) override {
        co_return QStringLiteral("Rule updated.");
    }
    QCoro::Task<Result<QString>> deactivateRule(QString id) override {
        removed.append(id);
        co_return QStringLiteral("Rule removed.");
    }
};

// The page must already hold its "rulesList" widget, as the result of the lookup is used at once.
// The titles come in the order of the child widgets, so the order checks need the cards to be
// created in the order they are shown.
QStringList rulesShownTitles(QWidget* page) {
    QStringList out;
    for (QLabel* label :
         page->findChild<QWidget*>(QStringLiteral("rulesList"))->findChildren<QLabel*>(QStringLiteral("ruleTitle")))
        out.append(label->text());
    return out;
}

// Loaded with the rules alone: no write saving and no write's outcome.
bool rulesPlainlyLoaded(const RulesState& state) {
    // The state's own rules are copied into the expected value, so they match whatever they are.
    // The status and the defaults of the remaining fields decide the result.
    return state == RulesState{.status = LoadStatus::loaded, .rules = state.rules};
}

TEST_F(MessageScreens, RulesListInTheirVariantsOrderAndTheNextNumberFollowsTheHighest) {
    // Both pages read the same store through a bloc of their own, so each has its own load to wait
    // for.
    auto rules = std::make_shared<RulesScreenStore>();
    auto* reader = new RulesPage(std::make_shared<RulesBloc>(rules), RulesPage::readOnly(), window.get());
    reader->show();
    ASSERT_TRUE(waitUntil([&] { return rulesPlainlyLoaded(reader->bloc().state()); }));
    // The read-only variant counts upwards and leaves the HINDI rule out.
    EXPECT_EQ(rulesShownTitles(reader), (QStringList{"One", "Two", "Five"}));
    // findChild gives null where there is no such widget: a page that only reads has no title
    // field.
    EXPECT_FALSE(reader->findChild<QLineEdit*>(QStringLiteral("rulesTitle")));

    auto* manager = new RulesPage(std::make_shared<RulesBloc>(rules), RulesPage::managing(), window.get());
    manager->resize(900, 700);
    manager->show();
    ASSERT_TRUE(waitUntil([&] { return rulesPlainlyLoaded(manager->bloc().state()); }));
    // The managing variant lists the same rules from the highest number down.
    EXPECT_EQ(rulesShownTitles(manager), (QStringList{"Five", "Two", "One"}));

    QTest::keyClicks(manager->findChild<QLineEdit*>(QStringLiteral("rulesTitle")), QStringLiteral("Six"));
    QTest::keyClicks(manager->findChild<MessageTextEditor*>(QStringLiteral("rulesContent"))->editor(),
                     QStringLiteral("sixth"));
    QTest::mouseClick(manager->findChild<QAbstractButton*>(QStringLiteral("rulesUpdate")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return messageConfirmYes(window.get()); }));
    QTest::mouseClick(messageConfirmYes(window.get()), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !rules->createdSequences.isEmpty(); }));
    EXPECT_EQ(rules->createdSequences, QList<qint64>{6});

    // Removing the rule being edited empties the form before the request.
    ASSERT_TRUE(waitUntil([&] { return rulesPlainlyLoaded(manager->bloc().state()); }));
    // The dialog of the save has to be gone, or messageConfirmYes could later find its button in
    // place of the removal's.
    ASSERT_TRUE(waitUntil([&] { return !ConfirmActionDialog::isOpen(window.get()); }));
    QFrame* card = manager->findChild<QFrame*>(QStringLiteral("ruleCard_2"));
    ASSERT_TRUE(card);
    QTest::mouseClick(card->findChild<QToolButton*>(QStringLiteral("ruleEdit")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return manager->editedId() == QStringLiteral("2"); }));
    EXPECT_EQ(manager->findChild<QLabel*>(QStringLiteral("rulesHeader"))->text(), u"Edit rule (ENGLISH)");
    card = manager->findChild<QFrame*>(QStringLiteral("ruleCard_2"));
    QTest::mouseClick(card->findChild<QToolButton*>(QStringLiteral("ruleRemove")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return messageConfirmYes(window.get()); }));
    QTest::mouseClick(messageConfirmYes(window.get()), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !rules->removed.isEmpty(); }));
    // The store notes the removal before its answer is handled, and this check does not wait for
    // that answer.
    EXPECT_EQ(manager->editedId(), std::nullopt);
    EXPECT_TRUE(manager->findChild<QLineEdit*>(QStringLiteral("rulesTitle"))->text().isEmpty());
}

MessageEntity feedEntity(const char* id, const char* title, const QDateTime& at) {
    return MessageEntity{QLatin1String(id), QLatin1String(title), QStringLiteral("body"), at, false};
}

// Gives an empty list when no label has the name, which is how a test shows that a notice is
// absent.
QStringList feedTexts(QWidget* content, const QString& name) {
    QStringList out;
    for (QLabel* label : content->findChildren<QLabel*>(name))
        out.append(label->text());
    return out;
}

TEST(ToolsFeedMerge, LiveItemsWinOnAnEqualIdAndEmptyIdsAllStay) {
    const QDateTime t0(QDate(2026, 5, 1), QTime(10, 0));
    // The first list is live, the second published. The live "7" at +60 s stays although the
    // published "7" is newer at +120 s, and two empty ids are not taken for the same item. The
    // result runs from the newest down: +60, +30, 0 and -60 s.
    const QList<MessageEntity> merged =
        mergeFeedItems({feedEntity("7", "live seven", t0.addSecs(60)), feedEntity("", "no id", t0)},
                       {feedEntity("7", "published seven", t0.addSecs(120)),
                        feedEntity("", "no id too", t0.addSecs(30)), feedEntity("8", "eight", t0.addSecs(-60))});
    QStringList titles;
    for (const MessageEntity& item : merged)
        titles.append(item.title);
    EXPECT_EQ(titles, (QStringList{"live seven", "no id too", "no id", "eight"}));
}

// Live items show while the read runs and stay when it fails; the day groups follow the clock;
// a second copy press within two seconds copies nothing more.
TEST(ToolsFeedDialogContent, LiveItemsStandInForLoadingAndErrorsAndCopyingActsOnce) {
    auto window = test::makeWindow();
    AccountStreamRegistry live;
    const QDateTime now(QDate(2026, 5, 10), QTime(12, 0));
    bool fail = true;
    // `fail` is captured by reference, so the test can let the second read succeed. The pause of
    // 30 ms keeps the read open while the loading label and the live item are checked. The
    // coroutine reads its captures after the pause, so the lambda itself must live until the read
    // ends.
    auto bloc = std::make_shared<ToolsFeedBloc>([&fail, now]() -> QCoro::Task<Result<QList<MessageEntity>>> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        if (fail)
            co_return ServerFailure(QStringLiteral("Failed to fetch message settings."));
        co_return QList<MessageEntity>{feedEntity("1", "Published", now.addDays(-1)),
                                       feedEntity("2", "Old one", now.addDays(-9))};
    });
    auto* content = new ToolsFeedContent(
        ToolsFeedKind::announcements, bloc, &live, [now] { return now; }, window.get());
    content->show();
    // No LoadToolsFeed was added by the test, so the first read is already under way when the
    // content is shown.
    EXPECT_EQ(feedTexts(content, QStringLiteral("toolsFeedLoading")), QStringList{"Loading..."});
    AccountStreamFeedItem item;
    item.channel = AccountStreamChannel::announcements;
    // The same id as the published item, so after a good read only one of the two may be shown.
    item.id = QStringLiteral("1");
    item.title = QStringLiteral("Live first");
    item.createdAt = now.addSecs(-60);
    live.prepend(item);
    // Checked without a wait: the new live item takes the place of the loading label right after
    // prepend.
    EXPECT_EQ(feedTexts(content, QStringLiteral("toolsFeedTitle")), QStringList{"Live first"});
    ASSERT_TRUE(waitUntil([&] { return bloc->state().status == LoadStatus::failure; }));
    EXPECT_EQ(feedTexts(content, QStringLiteral("toolsFeedTitle")), QStringList{"Live first"});
    EXPECT_TRUE(feedTexts(content, QStringLiteral("toolsFeedError")).isEmpty());

    fail = false;
    bloc->add(LoadToolsFeed{});
    ASSERT_TRUE(waitUntil([&] { return bloc->state().status == LoadStatus::loaded; }));
    EXPECT_EQ(feedTexts(content, QStringLiteral("toolsFeedTitle")), (QStringList{"Live first", "Old one"}))
        << "the live item replaces the published one of its id";
    // The published "1" was from the day before, but the live item that replaces it is from today,
    // so no group is left for that day. Nine days before 10 May 2026 is 1 May, shown as 01/05/26.
    EXPECT_EQ(feedTexts(content, QStringLiteral("toolsFeedDay")),
              (QStringList{"Today", now.addDays(-9).toString(QStringLiteral("dd/MM/yy"))}));

    auto* copy = content->findChild<QToolButton*>(QStringLiteral("toolsFeedCopy"));
    QTest::mouseClick(copy, Qt::LeftButton);
    // The button found first belongs to the live card. That item was given no body, so the text is
    // its title and a line break.
    EXPECT_EQ(QApplication::clipboard()->text(), u"Live first\n");
    // Other text goes onto the clipboard because a second copy would write the same words again
    // and could not be noticed.
    QApplication::clipboard()->setText(QStringLiteral("other"));
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), u"other");
}

// The feed's first Tab stop is its first card's Copy, the keyboard never resting on the list
// itself, where nothing shows it; Tab goes on from card to card.
TEST(ToolsFeedDialogContent, TheFirstTabStopIsACardsCopyNotTheList) {
    auto window = test::makeWindow();
    const QDateTime now(QDate(2026, 5, 10), QTime(12, 0));
    auto bloc = std::make_shared<ToolsFeedBloc>([now]() -> QCoro::Task<Result<QList<MessageEntity>>> {
        co_return QList<MessageEntity>{feedEntity("1", "First", now.addSecs(-60)),
                                       feedEntity("2", "Second", now.addSecs(-120))};
    });
    // There is no live registry here (null), so the feed shows the published items alone.
    auto* content = new ToolsFeedContent(
        ToolsFeedKind::messages, bloc, nullptr, [now] { return now; }, window.get());
    content->resize(400, 600);
    content->show();
    ASSERT_TRUE(waitUntil([&] { return bloc->state().status == LoadStatus::loaded; }));
    // The window, once active, gives its first Tab stop the focus.
    QApplication::setActiveWindow(window.get());
    const QList<QToolButton*> copies = content->findChildren<QToolButton*>(QStringLiteral("toolsFeedCopy"));
    ASSERT_EQ(copies.size(), 2);
    // An ASSERT, because the Tab press below proves something only if the focus starts on the
    // first card's button.
    ASSERT_EQ(QApplication::focusWidget(), copies.at(0));
    QTest::keyClick(copies.at(0), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), copies.at(1));
}

} // namespace
} // namespace brakenvale::operations

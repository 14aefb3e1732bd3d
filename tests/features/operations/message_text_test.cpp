#include "features/operations/data/message_settings_remote_data_source.h"
#include "features/operations/domain/message_text_rules.h"
#include "features/operations/presentation/admin_messages_form.h"
#include "features/operations/presentation/operations_message_bloc.h"
#include "tests/features/operations/operations_source_test.h"

#include <gtest/gtest.h>

namespace brakenvale::operations {
namespace {

TEST(MessageBulletTool, TogglesTheCursorLineAndMovesTheCursor) {
    struct Case {
        const char* name;
        QString text;
        int start;
        int extent;
        std::optional<int> characterLimit;
        std::optional<QString> text2; // none: refused
        int cursor;
    };
    const QString bullet = QStringLiteral("• ");
    const Case cases[] = {
        {"second line gets a bullet", QStringLiteral("abc\ndef"), 6, 6, std::nullopt, QStringLiteral("abc\n• def"), 8},
        {"and loses it again", QStringLiteral("abc\n• def"), 8, 8, std::nullopt, QStringLiteral("abc\ndef"), 6},
        {"cursor at the very start", QStringLiteral("abc"), 0, 0, std::nullopt, QStringLiteral("• abc"), 2},
        {"empty text", QString(), 0, 0, std::nullopt, bullet, 2},
        {"a dash and a blank go", QStringLiteral("- x"), 3, 3, std::nullopt, QStringLiteral("x"), 1},
        {"a dash before a letter stays", QStringLiteral("-x"), 1, 1, std::nullopt, QStringLiteral("• -x"), 3},
        {"no selection works at the end", QStringLiteral("a\nb"), -1, -1, std::nullopt, QStringLiteral("a\n• b"), 5},
        {"cursor on the line break belongs to the line before", QStringLiteral("ab\ncd"), 2, 2, std::nullopt,
         QStringLiteral("• ab\ncd"), 4},
        {"at the limit nothing changes", QString(4999, u'x'), 0, 0, 5000, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        const std::optional<BulletToggle> toggled =
            toggleBulletAtCursor(c.text, c.start, c.extent, MessageTextLimits{c.characterLimit, std::nullopt});
        ASSERT_EQ(toggled.has_value(), c.text2.has_value()) << c.name;
        if (!toggled)
            continue;
        EXPECT_EQ(toggled->text, *c.text2) << c.name;
        EXPECT_EQ(toggled->cursor, c.cursor) << c.name;
    }
}

// A Devanagari word is fewer characters to the eye than UTF-16 units; the editor and the save
// check must count alike, so what the editor took is never refused on save.
TEST(MessageTextCounts, TheEditorAndTheSaveCountTheSameUnits) {
    const QString namaste = QStringLiteral("नमस्ते"); // 6 units, 3 clusters
    EXPECT_EQ(messageTextLength(namaste), 6);
    const MessageTextLimits editor{5000, std::nullopt};
    QString typed;
    while (true) {
        const QString next = editor.limitEdit(typed, typed + namaste);
        if (next == typed || next.size() < typed.size() + namaste.size()) {
            typed = next;
            break;
        }
        typed = next;
    }
    EXPECT_LE(typed.size(), 5000);
    EXPECT_EQ(adminMessageFormProblem(QStringLiteral("t"), typed), std::nullopt);
    EXPECT_EQ(adminMessageFormProblem(QStringLiteral("t"), typed + namaste),
              QStringLiteral("Content must be at most 5000 characters"));

    // A cut never splits a surrogate pair.
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // two units
    const MessageTextLimits three{3, std::nullopt};
    EXPECT_EQ(three.limitEdit(QString(), QStringLiteral("ab") + face), u"ab");

    EXPECT_EQ(messageWordCount(QStringLiteral("  one two\tthree  ")), 3);
    EXPECT_EQ(messageWordCount(QStringLiteral("   ")), 0);
    const MessageTextLimits words{std::nullopt, 3};
    EXPECT_EQ(words.limitEdit(QStringLiteral("a b c"), QStringLiteral("a b c d")), u"a b c");
    EXPECT_EQ(words.limitEdit(QStringLiteral("a b"), QStringLiteral("a b cc")), u"a b cc");
}

TEST(AdminMessageForm, SequenceValidationOrderAndCardLines) {
    const auto record = [](qint64 id, const char* language, qint64 sequence, const char* title = "",
                           const char* content = "") {
        MessageSettingRecordModel r;
        r.id = id;
        r.languageCode = QLatin1String(language);
        r.sequence = sequence;
        r.title = QString::fromUtf8(title);
        r.content = QString::fromUtf8(content);
        return r;
    };
    const QList<MessageSettingRecordModel> items{record(1, "ENGLISH", 4), record(2, "ENGLISH", 7)};
    EXPECT_EQ(nextAdminMessageSequence(items, QStringLiteral("HINDI")), 1);
    EXPECT_EQ(nextAdminMessageSequence(items, QStringLiteral("ENGLISH")), 8);

    struct Case {
        QString title;
        QString content;
        std::optional<QString> problem;
    };
    const Case cases[] = {
        {QStringLiteral("   "), QString(), QStringLiteral("Enter a title")},
        {QStringLiteral("t"), QStringLiteral(" \n "), QStringLiteral("Enter message content")},
        {QString(101, u'x'), QString(), QStringLiteral("Enter message content")},
        {QString(101, u'x'), QStringLiteral("c"), QStringLiteral("Title must be at most 100 characters")},
        {QStringLiteral("t"), QString(5001, u'x'), QStringLiteral("Content must be at most 5000 characters")},
        {QStringLiteral(" t "), QStringLiteral(" c "), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(adminMessageFormProblem(c.title, c.content), c.problem) << c.title.size();

    EXPECT_EQ(adminMessageDisplayTitle(record(5, "ENGLISH", 1)), u"Message #5");
    EXPECT_TRUE(adminMessageSecondLine(record(5, "ENGLISH", 1)).isEmpty());
    EXPECT_TRUE(adminMessageSecondLine(record(5, "ENGLISH", 1, "Hello", "<b>hello</b>")).isEmpty());
    EXPECT_EQ(adminMessageSecondLine(record(5, "ENGLISH", 1, "Hello", "<b>there</b>")), u"there");
    EXPECT_EQ(adminMessageDisplayTitle(record(5, "ENGLISH", 1, " ", "<p>Body</p>")), u"Body");
    EXPECT_EQ(adminMessageLanguageIndex(QStringLiteral("hindi ")), 1);
    EXPECT_EQ(adminMessageLanguageIndex(QStringLiteral("TAMIL")), std::nullopt);
}

using OperationsMessageTest = OperationsSourceTest<MessageSettingsRemoteDataSourceImpl>;

TEST_F(OperationsMessageTest, AnnouncementsCarryTheirAudienceAndPostOnce) {
    const QString path = QStringLiteral("/api/v1/admin/message-settings");
    struct Case {
        const char* roll;
        const char* audience;
    };
    for (const Case& c :
         {Case{"All", "all"}, Case{" Master ", "master"}, Case{"Client", "client"}, Case{"anyone", "client"}}) {
        OperationsMessageBloc bloc(source);
        server().clearCaptured();
        bloc.add(UpdateMessageEvent{0, QStringLiteral("Body"), QStringLiteral("Title"), QLatin1String(c.roll)});
        bloc.add(UpdateMessageEvent{0, QStringLiteral("Body"), QStringLiteral("Title"), QLatin1String(c.roll)});
        ASSERT_TRUE(test::waitUntil([&] { return bloc.state().status == LoadStatus::loaded; }));
        const QList<sandbox::SandboxRequest> posts = server().captured(path);
        ASSERT_EQ(posts.size(), 1) << c.roll;
        const QJsonObject body = posts.at(0).json();
        EXPECT_EQ(body.value("audience_type").toString(), QLatin1String(c.audience)) << c.roll;
        EXPECT_EQ(body.value("message_type").toString(), u"announcement");
        EXPECT_EQ(body.value("sequence").toInt(), 1);
        EXPECT_EQ(body.value("language_code").toString(), u"ENGLISH");
        EXPECT_EQ(bloc.state().message, QStringLiteral("Message setting created."));
    }

    OperationsMessageBloc bloc(source);
    server().clearCaptured();
    bloc.add(UpdateMessageEvent{0, QStringLiteral("Body"), QStringLiteral("   "), QStringLiteral("All")});
    ASSERT_TRUE(test::waitUntil([&] { return bloc.state().status == LoadStatus::failure; }));
    EXPECT_EQ(bloc.state().message, QStringLiteral("Title and message body are required."));
    EXPECT_TRUE(server().captured(path).isEmpty());
    bloc.add(ChangeRollTypeEvent{QStringLiteral("Master")});
    EXPECT_EQ(bloc.state().status, LoadStatus::initial);
    EXPECT_EQ(bloc.state().message, std::nullopt);

    server().script(QStringLiteral("POST"), path,
                    sandbox::SandboxReply::json(QJsonObject{{"message", "Server down"}}, 500), 1);
    bloc.add(UpdateMessageEvent{0, QStringLiteral("Body"), QStringLiteral("Title"), QStringLiteral("All")});
    ASSERT_TRUE(test::waitUntil([&] { return bloc.state().status == LoadStatus::failure; }));
    EXPECT_EQ(bloc.state().message, QStringLiteral("Server down"));
}

} // namespace
} // namespace brakenvale::operations

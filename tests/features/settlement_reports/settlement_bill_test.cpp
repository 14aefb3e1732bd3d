/*
 * Covers a settlement bill on its way from the server's reply to the page that shows it. Plain
 * tests check how a reply is read and how a file is named; a fixture drives BillGenerateBloc by
 * events against in-memory use cases and a save callback that records what it is given; widget
 * tests build the panel, the text view and the page inside a test window. Replies arrive through
 * coroutine timers, so a test adds an event, waits with test::waitUntil for the state it expects
 * and only then reads the rest. Refusals need no reply and are read straight after the event.
 */
#include "core/widgets/desktop/common/app_dropdown.h"
#include "features/account_stream/presentation/desktop/view_username_filter_dropdown.h"
#include "features/account_stream/user_filter_controls.h"
#include "features/settlement_reports/presentation/bill_generate_bloc.h"
#include "features/settlement_reports/presentation/desktop/bill_generate_page.h"
#include "features/settlement_reports/presentation/desktop/settlement_bill_files.h"
#include "tests/core/export/export_test_support.h"
#include "tests/core/widgets/desktop/common/dropdown_field_text.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/features/settlement_reports/settlement_report_fakes.h"
#include "tests/support/run_task.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using std::chrono::milliseconds;

TEST(SettlementBillRecords, RefusalsNamesAndFormats) {
    // Folds both outcomes into one string. The "ok:" prefix keeps a body that was accepted apart
    // from a message with the same words.
    const auto outcome = [](int status, const QByteArray& body) {
        const Result<QByteArray> read = readSettlementBillReply(status, body);
        return read.isOk() ? std::string("ok:") + read.value().toStdString() : read.failure().message().toStdString();
    };
    EXPECT_EQ(outcome(404, R"({"message": "No bills for this settlement period."})"),
              "No bills for this settlement period.");
    // A null "message" counts as absent, so the next field is read; a number is accepted and
    // turned into text, as 7 becomes "7" below.
    EXPECT_EQ(outcome(400, R"({"error": "Bad type", "message": null})"), "Bad type");
    EXPECT_EQ(outcome(400, R"({"errMessage": 7})"), "7");
    // The first field that holds something decides. A blank "message" is not skipped in favour of
    // "error": the reply falls back to the sentence with the status.
    EXPECT_EQ(outcome(400, R"({"message": "  ", "error": "later"})"), "Failed to generate bill (status 400).");
    EXPECT_EQ(outcome(500, "<html>oops</html>"), "Failed to generate bill (status 500).");
    // The byte C3 opens a two-byte UTF-8 character, but the quote that follows cannot continue it,
    // so the whole body is refused instead of shown with a replacement character.
    EXPECT_EQ(outcome(500, QByteArray("{\"message\": \"caf\xC3\"}")), "Failed to generate bill (status 500).")
        << "a body that is not strict UTF-8 is not read";
    EXPECT_EQ(outcome(0, {}), "Failed to generate bill (status 0).");
    // 204 is a success status, yet without bytes there is nothing to show or save, so it still
    // ends as a failure.
    EXPECT_EQ(outcome(204, {}), "Bill generation returned no data.");
    EXPECT_EQ(outcome(200, "<p>bill</p>"), "ok:<p>bill</p>");

    // The format is matched without regard to case, and both names of the spreadsheet give the
    // same extension. A format that is not known here, such as csv, ends as pdf.
    EXPECT_EQ(settlementBillExtension(QStringLiteral("EXCEL")), QStringLiteral("xlsx"));
    EXPECT_EQ(settlementBillExtension(QStringLiteral("Xlsx")), QStringLiteral("xlsx"));
    EXPECT_EQ(settlementBillExtension(QStringLiteral("csv")), QStringLiteral("pdf"));
    const SettlementPeriod week{3, "2024-01-01", "2024-01-07", "CLOSED"};
    EXPECT_EQ(settlementBillFileName("Advance", week, 3, "xlsx"),
              QStringLiteral("Settlement_Bill_Advance_2024-01-01_to_2024-01-07.xlsx"));
    // Dates go into a file name, so what could form a path or be refused by a file system is
    // dropped: "2024/01/01 09:15" leaves 202401010915, and "../2024:01:07" leaves 20240107. The
    // hyphens of the ordinary dates above stay.
    const SettlementPeriod odd{4, "2024/01/01 09:15", "../2024:01:07", "OPEN"};
    EXPECT_EQ(settlementBillFileName("Regular", odd, 4, "pdf"),
              QStringLiteral("Settlement_Bill_Regular_202401010915_to_20240107.pdf"));
    // Without a period there are no dates to name, so the number passed beside it takes their
    // place.
    EXPECT_EQ(settlementBillFileName("Regular", std::nullopt, 42, "pdf"),
              QStringLiteral("Settlement_Bill_Regular_42.pdf"));
}

// Takes the place of the bill download. A request is noted before the wait, so it counts as sent
// while its reply is still on the way, and the reply is made up after the wait, so it follows
// whatever the test has set by then.
class FakeBills final : public SettlementBillUseCase {
public:
    QList<DownloadSettlementBillParams> asked;
    // While this is empty a call succeeds with a small page naming the profile: 42 gives
    // "<html>bill of 42</html>".
    std::function<Result<QByteArray>(const DownloadSettlementBillParams&)> answer;
    milliseconds delay{1};
    // The parameters come by value because the coroutine still reads them after it was suspended,
    // when a caller's temporary would be gone.
    QCoro::Task<Result<QByteArray>> operator()(DownloadSettlementBillParams params) override {
        asked.append(params);
        co_await QCoro::sleepFor(delay);
        Result<QByteArray> out =
            answer
                ? answer(params)
                : Result<QByteArray>(QByteArray("<html>bill of ") + QByteArray::number(params.profileId) + "</html>");
        co_return out;
    }
};

// Gives each test a bloc whose periods are already loaded. The save callback captures the fixture,
// so a test steers the next save through `cancel` and `saveFailure` and reads what was saved from
// `saved`.
class BillGenerateBlocTest : public ::testing::Test {
protected:
    void SetUp() override {
        periods = std::make_shared<test::FakeSettlementPeriods>();
        // The periods are mixed on purpose: one has a status the bloc must leave out, and 9 starts
        // a week after 10, so the order expected later, 10, 9, 7, is neither the order here nor
        // that of the dates.
        periods->periods = {{1, "2024-01-01", "2024-01-07", "SCHEDULED"},
                            {7, "2024-01-08", "2024-01-14", "CLOSED"},
                            {10, "2024-01-15", "2024-01-21", "OPEN"},
                            {9, "2024-01-22", "2024-01-28", "CLOSED"}};
        bills = std::make_shared<FakeBills>();
        bloc =
            std::make_unique<BillGenerateBloc>(bills, periods, [this](QByteArray bytes, QString title, QString name) {
                return save(std::move(bytes), std::move(title), std::move(name));
            });
        bloc->add(LoadBillSettlementPeriodsEvent{});
        // The fake answers only after a millisecond. Without this wait a test would start with no
        // period chosen and its first request would have none to name.
        test::waitUntil([&] { return !bloc->state().periods.isEmpty(); });
    }
    // Stands for the save dialog. The call is recorded before its outcome is chosen, so cancelled
    // and failed saves are in `saved` too. A set failure wins over `cancel`; a false value means
    // the person closed the dialog without saving.
    QCoro::Task<Result<bool>> save(QByteArray bytes, QString title, QString name) {
        saved.append(title + QLatin1Char('|') + name + QLatin1Char('|') + QString::fromUtf8(bytes));
        if (saveFailure)
            co_return Result<bool>(ExportFailure(*saveFailure));
        co_return Result<bool>(!cancel);
    }
    std::shared_ptr<test::FakeSettlementPeriods> periods;
    std::shared_ptr<FakeBills> bills;
    std::unique_ptr<BillGenerateBloc> bloc;
    QStringList saved;
    bool cancel = false;
    std::optional<QString> saveFailure;
};

// One story in a fixed order: each step builds on the bill, the target profile and the messages
// the step before it left, so a step moved or removed changes what the later ones see.
TEST_F(BillGenerateBlocTest, OpenAndClosedPeriodsTheBillAndItsExports) {
    QList<qint64> ids;
    for (const SettlementPeriod& p : bloc->state().periods)
        ids << p.settlementPeriodId;
    EXPECT_EQ(ids, (QList<qint64>{10, 9, 7}));
    // The open period is chosen without an event once the list is there.
    EXPECT_EQ(bloc->state().selectedPeriodId, 10);
    // Once the periods are there, a further load is ignored; the count of calls stays at the one
    // made during set-up.
    bloc->add(LoadBillSettlementPeriodsEvent{});
    EXPECT_EQ(periods->calls, 1);

    // An export needs the profile of a generated bill. None exists yet, so the event ends in a
    // message and no request.
    bloc->add(ExportBillFileEvent{"pdf"});
    EXPECT_EQ(bloc->state().generateError, QStringLiteral("Please select a username, then generate the bill."));
    // Zero is not a profile id. It is refused before the use case is called, which is why `asked`
    // is still empty below.
    bloc->add(GenerateBillEvent{0});
    EXPECT_EQ(bloc->state().generateError, QStringLiteral("Please select a valid username."));
    EXPECT_TRUE(bills->asked.isEmpty());

    // Type and period are chosen before generating because the request is built from the state at
    // that moment: period 9 instead of the default 10, and the label "Advance" sent in lower case.
    bloc->add(SelectBillTypeEvent{QStringLiteral("Advance")});
    bloc->add(SelectBillSettlementPeriodEvent{9});
    bloc->add(GenerateBillEvent{42});
    // The flag is up as soon as the event was added, before the reply, so the page can show
    // progress at once.
    EXPECT_TRUE(bloc->state().isGenerating);
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().hasBill(); }));
    // The bill for the screen is asked for as html; the export formats make requests of their own
    // later.
    EXPECT_EQ(bills->asked.last(), (DownloadSettlementBillParams{9, 42, "html", "advance"}));
    EXPECT_EQ(bloc->state().lastProfileId, 42);

    bloc->add(ExportBillFileEvent{"EXCEL"});
    bloc->add(ExportBillFileEvent{"EXCEL"}); // a second press while the first runs
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().successMessage.has_value(); }));
    // Exactly one entry proves that the second press was dropped. It reads title, file name and
    // bytes, and the name is made from the chosen type and the dates of period 9, with EXCEL
    // turned into xlsx.
    EXPECT_EQ(
        saved,
        QStringList{QStringLiteral(
            "Save Settlement Bill|Settlement_Bill_Advance_2024-01-22_to_2024-01-28.xlsx|<html>bill of 42</html>")});
    EXPECT_EQ(*bloc->state().successMessage, QStringLiteral("Spreadsheet bill saved."));
    // The export asks the server again in its own format, for the profile of the last bill, and
    // does not convert the HTML on screen.
    EXPECT_EQ(bills->asked.last(), (DownloadSettlementBillParams{9, 42, "xlsx", "advance"}));

    cancel = true;
    bloc->add(ExportBillFileEvent{"pdf"});
    // A cancelled save leaves no message to wait for, so the wait watches the export flag together
    // with the second record. The flag alone could be read too early to prove that the save was
    // reached.
    ASSERT_TRUE(test::waitUntil([&] { return !bloc->state().isExporting && saved.size() == 2; }));
    EXPECT_FALSE(bloc->state().generateError) << "a cancelled save says nothing";
    // The message of the earlier successful export is gone as well, so it cannot be taken for the
    // result of this one.
    EXPECT_FALSE(bloc->state().successMessage);
    cancel = false;
    saveFailure = QStringLiteral("disk full");
    // The download itself works and only the save fails; the message must keep the two apart, so
    // that nobody looks for a missing bill.
    bloc->add(ExportBillFileEvent{"pdf"});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().generateError.has_value(); }));
    EXPECT_EQ(*bloc->state().generateError, QStringLiteral("Bill downloaded but could not be saved: disk full"));

    // A failed generation clears the bill and keeps the earlier profile as the target.
    bills->answer = [](const DownloadSettlementBillParams&) {
        return Result<QByteArray>(ServerFailure(QStringLiteral("No bills for this settlement period.")));
    };
    // Profile 43 is asked for and refused. The id is taken over as target only with a bill that
    // arrived, so 42 stays.
    bloc->add(GenerateBillEvent{43});
    ASSERT_TRUE(test::waitUntil([&] { return !bloc->state().isGenerating; }));
    EXPECT_FALSE(bloc->state().hasBill());
    EXPECT_EQ(bloc->state().lastProfileId, 42);
    // The call succeeds, but a body of white space alone counts as empty and must not become a
    // bill.
    bills->answer = [](const DownloadSettlementBillParams&) { return Result<QByteArray>(QByteArray("  \n")); };
    bloc->add(GenerateBillEvent{43});
    ASSERT_TRUE(test::waitUntil([&] { return !bloc->state().isGenerating; }));
    EXPECT_EQ(bloc->state().generateError, QStringLiteral("Bill generation returned empty HTML."));

    // Another period drops the bill and its target.
    bloc->add(SelectBillSettlementPeriodEvent{7});
    bloc->add(ExportBillFileEvent{"pdf"});
    // The same message as before the first bill shows that target 42 is forgotten; had it been
    // kept, this export would have asked for period 7 with it.
    EXPECT_EQ(bloc->state().generateError, QStringLiteral("Please select a username, then generate the bill."));
}

TEST_F(BillGenerateBlocTest, ABillOnItsWayWhenTheChoiceChangesNeverLands) {
    // Ten milliseconds keep the reply on its way while the next event clears the bill.
    bills->delay = milliseconds(10);
    bloc->add(GenerateBillEvent{42});
    bloc->add(ClearGeneratedBillEvent{});
    // The condition never holds, so this waits its full 30 milliseconds, longer than the reply
    // needs. Without it the checks below would pass merely because the reply had not come yet.
    test::waitUntil([&] { return false; }, milliseconds(30));
    EXPECT_FALSE(bloc->state().hasBill());
    EXPECT_FALSE(bloc->state().isGenerating);
    // The late reply must not set the target either, or an export could run for a bill that is not
    // shown.
    EXPECT_FALSE(bloc->state().lastProfileId);
}

// Follows one bill file from the panel to the opener and back to its removal. The two panels share
// one SettlementBillFiles, so the test can tell a reopened file from a new one.
TEST(SettlementBillPanel, TheBillIsReadInTheWindowAndOpenedOutsideOnlyOnAPress) {
    QTemporaryDir root;
    auto files = std::make_shared<SettlementBillFiles>(root.path());
    test::FakeOpener opener;
    // The window is declared last and therefore destroyed first. It owns the panels, which hold a
    // plain pointer to the opener, so the opener must outlive it.
    auto window = test::makeWindow({1000, 700});
    auto* panel = new BillHtmlPanel(QStringLiteral("<p>first</p><table><tr><td>GOLD</td></tr></table>"), files, &opener,
                                    window.get());
    EXPECT_TRUE(panel->view()->toPlainText().contains(QStringLiteral("first")));
    EXPECT_TRUE(panel->view()->toPlainText().contains(QStringLiteral("GOLD")));
    // Gives an opening that was merely put off the time to happen before the list is checked.
    test::waitUntil([] { return false; }, milliseconds(30));
    EXPECT_TRUE(opener.opened.isEmpty()) << "nothing opens outside by itself";
    panel->openBill(true);
    ASSERT_EQ(opener.opened.size(), 1);
    const QString path = opener.opened.first();
    const QFileInfo file(path);
    // Qt reports an owner's rights twice, as Owner and as User, so both are expected: 0x6000 and
    // 0x0600 make 0x6600. The mask 0x7777 keeps the group and other bits in the comparison, so a
    // right granted to either makes it fail.
    const int ownerOnly =
        (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser).toInt();
    EXPECT_EQ(file.permissions().toInt() & 0x7777, ownerOnly);
    const QFileInfo folder(file.absolutePath());
    // A folder also needs the execute right to be entered, which adds 0x1100 and gives 0x7700.
    const int folderOnly = ownerOnly | (QFileDevice::ExeOwner | QFileDevice::ExeUser).toInt();
    EXPECT_EQ(folder.permissions().toInt() & 0x7777, folderOnly);
    // The bill lies in a folder of its own below the root, so the rights checked above belong to
    // that folder and clearing can remove it whole.
    EXPECT_NE(folder.absoluteFilePath(), QDir(root.path()).absolutePath());
    // A name made from a template must have had its run of X characters replaced.
    EXPECT_FALSE(file.fileName().contains(QStringLiteral("XXXX")));
    EXPECT_EQ(panel->heading()->text(), QStringLiteral("Settlement bill opened in your browser."));
    // Open in Browser opens the same file again.
    panel->openBill(true);
    EXPECT_EQ(opener.opened, (QStringList{path, path}));
    auto* second = new BillHtmlPanel(QStringLiteral("<p>second</p>"), files, &opener, window.get());
    second->openBill(true);
    // Two openings of the first panel and one of the second. Each panel keeps its own file, so a
    // second bill does not overwrite one that a browser may still show.
    ASSERT_EQ(opener.opened.size(), 3);
    EXPECT_NE(opener.opened.last(), path);
    EXPECT_EQ(second->filePath(), opener.opened.last());
    // The opener fails: the heading says where the bill was saved, not that it was opened, and
    // the error why it did not open.
    opener.fail = true;
    // The file is on disk even though the opener refuses it, so the panel can still name a path
    // the person can open by hand.
    second->openBill(true);
    EXPECT_EQ(second->error()->text(), QStringLiteral("It could not be opened in the browser: no program"));
    EXPECT_EQ(second->heading()->text(),
              QStringLiteral("Settlement bill saved to ") + QDir::toNativeSeparators(second->filePath()) + u'.');
    // Removes the files of both panels and the folder made for them; the path checked next is that
    // of the first panel.
    files->clear();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(folder.absoluteFilePath()));
}

// What of a bill's HTML reaches the view: its text and tables; never a script, a style, a frame,
// an image or anything fetched by address, and a link only to a place a person may follow.
TEST(SettlementBillPanel, OnlyTheBillsOwnTextReachesTheView) {
    struct Case {
        const char* html;
        const char* kept; // in the safe HTML
        const char* gone; // not in it (empty: nothing to check)
    };
    // Two rows are easy to break. The second has its script in capitals and never closed, so all
    // that follows the tag must go. The last has "on=3" and "src=desk" in plain text, which must
    // stay because they are not attributes of a tag.
    const Case cases[] = {
        {"<p>P&amp;L</p><script>alert(1)</script><td>5</td>", "<td>5</td>", "alert"},
        {"<p>a</p><SCRIPT type=x>steal()", "<p>a</p>", "steal"},
        {"<style>body{background:url(http://x/y.png)}</style><b>b</b>", "<b>b</b>", "x/y.png"},
        {"<img src=\"http://tracker/p.gif\"><i>i</i>", "<i>i</i>", "tracker"},
        {"<link rel=stylesheet href=\"https://x/s.css\"><u>u</u>", "<u>u</u>", "s.css"},
        {"<iframe src=\"file:///etc/passwd\"></iframe><p>f</p>", "<p>f</p>", "passwd"},
        {"<p onclick=\"run()\" onmouseover='go()'>t</p>", "<p>t</p>", "run()"},
        {"<td style=\"background:url(file:///x)\">c</td>", "<td>c</td>", "file:"},
        {"<a href=\"https://example.com/help\">help</a>", "href=\"https://example.com/help\"", ""},
        {"<a href=\"mailto:desk@example.com\">mail</a>", "mailto:desk@example.com", ""},
        {"<a href=\"javascript:run()\">x</a>", "<a>x</a>", "javascript"},
        {"<a href='file:///etc/passwd'>x</a>", "<a>x</a>", "passwd"},
        {"<p>Carried on=3 lots src=desk</p>", "<p>Carried on=3 lots src=desk</p>", ""},
    };
    for (const Case& c : cases) {
        const QString safe = BillTextView::safeHtml(QString::fromUtf8(c.html));
        EXPECT_TRUE(safe.contains(QString::fromUtf8(c.kept))) << c.html << " → " << safe.toStdString();
        // An empty string is found in any text, so a row with nothing to check has to skip the
        // search. Case is ignored, so a remnant in other capitals is found too.
        if (*c.gone) {
            EXPECT_FALSE(safe.contains(QString::fromUtf8(c.gone), Qt::CaseInsensitive)) << c.html;
        }
    }
    // Allowed are http and https with a host, and mailto. "bill.html" has no scheme and
    // "http:relative" has a scheme but no host, so neither names a place outside.
    for (const auto& [url, opens] : {std::pair("https://example.com", true), std::pair("http://example.com/a", true),
                                     std::pair("mailto:desk@example.com", true), std::pair("file:///etc/passwd", false),
                                     std::pair("javascript:run()", false), std::pair("ftp://example.com", false),
                                     std::pair("bill.html", false), std::pair("http:relative", false)})
        EXPECT_EQ(BillTextView::opensLink(QUrl(QString::fromLatin1(url))), opens) << url;
    // The view itself fetches nothing, even from a file the HTML names.
    BillTextView view;
    // The HTML is set directly, without safeHtml, so the check does not depend on the image having
    // been stripped. The resource is then asked for by hand, and an invalid QVariant is how Qt
    // says there is none.
    view.setHtml(QStringLiteral("<img src=\"file:///etc/hostname\"><p>x</p>"));
    EXPECT_FALSE(
        view.loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///etc/hostname"))).isValid());
}

// Shows whose bill Generate asks for: a client's own, taken from the session, and for an
// administrator none until a user type is picked.
TEST(SettlementBillPage, GenerateAsksForWhatIsMissingByRole) {
    auto periods = std::make_shared<test::FakeSettlementPeriods>();
    periods->periods = {{10, "2024-01-15", "2024-01-21", "OPEN"}};
    auto bills = std::make_shared<FakeBills>();
    // Builds a page for a session. The factory refers to the fakes of the test, which outlive the
    // page; the session is copied into its lambda because the parameter ends with this call while
    // the page may ask again later.
    const auto page = [&](BillSessionView session, QWidget* parent) {
        BillGenerateServices services;
        services.newBloc = [&] {
            return std::make_shared<BillGenerateBloc>(
                bills, periods, [](QByteArray, QString, QString) -> QCoro::Task<Result<bool>> { co_return true; });
        };
        services.session = [session] { return session; };
        return new BillGeneratePage(services, parent);
    };
    // The role is compared without regard to case, and one that is neither client nor
    // administrator falls into `other`.
    EXPECT_EQ(BillGeneratePage::groupOf({true, "Client", "5"}), BillGeneratePage::Group::client);
    EXPECT_EQ(BillGeneratePage::groupOf({true, "ADMIN", "2"}), BillGeneratePage::Group::administrator);
    EXPECT_EQ(BillGeneratePage::groupOf({true, "MASTER", "3"}), BillGeneratePage::Group::other);
    auto window = test::makeWindow({1200, 700});
    auto* client = page({true, "client", "5"}, window.get());
    // Generate needs a period, and the default one is chosen only once the list has arrived.
    ASSERT_TRUE(test::waitUntil([&] { return !client->bloc()->state().periods.isEmpty(); }));
    client->generate();
    ASSERT_TRUE(test::waitUntil([&] { return client->bloc()->state().hasBill(); }));
    EXPECT_EQ(bills->asked.last().profileId, 5) << "a client's bill is its own";
    // The id of a session is text. "abc" is no number, so there is no profile to ask for, and no
    // other id takes its place.
    auto* lost = page({true, "client", "abc"}, window.get());
    EXPECT_EQ(lost->profileToGenerate(), std::nullopt);
    auto* admin = page({true, "ADMIN", "2"}, window.get());
    ASSERT_TRUE(test::waitUntil([&] { return !admin->bloc()->state().periods.isEmpty(); }));
    // The pages share one fake, which already holds the client's request, so the count is compared
    // with its earlier value and not with zero.
    const qsizetype asked = bills->asked.size();
    admin->generate(); // no user type: "Please select User Type first." and nothing sent
    EXPECT_EQ(bills->asked.size(), asked);
}

// The user filter's sources: one master ("m1", id 77) to choose, no tree.
ViewUserFilterCubit::Sources oneMasterUsers() {
    ViewUserFilterCubit::Sources sources;
    sources.filteredUsers = [](UserFilterParams) -> QCoro::Task<Result<QList<FilterUser>>> {
        Result<QList<FilterUser>> users = QList<FilterUser>{FilterUser{"77", "m1", "MASTER"}};
        co_return users;
    };
    // An empty tree is a success with no nodes, so the filter has no error to show.
    sources.hierarchy = []() -> QCoro::Task<Result<QList<FilterUserNode>>> {
        Result<QList<FilterUserNode>> none = QList<FilterUserNode>();
        co_return none;
    };
    return sources;
}

// Picking a user type brings the username field into the bar. The other fields must neither move
// nor change size when it appears, so their places are taken before and after the pick.
TEST(SettlementBillPage, AnAdministratorsUserTypeReadsUnchosenUntilPickedAndTheBarHoldsStill) {
    auto periods = std::make_shared<test::FakeSettlementPeriods>();
    periods->periods = {{10, "2024-01-15", "2024-01-21", "OPEN"}};
    auto bills = std::make_shared<FakeBills>();
    ViewUserFilterSession filterSession;
    // The page gets a plain pointer to this cubit, so the cubit is declared before the window that
    // owns the page and is destroyed after it.
    ViewUserFilterCubit users(oneMasterUsers(), filterSession);
    BillGenerateServices services;
    services.newBloc = [&] {
        return std::make_shared<BillGenerateBloc>(
            bills, periods, [](QByteArray, QString, QString) -> QCoro::Task<Result<bool>> { co_return true; });
    };
    services.session = [] { return BillSessionView{true, "ADMIN", "2"}; };
    services.users = &users;
    auto window = test::makeWindow({1400, 700});
    auto* page = new BillGeneratePage(services, window.get());
    // Both measurements need the same, known width, so the page takes the size of the window
    // before it is shown.
    page->resize(window->size());
    page->show();
    ASSERT_TRUE(test::waitUntil([&] { return !page->bloc()->state().periods.isEmpty(); }));
    auto* type = test::find<AppDropdown>(page, QStringLiteral("bill_user_type"));
    ASSERT_TRUE(type);
    EXPECT_EQ(test::dropdownFieldText(*type), QStringLiteral("User Type")) << "Generate refuses a bill without one";

    // What the bar and the body hold, where they stand on the page.
    const QStringList placed = {QStringLiteral("bill_period"), QStringLiteral("bill_user_type"),
                                QStringLiteral("bill_type"), QStringLiteral("viewButton"),
                                QStringLiteral("bill_body_text")};
    // Writes each place as text, position relative to the page and then size, such as "10,20
    // 200x36", so a failed comparison can be read at once.
    const auto places = [&] {
        QStringList out;
        for (const QString& name : placed) {
            const QWidget* widget = test::find<QWidget>(page, name);
            const QPoint at = widget ? widget->mapTo(page, QPoint()) : QPoint();
            out.append(
                widget
                    ? QStringLiteral("%1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(widget->width()).arg(widget->height())
                    : QString());
        }
        return out;
    };
    const QStringList before = places();
    // Sends the signal of a pick without opening the list. The first places have to be taken
    // before this.
    Q_EMIT type->changed(QStringLiteral("Master"));
    ASSERT_TRUE(
        test::waitUntil([&] { return test::find<QWidget>(page, QStringLiteral("bill_username"))->isVisible(); }));
    // Becoming visible does not mean the layout is done, so the places are measured only after a
    // pause.
    test::waitUntil([] { return false; }, milliseconds(30)); // the layout settles
    EXPECT_EQ(test::dropdownFieldText(*type), QStringLiteral("Master"));
    const QStringList after = places();
    for (qsizetype i = 0; i < placed.size(); ++i)
        EXPECT_EQ(after.at(i), before.at(i)) << placed.at(i).toStdString();
}

// A field of the bar reads what applies or, while nothing does, its placeholder: the period while
// the list is read (a period is chosen by default only once it is), the username until a user is.
TEST(SettlementBillPage, EachFieldReadsWhatAppliesOrItsPlaceholder) {
    // The two roles reach the username field in different ways; the rest of the test is the same
    // for both.
    struct Case {
        const char* role;
        bool picksUserType; // the username shows once a user type is picked
    };
    for (const Case& c : {Case{"ADMIN", true}, Case{"MASTER", false}}) {
        SCOPED_TRACE(c.role);
        auto periods = std::make_shared<test::FakeSettlementPeriods>();
        periods->periods = {{10, "2024-01-15", "2024-01-21", "OPEN"}, {9, "2024-01-08", "2024-01-14", "CLOSED"}};
        auto bills = std::make_shared<FakeBills>();
        ViewUserFilterSession filterSession;
        ViewUserFilterCubit users(oneMasterUsers(), filterSession);
        BillGenerateServices services;
        services.newBloc = [&] {
            return std::make_shared<BillGenerateBloc>(
                bills, periods, [](QByteArray, QString, QString) -> QCoro::Task<Result<bool>> { co_return true; });
        };
        // The session lambda holds its own copy of the role.
        const QString role = QString::fromLatin1(c.role);
        services.session = [role] { return BillSessionView{true, role, "3"}; };
        services.users = &users;
        auto window = test::makeWindow({1400, 700});
        auto* page = new BillGeneratePage(services, window.get());
        page->resize(window->size());
        page->show();
        auto* period = test::find<AppDropdown>(page, QStringLiteral("bill_period"));
        ASSERT_TRUE(period);
        QStringList shownWhileLoading;
        // Loading lasts about as long as the fake's one millisecond, and a look afterwards would
        // miss it. The text is therefore taken at each state change while the flag is up, and the
        // connection has to exist before the wait below lets the load run.
        QObject::connect(page->bloc(), &BillGenerateBloc::stateChanged, page, [&] {
            if (page->bloc()->state().isLoadingPeriods)
                shownWhileLoading.append(test::dropdownFieldText(*period));
        });
        EXPECT_EQ(test::dropdownFieldText(*period), QStringLiteral("Settlement Period")) << "before the list is asked";
        ASSERT_TRUE(test::waitUntil([&] { return !page->bloc()->state().periods.isEmpty(); }));
        // Without an entry the loop below would check nothing and still pass.
        ASSERT_FALSE(shownWhileLoading.isEmpty());
        for (const QString& shown : shownWhileLoading)
            EXPECT_EQ(shown, QStringLiteral("Settlement Period")) << "no period applies yet";
        EXPECT_EQ(test::dropdownFieldText(*period), periods->periods.first().displayLabel()) << "the open one";

        auto* username = test::find<ViewUsernameFilterDropdown>(page, QStringLiteral("bill_username"));
        ASSERT_TRUE(username && username->dropdown());
        // Only the administrator has to pick a user type first; for the other role the username
        // shows by itself.
        if (c.picksUserType)
            Q_EMIT test::find<AppDropdown>(page, QStringLiteral("bill_user_type"))->changed(QStringLiteral("Master"));
        // The users have to be loaded as well, so that the placeholder read next means "none
        // picked" and not "still loading".
        ASSERT_TRUE(test::waitUntil([&] { return username->isVisible() && !users.state().isLoading; }));
        EXPECT_EQ(test::dropdownFieldText(*username->dropdown()), QStringLiteral("Username"));
    }
}

} // namespace
} // namespace brakenvale

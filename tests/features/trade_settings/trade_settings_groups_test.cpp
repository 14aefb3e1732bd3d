// Groups over the sandbox: created, edited, deleted, their symbols paged, imported and exported as
// CSV, and the group page's errors and late replies.
#include "core/network/acting_form.h"
#include "core/utils/env_file.h"
#include "core/utils/lost_answer_words.h"
#include "tests/features/trade_settings/trade_settings_test_support.h"
#include "tests/support/reply_dropping_proxy.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace brakenvale::trade_settings {
namespace {

// The steps build on each other and on the sandbox's starting data of two groups for exchange 2:
// one is added, renamed and then deleted by the same id, so the count goes from two to three and
// back.
TEST_F(TradeSettingsSandboxTest, GroupsAreCreatedEditedAndDeletedOverTheSandbox) {
    const Result<QList<Group>> overview = await(groups->getGroups());
    ASSERT_TRUE(overview.isOk()) << overview.failure().message().toStdString();
    ASSERT_FALSE(overview.value().isEmpty());
    EXPECT_EQ(overview.value().first().exchange, QStringLiteral("NSE"));
    // The count is text padded to two digits; the row's five group names are joined with " | "
    // into one groupName.
    EXPECT_EQ(overview.value().first().count, QStringLiteral("05"));
    EXPECT_EQ(overview.value().first().groupName, QStringLiteral("NSE_X | NSE_2X | NSE_3X | NSE_4X | NSE_5X"));
    EXPECT_EQ(overview.value().first().createdBy, QStringLiteral("Super Admin"));

    // The last two arguments are the default flag and then the hidden flag, as the read-back of
    // isDefault here and of isHidden after the rename shows.
    const Result<bool> added = await(groups->addGroup(QStringLiteral("2"), QStringLiteral("MCX_VIP"), true, false));
    ASSERT_TRUE(added.isOk()) << added.failure().message().toStdString();
    // Reads from the server on each call, so the checks see what was stored. It uses EXPECT and
    // falls back to an empty list because ASSERT cannot return from a lambda that gives a value.
    const auto mcxGroups = [&] {
        const Result<QList<Group>> read =
            await(groups->getGroupsForExchange(QStringLiteral("2"), QStringLiteral("MCX")));
        EXPECT_TRUE(read.isOk());
        return read.isOk() ? read.value() : QList<Group>();
    };
    QList<Group> read = mcxGroups();
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read.last().groupName, QStringLiteral("MCX_VIP"));
    EXPECT_TRUE(read.last().isDefault);
    EXPECT_EQ(read.last().count, QStringLiteral("03"));
    // A name taken is refused; the repository says only that the server failed.
    const Result<bool> twice = await(groups->addGroup(QStringLiteral("2"), QStringLiteral("mcx_vip"), false, false));
    ASSERT_TRUE(twice.isFailure());
    EXPECT_EQ(twice.failure().message(), QStringLiteral("Server error occurred"));

    // Kept from before the rename, because the id stays the same when the name changes and the
    // delete below still needs it.
    const QString id = read.last().id;
    const Result<QString> renamed =
        await(groups->updateGroup(QStringLiteral("2"), id, QStringLiteral("MCX_GOLD"), false, true));
    ASSERT_TRUE(renamed.isOk());
    EXPECT_EQ(renamed.value(), QStringLiteral("Group updated."));
    read = mcxGroups();
    EXPECT_EQ(read.last().groupName, QStringLiteral("MCX_GOLD"));
    EXPECT_TRUE(read.last().isHidden);

    const Result<QString> deleted = await(groups->deleteGroup(QStringLiteral("2"), id));
    ASSERT_TRUE(deleted.isOk());
    EXPECT_EQ(deleted.value(), QStringLiteral("Group deleted."));
    EXPECT_EQ(mcxGroups().size(), 2);
    // Delete keeps its reason; an id goes into the path as one encoded segment.
    server().clearCaptured();
    // Left as it is, the slash would add a path segment and the question mark would start a query,
    // so the request would go to another address.
    const Result<QString> unknown = await(groups->deleteGroup(QStringLiteral("2"), QStringLiteral("a/b?c")));
    ASSERT_TRUE(unknown.isFailure());
    ASSERT_FALSE(server().captured().isEmpty());
    EXPECT_EQ(server().captured().last().rawPath, QStringLiteral("/api/v1/admin/groups/2/groups/a%2Fb%3Fc"));
    // A 404 with no body gives the repository no reason to pass on, so its message falls back to
    // the status code.
    server().script(QStringLiteral("DELETE"), QStringLiteral("/api/v1/admin/groups/2/groups/201"),
                    sandbox::SandboxReply{404, {}}, 1);
    const Result<QString> bare = await(groups->deleteGroup(QStringLiteral("2"), QStringLiteral("201")));
    ASSERT_TRUE(bare.isFailure());
    EXPECT_EQ(bare.failure().message(), QStringLiteral("Exception: Failed to delete group (404)."));
}

TEST_F(TradeSettingsSandboxTest, GroupSymbolsArePagedEditedAndImported) {
    // CE/PE's first group has 1,200 symbols: three pages of 500.
    server().clearCaptured();
    const QString path = QStringLiteral("/api/v1/admin/groups/201/groups/20101/symbols");
    const Result<QList<GroupSymbol>> all =
        await(groups->getGroupSymbols(QStringLiteral("201"), QStringLiteral("20101")));
    ASSERT_TRUE(all.isOk()) << all.failure().message().toStdString();
    EXPECT_EQ(all.value().size(), 1200);
    // 500 + 500 + 200 rows: the third page completes the list and no fourth is asked for.
    EXPECT_EQ(asked(path).size(), 3);
    // The page size is sent under two names, limit and pageSize, and an empty search is still sent
    // as a key.
    EXPECT_EQ(asked(path).last().query.toString(), QStringLiteral("search=&limit=500&pageNumber=3&pageSize=500"));
    // updateGroupSymbol is given nothing but the symbol, so the symbol itself has to carry its
    // group's id.
    EXPECT_EQ(all.value().first().groupId, QStringLiteral("20101"));

    // A server whose pages never end is asked up to the ceiling and reported.
    auto arm = runTask(api().postApi(url(QStringLiteral("/api/v1/test/groups")),
                                     QJsonValue(QJsonObject{{"endless_symbol_pages", true}})));
    // An empty result means the call did not finish in time, so it is tested before status() is
    // read.
    ASSERT_TRUE(arm && arm->status() == 200);
    // Drops the three requests of the read above, so that only the endless read is counted against
    // the ceiling.
    server().clearCaptured();
    // The data source is asked directly, without the repository, so the failure seen is the one it
    // made itself.
    GroupRemoteDataSourceImpl source(layer().apiType(), layer().api());
    const Result<QList<GroupSymbol>> endless =
        await(source.getGroupSymbols(QStringLiteral("201"), QStringLiteral("20101")));
    ASSERT_TRUE(endless.isFailure());
    EXPECT_EQ(endless.failure().message(),
              QStringLiteral("The group has more than 200 pages of symbols; the list was not read."));
    // The reading stops at exactly the ceiling and gives a failure, not the rows collected so far,
    // so a cut-off list cannot pass for the whole group.
    EXPECT_EQ(asked(path).size(), GroupRemoteDataSourceImpl::kSymbolPageCeiling);
    // The sandbox keeps this setting until it is changed; left on, the symbol read further down
    // would fail as well.
    sandbox::groupDesk(server())->endlessSymbolPages = false;

    GroupSymbol edited = all.value().at(1);
    edited.quantityMax = 77;
    edited.lotMax = 7;
    // Zero is a value in its own right here: the read-back below expects 0 and not the former
    // number.
    edited.breakQuantity = 0;
    edited.breakUpLot = 2;
    const Result<QString> saved = await(groups->updateGroupSymbol(edited));
    ASSERT_TRUE(saved.isOk()) << saved.failure().message().toStdString();
    EXPECT_EQ(saved.value(), QStringLiteral("Symbol updated."));

    // Three rows with three outcomes: a known symbol with good numbers, an unknown symbol, and a
    // known symbol with "ten" for a number. These headings differ from the ones buildCsv writes,
    // and the import takes both forms.
    const QString csv = QStringLiteral("symbol_name,quantity_max,lot_max,break_quantity,break_up_lot\n") +
                        all.value().at(2).symbolName + QStringLiteral(",10,1,5,1\nNOPE,1,1,1,1\n") +
                        all.value().at(3).symbolName + QStringLiteral(",ten,1,1,1\n");
    // The file name's extension is in capitals, and the upload must still be labelled text/csv, as
    // checked below.
    const Result<QString> imported = await(groups->importGroupSymbolsCsv(
        QStringLiteral("201"), QStringLiteral("20101"), QStringLiteral("limits.CSV"), QString(), csv.toUtf8()));
    ASSERT_TRUE(imported.isOk()) << imported.failure().message().toStdString();
    // Refused rows do not fail the import: the good row is saved and the result counts both kinds.
    EXPECT_EQ(imported.value(), QStringLiteral("1 symbols imported, 2 rows refused."));
    const auto uploads = asked(QStringLiteral("/api/v1/admin/groups/201/groups/20101/symbols/import-csv"));
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_TRUE(uploads[0].body.contains("Content-Type: text/csv"));

    const Result<QList<GroupSymbol>> after =
        await(groups->getGroupSymbols(QStringLiteral("201"), QStringLiteral("20101")));
    ASSERT_TRUE(after.isOk());
    EXPECT_EQ(after.value().at(1).quantityMax, 77);
    EXPECT_EQ(after.value().at(1).breakQuantity, 0);
    EXPECT_EQ(after.value().at(2).quantityMax, 10);
    // The refused row keeps its earlier limit, compared with the list read before the import.
    EXPECT_EQ(after.value().at(3).quantityMax, all.value().at(3).quantityMax);

    // With no bytes in the file the import is a failure, unlike a file in which only some rows are
    // bad.
    const Result<QString> empty = await(groups->importGroupSymbolsCsv(QStringLiteral("201"), QStringLiteral("20101"),
                                                                      QStringLiteral("a.csv"), QString(), {}));
    ASSERT_TRUE(empty.isFailure());
    EXPECT_EQ(empty.failure().message(), QStringLiteral("Exception: File is empty or unreadable."));
}

// The numbers come in the order of the CSV columns. The title is set on purpose: it is not among
// the columns, so it would show up in the golden text if it were ever exported.
GroupSymbol csvSymbol(const char* name, qint64 quantity, qint64 lots, qint64 breakQuantity, qint64 breakLots) {
    GroupSymbol s;
    s.symbolName = QString::fromUtf8(name);
    s.symbolTitle = QStringLiteral("never written");
    s.quantityMax = quantity;
    s.lotMax = lots;
    s.breakQuantity = breakQuantity;
    s.breakUpLot = breakLots;
    return s;
}

TEST(GroupSymbolsCsv, GoldenTextFormulaGuardAndSaving) {
    // The names cover both rules of the writer: a comma, a quote or a line break needs quoting,
    // and a leading =, +, - or @ would be taken for a formula by a spreadsheet.
    const QList<GroupSymbol> symbols = {
        csvSymbol("GOLD", 100, 10, 50, 5),
        csvSymbol("A,B", -1, 0, 0, 0),
        csvSymbol("say \"hi\"", 1, 1, 1, 1),
        csvSymbol("=HYPERLINK(\"x\")", 2, 2, 2, 2),
        csvSymbol("+1", 3, 3, 3, 3),
        csvSymbol("-SILVER", 4, 4, 4, 4),
        csvSymbol("@SUM", 5, 5, 5, 5),
        csvSymbol("line\nbreak", 6, 6, 6, 6),
        csvSymbol("NIFTY 50 – FUT", 7, 7, 7, 7),
    };
    // A formula-like name gets an apostrophe in front, and quoting comes after that: the
    // =HYPERLINK name also contains quotes, so its apostrophe ends up inside the quoted field. The
    // quantity -1 gets no apostrophe, since the guard is for names and not for numbers.
    EXPECT_EQ(GroupSymbolsCsvExport::buildCsv(symbols),
              QStringLiteral("symbol,quantityMax,lotMax,breakQuantity,breakUpLot\n"
                             "GOLD,100,10,50,5\n"
                             "\"A,B\",-1,0,0,0\n"
                             "\"say \"\"hi\"\"\",1,1,1,1\n"
                             "\"'=HYPERLINK(\"\"x\"\")\",2,2,2,2\n"
                             "'+1,3,3,3,3\n"
                             "'-SILVER,4,4,4,4\n"
                             "'@SUM,5,5,5,5\n"
                             "\"line\nbreak\",6,6,6,6\n") +
                  QString::fromUtf8("NIFTY 50 – FUT,7,7,7,7\n"));
    // With no symbols the heading line is still written.
    EXPECT_EQ(GroupSymbolsCsvExport::buildCsv({}),
              QStringLiteral("symbol,quantityMax,lotMax,breakQuantity,breakUpLot\n"));
    // The two spaces become one underscore, and the slash and star are dropped, which turns "NSE
    // X/5*" into NSE_X5. The number is added as it is given.
    EXPECT_EQ(GroupSymbolsCsvExport::fileName(QStringLiteral("NSE  X/5*"), 1700000000000),
              QStringLiteral("NSE_X5_1700000000000.csv"));
    // Without a name a fixed one takes its place, so the file name does not begin with an
    // underscore.
    EXPECT_EQ(GroupSymbolsCsvExport::fileName(QString(), 7), QStringLiteral("group_symbols_7.csv"));

    test::ScriptedTableExports files;
    // Saves just the first two symbols. A task that does not finish in time is turned into a
    // failure, so the callers can check one kind of result.
    const auto save = [&] {
        auto result =
            runTask(GroupSymbolsCsvExport::saveAndOpen(files.saver, QStringLiteral("NSE_X"), symbols.mid(0, 2), 42));
        return result ? *result : Result<bool>(ServerFailure(QStringLiteral("timed out")));
    };
    files.saveDialog.answer = std::nullopt; // cancelled: neither success nor failure, nothing opened
    const Result<bool> cancelled = save();
    ASSERT_TRUE(cancelled.isOk());
    EXPECT_FALSE(cancelled.value());
    EXPECT_TRUE(files.opener.opened.isEmpty());
    // The chosen path has no extension; the file that is written and opened is limits.csv.
    files.saveDialog.answer = files.dir.filePath(QStringLiteral("limits"));
    const Result<bool> saved = save();
    ASSERT_TRUE(saved.isOk());
    EXPECT_TRUE(saved.value());
    EXPECT_EQ(files.saveDialog.title, QStringLiteral("Save group symbols CSV"));
    EXPECT_EQ(files.saveDialog.suggested, QStringLiteral("NSE_X_42.csv"));
    // The list holds one path after two saves, so the cancelled one opened nothing. The check also
    // has to stop the test, as first() is read next.
    ASSERT_EQ(files.opener.opened, QStringList{files.dir.filePath(QStringLiteral("limits.csv"))});
    QFile written(files.opener.opened.first());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The exact bytes are compared: no byte order mark in front, and plain line feeds on any
    // platform.
    EXPECT_EQ(written.readAll(), QByteArray("symbol,quantityMax,lotMax,breakQuantity,breakUpLot\nGOLD,100,10,50,5\n"
                                            "\"A,B\",-1,0,0,0\n"));
}

// Joins the two halves: what buildCsv writes must be readable by the import under the export's own
// headings.
TEST_F(TradeSettingsSandboxTest, ADownloadedGroupCsvImportsBackUnchanged) {
    Result<QList<GroupSymbol>> before = await(groups->getGroupSymbols(QStringLiteral("2"), QStringLiteral("201")));
    ASSERT_TRUE(before.isOk()) << before.failure().message().toStdString();
    // Rows 0 and 1 are changed below, so the list must have both.
    ASSERT_GE(before.value().size(), 2);
    QList<GroupSymbol> edited = before.value();
    // The values are changed before the export because an import that wrote nothing would
    // otherwise pass this test.
    edited[0].quantityMax = 4321;
    edited[1].breakUpLot = 9;
    const QByteArray csv = GroupSymbolsCsvExport::buildCsv(edited).toUtf8();
    const Result<QString> imported = await(groups->importGroupSymbolsCsv(QStringLiteral("2"), QStringLiteral("201"),
                                                                         QStringLiteral("MCX_X.csv"), QString(), csv));
    ASSERT_TRUE(imported.isOk()) << imported.failure().message().toStdString();
    // The text ends after the imported count, with no part about refused rows, so the import took
    // the whole file.
    EXPECT_EQ(imported.value(), QStringLiteral("%1 symbols imported.").arg(edited.size()));
    const Result<QList<GroupSymbol>> after = await(groups->getGroupSymbols(QStringLiteral("2"), QStringLiteral("201")));
    ASSERT_TRUE(after.isOk());
    EXPECT_EQ(after.value(), edited);
}

// The use cases share one repository and have to stand in the order in which UseCases declares
// them.
GroupBloc::UseCases groupUseCasesOver(const std::shared_ptr<GroupRepository>& r) {
    return {std::make_shared<GetGroups>(r),         std::make_shared<GetExchangeGroups>(r),
            std::make_shared<GetGroupSymbols>(r),   std::make_shared<AddGroup>(r),
            std::make_shared<UpdateGroup>(r),       std::make_shared<DeleteGroup>(r),
            std::make_shared<UpdateGroupSymbol>(r), std::make_shared<ImportGroupSymbolsCsv>(r)};
}

TEST_F(TradeSettingsSandboxTest, AGroupErrorNeverSilencesTheGroupPage) {
    GroupBloc bloc(groupUseCasesOver(groups));
    ASSERT_TRUE(runTask(bloc.loadGroups()));
    ASSERT_TRUE(bloc.state().loaded);
    // A copy, not a reference, so the comparison after the failed add is with the list as it was
    // before.
    const QList<Group> overview = bloc.state().groups;
    ASSERT_FALSE(overview.isEmpty());

    // A name already taken fails the add; what was loaded stays and later actions still work.
    ASSERT_TRUE(runTask(bloc.addGroup(AddGroupParams{QStringLiteral("2"), QStringLiteral("MCX_X")}, std::nullopt)));
    // The page puts its own words here; the repository's message for a taken name is "Server error
    // occurred".
    EXPECT_EQ(bloc.state().errorMessage, QStringLiteral("Failed to add group"));
    EXPECT_FALSE(bloc.state().isLoading);
    EXPECT_EQ(bloc.state().groups, overview);
    ASSERT_TRUE(runTask(bloc.loadExchangeGroups(QStringLiteral("2"), QStringLiteral("MCX"))));
    ASSERT_TRUE(bloc.state().exchangeGroups);
    EXPECT_EQ(bloc.state().exchangeGroups->size(), 2);
    ASSERT_TRUE(runTask(bloc.loadGroupSymbols(QStringLiteral("2"), QStringLiteral("201"))));
    ASSERT_TRUE(bloc.state().groupSymbols);
    GroupSymbol edited = bloc.state().groupSymbols->first();
    edited.lotMax = 3;
    // Clears the error of the failed add, so that the messages read next belong to the symbol
    // update.
    bloc.clearMessages();
    ASSERT_TRUE(runTask(bloc.updateGroupSymbol(edited)));
    EXPECT_EQ(bloc.state().successMessage, QStringLiteral("Symbol updated."));
    // The open list shows the new limit although the test has not loaded the symbols again.
    EXPECT_EQ(bloc.state().groupSymbols->first().lotMax, 3);
    EXPECT_EQ(bloc.state().selectedExchangeId, QStringLiteral("2"));
    // An import that fails, then one that works.
    ASSERT_TRUE(runTask(bloc.importCsv(ImportGroupSymbolsCsvParams{
        QStringLiteral("2"), QStringLiteral("201"), QStringLiteral("a.csv"), QString(), {}})));
    EXPECT_EQ(bloc.state().errorMessage, QStringLiteral("Exception: File is empty or unreadable."));
    // A failed import leaves the open symbols in place, and the next import builds its file from
    // them.
    ASSERT_TRUE(bloc.state().groupSymbols);
    const QByteArray csv = GroupSymbolsCsvExport::buildCsv(*bloc.state().groupSymbols).toUtf8();
    ASSERT_TRUE(runTask(bloc.importCsv(ImportGroupSymbolsCsvParams{QStringLiteral("2"), QStringLiteral("201"),
                                                                   QStringLiteral("a.csv"), QString(), csv})));
    // No clearMessages was called in between: the successful import itself removes the earlier
    // error.
    EXPECT_EQ(bloc.state().errorMessage, std::nullopt);
    EXPECT_TRUE(bloc.state().successMessage && bloc.state().successMessage->endsWith(u"symbols imported."));

    // A change made from an exchange's list reopens it with fresh rows.
    ASSERT_TRUE(runTask(bloc.addGroup(AddGroupParams{QStringLiteral("2"), QStringLiteral("MCX_NEW")},
                                      GroupBloc::Reopen{QStringLiteral("2"), QStringLiteral("MCX")})));
    EXPECT_EQ(bloc.state().successMessage, QStringLiteral("Group added successfully"));
    ASSERT_TRUE(bloc.state().exchangeGroups);
    EXPECT_EQ(bloc.state().exchangeGroups->size(), 3);
    // Reopening goes back to the exchange's list of groups, so the symbols opened before are
    // closed.
    EXPECT_EQ(bloc.state().groupSymbols, std::nullopt);
    const QString added = bloc.state().exchangeGroups->last().id;
    // The ids are trimmed and blank ones dropped: " id " and an empty string leave one id, hence
    // the message for a single group. In the last call nothing is left, and the user is asked to
    // select a group.
    ASSERT_TRUE(runTask(bloc.deleteGroups(QStringLiteral("2"), {QStringLiteral(" ") + added + u' ', QString()},
                                          GroupBloc::Reopen{QStringLiteral("2"), QStringLiteral("MCX")})));
    EXPECT_EQ(bloc.state().successMessage, QStringLiteral("Group deleted."));
    EXPECT_EQ(bloc.state().exchangeGroups->size(), 2);
    ASSERT_TRUE(runTask(bloc.deleteGroups(QStringLiteral("2"), {QStringLiteral(" ")}, std::nullopt)));
    EXPECT_EQ(bloc.state().errorMessage, QStringLiteral("Select at least one group to delete"));
}

// Groups whose symbols answer after a random delay, each symbol naming its group.
struct SlowGroups final : GroupRepository {
    // Separate from the generator that picks the steps in the test, so the steps stay the same
    // even if the number of delays drawn changes.
    QRandomGenerator random{31};
    template <class T>
    QCoro::Task<Result<T>> later(T value) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(random.bounded(4)));
        co_return value;
    }
    QCoro::Task<Result<QList<Group>>> getGroupsForExchange(QString e, QString) override {
        return later(QList<Group>{Group{QStringLiteral("g") + e, e}});
    }
    QCoro::Task<Result<QList<Group>>> getGroups() override { return later(QList<Group>{Group{}}); }
    QCoro::Task<Result<bool>> addGroup(QString, QString, bool, bool) override { return later(true); }
    QCoro::Task<Result<QString>> updateGroup(QString, QString, QString, bool, bool) override {
        return later(QString());
    }
    QCoro::Task<Result<QString>> deleteGroup(QString, QString) override { return later(QString()); }
    // The symbol carries both ids it was asked for, so a test can tell whose reply is being shown.
    QCoro::Task<Result<QList<GroupSymbol>>> getGroupSymbols(QString e, QString g) override {
        GroupSymbol symbol;
        symbol.exchangeId = e;
        symbol.groupId = g;
        return later(QList<GroupSymbol>{symbol});
    }
    QCoro::Task<Result<QString>> updateGroupSymbol(GroupSymbol) override { return later(QString()); }
    QCoro::Task<Result<QString>> importGroupSymbolsCsv(QString, QString, QString, QString, QByteArray) override {
        return later(QString());
    }
};

TEST(GroupBlocTest, SymbolsArrivingAfterTheUserSteppedBackAreDropped) {
    auto repository = std::make_shared<SlowGroups>();
    QRandomGenerator random(7);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        GroupBloc bloc(groupUseCasesOver(repository));
        // Finished before the race begins, so that only the symbol read and the step after it
        // overlap.
        ASSERT_TRUE(runTask(bloc.loadGroups()));
        auto first = bloc.loadGroupSymbols(QStringLiteral("1"), QStringLiteral("11"));
        // 0 opens another group of the same exchange, 1 steps back from the symbols, 2 goes to
        // another exchange's groups. The symbols of group 11 may arrive after any of them.
        const int step = int(random.bounded(3));
        std::optional<QCoro::Task<>> second;
        if (step == 0)
            second.emplace(bloc.loadGroupSymbols(QStringLiteral("1"), QStringLiteral("12")));
        else if (step == 1)
            bloc.clearGroupSymbolsDetail();
        else
            second.emplace(bloc.loadExchangeGroups(QStringLiteral("2"), QStringLiteral("MCX")));
        // The first task is waited for even when its reply is to be dropped; without that the
        // checks could run before the late symbols came, and would prove nothing.
        ASSERT_TRUE(test::waitUntil([&] { return first.isReady() && (!second || second->isReady()); }));
        const GroupPageState& s = bloc.state();
        if (step == 0) {
            ASSERT_TRUE(s.groupSymbols);
            // Both the rows and the group id kept in the state are checked, since a late reply
            // might replace one and leave the other.
            EXPECT_EQ(s.groupSymbols->first().groupId, QStringLiteral("12"));
            EXPECT_EQ(s.symbolsGroupId, QStringLiteral("12"));
        } else {
            EXPECT_EQ(s.groupSymbols, std::nullopt);
            EXPECT_EQ(s.symbolsGroupId, std::nullopt);
        }
        if (step == 2) {
            // Dropping the late symbols must not undo the move: exchange 2 has to be the selected
            // one, not exchange 1 of the first load.
            EXPECT_EQ(s.selectedExchangeId, QStringLiteral("2"));
        }
    }
}

// Groups whose every change is sent but whose outcome is not known.
struct UnknownGroups final : GroupRepository {
    // The reads below succeed and only the changes give this failure, so an error on the page can
    // come from nothing but the change under test.
    static Failure unknown() { return ServerFailure(QString(lost_answer::kOutcomeUnknown)); }
    QCoro::Task<Result<QList<Group>>> getGroupsForExchange(QString e, QString) override {
        co_return QList<Group>{Group{QStringLiteral("g") + e, e}};
    }
    QCoro::Task<Result<QList<Group>>> getGroups() override { co_return QList<Group>{Group{}}; }
    QCoro::Task<Result<bool>> addGroup(QString, QString, bool, bool) override { co_return unknown(); }
    QCoro::Task<Result<QString>> updateGroup(QString, QString, QString, bool, bool) override { co_return unknown(); }
    QCoro::Task<Result<QString>> deleteGroup(QString, QString) override { co_return unknown(); }
    QCoro::Task<Result<QList<GroupSymbol>>> getGroupSymbols(QString, QString) override {
        co_return QList<GroupSymbol>{};
    }
    QCoro::Task<Result<QString>> updateGroupSymbol(GroupSymbol) override { co_return unknown(); }
    QCoro::Task<Result<QString>> importGroupSymbolsCsv(QString, QString, QString, QString, QByteArray) override {
        co_return unknown();
    }
};

// A group change whose answer, and the look-up of its outcome, were lost after the server made it:
// pressed again in the same dialog it asks under the same key, and the page tells the change the
// earlier press made, not a new one.
TEST_F(TradeSettingsSandboxTest, AGroupChangePressedAgainAfterAnOutcomeNotKnownIsToldAsTheEarlierPresss) {
    // Stands between the application and the sandbox: a request reaches the server and is carried
    // out there, while its answer can be held back from the application.
    test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    // From here the application's requests go through the proxy, while server() still records what
    // arrives.
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    GroupBloc bloc(groupUseCasesOver(groups));
    ASSERT_TRUE(runTask(bloc.loadGroups()));
    ASSERT_TRUE(runTask(bloc.loadGroupSymbols(QStringLiteral("2"), QStringLiteral("201"))));
    ASSERT_TRUE(bloc.state().groupSymbols && !bloc.state().groupSymbols->isEmpty());
    // The symbol and the CSV are prepared once, before the cases run, so that both presses of a
    // case send the same content.
    GroupSymbol symbol = bloc.state().groupSymbols->first();
    symbol.lotMax = 7;
    const QByteArray csv = GroupSymbolsCsvExport::buildCsv(*bloc.state().groupSymbols).toUtf8();
    // Finds the group under either name, as the first case creates MCX_R and the second renames it
    // to MCX_S. Before the add there is no such group and the id is empty, which the add case does
    // not use.
    const auto addedId = [&] {
        const Result<QList<Group>> listed =
            await(groups->getGroupsForExchange(QStringLiteral("2"), QStringLiteral("MCX")));
        for (const Group& g : listed.isOk() ? listed.value() : QList<Group>{})
            if (g.groupName == u"MCX_R" || g.groupName == u"MCX_S")
                return g.id;
        return QString();
    };
    // Each press takes the id of the group it acts on, read before the press.
    const struct {
        const char* name;
        const char* method;
        std::function<QString(const QString&)> path;
        std::function<QCoro::Task<>(const QString&)> press;
        const char* told;
    } cases[] = {
        {"add", "POST", [](const QString&) { return QStringLiteral("/api/v1/admin/groups/2/groups"); },
         [&](const QString&) {
             AddGroupParams params{QStringLiteral("2"), QStringLiteral("MCX_R")};
             return bloc.addGroup(std::move(params), std::nullopt);
         },
         "Your earlier press added this group."},
        {"update", "PUT", [](const QString& id) { return QStringLiteral("/api/v1/admin/groups/2/groups/") + id; },
         [&](const QString& id) {
             UpdateGroupParams params{QStringLiteral("2"), id, QStringLiteral("MCX_S")};
             return bloc.updateGroup(std::move(params), std::nullopt);
         },
         "Your earlier press updated this group."},
        {"delete", "DELETE", [](const QString& id) { return QStringLiteral("/api/v1/admin/groups/2/groups/") + id; },
         [&](const QString& id) {
             QStringList ids{id};
             return bloc.deleteGroups(QStringLiteral("2"), std::move(ids), std::nullopt);
         },
         "Your earlier press deleted this group."},
        {"symbol", "PUT",
         [&](const QString&) { return QStringLiteral("/api/v1/admin/groups/2/groups/201/symbols/") + symbol.id; },
         [&](const QString&) { return bloc.updateGroupSymbol(symbol); }, "Your earlier press updated this symbol."},
        {"import", "POST",
         [](const QString&) { return QStringLiteral("/api/v1/admin/groups/2/groups/201/symbols/import-csv"); },
         [&](const QString&) {
             ImportGroupSymbolsCsvParams params{QStringLiteral("2"), QStringLiteral("201"), QStringLiteral("a.csv"),
                                                QString(), csv};
             return bloc.importCsv(std::move(params));
         },
         "Your earlier press imported this file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Read before any answers are dropped, and used for both presses: after the first delete
        // the group is gone and could not be looked up again.
        const QString id = addedId();
        const QString path = c.path(id);
        // One for both presses, which is what ties the second press to the key of the first. The
        // next case gets its own, so its change is not taken for a repeat of this one.
        const ActingForm dialog; // the dialog the change is pressed in
        // Clears the old messages first, so the text returned was set by this press: the success
        // if there is one, otherwise the error, otherwise nothing.
        const auto press = [&] {
            bloc.clearMessages();
            std::optional<QCoro::Task<>> pressing;
            {
                // In force just while the task is started; the waiting for its end happens after
                // the scope has closed.
                const ActingForm::Scope pressed(dialog);
                pressing.emplace(c.press(id));
            }
            EXPECT_TRUE(runTask(std::move(*pressing)));
            return bloc.state().successMessage.value_or(bloc.state().errorMessage.value_or(QString()));
        };
        server().clearCaptured();
        proxy.dropAnswers(QLatin1String(c.method), path);
        // If only the answer to the change were lost, the look-up could still tell the outcome, so
        // its answers are dropped as well.
        proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
        EXPECT_TRUE(press().contains(u"not known"));
        // The second press must get its answer, or it too would end with the outcome not known.
        proxy.clearDrops();
        EXPECT_EQ(press(), QLatin1String(c.told));
        QList<sandbox::SandboxRequest> sent;
        // The update and the delete use the same path, so the requests are sorted out by method as
        // well.
        for (const sandbox::SandboxRequest& r : server().captured(path))
            if (r.method == QLatin1String(c.method))
                sent << r;
        // One request for each press: the second press really asks the server again and is not
        // answered from memory.
        ASSERT_EQ(sent.size(), 2);
        // The equal key lets the server see the second request as a repeat and not make the change
        // twice.
        EXPECT_EQ(sent[0].header(QStringLiteral("idempotency-key")), sent[1].header(QStringLiteral("idempotency-key")));
    }
}

// A change whose outcome is not known is told so, never as the page's own "Failed to ..." words.
TEST(GroupBlocTest, AChangeWhoseOutcomeIsNotKnownIsToldSo) {
    GroupBloc bloc(groupUseCasesOver(std::make_shared<UnknownGroups>()));
    ASSERT_TRUE(runTask(bloc.loadGroups()));
    GroupSymbol symbol;
    // The fake's symbol list is empty, so the symbol is made by hand with the exchange and group
    // it belongs to.
    symbol.exchangeId = QStringLiteral("2");
    symbol.groupId = QStringLiteral("201");
    // The entries are functions so that a change starts inside the loop, after the messages are
    // cleared, and not while the table is being built.
    const std::pair<const char*, std::function<QCoro::Task<>()>> changes[] = {
        {"add",
         [&] {
             return bloc.addGroup(AddGroupParams{QStringLiteral("2"), QStringLiteral("MCX_X")}, std::nullopt);
         }},
        {"update",
         [&] {
             return bloc.updateGroup(
                 UpdateGroupParams{QStringLiteral("2"), QStringLiteral("201"), QStringLiteral("MCX")}, std::nullopt);
         }},
        {"delete", [&] { return bloc.deleteGroups(QStringLiteral("2"), {QStringLiteral("201")}, std::nullopt); }},
        {"symbol", [&] { return bloc.updateGroupSymbol(symbol); }},
        {"import",
         [&] {
             // The file has some content, because an empty one has a failure message of its own,
             // seen in the sandbox tests above.
             return bloc.importCsv(ImportGroupSymbolsCsvParams{QStringLiteral("2"), QStringLiteral("201"),
                                                               QStringLiteral("a.csv"), QString(), QByteArray("x")});
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // The five changes end with the same text, so without this a message left by one would let
        // the next pass.
        bloc.clearMessages();
        ASSERT_TRUE(runTask(change()));
        EXPECT_EQ(bloc.state().errorMessage, QString(lost_answer::kOutcomeUnknown));
        // An unknown outcome must also end the loading state, or the page would stay busy after
        // the message.
        EXPECT_FALSE(bloc.state().isLoading);
    }
}

} // namespace
} // namespace brakenvale::trade_settings

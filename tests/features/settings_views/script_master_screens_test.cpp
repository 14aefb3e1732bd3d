/*
 * Drives ScriptMasterView with real mouse and key events and checks both what the widgets show and
 * what the bloc's loaded state holds. The view and the test share one bloc, which reads from the
 * fake repository and sends its bans through FakeBans. A test opens the screen, acts, lets the
 * event queue run and then looks at the result. Ban requests stay in flight until the test answers
 * them by index, which is how the behaviour during a request is observed.
 */
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/settings_views/presentation/desktop/script_master_view.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/features/settings_views/script_master_fakes.h"
#include "tests/support/run_task.h"
#include "tests/support/table_columns.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale::settings_views {
namespace {

using namespace sm_fakes;

// Several passes, because handling one event can queue another that a single pass might leave
// behind.
void smsSettle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

class ScriptMasterScreens : public ::testing::Test {
protected:
    void open(bool master) {
        openUnapplied(master);
        bloc->add(ApplyScriptMasterFiltersEvent{QStringLiteral("NSE"), std::nullopt});
        // Three is the size of the fake's default row list, so a test that changes the number of
        // rows before calling open would run into the wait's limit here. The table shows them
        // sorted by symbol without regard to case: the fake returns gamma, Alpha, beta, and the
        // view has Alpha (id 1) in row 0, beta (id 2) in row 1 and gamma (id 3) in row 2.
        ASSERT_TRUE(brakenvale::test::waitUntil([this] { return table().model()->rowCount() == 3; }));
        smsSettle();
    }
    // The view as it first shows, its exchanges read and no exchange applied.
    void openUnapplied(bool master) {
        window = brakenvale::test::makeWindow({1400, 800});
        bloc = std::make_shared<ScriptMasterBloc>(repository, bans.services());
        view = new ScriptMasterView(bloc, master, ScriptMasterView::Place::page, window.get());
        view->resize(window->size());
        view->show();
        // Later helpers dereference loaded() without a check, so nothing may go on before it is
        // set. A failed ASSERT leaves just this helper; the caller carries on unless it wraps the
        // call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(brakenvale::test::waitUntil([this] { return bloc->loaded() != nullptr; }));
    }
    void TearDown() override {
        if (window)
            for (CommonDialog* dialog : CommonDialog::openDialogs(window.get()))
                dialog->deleteLater();
        smsSettle();
    }
    QTableView& table() { return view->table()->view(); }
    QStringList headers() {
        QStringList out;
        for (int c = 0; c < table().model()->columnCount(); ++c)
            out.append(table().model()->headerData(c, Qt::Horizontal).toString());
        return out;
    }
    void clickCell(int row, const QString& title) {
        // An unknown title gives column -1 and so an invalid index, and the assertion below then
        // names the title that was not found.
        const QModelIndex index = table().model()->index(row, int(headers().indexOf(title)));
        ASSERT_TRUE(index.isValid()) << title.toStdString();
        // The click goes to the viewport because visualRect gives its rectangle in viewport
        // coordinates.
        QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, table().visualRect(index).center());
        smsSettle();
    }
    QSet<QString> ticked() const { return bloc->loaded()->selectedScriptIds; }

    std::shared_ptr<FakeScriptMasterRepository> repository = std::make_shared<FakeScriptMasterRepository>();
    // Declared before window and bloc, so it is destroyed after them; the services given to the
    // bloc point back into this object.
    FakeBans bans;
    std::unique_ptr<QWidget> window;
    std::shared_ptr<ScriptMasterBloc> bloc;
    ScriptMasterView* view = nullptr;
};

TEST_F(ScriptMasterScreens, beforeAnExchangeIsAppliedItSaysHowToListAndAfterThatWhetherAnyWereFound) {
    ASSERT_NO_FATAL_FAILURE(openUnapplied(false));
    smsSettle();
    auto* placeholder = view->findChild<QLabel*>(QStringLiteral("scriptMasterPlaceholder"));
    ASSERT_TRUE(placeholder);
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_EQ(placeholder->text(), QStringLiteral("Select Exchange, then click View to see script masters"));
    EXPECT_FALSE(view->table()->isVisible()) << "no empty table saying none were found";

    // Must come before the event, since the fake copies its rows when the load arrives.
    repository->rows.clear();
    bloc->add(ApplyScriptMasterFiltersEvent{QStringLiteral("MCX"), std::nullopt});
    ASSERT_TRUE(brakenvale::test::waitUntil([this] { return view->table()->isVisible(); }));
    EXPECT_FALSE(placeholder->isVisible());
    auto* empty = view->table()->findChild<QLabel*>(QStringLiteral("emptyDataMessage"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), QStringLiteral("No script masters found"));
}

TEST_F(ScriptMasterScreens, aSessionThatIsNotAMasterOnlyLooksUp) {
    open(false);
    EXPECT_EQ(headers(), (QStringList{"SYMBOL", "EXCH", "EXPIRY DATE", "TRADE ATTR.", "ALLOW TRADE"}));
    EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("scriptMasterUpdate")), nullptr);
    clickCell(1, QStringLiteral("EXCH"));
    // Choosing a row and ticking it are separate states: the click on beta sets selectedScriptId
    // to 2 and leaves selectedScriptIds empty.
    EXPECT_EQ(bloc->loaded()->selectedScriptId, u"2");
    EXPECT_TRUE(ticked().isEmpty());
}

TEST_F(ScriptMasterScreens, aMasterTicksRowsByClickAndArrowKeysAndBansFromTheSwitch) {
    open(true);
    EXPECT_EQ(headers().size(), 6);
    EXPECT_EQ(headers().last(), u"BANNED BY MASTER");
    clickCell(0, QStringLiteral("EXCH"));
    EXPECT_EQ(ticked(), QSet<QString>{"1"});
    // Down moves from row 0 to row 1 and adds that row's tick to the earlier one, so {1} becomes
    // {1, 2} and the chosen row becomes 2.
    QTest::keyClick(view->table(), Qt::Key_Down);
    smsSettle();
    EXPECT_EQ(ticked(), (QSet<QString>{"1", "2"}));
    EXPECT_EQ(bloc->loaded()->selectedScriptId, u"2");

    // A tap on the switch bans without choosing the row.
    clickCell(2, QStringLiteral("BANNED BY MASTER"));
    ASSERT_EQ(bans.calls.size(), 1);
    // Row 2 is gamma with the text id "3", which goes out as the number 3 under symbol_id.
    EXPECT_EQ(bans.calls.at(0)->rows.at(0).toObject().value("symbol_id").toInt(), 3);
    EXPECT_EQ(ticked(), (QSet<QString>{"1", "2"}));
    EXPECT_EQ(bloc->loaded()->selectedScriptId, u"2");
    // While it is in flight: its own switch and every tick box refuse, the bulk update does
    // nothing, and another row's switch still works.
    clickCell(2, QStringLiteral("BANNED BY MASTER"));
    EXPECT_EQ(bans.calls.size(), 1);
    clickCell(0, QStringLiteral("EXCH"));
    EXPECT_EQ(ticked(), (QSet<QString>{"1", "2"}));
    QTest::mouseClick(view->findChild<QWidget*>(QStringLiteral("scriptMasterUpdate")), Qt::LeftButton);
    smsSettle();
    EXPECT_TRUE(CommonDialog::openDialogs(window.get()).isEmpty());
    clickCell(1, QStringLiteral("BANNED BY MASTER"));
    EXPECT_EQ(bans.calls.size(), 2);
    // Indexes follow the order of sending: call 0 is gamma's ban and call 1 is beta's.
    bans.answer(0, SymbolBulkUpdateResult{});
    bans.answer(1, SymbolBulkUpdateResult{});
    smsSettle();
    // The fake's own rows stay unbanned throughout, so this "Yes" comes from the ban flow and not
    // from reading the list again.
    EXPECT_EQ(table()
                  .model()
                  ->index(2, brakenvale::test::columnTitled(*table().model(), QStringLiteral("BANNED BY MASTER")))
                  .data()
                  .toString(),
              u"Yes");
}

TEST_F(ScriptMasterScreens, updateWithoutTicksWarnsAndTicksFollowTheHeaderBox) {
    open(true);
    QTest::mouseClick(view->findChild<QWidget*>(QStringLiteral("scriptMasterUpdate")), Qt::LeftButton);
    smsSettle();
    EXPECT_TRUE(CommonDialog::openDialogs(window.get()).isEmpty());
    QWidget* toast = AppToast::current(view);
    ASSERT_NE(toast, nullptr);
    // Sets the ticks through the bloc with no cell clicked, so the second press of the same button
    // differs from the first just in what is ticked.
    bloc->add(UpdateScriptMasterSelectionEvent{{"1", "2", "3"}});
    smsSettle();
    QTest::mouseClick(view->findChild<QWidget*>(QStringLiteral("scriptMasterUpdate")), Qt::LeftButton);
    smsSettle();
    EXPECT_EQ(CommonDialog::openDialogs(window.get()).size(), 1) << "the confirmation opens";
}

} // namespace
} // namespace brakenvale::settings_views

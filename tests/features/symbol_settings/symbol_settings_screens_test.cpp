/*
 * Drives the symbol, date and script settings pages and their dialogs as real widgets, with
 * simulated clicks, keys and drops, over in-memory sources. A gesture reaches a page or dialog,
 * the request ends in a fake source that records it and answers at once, and the tests then
 * compare the recorded requests with what the widgets show. The fakes are shared with the test
 * body, which sets their next answers before the gesture that asks for them. Replies and repaints
 * travel through the event loop, so screenSettle() has to run between a gesture and the checks on
 * its effect. The edit-entry and cell-text tests need no window and call the functions directly.
 */
#include "core/network/api_type.h"
#include "core/widgets/common/network_image_cache.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/file_picker_dialog.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/symbol_settings/domain/symbol_master_source.h"
#include "features/symbol_settings/presentation/date_settings_bloc.h"
#include "features/symbol_settings/presentation/desktop/date_settings_page.h"
#include "features/symbol_settings/presentation/desktop/script_settings_page.h"
#include "features/symbol_settings/presentation/desktop/symbol_edit_dialog.h"
#include "features/symbol_settings/presentation/desktop/symbol_import_dialog.h"
#include "features/symbol_settings/presentation/desktop/symbol_settings_columns.h"
#include "features/symbol_settings/presentation/desktop/symbol_settings_page.h"
#include "features/symbol_settings/presentation/script_settings_bloc.h"
#include "features/symbol_settings/presentation/symbol_settings_bloc.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace brakenvale::symbol_settings {
namespace {

// Gives a fully filled row whose symbol follows from its id, so id 5 is "SYM5". The exchange id is
// 2 whatever name is passed; the fake source sets id and name again so that the two agree.
SymbolSetting screenSymbol(qint64 id, const QString& exchange) {
    SymbolSetting s;
    s.symbolId = id;
    s.exchangeId = 2;
    s.exchangeName = exchange;
    s.symbol = QStringLiteral("SYM%1").arg(id);
    s.lotSize = 50;
    s.expiryDate = QStringLiteral("31/12/2026");
    // Deliberately no date: the edit test can then tell a value handed back as it came from one
    // that was reformatted or cleared.
    s.cutDate = QStringLiteral("not a date");
    s.cutTime = QStringLiteral("23:30");
    s.tradeAttribute = QStringLiteral("full");
    s.status = QStringLiteral("Open");
    s.tickSize = QStringLiteral("0.05");
    return s;
}

// Three symbols a page, two pages; remembers the pages asked for and the edits sent.
class ScreenSymbolMaster final : public SymbolMasterSource {
public:
    // Page numbers in the order they were requested. Tests compare its size before and after a
    // gesture to prove that something was loaded, or that nothing was.
    QList<int> pagesAsked;
    QList<SymbolSetting> edits;
    QList<QStringList> imports;
    // The failures the next imports end in, in order.
    QStringList importFailures;
    // The arguments of one bulk request, with the optionals kept as they came, so a request that
    // left out its exchange id would not compare equal to one that names it.
    struct BulkCall {
        QJsonArray items;
        std::optional<QString> exchange;
        std::optional<qint64> exchangeId;
    };
    QList<BulkCall> bulkCalls;
    // Handed unchanged to every bulk request. When one update is split over two exchanges, both
    // requests report the same failures.
    SymbolBulkUpdateResult bulkAnswer{true, QStringLiteral("Updated"), {}};
    // Symbol 2 lists on NSE (exchange 1), every other one on MCX (exchange 2).
    std::function<qint64(qint64)> exchangeOf = [](qint64 id) { return id == 2 ? qint64(1) : qint64(2); };
    // Asked while a page is being built, so a new function affects only rows fetched after it is
    // set. A test that replaces it has to cause another load.
    std::function<QString(qint64)> imageOf = [](qint64) { return QString(); };

    // Ids run on over the pages: page 1 holds 1 to 3, and page 2 starts at (2 - 1) * 3 + 0 + 1 = 4
    // and ends at 6. Page 1 alone announces a next page. The query does not filter the rows, so
    // symbol 2 is returned as an NSE row even when MCX is asked for.
    QCoro::Task<Result<PagedListResult<SymbolSetting>>> fetchSymbolSettingsPage(std::optional<QString>, int pageNumber,
                                                                                SymbolPageQuery query) override {
        pagesAsked.append(pageNumber);
        PagedListResult<SymbolSetting> page;
        for (int i = 0; i < 3; ++i) {
            SymbolSetting row =
                screenSymbol((pageNumber - 1) * 3 + i + 1, query.exchange.value_or(QStringLiteral("MCX")));
            row.exchangeId = exchangeOf(row.symbolId);
            row.imageUrl = imageOf(row.symbolId);
            // Replaces the name taken from the query, so that name and id describe the same
            // exchange; the bulk test groups rows by it.
            row.exchangeName = row.exchangeId == 2 ? QStringLiteral("MCX") : QStringLiteral("NSE");
            page.items.append(row);
        }
        page.itemCount = 3;
        page.totalRecordCount = 6;
        page.pageNumber = pageNumber;
        page.pageSize = 100;
        page.hasNextPage = pageNumber < 2;
        co_return page;
    }
    QCoro::Task<Result<QList<SymbolSetting>>> fetchAllSymbolSettingsForExchange(qint64, QString) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<std::optional<SymbolSetting>>> findSymbolSetting(QString, std::optional<qint64>, QString,
                                                                        qint64) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    // Keeps a copy of what was sent and echoes it as the saved row, so an edit always succeeds
    // here.
    QCoro::Task<Result<SymbolSetting>> updateAdminSymbol(SymbolSetting setting) override {
        edits.append(setting);
        co_return setting;
    }
    QCoro::Task<Result<SymbolBulkUpdateResult>> bulkUpdateSymbols(QJsonArray items, std::optional<QString> exchange,
                                                                  std::optional<qint64> exchangeId) override {
        bulkCalls.append({items, exchange, exchangeId});
        co_return bulkAnswer;
    }
    QCoro::Task<Result<SymbolBulkUpdateResult>> bulkUpdateSymbolDatesOnly(SymbolBulkDates, qint64,
                                                                          QList<qint64>) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    // The script settings test clicks a row's switch and expects the write to be refused; a
    // success here would take that refusal away.
    QCoro::Task<Result<SymbolBulkUpdateResult>> bulkUpdateScriptBans(std::optional<qint64>, QJsonArray) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<PagedListResult<RolloverMapping>>> fetchRolloverMappingsPage(int) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<SymbolBulkUpdateResult>> bulkUpdateRolloverMappings(QJsonArray) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    // The call is recorded before the failure is looked up, so failed attempts count as well. Each
    // queued failure is used up by one call, and once the queue is empty the import succeeds. The
    // bytes are plain ASCII, so reading them as Latin-1 keeps them exact for the comparison.
    QCoro::Task<Result<SymbolExcelImportResult>> importSymbolsFromExcel(QString exchange, QByteArray bytes, QString,
                                                                        QString fileName) override {
        imports.append({exchange, fileName, QString::fromLatin1(bytes)});
        if (!importFailures.isEmpty())
            co_return ServerFailure(importFailures.takeFirst());
        co_return SymbolExcelImportResult{QStringLiteral("Imported"), 3, 5};
    }
    void clearLookupCache() override {}
    // The callback is neither kept nor called, so a reload seen in these tests was not caused by a
    // write notice from the source.
    void watchWrites(QObject*, std::function<void()>) override {}
};

// The open-file dialog: answers with the file the test names, read into memory.
class ScreenPicker final : public FilePickerDialog {
public:
    // Has to be set before the browse button is pressed, because it is read when the dialog asks
    // for a file.
    QString name;
    // Ignores the filters it is given and always returns a file. A wrong file type therefore
    // reaches the import dialog, whose own check is what the tests see.
    QCoro::Task<Result<std::optional<PickedFile>>> pickOne(QWidget*, QStringList, bool, bool) override {
        const QByteArray bytes("PK workbook");
        co_return Result<std::optional<PickedFile>>(
            std::optional<PickedFile>(PickedFile{.name = name, .size = bytes.size(), .bytes = bytes}));
    }
};

class ScreenExchanges final : public trade_settings::ExchangeSettingsRepository {
public:
    // Page 2 and later are empty, so a caller that pages until it gets nothing comes to an end. Id
    // 2 is the id the symbol source gives its MCX rows.
    QCoro::Task<Result<QList<ExchangeModel>>> getExchangeSettings(int pageNumber, int, QString) override {
        QList<ExchangeModel> page;
        if (pageNumber == 1)
            page.append(ExchangeModel{2, QStringLiteral("MCX"), true, false, false, 1});
        co_return page;
    }
};

// One round is not enough, as handling an event may queue further ones, such as a reply that
// changes a model which then needs a new layout. Ten rounds let such chains run out. It does not
// sleep, so it is no wait for a timer with a real delay.
void screenSettle() {
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

// Puts a shown symbol settings page over the fakes, with its first rows already loaded when a test
// body starts. The page, the bloc and the test hold the same source, so what a test changes in it
// is what the page gets next.
class SymbolSettingsScreens : public ::testing::Test {
protected:
    void SetUp() override {
        window = test::makeWindow({1600, 800});
        source = std::make_shared<ScreenSymbolMaster>();
        // The bloc has to exist before the page, which takes it in its constructor along with the
        // same source and the address of the fixture's picker.
        bloc = std::make_shared<SymbolSettingsBloc>(source, std::make_shared<ScreenExchanges>());
        page = new SymbolSettingsPage(bloc, source, &picker, window.get());
        page->resize(window->size());
        page->show();
        screenSettle();
    }
    // A test may end with a dialog still open, as the one on the import dialog's layout does. Such
    // dialogs are handed to deleteLater while the window is still there, and the event loop gets a
    // turn before the members go.
    void TearDown() override {
        for (CommonDialog* dialog : CommonDialog::openDialogs(window.get()))
            dialog->deleteLater();
        screenSettle();
    }
    QTableView& view() { return page->table()->view(); }
    // Finds a column by its header text, so the tests do not depend on the column order. Returns
    // -1 when no header matches, which makes an invalid index; tests that could be misled by that
    // check for it first.
    int columnOf(const QString& title) {
        for (int c = 0; c < view().model()->columnCount(); ++c)
            if (view().model()->headerData(c, Qt::Horizontal).toString() == title)
                return c;
        return -1;
    }
    // Scrolling comes first because visualRect is relative to the viewport: for a cell out of
    // sight the centre would lie outside the widget and the click would miss it.
    void clickRow(int row, int column) {
        const QModelIndex index = view().model()->index(row, column);
        view().scrollTo(index);
        QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, view().visualRect(index).center());
        screenSettle();
    }
    CustomActionButton* bulkButton() {
        return test::find<CustomActionButton>(page, QStringLiteral("symbolSettingsBulk"));
    }

    std::unique_ptr<QWidget> window;
    std::shared_ptr<ScreenSymbolMaster> source;
    ScreenPicker picker;
    std::shared_ptr<SymbolSettingsBloc> bloc;
    // Created with the window as its parent, so it is left to the window to delete.
    SymbolSettingsPage* page = nullptr;
};

// Row r holds symbol r + 1. The click chooses 1, two Down keys go on from there and add 2 and 3,
// and the click on row 1 takes 2 out again, which leaves 1 and 3 in their old order.
TEST_F(SymbolSettingsScreens, RowsAreChosenByClickAndByTheArrowKeysAndTheBulkButtonCountsThem) {
    ASSERT_GE(view().model()->rowCount(), 3);
    EXPECT_FALSE(bulkButton()->isVisible());
    clickRow(0, columnOf(QStringLiteral("EXCHANGE")));
    EXPECT_EQ(page->selection().ids(), (QList<qint64>{1}));
    // The keys go to the table widget around the view, while the clicks go to the view's viewport.
    QTest::keyClick(page->table(), Qt::Key_Down);
    QTest::keyClick(page->table(), Qt::Key_Down);
    screenSettle();
    EXPECT_EQ(page->selection().ids(), (QList<qint64>{1, 2, 3}));
    EXPECT_TRUE(bulkButton()->isVisible());
    EXPECT_EQ(bulkButton()->text(), QStringLiteral("Bulk Update (3)"));
    // A second click on a chosen row lets it go.
    clickRow(1, columnOf(QStringLiteral("EXCHANGE")));
    EXPECT_EQ(page->selection().ids(), (QList<qint64>{1, 3}));
}

TEST_F(SymbolSettingsScreens, AnEditSendsTheTypedValuesKeepsTheDatesAndReloadsFromTheFirstPage) {
    // The table asks for the second page itself while its rows leave room below them.
    if (source->pagesAsked.size() < 2)
        bloc->add(LoadNextSymbolSettingsPageEvent{});
    screenSettle();
    ASSERT_EQ(view().model()->rowCount(), 6);
    // The exact list matters further down: entry 2 is read as the first request made after the
    // edit, which holds only if two requests came before it.
    ASSERT_EQ(source->pagesAsked, (QList<int>{1, 2}));

    const int edit = columnOf(QStringLiteral("ACTION"));
    ASSERT_GE(edit, 0);
    // Row 4 is symbol 5, a row of the second page, so a reload of that row's page alone would be
    // noticed.
    clickRow(4, edit);
    const QList<CommonDialog*> dialogs = CommonDialog::openDialogs(window.get());
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs.first()->title(), QStringLiteral("Symbol Edit - SYM5"));
    auto* lot = dialogs.first()->findChild<QLineEdit*>(QStringLiteral("symbolEditLotSizeEdit"));
    auto* cut = dialogs.first()->findChild<QLineEdit*>(QStringLiteral("symbolEditCutTimeEdit"));
    ASSERT_TRUE(lot && cut);
    EXPECT_EQ(lot->text(), QStringLiteral("50"));
    // The cut time is not part of the edit: shown, never editable.
    EXPECT_EQ(cut->text(), QStringLiteral("23:30"));
    EXPECT_TRUE(cut->isReadOnly());
    // The old text is selected so that typing replaces it; without this the keys would be added to
    // the "50" already there.
    lot->selectAll();
    QTest::keyClicks(lot, QStringLiteral("75"));
    auto* update = dialogs.first()->findChild<CustomActionButton*>(QStringLiteral("symbolEditUpdate"));
    ASSERT_TRUE(update);
    QTest::mouseClick(update, Qt::LeftButton);
    screenSettle();

    // A single recorded edit also shows that one press of Update sends one request.
    ASSERT_EQ(source->edits.size(), 1);
    const SymbolSetting& sent = source->edits.first();
    EXPECT_EQ(sent.symbolId, 5);
    EXPECT_EQ(sent.lotSize, 75);
    // A date the reader could not parse goes back as it came, never cleared.
    EXPECT_EQ(sent.cutDate, QStringLiteral("not a date"));
    EXPECT_EQ(sent.expiryDate, QStringLiteral("31/12/2026"));
    EXPECT_TRUE(CommonDialog::openDialogs(window.get()).isEmpty());
    // Page 1 again, not page 2 alone: the rows before it stay reachable.
    ASSERT_GE(source->pagesAsked.size(), 3);
    EXPECT_EQ(source->pagesAsked.at(2), 1);
    // After the reload the table may or may not have asked for page 2 again. Three requests in
    // total mean that page 1 alone is back, with 3 rows; with a fourth request there are 6.
    EXPECT_EQ(view().model()->rowCount(), source->pagesAsked.size() == 3 ? 3 : 6);
    // A row is still chosen by a click once the dialog has gone.
    clickRow(1, columnOf(QStringLiteral("EXCHANGE")));
    EXPECT_EQ(page->selection().ids(), (QList<qint64>{2}));
}

// The requests follow the order in which exchanges first turn up in the choice, not the ids.
// Choosing 2, 1, 3 gives one request for NSE with symbol 2, then one for MCX with symbols 1 and 3.
TEST_F(SymbolSettingsScreens, ABulkUpdateSendsOneRequestPerExchangeAndKeepsTheChoiceWhenSomeFail) {
    // Symbols 1 and 3 on MCX, 2 on NSE: chosen 2, 1, 3, so NSE goes first.
    const int exchange = columnOf(QStringLiteral("EXCHANGE"));
    clickRow(1, exchange);
    clickRow(0, exchange);
    clickRow(2, exchange);
    ASSERT_EQ(page->selection().ids(), (QList<qint64>{2, 1, 3}));
    // Five failures, of which 8, 9 and 10 were never chosen, so the dialog also has to cope with
    // ids it did not send.
    source->bulkAnswer.failures = {{QStringLiteral("1"), QStringLiteral("expired")},
                                   {QStringLiteral("3"), QStringLiteral("locked")},
                                   {QStringLiteral("8"), QStringLiteral("gone")},
                                   {QStringLiteral("9"), QStringLiteral("gone")},
                                   {QStringLiteral("10"), QStringLiteral("gone")}};

    ASSERT_TRUE(bulkButton()->isVisible());
    QTest::mouseClick(bulkButton(), Qt::LeftButton);
    screenSettle();
    QList<CommonDialog*> dialogs = CommonDialog::openDialogs(window.get());
    ASSERT_EQ(dialogs.size(), 1);
    // The title carries the number of chosen rows, here three over two exchanges.
    EXPECT_EQ(dialogs.first()->title(), QStringLiteral("Bulk Update (3 selected)"));
    auto* update = dialogs.first()->findChild<CustomActionButton*>(QStringLiteral("symbolBulkUpdate"));
    ASSERT_TRUE(update);
    // Nothing chosen: nothing is sent.
    QTest::mouseClick(update, Qt::LeftButton);
    screenSettle();
    EXPECT_TRUE(source->bulkCalls.isEmpty());

    auto* allow = dialogs.first()->findChild<AppDropdown*>(QStringLiteral("symbolBulkAllowTrade"));
    ASSERT_TRUE(allow);
    // The dropdown's signal is raised directly instead of opening its list, as the subject here is
    // how the dialog reacts to a choice.
    Q_EMIT allow->changed(QStringLiteral("No"));
    QTest::mouseClick(update, Qt::LeftButton);
    screenSettle();

    ASSERT_EQ(source->bulkCalls.size(), 2);
    EXPECT_EQ(source->bulkCalls.at(0).exchangeId, 1);
    // The item holds the symbol's id and the one field that was chosen, with "No" sent as the JSON
    // value false. Fields left alone are not sent, so they cannot overwrite what the symbols have.
    EXPECT_EQ(source->bulkCalls.at(0).items,
              (QJsonArray{QJsonObject{{QStringLiteral("symbol_id"), 2}, {QStringLiteral("allow_trade"), false}}}));
    EXPECT_EQ(source->bulkCalls.at(1).exchangeId, 2);
    EXPECT_EQ(source->bulkCalls.at(1).items.size(), 2);
    // Failures: the dialog stays open, ready again, and the choice stays for another try.
    EXPECT_EQ(CommonDialog::openDialogs(window.get()).size(), 1);
    EXPECT_FALSE(update->isLoading());
    EXPECT_EQ(page->selection().size(), 3);

    // The same dialog is pressed again without another choice, so its entries must have outlived
    // the failed try. With no failures left it closes, the rows are let go and the bulk button
    // hides.
    source->bulkAnswer.failures.clear();
    QTest::mouseClick(update, Qt::LeftButton);
    screenSettle();
    EXPECT_TRUE(CommonDialog::openDialogs(window.get()).isEmpty());
    EXPECT_EQ(page->selection().size(), 0);
    EXPECT_FALSE(bulkButton()->isVisible());
}

// Goes through the import dialog in one sitting: no exchange, no file, wrong files, a file that is
// cleared, a file that is sent, and a cancelled dialog. The count of recorded imports shows at
// each stage whether anything went out.
TEST_F(SymbolSettingsScreens, AnImportTakesOnlyAnExcelWorkbookForTheChosenExchange) {
    auto* importButton = test::find<CustomActionButton>(page, QStringLiteral("symbolSettingsImport"));
    ASSERT_TRUE(importButton);
    // "All": no exchange to import into, no dialog.
    QTest::mouseClick(importButton, Qt::LeftButton);
    screenSettle();
    EXPECT_TRUE(CommonDialog::openDialogs(window.get()).isEmpty());

    auto* exchange = test::find<AppDropdown>(page, QStringLiteral("symbolSettingsExchange"));
    Q_EMIT exchange->changed(QStringLiteral("MCX"));
    screenSettle();
    QTest::mouseClick(importButton, Qt::LeftButton);
    screenSettle();
    ASSERT_EQ(CommonDialog::openDialogs(window.get()).size(), 1);
    QWidget* dialog = CommonDialog::openDialogs(window.get()).first();
    auto* browse = dialog->findChild<CustomActionButton*>(QStringLiteral("symbolImportBrowse"));
    auto* send = dialog->findChild<CustomActionButton*>(QStringLiteral("symbolImportSend"));
    auto* error = dialog->findChild<QLabel*>(QStringLiteral("symbolImportError"));
    ASSERT_TRUE(browse && send && error);

    // Sending without a file is answered in the error line, and the dialog stays open for the
    // steps that follow.
    QTest::mouseClick(send, Qt::LeftButton);
    screenSettle();
    EXPECT_EQ(error->text(), QStringLiteral("Select an Excel file (.xlsx or .xls)."));
    // "book.xls.csv" has ".xls" in its middle, so a check that merely looks for that text would
    // let it in; the ending decides.
    for (const QString& refused : {QStringLiteral("report.csv"), QStringLiteral("book.xls.csv")}) {
        picker.name = refused;
        QTest::mouseClick(browse, Qt::LeftButton);
        screenSettle();
        EXPECT_EQ(error->text(), QStringLiteral("Only Excel files (.xlsx, .xls) are allowed."))
            << refused.toStdString();
    }
    EXPECT_TRUE(source->imports.isEmpty());

    // A chosen workbook is cleared with its name and the error; then nothing is chosen.
    picker.name = QStringLiteral("WRONG.XLSX");
    QTest::mouseClick(browse, Qt::LeftButton);
    screenSettle();
    auto* chosen = dialog->findChild<QLabel*>(QStringLiteral("symbolImportFileName"));
    auto* clear = dialog->findChild<QAbstractButton*>(QStringLiteral("symbolImportClear"));
    // The upper-case ending has to be accepted, which shows that the check on the file type
    // ignores case.
    ASSERT_TRUE(chosen && clear);
    EXPECT_TRUE(chosen->isVisible());
    EXPECT_EQ(chosen->text(), QStringLiteral("WRONG.XLSX"));
    EXPECT_EQ(clear->toolTip(), QStringLiteral("Clear"));
    QTest::mouseClick(clear, Qt::LeftButton);
    screenSettle();
    EXPECT_FALSE(chosen->isVisible());
    // Pressing Import after Clear proves that the file itself was dropped and not just its label
    // hidden; otherwise an import would be recorded here.
    QTest::mouseClick(send, Qt::LeftButton);
    screenSettle();
    EXPECT_EQ(error->text(), QStringLiteral("Select an Excel file (.xlsx or .xls)."))
        << "nothing is chosen after Clear";
    EXPECT_TRUE(source->imports.isEmpty());

    picker.name = QStringLiteral("SYMBOLS.XLSX");
    QTest::mouseClick(browse, Qt::LeftButton);
    screenSettle();
    QTest::mouseClick(send, Qt::LeftButton);
    screenSettle();
    ASSERT_EQ(source->imports.size(), 1);
    // The record holds exchange, file name and content, so this checks that the picked bytes
    // arrive unchanged and under their own name.
    EXPECT_EQ(source->imports.first(),
              (QStringList{QStringLiteral("MCX"), QStringLiteral("SYMBOLS.XLSX"), QStringLiteral("PK workbook")}));
    EXPECT_TRUE(CommonDialog::openDialogs(window.get()).isEmpty());
    // Built from the same values the fake source answers with: the message, then 3 created and 5
    // updated.
    EXPECT_EQ(SymbolImportDialog::successText({QStringLiteral("Imported"), 3, 5}),
              QStringLiteral("Imported Created: 3, updated: 5"));

    // "Cancel" closes the dialog and sends nothing.
    QTest::mouseClick(importButton, Qt::LeftButton);
    screenSettle();
    ASSERT_EQ(CommonDialog::openDialogs(window.get()).size(), 1);
    auto* cancel = CommonDialog::openDialogs(window.get())
                       .first()
                       ->findChild<QAbstractButton*>(QStringLiteral("symbolImportCancel"));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    screenSettle();
    EXPECT_TRUE(CommonDialog::openDialogs(window.get()).isEmpty());
    // Still the one import from before, so neither opening nor cancelling the second dialog sent
    // anything.
    EXPECT_EQ(source->imports.size(), 1);
}

// The dialog's buttons stay where they were drawn while the chosen file's row and the error come
// and go: a press aimed at one lands on it.
TEST_F(SymbolSettingsScreens, TheImportDialogsButtonsKeepTheirPlaceAsTheFileAndTheErrorAppear) {
    Q_EMIT test::find<AppDropdown>(page, QStringLiteral("symbolSettingsExchange"))->changed(QStringLiteral("MCX"));
    screenSettle();
    QTest::mouseClick(test::find<CustomActionButton>(page, QStringLiteral("symbolSettingsImport")), Qt::LeftButton);
    screenSettle();
    ASSERT_EQ(CommonDialog::openDialogs(window.get()).size(), 1);
    QWidget* dialog = CommonDialog::openDialogs(window.get()).first();
    auto* browse = dialog->findChild<CustomActionButton*>(QStringLiteral("symbolImportBrowse"));
    auto* send = dialog->findChild<CustomActionButton*>(QStringLiteral("symbolImportSend"));
    ASSERT_TRUE(browse && send);
    // The position is taken relative to the top-level window, so a button also counts as moved
    // when a container around it shifts.
    const auto place = [](QWidget* widget) { return QRect(widget->mapTo(widget->window(), QPoint()), widget->size()); };
    // Both places are noted before the first change, and each later check compares with them, so
    // small shifts cannot add up unseen.
    const QRect sendAt = place(send);
    const QRect browseAt = place(browse);
    const auto stayPut = [&](const char* after) {
        EXPECT_EQ(place(send), sendAt) << "Import after " << after;
        EXPECT_EQ(place(browse), browseAt) << "Browse after " << after;
    };
    picker.name = QStringLiteral("SYMBOLS.XLSX");
    QTest::mouseClick(browse, Qt::LeftButton);
    screenSettle();
    // The row has to be really showing at this point, since buttons that stay put while nothing
    // appeared would prove nothing. The error line is checked the same way below.
    ASSERT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("symbolImportFileName"))->isVisible());
    stayPut("a file is chosen");
    QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("symbolImportClear")), Qt::LeftButton);
    screenSettle();
    stayPut("the file is cleared");
    QTest::mouseClick(send, Qt::LeftButton);
    screenSettle();
    ASSERT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("symbolImportError"))->isVisible());
    stayPut("the error shows");
}

// Two rows of the asked exchange and one whose name differs in case alone; remembers updates.
class ScreenDateRepository final : public DateSettingsRepository {
public:
    // One entry for each update: the exchange first, then the ids of the rows.
    QList<QStringList> updates;
    QCoro::Task<Result<PagedListResult<DateSetting>>> getDateSettings(QString exchange, int pageNumber,
                                                                      QString) override {
        PagedListResult<DateSetting> page;
        // Asked for "MCX", it returns 11 and 12 under "MCX" and 13 under "mcx". The page has to
        // drop the third row itself, as the reply counts it among its 3 records.
        for (const auto& [id, name] :
             {std::pair{"11", exchange}, std::pair{"12", exchange}, std::pair{"13", exchange.toLower()}}) {
            DateSetting row;
            row.id = QLatin1String(id);
            row.exchange = name;
            row.symbol = QStringLiteral("S") + row.id;
            page.items.append(row);
        }
        page.itemCount = 3;
        page.totalRecordCount = 3;
        page.pageNumber = pageNumber;
        page.pageSize = 100;
        co_return page;
    }
    QCoro::Task<Result<bool>> updateDateSettings(QString exchange, QStringList ids, SymbolBulkDates) override {
        updates.append(QStringList{exchange} + ids);
        co_return true;
    }
};

TEST(DateSettingsPage, ShowsOnlyTheChosenExchangesRowsAndRefusesAnUpdateWithoutARowOrADate) {
    auto window = test::makeWindow({1400, 700});
    auto repository = std::make_shared<ScreenDateRepository>();
    // The list of exchanges comes from a small coroutine that answers with MCX alone, so the bloc
    // needs no exchange repository.
    auto bloc = std::make_shared<DateSettingsBloc>(
        repository, []() -> QCoro::Task<Result<QStringList>> { co_return QStringList{QStringLiteral("MCX")}; });
    auto* page = new DateSettingsPage(bloc, std::make_shared<ScreenSymbolMaster>(), nullptr, window.get());
    page->resize(window->size());
    page->show();
    screenSettle();
    auto* records = test::find<QLabel>(page, QStringLiteral("dateSettingsRecordCount"));
    EXPECT_EQ(records->text(), QStringLiteral("RECORD : 0"));

    Q_EMIT test::find<AppDropdown>(page, QStringLiteral("dateSettingsExchange"))->changed(QStringLiteral("MCX"));
    screenSettle();
    // "mcx" is another exchange's name.
    EXPECT_EQ(records->text(), QStringLiteral("RECORD : 2"));
    // The label and the table agree on 2, although the reply stated 3 records: the page counts the
    // rows it kept.
    ASSERT_EQ(page->table()->view().model()->rowCount(), 2);

    auto* update = test::find<CustomActionButton>(page, QStringLiteral("dateSettingsUpdate"));
    // The first press has no row chosen. The second has row 11, chosen by the Down key, but still
    // no date, so the two refusals are met one after the other.
    QTest::mouseClick(update, Qt::LeftButton);
    screenSettle();
    QTest::keyClick(page->table(), Qt::Key_Down);
    screenSettle();
    EXPECT_EQ(page->selectedIds(), QStringList{QStringLiteral("11")});
    QTest::mouseClick(update, Qt::LeftButton);
    screenSettle();
    // Neither refusal asks for a confirmation or sends anything.
    EXPECT_TRUE(CommonDialog::openDialogs(window.get()).isEmpty());
    EXPECT_TRUE(repository->updates.isEmpty());
    // Deleted by hand while the bloc and repository are still alive. Qt takes a deleted child off
    // its parent, so the window does not delete it a second time.
    delete page;
}

// edited() works on plain values and returns either the changed symbol or a text, so the rules for
// the entries are checked without opening the dialog.
TEST(SymbolEditDialog, TheEntriesAreTrimmedExceptTheSizesAndALotSizeThatIsNoNumberIsRefused) {
    const SymbolSetting base = screenSymbol(7, QStringLiteral("MCX"));
    SymbolEditEntries entries{.title = QStringLiteral("  Gold Mini "),
                              .symbol = QStringLiteral(" GOLDM "),
                              .imageUrl = QStringLiteral(" https://img.example/g.png "),
                              .lotSize = QStringLiteral(" 12.5 "),
                              .tickSize = QStringLiteral(" 0.10 "),
                              .tradeAttribute = QStringLiteral("close"),
                              .allowTrade = true,
                              .defaultInWatchlist = true,
                              .status = QStringLiteral("Close")};
    auto result = SymbolEditDialog::edited(base, entries);
    ASSERT_TRUE(std::holds_alternative<SymbolSetting>(result));
    const SymbolSetting& out = std::get<SymbolSetting>(result);
    EXPECT_EQ(out.title, QStringLiteral("Gold Mini"));
    EXPECT_EQ(out.symbol, QStringLiteral("GOLDM"));
    EXPECT_EQ(out.imageUrl, QStringLiteral("https://img.example/g.png"));
    EXPECT_EQ(out.lotSize, 12.5);
    // The tick size is a text and keeps its spaces, while the lot size becomes a number: " 12.5 "
    // is read as 12.5 despite its spaces.
    EXPECT_EQ(out.tickSize, QStringLiteral(" 0.10 "));
    // The entries have no cut time, so it has to come over from the symbol being edited.
    EXPECT_EQ(out.cutTime, base.cutTime);
    EXPECT_EQ(SymbolEditDialog::title(out), QStringLiteral("Symbol Edit - GOLDM"));

    for (const QString& bad : {QStringLiteral(""), QStringLiteral("abc"), QStringLiteral("inf")}) {
        entries.lotSize = bad;
        EXPECT_TRUE(std::holds_alternative<QString>(SymbolEditDialog::edited(base, entries))) << bad.toStdString();
    }
}

TEST(SymbolSettingsTable, CellTextsAsTheTableShowsThem) {
    const TableColumnDescriptions<SymbolSetting> columns = symbolSettingsColumns();
    // Cells are looked up by a column that carries nothing but its id, so the text depends on the
    // row and that id alone.
    const auto cellText = [&columns](const SymbolSetting& row, const QString& id) {
        return columns.cell(row, ViewTableColumn{.id = id}).displayText();
    };
    SymbolSetting s = screenSymbol(1, QStringLiteral("MCX"));
    // A title of spaces counts as no title, and the symbol column falls back to the symbol,
    // "SYM1". With "Gold" the title is shown.
    s.title = QStringLiteral("   ");
    EXPECT_EQ(cellText(s, QStringLiteral("symbol")), QStringLiteral("SYM1"));
    EXPECT_EQ(cellText(s, QStringLiteral("tradingSymbol")), QStringLiteral("SYM1"));
    s.title = QStringLiteral("Gold");
    EXPECT_EQ(cellText(s, QStringLiteral("symbol")), QStringLiteral("Gold"));
    EXPECT_EQ(cellText(s, QStringLiteral("lotSize")), QStringLiteral("50"));
    // A whole lot size is shown without decimals, 50 as "50", while a fractional one gets two,
    // 12.5 as "12.50".
    s.lotSize = 12.5;
    EXPECT_EQ(cellText(s, QStringLiteral("lotSize")), QStringLiteral("12.50"));
    EXPECT_EQ(cellText(s, QStringLiteral("allowTrade")), QStringLiteral("No"));
}

// A folder dropped on the import dialog: its workbook is found below a text file and a link that
// loops back into the folder; a folder with no workbook is refused in the error line.
// A failed import keeps the dialog and its workbook for another press: a refusal reads as the
// source's exception, a lost answer in the layer's own words, as they are.
TEST_F(SymbolSettingsScreens, AFailedImportSaysWhyAndKeepsTheWorkbookForAnotherPress) {
    // The import button needs a chosen exchange before it opens its dialog, so this choice has to
    // come first.
    Q_EMIT test::find<AppDropdown>(page, QStringLiteral("symbolSettingsExchange"))->changed(QStringLiteral("MCX"));
    screenSettle();
    QTest::mouseClick(test::find<CustomActionButton>(page, QStringLiteral("symbolSettingsImport")), Qt::LeftButton);
    screenSettle();
    ASSERT_EQ(CommonDialog::openDialogs(window.get()).size(), 1);
    QWidget* dialog = CommonDialog::openDialogs(window.get()).first();
    auto* send = dialog->findChild<CustomActionButton*>(QStringLiteral("symbolImportSend"));
    auto* error = dialog->findChild<QLabel*>(QStringLiteral("symbolImportError"));
    ASSERT_TRUE(send && error);
    picker.name = QStringLiteral("SYMBOLS.XLSX");
    QTest::mouseClick(dialog->findChild<CustomActionButton*>(QStringLiteral("symbolImportBrowse")), Qt::LeftButton);
    screenSettle();
    // The first two failures are the network layer's own messages and are expected word for word.
    // The third is an ordinary refusal and is expected with "Exception: " in front.
    const struct {
        QString failure;
        QString shown;
    } cases[] = {
        {QString(ApiType::kOutcomeUnknownMessage), QString(ApiType::kOutcomeUnknownMessage)},
        {QString(ApiType::kNothingDoneMessage), QString(ApiType::kNothingDoneMessage)},
        {QStringLiteral("Sheet has no header row."), QStringLiteral("Exception: Sheet has no header row.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure.toStdString());
        // One failure for one press: the import takes it off the queue, so a failure cannot leak
        // into the next case.
        source->importFailures = {c.failure};
        const qsizetype before = source->imports.size();
        QTest::mouseClick(send, Qt::LeftButton);
        screenSettle();
        EXPECT_EQ(error->text(), c.shown);
        ASSERT_EQ(source->imports.size(), before + 1);
        EXPECT_EQ(source->imports.last().value(1), QStringLiteral("SYMBOLS.XLSX")) << "the same workbook again";
        EXPECT_EQ(CommonDialog::openDialogs(window.get()).size(), 1);
    }
    // The queue is empty by now, so this press succeeds with the workbook picked before the first
    // failure, and the dialog closes at last.
    QTest::mouseClick(send, Qt::LeftButton);
    screenSettle();
    EXPECT_TRUE(CommonDialog::openDialogs(window.get()).isEmpty());
}

// Checks the search for a workbook first as a plain function on a real folder tree, then through
// drag and drop events on the open dialog.
TEST_F(SymbolSettingsScreens, ADroppedFolderGivesItsFirstWorkbook) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir dir(root.path());
    // ASSERT needs a function that returns void and leaves just that function, so a file that
    // cannot be created is reported while the test itself goes on.
    const auto touch = [&](const QString& relative) {
        QFile file(dir.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("PK");
    };
    ASSERT_TRUE(dir.mkpath(QStringLiteral("drop/a_notes")));
    ASSERT_TRUE(dir.mkpath(QStringLiteral("drop/b_sub/deeper")));
    ASSERT_TRUE(dir.mkpath(QStringLiteral("plain")));
    touch(QStringLiteral("drop/a_notes/readme.txt"));
    touch(QStringLiteral("drop/b_sub/deeper/symbols.xls"));
    touch(QStringLiteral("drop/z_later.xlsx"));
    touch(QStringLiteral("plain/list.csv"));
    // The first link points to the folder it lies in, so a search that followed it would go round
    // in circles. The second leads from a folder without a workbook to one that has some, so
    // following it would show as a wrong find.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("drop")), dir.filePath(QStringLiteral("drop/a_loop"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("drop")), dir.filePath(QStringLiteral("plain/loop"))));

    struct Case {
        QStringList dropped;
        std::optional<QString> found;
    };
    // In "drop" the workbook deep inside b_sub wins over z_later.xlsx, which lies higher up.
    // Several dropped paths are taken in the order given: "plain" yields nothing, so z_later.xlsx,
    // next in the list, is the answer. A link that is itself dropped is not followed either.
    const Case cases[] = {
        {{dir.filePath(QStringLiteral("drop"))}, dir.filePath(QStringLiteral("drop/b_sub/deeper/symbols.xls"))},
        {{dir.filePath(QStringLiteral("plain")), dir.filePath(QStringLiteral("drop/z_later.xlsx")),
          dir.filePath(QStringLiteral("drop/b_sub/deeper/symbols.xls"))},
         dir.filePath(QStringLiteral("drop/z_later.xlsx"))},
        {{dir.filePath(QStringLiteral("plain"))}, std::nullopt},
        {{dir.filePath(QStringLiteral("drop/a_loop"))}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SymbolImportDialog::firstDroppedExcelFile(c.dropped), c.found) << c.dropped.join(u',').toStdString();

    // Deeper than the limit: not looked at.
    QString deep = QStringLiteral("deep");
    // Adds as many nested folders as the limit allows, so the workbook lies that many levels below
    // "deep". With a limit of 2, for example, the path would be deep/l0/l1/far.xlsx.
    for (int level = 0; level < SymbolImportDialog::kDropDepthLimit; ++level)
        deep += QStringLiteral("/l%1").arg(level);
    ASSERT_TRUE(dir.mkpath(deep));
    touch(deep + QStringLiteral("/far.xlsx"));
    EXPECT_EQ(SymbolImportDialog::firstDroppedExcelFile({dir.filePath(QStringLiteral("deep"))}), std::nullopt);

    auto* exchange = test::find<AppDropdown>(page, QStringLiteral("symbolSettingsExchange"));
    Q_EMIT exchange->changed(QStringLiteral("MCX"));
    screenSettle();
    QTest::mouseClick(test::find<CustomActionButton>(page, QStringLiteral("symbolSettingsImport")), Qt::LeftButton);
    screenSettle();
    ASSERT_EQ(CommonDialog::openDialogs(window.get()).size(), 1);
    QWidget* dialog = CommonDialog::openDialogs(window.get()).first();
    auto* zone = dialog->findChild<QWidget*>(QStringLiteral("symbolImportDropZone"));
    auto* error = dialog->findChild<QLabel*>(QStringLiteral("symbolImportError"));
    auto* name = dialog->findChild<QLabel*>(QStringLiteral("symbolImportFileName"));
    ASSERT_TRUE(zone && error && name);
    // Sends the enter and drop events straight to the zone, as no real drag can be made here.
    // sendEvent returns after the event was handled, so the mime data may live on the stack.
    const auto drop = [&](const QString& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at = zone->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zone, &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zone, &dropped);
        screenSettle();
    };
    drop(dir.filePath(QStringLiteral("plain")));
    EXPECT_EQ(error->text(), QStringLiteral("Only Excel files (.xlsx, .xls) are allowed."));
    EXPECT_TRUE(error->isVisible());
    // A good drop after a refused one also has to take the old error away.
    drop(dir.filePath(QStringLiteral("drop")));
    EXPECT_FALSE(error->isVisible());
    EXPECT_EQ(name->text(), QStringLiteral("symbols.xls"));
    QTest::mouseClick(dialog->findChild<CustomActionButton*>(QStringLiteral("symbolImportSend")), Qt::LeftButton);
    screenSettle();
    ASSERT_EQ(source->imports.size(), 1);
    // The import carries the bare file name, without the folders the search went through to find
    // it.
    EXPECT_EQ(source->imports.first().at(1), QStringLiteral("symbols.xls"));
}

TEST_F(SymbolSettingsScreens, ARowWithoutAnImageAddressShowsADash) {
    // The default source gives no image address, so row 0 needs no setup. The check on the column
    // keeps a missing header from being read as a wrong cell text.
    const int image = columnOf(QStringLiteral("IMAGE"));
    ASSERT_GE(image, 0);
    EXPECT_EQ(view().model()->index(0, image).data(Qt::DisplayRole).toString(), QStringLiteral("\u2014"));
}

// Addresses go to the shared picture cache; one it cannot load (not http(s), or no network)
// shows the unavailable mark once the cache says so, and a row without one keeps its dash.
TEST_F(SymbolSettingsScreens, RowImagesComeFromTheSharedCacheAndAFailureIsMarked) {
    source->imageOf = [](qint64 id) {
        return id == 1   ? QStringLiteral("ftp://files.example/a.png")
               : id == 2 ? QStringLiteral("https://img.example/b.png")
                         : QString();
    };
    // The rows loaded in SetUp were built with the old function; choosing an exchange makes the
    // page fetch them again, this time with addresses.
    auto* exchange = test::find<AppDropdown>(page, QStringLiteral("symbolSettingsExchange"));
    Q_EMIT exchange->changed(QStringLiteral("MCX"));
    screenSettle();
    const int image = columnOf(QStringLiteral("IMAGE"));
    // Row 0 has the ftp address, row 1 the https one and row 2 none.
    const auto shown = [&](int row) { return view().model()->index(row, image).data(Qt::DisplayRole).toString(); };
    EXPECT_EQ(shown(1), QString()) << "without a cache an address is an empty space";
    NetworkImageCache images(nullptr);
    page->setImageCache(&images);
    screenSettle();
    EXPECT_EQ(shown(0), QStringLiteral("image unavailable"));
    EXPECT_EQ(shown(1), QStringLiteral("image unavailable"));
    EXPECT_EQ(shown(2), QStringLiteral("\u2014"));
    // The cache is a local that goes at the end of this test, while the page lives until the
    // window is destroyed, so the page has to let go of it first.
    page->setImageCache(nullptr);
}

// The script settings page: the tab bar's arrow keys switch tabs and load what the tab shows, a
// tick survives re-renders but not a tab switch, a refused switch is reported once and then
// cleared, and the Bonus tab offers nothing to submit.
TEST(ScriptSettingsPageTest, TabsLoadTheirListsAndAFeedbackIsShownOnce) {
    auto window = test::makeWindow({1600, 800});
    auto source = std::make_shared<ScreenSymbolMaster>();
    // The lambda captures nothing, so the coroutine it starts does not depend on the lambda object
    // staying alive. Pages after the first are empty, which ends the paging.
    auto exchanges = [](int page) -> QCoro::Task<Result<QList<trade_settings::TradeSetting>>> {
        QList<trade_settings::TradeSetting> list;
        if (page == 1) {
            trade_settings::TradeSetting mcx;
            mcx.exchangeId = 2;
            mcx.exchange = QStringLiteral("MCX");
            list.append(mcx);
        }
        co_return list;
    };
    auto bloc = std::make_shared<ScriptSettingsBloc>(std::make_shared<ScriptSettingsUseCases>(source), exchanges,
                                                     [] { return QStringLiteral("7"); });
    // The load is requested before the page exists, so the page is built on a bloc that has
    // already been told to start.
    bloc->add(LoadScriptSettingsEvent{});
    auto* page = new ScriptSettingsPage(bloc, window.get());
    page->resize(window->size());
    page->show();
    screenSettle();
    EXPECT_TRUE(test::find<QLabel>(page, QStringLiteral("scriptBanPlaceholder"))->text() ==
                QStringLiteral("Nothing to show yet"));

    auto* exchange = test::find<AppDropdown>(page, QStringLiteral("scriptBanExchange"));
    Q_EMIT exchange->changed(QStringLiteral("MCX"));
    screenSettle();
    QTableView& bans = page->banTable()->view();
    ASSERT_EQ(bans.model()->rowCount(), 6) << "both pages: the first does not fill the table";
    // Noted so that the refused switch further down can be shown to have fetched nothing.
    const qsizetype asked = source->pagesAsked.size();
    QTest::mouseClick(bans.viewport(), Qt::LeftButton, {}, bans.visualRect(bans.model()->index(0, 1)).center());
    screenSettle();
    ASSERT_EQ(page->selectedIds().size(), 1);

    // A switch the server refuses: the row is put back and the message shows once, then clears.
    const int status = bans.model()->columnCount() - 1;
    QTest::mouseClick(bans.viewport(), Qt::LeftButton, {}, bans.visualRect(bans.model()->index(1, status)).center());
    screenSettle();
    EXPECT_EQ(page->selectedIds().size(), 1) << "the switch leaves the ticks alone";
    EXPECT_NE(AppToast::current(window.get()), nullptr);
    EXPECT_FALSE(bloc->filterState().feedbackMessage) << "cleared once shown";
    EXPECT_EQ(source->pagesAsked.size(), asked) << "a refused switch reloads nothing";

    auto* tabs = page->tabBar();
    tabs->setFocus();
    QTest::keyClick(tabs, Qt::Key_Right);
    screenSettle();
    EXPECT_EQ(page->currentTab(), 1);
    // The ids chosen in the ban list mean nothing for the split list, so the choice has to be
    // empty after the switch.
    EXPECT_TRUE(page->selectedIds().isEmpty());
    EXPECT_GT(source->pagesAsked.size(), asked) << "the split list is loaded";
    EXPECT_EQ(page->splitTable()->view().model()->rowCount(), 6);
    const qsizetype splitAsked = source->pagesAsked.size();

    QTest::keyClick(tabs, Qt::Key_Right);
    screenSettle();
    EXPECT_EQ(page->currentTab(), 2);
    EXPECT_EQ(source->pagesAsked.size(), splitAsked) << "the Bonus tab asks for nothing";
    auto* submit = test::find<CustomActionButton>(page, QStringLiteral("scriptBonusSubmit"));
    ASSERT_TRUE(submit);
    // Pressing the button leads to no dialog, and the note beside it carries the page's own text
    // that this is not available.
    QTest::mouseClick(submit, Qt::LeftButton);
    screenSettle();
    EXPECT_TRUE(CommonDialog::openDialogs(window.get()).isEmpty()) << "no confirmation, no success";
    EXPECT_EQ(test::find<QLabel>(page, QStringLiteral("scriptBonusNote"))->text(),
              ScriptSettingsPage::notAvailableText());

    // From tab 2 the three keys go to 1, to 0, and then round to 4, the last of the five tabs.
    QTest::keyClick(tabs, Qt::Key_Left);
    QTest::keyClick(tabs, Qt::Key_Left);
    QTest::keyClick(tabs, Qt::Key_Left);
    screenSettle();
    EXPECT_EQ(page->currentTab(), 4) << "Left from the first tab wraps to the last";
}

// Bonus and Dividend: their filters (three choices, two boxes and Update) lie on one line beside
// the search where the page holds them all; in a narrower page (a half-screen window) they go on to
// a second line rather than being drawn over one another, narrower than they ask to be or past the
// window.
TEST(ScriptSettingsPageTest, BonusAndDividendFiltersGoOnToASecondLineRatherThanShrink) {
    // Each width gets its own window and page, so one layout cannot carry over into the next.
    for (const int width : {1600, 820, 600}) {
        auto window = test::makeWindow({width, 800});
        auto source = std::make_shared<ScreenSymbolMaster>();
        auto exchanges = [](int) -> QCoro::Task<Result<QList<trade_settings::TradeSetting>>> {
            co_return QList<trade_settings::TradeSetting>{};
        };
        auto bloc = std::make_shared<ScriptSettingsBloc>(std::make_shared<ScriptSettingsUseCases>(source), exchanges,
                                                         [] { return QStringLiteral("7"); });
        auto* page = new ScriptSettingsPage(bloc, window.get());
        page->resize(window->size());
        page->show();
        screenSettle();
        page->tabBar()->setFocus();
        // The tabs have to come in rising order, as the loop below reaches them with the Right key
        // alone.
        for (const auto& [tab, prefix] : {std::pair{2, "scriptBonus"}, std::pair{3, "scriptDividend"}}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2 px").arg(QString::fromLatin1(prefix)).arg(width).toStdString());
            while (page->currentTab() < tab)
                QTest::keyClick(page->tabBar(), Qt::Key_Right);
            screenSettle();
            auto* exchange = test::find<AppDropdown>(page, QString::fromLatin1(prefix) + QStringLiteral("Exchange"));
            ASSERT_TRUE(exchange && exchange->isVisible());
            QList<QWidget*> fields;
            // The fields are the direct visible children of the container that holds the exchange
            // dropdown. Looking deeper would count the inner parts of the fields too, and the
            // total of 6 would no longer hold.
            for (QWidget* child : exchange->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (child->isVisible())
                    fields << child;
            ASSERT_EQ(fields.size(), 6);
            // A field starts a line when it lies wholly under the line before.
            QList<QRect> boxes;
            for (const QWidget* field : std::as_const(fields)) {
                // Mapped to window coordinates, so that the boxes can be compared with one another
                // and with the window's edges.
                const QRect box(field->mapTo(window.get(), QPoint()), field->size());
                EXPECT_GE(box.width(), field->sizeHint().width()) << field->objectName().toStdString();
                EXPECT_GE(box.left(), 0) << field->objectName().toStdString();
                EXPECT_LE(box.right(), window->width()) << field->objectName().toStdString();
                // Each field is compared with those before it, which covers every pair once.
                for (const QRect& before : std::as_const(boxes))
                    EXPECT_FALSE(before.intersects(box)) << field->objectName().toStdString() << " covers a field";
                boxes << box;
            }
            // Sorting by the top edge is what lets a single pass count the lines, since children
            // need not come in the order they are laid out.
            std::sort(boxes.begin(), boxes.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
            int lines = 0;
            int lineBottom = std::numeric_limits<int>::min();
            for (const QRect& box : std::as_const(boxes)) {
                if (box.top() > lineBottom)
                    ++lines;
                // The maximum keeps a short field from pulling the line's bottom up, which would
                // make a taller neighbour's line look finished too early.
                lineBottom = std::max(lineBottom, box.bottom());
            }
            const QWidget* search = test::find<QLineEdit>(page, QStringLiteral("scriptSettingsSearchEdit"));
            ASSERT_TRUE(search);
            // The point is the search box's right edge, so a box that begins inside the window but
            // runs out of it is caught.
            EXPECT_LE(search->mapTo(window.get(), QPoint(search->width(), 0)).x(), window->width());
            if (width == 1600) {
                EXPECT_EQ(lines, 1) << "the wide page keeps its one line";
                // The search begins above the lower edge of the exchange dropdown, so it is not
                // pushed to a row of its own beneath the filters.
                EXPECT_LT(search->mapTo(page, QPoint()).y(), exchange->mapTo(page, QPoint(0, exchange->height())).y())
                    << "the search stands beside the filters";
            } else {
                EXPECT_EQ(lines, 2) << "the filters go on to a second line";
            }
        }
    }
}

} // namespace
} // namespace brakenvale::symbol_settings

/*
 * Drives the bhavcopy page by simulated mouse clicks in a test window and checks what it shows and
 * what it asks of its repository. The fixture builds the use cases and the bloc over one fake
 * repository, which records the import, update and price requests it receives and answers with
 * data the test can set. Clicks go to widgets found by object name, and since answers arrive
 * through coroutines, a test waits on a condition before it reads the outcome. The sample save
 * stays held until the test releases it. A last test without the fixture checks the sort key for
 * prices.
 */
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_dropdown_list.h"
#include "core/widgets/desktop/common/app_file_picker.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "features/settlement/presentation/desktop/bhav_copy_import_panel.h"
#include "features/settlement/presentation/desktop/bhav_copy_page.h"
#include "features/settlement/presentation/desktop/bhav_copy_prices_section.h"
#include "features/settlement/presentation/desktop/wizard_inline_message.h"
#include "features/settlement/presentation/settlement_progress_bloc.h"
#include "tests/core/widgets/desktop/common/dropdown_field_text.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/features/settlement/settlement_fakes.h"
#include "tests/support/run_task.h"
#include "tests/support/signal_once.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QCoroTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using std::chrono::milliseconds;

// Returns a separate object, so a coroutine gives away its own copy and the member the test set
// keeps its value for the next call.
template <class T>
T screenCopy(const T& value) {
    return value;
}

// Each request is recorded before its answer is made, so a test can count requests while an answer
// is still on its way. `imported` may be set per test; it is read only when the import's wait is
// over.
class ScreenPriceFiles : public BhavCopyRepository {
public:
    Result<BhavCopyImportResult> imported = BhavCopyImportResult{};
    QList<ImportBhavCopyParams> importsAsked;
    QList<UpdateBhavCopyParams> updatesAsked;
    QList<GetBhavCopyPricesParams> pagesAsked;
    int pages = 3;

    QCoro::Task<Result<BhavCopyImportResult>> importBhavCopy(ImportBhavCopyParams params) override {
        importsAsked.append(params);
        // Keeps the import in flight long enough for a test to see the loading state and to press
        // Import a second time before the answer comes.
        co_await QCoro::sleepFor(milliseconds(150));
        co_return screenCopy(imported);
    }
    QCoro::Task<Result<BhavCopyUpdateResult>> updateBhavCopy(UpdateBhavCopyParams params) override {
        updatesAsked.append(params);
        co_return BhavCopyUpdateResult{};
    }
    QCoro::Task<Result<BhavCopyPricesResult>> getBhavCopyPrices(GetBhavCopyPricesParams params) override {
        pagesAsked.append(params);
        BhavCopyPricesResult page;
        for (int i = 0; i < 20; ++i) {
            // Numbers rows across pages, so no symbol repeats: page 1 gives 0 to 19 and page 2
            // starts at (2 - 1) * 20 = 20. Even rows count down from 99 (row 2 has "97"), odd rows
            // all have "101.5".
            const int n = (params.page - 1) * 20 + i;
            // Prices whose text order differs from their value order: 101.5 before 99 as text.
            const QString ltp = n % 2 ? QStringLiteral("101.5") : QString::number(99 - n);
            page.records.append({QStringLiteral("S%1").arg(n, 3, 10, QLatin1Char('0')), QStringLiteral("T%1").arg(n),
                                 params.exchange, params.date, ltp, ltp, ltp});
        }
        // Deliberately differs from the 3 * 20 = 60 rows the pages hold, so a count taken from the
        // loaded rows cannot pass for the server's total.
        page.totalRecordCount = 57;
        page.pageNumber = params.page;
        // With `pages` at 3, pages 1 and 2 announce another page and page 3 ends the list.
        page.hasNextPage = params.page < pages;
        co_return page;
    }
    QCoro::Task<Result<QList<BhavCopySampleRow>>> getBhavCopySampleRows() override {
        co_return QList<BhavCopySampleRow>{{"A", "NSE", "1", "1", "1", "1", "1"}};
    }
};

// Hands back the file the test set (none: the person cancelled).
class ScreenFilePicker : public FilePickerDialog {
public:
    std::optional<PickedFile> next;
    QCoro::Task<Result<std::optional<PickedFile>>> pickOne(QWidget*, QStringList, bool, bool) override {
        co_return screenCopy(next);
    }
};

// Builds a new page, bloc and repository for each test, and offers helpers that act on widgets as
// a person would. Assertions inside a helper end only that helper, not the test that called it.
class BhavCopyScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = test::makeWindow({1280, 900});
        repo = std::make_shared<ScreenPriceFiles>();
        SettlementProgressDeps deps;
        deps.importBhavCopy = std::make_shared<ImportBhavCopyUseCase>(repo);
        deps.updateBhavCopy = std::make_shared<UpdateBhavCopyUseCase>(repo);
        deps.getPrices = std::make_shared<GetBhavCopyPricesUseCase>(repo);
        // The save is held until the test lets it go, so that the busy link is seen however
        // slow the machine (a sanitizer build among them).
        BhavCopySampleWriter writer = [this](QList<BhavCopySampleRow>) -> QCoro::Task<Result<bool>> {
            co_await test::SignalOnce(&sampleGate, &QObject::objectNameChanged);
            // Read after the gate opens, so the answer that counts is the one set at the moment of
            // release.
            co_return screenCopy(saveAnswer);
        };
        deps.downloadSample = std::make_shared<DownloadBhavCopySampleUseCase>(repo, writer);
        deps.getSettlementData =
            std::make_shared<GetSettlementDataUseCase>(std::make_shared<test::SettlementPeriodsDesk>());
        deps.exchangeNames = []() -> QCoro::Task<Result<QStringList>> {
            co_return QStringList{QStringLiteral("NSE"), QStringLiteral("MCX")};
        };
        bloc = std::make_shared<SettlementProgressBloc>(std::move(deps));
        // The window owns the page, so `page` is a plain pointer that is valid only as long as the
        // window. Tests change `picker.next` later, which works because the page uses this same
        // picker object.
        page = new BhavCopyPage(bloc, picker, window.get());
        page->resize(window->size());
        page->show();
        // The exchange names arrive asynchronously, and the dropdowns have nothing to choose from
        // before that. A failure here keeps the test body from running.
        ASSERT_TRUE(test::waitUntil([&] { return bloc->exchanges().size() == 2; }));
    }
    // Members are destroyed in reverse order of declaration, which would leave the window,
    // declared first, until last. Resetting it here takes the page down while the picker and the
    // gate still exist.
    void TearDown() override { window.reset(); }

    template <class T = QWidget>
    T* named(const char* name) {
        // Searches the whole widget tree below the window and gives null when no widget has both
        // this name and type.
        return window->findChild<T*>(QLatin1String(name));
    }
    void click(QWidget* widget) {
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        // Handles the events the click has queued, so that a check right after it sees their
        // effect.
        QApplication::processEvents();
    }
    // Opens the dropdown and clicks the row of `value`.
    void choose(const char* dropdown, const QString& value) {
        auto* box = named<AppDropdown>(dropdown);
        ASSERT_TRUE(box);
        click(box);
        AppDropdownList* list = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            // The open list is looked up among all widgets of the application, not below the
            // window. The cast relies on the object name alone, so that name must belong to
            // AppDropdownList only.
            for (QWidget* w : QApplication::allWidgets())
                if (w->objectName() == u"AppDropdown-items" && w->isVisible())
                    list = static_cast<AppDropdownList*>(w);
            return list != nullptr;
        }));
        int index = -1;
        for (int i = 0; i < list->rows().size(); ++i)
            if (list->rows()[i].text == value)
                index = i;
        ASSERT_GE(index, 0) << value.toStdString();
        QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(index).center());
        // The condition is never true, so this simply spends 20 ms for the choice to take effect
        // before the test goes on.
        test::waitUntil([] { return false; }, milliseconds(20));
    }
    // Lets the sample save that is waiting finish.
    void releaseSampleSave() { sampleGate.setObjectName(sampleGate.objectName() + u'+'); }
    QString strip() { return page->importPanel()->inlineMessage(); }
    QString stripTone() {
        // Gives an empty text when the message widget is not found, so a comparison with a tone
        // fails instead of reading through null.
        auto* message = named<WizardInlineMessage>("wizardInlineMessage");
        return message ? message->property("tone").toString() : QString();
    }
    QTableView* pricesView() { return page->pricesSection()->pricesTable()->table()->findChild<QTableView*>(); }

    std::unique_ptr<QWidget> window;
    std::shared_ptr<ScreenPriceFiles> repo;
    std::shared_ptr<SettlementProgressBloc> bloc;
    ScreenFilePicker picker;
    Result<bool> saveAnswer = true;
    // Serves only as a signal source for the held save. Qt emits objectNameChanged only for a name
    // that differs, which is why each release lengthens the name: "+", then "++".
    QObject sampleGate;
    BhavCopyPage* page = nullptr;
};

// Each step satisfies one more input check, which shows their order: exchange, then file, then
// file content. Only when all three pass may a request reach the repository.
TEST_F(BhavCopyScreensTest, ImportChecksItsInputsInOrderThenSendsOnceAndNamesTheUnmatched) {
    // The holder selected NSE, but the panel's own choice is still empty.
    EXPECT_EQ(bloc->base().selectedExchange, QStringLiteral("NSE"));
    click(named("bhavCopyImport"));
    EXPECT_EQ(strip(), QStringLiteral("Please select an exchange."));
    EXPECT_EQ(stripTone(), QStringLiteral("warning"));

    choose("bhavCopyManualExchange", QStringLiteral("MCX"));
    click(named("bhavCopyImport"));
    EXPECT_EQ(strip(), QStringLiteral("Please choose a bhavcopy file"));

    // A file has been chosen, yet it has no bytes. That passes the check for a file and fails the
    // one for content, which answers with an error tone and not a warning.
    picker.next = PickedFile{QStringLiteral("empty.csv"), QString(), 0, QByteArray()};
    click(named("bhavCopyFile"));
    ASSERT_TRUE(test::waitUntil([&] { return named<AppFilePicker>("bhavCopyFile")->pickedFile().has_value(); }));
    click(named("bhavCopyImport"));
    EXPECT_EQ(strip(), QStringLiteral("Selected file is empty or unreadable"));
    EXPECT_EQ(stripTone(), QStringLiteral("error"));
    EXPECT_TRUE(repo->importsAsked.isEmpty());

    BhavCopyImportResult result;
    result.message = QStringLiteral("Bhavcopy imported: 4 prices updated.");
    result.unmatched = {"A", "B", "C", "D", "E"};
    repo->imported = result;
    picker.next = PickedFile{QStringLiteral("mcx.csv"), QString(), 3, QByteArray("a,b")};
    // Without this the empty file would still count as picked, and the wait below would end at
    // once with the old file in place.
    named<AppFilePicker>("bhavCopyFile")->clear();
    click(named("bhavCopyFile"));
    ASSERT_TRUE(test::waitUntil([&] { return named<AppFilePicker>("bhavCopyFile")->pickedFile().has_value(); }));
    click(named("bhavCopyImport"));
    EXPECT_TRUE(named<CustomActionButton>("bhavCopyImport")->isLoading());
    click(named("bhavCopyImport")); // ignored while importing
    // Works only because the earlier error is gone once the import starts; a message left standing
    // would end this wait before the answer came.
    ASSERT_TRUE(test::waitUntil([&] { return !strip().isEmpty(); }));
    // Three of the five unmatched names are listed and the rest are counted: 5 - 3 gives "+2
    // more".
    EXPECT_EQ(strip(), QStringLiteral("Bhavcopy imported: 4 prices updated. Unmatched: A, B, C +2 more"));
    EXPECT_EQ(stripTone(), QStringLiteral("success"));
    // Two clicks on Import, one request: the second came while the first was still waiting in the
    // fake.
    ASSERT_EQ(repo->importsAsked.size(), 1);
    EXPECT_EQ(repo->importsAsked.first().exchange, QStringLiteral("MCX"));
    EXPECT_EQ(repo->importsAsked.first().tradeDate, page->importPanel()->tradeDate().toString("yyyy-MM-dd"));
    EXPECT_EQ(repo->importsAsked.first().fileBytes, QByteArray("a,b"));

    // Exactly three names is the boundary: all are listed and no "more" follows.
    result.unmatched = {"A", "B", "C"};
    EXPECT_EQ(BhavCopyImportPanel::importSuccessText(result),
              QStringLiteral("Bhavcopy imported: 4 prices updated. Unmatched: A, B, C"));

    // The feed update left on its default asks for every exchange.
    click(named("bhavCopyImportData"));
    ASSERT_TRUE(test::waitUntil([&] { return !repo->updatesAsked.isEmpty(); }));
    EXPECT_EQ(repo->updatesAsked.first().exchange, QStringLiteral("ALL"));
}

TEST_F(BhavCopyScreensTest, EachExchangeFieldShowsTheExchangeItsActionUses) {
    // Before a choice the fields whose action needs an exchange show the placeholder; the feed
    // update shows "ALL", which it sends as it stands.
    const struct {
        const char* dropdown;
        const char* shown;
    } fresh[] = {{"bhavCopyManualExchange", "Exchange"},
                 {"bhavCopyAutomaticExchange", "ALL"},
                 {"bhavCopyPricesExchange", "Exchange"}};
    for (const auto& row : fresh) {
        SCOPED_TRACE(row.dropdown);
        auto* box = named<AppDropdown>(row.dropdown);
        ASSERT_TRUE(box);
        EXPECT_EQ(test::dropdownFieldText(*box), QString::fromLatin1(row.shown));
    }
    // The exchange the holder already holds (NSE) is shown once picked as well as another one.
    for (const QString& exchange : {QStringLiteral("NSE"), QStringLiteral("MCX")}) {
        SCOPED_TRACE(exchange.toStdString());
        // The list of the choice before has gone, as a person sees before opening the field again.
        ASSERT_TRUE(test::waitUntil([] {
            // choose() takes any visible list, so one still open from the round before could be
            // mistaken for the new one.
            const QWidgetList widgets = QApplication::allWidgets();
            return std::none_of(widgets.begin(), widgets.end(), [](const QWidget* w) {
                return w->objectName() == u"AppDropdown-items" && w->isVisible();
            });
        }));
        // NSE comes first because the holder already has it: a field that redraws only when the
        // holder's exchange changes would keep its placeholder here.
        choose("bhavCopyManualExchange", exchange);
        auto* box = named<AppDropdown>("bhavCopyManualExchange");
        EXPECT_TRUE(test::waitUntil([&] { return test::dropdownFieldText(*box) == exchange; }))
            << test::dropdownFieldText(*box).toStdString();
    }
}

// A message over the cards comes without moving them: Import stays under the pointer that pressed
// it and the sample link stays whole on screen, in a full window and in a half-screen one.
TEST_F(BhavCopyScreensTest, AMessageMovesNeitherImportNorTheSampleLink) {
    for (const QSize size : {QSize(1280, 900), QSize(960, 1000)}) {
        // Packs both sides into one number for the trace: 1280 by 900 reads 12800900.
        SCOPED_TRACE(size.width() * 10000 + size.height());
        window->resize(size);
        page->resize(size);
        // Removes the warning of the previous size, so that the position taken as `before` is
        // measured without a message.
        page->importPanel()->findChild<WizardInlineMessage*>()->clear();
        QApplication::processEvents();
        QWidget* import = named("bhavCopyImport");
        QWidget* sample = named("bhavCopySample");
        auto* scroll = named<QScrollArea>("bhavCopyImportScroll");
        ASSERT_TRUE(import && sample && scroll);
        // Maps to window coordinates, so a shift counts whether it comes from the layout or from
        // scrolling.
        const auto inWindow = [&](QWidget* w) { return QRect(w->mapTo(window.get(), QPoint()), w->size()); };
        const auto wholeOnScreen = [&](QWidget* w) {
            // Only the scroll area's viewport is really visible. The whole rectangle must lie
            // inside it, so a link cut by one pixel fails.
            const QRect shown(scroll->viewport()->mapTo(window.get(), QPoint()), scroll->viewport()->size());
            return shown.contains(inWindow(w));
        };
        const QRect before = inWindow(import);
        EXPECT_TRUE(wholeOnScreen(sample)) << "the sample link is cut before any message";
        click(import); // no exchange chosen: a warning over the cards
        ASSERT_EQ(strip(), QStringLiteral("Please select an exchange."));
        // Lets the layout react to the new message before positions are compared.
        QApplication::processEvents();
        EXPECT_EQ(inWindow(import).topLeft(), before.topLeft())
            << "Import moved under the pointer by " << inWindow(import).top() - before.top();
        EXPECT_TRUE(wholeOnScreen(sample)) << "the sample link is cut under the message";
        EXPECT_TRUE(wholeOnScreen(import));
        EXPECT_TRUE(wholeOnScreen(page->importPanel()->findChild<WizardInlineMessage*>())) << "the message is cut";
    }
}

TEST_F(BhavCopyScreensTest, ACancelledSampleSaveFreesTheLinkAndSaysNothing) {
    auto* link = named<QAbstractButton>("bhavCopySample");
    // A false answer stands for a cancelled save: it is not a failure, so the link comes back
    // without any message. The second half shows that true does bring one.
    saveAnswer = false;
    click(link);
    EXPECT_EQ(link->text(), QStringLiteral("Downloading sample format..."));
    EXPECT_FALSE(link->isEnabled());
    releaseSampleSave();
    ASSERT_TRUE(test::waitUntil([&] { return link->isEnabled(); }));
    EXPECT_EQ(link->text(), QStringLiteral("Download Sample Format (CSV)"));
    EXPECT_TRUE(strip().isEmpty());

    saveAnswer = true;
    click(link);
    EXPECT_FALSE(link->isEnabled());
    releaseSampleSave();
    ASSERT_TRUE(test::waitUntil([&] { return link->isEnabled(); }));
    EXPECT_EQ(strip(), QStringLiteral("Sample CSV downloaded."));
}

TEST_F(BhavCopyScreensTest, PriceListNeedsAnExchangeShowsTheServerTotalAndLoadsFurtherPages) {
    auto* view = named<QAbstractButton>("viewButton");
    click(view);
    EXPECT_TRUE(repo->pagesAsked.isEmpty()) << "no exchange chosen";

    choose("bhavCopyPricesExchange", QStringLiteral("NSE"));
    click(view);
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().status == LoadStatus::loaded && bloc->state().priceList; }));
    // 57 is the total the repository reports, while only the 20 rows of page 1 are loaded.
    EXPECT_EQ(named<ViewRecordCount>("bhavCopyPricesCount")->count(), 57);
    ASSERT_TRUE(pricesView());
    EXPECT_EQ(pricesView()->model()->rowCount(), 20);
    // Scrolling to the end asks for the next page, until none is left.
    ASSERT_TRUE(test::waitUntil([&] {
        // This condition acts as well as checks: each poll scrolls again. A scroll bar reports
        // only changed values, so going to the middle first makes the step to the end count even
        // when the bar was already there.
        QScrollBar* bar = pricesView()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2); // a person scrolls through the middle to the end
        bar->setValue(bar->maximum());
        return pricesView()->model()->rowCount() == 60;
    })) << pricesView()->model()->rowCount();
    // Page 3 announced no further page, so repeated scrolling to the end must not cause a fourth
    // request.
    EXPECT_EQ(repo->pagesAsked.size(), 3);

    // An import on the shared holder hides the list until "View" again.
    bloc->add(ChangeExchangeEvent{QStringLiteral("NSE")});
    ASSERT_TRUE(test::waitUntil([&] { return !pricesView()->isVisible(); }));
    EXPECT_FALSE(named<ViewRecordCount>("bhavCopyPricesCount")->isVisible());
}

TEST(BhavCopyPriceSortKey, OrdersByExactValueWithUnreadableFirst) {
    // Plain text order would fail here: "100" sorts before "99", and "-1.5" before "-1000". The
    // empty text comes first because it has no value.
    const QStringList ascending = {"",     "-1000", "-2",  "-1.5",  "-0.0000000001", "0",
                                   "0.05", "99",    "100", "101.5", "1000",          "123456789012.25"};
    // Comparing neighbours is enough, since the order of the keys is transitive.
    for (int i = 1; i < ascending.size(); ++i)
        EXPECT_LT(bhavCopyPriceSortKey(ascending[i - 1]), bhavCopyPriceSortKey(ascending[i]))
            << ascending[i - 1].toStdString() << " < " << ascending[i].toStdString();
    // Text that is no plain number gets the empty key and so sorts with the unreadable ones.
    // Digits grouped with a comma count as unreadable too.
    EXPECT_EQ(bhavCopyPriceSortKey("abc"), QString());
    EXPECT_EQ(bhavCopyPriceSortKey("1,234.5"), QString());
    // Surrounding spaces and trailing zeros do not change the value, so both texts must give the
    // same key.
    EXPECT_EQ(bhavCopyPriceSortKey(" 12.50 "), bhavCopyPriceSortKey("12.5"));
}

} // namespace
} // namespace brakenvale

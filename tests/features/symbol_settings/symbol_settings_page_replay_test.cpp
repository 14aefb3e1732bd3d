// The symbol settings and date settings pages over the sandbox when a write's answer was lost and
// the same write is pressed again in the same dialog.
#include "core/network/acting_form.h"
#include "core/utils/env_file.h"
#include "core/widgets/desktop/common/acting_form_watch.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/file_picker_dialog.h"
#include "core/widgets/desktop/common/window_context.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/symbol_settings/domain/symbol_master_source.h"
#include "features/symbol_settings/presentation/date_settings_bloc.h"
#include "features/symbol_settings/presentation/desktop/date_settings_page.h"
#include "features/symbol_settings/presentation/desktop/symbol_settings_page.h"
#include "features/symbol_settings/presentation/symbol_settings_bloc.h"
#include "features/symbol_settings/symbol_settings_module.h"
#include "features/trade_settings/trade_settings_module.h"
#include "sandbox/xlsx_workbook.h"
#include "tests/core/request/modules_sandbox_fixture.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/support/reply_dropping_proxy.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace brakenvale::symbol_settings {
namespace {

using test::waitUntil;

// The open-file dialog: answers with a workbook of two symbols.
class WorkbookPicker final : public FilePickerDialog {
public:
    // Ignores its arguments and succeeds at once with the same file, so no real dialog opens and
    // the tests need no file on disk.
    QCoro::Task<Result<std::optional<PickedFile>>> pickOne(QWidget*, QStringList, bool, bool) override {
        const QByteArray bytes = sandbox::xlsxWorkbookOf({{QStringLiteral("SYMBOL"), QStringLiteral("LOT SIZE")},
                                                          {QStringLiteral("GOLD"), QStringLiteral("10")},
                                                          {QStringLiteral("SILVER"), QStringLiteral("5")}});
        // The outer result says whether picking worked, the inner optional whether a file was
        // chosen. The tests later wait for this file name in the import dialog, so the two must
        // stay the same.
        co_return Result<std::optional<PickedFile>>(std::optional<PickedFile>(
            PickedFile{.name = QStringLiteral("symbols.xlsx"), .size = bytes.size(), .bytes = bytes}));
    }
};

// Puts a proxy between the pages and the sandbox server. The server still receives and records a
// request whose answer the proxy drops, which is how the tests can count requests and compare
// their keys after a lost answer.
class SymbolSettingsPageReplayTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn(QStringLiteral("admin"));
        proxy = std::make_unique<test::ReplyDroppingProxy>(server().port());
        ASSERT_TRUE(proxy->start());
        // The proxy must be running and its address set before the modules are mounted and a page
        // sends anything, since an answer that does not pass through the proxy cannot be dropped.
        environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy->baseUrl().toString()));
        installActingFormWatch();
        mounted = std::make_unique<test::ScopedModules>(
            layer(), std::initializer_list<test::MakeFeatureModule>{makeTradeSettingsModule, makeSymbolSettingsModule});
        window = test::makeWindow({1600, 800});
        // Long enough that no toast expires during a test: told() looks for the message by polling
        // and could otherwise miss it. In return, old toasts have to be dismissed by hand.
        WindowContext::of(window.get())->toastDuration = std::chrono::hours(1);
    }
    // Taken down from the outside in: dialogs and window first, as the pages in it use the blocs
    // and the picker, then the requests under way, then the modules, and the proxy once nothing is
    // left to send through it.
    void TearDown() override {
        CommonDialog::closeAll(window.get());
        window.reset();
        endRequestsInFlight();
        mounted.reset();
        proxy.reset();
        RequestLayerFixture::TearDown();
    }
    // The dialog open now over the window.
    QWidget* dialog() {
        const QList<CommonDialog*> open = CommonDialog::openDialogs(window.get());
        // Null for two or more open dialogs as well as for none, so waiting for a dialog here
        // means waiting for exactly one.
        return open.size() == 1 ? open.first() : nullptr;
    }
    // What the page's toast says once `press` has been answered: the dialog's error line when it
    // stays open with one.
    QString told(QWidget* page, const std::function<void()>& press, const QString& errorLine = QString()) {
        // The toast of an earlier press would otherwise be taken at once for the answer to this
        // one.
        AppToast::dismiss(page);
        // Remembered before the press, so that an error line is read only from the dialog that was
        // pressed in, and only while that one is still open.
        QWidget* open = dialog();
        press();
        QString said;
        // The toast is looked at first and the error line only when there is none. An EXPECT is
        // used because gtest's ASSERT macros cannot stand in a function that returns a value; on a
        // timeout the text stays empty and the caller's check of it fails too.
        EXPECT_TRUE(waitUntil([&] {
            const auto* card = qobject_cast<ModernToastCard*>(AppToast::current(page));
            said = card ? card->options().message : QString();
            if (said.isEmpty() && open && dialog() == open && !errorLine.isEmpty())
                if (const auto* line = open->findChild<QLabel*>(errorLine); line && line->isVisible())
                    said = line->text();
            return !said.isEmpty();
        }));
        return said;
    }

    std::unique_ptr<test::ReplyDroppingProxy> proxy;
    std::unique_ptr<test::ScopedModules> mounted;
    std::unique_ptr<QWidget> window;
    // The pages hold a pointer to it, so it has to outlive the window they sit in; TearDown
    // destroys the window while this member still exists.
    WorkbookPicker picker;
};

// A write whose answer, and the look-up of its outcome, were lost after the server did it: pressed
// again in the same dialog it asks under the same key, and the page tells what the earlier press
// did; an update of several exchanges names those whose answer was the earlier press's.
TEST_F(SymbolSettingsPageReplayTest, AWritePressedAgainAfterAnOutcomeNotKnownIsToldAsTheEarlierPresss) {
    const std::shared_ptr<SymbolSettingsBloc> bloc = mounted->registry.get<SymbolSettingsBloc>();
    auto* page = new SymbolSettingsPage(bloc, mounted->registry.get<SymbolMasterSource>(), &picker, window.get());
    page->resize(window->size());
    page->show();
    QTableView& view = page->table()->view();
    ASSERT_TRUE(waitUntil([&] { return view.model()->rowCount() > 0; }));
    const auto columnOf = [&](const QString& title) {
        for (int c = 0; c < view.model()->columnCount(); ++c)
            if (view.model()->headerData(c, Qt::Horizontal).toString() == title)
                return c;
        // A title that is not found gives column -1, which makes an invalid index and so an empty
        // cell text, not a crash.
        return -1;
    };
    const auto cell = [&](int row, const QString& title) {
        return view.model()->index(row, columnOf(title)).data().toString();
    };
    const auto clickRow = [&](int row, const QString& title) {
        const QModelIndex index = view.model()->index(row, columnOf(title));
        // A row outside the visible part has no place in the viewport to click on, and the row of
        // the other exchange may be far down.
        view.scrollTo(index);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(index).center());
        QApplication::processEvents();
    };
    // A row of the first exchange listed, and one of another, from the pages further down.
    int other = -1;
    // Looks for the first row whose exchange differs from row 0 and loads another page while there
    // is none. It gives up after 39 rounds or when a page adds no rows in time; other then stays
    // -1 and the assertion after the loop ends the test.
    for (int pages = 1; other < 0 && pages < 40; ++pages) {
        for (int r = 1; r < view.model()->rowCount() && other < 0; ++r)
            if (cell(r, QStringLiteral("EXCHANGE")) != cell(0, QStringLiteral("EXCHANGE")))
                other = r;
        if (other < 0) {
            const int shown = view.model()->rowCount();
            bloc->add(LoadNextSymbolSettingsPageEvent{});
            if (!waitUntil([&] { return view.model()->rowCount() > shown; }))
                break;
        }
    }
    ASSERT_GT(other, 0);
    const QString secondExchange = cell(other, QStringLiteral("EXCHANGE"));
    ASSERT_TRUE(bloc->loaded());
    // Taken from the first setting because the edit case clicks row 0; the path and the clicked
    // row must mean the same symbol.
    const QString editPath =
        QStringLiteral("/api/v1/admin/symbol/") + QString::number(bloc->loaded()->settings.first().symbolId);

    const auto edit = [&] {
        AppToast::dismiss(page); // the toast of the case before lies over the rows
        // The update of the case before may have the list loading again, and a click on rows about
        // to be replaced would be lost. An ASSERT inside a lambda leaves only the lambda, which is
        // why the loop checks for the dialog once more.
        ASSERT_TRUE(waitUntil([&] {
            return bloc->state().status == LoadStatus::loaded && !bloc->state().isLoadingMore &&
                   view.model()->rowCount() > 0;
        }));
        clickRow(0, QStringLiteral("ACTION"));
        ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    };
    const auto bulk = [&] {
        // Two rows of different exchanges make the update go out as one request for each exchange,
        // which the case needs to lose just the second answer.
        clickRow(0, QStringLiteral("EXCHANGE"));
        clickRow(other, QStringLiteral("EXCHANGE"));
        ASSERT_EQ(page->selection().size(), 2);
        QTest::mouseClick(test::find<CustomActionButton>(page, QStringLiteral("symbolSettingsBulk")), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
        // Sends the drop-down's signal directly, as if No had been chosen, without opening its
        // list.
        Q_EMIT dialog()->findChild<AppDropdown*>(QStringLiteral("symbolBulkAllowTrade"))->changed(QStringLiteral("No"));
    };
    const auto import = [&] {
        Q_EMIT test::find<AppDropdown>(page, QStringLiteral("symbolSettingsExchange"))->changed(QStringLiteral("MCX"));
        ASSERT_TRUE(waitUntil([&] { return view.model()->rowCount() > 0; }));
        QTest::mouseClick(test::find<CustomActionButton>(page, QStringLiteral("symbolSettingsImport")), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
        QTest::mouseClick(dialog()->findChild<CustomActionButton*>(QStringLiteral("symbolImportBrowse")),
                          Qt::LeftButton);
        // The file arrives through a coroutine, so the dialog is ready to send only once its label
        // shows the name.
        ASSERT_TRUE(waitUntil([&] {
            const auto* name = dialog()->findChild<QLabel*>(QStringLiteral("symbolImportFileName"));
            return name && name->text() == u"symbols.xlsx";
        }));
    };
    const QString bulkPath = QStringLiteral("/api/v1/admin/symbol/bulk-update");
    const struct {
        const char* name;
        std::function<void()> open;
        const char* button;
        QString method;
        QString path;
        int passedBefore; // requests of the press that pass before the one whose answer is lost
        int lostAt;       // which of the path's requests is the lost one, and asked again later
        int sentTwice;    // how many requests the path is sent over both presses
        // Object name of the label in which the dialog shows a failure; when empty, only a toast
        // counts as the answer.
        const char* errorLine;
        std::function<bool(const QString&)> toldRight;
    } cases[] = {
        // The second exchange's answer is lost: the first is updated again, the second asked again.
        {"bulk", bulk, "symbolBulkUpdate", QStringLiteral("PUT"), bulkPath, 1, 1, 4, "",
         [&](const QString& t) {
             // The first exchange was answered both times, so the message has to open with this
             // press's own result and name only the second exchange as done earlier.
             return !t.startsWith(u"Your earlier press") &&
                    t.endsWith(QStringLiteral(" Your earlier press updated the symbols of ") + secondExchange + u'.');
         }},
        {"edit", edit, "symbolEditUpdate", QStringLiteral("PUT"), editPath, 0, 0, 2, "",
         [](const QString& t) { return t == u"Your earlier press updated this symbol's settings."; }},
        {"import", import, "symbolImportSend", QStringLiteral("POST"),
         QStringLiteral("/api/v1/admin/symbol/import-excel"), 0, 0, 2, "symbolImportError",
         [](const QString& t) { return t.startsWith(u"Your earlier press imported this workbook. Created: "); }},
    };
    // The cases share one page. Import comes last because it switches the list to MCX, after which
    // the row numbers and the edit path taken above need no longer fit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        QWidget* open = dialog();
        ASSERT_TRUE(open);
        auto* button = open->findChild<CustomActionButton*>(QLatin1String(c.button));
        ASSERT_TRUE(button);
        const auto press = [&] { QTest::mouseClick(button, Qt::LeftButton); };
        // Requests of opening the dialog and of earlier cases must not count towards sentTwice.
        server().clearCaptured();
        if (c.passedBefore > 0)
            proxy->passRequests(c.method, c.path, c.passedBefore);
        proxy->dropAnswers(c.method, c.path);
        // The look-ups of the outcome are dropped too; if one were answered, the first press would
        // learn what happened and not end as not known.
        proxy->dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
        EXPECT_TRUE(told(page, press, QLatin1String(c.errorLine)).contains(u"not known"));
        ASSERT_EQ(dialog(), open) << "the dialog stays open with what was chosen";
        proxy->clearDrops();
        // No error line is passed here: the one from the first press may still be visible and
        // would be read as the new answer.
        const QString second = told(page, press);
        EXPECT_TRUE(c.toldRight(second)) << second.toStdString();
        QList<sandbox::SandboxRequest> sent;
        for (const sandbox::SandboxRequest& r : server().captured(c.path))
            if (r.method == c.method)
                sent << r;
        ASSERT_EQ(sent.size(), c.sentTwice);
        // Skips the requests of the first press to find the same one in the second. For bulk that
        // is 1 against 1 + 1 + 1 = 3 of four, for edit and import 0 against 0 + 1 + 0 = 1 of two.
        // Equal keys let the server recognise the repeat.
        EXPECT_EQ(sent[c.lostAt].header(QStringLiteral("idempotency-key")),
                  sent[c.passedBefore + 1 + c.lostAt].header(QStringLiteral("idempotency-key")));
        // The next case waits for a single open dialog and would take this one for its own if it
        // were still there.
        EXPECT_TRUE(waitUntil([&] { return dialog() == nullptr; }));
    }
}

// The date settings page's import, pressed again in its dialog after an outcome not known, is told
// as the earlier press's import.
TEST_F(SymbolSettingsPageReplayTest, ADateSettingsImportPressedAgainIsToldAsTheEarlierPresss) {
    const std::shared_ptr<DateSettingsBloc> bloc = mounted->registry.get<DateSettingsBloc>();
    auto* page = new DateSettingsPage(bloc, mounted->registry.get<SymbolMasterSource>(), &picker, window.get());
    page->resize(window->size());
    page->show();
    auto* exchange = test::find<AppDropdown>(page, QStringLiteral("dateSettingsExchange"));
    ASSERT_TRUE(exchange);
    Q_EMIT exchange->changed(QStringLiteral("MCX"));
    // The import is pressed only after the chosen exchange has its settings loaded.
    ASSERT_TRUE(waitUntil([&] { return bloc->loaded() != nullptr; }));
    QTest::mouseClick(test::find<CustomActionButton>(page, QStringLiteral("dateSettingsImport")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    QWidget* open = dialog();
    QTest::mouseClick(open->findChild<CustomActionButton*>(QStringLiteral("symbolImportBrowse")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        const auto* name = open->findChild<QLabel*>(QStringLiteral("symbolImportFileName"));
        return name && name->text() == u"symbols.xlsx";
    }));
    auto* send = open->findChild<CustomActionButton*>(QStringLiteral("symbolImportSend"));
    const auto press = [&] { QTest::mouseClick(send, Qt::LeftButton); };
    const QString path = QStringLiteral("/api/v1/admin/symbol/import-excel");
    server().clearCaptured();
    proxy->dropAnswers(QStringLiteral("POST"), path);
    proxy->dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
    EXPECT_TRUE(told(page, press, QStringLiteral("symbolImportError")).contains(u"not known"));
    // The send button found above belongs to this dialog and is pressed again, so the dialog must
    // not have been closed or replaced.
    ASSERT_EQ(dialog(), open);
    proxy->clearDrops();
    const QString second = told(page, press);
    EXPECT_TRUE(second.startsWith(u"Your earlier press imported this workbook. Created: ")) << second.toStdString();
    const QList<sandbox::SandboxRequest> sent = server().captured(path);
    ASSERT_EQ(sent.size(), 2);
    // Both presses reached the server, and the shared key marks them as one import.
    EXPECT_EQ(sent[0].header(QStringLiteral("idempotency-key")), sent[1].header(QStringLiteral("idempotency-key")));
}

} // namespace
} // namespace brakenvale::symbol_settings

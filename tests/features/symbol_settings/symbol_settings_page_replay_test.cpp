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
    QCoro::Task<Result<std::optional<PickedFile>>> pickOne(QWidget*, QStringList, bool, bool) override {
        const QByteArray bytes = sandbox::xlsxWorkbookOf({{QStringLiteral("SYMBOL"), QStringLiteral("LOT SIZE")},
                                                          {QStringLiteral("GOLD"), QStringLiteral("10")},
                                                          {QStringLiteral("SILVER"), QStringLiteral("5")}});
        co_return Result<std::optional<PickedFile>>(std::optional<PickedFile>(
            PickedFile{.name = QStringLiteral("symbols.xlsx"), .size = bytes.size(), .bytes = bytes}));
    }
};

class SymbolSettingsPageReplayTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn(QStringLiteral("admin"));
        proxy = std::make_unique<test::ReplyDroppingProxy>(server().port());
        ASSERT_TRUE(proxy->start());
        environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy->baseUrl().toString()));
        installActingFormWatch();
        mounted = std::make_unique<test::ScopedModules>(
            layer(), std::initializer_list<test::MakeFeatureModule>{makeTradeSettingsModule, makeSymbolSettingsModule});
        window = test::makeWindow({1600, 800});
        WindowContext::of(window.get())->toastDuration = std::chrono::hours(1);
    }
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
        return open.size() == 1 ? open.first() : nullptr;
    }
    // What the page's toast says once `press` has been answered: the dialog's error line when it
    // stays open with one.
    QString told(QWidget* page, const std::function<void()>& press, const QString& errorLine = QString()) {
        AppToast::dismiss(page);
        QWidget* open = dialog();
        press();
        QString said;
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
    WorkbookPicker picker;
};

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
    ASSERT_EQ(dialog(), open);
    proxy->clearDrops();
    const QString second = told(page, press);
    EXPECT_TRUE(second.startsWith(u"Your earlier press imported this workbook. Created: ")) << second.toStdString();
    const QList<sandbox::SandboxRequest> sent = server().captured(path);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].header(QStringLiteral("idempotency-key")), sent[1].header(QStringLiteral("idempotency-key")));
}

} // namespace
} // namespace brakenvale::symbol_settings

#include "core/widgets/desktop/common/app_file_picker.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/file_picker_dialog.h"
#include "features/operations/presentation/desktop/inactivity_management_dialog.h"
#include "features/operations/presentation/desktop/server_page.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/support/run_task.h"

#include <QCoroTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale::operations {
namespace {

using test::waitUntil;

class ScreenServers final : public ServerRepository {
public:
    QList<ServerEntity> servers;
    struct Write {
        QString id;
        QString name;
        QString logoPath;
        bool logoExisted = false;
    };
    QList<Write> adds;
    QList<Write> edits;

    QCoro::Task<Result<QList<ServerEntity>>> getServers() override {
        auto copy = servers;
        co_return copy;
    }
    QCoro::Task<Result<QString>> addServer(QString name, QString logoPath) override {
        adds.append({QString(), name, logoPath, QFileInfo::exists(logoPath)});
        ServerEntity added;
        added.id = QString::number(servers.size() + 1);
        added.index = int(servers.size() + 1);
        added.serverName = name;
        added.status = true;
        servers.append(added);
        co_return QStringLiteral("Server created.");
    }
    QCoro::Task<Result<Unit>> editServer(QString id, QString name, QString logoPath) override {
        edits.append({id, name, logoPath, QFileInfo::exists(logoPath)});
        co_return Unit{};
    }
    QCoro::Task<Result<Unit>> updateServerStatus(QString, bool) override { co_return Unit{}; }
};

class ScreenLogoPicker final : public FilePickerDialog {
public:
    PickedFile next;
    QCoro::Task<Result<std::optional<PickedFile>>> pickOne(QWidget*, QStringList, bool, bool) override {
        auto copy = next;
        co_return Result<std::optional<PickedFile>>(std::optional<PickedFile>(copy));
    }
};

ServerEntity screenServer(int index, const char* name) {
    ServerEntity s;
    s.id = QString::number(index);
    s.index = index;
    s.serverName = QLatin1String(name);
    s.status = true;
    return s;
}

QAbstractButton* screenConfirmYes(QWidget* window) {
    for (CommonDialog* dialog : CommonDialog::openDialogs(window))
        if (auto* yes = dialog->findChild<QAbstractButton*>(QStringLiteral("dialog_save")))
            return yes;
    return nullptr;
}

template <class T>
T* screenInDialogs(QWidget* window, const QString& name) {
    for (CommonDialog* dialog : CommonDialog::openDialogs(window))
        if (T* found = dialog->findChild<T*>(name))
            return found;
    return nullptr;
}

class OperationsScreens : public ::testing::Test {
protected:
    void SetUp() override {
        window = test::makeWindow();
        servers = std::make_shared<ScreenServers>();
        servers->servers = {screenServer(1, "Alpha"), screenServer(2, "Cabinet"), screenServer(3, "Zeta")};
    }
    std::unique_ptr<QWidget> window;
    std::shared_ptr<ScreenServers> servers;
    ScreenLogoPicker picker;
};

TEST_F(OperationsScreens, TheServerSearchFiltersTheCountAndAnAddUploadsAPrivateCopy) {
    auto* page = new ServerPage(std::make_shared<ServerBloc>(servers), &picker, nullptr, QString(), window.get());
    page->resize(1200, 700);
    page->show();
    auto* count = page->findChild<QLabel*>(QStringLiteral("serverRecordCount"));
    ASSERT_TRUE(waitUntil([&] { return count->text() == u"RECORD : 3"; }));
    auto* search = page->findChild<QLineEdit*>(QStringLiteral("serverSearch"));
    QTest::keyClicks(search, QStringLiteral("AB"));
    EXPECT_EQ(count->text(), u"RECORD : 1");
    search->clear();
    EXPECT_EQ(count->text(), u"RECORD : 3");

    QTest::mouseClick(page->findChild<QAbstractButton*>(QStringLiteral("addServerButton")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screenInDialogs<AppFilePicker>(window.get(), "serverLogoPicker"); }));
    auto* logo = screenInDialogs<AppFilePicker>(window.get(), QStringLiteral("serverLogoPicker"));
    // Too large: refused at once and the picker is empty again.
    picker.next = PickedFile{.name = QStringLiteral("huge.png"), .size = 2 * 1024 * 1024, .bytes = QByteArray(4, 'x')};
    QTest::mouseClick(logo, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !logo->isPicking(); }));
    EXPECT_FALSE(logo->pickedFile());

    picker.next = PickedFile{.name = QStringLiteral("brand.png"), .size = 3, .bytes = QByteArray("png")};
    QTest::mouseClick(logo, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return logo->pickedFile().has_value(); }));
    auto* submit = screenInDialogs<QAbstractButton>(window.get(), QStringLiteral("serverSubmit"));
    QTest::mouseClick(submit, Qt::LeftButton); // no name yet: refused without a question
    EXPECT_FALSE(screenConfirmYes(window.get()));
    QTest::keyClicks(screenInDialogs<QLineEdit>(window.get(), QStringLiteral("serverNameField")),
                     QStringLiteral("  Omega "));
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screenConfirmYes(window.get()); }));
    QTest::mouseClick(screenConfirmYes(window.get()), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return count->text() == u"RECORD : 4"; }));
    ASSERT_EQ(servers->adds.size(), 1);
    EXPECT_EQ(servers->adds.at(0).name, u"Omega");
    EXPECT_TRUE(servers->adds.at(0).logoExisted);
    EXPECT_EQ(QFileInfo(servers->adds.at(0).logoPath).fileName(), u"server_logo_brand.png");
    EXPECT_FALSE(QFileInfo::exists(servers->adds.at(0).logoPath)) << "the copy is removed after the upload";
}

class ScreenPolicies final : public InactivityPoliciesRemoteDataSource {
public:
    bool failRead = false;
    QList<std::pair<int, int>> saves;
    QCoro::Task<Result<QList<InactivityPolicy>>> fetchPolicies() override {
        if (failRead)
            co_return ServerFailure(QStringLiteral("Failed to load inactivity policies (500)."));
        co_return QList<InactivityPolicy>{{QStringLiteral("MASTER"), 30, {}, {}},
                                          {QStringLiteral("CLIENT"), 60, {}, {}}};
    }
    QCoro::Task<Result<InactivityPoliciesUpdateResult>> updatePolicies(int master, int client) override {
        saves.append({master, client});
        co_await QCoro::sleepFor(std::chrono::milliseconds(30)); // a second press lands meanwhile
        co_return InactivityPoliciesUpdateResult{
            QStringLiteral("Saved"),
            {{QStringLiteral("MASTER"), master, {}, {}}, {QStringLiteral("CLIENT"), client, {}, {}}}};
    }
};

TEST_F(OperationsScreens, InactivityShowsBothRolesAndSetsNothingAfterAFailedRead) {
    auto policies = std::make_shared<ScreenPolicies>();
    for (bool failing : {false, true}) {
        policies->failRead = failing;
        policies->saves.clear();
        auto* content = new InactivityManagementContent([policies] { return policies; }, window.get());
        content->show();
        auto* master = content->findChild<QLabel*>(QStringLiteral("inactivityMasterDays"));
        EXPECT_EQ(master->text(), u"For Master set number of days: …");
        ASSERT_TRUE(waitUntil([&] { return !content->model().isLoading(); }));
        auto* days = content->findChild<QLineEdit*>(QStringLiteral("inactivityDays"));
        auto* set = content->findChild<QAbstractButton*>(QStringLiteral("inactivitySet"));
        if (!failing) {
            EXPECT_EQ(master->text(), u"For Master set number of days: 30");
            EXPECT_EQ(days->text(), u"30");
        } else {
            EXPECT_EQ(content->findChild<QLabel*>(QStringLiteral("inactivityError"))->text(),
                      u"Exception: Failed to load inactivity policies (500).");
        }
        days->clear();
        QTest::keyClicks(days, QStringLiteral("45"));
        QTest::mouseClick(set, Qt::LeftButton);
        QTest::mouseClick(set, Qt::LeftButton);
        if (!failing) {
            ASSERT_TRUE(waitUntil([&] { return !policies->saves.isEmpty() && !content->model().isSaving(); }));
            EXPECT_EQ(policies->saves, (QList<std::pair<int, int>>{{45, 60}}));
        } else {
            QTest::qWait(20);
            EXPECT_TRUE(policies->saves.isEmpty());
        }
        delete content;
    }
}

} // namespace
} // namespace brakenvale::operations

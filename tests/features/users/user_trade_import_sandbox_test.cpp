#include "core/network/acting_form.h"
#include "core/utils/env_file.h"
#include "features/positions/data/positions_remote_data_source.h"
#include "features/user_activity/data/user_position_data_source.h"
#include "features/user_activity/presentation/user_position_bloc.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/reply_dropping_proxy.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace brakenvale {
namespace {

using test::waitUntil;

using UserTradeImportSandboxTest = test::RequestLayerFixture;

// A trade file's import whose answer, and the look-up of its outcome, were lost after the server
// booked its rows: Upload pressed again on the same dialog asks under the same key, and the import
// told is the earlier press's; the file sent afresh after that is a new import.
TEST_F(UserTradeImportSandboxTest, AnImportUploadedAgainAfterAnOutcomeNotKnownIsToldAsTheEarlierPresss) {
    signIn(QStringLiteral("admin"));
    test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    PositionsRemoteDataSourceImpl positions(layer().apiType(), layer().api());
    auto repository = std::make_shared<UserPositionDataSourceImpl>(positions, layer().apiType(), layer().api());
    const auto makeBloc = [&] {
        return std::make_unique<UserPositionBloc>(std::make_shared<GetUserPositions>(repository),
                                                  std::make_shared<GetUserPositionFilterExchanges>(repository),
                                                  std::make_shared<GetUserPositionFilterSymbols>(repository),
                                                  std::make_shared<ImportUserPositions>(repository));
    };
    const GetUserPositionsParams shown{QStringLiteral("5"), QStringLiteral("client"), {}, true};
    const ImportUserPositionsEvent upload{
        {QStringLiteral("trades.csv"), {}, QByteArray("symbol,side,quantity\nGOLD,BUY,1\n"), QStringLiteral("5")},
        shown};
    // The state that tells the result of Upload pressed in `dialog`, the first after its import began.
    const auto press = [&](UserPositionBloc& bloc, const ActingForm& dialog) {
        bool began = false;
        std::optional<UserPositionState> told;
        const QMetaObject::Connection watching = QObject::connect(&bloc, &StateHolder::stateChanged, [&] {
            const UserPositionState& s = bloc.state();
            began = began || s.isImporting;
            if (began && !told && !s.isImporting)
                told = s;
        });
        {
            const ActingForm::Scope pressed(dialog);
            bloc.add(upload);
        }
        EXPECT_TRUE(waitUntil([&] { return told.has_value(); }));
        QObject::disconnect(watching);
        return told.value_or(bloc.state());
    };
    const QString path = QStringLiteral("/api/v1/admin/trades/import");
    proxy.dropAnswers(QStringLiteral("POST"), path);
    proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
    const std::unique_ptr<UserPositionBloc> tab = makeBloc();
    const ActingForm dialog; // the upload dialog Upload is pressed in
    const UserPositionState unknown = press(*tab, dialog);
    EXPECT_TRUE(unknown.actionError.has_value());
    proxy.clearDrops();

    const UserPositionState again = press(*tab, dialog);
    ASSERT_TRUE(again.actionSuccess.has_value()) << again.actionError.value_or("").toStdString();
    EXPECT_TRUE(again.actionSuccess->startsWith(u"Your earlier press imported these trades.\n"))
        << again.actionSuccess->toStdString();

    // The dialog opened again for the next file: a new import.
    const std::unique_ptr<UserPositionBloc> reopened = makeBloc();
    const ActingForm another;
    const UserPositionState next = press(*reopened, another);
    ASSERT_TRUE(next.actionSuccess.has_value());
    EXPECT_FALSE(next.actionSuccess->startsWith(u"Your earlier press")) << next.actionSuccess->toStdString();
    const QList<sandbox::SandboxRequest> sent = server().captured(path);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].header(QStringLiteral("idempotency-key")), sent[1].header(QStringLiteral("idempotency-key")));
    EXPECT_NE(sent[2].header(QStringLiteral("idempotency-key")), sent[0].header(QStringLiteral("idempotency-key")));
}

} // namespace
} // namespace brakenvale

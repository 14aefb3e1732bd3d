#include "core/network/acting_form.h"
#include "core/utils/env_file.h"
#include "features/operations/data/server_remote_data_source.h"
#include "features/operations/presentation/server_bloc.h"
#include "sandbox/operations_routes.h"
#include "tests/features/operations/operations_source_test.h"
#include "tests/support/reply_dropping_proxy.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace brakenvale::operations {
namespace {

using test::runTask;

const QString kServersPath = QStringLiteral("/api/v1/servers");

class ServerDataTest : public OperationsSourceTest<ServerRemoteDataSourceImpl> {
protected:
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = files.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    void scriptReply(const QString& method, const QString& path, int status, const QJsonObject& body) {
        server().script(method, path, sandbox::SandboxReply::json(body, status), 1);
    }

    QTemporaryDir files;
};

TEST_F(ServerDataTest, AnAddSendsTheNameAndTheLogoAsAMultipartForm) {
    const QByteArray png("\x89PNG\r\n\x1a\nlogo-bytes", 18);
    const QString logo = writeFile(QStringLiteral("Brand.PNG"), png);
    const auto added = runTask(source->addServer(QStringLiteral("Delta One"), logo));
    ASSERT_TRUE(added && added->isOk()) << (added ? added->failure().message().toStdString() : "time-out");
    EXPECT_EQ(added->value(), u"Server Delta One created.");

    const QList<sandbox::SandboxRequest> posts = server().captured(kServersPath);
    ASSERT_FALSE(posts.isEmpty());
    const sandbox::SandboxRequest& post = posts.last();
    EXPECT_TRUE(post.header(QStringLiteral("content-type")).startsWith(u"multipart/form-data"));
    EXPECT_TRUE(post.body.contains("name=\"server_name\"\r\n\r\nDelta One\r\n"));
    EXPECT_TRUE(post.body.contains("name=\"logo\"; filename=\"Brand.PNG\""));
    EXPECT_TRUE(post.body.contains("image/png"));
    EXPECT_TRUE(post.body.contains(png));

    const auto listed = runTask(source->getServers());
    ASSERT_TRUE(listed && listed->isOk());
    ASSERT_EQ(listed->value().size(), 3);
    const ServerEntity& delta = listed->value().at(2);
    EXPECT_EQ(delta.index, 3);
    EXPECT_EQ(delta.serverName, u"Delta One");
    EXPECT_TRUE(delta.logo.startsWith(u"/uploads/servers/"));
    EXPECT_TRUE(delta.status);

    const auto switched = runTask(source->updateServerStatus(delta.id, false));
    ASSERT_TRUE(switched && switched->isOk());
    const auto again = runTask(source->getServers());
    ASSERT_TRUE(again && again->isOk());
    EXPECT_FALSE(again->value().at(2).status);
    const sandbox::SandboxRequest put = server().captured(kServersPath + u'/' + delta.id).last();
    EXPECT_TRUE(put.body.contains("name=\"status\"\r\n\r\nINACTIVE\r\n"));
}

// An add or an edit whose answer, and the look-up of its outcome, were lost after the server made
// it: Save pressed again in the same dialog asks under the same key, and the page tells what the
// earlier press did, not a new one.
TEST_F(ServerDataTest, AnAddOrEditPressedAgainAfterAnOutcomeNotKnownIsToldAsTheEarlierPresss) {
    test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    const QString logo = writeFile(QStringLiteral("logo.png"), QByteArray("\x89PNG\r\n\x1a\nlogo-bytes", 18));
    const auto listed = runTask(source->getServers());
    ASSERT_TRUE(listed && listed->isOk() && !listed->value().isEmpty());
    const QString first = listed->value().first().id;
    ServerBloc bloc(source);
    const struct {
        const char* name;
        const char* method;
        QString path;
        std::function<void()> press;
        const char* told;
    } cases[] = {
        {"add", "POST", kServersPath,
         [&] {
             bloc.add(AddServerEvent{QStringLiteral("Delta One"), logo});
         },
         "Your earlier press added this server."},
        {"edit", "PUT", kServersPath + u'/' + first,
         [&] {
             bloc.add(EditServerEvent{first, QStringLiteral("Delta Two"), QString()});
         },
         "Your earlier press updated this server."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ActingForm dialog; // the dialog Save is pressed in
        const auto save = [&] {
            std::optional<ServerState> told;
            const QMetaObject::Connection watching = QObject::connect(&bloc, &ServerBloc::stateChanged, &bloc, [&] {
                if (!told && (bloc.state().errorMessage || bloc.state().successMessage))
                    told = bloc.state();
            });
            {
                const ActingForm::Scope pressed(dialog);
                c.press();
            }
            EXPECT_TRUE(test::waitUntil([&] { return told.has_value(); }));
            QObject::disconnect(watching);
            return told.value_or(bloc.state());
        };
        server().clearCaptured();
        proxy.dropAnswers(QLatin1String(c.method), c.path);
        proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
        EXPECT_TRUE(save().errorMessage.has_value());
        proxy.clearDrops();
        const ServerState again = save();
        EXPECT_EQ(again.successMessage, QLatin1String(c.told)) << again.errorMessage.value_or(QString()).toStdString();
        QList<sandbox::SandboxRequest> sent;
        for (const sandbox::SandboxRequest& r : server().captured(c.path))
            if (r.method == QLatin1String(c.method))
                sent << r;
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(sent[0].header(QStringLiteral("idempotency-key")), sent[1].header(QStringLiteral("idempotency-key")));
    }
}

TEST_F(ServerDataTest, RepliesAreJudgedByStatusAndSuccess) {
    struct Case {
        const char* name;
        int status;
        QJsonObject body;
        std::optional<QString> failure; // none: success
    };
    const Case listCases[] = {
        {"success as text", 200, {{"success", "true"}, {"message", "Nope"}}, QStringLiteral("Nope")},
        {"success false without message", 200, {{"success", false}}, QStringLiteral("Failed to fetch servers.")},
        {"a 500 appends the error", 500, {{"error", "down"}}, QStringLiteral("Failed to fetch servers (500). down")},
        {"a 404 with nothing to say", 404, {}, QStringLiteral("Failed to fetch servers (404). ")},
    };
    for (const Case& c : listCases) {
        scriptReply(QStringLiteral("GET"), kServersPath, c.status, c.body);
        const auto listed = runTask(source->getServers());
        ASSERT_TRUE(listed) << c.name;
        ASSERT_TRUE(listed->isFailure()) << c.name;
        EXPECT_EQ(listed->failure().message(), *c.failure) << c.name;
    }

    scriptReply(QStringLiteral("GET"), kServersPath, 200,
                {{"success", true},
                 {"data", QJsonObject{{"records", QJsonArray{QJsonObject{{"id", 1}}, 5, QJsonObject{{"id", 2}}}}}}});
    const auto mixed = runTask(source->getServers());
    ASSERT_TRUE(mixed && mixed->isOk());
    ASSERT_EQ(mixed->value().size(), 2);
    EXPECT_EQ(mixed->value().at(1).index, 2);
    EXPECT_EQ(mixed->value().at(1).id, u"2");

    scriptReply(QStringLiteral("POST"), kServersPath, 201, {{"success", true}, {"message", "  "}});
    const auto added = runTask(source->addServer(QStringLiteral("X"), QString()));
    ASSERT_TRUE(added && added->isOk());
    EXPECT_EQ(added->value(), u"Server created.");

    scriptReply(QStringLiteral("PUT"), kServersPath + QStringLiteral("/1"), 201,
                {{"success", true}, {"message", "Made"}});
    const auto edited = runTask(source->editServer(QStringLiteral("1"), QStringLiteral("Y"), QString()));
    ASSERT_TRUE(edited && edited->isFailure());
    EXPECT_EQ(edited->failure().message(), u"Failed to update server (201). Made");
}

TEST_F(ServerDataTest, ABadLogoIsRefusedBeforeAnythingIsSent) {
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.png"));
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(kServerLogoMaxBytes + 1));
    file.close();
    server().clearCaptured();
    const auto tooBig = runTask(source->addServer(QStringLiteral("X"), big));
    ASSERT_TRUE(tooBig && tooBig->isFailure());
    EXPECT_EQ(tooBig->failure().message(), u"Logo must be a PNG or JPEG image of 1 MB or less.");
    const auto missing = runTask(source->editServer(QStringLiteral("1"), QStringLiteral("X"), big + u".gone"));
    ASSERT_TRUE(missing && missing->isFailure());
    EXPECT_EQ(missing->failure().message(), u"Logo file not found.");
    EXPECT_TRUE(server().captured(kServersPath).isEmpty());
    EXPECT_TRUE(server().captured(kServersPath + QStringLiteral("/1")).isEmpty());
}

TEST_F(ServerDataTest, TheHolderSearchesReloadsAndSwitchesOnce) {
    ServerBloc bloc(source);
    QList<ServerState> states;
    QObject::connect(&bloc, &ServerBloc::stateChanged, &bloc, [&] { states.append(bloc.state()); });
    bloc.add(LoadServersEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return bloc.state().status == LoadStatus::loaded; }));
    ASSERT_EQ(bloc.state().servers.size(), 2);

    bloc.add(SearchServerEvent{QStringLiteral("BaCk")});
    ASSERT_EQ(bloc.state().filteredServers.size(), 1);
    EXPECT_EQ(bloc.state().filteredServers.at(0).serverName, u"Sandbox Backup");
    EXPECT_EQ(bloc.state().searchQuery, u"BaCk");

    // The picked logo's private copy is gone after the add, and the reload shows the confirmation
    // and resets the search.
    const std::optional<QString> copy =
        materializeLogoFileForUpload({QString(), QStringLiteral("brand.png"), QByteArray("png"), 3});
    ASSERT_TRUE(copy);
    states.clear();
    bloc.add(AddServerEvent{QStringLiteral("Gamma"), *copy});
    ASSERT_TRUE(test::waitUntil([&] { return bloc.state().servers.size() == 3; }));
    EXPECT_FALSE(QFileInfo::exists(*copy));
    EXPECT_EQ(bloc.state().successMessage, QStringLiteral("Server Gamma created."));
    EXPECT_EQ(bloc.state().filteredServers.size(), 3);
    EXPECT_TRUE(bloc.state().searchQuery.isEmpty());

    // Two presses on one switch before the reply send one change.
    server().clearCaptured();
    const QString id = bloc.state().servers.at(0).id;
    bloc.add(UpdateServerStatusEvent{id, false});
    bloc.add(UpdateServerStatusEvent{id, false});
    ASSERT_TRUE(test::waitUntil([&] { return !bloc.state().servers.at(0).status; }));
    EXPECT_EQ(server().captured(kServersPath + u'/' + id).size(), 1);
    EXPECT_FALSE(bloc.state().successMessage);

    scriptReply(QStringLiteral("PUT"), kServersPath + u'/' + id, 403, {{"message", "No right"}});
    bloc.add(EditServerEvent{id, QStringLiteral("Renamed"), QString()});
    ASSERT_TRUE(test::waitUntil([&] { return bloc.state().status == LoadStatus::failure; }));
    EXPECT_EQ(bloc.state().errorMessage, QStringLiteral("Exception: Failed to update server (403). No right"));
    EXPECT_EQ(bloc.state().servers.size(), 3);
}

} // namespace
} // namespace brakenvale::operations

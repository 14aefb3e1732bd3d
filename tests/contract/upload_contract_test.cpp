// The contracts of the multipart uploads: each row runs the client's own upload, so the form is
// the one the client's request builder writes, and holds it part by part to the sandbox's reader
// (see contract_table.h), and the sandbox's reply to the client's reader.
#include "core/network/session_value_store.h"
#include "features/operations/data/server_remote_data_source.h"
#include "features/positions/data/positions_remote_data_source.h"
#include "features/support_chat/data/support_chat_endpoints.h"
#include "features/support_chat/data/support_repository_impl.h"
#include "features/surveillance/data/surveillance_setting_remote_data_source.h"
#include "features/symbol_settings/data/symbol_lookup_cache.h"
#include "features/symbol_settings/data/symbol_settings_datasource_impl.h"
#include "features/trade_settings/data/trade_settings_remote_data_source.h"
#include "features/user_activity/data/user_position_data_source.h"
#include "features/users/data/user_create_draft_remote_data_source.h"
#include "features/users/data/user_details_remote_data_source.h"
#include "sandbox/xlsx_workbook.h"
#include "tests/contract/contract_rows.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

class UploadContract : public ContractFixture {
protected:
    // A file the client's upload reads from disk.
    QString fileAt(const QString& name, const QByteArray& bytes) {
        const QString path = QDir(m_files.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

private:
    QTemporaryDir m_files;
};

template <class Source>
std::shared_ptr<Source> sourceOf(ContractFixture& t) {
    return std::make_shared<Source>(t.requests().apiType(), t.requests().api());
}

// The trade import of the user activity page, over the positions reader it is built with.
struct TradeImporter {
    explicit TradeImporter(ContractFixture& t) : reads(t.api(), t.endpoints), source(reads, t.api(), t.endpoints) {}
    PositionsRemoteDataSourceImpl reads;
    UserPositionDataSourceImpl source;
};

// What the chat makes of an upload: the screens take its id and kind; the rest is read with them.
auto uploadSeen(const Result<support::SupportUploadResult>& read) {
    return read.map([](const support::SupportUploadResult& r) {
        return std::tuple(r.uploadId, r.kind, r.contentType, r.byteSize, r.originalFilename);
    });
}

// The chat's media message of the upload just answered: what the sandbox kept of it.
QJsonValue mediaMessageOf(ContractFixture& t, const QJsonObject& target, const QString& type) {
    const QString upload = t.lastAnswer().body[QLatin1String("data")][QLatin1String("upload_id")].toString();
    QJsonObject body = target;
    body.insert(QStringLiteral("message_type"), type);
    body.insert(QStringLiteral("upload_id"), upload);
    body.insert(QStringLiteral("body"), QString());
    const ContractFixture::Answer sent =
        t.send(QStringLiteral("POST"), QStringLiteral("/api/v1/support/messages"), body);
    return QJsonArray{t.lastAnswer().status, t.lastAnswer().body,
                      sent.body[QLatin1String("data")][QLatin1String("attachment")]};
}

// The client's conversation with the desk, opened by a first message; its id kept.
void deskConversation(ContractFixture& t) {
    t.sendAs("POST", SupportChatEndpoints(t.endpoints).supportMessages(), "client",
             QJsonObject{{"message_type", "text"}, {"body", "Here is my statement"}, {"peer_profile_id", 0}});
    const QJsonArray rows =
        recordsOf(t.sendAs("GET", SupportChatEndpoints(t.endpoints).supportConversationsList(), "client"));
    t.madeText.insert("conversation", rows.isEmpty() ? QString() : jsonScalarText(rows.first()["id"]));
}

TEST_F(UploadContract, SupportAttachments) {
    const QString image = fileAt(QStringLiteral("chart.png"), QByteArray("\x89PNG\r\n\x1a\nchart", 13));
    const QString voice = fileAt(QStringLiteral("note.ogg"), QByteArray("OggS voice note"));
    using support::SupportRemoteDataSourceImpl;
    const auto source = [](ContractFixture& t) {
        return std::make_shared<SupportRemoteDataSourceImpl>(t.api(), t.endpoints, t.store);
    };
    const QStringList replyUnread{
        "message: an upload that went through is shown by its message, not the server's word"};
    checkAll({
        {.endpoint = "POST /support/uploads (an image to the desk)",
         .method = "POST",
         .path = "/api/v1/support/uploads",
         .call =
             [image, source](ContractFixture& t) {
                 return contractCall<Result<support::SupportUploadResult>>(
                     [s = source(t), image] {
                         return s->uploadMedia(SupportRemoteDataSourceImpl::Upload{.conversationId = std::nullopt,
                                                                                   .durationMs = std::nullopt,
                                                                                   .path = image,
                                                                                   .fileName = std::nullopt,
                                                                                   .kind = QStringLiteral("image"),
                                                                                   .peerProfileId = 0});
                     },
                     uploadSeen);
             },
         .kept =
             [](ContractFixture& t) {
                 return mediaMessageOf(t, QJsonObject{{"peer_profile_id", 0}}, QStringLiteral("image"));
             },
         .replyUnread = replyUnread,
         .requestUnread = {"peer_profile_id: the desk (0) is every client's to write to; only a refused peer is "
                           "turned away"},
         .user = "client",
         .formUnwritten = {"conversation_id: a first upload to the desk names its peer, not a conversation",
                           "duration_ms: an image has no length"}},
        {.endpoint = "POST /support/uploads (a voice note into a conversation)",
         .method = "POST",
         .path = "/api/v1/support/uploads",
         .call =
             [voice, source](ContractFixture& t) {
                 return contractCall<Result<support::SupportUploadResult>>(
                     [s = source(t), voice, conversation = t.madeText.value("conversation")] {
                         return s->uploadMedia(SupportRemoteDataSourceImpl::Upload{.conversationId = conversation,
                                                                                   .durationMs = 4200,
                                                                                   .path = voice,
                                                                                   .fileName = std::nullopt,
                                                                                   .kind = QStringLiteral("voice")});
                     },
                     uploadSeen);
             },
         .kept =
             [](ContractFixture& t) {
                 return mediaMessageOf(t, QJsonObject{{"conversation_id", t.madeText.value("conversation")}},
                                       QStringLiteral("voice"));
             },
         .replyUnread = replyUnread,
         .prepare = deskConversation,
         .user = "client",
         .formUnwritten = {"peer_profile_id: an upload into a conversation names the conversation instead"}},
    });
}

TEST_F(UploadContract, TradeAndSurveillanceImports) {
    const auto positions = [](ContractFixture& f) {
        return f.get(QStringLiteral("/api/v1/positions?profile_id=5&pageSize=100"));
    };
    const auto settings = [](ContractFixture& f) {
        return f.get(QStringLiteral("/api/v1/surveillance/settings/type/PROFIT_PERCENT"));
    };
    checkAll({
        {.endpoint = "POST /admin/trades/import",
         .method = "POST",
         .path = "/api/v1/admin/trades/import",
         .call =
             [](ContractFixture& t) {
                 return contractCall<Result<TradeImportResult>>([s = std::make_shared<TradeImporter>(t)] {
                     return s->source.importUserPositions(ImportUserPositionsParams{
                         QStringLiteral("trades.csv"), std::nullopt,
                         QByteArray("symbol,side,quantity\nGOLD,BUY,2\nNIFTY,SELL,1\nNOSUCH,BUY,1\n"),
                         QStringLiteral("5"), false});
                 });
             },
         .kept = positions,
         .requestUnread = {"file.filename: the client sends only a .csv name; the rows are what is read",
                           "file.type: the rows are read whatever the media type"}},
        {.endpoint = "POST /surveillance/settings/type/{type}/import",
         .method = "POST",
         .path = "/api/v1/surveillance/settings/type/PROFIT_PERCENT/import",
         .call =
             [](ContractFixture& t) {
                 return contractCall<Result<QString>>(
                     [s = sourceOf<surveillance::SurveillanceSettingRemoteDataSourceImpl>(t)] {
                         return s->importSettings(surveillance::ImportSurveillanceSettingsParams{
                             QStringLiteral("PROFIT_PERCENT"), QStringLiteral("profit.csv"), std::nullopt,
                             QByteArray("exchangeName,symbolName,profitPercentThreshold,isActive\n"
                                        "MCX,GOLD,12.5,true\nNSE,NIFTY,8,false\n")});
                     });
             },
         .kept = settings,
         .replyUnread = {"data.importedCount: the page shows the message and reads the settings again"},
         .requestUnread = {"file.filename: the media type says the file is CSV"}},
    });
}

TEST_F(UploadContract, SymbolAndGroupImports) {
    checkAll({
        {.endpoint = "POST /admin/symbol/import-excel",
         .method = "POST",
         .path = "/api/v1/admin/symbol/import-excel",
         .call =
             [](ContractFixture& t) {
                 return contractCall<Result<symbol_settings::SymbolExcelImportResult>>(
                     [s = std::make_shared<symbol_settings::SymbolSettingsDatasourceImpl>(
                          t.requests().apiType(), t.requests().api(),
                          std::make_shared<symbol_settings::SymbolLookupCache>())] {
                         return s->importSymbolsFromExcel(
                             QStringLiteral("MCX"),
                             sandbox::xlsxWorkbookOf({{QStringLiteral("SYMBOL"), QStringLiteral("LOT SIZE")},
                                                      {QStringLiteral("GOLD"), QStringLiteral("10")}}),
                             QString(), QStringLiteral("symbols.xlsx"));
                     });
             },
         .requestUnread = {"file.type: the file is taken by its .xlsx or .xls name"}},
        {.endpoint = "POST /admin/groups/{exchange}/groups/{group}/symbols/import-csv",
         .method = "POST",
         .path = "/api/v1/admin/groups/2/groups/201/symbols/import-csv",
         .call =
             [](ContractFixture& t) {
                 return contractCall<Result<QString>>([s = sourceOf<trade_settings::GroupRemoteDataSourceImpl>(t)] {
                     return s->importGroupSymbolsCsv(
                         QStringLiteral("2"), QStringLiteral("201"), QStringLiteral("limits.csv"), QString(),
                         QByteArray("symbol_name,quantity_max,lot_max,break_quantity,break_up_lot\n"
                                    "GOLD,700,7,300,3\nNOSUCH,1,1,1,1\n"));
                 });
             },
         .kept =
             [](ContractFixture& f) {
                 return f.get(QStringLiteral("/api/v1/admin/groups/2/groups/201/symbols?pageSize=500"));
             },
         .replyUnread = {"data.imported: the message says how many were imported",
                         "data.errors.*: the message says how many rows were refused; the symbols are read again"},
         .requestUnread = {"file.filename: the rows are what is read", "file.type: the rows are what is read"}},
    });
}

TEST_F(UploadContract, SpreadSettingsFiles) {
    const QString spreads =
        fileAt(QStringLiteral("spreads.csv"), QByteArray("symbol_id,spread_pct\n101,0.5\n102,1.25\n"));
    checkAll({
        {.endpoint = "POST /admin/user-spreads/{id}/import-csv",
         .method = "POST",
         .path = "/api/v1/admin/user-spreads/3/import-csv",
         .call =
             [spreads](ContractFixture& t) {
                 return contractCall<Result<UserDetailsSpreadSettingsImportResult>>(
                     [s = std::make_shared<UserDetailsRemoteDataSource>(t.api(), t.endpoints), spreads] {
                         return s->importSpreadSettingsCsv(QStringLiteral("MCX"), spreads, QStringLiteral("3"));
                     });
             },
         .kept = [](ContractFixture& f) { return f.get(QStringLiteral("/api/v1/users/3/details")); },
         .replyUnread = {kWriteMessage, "data.file_name: the page names the file it chose"},
         .requestUnread = {"file.filename: the rows are what is read", "file.type: the rows are what is read"}},
        {.endpoint = "POST /user-create-drafts/{id}/sections/spread_settings/import-csv",
         .method = "POST",
         .path = "/api/v1/user-create-drafts/{id}/sections/spread_settings/import-csv",
         .call =
             [spreads](ContractFixture& t) {
                 return contractCall<Result<SpreadSettingsImportResult>>(
                     [s = std::make_shared<UserCreateDraftRemoteDataSourceImpl>(t.api(), t.endpoints), spreads,
                      draft = t.madeText.value("draft")] {
                         return s->importSpreadSettingsCsv(draft, QStringLiteral("MCX"), spreads);
                     });
             },
         .kept =
             [](ContractFixture& f) {
                 return f.get(QStringLiteral("/api/v1/user-create-drafts/") + f.madeText.value("draft"));
             },
         .requestUnread = {"file.filename: the rows are what is read", "file.type: the rows are what is read"},
         .prepare =
             [](ContractFixture& t) {
                 const UserCreateDraft draft =
                     runTaskValue(UserCreateDraftRemoteDataSourceImpl(t.api(), t.endpoints)
                                      .createDraft(QStringLiteral("personal_details"), QStringLiteral("MASTER")));
                 t.madeText.insert("draft", draft.id);
             }},
    });
}

TEST_F(UploadContract, TradingServers) {
    const QString logo = fileAt(QStringLiteral("logo.png"), QByteArray("\x89PNG\r\n\x1a\nlogo", 12));
    using operations::ServerRemoteDataSourceImpl;
    const auto servers = [](ContractFixture& f) { return f.get(QStringLiteral("/api/v1/servers")); };
    checkAll({
        {.endpoint = "POST /servers",
         .method = "POST",
         .path = "/api/v1/servers",
         .call =
             [logo](ContractFixture& t) {
                 return contractCall<Result<QString>>([s = sourceOf<ServerRemoteDataSourceImpl>(t), logo] {
                     return s->addServer(QStringLiteral("Bullion Desk"), logo);
                 });
             },
         .kept = servers,
         .replyUnread = {"data.*: the list is read again after a save"},
         .requestUnread = {"logo.type: the logo is served again with the type it came with"}},
        {.endpoint = "PUT /servers/{id} (name and logo)",
         .method = "PUT",
         .path = "/api/v1/servers/2",
         .call =
             [logo](ContractFixture& t) {
                 return contractCall<Result<Unit>>([s = sourceOf<ServerRemoteDataSourceImpl>(t), logo] {
                     return s->editServer(QStringLiteral("2"), QStringLiteral("Bullion Desk"), logo);
                 });
             },
         .kept = servers,
         .replyUnread = {kWriteMessage, "data.*: the list is read again after a save"},
         .requestUnread = {"logo.type: the logo is served again with the type it came with"},
         .formUnwritten = {"status: an edit of the name and logo leaves the status as it is"}},
    });
}

} // namespace
} // namespace brakenvale::test

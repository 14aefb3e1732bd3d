/*
 * Sends the group requests and turns their replies into results: list, add, change and delete
 * groups, read and change a group's symbols, and import symbols from a table file. Each method
 * builds its address with TradeSettingsEndpoints, awaits one call on m_api and hands status and
 * data to the matching reader, which decides between value and failure. Two methods do more: the
 * symbol list is gathered over several pages, and the import first has to find its bytes. No reply
 * is kept between calls.
 */
#include "features/trade_settings/data/trade_settings_endpoints.h"
#include "features/trade_settings/data/trade_settings_remote_data_source.h"
#include "features/trade_settings/data/trade_settings_replies.h"

#include "core/network/api_type.h"
#include "core/network/form_file_type.h"

#include <QFile>

namespace brakenvale::trade_settings {

namespace {

// Adding and updating send the same three fields in full, so a caller that changes just the name
// must still pass the current flags.
QJsonObject groupBody(const QString& name, bool isDefault, bool isHidden) {
    return QJsonObject{{"name", name}, {"is_hidden", isHidden}, {"is_default", isDefault}};
}

} // namespace

QCoro::Task<Result<QList<Group>>> GroupRemoteDataSourceImpl::getGroups() {
    auto request = m_api.getApi(TradeSettingsEndpoints(m_endpoints).groupsOverview());
    const ApiResponse reply = co_await request;
    co_return groupsFromReply(reply.status(), reply.data);
}

// The texts are taken by value because a coroutine outlives the call that starts it: exchangeName
// is read after the suspension, when a caller's own string could be gone.
QCoro::Task<Result<QList<Group>>> GroupRemoteDataSourceImpl::getGroupsForExchange(QString exchangeId,
                                                                                  QString exchangeName, int limit) {
    auto request = m_api.getApi(TradeSettingsEndpoints(m_endpoints).groupsForExchange(exchangeId, limit));
    const ApiResponse reply = co_await request;
    co_return exchangeGroupsFromReply(reply.status(), reply.data, exchangeName);
}

QCoro::Task<Result<bool>> GroupRemoteDataSourceImpl::addGroup(QString exchangeId, QString name, bool isDefault,
                                                              bool isHidden) {
    auto request = m_api.postApi(TradeSettingsEndpoints(m_endpoints).groupsCreateForExchange(exchangeId),
                                 QJsonValue(groupBody(name, isDefault, isHidden)));
    const ApiResponse reply = co_await request;
    co_return groupAddedFromReply(reply.status(), reply.data);
}

QCoro::Task<Result<QString>> GroupRemoteDataSourceImpl::updateGroup(QString exchangeId, QString groupId, QString name,
                                                                    bool isDefault, bool isHidden) {
    auto request = m_api.putApi(TradeSettingsEndpoints(m_endpoints).groupsUpdateForExchange(exchangeId, groupId),
                                QJsonValue(groupBody(name, isDefault, isHidden)));
    const ApiResponse reply = co_await request;
    co_return groupUpdatedFromReply(reply.status(), reply.data);
}

QCoro::Task<Result<QString>> GroupRemoteDataSourceImpl::deleteGroup(QString exchangeId, QString groupId) {
    // Deleting uses the address of the update; the HTTP verb alone tells them apart.
    auto request = m_api.deleteApi(TradeSettingsEndpoints(m_endpoints).groupsUpdateForExchange(exchangeId, groupId));
    const ApiResponse reply = co_await request;
    co_return groupDeletedFromReply(reply.status(), reply.data);
}

// Gives the whole list or a failure: if one page fails, the rows of the pages before it are
// dropped, so a caller never takes a part for the whole.
QCoro::Task<Result<QList<GroupSymbol>>> GroupRemoteDataSourceImpl::getGroupSymbols(QString exchangeId,
                                                                                   QString groupId) {
    QList<GroupSymbol> out;
    std::optional<qint64> total;
    for (int pageNumber = 1; pageNumber <= kSymbolPageCeiling; ++pageNumber) {
        auto request =
            m_api.getApi(TradeSettingsEndpoints(m_endpoints).groupsSymbolsForGroup(exchangeId, groupId, pageNumber));
        const ApiResponse reply = co_await request;
        const Result<GroupSymbolsPage> read =
            groupSymbolsPageFromReply(reply.status(), reply.data, exchangeId, groupId, kSymbolPageSize);
        if (read.isFailure())
            co_return read.failure();
        const GroupSymbolsPage& page = read.value();
        out.append(page.symbols);
        // The total is kept from the first page that gives one; later totals are not looked at.
        if (!total)
            total = page.total;
        // Ends at the total, at an empty page or at a short one. With a total of 1200 and pages of
        // 500, the sums 500, 1000 and 1200 end the loop after page 3. Without a total, a page of
        // 200 records out of 500 ends it, and a list of exactly 1000 needs an empty third page.
        if ((total && out.size() >= *total) || page.recordCount == 0 || page.recordCount < page.pageSize)
            co_return out;
    }
    co_return ServerFailure(
        QStringLiteral("The group has more than %1 pages of symbols; the list was not read.").arg(kSymbolPageCeiling));
}

QCoro::Task<Result<QString>> GroupRemoteDataSourceImpl::updateGroupSymbol(GroupSymbol symbol) {
    // The ids travel in the path alone, taken from the symbol itself, so its exchangeId, groupId
    // and id must be filled before the call.
    const QJsonObject body{{"symbol_name", symbol.symbolName},
                           {"quantity_max", symbol.quantityMax},
                           {"lot_max", symbol.lotMax},
                           {"break_quantity", symbol.breakQuantity},
                           {"break_up_lot", symbol.breakUpLot}};
    auto request = m_api.putApi(
        TradeSettingsEndpoints(m_endpoints).groupsGroupSymbolUpdate(symbol.exchangeId, symbol.groupId, symbol.id),
        QJsonValue(body));
    const ApiResponse reply = co_await request;
    co_return groupSymbolUpdatedFromReply(reply.status(), reply.data);
}

QCoro::Task<Result<QString>> GroupRemoteDataSourceImpl::importGroupSymbolsCsv(QString exchangeId, QString groupId,
                                                                              QString fileName, QString filePath,
                                                                              QByteArray fileBytes) {
    // Given bytes win, and the path is read just when there are none. A file that cannot be opened
    // leaves content empty and so meets the same failure as an empty file, before a request is
    // made.
    QByteArray content = fileBytes;
    if (content.isEmpty() && !filePath.isEmpty()) {
        QFile file(filePath);
        if (file.open(QIODevice::ReadOnly))
            content = file.readAll();
    }
    if (content.isEmpty())
        co_return ServerFailure(QStringLiteral("File is empty or unreadable."));
    ApiFormData form;
    // The part's name and content type both come from fileName, also when the bytes were read from
    // filePath, so fileName needs its proper extension.
    form.files.append(ApiFormFile{QStringLiteral("file"), fileName, content, tableFileContentType(fileName)});
    auto request =
        m_api.postMultipartApi(TradeSettingsEndpoints(m_endpoints).groupsSymbolsImportCsv(exchangeId, groupId), form);
    const ApiResponse reply = co_await request;
    co_return groupSymbolsImportedFromReply(reply.status(), reply.data);
}

} // namespace brakenvale::trade_settings

#include "sandbox/settlement_report_routes.h"

#include "sandbox/ledger.h"
#include "sandbox/ledger_sharing.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/settlement_routes.h"
#include "sandbox/text_pdf.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPageLayout>
#include <QPointer>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cmath>

namespace brakenvale::sandbox {

namespace {

// The period the ledger's open period books into: the open one, else (between a run and the
// opening of the next period) the newest scheduled one, where the trades since the run fall.
std::optional<qint64> srCurrentPeriodId(SandboxServer& server) {
    std::optional<qint64> scheduled;
    for (const SettlementDeskPeriod& p : settlementDeskPeriods(server)) {
        if (p.status == u"OPEN")
            return p.id;
        if (p.status == u"SCHEDULED" && (!scheduled || p.id > *scheduled))
            scheduled = p.id;
    }
    return scheduled;
}

bool srIsCurrent(SandboxServer& server, const SettlementDeskPeriod& period) {
    return period.status != u"CLOSED" && srCurrentPeriodId(server) == period.id;
}

std::optional<SettlementDeskPeriod> srPeriod(SandboxServer& server, const SandboxRequest& request) {
    bool ok = false;
    const qint64 id = request.query.queryItemValue(QStringLiteral("settlement_period_id")).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    for (const SettlementDeskPeriod& p : settlementDeskPeriods(server))
        if (p.id == id)
            return p;
    return std::nullopt;
}

// A tree's result of a period from the ledger: a settled period's bills, or for the open period
// what the trades book has realised and brokerage charged so far, with the M2M at the live prices.
struct SrFigures {
    DecimalAmount pnl;
    DecimalAmount brokerage;
    DecimalAmount interest;
};
// Each user's result of the period in `scope`, by profile id.
QHash<int, LedgerUserResult> srResultsOf(SandboxServer& server, const QSet<int>& scope, qint64 periodId) {
    QHash<int, LedgerUserResult> out;
    const LedgerSettlements& settled = ledgerSettlements(server);
    if (settled.periods.contains(periodId)) {
        for (const LedgerBill& bill : settled.periods.value(periodId).bills)
            if (scope.contains(bill.profileId)) {
                out[bill.profileId].pnl += bill.pnl;
                out[bill.profileId].brokerage += bill.brokerage;
                out[bill.profileId].interest += bill.interest;
            }
        return out;
    }
    if (srCurrentPeriodId(server) != periodId)
        return out;
    const TradingEngine* engine = TradingEngine::of(server);
    for (const LedgerPosition& p : ledgerOpenPeriod(server, [&scope](int id) { return scope.contains(id); })) {
        out[p.profileId].pnl += p.realised + ledgerLiveM2m(engine, p);
        out[p.profileId].brokerage += p.brokerage;
    }
    for (LedgerUserResult& result : out) {
        result.pnl = result.pnl.rounded(2);
        result.brokerage = result.brokerage.rounded(2);
    }
    return out;
}
SrFigures srSum(const QHash<int, LedgerUserResult>& results) {
    SrFigures sum;
    for (const LedgerUserResult& result : results) {
        sum.pnl += result.pnl;
        sum.brokerage += result.brokerage;
        sum.interest += result.interest;
    }
    return sum;
}

// The profile a request names inside the caller's tree (the caller without one); none outside it.
std::optional<int> srProfile(const UserDirectory& directory, const SandboxAccount& caller,
                             const SandboxRequest& request, bool required) {
    const QString asked = request.query.queryItemValue(QStringLiteral("profile_id"));
    if (asked.isEmpty())
        return required ? std::nullopt : std::optional<int>(caller.id);
    bool ok = false;
    const int profile = asked.toInt(&ok);
    if (!ok || (profile != caller.id && !directory.isWithin(caller.id, profile)))
        return std::nullopt;
    return profile;
}

SandboxReply srStatement(SandboxServer& server, const SandboxRequest& request) {
    const auto caller = SandboxAccounts::fromRequest(request);
    UserDirectory* directory = userDirectory(server);
    if (!caller || !directory)
        return SandboxReply::error(401, QStringLiteral("Unauthorized"));
    const std::optional<SettlementDeskPeriod> period = srPeriod(server, request);
    if (!period || (period->status == u"SCHEDULED" && !srIsCurrent(server, *period)))
        return SandboxReply::error(404, QStringLiteral("Settlement period not found."));
    const std::optional<int> profile = srProfile(*directory, *caller, request, false);
    if (!profile)
        return SandboxReply::error(403, QStringLiteral("Profile outside your hierarchy"));
    const DirectoryUser* owner = directory->byId(*profile);
    // A settled period shares by the sharing of its run.
    const LedgerSharingAsOf asOf = ledgerSettledSharing(server, period->id);
    QJsonArray profit, loss;
    QHash<int, LedgerUserResult> downline;
    for (int childId : directory->childrenOf(*profile)) {
        const DirectoryUser* child = directory->byId(childId);
        // The super admin's direct downline is its admins; below them, masters and clients.
        if (!child || (child->role != u"ADMIN" && child->role != u"MASTER" && child->role != u"CLIENT"))
            continue;
        const QHash<int, LedgerUserResult> results = srResultsOf(server, directory->scopeOf(child->id), period->id);
        downline.insert(results);
        const SrFigures f = srSum(results);
        // The share the row's users give the statement's profile, in per cent of their result.
        const LedgerSharePercents percents =
            ledgerSharePercentsAt(*directory, *profile, child->role == u"CLIENT" ? *profile : child->id, asOf);
        // Interest is what carrying positions over a run was charged by the users' trade settings
        // (sandbox/ledger.h); no introducer fee is paid by the sandbox's settings.
        const DecimalAmount total = f.pnl - f.brokerage - f.interest;
        const QJsonObject row{{"profile_id", child->id},
                              {"username", child->userName},
                              {"role", child->role},
                              {"pnl", ledgerMoney(f.pnl)},
                              {"brokerage", ledgerMoney(f.brokerage)},
                              {"interest", ledgerMoney(f.interest)},
                              {"introducer_fee", 0},
                              {"total", ledgerMoney(total)},
                              {"upper_pnl_sharing_pct", percents.pnlKept},
                              {"pnl_sharing_pct", ledgerSharingAt(*directory, child->id, asOf).pnlPct}};
        (total.isNegative() ? loss : profit).append(row);
    }
    QJsonObject data{{"settlement_period_id", period->id},
                     {"profit", QJsonObject{{"rows", profit}}},
                     {"loss", QJsonObject{{"rows", loss}}}};
    // What the profile keeps of what reached it, and what it passes to the level above.
    const LedgerLevelShares shares = ledgerSharesAt(*directory, *profile, downline, asOf);
    data.insert("our", QJsonObject{{"pnl", ledgerMoney(shares.pnl.kept)},
                                   {"brokerage", ledgerMoney(shares.brokerage.kept)},
                                   {"interest", 0}});
    if (owner && owner->parentId > 0) {
        const DecimalAmount upPnl = shares.pnl.passedUp;
        const DecimalAmount upBrk = shares.brokerage.passedUp;
        data.insert("admin", QJsonObject{{"parent_profile_id", owner->parentId},
                                         {"pnl", ledgerMoney(upPnl)},
                                         {"brokerage", ledgerMoney(upBrk)},
                                         {"interest", 0},
                                         {"total", ledgerMoney(upPnl + upBrk)}});
    }
    return SandboxReply::ok(data);
}

struct SrBill {
    QString username;
    QString period;
    QString type;
    double pnl = 0;
    double brokerage = 0;
    // A user with a downline: what it keeps of its downline's result and passes up, by the
    // ledger's sharing rule (house side).
    std::optional<LedgerLevelShares> shares;
};

// The bill's sharing lines, label and amount, in order (none for a client's bill).
QList<QPair<QString, double>> srBillShares(const SrBill& bill) {
    if (!bill.shares)
        return {};
    const LedgerLevelShares& s = *bill.shares;
    return {{QStringLiteral("Our P&L share"), ledgerMoney(s.pnl.kept)},
            {QStringLiteral("Our brokerage share"), ledgerMoney(s.brokerage.kept)},
            {QStringLiteral("Passed up"), ledgerMoney(s.pnl.passedUp + s.brokerage.passedUp)}};
}

QString srHtmlEscape(const QString& text) {
    return text.toHtmlEscaped();
}

QByteArray srBillHtml(const SrBill& bill) {
    const QString html =
        QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Settlement Bill</title></head>"
                       "<body><h1>Settlement Bill (%1)</h1><p>User: %2</p><p>Period: %3</p>"
                       "<table><tr><th>P&amp;L</th><th>Brokerage</th><th>Net</th></tr>"
                       "<tr><td>%4</td><td>%5</td><td>%6</td></tr></table></body></html>")
            .arg(srHtmlEscape(bill.type), srHtmlEscape(bill.username), srHtmlEscape(bill.period),
                 QString::number(bill.pnl, 'f', 2), QString::number(bill.brokerage, 'f', 2),
                 QString::number(bill.pnl - bill.brokerage, 'f', 2));
    QString shares;
    for (const auto& [label, value] : srBillShares(bill))
        shares += QStringLiteral("<p>%1: %2</p>").arg(srHtmlEscape(label), QString::number(value, 'f', 2));
    return QString(html)
        .replace(QStringLiteral("</table></body>"), QStringLiteral("</table>") + shares + QStringLiteral("</body>"))
        .toUtf8();
}

QStringList srBillLines(const SrBill& bill) {
    QStringList lines{QStringLiteral("Settlement Bill (%1)").arg(bill.type),
                      QStringLiteral("User: ") + bill.username,
                      QStringLiteral("Period: ") + bill.period,
                      QStringLiteral("P&L: ") + QString::number(bill.pnl, 'f', 2),
                      QStringLiteral("Brokerage: ") + QString::number(bill.brokerage, 'f', 2),
                      QStringLiteral("Net: ") + QString::number(bill.pnl - bill.brokerage, 'f', 2)};
    for (const auto& [label, value] : srBillShares(bill))
        lines.append(label + QStringLiteral(": ") + QString::number(value, 'f', 2));
    return lines;
}

QByteArray srBillXlsx(const SrBill& bill) {
    QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("bill.xlsx")));
    lxw_workbook* workbook = workbook_new(path.constData());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Bill");
    const QStringList labels{QStringLiteral("Settlement Bill"), QStringLiteral("User"),
                             QStringLiteral("Period"),          QStringLiteral("P&L"),
                             QStringLiteral("Brokerage"),       QStringLiteral("Net")};
    worksheet_write_string(sheet, 0, 0, labels[0].toUtf8().constData(), nullptr);
    worksheet_write_string(sheet, 0, 1, bill.type.toUtf8().constData(), nullptr);
    worksheet_write_string(sheet, 1, 0, labels[1].toUtf8().constData(), nullptr);
    worksheet_write_string(sheet, 1, 1, bill.username.toUtf8().constData(), nullptr);
    worksheet_write_string(sheet, 2, 0, labels[2].toUtf8().constData(), nullptr);
    worksheet_write_string(sheet, 2, 1, bill.period.toUtf8().constData(), nullptr);
    const double values[] = {bill.pnl, bill.brokerage, bill.pnl - bill.brokerage};
    for (int i = 0; i < 3; ++i) {
        worksheet_write_string(sheet, lxw_row_t(3 + i), 0, labels[3 + i].toUtf8().constData(), nullptr);
        worksheet_write_number(sheet, lxw_row_t(3 + i), 1, values[i], nullptr);
    }
    lxw_row_t row = 6;
    for (const auto& [label, value] : srBillShares(bill)) {
        worksheet_write_string(sheet, row, 0, label.toUtf8().constData(), nullptr);
        worksheet_write_number(sheet, row++, 1, value, nullptr);
    }
    if (workbook_close(workbook) != LXW_NO_ERROR)
        return {};
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

SandboxReply srBytes(QByteArray bytes, QByteArray type) {
    SandboxReply reply;
    reply.body = std::move(bytes);
    reply.contentType = std::move(type);
    return reply;
}

SandboxReply srBillReply(SandboxServer& server, const SandboxRequest& request) {
    const auto caller = SandboxAccounts::fromRequest(request);
    UserDirectory* directory = userDirectory(server);
    if (!caller || !directory)
        return SandboxReply::error(401, QStringLiteral("Unauthorized"));
    const std::optional<SettlementDeskPeriod> period = srPeriod(server, request);
    if (!period || (period->status != u"CLOSED" && !srIsCurrent(server, *period)))
        return SandboxReply::error(404, QStringLiteral("No bills for this settlement period."));
    const std::optional<int> profile = srProfile(*directory, *caller, request, true);
    const DirectoryUser* user = profile ? directory->byId(*profile) : nullptr;
    if (!user)
        return SandboxReply::error(403, QStringLiteral("Profile outside your hierarchy"));
    const QString type = request.query.queryItemValue(QStringLiteral("type"));
    if (type != u"regular" && type != u"advance")
        return SandboxReply::error(400, QStringLiteral("Unknown bill type."));
    const QHash<int, LedgerUserResult> results = srResultsOf(server, directory->scopeOf(user->id), period->id);
    const SrFigures f = srSum(results);
    SrBill bill{user->userName,
                period->start + QStringLiteral(" to ") + period->end,
                type == u"regular" ? QStringLiteral("Regular") : QStringLiteral("Advance"),
                ledgerMoney(f.pnl),
                ledgerMoney(f.brokerage),
                std::nullopt};
    if (!directory->childrenOf(user->id).isEmpty())
        bill.shares = ledgerSharesAt(*directory, user->id, results, ledgerSettledSharing(server, period->id));
    const QString format = request.query.queryItemValue(QStringLiteral("format"));
    if (format == u"html")
        return srBytes(srBillHtml(bill), "text/html; charset=utf-8");
    if (format == u"pdf") {
        QByteArray pdf = textPdfOf(srBillLines(bill), QPageLayout::Portrait, 30, 16);
        return pdf.isEmpty() ? SandboxReply::error(500, QStringLiteral("The bill could not be written."))
                             : srBytes(std::move(pdf), "application/pdf");
    }
    if (format == u"xlsx") {
        QByteArray sheet = srBillXlsx(bill);
        return sheet.isEmpty()
                   ? SandboxReply::error(500, QStringLiteral("The bill could not be written."))
                   : srBytes(std::move(sheet), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    }
    return SandboxReply::error(400, QStringLiteral("Unknown bill format."));
}

// The period's bills as its settlement run wrote them, of the caller's tree.
QJsonArray srBills(SandboxServer& server, const UserDirectory& directory, int callerId, qint64 periodId) {
    QJsonArray out;
    const QSet<int> scope = directory.scopeOf(callerId);
    for (const LedgerBill& bill : ledgerSettlements(server).periods.value(periodId).bills) {
        const DirectoryUser* u = directory.byId(bill.profileId);
        if (!u || !scope.contains(u->id))
            continue;
        const DirectoryUser* parent = directory.byId(u->parentId);
        const DirectoryUser* root = u;
        while (root && root->parentId && directory.byId(root->parentId) &&
               directory.byId(root->parentId)->role == u"MASTER")
            root = directory.byId(root->parentId);
        out.append(QJsonObject{{"settlement_bill_id", periodId * 100000 + u->id},
                               {"profile_id", u->id},
                               {"username", u->userName},
                               {"parent_username", parent ? parent->userName : QString()},
                               {"root_master_username", root && root != u ? root->userName : QString()},
                               {"pnl", ledgerMoney(bill.pnl)},
                               {"brk", ledgerMoney(bill.brokerage)},
                               {"net_pnl", ledgerMoney(bill.net())}});
    }
    return out;
}

SandboxReply srBillSummary(SandboxServer& server, const SandboxRequest& request) {
    const auto caller = SandboxAccounts::fromRequest(request);
    UserDirectory* directory = userDirectory(server);
    if (!caller || !directory)
        return SandboxReply::error(401, QStringLiteral("Unauthorized"));
    const std::optional<SettlementDeskPeriod> period = srPeriod(server, request);
    if (!period || period->status != u"CLOSED")
        return SandboxReply::error(404, QStringLiteral("No bills for this settlement period."));
    const auto [page, size] = request.pageAsked(100);
    QJsonArray bills = srBills(server, *directory, caller->id, period->id);
    const QString asked = request.query.queryItemValue(QStringLiteral("profile_id"));
    if (!asked.isEmpty()) {
        QJsonArray kept;
        for (const QJsonValue& b : std::as_const(bills))
            if (QString::number(b.toObject().value("profile_id").toInt()) == asked)
                kept.append(b);
        bills = kept;
    }
    const QJsonArray records = sandboxPageRows(bills, page, size);
    return SandboxReply::ok(QJsonObject{{"records", records},
                                        {"totalRecordCount", bills.size()},
                                        {"pageNumber", page},
                                        {"pageSize", size},
                                        {"hasNextPage", sandboxHasNextPage(bills.size(), page, size)}});
}

} // namespace

void registerSettlementReportRoutes(SandboxServer& server) {
    QPointer<SandboxServer> srv(&server);
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/reports/settlement/statement"),
                    [srv](const SandboxRequest& request) {
                        return srv ? srStatement(*srv, request) : SandboxReply::error(500, QStringLiteral("Gone"));
                    });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/reports/settlement/bill"),
                    [srv](const SandboxRequest& request) {
                        return srv ? srBillReply(*srv, request) : SandboxReply::error(500, QStringLiteral("Gone"));
                    });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/reports/settlement/bill-summary"),
                    [srv](const SandboxRequest& request) {
                        return srv ? srBillSummary(*srv, request) : SandboxReply::error(500, QStringLiteral("Gone"));
                    });
}

} // namespace brakenvale::sandbox

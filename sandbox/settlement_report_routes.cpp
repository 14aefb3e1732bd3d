#include "sandbox/settlement_report_routes.h"

#include "sandbox/pnl_report_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/settlement_routes.h"
#include "sandbox/user_directory.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cmath>

namespace brakenvale::sandbox {

namespace {

double srRound(double v) {
    return std::round(v * 100) / 100;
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

// One client's result of a period: the seeded week of fills, shifted by the period.
struct SrFigures {
    double pnl = 0;
    double brokerage = 0;
};
SrFigures srClientWeek(int clientId, qint64 periodId) {
    const PnlWeekBook week = pnlWeekOf(clientId + int(periodId % 1000) * 97);
    return {week.realised, week.brokerage};
}

SrFigures srTreeWeek(const UserDirectory& directory, const DirectoryUser& user, qint64 periodId) {
    if (user.role == u"CLIENT")
        return srClientWeek(user.id, periodId);
    SrFigures sum;
    for (int id : directory.scopeOf(user.id))
        if (const DirectoryUser* u = directory.byId(id); u && u->role == u"CLIENT") {
            const SrFigures f = srClientWeek(u->id, periodId);
            sum.pnl += f.pnl;
            sum.brokerage += f.brokerage;
        }
    return {srRound(sum.pnl), srRound(sum.brokerage)};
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
    if (!period || period->status == u"SCHEDULED")
        return SandboxReply::error(404, QStringLiteral("Settlement period not found."));
    const std::optional<int> profile = srProfile(*directory, *caller, request, false);
    if (!profile)
        return SandboxReply::error(403, QStringLiteral("Profile outside your hierarchy"));
    const DirectoryUser* owner = directory->byId(*profile);
    const double pct = owner ? owner->plSharePct : 0;
    const double brkPct = owner ? owner->brokerageSharePct : 0;
    QJsonArray profit, loss;
    double pnlSum = 0, brkSum = 0, interestSum = 0;
    for (int childId : directory->childrenOf(*profile)) {
        const DirectoryUser* child = directory->byId(childId);
        // The super admin's direct downline is its admins; below them, masters and clients.
        if (!child || (child->role != u"ADMIN" && child->role != u"MASTER" && child->role != u"CLIENT"))
            continue;
        const SrFigures f = srTreeWeek(*directory, *child, period->id);
        const double interest = srRound(f.pnl * 0.002);
        const double total = srRound(f.pnl - f.brokerage);
        const QJsonObject row{{"profile_id", child->id},
                              {"username", child->userName},
                              {"role", child->role},
                              {"pnl", f.pnl},
                              {"brokerage", f.brokerage},
                              {"interest", interest},
                              {"introducer_fee", srRound(f.brokerage * 0.1)},
                              {"total", total},
                              {"upper_pnl_sharing_pct", pct},
                              {"pnl_sharing_pct", child->plSharePct}};
        (total >= 0 ? profit : loss).append(row);
        pnlSum += f.pnl;
        brkSum += f.brokerage;
        interestSum += interest;
    }
    QJsonObject data{{"settlement_period_id", period->id},
                     {"profit", QJsonObject{{"rows", profit}}},
                     {"loss", QJsonObject{{"rows", loss}}}};
    const double ourPnl = srRound(-pnlSum * pct / 100);
    const double ourBrk = srRound(brkSum * brkPct / 100);
    data.insert("our",
                QJsonObject{{"pnl", ourPnl}, {"brokerage", ourBrk}, {"interest", srRound(interestSum * pct / 100)}});
    // The level above keeps the rest of the shares.
    if (owner && owner->parentId > 0) {
        const double upPnl = srRound(-pnlSum * (100 - pct) / 100);
        const double upBrk = srRound(brkSum * (100 - brkPct) / 100);
        data.insert("admin", QJsonObject{{"parent_profile_id", owner->parentId},
                                         {"pnl", upPnl},
                                         {"brokerage", upBrk},
                                         {"interest", 0},
                                         {"total", srRound(upPnl + upBrk)}});
    }
    return SandboxReply::ok(data);
}

struct SrBill {
    QString username;
    QString period;
    QString type;
    double pnl = 0;
    double brokerage = 0;
};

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
    return html.toUtf8();
}

QStringList srBillLines(const SrBill& bill) {
    return {QStringLiteral("Settlement Bill (%1)").arg(bill.type),
            QStringLiteral("User: ") + bill.username,
            QStringLiteral("Period: ") + bill.period,
            QStringLiteral("P&L: ") + QString::number(bill.pnl, 'f', 2),
            QStringLiteral("Brokerage: ") + QString::number(bill.brokerage, 'f', 2),
            QStringLiteral("Net: ") + QString::number(bill.pnl - bill.brokerage, 'f', 2)};
}

// Painting text needs a GUI application (its font database): without one there is no PDF.
QByteArray srBillPdf(const SrBill& bill) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(30, 30, 30, 30)));
    QPainter painter(&writer);
    double y = 20;
    for (const QString& line : srBillLines(bill)) {
        painter.drawText(QPointF(0, y), line);
        y += 16;
    }
    painter.end();
    return bytes;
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
    if (!period || (period->status != u"OPEN" && period->status != u"CLOSED"))
        return SandboxReply::error(404, QStringLiteral("No bills for this settlement period."));
    const std::optional<int> profile = srProfile(*directory, *caller, request, true);
    const DirectoryUser* user = profile ? directory->byId(*profile) : nullptr;
    if (!user)
        return SandboxReply::error(403, QStringLiteral("Profile outside your hierarchy"));
    const QString type = request.query.queryItemValue(QStringLiteral("type"));
    if (type != u"regular" && type != u"advance")
        return SandboxReply::error(400, QStringLiteral("Unknown bill type."));
    const SrFigures f = srTreeWeek(*directory, *user, period->id);
    const SrBill bill{user->userName, period->start + QStringLiteral(" to ") + period->end,
                      type == u"regular" ? QStringLiteral("Regular") : QStringLiteral("Advance"), f.pnl, f.brokerage};
    const QString format = request.query.queryItemValue(QStringLiteral("format"));
    if (format == u"html")
        return srBytes(srBillHtml(bill), "text/html; charset=utf-8");
    if (format == u"pdf") {
        QByteArray pdf = srBillPdf(bill);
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

constexpr int kSrSeededBills = 150;

// The period's bills: the caller's clients first (their names and ids), then seeded users.
QJsonArray srBills(const UserDirectory& directory, int callerId, qint64 periodId) {
    QJsonArray out;
    QList<int> clients;
    for (int id : directory.scopeOf(callerId))
        if (const DirectoryUser* u = directory.byId(id); u && u->role == u"CLIENT")
            clients.append(id);
    std::sort(clients.begin(), clients.end());
    for (int i = 0; i < kSrSeededBills; ++i) {
        QJsonObject row;
        if (i < clients.size()) {
            const DirectoryUser* u = directory.byId(clients.at(i));
            const DirectoryUser* parent = directory.byId(u->parentId);
            const SrFigures f = srClientWeek(u->id, periodId);
            row = QJsonObject{{"profile_id", u->id},
                              {"username", u->userName},
                              {"parent_username", parent ? parent->userName : QString()},
                              {"pnl", f.pnl},
                              {"brk", f.brokerage}};
        } else {
            const int n = i + 1;
            row = QJsonObject{{"profile_id", 7000 + n},
                              {"username", QStringLiteral("bsuser%1").arg(n, 3, 10, QLatin1Char('0'))},
                              {"parent_username", QStringLiteral("master1")},
                              {"pnl", double((n * 37) % 200 - 100) * 12.5},
                              {"brk", n * 1.25}};
        }
        row.insert("settlement_bill_id", periodId * 1000 + i + 1);
        row.insert("root_master_username", QStringLiteral("rootmaster1"));
        out.append(row);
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
    const int page = std::max(1, request.query.queryItemValue(QStringLiteral("pageNumber")).toInt());
    const int size = std::clamp(request.query.queryItemValue(QStringLiteral("pageSize")).toInt(), 1, 100);
    QJsonArray bills = srBills(*directory, caller->id, period->id);
    const QString asked = request.query.queryItemValue(QStringLiteral("profile_id"));
    if (!asked.isEmpty()) {
        QJsonArray kept;
        for (const QJsonValue& b : std::as_const(bills))
            if (QString::number(b.toObject().value("profile_id").toInt()) == asked)
                kept.append(b);
        bills = kept;
    }
    QJsonArray records;
    for (int i = (page - 1) * size; i < std::min<int>(int(bills.size()), page * size); ++i)
        records.append(bills.at(i));
    return SandboxReply::ok(QJsonObject{{"records", records},
                                        {"totalRecordCount", bills.size()},
                                        {"pageNumber", page},
                                        {"pageSize", size},
                                        {"hasNextPage", page * size < bills.size()}});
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

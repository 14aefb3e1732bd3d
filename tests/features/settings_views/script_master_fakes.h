/*
 * Gives settings view tests a script repository and a ban service that record what was asked and
 * answer from fields the test sets. A call runs at once up to its gate, so the test can look at
 * the recorded request before it lets the reply through. The answer is read after the gate opens,
 * which lets a test choose the outcome while the call is still waiting. Loads pass straight
 * through unless holdLoads is set, whereas exports and bans wait for their gate.
 */
#pragma once

#include "features/settings_views/presentation/script_master_bloc.h"
#include "tests/support/reply_gate.h"

#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

namespace brakenvale::settings_views::sm_fakes {

using symbol_settings::SymbolBulkUpdateFailure;
using symbol_settings::SymbolBulkUpdateResult;

using SmGate = test::ReplyGate;

// The symbol is stored as given, with no change of case. The ban flag and banBy are set together:
// "MASTER" for a banned row, a null string otherwise.
inline ScriptMaster smRow(const QString& id, const QString& symbol, bool masterBanned = false) {
    ScriptMaster row;
    row.id = id;
    row.exchange = QStringLiteral("NSE");
    row.symbol = symbol;
    row.banned = masterBanned;
    row.banBy = masterBanned ? QStringLiteral("MASTER") : QString();
    return row;
}

class FakeScriptMasterRepository final : public ScriptMasterRepository {
public:
    struct Load {
        QString exchange;
        std::optional<QString> search;
        std::shared_ptr<SmGate> gate = std::make_shared<SmGate>();
        Result<QList<ScriptMaster>> answer = QList<ScriptMaster>{};
    };
    QList<std::shared_ptr<Load>> loads;
    bool holdLoads = false;
    QList<ScriptMaster> rows{smRow("3", "gamma"), smRow("1", "Alpha"), smRow("2", "beta")};
    Result<QStringList> exchanges = QStringList{QStringLiteral("NSE"), QStringLiteral("MCX")};
    Result<std::optional<QString>> exportAnswer = std::optional<QString>(QStringLiteral("script_master_1.pdf"));
    std::shared_ptr<SmGate> exportGate = std::make_shared<SmGate>();
    QList<QList<ScriptMaster>> exported;

    QCoro::Task<Result<QList<ScriptMaster>>>
    getScriptMastersWithFilters(QString exchange, std::optional<QString> search, std::function<bool()>) override {
        auto load = std::make_shared<Load>();
        load->exchange = exchange;
        load->search = search;
        // Copies the rows as they stand at the request, so a later change to rows does not reach a
        // load that is already held.
        load->answer = rows;
        loads.append(load);
        if (holdLoads)
            co_await SmGate::Awaiter(load->gate);
        auto answer = load->answer;
        co_return answer;
    }
    QCoro::Task<Result<QStringList>> getExchanges() override {
        auto copy = exchanges;
        co_return copy;
    }
    QCoro::Task<Result<std::optional<QString>>> exportToExcel(QList<ScriptMaster> list) override {
        return exportRows(std::move(list));
    }
    QCoro::Task<Result<std::optional<QString>>> exportToPdf(QList<ScriptMaster> list) override {
        return exportRows(std::move(list));
    }
    QCoro::Task<Result<std::optional<QString>>> exportRows(QList<ScriptMaster> list) {
        exported.append(list);
        // The local pointer keeps this export on the gate it started with, even if the test puts
        // another one in exportGate.
        std::shared_ptr<SmGate> gate = exportGate;
        co_await SmGate::Awaiter(gate);
        auto answer = exportAnswer;
        co_return answer;
    }
};

// The ban requests as sent, each held until the test answers it.
struct FakeBans {
    struct Call {
        std::optional<qint64> profileId;
        QJsonArray rows;
        std::shared_ptr<SmGate> gate = std::make_shared<SmGate>();
        Result<SymbolBulkUpdateResult> answer = SymbolBulkUpdateResult{};
    };
    QList<std::shared_ptr<Call>> calls;
    // Text with a space on each side of the number, handed over untrimmed, whereas bulkUpdateBans
    // takes the profile as a qint64.
    std::optional<QString> profileId = QStringLiteral(" 77 ");

    // Both lambdas capture this, so the FakeBans object must stay in place and outlive whatever
    // holds the services.
    ScriptMasterBanServices services() {
        ScriptMasterBanServices out;
        out.bulkUpdateBans = [this](std::optional<qint64> profile,
                                    QJsonArray rows) -> QCoro::Task<Result<SymbolBulkUpdateResult>> {
            auto call = std::make_shared<Call>();
            call->profileId = profile;
            call->rows = rows;
            calls.append(call);
            co_await SmGate::Awaiter(call->gate);
            auto answer = call->answer;
            co_return answer;
        };
        out.storedProfileId = [this] { return profileId; };
        return out;
    }
    void answer(int index, Result<SymbolBulkUpdateResult> result) {
        // The answer goes in before the release, because the waiting call reads it as soon as it
        // resumes. In the other order it could pick up the default successful result.
        calls.at(index)->answer = std::move(result);
        calls.at(index)->gate->release();
    }
};

} // namespace brakenvale::settings_views::sm_fakes

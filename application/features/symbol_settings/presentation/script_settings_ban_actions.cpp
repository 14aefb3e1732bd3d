#include "features/symbol_settings/presentation/script_settings_bloc.h"

#include "features/symbol_settings/domain/symbol_write_bodies.h"
#include "features/symbol_settings/presentation/script_settings_bloc_internal.h"

#include <QJsonArray>

#include <algorithm>

namespace brakenvale::symbol_settings {

void ScriptSettingsBloc::registerBanActionHandlers() {
    using Emit = Emitter<ScriptSettingsState>;

    on<BanScriptToggleStatusEvent>([this](BanScriptToggleStatusEvent event, Emit emit) -> QCoro::Task<> {
        bool ok = false;
        const qint64 symbolId = event.symbolId.trimmed().toLongLong(&ok);
        if (!ok || symbolId <= 0)
            co_return;
        const auto at = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                     [&](const ScriptSetting& row) { return row.id == event.symbolId; });
        if (at == m_rows.cend())
            co_return;
        const ScriptSetting old = *at;
        const BanScriptFilterState from = filterState();
        const QString kind = event.banBy.value_or(QString()).trimmed().toUpper();
        ScriptSetting changed = old;
        changed.isBanned = event.isBan;
        if (event.isBan) {
            changed.banBy = kind == u"ADMIN"    ? QStringLiteral("Admin")
                            : kind == u"MASTER" ? QStringLiteral("Master")
                                                : QStringLiteral("Exchange");
            changed.banByType = kind;
        } else {
            changed.banBy.reset();
            changed.banByType.reset();
        }
        // Puts `row` where the row of this id stands now (the list may have been reloaded).
        const auto place = [this](const ScriptSetting& row) {
            for (ScriptSetting& cached : m_rows)
                if (cached.id == row.id) {
                    cached = row;
                    return;
                }
        };
        place(changed);
        publish(emit, from);
        if (event.isBan && !ssbKnownKind(kind)) {
            place(old);
            BanScriptFilterState refused = from;
            refused.feedbackMessage = QStringLiteral("Invalid ban type");
            publish(emit, refused);
            co_return;
        }
        QJsonArray rows;
        rows.append(ScriptSettingsUseCases::buildRow(event.isBan, symbolId,
                                                     event.isBan ? std::optional<QString>(kind) : std::nullopt));
        const std::optional<qint64> profileId = event.isBan ? masterProfileIdFor(kind) : std::optional<qint64>();
        std::shared_ptr<ScriptSettingsUseCases> useCases = m_useCases;
        auto sending = useCases->bulkUpdateScriptBans(rows, profileId);
        const Result<SymbolBulkUpdateResult> answer = co_await sending;
        if (!emit.isActive())
            co_return;
        BanScriptFilterState now = filterState();
        std::optional<QString> problem;
        if (answer.isFailure())
            problem = answer.failure().message();
        else if (!answer.value().success)
            problem = answer.value().message.isEmpty() ? QStringLiteral("Failed to update ban status")
                                                       : answer.value().message;
        else if (answer.value().hasFailures()) {
            const QString text = failureText(answer.value());
            problem = text.isEmpty() ? QStringLiteral("Failed to update ban status") : text;
        }
        if (problem) {
            place(old);
            now.feedbackMessage = problem;
            publish(emit, now);
            co_return;
        }
        add(LoadBanScriptSymbolsEvent{now.search, 1, false});
    });

    on<BanScriptBulkUpdateEvent>([this](BanScriptBulkUpdateEvent event, Emit emit) -> QCoro::Task<> {
        publish(emit, ssbWithoutFeedback(filterState()));
        BanScriptFilterState c = filterState();
        const auto refuse = [&](const QString& message) {
            c.feedbackMessage = message;
            publish(emit, c);
        };
        if (event.selectedIds.isEmpty()) {
            refuse(QStringLiteral("Select one or more symbols in the table"));
            co_return;
        }
        const QString kind = event.banBy.trimmed().toUpper();
        if (!ssbKnownKind(kind)) {
            refuse(QStringLiteral("Invalid ban type"));
            co_return;
        }
        auto sending = sendBulkBans(c, event.selectedIds, kind, QStringLiteral("Ban update finished."),
                                    QStringLiteral("banned these symbols"), emit);
        co_await sending;
    });

    on<BanScriptBulkUnbanEvent>([this](BanScriptBulkUnbanEvent event, Emit emit) -> QCoro::Task<> {
        publish(emit, ssbWithoutFeedback(filterState()));
        BanScriptFilterState c = filterState();
        if (event.selectedIds.isEmpty()) {
            c.feedbackMessage = QStringLiteral("Select one or more symbols in the table");
            publish(emit, c);
            co_return;
        }
        auto sending = sendBulkBans(c, event.selectedIds, std::nullopt, QStringLiteral("Symbols unbanned."),
                                    QStringLiteral("unbanned these symbols"), emit);
        co_await sending;
    });
}

QCoro::Task<> ScriptSettingsBloc::sendBulkBans(BanScriptFilterState shown, QStringList ids,
                                               std::optional<QString> banBy, QString doneMessage, QString earlierDeed,
                                               Emitter<ScriptSettingsState> emit) {
    QJsonArray rows;
    for (const QString& id : ids) {
        bool ok = false;
        const qint64 symbolId = id.trimmed().toLongLong(&ok);
        if (ok && symbolId > 0)
            rows.append(ScriptSettingsUseCases::buildRow(banBy.has_value(), symbolId, banBy));
    }
    if (rows.isEmpty()) {
        shown.feedbackMessage = QStringLiteral("No valid rows to update");
        publish(emit, shown);
        co_return;
    }
    shown.isUpdating = true;
    publish(emit, shown);
    std::shared_ptr<ScriptSettingsUseCases> useCases = m_useCases;
    auto sending = useCases->bulkUpdateScriptBans(rows, banBy ? masterProfileIdFor(*banBy) : std::nullopt);
    Result<SymbolBulkUpdateResult> answer = co_await sending;
    if (!emit.isActive())
        co_return;
    auto applying = applyBulkResult(std::move(answer), std::move(doneMessage), std::move(earlierDeed), emit);
    co_await applying;
}

QCoro::Task<> ScriptSettingsBloc::applyBulkResult(Result<SymbolBulkUpdateResult> answer, QString defaultMessage,
                                                  QString earlierDeed, Emitter<ScriptSettingsState> emit) {
    if (!emit.isActive())
        co_return;
    BanScriptFilterState c = filterState();
    c.isUpdating = false;
    const bool through =
        ssbTakeBulkAnswer(c, answer, defaultMessage, ActingForm::answeredEarlierPress(emit.form()), earlierDeed);
    publish(emit, c);
    if (through)
        add(LoadBanScriptSymbolsEvent{c.search, 1, c.splitScriptListMode});
}

} // namespace brakenvale::symbol_settings

#pragma once

// Shared by the state holder's source files only: how every handler emits, reads a result and
// words a failure.

#include "core/errors/api_parser.h"
#include "core/state/bloc.h"
#include "features/exchange_settings/presentation/exchange_settings_state.h"

#include <QHash>

#include <optional>

#include <algorithm>

namespace brakenvale::exchange_settings::bloc_support {

using ExchangeState = ExchangeSettingsState;
using ExchangeEmit = Emitter<ExchangeSettingsState>;

// Every emission goes through here: the two one-shot flags are false unless the change sets them.
template <class F>
inline void exchangeApply(const ExchangeEmit& emit, F&& change) {
    emit.update([&change](ExchangeState s) {
        s.symbolCreateSucceeded = false;
        s.symbolDeleteSucceeded = false;
        change(s);
        return s;
    });
}

template <class T>
inline bool exchangeSucceeded(const ApiParser<T>& result) {
    return result.statusType == ApiResponseType::success && result.data.has_value();
}

// The exception text, else the message, else the handler's own text.
template <class T>
inline QString exchangeErrorText(const ApiParser<T>& result, const QString& fallback) {
    if (result.statusType == ApiResponseType::exception && result.exception && !result.exception->isEmpty())
        return *result.exception;
    if (result.message && !result.message->isEmpty())
        return *result.message;
    return fallback;
}

void exchangeValidationError(const ExchangeEmit& emit, const QString& text);

void exchangeFailedWith(ExchangeState& s, const QString& text);

// A write on one row: marks the row busy (`busy` set to `id`, the messages cleared), runs `write`
// and, when it fails, shows the reply's error (else `fallback`) and frees the row. The reply when
// it succeeded; none when it failed or the holder closed meanwhile.
template <class T, class Write>
QCoro::Task<std::optional<ApiParser<T>>> exchangeRowWrite(ExchangeEmit emit, std::optional<qint64> ExchangeState::*busy,
                                                          qint64 id, QString fallback, Write write) {
    exchangeApply(emit, [busy, id](ExchangeState& s) {
        s.*busy = id;
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    auto writing = write();
    ApiParser<T> reply = co_await writing;
    if (!emit.isActive())
        co_return std::nullopt;
    if (!exchangeSucceeded(reply)) {
        const QString error = exchangeErrorText(reply, fallback);
        exchangeApply(emit, [busy, &error](ExchangeState& s) {
            exchangeFailedWith(s, error);
            (s.*busy).reset();
        });
        co_return std::nullopt;
    }
    co_return reply;
}

void exchangeSucceededWith(ExchangeState& s, const QString& text);

QList<qint64> exchangePositiveIds(const QList<qint64>& ids);

bool exchangeIsAll(const QString& name);

std::optional<qint64> exchangeIdForName(const QList<ExchangeSettingApiRecord>& records, const QString& name);

void exchangeSortSymbols(QList<DefaultSymbol>& rows);

QList<DefaultSymbol> exchangeMergeWatchlist(const QList<DefaultSymbol>& current, const QList<DefaultSymbol>& returned);

QList<DefaultSymbol> exchangeWatchlistFiltered(const ExchangeState& s, QList<DefaultSymbol> rows);

QList<DefaultSymbolBulkUpdateItem> exchangeBulkItems(const QList<DefaultSymbolSequenceUpdateItem>& items);

QString exchangeTrimmedOr(const QString& text, const QString& fallback);

// A bulk holiday write that stopped part-way: how many went through, and why the next did not.
QString exchangePartialText(const char* pattern, qsizetype done, qsizetype total, const QString& error);

} // namespace brakenvale::exchange_settings::bloc_support

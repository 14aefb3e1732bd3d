#pragma once
// Shared by the script settings holder's files (the lists and their filters, the ban actions,
// the split and the rollover): the rules more than one of them reads a page or a reply by.
#include "core/network/acting_form.h"
#include "features/symbol_settings/presentation/script_settings_bloc.h"

#include <QString>

namespace brakenvale::symbol_settings {

// A ban-by kind the table knows (the text upper-cased).
inline bool ssbKnownKind(const QString& upper) {
    return upper == u"EXCHANGE" || upper == u"ADMIN" || upper == u"MASTER";
}

// Whether another page follows: as the page says, else by its count against the total.
template <class T>
inline bool ssbHasNext(const PagedListResult<T>& page) {
    if (page.hasNextPage)
        return *page.hasNextPage;
    if (!page.totalRecordCount)
        return page.itemCount >= page.pageSize;
    return qint64(page.pageNumber) * page.pageSize < *page.totalRecordCount;
}

template <class T>
inline qint64 ssbTotal(const PagedListResult<T>& page) {
    return page.totalRecordCount ? *page.totalRecordCount : page.itemCount;
}

// The symbol list as a page of it answered: loading no more, and a failure as its feedback; true
// when the page failed.
template <class T>
inline bool ssbSymbolPageFailed(BanScriptFilterState& state, const Result<PagedListResult<T>>& got) {
    state.symbolsLoading = false;
    state.symbolsLoadingMore = false;
    if (!got.isFailure())
        return false;
    state.feedbackMessage = got.failure().message();
    return true;
}

// The symbol list's paging after page `page` of `search` came: its number, whether another follows
// (never after a further page that brought nothing new, so a server that always says "more"
// cannot keep the table asking) and the total.
template <class T>
inline void ssbSymbolPaged(BanScriptFilterState& state, const PagedListResult<T>& got, int page, bool afresh,
                           const QString& search) {
    state.symbolsPageNumber = page;
    state.symbolsHasNextPage = ssbHasNext(got) && !(!afresh && got.items.isEmpty());
    state.symbolsTotalRecordCount = ssbTotal(got);
    state.search = search;
}

// The entry of the exchange list with this name (case and blanks ignored).
inline const trade_settings::TradeSetting* ssbExchangeNamed(const QList<trade_settings::TradeSetting>& list,
                                                            const QString& trimmed) {
    const QString upper = trimmed.toUpper();
    for (const trade_settings::TradeSetting& entry : list)
        if (entry.exchange.trimmed().toUpper() == upper)
            return &entry;
    return nullptr;
}

// "message (failures)", the failures alone, or the default when both are empty.
inline QString ssbBulkText(const SymbolBulkUpdateResult& result, const QString& defaultMessage) {
    QString text = result.message;
    if (result.hasFailures()) {
        const QString failures = ScriptSettingsBloc::failureText(result);
        text = text.isEmpty() ? failures : text + QStringLiteral(" (") + failures + QLatin1Char(')');
    }
    return text.isEmpty() ? defaultMessage : text;
}

// The state with its last feedback gone, as each bulk update starts.
inline BanScriptFilterState ssbWithoutFeedback(BanScriptFilterState state) {
    state.feedbackMessage.reset();
    state.feedbackIsSuccess = false;
    return state;
}

// A bulk update's answer as the feedback of `state`; true when it went through, so that the
// symbol list is read again. An answer that was the server's to an earlier press (`earlier`),
// whole, tells what that press did (`earlierDeed`).
inline bool ssbTakeBulkAnswer(BanScriptFilterState& state, const Result<SymbolBulkUpdateResult>& answer,
                              const QString& defaultMessage, bool earlier, const QString& earlierDeed) {
    if (answer.isFailure()) {
        state.feedbackMessage = answer.failure().message();
        return false;
    }
    const SymbolBulkUpdateResult& result = answer.value();
    if (!result.success) {
        state.feedbackMessage = result.message.isEmpty() ? QStringLiteral("Bulk update failed") : result.message;
        return false;
    }
    state.feedbackMessage = result.hasFailures()
                                ? ssbBulkText(result, defaultMessage)
                                : ActingForm::toldOfAnswer(earlier, ssbBulkText(result, defaultMessage), earlierDeed);
    state.feedbackIsSuccess = !result.hasFailures();
    return true;
}

} // namespace brakenvale::symbol_settings

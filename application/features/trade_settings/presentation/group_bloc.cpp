/*
 * Drives a page of three nested levels: the group overview, one exchange's groups and one group's
 * symbols. A read takes a ticket from its level's request generation, waits, and writes to the
 * state only if the ticket is still current. A change instead guards itself with a `QPointer`,
 * reports its outcome as a message and then reads the affected lists again. Closing or replacing a
 * level voids the reads below it as well, so a late reply cannot refill a part that was cleared.
 */
#include "features/trade_settings/presentation/group_bloc.h"

#include "core/network/acting_form.h"
#include "core/utils/lost_answer_words.h"

#include <QPointer>

namespace brakenvale::trade_settings {

// Resets the fields only; a symbol read on the way goes on, so callers void it or begin a newer
// one before they clear.
void GroupPageState::clearSymbolPart() {
    groupSymbols.reset();
    symbolsExchangeId.reset();
    symbolsGroupId.reset();
    groupSymbolsLoading = false;
    groupSymbolsError.reset();
}

void GroupPageState::clearExchangePart() {
    exchangeGroups.reset();
    selectedExchangeId.reset();
    exchangeGroupsLoading = false;
    exchangeGroupsError.reset();
    // The symbols belong to a group of the exchange being left, so they go with it.
    clearSymbolPart();
}

GroupBloc::GroupBloc(UseCases useCases, QObject* parent)
    : Cubit<GroupPageState>(GroupPageState{}, parent), m_useCases(std::move(useCases)), m_overviewRequests(this),
      m_exchangeRequests(this), m_symbolRequests(this) {}

// Ends the page's busy state and drops any success text, so the two messages are not shown
// together. The lists and their own loading flags are left as they are.
void GroupBloc::fail(const QString& message) {
    updateState([&](GroupPageState s) {
        s.isLoading = false;
        s.successMessage.reset();
        s.errorMessage = message;
        return s;
    });
}

void GroupBloc::clearMessages() {
    updateState([](GroupPageState s) {
        s.successMessage.reset();
        s.errorMessage.reset();
        return s;
    });
}

void GroupBloc::clearListError() {
    updateState([](GroupPageState s) {
        // With both errors set, one call removes the exchange groups' error and the symbols' error
        // stays until the next call.
        if (s.exchangeGroupsError)
            s.exchangeGroupsError.reset();
        else
            s.groupSymbolsError.reset();
        return s;
    });
}

QCoro::Task<> GroupBloc::loadGroups() {
    if (isClosed())
        co_return;
    const RequestTicket ticket = m_overviewRequests.begin();
    updateState([](GroupPageState s) {
        s.isLoading = true;
        return s;
    });
    // An overview read on its own passes false, so an opened exchange stays open while the rows
    // are refreshed.
    auto reading = readGroups(ticket, QStringLiteral("Failed to load groups"), false);
    co_await reading;
}

QCoro::Task<bool> GroupBloc::readGroups(RequestTicket ticket, QString failure, bool clearDetail) {
    // The local pointer lives in the coroutine's frame, so the use case outlasts the wait even if
    // the bloc does not.
    std::shared_ptr<GetGroups> get = m_useCases.getGroups;
    auto reading = (*get)(NoParams{});
    const Result<QList<Group>> rows = co_await reading;
    // Checked before any member is touched. A replaced read leaves `isLoading` alone, because the
    // newer one ends it.
    if (!ticket.isCurrent())
        co_return false;
    if (rows.isFailure()) {
        fail(failure);
        co_return false;
    }
    updateState([&](GroupPageState s) {
        s.loaded = true;
        s.isLoading = false;
        s.groups = rows.value();
        if (clearDetail)
            s.clearExchangePart();
        return s;
    });
    co_return true;
}

QCoro::Task<> GroupBloc::loadExchangeGroups(QString exchangeId, QString exchangeName) {
    // The detail levels open only after the overview was read once; before that the call does
    // nothing.
    if (isClosed() || !state().loaded)
        co_return;
    const RequestTicket ticket = m_exchangeRequests.begin();
    // A symbol read still on the way belongs to a group of the exchange being left, and would
    // otherwise fill the symbol part after it is cleared below.
    m_symbolRequests.voidAll();
    updateState([&](GroupPageState s) {
        // Clearing comes first, since it also resets `selectedExchangeId` and the loading flag
        // that are set next.
        s.clearExchangePart();
        s.selectedExchangeId = exchangeId;
        s.exchangeGroupsLoading = true;
        return s;
    });
    std::shared_ptr<GetExchangeGroups> get = m_useCases.getExchangeGroups;
    auto reading = readDetail<Group>(ticket, (*get)(ExchangeGroupsParams{exchangeId, exchangeName}),
                                     &GroupPageState::exchangeGroupsLoading, &GroupPageState::exchangeGroupsError,
                                     &GroupPageState::exchangeGroups, QStringLiteral("Failed to load exchange groups"));
    co_await reading;
}

QCoro::Task<> GroupBloc::loadGroupSymbols(QString exchangeId, QString groupId) {
    if (isClosed() || !state().loaded)
        co_return;
    // Only the symbol level gets a new ticket, so a read of the exchange's groups goes on
    // undisturbed.
    const RequestTicket ticket = m_symbolRequests.begin();
    updateState([&](GroupPageState s) {
        s.clearSymbolPart();
        s.symbolsExchangeId = exchangeId;
        s.symbolsGroupId = groupId;
        s.groupSymbolsLoading = true;
        return s;
    });
    std::shared_ptr<GetGroupSymbols> get = m_useCases.getGroupSymbols;
    auto reading = readDetail<GroupSymbol>(ticket, (*get)(GetGroupSymbolsParams{exchangeId, groupId}),
                                           &GroupPageState::groupSymbolsLoading, &GroupPageState::groupSymbolsError,
                                           &GroupPageState::groupSymbols, QStringLiteral("Failed to load symbols"));
    co_await reading;
}

// Shared by both detail levels: the member pointers choose which loading flag, error and list are
// written. The callers clear the list and error beforehand, so after a failure the error stands
// without old rows. A dropped reply writes nothing, not even the loading flag.
template <class Row>
QCoro::Task<> GroupBloc::readDetail(RequestTicket ticket, QCoro::Task<Result<QList<Row>>> reading,
                                    bool GroupPageState::*loading, std::optional<QString> GroupPageState::*error,
                                    std::optional<QList<Row>> GroupPageState::*rows, QString failure) {
    const Result<QList<Row>> read = co_await reading;
    if (!ticket.isCurrent())
        co_return;
    updateState([&](GroupPageState s) {
        s.*loading = false;
        if (read.isFailure())
            s.*error = failure;
        else
            s.*rows = read.value();
        return s;
    });
}

void GroupBloc::clearExchangeDetail() {
    // Voided before the clearing, as a late reply would otherwise put a list back on a page that
    // has stepped back.
    m_exchangeRequests.voidAll();
    m_symbolRequests.voidAll();
    updateState([](GroupPageState s) {
        s.clearExchangePart();
        return s;
    });
}

void GroupBloc::clearGroupSymbolsDetail() {
    // The opened exchange and its groups stay; only the symbol level is left.
    m_symbolRequests.voidAll();
    updateState([](GroupPageState s) {
        s.clearSymbolPart();
        return s;
    });
}

// Runs after a successful change. Detail reads on the way are voided, as they may carry rows from
// before the change, and the old detail is cleared in the same state update that brings the new
// overview.
QCoro::Task<> GroupBloc::reloadAfterChange(std::optional<Reopen> reopen) {
    const RequestTicket ticket = m_overviewRequests.begin();
    m_exchangeRequests.voidAll();
    m_symbolRequests.voidAll();
    auto reading = readGroups(ticket, QStringLiteral("Failed to reload groups"), true);
    const bool read = co_await reading; // lives: false unless the ticket is current
    // Both the id and the name are needed to open the exchange again; with either one empty the
    // page stays on the overview. `loadExchangeGroups` finds `loaded` set, because the read above
    // has just succeeded.
    if (read && reopen && !reopen->exchangeId.isEmpty() && !reopen->exchangeName.isEmpty())
        co_await loadExchangeGroups(reopen->exchangeId, reopen->exchangeName);
}

// The type of the answer differs by use case, so `message` turns it into the text to show. No
// ticket is used: the outcome of a change must be told even when other reads began meanwhile.
template <class Change, class Message>
QCoro::Task<> GroupBloc::changeGroup(Change change, QString failure, Message message, QString earlierDeed,
                                     std::optional<Reopen> reopen) {
    if (isClosed())
        co_return;
    // Taken before the first wait, while the press that started this change is still the acting
    // one.
    const ActingForm::Weak form = ActingForm::current();
    updateState([](GroupPageState s) {
        s.isLoading = true;
        return s;
    });
    QPointer<GroupBloc> self(this);
    auto changing = change();
    const auto changed = co_await changing;
    // `self` turns null when the bloc is destroyed during the wait, and it must be tested first,
    // since `isClosed()` on a destroyed object would be undefined behaviour.
    if (!self || isClosed())
        co_return;
    if (changed.isFailure()) {
        fail(lost_answer::ownWordsUnlessLost(failure, changed.failure().message()));
        co_return;
    }
    // Pressed again after an outcome not known, the answer is the earlier press's change.
    const QString text = ActingForm::toldOfAnswer(form, message(changed.value()), earlierDeed);
    // The text shows while the groups are still being read; `isLoading` stays true until
    // `readGroups` ends it.
    updateState([&text](GroupPageState s) {
        s.errorMessage.reset();
        s.successMessage = text;
        return s;
    });
    co_await reloadAfterChange(reopen);
}

QCoro::Task<> GroupBloc::addGroup(AddGroupParams params, std::optional<Reopen> reopen) {
    std::shared_ptr<AddGroup> use = m_useCases.addGroup;
    // The lambda holds copies of the use case and the parameters and is itself kept in the frame
    // of `changeGroup`, so nothing refers to this call after it returns. The answer is a bool, so
    // the text is fixed.
    return changeGroup([use, params] { return (*use)(params); }, QStringLiteral("Failed to add group"),
                       [](bool) { return QStringLiteral("Group added successfully"); },
                       QStringLiteral("added this group"), std::move(reopen));
}

QCoro::Task<> GroupBloc::updateGroup(UpdateGroupParams params, std::optional<Reopen> reopen) {
    std::shared_ptr<UpdateGroup> use = m_useCases.updateGroup;
    return changeGroup([use, params] { return (*use)(params); }, QStringLiteral("Failed to update group"),
                       [](const QString& answer) { return answer; }, QStringLiteral("updated this group"),
                       std::move(reopen));
}

// Sends the deletes one after another and stops at the first failure; groups deleted before it
// stay deleted.
QCoro::Task<> GroupBloc::deleteGroups(QString exchangeId, QStringList groupIds, std::optional<Reopen> reopen) {
    if (isClosed())
        co_return;
    // Ids are trimmed and blank ones dropped: " 7 ", "" and "8" leave "7" and "8". The wording
    // further down goes by this count, not by the number passed in.
    QStringList ids;
    for (const QString& id : groupIds)
        if (!id.trimmed().isEmpty())
            ids.append(id.trimmed());
    if (exchangeId.trimmed().isEmpty() || ids.isEmpty()) {
        fail(QStringLiteral("Select at least one group to delete"));
        co_return;
    }
    updateState([](GroupPageState s) {
        s.isLoading = true;
        return s;
    });
    QPointer<GroupBloc> self(this);
    std::shared_ptr<DeleteGroup> use = m_useCases.deleteGroup;
    // Every delete is the press's, the ones sent after a wait too, so a second press asks again
    // under the keys of those whose outcome was not known.
    const ActingForm::Weak form = ActingForm::current();
    QString lastMessage;
    bool allEarlier = true;
    for (const QString& id : ids) {
        auto deleting = ActingForm::sendFrom(form, [&] { return (*use)(DeleteGroupParams{exchangeId, id}); });
        const Result<QString> deleted = co_await deleting;
        // Tested after each delete, so once the bloc is gone the remaining ones are not sent.
        if (!self || isClosed())
            co_return;
        if (deleted.isFailure()) {
            fail(deleted.failure().message().isEmpty() ? QStringLiteral("Failed to delete group")
                                                       : deleted.failure().message());
            co_return;
        }
        lastMessage = deleted.value();
        // Stays true only if each delete was answered for the earlier press; a single new one
        // makes the whole action count as this press's.
        allEarlier = allEarlier && ActingForm::answeredEarlierPress(form);
    }
    // One delete shows its own answer, several share a fixed text.
    const QString told = ActingForm::toldOfAnswer(
        allEarlier, ids.size() == 1 ? lastMessage : QStringLiteral("Groups deleted successfully"),
        ids.size() == 1 ? QStringLiteral("deleted this group") : QStringLiteral("deleted these groups"));
    updateState([&](GroupPageState s) {
        s.errorMessage.reset();
        s.successMessage = told;
        return s;
    });
    co_await reloadAfterChange(reopen);
}

// Unlike `loadGroupSymbols`, this keeps the old rows on the page while it reads and also when the
// read fails. The success message is set in the same update as the fresh rows.
QCoro::Task<> GroupBloc::reloadSymbols(QString exchangeId, QString groupId, QString message) {
    const RequestTicket ticket = m_symbolRequests.begin();
    std::shared_ptr<GetGroupSymbols> get = m_useCases.getGroupSymbols;
    auto reading = (*get)(GetGroupSymbolsParams{exchangeId, groupId});
    const Result<QList<GroupSymbol>> symbols = co_await reading;
    if (!ticket.isCurrent())
        co_return;
    if (symbols.isFailure()) {
        fail(QStringLiteral("Failed to reload symbols"));
        co_return;
    }
    updateState([&](GroupPageState s) {
        s.clearSymbolPart();
        s.groupSymbols = symbols.value();
        s.symbolsExchangeId = exchangeId;
        s.symbolsGroupId = groupId;
        s.errorMessage.reset();
        s.successMessage = message;
        return s;
    });
}

QCoro::Task<> GroupBloc::updateGroupSymbol(GroupSymbol symbol) {
    if (isClosed() || !state().loaded)
        co_return;
    QPointer<GroupBloc> self(this);
    const ActingForm::Weak form = ActingForm::current();
    std::shared_ptr<UpdateGroupSymbol> use = m_useCases.updateGroupSymbol;
    auto updating = (*use)(symbol);
    const Result<QString> updated = co_await updating;
    if (!self || isClosed())
        co_return;
    if (updated.isFailure()) {
        fail(lost_answer::ownWordsUnlessLost(QStringLiteral("Failed to update symbol"), updated.failure().message()));
        co_return;
    }
    // The symbol itself names the list to read again. The message is made before the reload
    // starts, as it is an argument of the call.
    co_await reloadSymbols(symbol.exchangeId, symbol.groupId,
                           ActingForm::toldOfAnswer(form, updated.value(), QStringLiteral("updated this symbol")));
}

QCoro::Task<> GroupBloc::importCsv(ImportGroupSymbolsCsvParams params) {
    if (isClosed() || !state().loaded)
        co_return;
    QPointer<GroupBloc> self(this);
    const ActingForm::Weak form = ActingForm::current();
    std::shared_ptr<ImportGroupSymbolsCsv> use = m_useCases.importCsv;
    auto importing = (*use)(params);
    const Result<QString> imported = co_await importing;
    if (!self || isClosed())
        co_return;
    if (imported.isFailure()) {
        fail(imported.failure().message());
        co_return;
    }
    // An empty answer counts as a failed import although the call itself succeeded.
    if (imported.value().isEmpty()) {
        fail(QStringLiteral("Failed to import CSV"));
        co_return;
    }
    co_await reloadSymbols(params.exchangeId, params.groupId,
                           ActingForm::toldOfAnswer(form, imported.value(), QStringLiteral("imported this file")));
}

} // namespace brakenvale::trade_settings

/*
 * Loads and writes the exchange settings page's market timings, session slots and holidays, and
 * reports each step through the bloc's state. A write marks itself busy, sends its request,
 * settles the mark together with a message, then reads again what it may have changed. Slot writes
 * end in settleSlotWrite, which refreshes the slots and then the market timings. Holiday writes
 * pass through runHolidayBatch, which sends them one by one and ends in fetchHolidays. The holiday
 * read takes its exchanges from exchangeRecords in the state, so the exchange list has to be
 * loaded before it. After an await, the emitter is checked before the state or a member is touched
 * again.
 */
#include "features/exchange_settings/presentation/exchange_settings_bloc.h"

#include "core/network/acting_form.h"
#include "core/utils/lost_answer_words.h"

#include "features/exchange_settings/domain/exchange_settings_repository.h"
#include "features/exchange_settings/domain/symbol_lookup_cache.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc_support.h"

#include "core/network/acting_form.h"
#include "core/utils/map_concurrent.h"

#include <QHash>

#include <vector>

namespace brakenvale::exchange_settings {

using namespace bloc_support;

// Serves two uses of one event: without both a row and an active value it only reads the timings,
// and with both it writes that row's status first. A row whose exchange id is 0 is dropped
// silently, with no message and no read.
QCoro::Task<> ExchangeSettingsBloc::onLoadMarketTimings(LoadMarketTimingsEvent event, Emit emit) {
    if (!event.row || !event.isActive) {
        co_await fetchMarketTimings(emit.state().marketTimingExchangeId, emit);
        co_return;
    }
    const ExchangeMarketTiming row = *event.row;
    if (row.exchangeId == 0)
        co_return;
    // The write carries a whole schedule, so it is built from the row's present values and only
    // isActive is replaced. Starting from an empty schedule would send blank times and flags along
    // with the new status.
    ExchangeMarketScheduleInput schedule = ExchangeMarketScheduleInput::fromApi(
        row.openDays, row.openTime, row.closeTime, row.tradeStartTime, row.status, row.isActive, row.isCrypto,
        row.isBinaryTrade, row.isOption, row.marketKind);
    schedule.isActive = *event.isActive;
    // A copy of the shared pointer lives in the coroutine's frame, so the repository outlasts the
    // awaits even if the bloc, and m_repository with it, is gone by the time a reply comes.
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto update = exchangeRowWrite<ExchangeSettingApiRecord>(
        emit, &ExchangeState::marketTimingStatusUpdatingId, row.exchangeId,
        QStringLiteral("Failed to update market timing status"),
        [repository, row, schedule] { return repository->updateExchangeMarketSchedule(row.exchangeId, schedule); });
    if (!co_await update) // lives: nothing once the emitter is inactive
        co_return;
    const QString told = ActingForm::toldOfAnswer(emit.form(), QStringLiteral("Market timing status updated."),
                                                  QStringLiteral("updated this market timing status"));
    // The message and the end of the row's busy mark go into one state change. The mark has to be
    // cleared here, before the read below, or the row would stay busy while the timings load.
    exchangeApply(emit, [&told](ExchangeState& s) {
        exchangeSucceededWith(s, told);
        s.marketTimingStatusUpdatingId.reset();
    });
    // Reads with the page's own exchange filter from the state, not the row's exchange, so
    // changing one row does not narrow the table to it.
    co_await fetchMarketTimings(emit.state().marketTimingExchangeId, emit);
}

// One read of the exchange list feeds both the timing rows and the page's exchange records,
// followed by one slot request per exchange shown. It takes two tickets: the timing ticket decides
// whether the result is used at all, the list ticket only whether it may replace exchangeRecords.
QCoro::Task<> ExchangeSettingsBloc::fetchMarketTimings(std::optional<qint64> exchangeId, Emit emit) {
    const RequestTicket ticket = m_timingReads.begin();
    const RequestTicket listTicket = m_listReads.begin();
    exchangeApply(emit, [](ExchangeState& s) {
        s.marketTimingsLoading = true;
        s.errorMessage.reset();
    });
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto request = repository->getExchangeSettings(1, 100, QString());
    const ApiParser<ExchangeSettingsListResponse> reply = co_await request;
    // A superseded read leaves without clearing marketTimingsLoading, because the newer read has
    // set that flag again and will end it. The emitter is asked first, since the ticket belongs to
    // a generation held by the bloc.
    if (!emit.isActive() || !ticket.isCurrent())
        co_return;
    if (!exchangeSucceeded(reply)) {
        const QString error = exchangeErrorText(reply, QStringLiteral("Failed to load market timings"));
        // The earlier rows and slots stay in the state on a failure; only the loading flags and
        // the message change.
        exchangeApply(emit, [&error](ExchangeState& s) {
            s.status = LoadStatus::loaded;
            s.marketTimingsLoading = false;
            exchangeFailedWith(s, error);
        });
        co_return;
    }
    // The records are kept unfiltered, deleted ones included, because they may replace the whole
    // exchange list below. The deleted flag and the exchange filter apply only to the timing rows.
    const QList<ExchangeSettingApiRecord> records = reply.data->data.records;
    QList<ExchangeMarketTiming> rows;
    QList<qint64> ids;
    for (const ExchangeSettingApiRecord& record : records) {
        if (record.isDeleted || (exchangeId && record.id != *exchangeId))
            continue;
        rows.append(ExchangeMarketTiming::fromExchangeRecord(record));
        // Each id is asked for once even if the list repeats it: records 5, 7, 5 give three rows
        // but the ids 5 and 7, so two slot requests. The order of ids also ties each reply to its
        // exchange further down.
        if (!ids.contains(record.id))
            ids.append(record.id);
    }
    // One slot request per exchange, all at once; a failed one leaves its exchange without slots.
    std::vector<QCoro::Task<ApiParser<QList<ExchangeSessionSlot>>>> slotRequests;
    // The tasks sit in a std::vector because a QCoro task can be moved but not copied, which QList
    // would need.
    slotRequests.reserve(std::size_t(ids.size()));
    for (qint64 id : ids)
        slotRequests.push_back(repository->getExchangeSessionSlots(id));
    QMap<qint64, QList<ExchangeSessionSlot>> slotsById;
    // The replies are awaited in the order the requests were made, so reply i belongs to ids.at(i)
    // whichever arrives first. The ticket is checked once after the loop, so a superseded read
    // still waits for all its replies before it ends.
    for (std::size_t i = 0; i < slotRequests.size(); ++i) {
        QCoro::Task<ApiParser<QList<ExchangeSessionSlot>>>& slotRequest = slotRequests[i];
        const ApiParser<QList<ExchangeSessionSlot>> slots = co_await std::move(slotRequest);
        slotsById.insert(ids.at(qsizetype(i)), exchangeSucceeded(slots) ? *slots.data : QList<ExchangeSessionSlot>());
    }
    if (!emit.isActive() || !ticket.isCurrent())
        co_return;
    // A newer read of the exchange list may have begun while the slots were loading. The timings
    // are still shown then, but the older records must not overwrite the newer list.
    const bool listCurrent = listTicket.isCurrent();
    exchangeApply(emit, [&](ExchangeState& s) {
        s.status = LoadStatus::loaded;
        if (listCurrent)
            s.exchangeRecords = records;
        s.marketTimings = rows;
        s.marketTimingSessionSlotsByExchangeId = slotsById;
        s.marketTimingsLoading = false;
        s.errorMessage.reset();
    });
}

// Reads one exchange's slots for the state's sessionSlots. The exchange id is set together with
// the loading flag, before the reply, so until then sessionSlots may still hold an earlier read;
// onDeleteSlot looks at the flag for this reason.
QCoro::Task<> ExchangeSettingsBloc::fetchSessionSlots(qint64 exchangeId, Emit emit) {
    exchangeApply(emit, [exchangeId](ExchangeState& s) {
        s.sessionSlotsLoading = true;
        s.sessionSlotsExchangeId = exchangeId;
        s.errorMessage.reset();
    });
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto request = repository->getExchangeSessionSlots(exchangeId);
    const ApiParser<QList<ExchangeSessionSlot>> reply = co_await request;
    if (!emit.isActive())
        co_return;
    if (exchangeSucceeded(reply)) {
        exchangeApply(emit, [&](ExchangeState& s) {
            s.sessionSlots = *reply.data;
            s.sessionSlotsLoading = false;
            s.sessionSlotsExchangeId = exchangeId;
            s.errorMessage.reset();
        });
    } else {
        const QString error = exchangeErrorText(reply, QStringLiteral("Failed to load session slots."));
        exchangeApply(emit, [&](ExchangeState& s) {
            s.sessionSlotsLoading = false;
            s.sessionSlotsExchangeId = exchangeId;
            exchangeFailedWith(s, error);
        });
    }
}

// Takes the outcome as an optional error: a value means the write failed, so the message is shown
// and nothing is read again, while none means it succeeded. The busy mark and the message change
// in one step in both cases.
QCoro::Task<> ExchangeSettingsBloc::settleSlotWrite(qint64 exchangeId, std::optional<QString> error, QString success,
                                                    std::function<void(ExchangeSettingsState&)> settle, Emit emit) {
    if (error) {
        exchangeApply(emit, [&](ExchangeState& s) {
            settle(s);
            exchangeFailedWith(s, *error);
        });
        co_return;
    }
    exchangeApply(emit, [&](ExchangeState& s) {
        settle(s);
        exchangeSucceededWith(s, success);
    });
    // The success message is set before these reads, and when they succeed they clear only
    // errorMessage, so it stays visible. They run one after the other, and the emitter is checked
    // between them because the page may close during the first.
    co_await fetchSessionSlots(exchangeId, emit);
    // The market timings read again: their slots, and each exchange's status, which the slots
    // decide (a slot cut short can close the exchange now).
    if (emit.isActive())
        co_await fetchMarketTimings(emit.state().marketTimingExchangeId, emit);
}

namespace {

// A slot's create or update is marked busy by `mark`; false, with the reason shown, when its input
// may not be sent.
template <class Mark>
bool beginSlotWrite(const ExchangeEmit& emit, const ExchangeSessionSlotInput& input, Mark mark) {
    // Refused input leaves the busy mark and the state's slots untouched, so the caller can return
    // without settling anything. Only accepted input reaches `mark`, and from there
    // settleSlotWrite must clear it.
    if (const std::optional<QString> invalid = input.validate()) {
        exchangeValidationError(emit, *invalid);
        return false;
    }
    exchangeApply(emit, [&mark](ExchangeState& s) {
        mark(s);
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    return true;
}

// Turns a reply into the form settleSlotWrite branches on: none for success, otherwise the text to
// show, with `fallback` handed on for the wording.
template <class T>
std::optional<QString> exchangeFailure(const ApiParser<T>& reply, const QString& fallback) {
    if (exchangeSucceeded(reply))
        return std::nullopt;
    return exchangeErrorText(reply, fallback);
}

} // namespace

// The success text is built even when the write failed; settleSlotWrite uses it only when there is
// no error. The busy mark is a plain flag, as a slot being created has no id yet to mark.
QCoro::Task<> ExchangeSettingsBloc::onCreateSlot(CreateExchangeSessionSlotEvent event, Emit emit) {
    if (!beginSlotWrite(emit, event.input, [](ExchangeState& s) { s.sessionSlotCreating = true; }))
        co_return;
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto create = repository->createExchangeSessionSlot(event.exchangeId, event.input);
    const ApiParser<ExchangeSessionSlot> created = co_await create;
    if (!emit.isActive())
        co_return;
    const std::optional<QString> error = exchangeFailure(created, QStringLiteral("Failed to create session slot."));
    auto settle = settleSlotWrite(
        event.exchangeId, error,
        ActingForm::toldOfAnswer(emit.form(), QStringLiteral("Session slot created."),
                                 QStringLiteral("created this session slot")),
        [](ExchangeState& s) { s.sessionSlotCreating = false; }, emit);
    co_await settle;
}

// Follows the same path as a create, but the mark holds the slot's id, so the page can tell which
// slot is being saved.
QCoro::Task<> ExchangeSettingsBloc::onUpdateSlot(UpdateExchangeSessionSlotEvent event, Emit emit) {
    const qint64 slotId = event.slotId;
    if (!beginSlotWrite(emit, event.input, [slotId](ExchangeState& s) { s.sessionSlotUpdatingId = slotId; }))
        co_return;
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto update = repository->updateExchangeSessionSlot(event.input, event.slotId);
    const ApiParser<ExchangeSessionSlot> updated = co_await update;
    if (!emit.isActive())
        co_return;
    const std::optional<QString> error = exchangeFailure(updated, QStringLiteral("Failed to update session slot."));
    auto settle = settleSlotWrite(
        event.exchangeId, error,
        ActingForm::toldOfAnswer(emit.form(), QStringLiteral("Session slot updated."),
                                 QStringLiteral("updated this session slot")),
        [](ExchangeState& s) { s.sessionSlotUpdatingId.reset(); }, emit);
    co_await settle;
}

// Refuses to delete an exchange's last slot before anything is sent, judged by the slots the state
// holds. When the state holds none for this exchange, the check is skipped and the request goes
// out.
QCoro::Task<> ExchangeSettingsBloc::onDeleteSlot(DeleteExchangeSessionSlotEvent event, Emit emit) {
    const ExchangeState now = emit.state();
    // The slots the person sees decide: the exchange's own read once it is back, the market
    // timings' copy while it is read again.
    QList<ExchangeSessionSlot> known;
    bool knows = false;
    if (now.sessionSlotsExchangeId == event.exchangeId && !now.sessionSlotsLoading) {
        known = now.sessionSlots;
        knows = true;
    } else if (now.marketTimingSessionSlotsByExchangeId.contains(event.exchangeId)) {
        known = now.marketTimingSessionSlotsByExchangeId.value(event.exchangeId);
        knows = true;
    } else if (now.sessionSlotsExchangeId == event.exchangeId) {
        // Last choice: the exchange's read is still running and the market timings hold no entry
        // for it, so the slots from before the read decide.
        known = now.sessionSlots;
        knows = true;
    }
    // With two known slots the delete is sent; with one it is refused, and a known but empty list
    // is refused as well. `knows` keeps that empty list apart from having no list at all.
    if (knows && known.size() <= 1) {
        exchangeValidationError(
            emit, QStringLiteral("At least one timing slot is required. You cannot delete the last slot."));
        co_return;
    }
    exchangeApply(emit, [&event](ExchangeState& s) {
        s.sessionSlotDeletingId = event.slotId;
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto remove = repository->deleteExchangeSessionSlot(event.slotId);
    const ApiParser<QString> removed = co_await remove;
    if (!emit.isActive())
        co_return;
    const std::optional<QString> error = exchangeFailure(removed, QStringLiteral("Failed to delete session slot."));
    // The reply's data is read only when there is no error, since a failed reply may carry none.
    // The server's own wording comes first and the fixed text stands in when it is blank.
    const QString text =
        error ? QString()
              : ActingForm::toldOfAnswer(emit.form(),
                                         exchangeTrimmedOr(*removed.data, QStringLiteral("Session slot deleted.")),
                                         QStringLiteral("deleted this session slot"));
    auto settle = settleSlotWrite(
        event.exchangeId, error, text, [](ExchangeState& s) { s.sessionSlotDeletingId.reset(); }, emit);
    co_await settle;
}

// Reads the holidays of one exchange, or of every exchange holidayExchanges picks from the state
// when no id is given, and remembers that choice in holidayExchangeId so that a later write can
// repeat the read. It clears both messages as it starts.
QCoro::Task<> ExchangeSettingsBloc::fetchHolidays(std::optional<qint64> exchangeId, Emit emit) {
    const RequestTicket ticket = m_holidayReads.begin();
    exchangeApply(emit, [&exchangeId](ExchangeState& s) {
        s.holidaysLoading = true;
        s.holidayExchangeId = exchangeId;
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    QList<ExchangeSettingApiRecord> asked;
    for (const ExchangeSettingApiRecord& record : holidayExchanges(emit.state().exchangeRecords))
        if (!exchangeId || record.id == *exchangeId)
            asked.append(record);
    // With no exchange to ask, the list is emptied at once. The ticket was taken before this
    // point, so an older read still under way cannot fill the list again afterwards.
    if (asked.isEmpty()) {
        exchangeApply(emit, [](ExchangeState& s) {
            s.holidays.clear();
            s.holidaysLoading = false;
        });
        co_return;
    }
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    // In groups of at most four, each group awaited whole before the next starts.
    auto requests = mapConcurrent(asked, [repository](const ExchangeSettingApiRecord& record) {
        return repository->getExchangeHolidays(record.id, record.name);
    });
    const QList<ApiParser<QList<ExchangeHoliday>>> replies = co_await requests;
    if (!emit.isActive() || !ticket.isCurrent())
        co_return;
    QList<ExchangeHoliday> gathered;
    std::optional<QString> firstError;
    for (const ApiParser<QList<ExchangeHoliday>>& reply : replies) {
        if (exchangeSucceeded(reply))
            gathered.append(*reply.data);
        else if (!firstError)
            firstError = exchangeErrorText(reply, QStringLiteral("Failed to load holidays"));
    }
    // An error is shown only when a single exchange was asked. With several, a failed exchange
    // just adds no holidays and the others' rows are shown.
    if (gathered.isEmpty() && firstError && asked.size() == 1) {
        exchangeApply(emit, [&firstError](ExchangeState& s) {
            s.holidays.clear();
            s.holidaysLoading = false;
            exchangeFailedWith(s, *firstError);
        });
        co_return;
    }
    // Newest date first, then exchange name and holiday name from A to Z. For example, 2 May comes
    // before 1 May, and on the same day exchange A comes before B; full ties keep the order in
    // which they were gathered.
    std::stable_sort(gathered.begin(), gathered.end(), [](const ExchangeHoliday& a, const ExchangeHoliday& b) {
        if (a.holidayDate != b.holidayDate)
            return a.holidayDate > b.holidayDate;
        if (a.exchangeName != b.exchangeName)
            return a.exchangeName < b.exchangeName;
        return a.name < b.name;
    });
    exchangeApply(emit, [&gathered](ExchangeState& s) {
        s.holidays = gathered;
        s.holidaysLoading = false;
        s.errorMessage.reset();
    });
}

namespace {

// The checks a holiday's create and update share, in order; none when the input may be sent.
std::optional<QString> holidayInputError(const QString& name, const QDateTime& start, const QDateTime& end) {
    if (name.isEmpty())
        return QStringLiteral("Enter a holiday name.");
    if (!start.isValid() || !end.isValid())
        return QStringLiteral("Enter a valid holiday start and end date and time.");
    if (end < start)
        return QStringLiteral("Holiday end date and time cannot be before start date and time.");
    return std::nullopt;
}

// Marks a holiday's create or update as submitting; false, with the reason shown, when its input
// may not be sent.
bool beginHolidayWrite(const ExchangeEmit& emit, const QString& name, const QDateTime& start, const QDateTime& end) {
    if (const std::optional<QString> invalid = holidayInputError(name, start, end)) {
        exchangeValidationError(emit, *invalid);
        return false;
    }
    exchangeApply(emit, [](ExchangeState& s) {
        s.holidaySubmitting = true;
        s.holidayByEarlierPress = false;
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    return true;
}

// The exchange of each exchange id, by the exchanges listed.
std::function<QString(qint64)> exchangeNamed(const QList<ExchangeSettingApiRecord>& records) {
    QHash<qint64, QString> names;
    for (const ExchangeSettingApiRecord& record : records)
        names.insert(record.id, record.name);
    return [names](qint64 id) { return names.value(id); };
}

// The exchange of each holiday id, by the holidays listed.
std::function<QString(qint64)> exchangeOfHoliday(const QList<ExchangeHoliday>& holidays) {
    QHash<qint64, QString> names;
    for (const ExchangeHoliday& holiday : holidays)
        names.insert(holiday.id, holiday.exchangeName);
    return [names](qint64 id) { return names.value(id); };
}

// What every write of a holiday create or update batch sends.
QString holidayBatchOf(const QString& kind, const QString& name, const QDateTime& start, const QDateTime& end) {
    return QStringList{kind, name, start.toUTC().toString(Qt::ISODateWithMs), end.toUTC().toString(Qt::ISODateWithMs)}
        .join(QChar(0x1f));
}

// `text`, then what an earlier press did for some of the exchanges, as a sentence of its own.
QString toldWithEarlier(QString text, const QString& earlier) {
    text = text.trimmed();
    if (!text.isEmpty() && !text.endsWith(u'.') && !text.endsWith(u'!'))
        text += u'.';
    return text.isEmpty() ? earlier : text + u' ' + earlier;
}

void settleHolidaySubmit(ExchangeState& s) {
    s.holidaySubmitting = false;
}

void settleHolidayDelete(ExchangeState& s) {
    s.holidayDeletingId.reset();
}

} // namespace

// Expects at least one id, which the callers make sure of, and a busy mark already set. For ids
// 11, 12, 13 where 12 ends with an unknown outcome, `done` is 1 of 3 and 11 is remembered; pressed
// again from the same form, 11 is counted without being sent, and 12 and 13 go out.
QCoro::Task<> ExchangeSettingsBloc::runHolidayBatch(QList<qint64> ids,
                                                    std::function<QCoro::Task<ApiParser<QString>>(qint64)> send,
                                                    HolidayBatchTexts texts, std::function<QString(qint64)> exchangeOf,
                                                    QString batch, std::function<void(ExchangeSettingsState&)> settle,
                                                    Emit emit) {
    qsizetype done = 0;
    QString lastText;
    std::optional<QString> failure;
    // The exchanges whose write was done by an earlier press: saved again after an outcome not
    // known, the server gives that press's answer for them, or the press before wrote them.
    QStringList byEarlierPress;
    const ActingForm::Weak form = emit.form();
    // Two weak pointers share an owner when neither orders before the other. Empty ones also
    // compare as equal that way, so both are first checked for being expired; otherwise two
    // presses without a live form would pass for the same one.
    const bool sameForm = m_holidayBatchDone && !form.expired() && !m_holidayBatchDone->form.expired() &&
                          !form.owner_before(m_holidayBatchDone->form) &&
                          !m_holidayBatchDone->form.owner_before(form) && m_holidayBatchDone->batch == batch;
    QSet<qint64> written = sameForm ? m_holidayBatchDone->ids : QSet<qint64>();
    // The record serves one press only: whichever batch comes next drops it, matching or not. It
    // is written anew below if this run again ends in an unknown outcome.
    m_holidayBatchDone.reset();
    const auto byEarlier = [&](qint64 id) {
        const QString exchange = exchangeOf(id).trimmed();
        byEarlierPress.append(exchange.isEmpty() ? QString::number(id) : exchange);
    };
    // Ids already written count towards `done` but are not sent, so the totals in the messages
    // cover the whole batch and not just this press.
    for (qint64 id : ids) {
        if (written.contains(id)) {
            byEarlier(id);
            ++done;
            continue;
        }
        auto request = ActingForm::sendFrom(form, [&] { return send(id); });
        const ApiParser<QString> reply = co_await request;
        if (!emit.isActive())
            co_return;
        if (!exchangeSucceeded(reply)) {
            // The first failure ends the run, so the ids after it are never sent and `done` is
            // exactly the number written before it.
            failure = exchangeErrorText(reply, texts.failed);
            break;
        }
        if (ActingForm::answeredEarlierPress(form))
            byEarlier(id);
        lastText = *reply.data;
        written.insert(id);
        ++done;
    }
    // Only an unknown outcome with something already written is worth remembering. `written` also
    // holds the ids carried over from the press before, so the record grows over repeated presses.
    if (failure && *failure == lost_answer::kOutcomeUnknown && !written.isEmpty())
        m_holidayBatchDone = HolidayBatchDone{form, batch, written};
    const bool allEarlier = !failure && byEarlierPress.size() == ids.size();
    const QString someEarlier =
        byEarlierPress.isEmpty()
            ? QString()
            : ActingForm::toldOfAnswer(
                  true, QString(),
                  QString::fromLatin1(texts.earlierSome).arg(byEarlierPress.join(QStringLiteral(", "))));
    if (failure) {
        // If the first write fails, its own message is shown as it is, without a count of 0.
        // Otherwise the partial text gives the count and the reason, such as 1 of 3.
        QString error = done == 0 ? *failure : exchangePartialText(texts.partial, done, ids.size(), *failure);
        if (!someEarlier.isEmpty())
            error = toldWithEarlier(error, someEarlier);
        exchangeApply(emit, [&](ExchangeState& s) {
            settle(s);
            exchangeFailedWith(s, error);
            s.holidayByEarlierPress = !byEarlierPress.isEmpty();
        });
        // After a partial run the read below still takes place, since some holidays did change.
        if (done == 0)
            co_return; // nothing changed on the server
    } else {
        // A single write can show the server's own words, but with several the last reply speaks
        // for only one of them, so the fixed text for all is used.
        QString text = ids.size() == 1 ? exchangeTrimmedOr(lastText, texts.one) : texts.all;
        if (allEarlier)
            text = ActingForm::toldOfAnswer(true, text, ids.size() == 1 ? texts.earlierOne : texts.earlierAll);
        else if (!someEarlier.isEmpty())
            text = toldWithEarlier(text, someEarlier);
        exchangeApply(emit, [&](ExchangeState& s) {
            settle(s);
            s.successMessage = text;
            s.holidayByEarlierPress = !byEarlierPress.isEmpty();
        });
    }
    co_await fetchHolidays(emit.state().holidayExchangeId, emit);
}

// The ids here are exchanges, and the holiday is created once for each. That is why names come
// from the exchange records, while update and delete look them up by holiday id.
QCoro::Task<> ExchangeSettingsBloc::onCreateHoliday(CreateExchangeHolidayEvent event, Emit emit) {
    const QList<qint64> ids = exchangePositiveIds(event.exchangeIds);
    const QString name = event.name.trimmed();
    if (ids.isEmpty()) {
        exchangeValidationError(emit, QStringLiteral("No exchanges available to apply this holiday."));
        co_return;
    }
    if (!beginHolidayWrite(emit, name, event.start, event.end))
        co_return;
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    // Captured by value, because the function is called again after each await, and every write of
    // the batch must send the same name and times.
    auto send = [repository, name, start = event.start, end = event.end](qint64 id) {
        return repository->createExchangeHoliday(id, name, start, end);
    };
    const HolidayBatchTexts texts{QStringLiteral("Failed to create holiday."),
                                  "Holiday created for %1 of %2 exchanges: %3",
                                  QStringLiteral("Holiday created successfully"),
                                  QStringLiteral("Holiday created for all exchanges"),
                                  QStringLiteral("created this holiday"),
                                  QStringLiteral("created this holiday for all exchanges"),
                                  "created it for %1"};
    auto batch = runHolidayBatch(ids, send, texts, exchangeNamed(emit.state().exchangeRecords),
                                 holidayBatchOf(QStringLiteral("create"), name, event.start, event.end),
                                 settleHolidaySubmit, emit);
    co_await batch;
}

// The ids are holidays: the same holiday may stand as one row per exchange, and all of them get
// the same name and times. No ids means a silent return, before the form is marked as submitting.
QCoro::Task<> ExchangeSettingsBloc::onUpdateHoliday(UpdateExchangeHolidayEvent event, Emit emit) {
    const QList<qint64> ids = exchangePositiveIds(event.holidayIds);
    if (ids.isEmpty())
        co_return;
    const QString name = event.name.trimmed();
    if (!beginHolidayWrite(emit, name, event.start, event.end))
        co_return;
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto send = [repository, name, start = event.start, end = event.end](qint64 id) {
        return repository->updateExchangeHoliday(id, name, start, end);
    };
    const HolidayBatchTexts texts{QStringLiteral("Failed to update holiday."),
                                  "Updated %1 of %2 holidays: %3",
                                  QStringLiteral("Holiday updated."),
                                  QStringLiteral("Holidays updated."),
                                  QStringLiteral("updated this holiday"),
                                  QStringLiteral("updated these holidays"),
                                  "updated it for %1"};
    // The names are taken from the holidays listed now, before the batch ends by reading that list
    // again.
    auto batch = runHolidayBatch(ids, send, texts, exchangeOfHoliday(emit.state().holidays),
                                 holidayBatchOf(QStringLiteral("update"), name, event.start, event.end),
                                 settleHolidaySubmit, emit);
    co_await batch;
}

QCoro::Task<> ExchangeSettingsBloc::onDeleteHoliday(DeleteExchangeHolidayEvent event, Emit emit) {
    const QList<qint64> ids = exchangePositiveIds(event.holidayIds);
    if (ids.isEmpty())
        co_return;
    // The first id stands for the whole batch in the busy mark, which settleHolidayDelete clears
    // once the run ends. There is no name or time to check here, so beginHolidayWrite is not used.
    exchangeApply(emit, [&ids](ExchangeState& s) {
        s.holidayDeletingId = ids.first();
        s.holidayByEarlierPress = false;
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto send = [repository](qint64 id) { return repository->deleteExchangeHoliday(id); };
    const HolidayBatchTexts texts{QStringLiteral("Failed to delete holiday."),
                                  "Deleted %1 of %2 holidays: %3",
                                  QStringLiteral("Holiday deleted successfully"),
                                  QStringLiteral("Holidays deleted successfully"),
                                  QStringLiteral("deleted this holiday"),
                                  QStringLiteral("deleted these holidays"),
                                  "deleted it for %1"};
    // A delete sends nothing but the id, so the plain kind is enough to recognise the batch when
    // it is pressed again.
    auto batch = runHolidayBatch(ids, send, texts, exchangeOfHoliday(emit.state().holidays), QStringLiteral("delete"),
                                 settleHolidayDelete, emit);
    co_await batch;
}

} // namespace brakenvale::exchange_settings

/*
 * Runs the bill page's state: choose a period, type and user, generate the bill as HTML, then
 * export it as a file. The selection handlers change state at once, while loading, generating and
 * exporting are coroutines that wait for a use case and then update the state. m_generation links
 * the two groups: dropBill and each new generation raise it, and onGenerate ignores a reply whose
 * number is no longer current. A successful generation sets lastProfileId, which onExport
 * requires.
 */
#include "features/settlement_reports/presentation/bill_generate_bloc.h"

#include "core/state/read_into_state.h"

#include <algorithm>

namespace brakenvale {

QString BillGenerateState::apiBillType() const {
    return selectedBillType.toLower() == u"regular" ? QStringLiteral("regular") : QStringLiteral("advance");
}

// None also when the selected id isn't in the list, which can happen while the periods haven't
// loaded. That is why onExport hands the id to the file name separately.
std::optional<SettlementPeriod> BillGenerateState::selectedPeriod() const {
    for (const SettlementPeriod& p : periods)
        if (selectedPeriodId && p.settlementPeriodId == *selectedPeriodId)
            return p;
    return std::nullopt;
}

BillGenerateBloc::BillGenerateBloc(std::shared_ptr<SettlementBillUseCase> download,
                                   std::shared_ptr<SettlementPeriodsUseCase> getPeriods, SaveFile save, QObject* parent)
    : Bloc(BillGenerateState{}, parent), m_download(std::move(download)), m_getPeriods(std::move(getPeriods)),
      m_save(std::move(save)) {
    on<LoadBillSettlementPeriodsEvent>(
        [this](LoadBillSettlementPeriodsEvent, Emit emit) { return onLoadPeriods(std::move(emit)); });
    on<SelectBillSettlementPeriodEvent>([this](SelectBillSettlementPeriodEvent event, Emit emit) {
        emit.update([&](BillGenerateState s) {
            s.selectedPeriodId = event.periodId;
            dropBill(s);
            return s;
        });
    });
    on<SelectBillTypeEvent>([this](SelectBillTypeEvent event, Emit emit) {
        emit.update([&](BillGenerateState s) {
            // An event without a type falls back to the default label, so the field always has one
            // to send.
            s.selectedBillType = event.billType.value_or(QStringLiteral("Regular"));
            dropBill(s);
            return s;
        });
    });
    on<SelectBillUserTypeEvent>([this](SelectBillUserTypeEvent event, Emit emit) {
        emit.update([&](BillGenerateState s) {
            s.selectedUserType = event.userType;
            s.chosenUserName.reset();
            s.chosenProfileId.reset();
            dropBill(s);
            return s;
        });
    });
    on<SelectBillUserEvent>([this](SelectBillUserEvent event, Emit emit) {
        emit.update([&](BillGenerateState s) {
            const QString name = event.userName.value_or(QString()).trimmed();
            s.chosenUserName = name.isEmpty() ? std::nullopt : std::optional<QString>(name);
            // An id is kept only together with a name: a blank name with id 42 clears both.
            s.chosenProfileId = s.chosenUserName ? event.profileId : std::nullopt;
            dropBill(s);
            s.generateError.reset();
            return s;
        });
    });
    on<GenerateBillEvent>(
        [this](GenerateBillEvent event, Emit emit) { return onGenerate(std::move(event), std::move(emit)); });
    on<ExportBillFileEvent>(
        [this](ExportBillFileEvent event, Emit emit) { return onExport(std::move(event), std::move(emit)); });
    // The selections stay as they are. Only the bill, a generation under way and the error go.
    on<ClearGeneratedBillEvent>([this](ClearGeneratedBillEvent, Emit emit) {
        emit.update([&](BillGenerateState s) {
            dropBill(s);
            s.generateError.reset();
            return s;
        });
    });
    on<ResetBillGenerateEvent>([this](ResetBillGenerateEvent, Emit emit) {
        emit.update([&](BillGenerateState s) {
            // The loaded periods are kept, so Reset needs no new request and returns to the first
            // of them. A running export isn't stopped, and its flag stays set until it ends.
            s.selectedPeriodId = firstPeriodId(s.periods);
            s.selectedBillType = QStringLiteral("Regular");
            s.selectedUserType.reset();
            s.chosenUserName.reset();
            s.chosenProfileId.reset();
            dropBill(s);
            s.generateError.reset();
            s.successMessage.reset();
            return s;
        });
    });
}

void BillGenerateBloc::dropBill(BillGenerateState& s) {
    // This makes the number held by a waiting onGenerate stale, so its reply can't bring the
    // dropped bill back.
    ++m_generation;
    s.htmlContent.reset();
    s.lastProfileId.reset();
    // The abandoned generation returns without touching the state, so the flag has to be cleared
    // here or the page would stay busy.
    s.isGenerating = false;
}

QCoro::Task<> BillGenerateBloc::onLoadPeriods(Emit emit) {
    // The list is fetched once. As long as it is empty and no load is running, a later event asks
    // again.
    if (!state().periods.isEmpty() || state().isLoadingPeriods)
        co_return;
    auto reading = readIntoState(
        emit,
        StateReadFields<BillGenerateState>{&BillGenerateState::isLoadingPeriods, &BillGenerateState::periodsError},
        std::nullopt, [this] { return (*m_getPeriods)(NoParams{}); },
        [](BillGenerateState& s, const QList<SettlementPeriod>& periods) {
            QList<SettlementPeriod> kept;
            for (const SettlementPeriod& p : periods)
                if (p.isOpen() || p.isClosed())
                    kept.append(p);
            // Sorting must come before firstPeriodId, so that the default is the top entry of the
            // list as shown.
            s.periods = SettlementReportBloc::sortedPeriods(std::move(kept));
            // A period chosen before the list came (the one the page was left on) holds while
            // the server still has it.
            if (!periodWithId(s.periods, s.selectedPeriodId))
                s.selectedPeriodId = firstPeriodId(s.periods);
        });
    co_await reading;
}

QCoro::Task<> BillGenerateBloc::onGenerate(GenerateBillEvent event, Emit emit) {
    const BillGenerateState current = state();
    // A refused request only sets the error. It comes before the number is raised, so a bill on
    // screen or a generation under way carries on.
    if (!current.selectedPeriodId) {
        emit.update([](BillGenerateState s) {
            s.generateError = QStringLiteral("Please select a settlement period.");
            return s;
        });
        co_return;
    }
    if (event.profileId <= 0) {
        emit.update([](BillGenerateState s) {
            s.generateError = QStringLiteral("Please select a valid username.");
            return s;
        });
        co_return;
    }
    // If this takes number 5 and the user then changes the period, dropBill makes it 6 and the
    // reply for 5 is ignored. A second generate does the same, so the latest request wins.
    const int generation = ++m_generation;
    emit.update([](BillGenerateState s) {
        s.isGenerating = true;
        s.generateError.reset();
        s.htmlContent.reset();
        return s;
    });
    auto pending = (*m_download)(DownloadSettlementBillParams{*current.selectedPeriodId, event.profileId,
                                                              QStringLiteral("html"), current.apiBillType()});
    const Result<QByteArray> bytes = co_await pending;
    // State may have changed during the wait. isGenerating is left alone because whoever raised
    // the number has already set it: dropBill to false, a newer generation to true.
    if (!emit.isActive() || generation != m_generation)
        co_return;
    if (!bytes) {
        const QString message = bytes.failure().message();
        emit.update([&](BillGenerateState s) {
            s.isGenerating = false;
            s.generateError = message;
            return s;
        });
        co_return;
    }
    // Malformed sequences become replacement characters: the bill is shown, not judged.
    const QString html = QString::fromUtf8(bytes.value()).trimmed();
    emit.update([&](BillGenerateState s) {
        s.isGenerating = false;
        // The text was trimmed above, so a reply of nothing but white space is an error too and
        // never counts as a bill.
        if (html.isEmpty()) {
            s.generateError = QStringLiteral("Bill generation returned empty HTML.");
            return s;
        }
        s.htmlContent = html;
        // Set only along with a non-empty bill, so the export target is a profile whose bill was
        // really shown.
        s.lastProfileId = event.profileId;
        s.generateError.reset();
        return s;
    });
}

QCoro::Task<> BillGenerateBloc::onExport(ExportBillFileEvent event, Emit emit) {
    // This copy holds the selection as it was at the press. The request and the file name both use
    // it, so they agree even if the user picks something else during the waits.
    const BillGenerateState current = state();
    if (current.isExporting)
        co_return; // a second press while the first export runs does nothing
    const QString extension = settlementBillExtension(event.format);
    if (!current.selectedPeriodId) {
        emit.update([](BillGenerateState s) {
            s.generateError = QStringLiteral("Please select a settlement period.");
            return s;
        });
        co_return;
    }
    // The chosen user isn't enough: selecting one clears lastProfileId through dropBill, so a bill
    // must be generated again before export.
    if (!current.lastProfileId || *current.lastProfileId <= 0) {
        emit.update([](BillGenerateState s) {
            s.generateError = QStringLiteral("Please select a username, then generate the bill.");
            return s;
        });
        co_return;
    }
    emit.update([&](BillGenerateState s) {
        s.generateError.reset();
        s.successMessage.reset();
        // Set before the first wait, so a second press meets the check at the top. From here on,
        // each path with a live emitter must clear it again, or exporting would stay blocked.
        s.isExporting = true;
        s.selectedExportFormat = extension;
        return s;
    });
    auto pending = (*m_download)(DownloadSettlementBillParams{*current.selectedPeriodId, *current.lastProfileId,
                                                              extension, current.apiBillType()});
    const Result<QByteArray> bytes = co_await pending;
    // The generation number isn't compared here, so changing the selection doesn't cancel an
    // export already started.
    if (!emit.isActive())
        co_return;
    if (!bytes) {
        const QString message = bytes.failure().message();
        emit.update([&](BillGenerateState s) {
            s.isExporting = false;
            s.generateError = message;
            return s;
        });
        co_return;
    }
    const QString name = settlementBillFileName(current.selectedBillType, current.selectedPeriod(),
                                                *current.selectedPeriodId, extension);
    auto saving = m_save(bytes.value(), QStringLiteral("Save Settlement Bill"), name);
    const Result<bool> saved = co_await saving;
    if (!emit.isActive())
        co_return;
    emit.update([&](BillGenerateState s) {
        s.isExporting = false;
        // Failure is tested first because value() is meaningful only on success. A cancelled save
        // is a success holding false: it ends the export and adds no message.
        if (saved.isFailure())
            s.generateError = QStringLiteral("Bill downloaded but could not be saved: ") + saved.failure().message();
        else if (saved.value())
            s.successMessage =
                extension == u"xlsx" ? QStringLiteral("Spreadsheet bill saved.") : QStringLiteral("PDF bill saved.");
        return s;
    });
}

} // namespace brakenvale

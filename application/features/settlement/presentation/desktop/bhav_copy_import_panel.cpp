/*
 * Builds the two import cards, turns their clicks into events on the settlement state holder and
 * reads the outcome back from its state. A click checks its input here, clears the message line
 * and adds one event. The answer comes back through `stateChanged`: onState() compares what the
 * new state reports with what the last one reported, and speaks only when that differs. render()
 * then writes the holder's state and this panel's own fields back into the controls, so neither
 * depends on what a widget happens to show. The cards keep separate exchange choices but share one
 * trade date.
 */
#include "features/settlement/presentation/desktop/bhav_copy_import_panel.h"

#include "core/network/acting_form.h"
#include "core/themes/theme_colors.h"
#include "core/utils/date_filter_defaults.h"
#include "core/widgets/common/labelled_field.h"
#include "core/widgets/desktop/common/app_date_picker.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_file_picker.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "features/settlement/presentation/desktop/wizard_inline_message.h"
#include "features/settlement/presentation/settlement_progress_bloc.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <tuple>
#include <utility>

namespace brakenvale {

namespace {

// The events carry the day as zero-padded text: 5 March 2024 becomes "2024-03-05". An invalid date
// gives an empty string.
QString importDayText(QDate day) {
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

AppDatePicker* importDatePicker(const QString& name, QDate day, QDate last, QWidget* parent) {
    AppDatePicker::Options options;
    options.label = QStringLiteral("Trade Date");
    options.selectedDate = day;
    options.width = 130;
    options.lastDate = last;
    auto* picker = new AppDatePicker(options, parent);
    picker->setObjectName(name);
    return picker;
}

// A card's exchange choice and trade date side by side, named `<prefix>Exchange` and `<prefix>Date`.
// The choice has its caption above it, so its field shows the chosen exchange or, before one is
// chosen, the "Exchange" placeholder: never an "All" that the import would refuse.
std::pair<AppDropdown*, AppDatePicker*> importExchangeDateRow(const QString& prefix, QDate day, QDate last,
                                                              QWidget* parent, QVBoxLayout* card) {
    // The row has no parent until `card->addLayout` takes it over at the end, and the card's
    // column then owns it.
    auto* row = new QHBoxLayout;
    auto* choice = new AppDropdown({.hint = QStringLiteral("Exchange"), .height = 35, .stackedLabel = false}, parent);
    choice->setObjectName(prefix + QStringLiteral("Exchange"));
    // The choice takes the spare width while the date keeps its own. Both are held to the bottom,
    // so the fields stay level even if the captions above them differ in height.
    row->addWidget(makeLabelledField(QStringLiteral("Exchange"), choice, parent), 1, Qt::AlignBottom);
    AppDatePicker* date = importDatePicker(prefix + QStringLiteral("Date"), day, last, parent);
    row->addWidget(date, 0, Qt::AlignBottom);
    card->addLayout(row);
    return {choice, date};
}

// A card: title, subtitle, then the controls the caller adds to the returned column.
QVBoxLayout* importCard(const QString& name, const QString& title, const QString& subtitle, QWidget* parent,
                        QHBoxLayout* row) {
    // The frame belongs to `parent` and the column to the frame, so the caller has nothing to
    // delete.
    auto* card = new QFrame(parent);
    card->setObjectName(name);
    card->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    auto* heading = new QLabel(title, card);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() + 1);
    heading->setFont(bold);
    column->addWidget(heading);
    // Wrapped, so that the two cards share a narrow row instead of running past its edge.
    auto* note = new QLabel(subtitle, card);
    note->setWordWrap(true);
    column->addWidget(note);
    // Equal stretch gives the cards equal shares of the row. The top alignment keeps the shorter
    // card at its own height instead of pulling it down to the taller one's.
    row->addWidget(card, 1, Qt::AlignTop);
    return column;
}

} // namespace

// All the controls have to exist before the first render(), which writes to each choice, date and
// button without a null check. That is why the signals are connected and render() is called only
// at the end.
BhavCopyImportPanel::BhavCopyImportPanel(std::shared_ptr<SettlementProgressBloc> bloc, FilePickerDialog& picker,
                                         Settings settings, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)), m_settings(std::move(settings)) {
    setObjectName(QStringLiteral("bhavCopyImportPanel"));
    // The chosen day and the last day fall back to today separately. With neither set, today is
    // chosen and is also the last day on offer.
    m_tradeDate = m_settings.initialTradeDate.value_or(todayDateOnly().date());
    const QDate lastDay = m_settings.lastTradeDate.value_or(todayDateOnly().date());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(16);
    column->addLayout(cards);
    // The message goes under the cards: shown or gone, it moves no control a person aims at.
    m_message = new WizardInlineMessage(this);

    QVBoxLayout* manual =
        importCard(QStringLiteral("bhavCopyManualCard"), QStringLiteral("Import Manually"),
                   QStringLiteral("Upload a bhavcopy CSV/Excel file for the selected exchange."), this, cards);
    std::tie(m_manualChoice, m_manualDate) =
        importExchangeDateRow(QStringLiteral("bhavCopyManual"), m_tradeDate, lastDay, this, manual);
    AppFilePicker::Options fileOptions;
    fileOptions.extensions = {QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("xls")};
    fileOptions.placeholder = QStringLiteral("CHOOSE BHAV COPY FILE");
    // importManual() takes a file by its path or by its bytes, so the bytes are asked for as well:
    // a file that comes without a path can still be sent.
    fileOptions.readBytes = true;
    fileOptions.lockWindow = false;
    m_file = new AppFilePicker(picker, fileOptions, this);
    m_file->setObjectName(QStringLiteral("bhavCopyFile"));
    manual->addWidget(m_file);
    m_import = new CustomActionButton(
        {.text = QStringLiteral("Import"), .height = 38, .loadingText = QStringLiteral("Importing...")}, this);
    m_import->setObjectName(QStringLiteral("bhavCopyImport"));
    manual->addWidget(m_import);
    auto* sample = new QPushButton(QStringLiteral("Download Sample Format (CSV)"), this);
    sample->setObjectName(QStringLiteral("bhavCopySample"));
    sample->setFlat(true);
    sample->setCursor(Qt::PointingHandCursor);
    m_sample = sample;
    manual->addWidget(sample, 0, Qt::AlignLeft);

    QVBoxLayout* automatic =
        importCard(QStringLiteral("bhavCopyAutomaticCard"), QStringLiteral("Import Automatic"),
                   QStringLiteral("Pull the latest bhavcopy prices directly from the market feed."), this, cards);
    std::tie(m_automaticChoice, m_automaticDate) =
        importExchangeDateRow(QStringLiteral("bhavCopyAutomatic"), m_tradeDate, lastDay, this, automatic);
    m_importData = new CustomActionButton(
        {.text = QStringLiteral("Import Data"), .height = 38, .loadingText = QStringLiteral("Updating...")}, this);
    m_importData->setObjectName(QStringLiteral("bhavCopyImportData"));
    automatic->addWidget(m_importData);
    automatic->addStretch(1);
    column->addWidget(m_message);

    // An empty value is ignored, so the earlier choice stays. A real one is kept here for
    // resolvedManualExchange() and also told to the holder.
    connect(m_manualChoice, &AppDropdown::changed, this, [this](const QString& value) {
        if (value.isEmpty())
            return;
        m_manualExchange = value;
        m_bloc->add(ChangeExchangeEvent{value});
        // The exchange the holder already holds changes no state: the field shows it all the same.
        render();
    });
    // This choice stays inside the panel: the holder hears of it only when UpdateBhavCopyEvent
    // carries it.
    connect(m_automaticChoice, &AppDropdown::changed, this, [this](const QString& value) {
        if (value.isEmpty())
            return;
        m_automaticExchange = value;
        render();
    });
    // Both pickers feed the same setter, so a day picked on one card also moves the other.
    for (AppDatePicker* datePicker : {m_manualDate, m_automaticDate})
        connect(datePicker, &AppDatePicker::dateSelected, this, [this](QDate day) { setTradeDate(day); });
    connect(m_import, &QAbstractButton::clicked, this, [this] { importManual(); });
    connect(m_importData, &QAbstractButton::clicked, this, [this] { importAutomatic(); });
    connect(sample, &QAbstractButton::clicked, this, [this] { downloadSample(); });
    // Taken before the connection is made, so that an outcome already in the state when the panel
    // is built counts as told. Without it the next change of an unrelated field would announce an
    // old import as new.
    m_lastReport = reportOf(m_bloc->state());
    connect(m_bloc.get(), &SettlementProgressBloc::stateChanged, this, [this] { onState(); });
    render();
    // A widget under construction is not visible yet, so the test waits for the next turn of the
    // event loop. A panel still hidden then asks for nothing, and neither does one whose holder
    // already has exchanges.
    QPointer<BhavCopyImportPanel> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible() && self->m_bloc->exchanges().isEmpty())
            self->m_bloc->add(LoadSettlementExchangesEvent{});
    });
}

// Visibility depends on the ancestors too: while the panel itself is hidden this returns an empty
// string, even if the strip still holds a text.
QString BhavCopyImportPanel::inlineMessage() const {
    return m_message->isVisible() ? m_message->text() : QString();
}

// With five unmatched names A to E the text ends " Unmatched: A, B, C +2 more". Exactly three
// names are listed without a suffix, and with none the plain message is returned.
QString BhavCopyImportPanel::importSuccessText(const BhavCopyImportResult& result) {
    QString text = result.displayMessage();
    if (result.unmatched.isEmpty())
        return text;
    text += QStringLiteral(" Unmatched: ") + result.unmatched.mid(0, 3).join(QStringLiteral(", "));
    if (result.unmatched.size() > 3)
        text += QStringLiteral(" +%1 more").arg(result.unmatched.size() - 3);
    return text;
}

// A choice counts only while the holder's list contains it, so with an empty list there is none
// and importManual() refuses. `m_manualExchange` is not cleared, so the choice returns if its
// exchange is listed again.
std::optional<QString> BhavCopyImportPanel::resolvedManualExchange() const {
    if (m_manualExchange && !m_manualExchange->isEmpty() && m_bloc->exchanges().contains(*m_manualExchange))
        return m_manualExchange;
    return std::nullopt;
}

// "ALL" is there even when no exchange has been loaded, which is why render() disables the manual
// choice on an empty list but not this one.
QStringList BhavCopyImportPanel::automaticItems() const {
    return m_bloc->exchanges() << QStringLiteral("ALL");
}

// Falls back to "ALL" when the chosen exchange is no longer listed, so importAutomatic() has a
// value to send in each case and needs no check of its own.
QString BhavCopyImportPanel::selectedAutomaticExchange() const {
    return automaticItems().contains(m_automaticExchange) ? m_automaticExchange : QStringLiteral("ALL");
}

// The order decides when several fields are set: a failure comes first, then an import result
// before an update result, and a plain success message last. Results left in a state that is not
// `loaded` count as nothing, so a running request reports nothing.
BhavCopyImportPanel::Report BhavCopyImportPanel::reportOf(const SettlementProgressState& s) {
    if (s.status == LoadStatus::failure)
        return Report::failed;
    if (s.status != LoadStatus::loaded)
        return Report::nothing;
    if (s.importResult)
        return Report::imported;
    if (s.updateResult)
        return Report::updated;
    if (s.successMessage)
        return Report::sampleSaved;
    return Report::nothing;
}

void BhavCopyImportPanel::onState() {
    const SettlementProgressState& s = m_bloc->state();
    const Report report = reportOf(s);
    const Report previous = m_lastReport;
    // Replaced on each state, also by `nothing`. Two imports in a row go imported, nothing
    // (loading), imported, so the second is announced too; a further loaded state that still
    // carries the same result stays silent.
    m_lastReport = report;
    // A cancelled sample save ends in the initial state: the link is free again, nothing is said.
    if (m_downloadingSample &&
        (report == Report::sampleSaved || report == Report::failed || s.status == LoadStatus::initial))
        m_downloadingSample = false;
    // Each branch below dereferences the optional that reportOf() tested for that report, so a new
    // report kind needs its test there and its branch here.
    if (report != Report::nothing && report != previous) {
        if (report == Report::failed)
            showInline(s.errorMessage.value_or(QString()), WizardMessageTone::error);
        // Pressed again after an outcome not known, the answer is the earlier press's import or update.
        else if (report == Report::imported)
            showInline(ActingForm::toldOfAnswer(s.byEarlierPress, importSuccessText(*s.importResult),
                                                QStringLiteral("imported this bhavcopy")),
                       WizardMessageTone::success);
        else if (report == Report::updated)
            showInline(ActingForm::toldOfAnswer(s.byEarlierPress, s.updateResult->displayMessage(),
                                                QStringLiteral("updated this bhavcopy")),
                       WizardMessageTone::success);
        else
            showInline(*s.successMessage, WizardMessageTone::success);
    }
    render();
}

// Safe to repeat at any time: it sends no event and reads everything afresh from the holder and
// the panel's fields.
void BhavCopyImportPanel::render() {
    const QStringList exchanges = m_bloc->exchanges();
    // The items go in before the value, which is resolved against the same list.
    m_manualChoice->setItems(exchanges);
    m_manualChoice->setValue(resolvedManualExchange());
    m_manualChoice->setEnabled(!exchanges.isEmpty());
    m_automaticChoice->setItems(automaticItems());
    m_automaticChoice->setValue(selectedAutomaticExchange());
    m_manualDate->setSelectedDate(m_tradeDate);
    m_automaticDate->setSelectedDate(m_tradeDate);
    const SettlementProgressState& s = m_bloc->state();
    // `loadingKind` is tested here because the two lines below dereference it only when `running`
    // holds. A load of another kind, or of none, leaves both buttons free, and since the kind is a
    // single value at most one of them is busy.
    const bool running = s.status == LoadStatus::loading && s.loadingKind.has_value();
    m_import->setLoading(running && *s.loadingKind == SettlementProgressLoadingKind::manualImport);
    m_importData->setLoading(running && *s.loadingKind == SettlementProgressLoadingKind::automaticUpdate);
    // The link follows the panel's own flag and not the state's loading, so onState() has to clear
    // the flag before it calls render().
    m_sample->setText(m_downloadingSample ? QStringLiteral("Downloading sample format...")
                                          : QStringLiteral("Download Sample Format (CSV)"));
    m_sample->setEnabled(!m_downloadingSample);
}

// The callback runs last, so a listener that reads tradeDate() sees the new day. It also runs when
// the day is the same as before, and may be left unset.
void BhavCopyImportPanel::setTradeDate(QDate date) {
    m_tradeDate = date;
    m_manualDate->setSelectedDate(date);
    m_automaticDate->setSelectedDate(date);
    if (m_settings.onTradeDateChanged)
        m_settings.onTradeDateChanged(date);
}

void BhavCopyImportPanel::showInline(const QString& message, WizardMessageTone tone) {
    m_message->show(message, tone);
}

// The checks run from busy to exchange to file to content, and the first that fails leaves its
// message standing. The line is cleared only once all have passed, so a refused press never wipes
// its own warning.
void BhavCopyImportPanel::importManual() {
    if (m_import->isLoading())
        return;
    const std::optional<QString> exchange = resolvedManualExchange();
    if (!exchange || exchange->trimmed().isEmpty()) {
        showInline(QStringLiteral("Please select an exchange."), WizardMessageTone::warning);
        return;
    }
    const std::optional<PickedFile>& file = m_file->pickedFile();
    if (!file) {
        showInline(QStringLiteral("Please choose a bhavcopy file"), WizardMessageTone::warning);
        return;
    }
    // A path or some bytes is enough. An array of length zero counts as no bytes, so a file with
    // neither is refused here, while one with a path alone goes through with `fileBytes` left
    // unset.
    const bool hasBytes = file->bytes && !file->bytes->isEmpty();
    if (file->path.isEmpty() && !hasBytes) {
        showInline(QStringLiteral("Selected file is empty or unreadable"), WizardMessageTone::error);
        return;
    }
    m_message->clear();
    // The day does not change here; the call reports it through `onTradeDateChanged`, so the
    // listener knows the day this import uses even if no one touched a picker.
    setTradeDate(m_tradeDate);
    // `filePath` and `fileBytes` are filled only when present, so the receiver can tell a missing
    // source from an empty one.
    ImportFileEvent event;
    event.exchange = exchange->trimmed();
    event.tradeDate = importDayText(m_tradeDate);
    event.fileName = file->name;
    if (!file->path.isEmpty())
        event.filePath = file->path;
    if (hasBytes)
        event.fileBytes = file->bytes;
    m_bloc->add(std::move(event));
}

void BhavCopyImportPanel::importAutomatic() {
    if (m_importData->isLoading())
        return;
    m_message->clear();
    // As in the manual import, this repeats the current day to the listener before the event goes
    // out.
    setTradeDate(m_tradeDate);
    m_bloc->add(UpdateBhavCopyEvent{selectedAutomaticExchange(), importDayText(m_tradeDate)});
}

void BhavCopyImportPanel::downloadSample() {
    if (m_downloadingSample)
        return;
    // Set before the event is added, so that onState() finds the flag whenever the answer comes.
    // The render() below disables the link at once, without waiting for a state change.
    m_downloadingSample = true;
    m_message->clear();
    render();
    m_bloc->add(DownloadBhavCopySampleEvent{});
}

} // namespace brakenvale

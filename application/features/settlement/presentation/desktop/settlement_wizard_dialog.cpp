#include "features/settlement/presentation/desktop/settlement_wizard_dialog.h"

#include "core/themes/theme_colors.h"
#include "core/utils/date_filter_defaults.h"
#include "core/widgets/common/card_loader_list.h"
#include "core/widgets/desktop/common/app_checkbox.h"
#include "core/widgets/desktop/common/app_date_picker.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_time_picker.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "features/settlement/domain/next_period_start.h"
#include "features/settlement/presentation/desktop/bhav_copy_import_panel.h"
#include "features/settlement/presentation/desktop/wizard_inline_message.h"
#include "features/settlement/presentation/settlement_progress_bloc.h"
#include "features/settlement/presentation/settlement_wizard_bloc.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace brakenvale {

namespace npsrule = next_period_start;

namespace {

const QStringList& wizardStepTitles() {
    static const QStringList titles = {QStringLiteral("Stop Feeder"), QStringLiteral("Bhav Copy"),
                                       QStringLiteral("Sync Symbol"), QStringLiteral("Run Settlement"),
                                       QStringLiteral("Start Market (Optional)")};
    return titles;
}

int wizardShownStep(const SettlementWizardState& s) {
    return s.currentStep >= 0 && s.currentStep <= 3 ? s.currentStep : 4;
}

QLabel* wizardLabel(const QString& text, QWidget* parent, const QString& name = {}) {
    auto* label = new QLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

QFrame* wizardBox(QWidget* parent, const QString& name = {}) {
    auto* box = new QFrame(parent);
    box->setFrameShape(QFrame::StyledPanel);
    if (!name.isEmpty())
        box->setObjectName(name);
    return box;
}

void wizardStrip(WizardInlineMessage* strip, const std::optional<QString>& text, WizardMessageTone tone) {
    if (text && !text->trimmed().isEmpty())
        strip->show(text->trimmed(), tone);
    else
        strip->clear();
}

// A summary row: the label in a fixed column, the value (or "-") beside it.
QLabel* wizardSummaryRow(QVBoxLayout* column, const QString& label, QWidget* parent) {
    auto* row = new QHBoxLayout;
    auto* caption = wizardLabel(label, parent);
    caption->setFixedWidth(190);
    row->addWidget(caption);
    auto* value = wizardLabel(QStringLiteral("-"), parent);
    QFont bold = value->font();
    bold.setBold(true);
    value->setFont(bold);
    value->setAccessibleName(label);
    row->addWidget(value, 1);
    column->addLayout(row);
    return value;
}

void wizardSetValue(QLabel* value, const QString& text) {
    value->setText(text.trimmed().isEmpty() ? QStringLiteral("-") : text);
}

// Every step re-reads the wizard's state on each change while it is shown.
class WizardStepBase : public QWidget {
public:
    WizardStepBase(std::shared_ptr<SettlementWizardBloc> wizard, QWidget* parent)
        : QWidget(parent), m_wizard(std::move(wizard)) {}

protected:
    void follow() {
        connect(m_wizard.get(), &SettlementWizardBloc::stateChanged, this, [this] { render(m_wizard->state()); });
        render(m_wizard->state());
    }
    virtual void render(const SettlementWizardState& s) = 0;
    std::shared_ptr<SettlementWizardBloc> m_wizard;
};

class WizardStopFeederStep final : public WizardStepBase {
public:
    WizardStopFeederStep(std::shared_ptr<SettlementWizardBloc> wizard, QWidget* parent)
        : WizardStepBase(std::move(wizard), parent) {
        setObjectName(QStringLiteral("settlementStopFeederStep"));
        m_stack = new QStackedLayout(this);
        CardLoaderOptions loader;
        loader.itemCount = 5;
        m_loader = new CardLoaderList(loader, this);
        m_stack->addWidget(m_loader);

        auto* failed = new QWidget(this);
        auto* failedColumn = new QVBoxLayout(failed);
        failedColumn->addStretch(1);
        m_loadError = new WizardInlineMessage(failed);
        failedColumn->addWidget(m_loadError);
        auto* retry = new CustomActionButton({.text = QStringLiteral("Retry"), .width = 120, .height = 36}, failed);
        retry->setObjectName(QStringLiteral("settlementWizardRetry"));
        failedColumn->addWidget(retry, 0, Qt::AlignHCenter);
        failedColumn->addStretch(1);
        m_stack->addWidget(failed);

        auto* form = new QWidget(this);
        auto* column = new QVBoxLayout(form);
        column->setSpacing(10);
        column->addWidget(wizardLabel(QStringLiteral("Settlement Period"), form));
        m_period = new AppDropdown({.hint = QStringLiteral("Select Period"), .height = 38}, form);
        m_period->setObjectName(QStringLiteral("settlementWizardPeriod"));
        column->addWidget(m_period);
        auto* exchangesRow = new QHBoxLayout;
        exchangesRow->addWidget(wizardLabel(QStringLiteral("Exchanges to Close"), form), 1);
        m_all = new AppCheckbox(false, {.label = QStringLiteral("Select All")}, form);
        m_all->setObjectName(QStringLiteral("settlementWizardSelectAll"));
        exchangesRow->addWidget(m_all);
        column->addLayout(exchangesRow);
        m_exchangesBox = wizardBox(form, QStringLiteral("settlementWizardExchanges"));
        m_exchangesLayout = new QGridLayout(m_exchangesBox);
        column->addWidget(m_exchangesBox);
        m_close = new CustomActionButton(
            {.text = QStringLiteral("Close Market"), .height = 40, .loadingText = QStringLiteral("Closing...")}, form);
        m_close->setObjectName(QStringLiteral("settlementWizardCloseMarket"));
        column->addWidget(m_close);
        m_haltError = new WizardInlineMessage(form);
        m_haltError->setObjectName(QStringLiteral("settlementHaltError"));
        column->addWidget(m_haltError);
        m_haltResult = new WizardInlineMessage(form);
        m_haltResult->setObjectName(QStringLiteral("settlementHaltResult"));
        column->addWidget(m_haltResult);
        column->addStretch(1);
        m_stack->addWidget(form);

        connect(retry, &QAbstractButton::clicked, this, [this] { m_wizard->add(LoadSettlementWizardEvent{}); });
        connect(m_period, &AppDropdown::changed, this, [this](const QString& label) {
            for (const SettlementPeriod& period : m_wizard->state().periods) {
                if (period.displayLabel() == label) {
                    m_wizard->add(SelectSettlementPeriodEvent{period.settlementPeriodId});
                    return;
                }
            }
        });
        connect(m_all, &AppCheckbox::changed, this,
                [this](bool value) { m_wizard->add(ToggleAllWizardExchangesEvent{value}); });
        connect(m_close, &QAbstractButton::clicked, this, [this] {
            const SettlementWizardState& s = m_wizard->state();
            if (s.isHalting || !s.selectedPeriodId || s.selectedExchangeIds.isEmpty())
                return;
            m_wizard->add(HaltSettlementMarketsEvent{});
        });
        follow();
    }

private:
    void render(const SettlementWizardState& s) override {
        if (s.isLoading) {
            m_stack->setCurrentWidget(m_loader);
            return;
        }
        if (s.loadError) {
            wizardStrip(m_loadError, s.loadError, WizardMessageTone::error);
            m_stack->setCurrentIndex(1);
            return;
        }
        m_stack->setCurrentIndex(2);
        QStringList labels;
        for (const SettlementPeriod& period : s.periods)
            labels.append(period.displayLabel());
        m_period->setItems(labels);
        const std::optional<SettlementPeriod> selected = s.selectedPeriod();
        m_period->setValue(selected ? std::optional<QString>(selected->displayLabel()) : std::nullopt);
        m_period->setEnabled(!s.periods.isEmpty());
        m_all->setValue(!s.exchangeOptions.isEmpty() && s.selectedExchangeIds.size() == s.exchangeOptions.size());
        m_all->setCheckboxEnabled(!s.exchangeOptions.isEmpty());
        renderExchanges(s);
        m_close->setLoading(s.isHalting);
        wizardStrip(m_haltError, s.haltError, WizardMessageTone::error);
        if (s.haltResult) {
            QStringList ids;
            for (qint64 id : s.haltResult->haltedExchangeIds)
                ids.append(QString::number(id));
            m_haltResult->show(QStringLiteral("Market closed successfully. Closed exchange ids: ") +
                                   ids.join(QStringLiteral(", ")) + QStringLiteral(". Resting orders cancelled: ") +
                                   QString::number(s.haltResult->restingCancelled) + QLatin1Char('.'),
                               WizardMessageTone::success);
        } else {
            m_haltResult->clear();
        }
    }

    void renderExchanges(const SettlementWizardState& s) {
        if (s.exchangeOptions != m_shownOptions) {
            m_shownOptions = s.exchangeOptions;
            qDeleteAll(m_exchangesBox->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
            m_boxes.clear();
            if (s.exchangeOptions.isEmpty())
                m_exchangesLayout->addWidget(wizardLabel(QStringLiteral("No exchanges found."), m_exchangesBox), 0, 0);
            int index = 0;
            for (const SettlementExchangeOption& option : s.exchangeOptions) {
                auto* box = new AppCheckbox(false, {.label = option.name}, m_exchangesBox);
                box->setObjectName(QStringLiteral("settlementWizardExchange-") + option.name);
                const qint64 id = option.exchangeId;
                connect(box, &AppCheckbox::changed, this,
                        [this, id](bool) { m_wizard->add(ToggleWizardExchangeEvent{id}); });
                m_exchangesLayout->addWidget(box, index / 4, index % 4);
                m_boxes.insert(id, box);
                ++index;
            }
        }
        for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
            it.value()->setValue(s.selectedExchangeIds.contains(it.key()));
    }

    QStackedLayout* m_stack = nullptr;
    CardLoaderList* m_loader = nullptr;
    WizardInlineMessage* m_loadError = nullptr;
    AppDropdown* m_period = nullptr;
    AppCheckbox* m_all = nullptr;
    QFrame* m_exchangesBox = nullptr;
    QGridLayout* m_exchangesLayout = nullptr;
    QList<SettlementExchangeOption> m_shownOptions{{-1, QString()}};
    QHash<qint64, AppCheckbox*> m_boxes;
    CustomActionButton* m_close = nullptr;
    WizardInlineMessage* m_haltError = nullptr;
    WizardInlineMessage* m_haltResult = nullptr;
};

class WizardBhavCopyStep final : public QWidget {
public:
    WizardBhavCopyStep(std::shared_ptr<SettlementWizardBloc> wizard, std::shared_ptr<SettlementProgressBloc> prices,
                       FilePickerDialog& picker, QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("settlementBhavCopyStep"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        std::weak_ptr<SettlementWizardBloc> weak = wizard;
        BhavCopyImportPanel::Settings settings;
        settings.initialTradeDate = wizard->state().bhavcopyTradeDate.date();
        settings.onTradeDateChanged = [weak](QDate day) {
            if (std::shared_ptr<SettlementWizardBloc> held = weak.lock())
                held->add(SetBhavcopyTradeDateEvent{QDateTime(day, QTime(0, 0))});
        };
        column->addWidget(new BhavCopyImportPanel(std::move(prices), picker, std::move(settings), this));
        column->addStretch(1);
        // Entering the step sets every chosen exchange's readiness day back to the trade date.
        QPointer<WizardBhavCopyStep> self(this);
        QTimer::singleShot(0, this, [self, weak] {
            std::shared_ptr<SettlementWizardBloc> held = weak.lock();
            if (self && held && self->isVisible())
                held->add(SetBhavcopyTradeDateEvent{held->state().bhavcopyTradeDate});
        });
    }
};

void showMissingSymbols(QWidget* context, const SettlementExchangeOption& option,
                        const std::optional<SettlementBhavcopyReadiness>& readiness) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    if (!readiness || readiness->missingSymbols.isEmpty()) {
        auto* none = wizardLabel(QStringLiteral("No missing symbols."), body);
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none, 1);
    } else {
        for (const SettlementMissingSymbol& missing : readiness->missingSymbols) {
            auto* row = new QHBoxLayout;
            row->addWidget(wizardLabel(missing.symbol, body), 1);
            auto* reason = wizardLabel(missing.reason, body);
            QPalette palette = reason->palette();
            palette.setColor(QPalette::WindowText, themeColor(ColorRole::negative, false));
            reason->setPalette(palette);
            row->addWidget(reason);
            column->addLayout(row);
        }
        column->addStretch(1);
    }
    CommonDialog::show(context, {.title = option.name + QStringLiteral(" \u2014 Missing Symbols"),
                                 .content = body,
                                 .width = 480,
                                 .height = 480,
                                 .showButtons = false});
}

class WizardReadinessRow final : public QFrame {
public:
    WizardReadinessRow(std::shared_ptr<SettlementWizardBloc> wizard, SettlementExchangeOption option, QWidget* parent)
        : QFrame(parent), m_wizard(std::move(wizard)), m_option(std::move(option)) {
        setFrameShape(QFrame::StyledPanel);
        setObjectName(QStringLiteral("settlementReadiness-") + m_option.name);
        auto* row = new QHBoxLayout(this);
        AppDatePicker::Options dateOptions;
        dateOptions.width = 140;
        dateOptions.lastDate = todayDateOnly().date();
        m_date = new AppDatePicker(dateOptions, this);
        m_date->setObjectName(QStringLiteral("settlementReadinessDate"));
        row->addWidget(m_date);
        auto* name = wizardLabel(m_option.name, this);
        name->setFixedWidth(90);
        row->addWidget(name);
        m_bar = new QProgressBar(this);
        m_bar->setTextVisible(false);
        m_bar->setFixedHeight(8);
        row->addWidget(m_bar, 1);
        m_status = wizardLabel(QString(), this);
        m_status->setObjectName(QStringLiteral("settlementReadinessStatus"));
        m_status->setFixedWidth(170);
        row->addWidget(m_status);
        m_view = new QPushButton(QStringLiteral("View"), this);
        m_view->setObjectName(QStringLiteral("settlementReadinessView"));
        m_view->setFlat(true);
        row->addWidget(m_view);
        m_recheck = new QToolButton(this);
        m_recheck->setObjectName(QStringLiteral("settlementReadinessRecheck"));
        m_recheck->setText(QStringLiteral("\u21bb"));
        m_recheck->setToolTip(QStringLiteral("Recheck"));
        m_recheck->setAccessibleName(QStringLiteral("Recheck"));
        row->addWidget(m_recheck);
        const qint64 id = m_option.exchangeId;
        connect(m_date, &AppDatePicker::dateSelected, this, [this, id](QDate day) {
            m_wizard->add(SetExchangeReadinessDateEvent{id, QDateTime(day, QTime(0, 0))});
        });
        connect(m_view, &QAbstractButton::clicked, this, [this, id] {
            showMissingSymbols(this, m_option, m_wizard->state().readinessByExchangeId.value(id).readiness);
        });
        connect(m_recheck, &QAbstractButton::clicked, this, [this, id] {
            if (!m_wizard->state().readinessByExchangeId.value(id).isChecking)
                m_wizard->add(RecheckSettlementExchangeReadinessEvent{id});
        });
    }

    void render(const SettlementWizardState& s) {
        const qint64 id = m_option.exchangeId;
        m_date->setSelectedDate(s.readinessDateFor(id).date());
        const std::optional<SettlementReadinessStatus> status =
            s.readinessByExchangeId.contains(id) ? std::optional(s.readinessByExchangeId.value(id)) : std::nullopt;
        const bool checking = status && status->isChecking;
        const std::optional<SettlementBhavcopyReadiness> reply = status ? status->readiness : std::nullopt;
        const std::optional<QString> error = status ? status->error : std::nullopt;
        const bool ready = reply && reply->ready;
        const int missing = reply ? int(reply->missingSymbols.size()) : 0;
        m_bar->setRange(0, checking ? 0 : 1);
        m_bar->setValue(checking ? 0 : 1);
        const bool blue = checking || (!error && ready);
        QPalette barPalette = m_bar->palette();
        barPalette.setColor(QPalette::Highlight, themeColor(blue ? ColorRole::accent : ColorRole::negative, false));
        m_bar->setPalette(barPalette);
        QString text;
        ColorRole tone = ColorRole::negative;
        if (checking) {
            text = QStringLiteral("Checking...");
            tone = ColorRole::secondaryText;
        } else if (error) {
            text = *error;
        } else if (ready) {
            text = QStringLiteral("Ready (%1 symbols)").arg(reply->symbolCount);
            tone = ColorRole::accent;
        } else {
            text = QStringLiteral("%1 missing").arg(missing);
        }
        m_status->setText(text);
        m_status->setAccessibleName(text);
        QPalette palette = m_status->palette();
        palette.setColor(QPalette::WindowText, themeColor(tone, false));
        m_status->setPalette(palette);
        m_view->setVisible(!checking && !ready && missing > 0);
        m_recheck->setEnabled(!checking);
    }

private:
    std::shared_ptr<SettlementWizardBloc> m_wizard;
    SettlementExchangeOption m_option;
    AppDatePicker* m_date = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_view = nullptr;
    QToolButton* m_recheck = nullptr;
};

class WizardSyncSymbolStep final : public WizardStepBase {
public:
    WizardSyncSymbolStep(std::shared_ptr<SettlementWizardBloc> wizard, QWidget* parent)
        : WizardStepBase(std::move(wizard), parent) {
        setObjectName(QStringLiteral("settlementSyncSymbolStep"));
        m_stack = new QStackedLayout(this);
        auto* none = wizardLabel(QStringLiteral("No exchanges selected in Step 1."), this);
        none->setAlignment(Qt::AlignCenter);
        m_stack->addWidget(none);
        auto* list = new QWidget(this);
        auto* column = new QVBoxLayout(list);
        auto* header = new QHBoxLayout;
        header->addWidget(wizardLabel(QStringLiteral("Bhavcopy Readiness"), list), 1);
        m_recheckAll = new QPushButton(QStringLiteral("\u21bb Recheck All"), list);
        m_recheckAll->setObjectName(QStringLiteral("settlementRecheckAll"));
        m_recheckAll->setFlat(true);
        header->addWidget(m_recheckAll);
        column->addLayout(header);
        m_rowsColumn = new QVBoxLayout;
        column->addLayout(m_rowsColumn);
        column->addStretch(1);
        m_stack->addWidget(list);
        connect(m_recheckAll, &QAbstractButton::clicked, this, [this] {
            if (!m_wizard->state().isCheckingReadiness)
                m_wizard->add(CheckAllSettlementReadinessEvent{});
        });
        follow();
    }

private:
    void render(const SettlementWizardState& s) override {
        const QList<SettlementExchangeOption> chosen = s.selectedExchanges();
        m_stack->setCurrentIndex(chosen.isEmpty() ? 0 : 1);
        m_recheckAll->setEnabled(!s.isCheckingReadiness);
        if (chosen != m_shown) {
            m_shown = chosen;
            qDeleteAll(m_rows);
            m_rows.clear();
            for (const SettlementExchangeOption& option : chosen) {
                auto* row = new WizardReadinessRow(m_wizard, option, this);
                m_rowsColumn->addWidget(row);
                m_rows.append(row);
            }
        }
        for (WizardReadinessRow* row : m_rows)
            row->render(s);
    }

    QStackedLayout* m_stack = nullptr;
    QPushButton* m_recheckAll = nullptr;
    QVBoxLayout* m_rowsColumn = nullptr;
    QList<SettlementExchangeOption> m_shown;
    QList<WizardReadinessRow*> m_rows;
};

// The tinted result box: a bold headline and its rows.
QFrame* wizardResultBox(QWidget* parent, const QString& name, const QString& headline, QVBoxLayout** rows) {
    QFrame* box = wizardBox(parent, name);
    auto* column = new QVBoxLayout(box);
    auto* title = wizardLabel(QStringLiteral("\u2714 ") + headline, box);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    *rows = column;
    return box;
}

class WizardRunSettlementStep final : public WizardStepBase {
public:
    WizardRunSettlementStep(std::shared_ptr<SettlementWizardBloc> wizard, QWidget* parent)
        : WizardStepBase(std::move(wizard), parent) {
        setObjectName(QStringLiteral("settlementRunStep"));
        m_stack = new QStackedLayout(this);
        auto* form = new QWidget(this);
        auto* column = new QVBoxLayout(form);
        column->setSpacing(10);
        QFrame* summary = wizardBox(form);
        auto* summaryColumn = new QVBoxLayout(summary);
        m_periodValue = wizardSummaryRow(summaryColumn, QStringLiteral("Settlement Period"), summary);
        auto* startRow = new QHBoxLayout;
        auto* startCaption = wizardLabel(QStringLiteral("Next Period Start"), summary);
        startCaption->setFixedWidth(190);
        startRow->addWidget(startCaption);
        AppDatePicker::Options dateOptions;
        dateOptions.width = 150;
        dateOptions.firstDate = npsrule::istWallFromUtc(QDateTime::currentDateTimeUtc()).date();
        m_startDate = new AppDatePicker(dateOptions, summary);
        m_startDate->setObjectName(QStringLiteral("settlementNextStartDate"));
        startRow->addWidget(m_startDate);
        m_startTime = new AppTimePicker({.width = 120}, summary);
        m_startTime->setObjectName(QStringLiteral("settlementNextStartTime"));
        startRow->addWidget(m_startTime);
        startRow->addWidget(wizardLabel(QStringLiteral("IST"), summary));
        startRow->addStretch(1);
        summaryColumn->addLayout(startRow);
        auto* note =
            wizardLabel(QStringLiteral("Default: day after period end at 12:01 AM IST (sent as UTC)."), summary);
        note->setContentsMargins(190, 0, 0, 0);
        summaryColumn->addWidget(note);
        auto* squareRow = new QHBoxLayout;
        auto* squareCaption = wizardLabel(QStringLiteral("Square Off Positions"), summary);
        squareCaption->setFixedWidth(190);
        squareRow->addWidget(squareCaption);
        m_squareOff = new AppSwitch(true, {}, summary);
        m_squareOff->setObjectName(QStringLiteral("settlementSquareOff"));
        squareRow->addWidget(m_squareOff);
        squareRow->addStretch(1);
        summaryColumn->addLayout(squareRow);
        m_closeDates = new QGridLayout;
        summaryColumn->addLayout(m_closeDates);
        // The summary scrolls on its own when its close dates outgrow the room: the progress card
        // and the Run button below it stay in sight.
        auto* summaryScroll = new QScrollArea(form);
        summaryScroll->setObjectName(QStringLiteral("settlementRunSummary"));
        summaryScroll->setWidgetResizable(true);
        summaryScroll->setFrameShape(QFrame::NoFrame);
        summaryScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        summaryScroll->setWidget(summary);
        column->addWidget(summaryScroll, 1);
        m_runError = new WizardInlineMessage(form);
        m_runError->setObjectName(QStringLiteral("settlementRunError"));
        column->addWidget(m_runError);
        m_timedOut = new WizardInlineMessage(form);
        m_timedOut->setObjectName(QStringLiteral("settlementRunTimedOut"));
        column->addWidget(m_timedOut);
        m_card = wizardBox(form, QStringLiteral("settlementRunProgress"));
        auto* cardColumn = new QVBoxLayout(m_card);
        m_cardStatus = wizardLabel(QString(), m_card, QStringLiteral("settlementRunProgressStatus"));
        QFont bold = m_cardStatus->font();
        bold.setBold(true);
        m_cardStatus->setFont(bold);
        cardColumn->addWidget(m_cardStatus);
        auto* endless = new QProgressBar(m_card);
        endless->setRange(0, 0);
        endless->setTextVisible(false);
        endless->setFixedHeight(6);
        cardColumn->addWidget(endless);
        m_cardLine = wizardLabel(QString(), m_card, QStringLiteral("settlementRunProgressLine"));
        cardColumn->addWidget(m_cardLine);
        cardColumn->addWidget(wizardLabel(
            QStringLiteral("Async settlement is running on the server. Status is polled every 10s \u2014 do not close "
                           "this dialog or press Run again."),
            m_card));
        column->addWidget(m_card);
        m_checkAgain = new CustomActionButton({.text = QStringLiteral("Check again"), .height = 40}, form);
        m_checkAgain->setObjectName(QStringLiteral("settlementCheckAgain"));
        column->addWidget(m_checkAgain);
        m_run = new CustomActionButton({.text = QStringLiteral("Run Settlement"), .height = 40}, form);
        m_run->setObjectName(QStringLiteral("settlementRun"));
        column->addWidget(m_run);
        m_stack->addWidget(form);

        QVBoxLayout* rows = nullptr;
        QFrame* result = wizardResultBox(this, QStringLiteral("settlementRunResult"),
                                         QStringLiteral("Weekly settlement completed."), &rows);
        m_resultValues = rows;
        m_stack->addWidget(result);

        connect(m_startDate, &AppDatePicker::dateSelected, this, [this](QDate day) {
            const SettlementWizardState& s = m_wizard->state();
            if (s.isRunning)
                return;
            m_wizard->add(SetNextPeriodStartEvent{
                npsrule::combineIstDate(QDateTime(day, QTime(0, 0), Qt::UTC), s.nextPeriodStart)});
        });
        connect(m_startTime, &AppTimePicker::changed, this, [this](const QString& text) {
            const SettlementWizardState& s = m_wizard->state();
            if (s.isRunning)
                return;
            if (const std::optional<QDateTime> start = npsrule::combineIstTime(text, s.nextPeriodStart))
                m_wizard->add(SetNextPeriodStartEvent{*start});
        });
        connect(m_squareOff, &AppSwitch::changed, this, [this](bool value) {
            if (!m_wizard->state().isRunning)
                m_wizard->add(SetSquareOffPositionsEvent{value});
        });
        connect(m_checkAgain, &QAbstractButton::clicked, this,
                [this] { m_wizard->add(CheckSettlementRunAgainEvent{}); });
        connect(m_run, &QAbstractButton::clicked, this, [this] { run(); });
        follow();
    }

private:
    void run() {
        const SettlementWizardState& s = m_wizard->state();
        if (s.runBlocked() || !s.selectedPeriodId || s.selectedExchangeIds.isEmpty())
            return;
        if (!s.runQueueTimedOut) {
            m_wizard->add(RunSettlementEvent{});
            return;
        }
        // The server may have queued the timed-out request: a second run needs the person's yes.
        std::weak_ptr<SettlementWizardBloc> weak = m_wizard;
        ConfirmActionDialog::show(
            this, QString::fromLatin1(kSettlementQueueTimeoutMessage),
            [weak] {
                if (std::shared_ptr<SettlementWizardBloc> held = weak.lock())
                    held->add(RunSettlementEvent{true});
            },
            QStringLiteral("Run Settlement"), QStringLiteral("Run again"), QStringLiteral("Cancel"));
    }

    void render(const SettlementWizardState& s) override {
        if (s.runResult) {
            renderResult(*s.runResult);
            m_stack->setCurrentIndex(1);
            return;
        }
        m_stack->setCurrentIndex(0);
        const std::optional<SettlementPeriod> period = s.selectedPeriod();
        wizardSetValue(m_periodValue, period ? period->displayLabel() : QString());
        m_startDate->setSelectedDate(s.nextPeriodStart.date());
        m_startTime->setValue(npsrule::timeOfDayLabel(s.nextPeriodStart));
        m_squareOff->setValue(s.squareOffPositions);
        m_squareOff->setSwitchEnabled(!s.isRunning);
        renderCloseDates(s);
        wizardStrip(m_runError, s.runError, WizardMessageTone::error);
        wizardStrip(m_timedOut,
                    s.runQueueTimedOut ? std::optional(QString::fromLatin1(kSettlementQueueTimeoutMessage))
                                       : std::nullopt,
                    WizardMessageTone::warning);
        m_card->setVisible(s.isRunning);
        const QString status =
            s.settlementRunStatus.trimmed().isEmpty() ? QStringLiteral("QUEUED") : s.settlementRunStatus.trimmed();
        m_cardStatus->setText(QStringLiteral("Settlement ") + status);
        QStringList parts;
        if (s.settlementRunId && *s.settlementRunId > 0)
            parts.append(QStringLiteral("Run #") + QString::number(*s.settlementRunId));
        parts.append(QStringLiteral("Elapsed ") + settlementRunDurationLabel(s.settlementRunDurationMs));
        m_cardLine->setText(parts.join(QStringLiteral(" \u00b7 ")));
        m_checkAgain->setVisible(s.runFollowStopped);
        m_run->setVisible(!s.runFollowStopped);
        m_run->setLoading(s.isRunning);
        if (s.isRunning)
            m_run->setText(s.settlementRunStatus.isEmpty() ? QStringLiteral("Queuing...") : s.settlementRunStatus);
    }

    void renderCloseDates(const SettlementWizardState& s) {
        while (QLayoutItem* item = m_closeDates->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        const QList<SettlementExchangeOption> chosen = s.selectedExchanges();
        if (chosen.isEmpty()) {
            m_closeDates->addWidget(wizardLabel(QStringLiteral("Exchanges"), this), 0, 0);
            m_closeDates->addWidget(wizardLabel(QStringLiteral("-"), this), 0, 1);
            return;
        }
        m_closeDates->addWidget(wizardLabel(QStringLiteral("Exchange Close Dates"), this), 0, 0, 1, 2);
        int index = 0;
        for (const SettlementExchangeOption& option : chosen) {
            QFrame* tile = wizardBox(this, QStringLiteral("settlementCloseDate-") + option.name);
            auto* tileColumn = new QVBoxLayout(tile);
            tileColumn->addWidget(wizardLabel(option.name, tile));
            tileColumn->addWidget(
                wizardLabel(s.readinessDateFor(option.exchangeId).date().toString(QStringLiteral("yyyy-MM-dd")), tile));
            m_closeDates->addWidget(tile, 1 + index / 2, index % 2);
            ++index;
        }
    }

    void renderResult(const SettlementRunResult& result) {
        while (m_resultValues->count() > 1) {
            QLayoutItem* item = m_resultValues->takeAt(1);
            if (QLayout* row = item->layout()) {
                while (QLayoutItem* inner = row->takeAt(0)) {
                    delete inner->widget();
                    delete inner;
                }
            }
            delete item->widget();
            delete item;
        }
        QWidget* box = m_resultValues->parentWidget();
        wizardSummaryRow(m_resultValues, QStringLiteral("Bills Issued"), box)
            ->setText(QString::number(result.billsIssued));
        wizardSummaryRow(m_resultValues, QStringLiteral("New Period Status"), box)->setText(result.newPeriodStatus);
        if (result.newSettlementPeriodId)
            wizardSummaryRow(m_resultValues, QStringLiteral("New Settlement Period Id"), box)
                ->setText(QString::number(*result.newSettlementPeriodId));
        wizardSetValue(wizardSummaryRow(m_resultValues, QStringLiteral("Next Period Start"), box),
                       result.nextPeriodStart);
        if (!result.nextPeriodOpenAt.isEmpty())
            wizardSummaryRow(m_resultValues, QStringLiteral("Next Period Open At"), box)
                ->setText(npsrule::formatApiInstantAsIst(result.nextPeriodOpenAt));
        wizardSummaryRow(m_resultValues, QStringLiteral("Resting Cancelled / Failed"), box)
            ->setText(QString::number(result.restingCancelled) + QStringLiteral(" / ") +
                      QString::number(result.restingCancelFailed));
    }

    QStackedLayout* m_stack = nullptr;
    QLabel* m_periodValue = nullptr;
    AppDatePicker* m_startDate = nullptr;
    AppTimePicker* m_startTime = nullptr;
    AppSwitch* m_squareOff = nullptr;
    QGridLayout* m_closeDates = nullptr;
    WizardInlineMessage* m_runError = nullptr;
    WizardInlineMessage* m_timedOut = nullptr;
    QFrame* m_card = nullptr;
    QLabel* m_cardStatus = nullptr;
    QLabel* m_cardLine = nullptr;
    CustomActionButton* m_checkAgain = nullptr;
    CustomActionButton* m_run = nullptr;
    QVBoxLayout* m_resultValues = nullptr;
};

class WizardStartMarketStep final : public WizardStepBase {
public:
    WizardStartMarketStep(std::shared_ptr<SettlementWizardBloc> wizard, QWidget* parent)
        : WizardStepBase(std::move(wizard), parent) {
        setObjectName(QStringLiteral("settlementStartMarketStep"));
        m_stack = new QStackedLayout(this);
        auto* form = new QWidget(this);
        auto* column = new QVBoxLayout(form);
        QFrame* box = wizardBox(form);
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->addWidget(wizardLabel(
            QStringLiteral("Optionally open the settlement period and restore exchange markets after settlement."),
            box));
        m_periodId = wizardSummaryRow(boxColumn, QStringLiteral("Settlement Period Id"), box);
        m_newStatus = wizardSummaryRow(boxColumn, QStringLiteral("New Period Status"), box);
        m_nextStart = wizardSummaryRow(boxColumn, QStringLiteral("Next Period Start"), box);
        m_openAt = wizardSummaryRow(boxColumn, QStringLiteral("Next Period Open At"), box);
        column->addWidget(box);
        m_error = new WizardInlineMessage(form);
        m_error->setObjectName(QStringLiteral("settlementPeriodOpenError"));
        column->addWidget(m_error);
        m_start = new CustomActionButton(
            {.text = QStringLiteral("Start Market"), .height = 40, .loadingText = QStringLiteral("Starting...")}, form);
        m_start->setObjectName(QStringLiteral("settlementStartMarket"));
        column->addWidget(m_start);
        column->addStretch(1);
        m_stack->addWidget(form);
        QVBoxLayout* rows = nullptr;
        QFrame* result = wizardResultBox(this, QStringLiteral("settlementPeriodOpened"),
                                         QStringLiteral("Settlement period opened. Market started."), &rows);
        m_openedId = wizardSummaryRow(rows, QStringLiteral("Settlement Period Id"), result);
        m_openedStatus = wizardSummaryRow(rows, QStringLiteral("Status"), result);
        m_openedPeriod = wizardSummaryRow(rows, QStringLiteral("Period"), result);
        m_openedCarry = wizardSummaryRow(rows, QStringLiteral("Carry Executed / Failed"), result);
        m_openedRestored = wizardSummaryRow(rows, QStringLiteral("Exchanges Restored"), result);
        m_stack->addWidget(result);
        connect(m_start, &QAbstractButton::clicked, this, [this] {
            const SettlementWizardState& s = m_wizard->state();
            if (!s.isOpeningPeriod && s.periodIdForOpen())
                m_wizard->add(OpenSettlementPeriodEvent{});
        });
        follow();
    }

private:
    void render(const SettlementWizardState& s) override {
        if (const auto& opened = s.periodOpenResult) {
            m_openedId->setText(QString::number(opened->settlementPeriodId));
            m_openedStatus->setText(opened->status);
            m_openedPeriod->setText(opened->periodStart + QStringLiteral(" -> ") + opened->periodEnd);
            m_openedCarry->setText(QString::number(opened->carryExecuted) + QStringLiteral(" / ") +
                                   QString::number(opened->carryFailed));
            m_openedRestored->setText(QString::number(opened->restoredExchanges.size()));
            m_stack->setCurrentIndex(1);
            return;
        }
        m_stack->setCurrentIndex(0);
        const std::optional<qint64> id = s.periodIdForOpen();
        wizardSetValue(m_periodId, id ? QString::number(*id) : QString());
        const bool ran = s.runResult.has_value();
        setRowShown(m_newStatus, ran);
        setRowShown(m_nextStart, ran);
        setRowShown(m_openAt, ran && !s.runResult->nextPeriodOpenAt.isEmpty());
        if (ran) {
            wizardSetValue(m_newStatus, s.runResult->newPeriodStatus);
            wizardSetValue(m_nextStart, s.runResult->nextPeriodStart);
            m_openAt->setText(npsrule::formatApiInstantAsIst(s.runResult->nextPeriodOpenAt));
        }
        wizardStrip(m_error, s.periodOpenError, WizardMessageTone::error);
        m_start->setLoading(s.isOpeningPeriod);
    }

    // A summary row's caption sits just before its value in the same row.
    static void setRowShown(QLabel* value, bool shown) {
        value->setVisible(shown);
        QWidget* box = value->parentWidget();
        const QList<QLabel*> labels = box->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        const qsizetype at = labels.indexOf(value);
        if (at > 0)
            labels.at(at - 1)->setVisible(shown);
    }

    QStackedLayout* m_stack = nullptr;
    QLabel* m_periodId = nullptr;
    QLabel* m_newStatus = nullptr;
    QLabel* m_nextStart = nullptr;
    QLabel* m_openAt = nullptr;
    WizardInlineMessage* m_error = nullptr;
    CustomActionButton* m_start = nullptr;
    QLabel* m_openedId = nullptr;
    QLabel* m_openedStatus = nullptr;
    QLabel* m_openedPeriod = nullptr;
    QLabel* m_openedCarry = nullptr;
    QLabel* m_openedRestored = nullptr;
};

// The period-open error above every step while the current period waits to be opened.
class WizardStepContainer final : public QWidget {
public:
    WizardStepContainer(std::shared_ptr<SettlementWizardBloc> wizard, QWidget* step, QWidget* parent)
        : QWidget(parent), m_wizard(std::move(wizard)) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        m_openError = new WizardInlineMessage(this);
        m_openError->setObjectName(QStringLiteral("settlementWizardOpenError"));
        column->addWidget(m_openError);
        step->setParent(this);
        column->addWidget(step, 1);
        connect(m_wizard.get(), &SettlementWizardBloc::stateChanged, this, [this] { render(); });
        render();
    }

private:
    void render() {
        const SettlementWizardState& s = m_wizard->state();
        const bool scheduled = s.currentPeriod && s.currentPeriod->isScheduled();
        wizardStrip(m_openError, scheduled ? s.periodOpenError : std::nullopt, WizardMessageTone::error);
    }
    std::shared_ptr<SettlementWizardBloc> m_wizard;
    WizardInlineMessage* m_openError = nullptr;
};

} // namespace

QString settlementRunDurationLabel(qint64 milliseconds) {
    const qint64 seconds = milliseconds >= 0 ? milliseconds / 1000 : -((-milliseconds + 999) / 1000);
    const qint64 minutes = seconds / 60;
    qint64 rest = seconds % 60;
    if (rest < 0)
        rest += 60;
    if (minutes < 1)
        return QString::number(rest) + QLatin1Char('s');
    return QStringLiteral("%1m %2s").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}

SettlementWizardDriver::SettlementWizardDriver(std::shared_ptr<SettlementWizardBloc> wizard,
                                               std::shared_ptr<SettlementProgressBloc> prices, FilePickerDialog& picker,
                                               std::function<void()> close, QObject* parent)
    : WizardFrameDriver(parent), m_wizard(std::move(wizard)), m_prices(std::move(prices)), m_picker(picker),
      m_close(std::move(close)) {
    connect(m_wizard.get(), &SettlementWizardBloc::stateChanged, this, [this] { Q_EMIT changed(); });
}

bool SettlementWizardDriver::nextActs(const SettlementWizardState& s) {
    switch (s.currentStep) {
    case 0:
        return s.selectedPeriodId && !s.selectedExchangeIds.isEmpty() && s.haltResult;
    case 3:
        return s.runResult.has_value();
    default:
        return s.currentStep >= 0 && s.currentStep < 4;
    }
}

QList<WizardFramePage> SettlementWizardDriver::pages() const {
    QList<WizardFramePage> out;
    for (const QString& title : wizardStepTitles())
        out.append({title});
    return out;
}

int SettlementWizardDriver::currentPage() const {
    return wizardShownStep(m_wizard->state());
}

QString SettlementWizardDriver::bodyKey() const {
    return QStringLiteral("settlement-step-") + QString::number(currentPage());
}

QWidget* SettlementWizardDriver::createBody(QWidget* parent) {
    QWidget* step = nullptr;
    switch (currentPage()) {
    case 0:
        step = new WizardStopFeederStep(m_wizard, nullptr);
        break;
    case 1:
        step = new WizardBhavCopyStep(m_wizard, m_prices, m_picker, nullptr);
        break;
    case 2:
        step = new WizardSyncSymbolStep(m_wizard, nullptr);
        break;
    case 3:
        step = new WizardRunSettlementStep(m_wizard, nullptr);
        break;
    default:
        step = new WizardStartMarketStep(m_wizard, nullptr);
        break;
    }
    return new WizardStepContainer(m_wizard, step, parent);
}

QString SettlementWizardDriver::primaryLabel() const {
    return primaryEnds() ? QStringLiteral("Done") : QStringLiteral("Next");
}

bool SettlementWizardDriver::backShown() const {
    return m_wizard->state().currentStep != 0;
}

bool SettlementWizardDriver::primaryEnds() const {
    return currentPage() == 4;
}

void SettlementWizardDriver::primary() {
    const SettlementWizardState& s = m_wizard->state();
    if (primaryEnds()) {
        if (m_close)
            m_close();
        return;
    }
    if (nextActs(s))
        m_wizard->add(WizardNextStepEvent{});
}

void SettlementWizardDriver::back() {
    m_wizard->add(WizardPreviousStepEvent{});
}

void SettlementWizardDialog::show(QWidget* context, std::shared_ptr<SettlementWizardBloc> wizard,
                                  std::shared_ptr<SettlementProgressBloc> prices, FilePickerDialog& picker) {
    wizard->add(LoadSettlementWizardEvent{});
    // The header's "Open Market": shown while the current period waits to be opened.
    auto* openMarket = new QPushButton(QStringLiteral("\u25b6 Open Market"));
    openMarket->setObjectName(QStringLiteral("settlementHeaderOpenMarket"));
    openMarket->setFlat(true);
    std::weak_ptr<SettlementWizardBloc> weak = wizard;
    QObject::connect(openMarket, &QAbstractButton::clicked, openMarket, [weak] {
        std::shared_ptr<SettlementWizardBloc> held = weak.lock();
        if (held && !held->state().isOpeningPeriod && held->state().periodIdForOpen())
            held->add(OpenSettlementPeriodEvent{});
    });
    const auto renderHeader = [openMarket, weak] {
        std::shared_ptr<SettlementWizardBloc> held = weak.lock();
        if (!held)
            return;
        const SettlementWizardState& s = held->state();
        openMarket->setVisible(s.showOpenMarketInHeader());
        openMarket->setEnabled(s.periodIdForOpen() && !s.isOpeningPeriod);
        openMarket->setText(s.isOpeningPeriod ? QStringLiteral("Opening...") : QStringLiteral("\u25b6 Open Market"));
    };
    QObject::connect(wizard.get(), &SettlementWizardBloc::stateChanged, openMarket, renderHeader);
    renderHeader();
    const auto closeWizard = [weak] {
        if (std::shared_ptr<SettlementWizardBloc> held = weak.lock())
            held->close();
    };
    CommonDialogOptions options;
    options.title = QStringLiteral("Settlement Process");
    options.width = 760;
    options.height = 640;
    options.showButtons = false;
    options.scrollable = false;
    options.contentPadding = QMargins(0, 0, 0, 0);
    options.titleActions = {openMarket};
    options.onClose = closeWizard;
    options.onRemoved = closeWizard;
    options.contentBuilder = [wizard, prices, &picker](std::function<void()> close) -> QWidget* {
        auto* body = new QWidget;
        body->setObjectName(QStringLiteral("settlementWizard"));
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        auto* driver = new SettlementWizardDriver(wizard, prices, picker, std::move(close), body);
        auto* frame = new WizardFrame(driver, {}, body);
        // The frame's loading slot is never used: the first step shows its own placeholders.
        column->addWidget(frame, 1);
        // The state holder lives as long as the dialog's body.
        QObject::connect(body, &QObject::destroyed, [wizard] { wizard->close(); });
        return body;
    };
    CommonDialog::show(context, std::move(options));
}

} // namespace brakenvale

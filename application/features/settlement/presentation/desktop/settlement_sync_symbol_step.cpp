/*
 * Shows whether the closing prices are ready for each exchange chosen in the first step, and lets
 * the user change the date or check again. The step follows the wizard's state and keeps one row
 * widget for each chosen exchange; it rebuilds the rows when the choice changes and then passes
 * the state to each row's render(). Buttons and date pickers only send events, and the outcome
 * returns through the state. Symbols without prices are listed in a dialog of their own.
 */
#include "features/settlement/presentation/desktop/settlement_wizard_steps_internal.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/utils/date_filter_defaults.h"
#include "core/widgets/desktop/common/app_date_picker.h"
#include "core/widgets/desktop/common/common_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

// No reply and a reply with an empty list give the same text. The list is built once from the
// reply passed in, so an open dialog does not follow later checks.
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
            setTextRole(reason, VisualRole::negative);
            row->addWidget(reason);
            column->addLayout(row);
        }
        // Takes up the spare height, so that a short list stays at the top of the dialog.
        column->addStretch(1);
    }
    CommonDialog::show(context, {.title = option.name + QStringLiteral(" \u2014 Missing Symbols"),
                                 .content = body,
                                 .width = 480,
                                 .height = 480,
                                 .showButtons = false});
}

// One exchange's line in the list. It does not listen to the state holder itself: the owning step
// calls render() on each change, and the theme follower calls it when the colours change. The
// exchange is fixed for the row's life, so another exchange needs another row.
class WizardReadinessRow final : public QFrame {
public:
    WizardReadinessRow(std::shared_ptr<SettlementWizardBloc> wizard, SettlementExchangeOption option, QWidget* parent)
        : QFrame(parent), m_wizard(std::move(wizard)), m_option(std::move(option)) {
        setFrameShape(QFrame::StyledPanel);
        setObjectName(QStringLiteral("settlementReadiness-") + m_option.name);
        auto* row = new QHBoxLayout(this);
        AppDatePicker::Options dateOptions;
        dateOptions.width = 140;
        // The latest day on offer is the state's last price day, or today while that day is not
        // valid. It is read once, when the row is built.
        dateOptions.lastDate =
            m_wizard->state().lastPriceDay.isValid() ? m_wizard->state().lastPriceDay : todayDateOnly().date();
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
            // The chosen day travels as midnight of that day, and render() takes only the date
            // part back.
            m_wizard->add(SetExchangeReadinessDateEvent{id, QDateTime(day, QTime(0, 0))});
        });
        connect(m_view, &QAbstractButton::clicked, this, [this, id] {
            // Reads the reply at the moment of the click. For an exchange without an entry,
            // value() gives a default status instead of failing.
            showMissingSymbols(this, m_option, m_wizard->state().readinessByExchangeId.value(id).readiness);
        });
        connect(m_recheck, &QAbstractButton::clicked, this, [this, id] {
            // The state is asked again here because the button's look dates from the last render.
            // Only a check of this same exchange holds the click back; one running for another
            // exchange does not.
            if (!m_wizard->state().readinessByExchangeId.value(id).isChecking)
                m_wizard->add(RecheckSettlementExchangeReadinessEvent{id});
        });
        // The bar's tone is the theme's: drawn again when the theme of the window flips.
        new ThemeFollower(this, [this] { render(m_wizard->state()); });
    }

    // First boils the state down to a few flags, then sets the bar, the text and the buttons from
    // them so that they agree. A running check comes before an error, and an error before a ready
    // reply.
    void render(const SettlementWizardState& s) {
        const qint64 id = m_option.exchangeId;
        m_date->setSelectedDate(s.readinessDateFor(id).date());
        // contains() keeps an exchange without an entry apart from one whose status merely has
        // default values; value() alone would blur the two.
        const std::optional<SettlementReadinessStatus> status =
            s.readinessByExchangeId.contains(id) ? std::optional(s.readinessByExchangeId.value(id)) : std::nullopt;
        const bool checking = status && status->isChecking;
        const std::optional<SettlementBhavcopyReadiness> reply = status ? status->readiness : std::nullopt;
        const std::optional<QString> error = status ? status->error : std::nullopt;
        const bool ready = reply && reply->ready;
        const int missing = reply ? int(reply->missingSymbols.size()) : 0;
        // A range of 0 to 0 is Qt's busy bar, which moves without showing a share done. Otherwise
        // the range is 0 to 1 and the value 1: the bar is full, and its colour alone tells the
        // outcome.
        m_bar->setRange(0, checking ? 0 : 1);
        m_bar->setValue(checking ? 0 : 1);
        // With both an error and a ready reply present, the bar takes the negative colour, in step
        // with the text below, which then shows the error.
        const bool blue = checking || (!error && ready);
        // Changes a copy of the bar's own palette, so its other colours stay as they are.
        QPalette barPalette = m_bar->palette();
        barPalette.setColor(QPalette::Highlight,
                            ThemePalette::of(this).role(blue ? VisualRole::accent : VisualRole::negative));
        m_bar->setPalette(barPalette);
        QString text;
        VisualRole tone = VisualRole::negative;
        if (checking) {
            text = QStringLiteral("Checking...");
            tone = VisualRole::mutedText;
        } else if (error) {
            text = *error;
        } else if (ready) {
            // ready is true only when there is a reply, so the optional is never read empty here.
            text = QStringLiteral("Ready (%1 symbols)").arg(reply->symbolCount);
            tone = VisualRole::accentText;
        } else if (reply && missing == 0) {
            // Not ready with nothing listed: the exchange has no closing prices for the period.
            text = QStringLiteral("No closing prices");
        } else {
            text = QStringLiteral("%1 missing").arg(missing);
        }
        m_status->setText(text);
        m_status->setAccessibleName(text);
        setTextRole(m_status, tone);
        // An error does not hide the button: if a reply lists 3 symbols and an error is set too,
        // the status shows the error and the list can still be opened.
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

// Owns the rows and is the one that feeds them. The exchanges come from the shared state, so going
// back and choosing others is enough to change the list.
class WizardSyncSymbolStep final : public WizardStepBase {
public:
    WizardSyncSymbolStep(std::shared_ptr<SettlementWizardBloc> wizard, QWidget* parent)
        : WizardStepBase(std::move(wizard), parent) {
        setObjectName(QStringLiteral("settlementSyncSymbolStep"));
        m_stack = new QStackedLayout(this);
        auto* none = wizardLabel(QStringLiteral("No exchanges selected in Step 1."), this);
        none->setAlignment(Qt::AlignCenter);
        // Added first and therefore page 0, the list page below being 1; render() picks between
        // them by number.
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
        m_refusal = new WizardInlineMessage(list);
        m_refusal->setObjectName(QStringLiteral("settlementReadinessRefusal"));
        column->addWidget(m_refusal);
        m_rowsColumn = new QVBoxLayout;
        column->addLayout(m_rowsColumn);
        column->addStretch(1);
        m_stack->addWidget(list);
        connect(m_recheckAll, &QAbstractButton::clicked, this, [this] {
            // Guards against a click that arrives after a check has started but before render()
            // has disabled the button.
            if (!m_wizard->state().isCheckingReadiness)
                m_wizard->add(CheckAllSettlementReadinessEvent{});
        });
        // Comes after the widgets are built, because render() uses them without a null check.
        follow();
    }

private:
    void render(const SettlementWizardState& s) override {
        const QList<SettlementExchangeOption> chosen = s.selectedExchanges();
        m_stack->setCurrentIndex(chosen.isEmpty() ? 0 : 1);
        m_recheckAll->setEnabled(!s.isCheckingReadiness);
        wizardStrip(m_refusal, s.readinessRefusal, WizardMessageTone::error);
        // Rows are kept while the choice is the same, so a status change does not replace a date
        // picker in use. Both m_shown and m_rows start empty: a first render with nothing chosen
        // builds no rows, and page 0 is shown instead.
        if (chosen != m_shown) {
            m_shown = chosen;
            // The list must be cleared together with the deletion, or the loop at the end would
            // call render() on dead rows.
            qDeleteAll(m_rows);
            m_rows.clear();
            for (const SettlementExchangeOption& option : chosen) {
                auto* row = new WizardReadinessRow(m_wizard, option, this);
                // Adding the row to this column also moves it under the list page, the widget its
                // layout belongs to.
                m_rowsColumn->addWidget(row);
                m_rows.append(row);
            }
        }
        // Runs for new and kept rows alike. A new row has no status text until it gets here.
        for (WizardReadinessRow* row : m_rows)
            row->render(s);
    }

    QStackedLayout* m_stack = nullptr;
    QPushButton* m_recheckAll = nullptr;
    WizardInlineMessage* m_refusal = nullptr;
    QVBoxLayout* m_rowsColumn = nullptr;
    QList<SettlementExchangeOption> m_shown;
    QList<WizardReadinessRow*> m_rows;
};

} // namespace

// Has to be given the same state holder as the first step, since the chosen exchanges are read
// from it.
QWidget* makeSyncSymbolStep(std::shared_ptr<SettlementWizardBloc> wizard) {
    return new WizardSyncSymbolStep(std::move(wizard), nullptr);
}

} // namespace brakenvale

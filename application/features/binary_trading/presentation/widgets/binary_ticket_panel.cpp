/*
 * Builds the order ticket and the stepper it uses for time and stake. Data goes one way round: a
 * click or a committed text becomes an event for the bloc, the bloc's new state calls render(),
 * and render() writes the texts, menus and button states back into the widgets. A stepper knows
 * nothing of the bloc and works only through the four callbacks it is given. The UP and DOWN
 * buttons exist only while the session gate allows placing, and the state then decides whether
 * they are enabled. Callbacks hold the bloc through a QPointer, since it may be destroyed before
 * the widgets.
 */
#include "features/binary_trading/presentation/widgets/binary_ticket_panel.h"

#include "core/themes/theme_controller.h"
#include "core/widgets/common/plain_label.h"
#include "features/binary_trading/presentation/widgets/binary_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace brakenvale::binary {

namespace {

// Covers what render() reads, so a clock tick or live trade progress does not rebuild the menus.
// The payout needs no entry of its own, because it follows from the timeframes and the selected
// timeframe id.
bool ticketFieldsDiffer(const BinaryTradingState& a, const BinaryTradingState& b) {
    return a.catalogLoading != b.catalogLoading || a.placing != b.placing || a.symbols != b.symbols ||
           a.timeframes != b.timeframes || a.selectedSymbolId != b.selectedSymbolId ||
           a.selectedTimeframeId != b.selectedTimeframeId || a.ticketDurationSeconds != b.ticketDurationSeconds ||
           a.stake != b.stake;
}

// A flat fill under white text while it may be pressed; an outline in the side's text tone while
// it may not, so both states read at 4.5:1.
QPushButton* directionButton(const QString& text, const char* key, const QColor& fill, const QColor& tone,
                             QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(key));
    button->setMinimumHeight(52);
    // QString::arg replaces each occurrence of %2, so one tone colours both the text and the
    // border of the disabled button.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px; }"
                       "QPushButton:disabled { background: transparent; color: %2;"
                       " border: 1.5px solid %2; }")
            .arg(fill.name(), tone.name()));
    QFont font = button->font();
    font.setPixelSize(18);
    font.setWeight(QFont::ExtraBold);
    button->setFont(font);
    return button;
}

// A stepper's actions over the ticket's holder (none once it is gone): a typed text read by `parse`
// and sent as `set(value)` (an unreadable one is refused), the steps as `Stepped{-1}` and
// `Stepped{1}`, a choice from its menu as `chosen(id)`.
template <class Stepped, class Parse, class Set, class Chosen>
BinaryTicketStepper::Actions binaryStepperActions(QPointer<BinaryTradingBloc> guard, Parse parse, Set set,
                                                  Chosen chosen) {
    BinaryTicketStepper::Actions actions;
    // False means that nothing was sent, either because the text could not be read or because the
    // bloc is gone. The stepper then puts its last value back.
    actions.commit = [guard, parse, set](const QString& text) {
        const auto value = parse(text);
        if (!value || !guard)
            return false;
        guard->add(set(*value));
        return true;
    };
    actions.decrement = [guard] {
        if (guard)
            guard->add(Stepped{-1});
    };
    actions.increment = [guard] {
        if (guard)
            guard->add(Stepped{1});
    };
    actions.choose = [guard, chosen](const QVariant& id) {
        if (guard)
            guard->add(chosen(id));
    };
    return actions;
}

} // namespace

BinaryTicketStepper::BinaryTicketStepper(const QString& caption, const QString& switchLabel, const QString& allowed,
                                         int maxLength, Actions actions, bool dark, QWidget* parent)
    : QWidget(parent), m_caption(caption), m_actions(std::move(actions)), m_dark(dark) {
    const BinaryColors c = BinaryColors::forTheme(dark);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    PlainLabelOptions captionStyle;
    captionStyle.pixelSize = 11;
    captionStyle.weight = QFont::DemiBold;
    QLabel* title = makePlainLabel(caption, captionStyle, this);
    QPalette tp = title->palette();
    tp.setColor(QPalette::WindowText, c.neutral);
    title->setPalette(tp);
    column->addWidget(title);
    auto* row = new QHBoxLayout;
    auto* minus = new QToolButton(this);
    minus->setText(QStringLiteral("\u2212"));
    // The caption is part of the object names, which keeps the two steppers of one ticket apart.
    minus->setObjectName(QStringLiteral("binary-ticket-minus-") + caption);
    auto* plus = new QToolButton(this);
    plus->setText(QStringLiteral("+"));
    plus->setObjectName(QStringLiteral("binary-ticket-plus-") + caption);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("binary-ticket-input-") + caption);
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->setMaxLength(maxLength);
    // The allowed characters are placed inside a regex character class, so 0-9 is a range and a
    // dot is a plain dot, while a closing bracket or a backslash would need escaping. The
    // validator only filters characters: 1::: passes for the time field and is left to the parser.
    // Being the edit's child, the validator is deleted with it.
    m_edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[%1]*").arg(allowed)), m_edit));
    // Focus changes and the arrow keys are caught here without a subclass of QLineEdit.
    m_edit->installEventFilter(this);
    row->addWidget(minus);
    row->addWidget(m_edit, 1);
    row->addWidget(plus);
    column->addLayout(row);
    m_switch = new QToolButton(this);
    m_switch->setText(switchLabel);
    m_switch->setObjectName(QStringLiteral("binary-ticket-switch-") + caption);
    m_switch->setAutoRaise(true);
    QPalette lp = m_switch->palette();
    lp.setColor(QPalette::ButtonText, c.link);
    m_switch->setPalette(lp);
    QFont linkFont = m_switch->font();
    linkFont.setPixelSize(11);
    linkFont.setWeight(QFont::ExtraBold);
    m_switch->setFont(linkFont);
    QPalette ep = m_edit->palette();
    ep.setColor(QPalette::Base, c.card);
    ep.setColor(QPalette::Text, c.text);
    m_edit->setPalette(ep);
    QFont editFont = m_edit->font();
    editFont.setPixelSize(16);
    editFont.setBold(true);
    m_edit->setFont(editFont);
    column->addWidget(m_switch, 0, Qt::AlignHCenter);
    connect(minus, &QToolButton::clicked, this, [this] { step(false); });
    connect(plus, &QToolButton::clicked, this, [this] { step(true); });
    // Enter only drops the focus. The resulting FocusOut does the commit, so both ways of
    // finishing share one path and the text is not sent twice.
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { m_edit->clearFocus(); });
    connect(m_switch, &QToolButton::clicked, this, [this] {
        // Commits a typed text before the menu opens, so a choice made there is sent after it and
        // not before.
        m_edit->clearFocus();
        openChoices();
    });
}

bool BinaryTicketStepper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn) {
            // Queued, because a mouse click that gives the focus places the cursor afterwards and
            // would undo a selection made right away.
            QMetaObject::invokeMethod(m_edit, &QLineEdit::selectAll, Qt::QueuedConnection);
        } else if (event->type() == QEvent::FocusOut) {
            commit();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                step(key == Qt::Key_Up);
                // Swallows the key so that the line edit does not handle it too; other keys pass
                // on to it.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BinaryTicketStepper::commit() {
    const QString text = m_edit->text();
    // Leaving the field with its text unchanged sends nothing.
    if (text == m_valueText)
        return;
    const bool accepted = m_actions.commit && m_actions.commit(text);
    // A refused text is replaced by the last value from the state, but not while the field still
    // has the focus, so the user can go on editing it.
    if (!accepted && !m_edit->hasFocus())
        m_edit->setText(m_valueText);
}

void BinaryTicketStepper::step(bool up) {
    // A tool button does not take the focus when clicked, so the typed text is committed here
    // first. With 150 typed over 100, plus sends the stake of 150 and then the step, which makes
    // the step count from 150.
    if (m_edit->hasFocus())
        m_edit->clearFocus();
    if (up && m_actions.increment)
        m_actions.increment();
    else if (!up && m_actions.decrement)
        m_actions.decrement();
}

void BinaryTicketStepper::setValueText(const QString& text) {
    // Stored even while the user is typing, so a text refused later gives way to the newest value
    // and not to the one shown when editing began.
    m_valueText = text;
    if (!m_edit->hasFocus())
        m_edit->setText(text);
}

void BinaryTicketStepper::setChoices(QList<Choice> choices) {
    m_choices = std::move(choices);
}

void BinaryTicketStepper::openChoices() {
    // With no choices the switch does nothing, rather than opening an empty menu.
    if (m_choices.isEmpty())
        return;
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu cannot be deleted at the end of this method. It deletes
    // itself on closing, and each opening builds a new one.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    ThemeController::themePopup(menu, m_dark);
    for (qsizetype i = 0; i < m_choices.size(); ++i) {
        const Choice& choice = m_choices.at(i);
        QAction* action = menu->addAction(choice.label);
        action->setCheckable(true);
        action->setChecked(choice.selected);
        action->setObjectName(i == 0 ? QStringLiteral("binary-ticket-choice-overlay-") + m_caption
                                     : QStringLiteral("binary-ticket-choice-%1-%2").arg(m_caption, choice.label));
        // Copied for the lambda: a render while the menu is open may replace m_choices and leave
        // the reference dangling.
        const QVariant value = choice.value;
        connect(action, &QAction::triggered, this, [this, value] {
            if (m_actions.choose)
                m_actions.choose(value);
        });
    }
    // Opens 6 pixels below the stepper, aligned with its left edge.
    menu->popup(mapToGlobal(QPoint(0, height() + 6)));
}

BinaryTicketPanel::BinaryTicketPanel(BinaryTradingBloc& bloc, Context context, QWidget* parent)
    : QWidget(parent), m_bloc(&bloc), m_context(std::move(context)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 12);
    column->setSpacing(0);
    m_symbolMenu = new QToolButton(this);
    m_symbolMenu->setObjectName(QStringLiteral("binary-symbol-menu"));
    // A plain click opens the menu, with no separate default action.
    m_symbolMenu->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_symbolMenu);
    ThemeController::themePopup(menu, m_context.dark);
    m_symbolMenu->setMenu(menu);
    QPointer<BinaryTradingBloc> guard = m_bloc;
    // Each opening asks for fresh symbols. The menu shows the entries it already has and is
    // rebuilt by render() once a state with changed symbols arrives.
    connect(menu, &QMenu::aboutToShow, this, [guard] {
        if (guard)
            guard->add(BinarySymbolsRefreshRequested{});
    });
    column->addWidget(m_symbolMenu);
    column->addSpacing(10);
    column->addWidget(new BinaryLivePriceCard(bloc, m_context.prices, m_context.nowUtc, m_context.dark, this));
    column->addSpacing(10);
    // The two routes send different events: a typed time goes out as a number of seconds, which
    // need not match a timeframe, while a menu choice carries a timeframe id.
    const BinaryTicketStepper::Actions time = binaryStepperActions<BinaryTimeframeStepped>(
        guard, &parseBinaryDurationInput, [](qint64 seconds) { return BinaryTicketDurationSet{seconds}; },
        [](const QVariant& id) { return BinaryTimeframeSelected{id.toLongLong()}; });
    m_time = new BinaryTicketStepper(QStringLiteral("Time"), QStringLiteral("SWITCH TIME"),
                                     QStringLiteral("0-9:smhSMH."), 12, time, m_context.dark, this);
    column->addWidget(m_time);
    column->addSpacing(12);
    // Here both routes send the same event, because a choice's value is the amount itself and not
    // an id.
    const BinaryTicketStepper::Actions stake = binaryStepperActions<BinaryStakeStepped>(
        guard, &parseBinaryMoneyInput, [](double amount) { return BinaryStakeSet{amount}; },
        [](const QVariant& amount) { return BinaryStakeSet{amount.toDouble()}; });
    // Digits, dot, comma, the rupee sign and spaces may be typed; making an amount of them is left
    // to the parser.
    m_investment = new BinaryTicketStepper(QStringLiteral("Investment"), QStringLiteral("SWITCH"),
                                           QStringLiteral("0-9.,\u20B9 "), 16, stake, m_context.dark, this);
    column->addWidget(m_investment);
    column->addSpacing(16);
    m_payout = new BinaryWinPayoutDetails(m_context.dark, this);
    column->addWidget(m_payout);
    m_placeArea = new QWidget(this);
    auto* placeColumn = new QVBoxLayout(m_placeArea);
    placeColumn->setContentsMargins(0, 14, 0, 0);
    placeColumn->setSpacing(8);
    column->addWidget(m_placeArea);
    // Runs before the first render, so that render() finds the buttons and can set whether they
    // are enabled.
    applyPlaceGate();
    if (m_context.watchMayPlace) {
        // The watcher keeps the callback outside this panel, so the callback must not rely on a
        // bare this.
        QPointer<BinaryTicketPanel> self(this);
        m_context.watchMayPlace(this, [self] {
            if (self)
                self->applyPlaceGate();
        });
    }
    column->addStretch(1);
    connect(&bloc, &StateHolder::stateChanged, this, [this] { render(); });
    render(true);
}

// Reads the gate anew on each call and creates or deletes the two buttons to match it. A missing
// gate function counts as a refusal.
void BinaryTicketPanel::applyPlaceGate() {
    const bool allowed = m_context.mayPlace && m_context.mayPlace();
    // Both buttons are made and deleted together, so m_up alone tells which answer was applied
    // last. A notice that repeats that answer changes nothing.
    if (allowed == (m_up != nullptr))
        return;
    if (!allowed) {
        delete m_up;
        delete m_down;
        // render() tests these pointers before use, so they must not keep the deleted buttons.
        m_up = m_down = nullptr;
        m_placeArea->hide();
        return;
    }
    const BinaryColors c = BinaryColors::forTheme(m_context.dark);
    QPointer<BinaryTradingBloc> guard = m_bloc;
    m_up = directionButton(QStringLiteral("UP"), "binary-ticket-up", c.winFill, c.win, m_placeArea);
    m_down = directionButton(QStringLiteral("DOWN"), "binary-ticket-down", c.lossFill, c.loss, m_placeArea);
    m_placeArea->layout()->addWidget(m_up);
    m_placeArea->layout()->addWidget(m_down);
    connect(m_up, &QPushButton::clicked, this, [guard] {
        if (guard)
            guard->add(BinaryTradePlaced{QStringLiteral("UP")});
    });
    connect(m_down, &QPushButton::clicked, this, [guard] {
        if (guard)
            guard->add(BinaryTradePlaced{QStringLiteral("DOWN")});
    });
    m_placeArea->show();
    // New buttons start out enabled and the state may not have changed, so a plain render would
    // return early and leave them so. During construction m_shown is still empty, and the
    // constructor renders by itself.
    if (m_shown)
        render(true);
}

void BinaryTicketPanel::render(bool force) {
    if (!m_bloc)
        return;
    const BinaryTradingState& s = m_bloc->state();
    // The forced path serves new buttons, which need their state set although no ticket field
    // differs.
    if (!force && m_shown && !ticketFieldsDiffer(*m_shown, s))
        return;
    m_shown = s;
    const std::optional<BinarySymbol> symbol = s.selectedSymbol();
    // The button's own menu mark follows the title.
    m_symbolMenu->setText(symbol ? symbol->displayTitle() : QStringLiteral("Select asset"));
    QMenu* menu = m_symbolMenu->menu();
    // Clearing deletes the actions the menu owns, and their connections go with them, so repeated
    // renders do not pile up handlers.
    menu->clear();
    QPointer<BinaryTradingBloc> guard = m_bloc;
    for (const BinarySymbol& item : s.symbols) {
        QAction* action = menu->addAction(item.displayTitle());
        action->setObjectName(QStringLiteral("binary-symbol-choice-%1").arg(item.id));
        action->setCheckable(true);
        // Compares with the resolved symbol, so the tick is on the first entry when the stored id
        // is not in the list.
        action->setChecked(symbol && symbol->id == item.id);
        const qint64 id = item.id;
        connect(action, &QAction::triggered, this, [guard, id] {
            if (guard)
                guard->add(BinarySymbolSelected{id});
        });
    }
    m_time->setValueText(formatBinaryDuration(s.displayDurationSeconds()));
    QList<BinaryTicketStepper::Choice> durations;
    for (const BinaryTimeframe& t : s.timeframes) {
        // Disabled timeframes are not offered. The tick goes by duration and not by id: a typed 60
        // seconds ticks an enabled one-minute entry, and a typed 90 ticks nothing unless an
        // enabled timeframe lasts that long.
        if (t.enabled)
            durations.append({QVariant(t.id), formatBinaryDuration(t.durationSeconds),
                              t.durationSeconds == s.displayDurationSeconds()});
    }
    m_time->setChoices(durations);
    m_investment->setValueText(formatBinaryMoney(s.stake));
    QList<BinaryTicketStepper::Choice> presets;
    // The presets depend on the timeframe, so without one the list is empty and the switch opens
    // nothing. The stake is compared with a small tolerance, since equal amounts may differ in the
    // last bits of a double.
    if (const std::optional<BinaryTimeframe> timeframe = s.selectedTimeframe()) {
        for (double preset : binaryStakePresets(*timeframe))
            presets.append({QVariant(preset), formatBinaryMoney(preset), std::fabs(preset - s.stake) < 1e-8});
    }
    m_investment->setChoices(presets);
    // Profit and total are passed apart: a stake of 200 at 85 percent gives a profit of 170 and a
    // total of 370.
    m_payout->setFigures(s.stake, s.payoutPercent(), s.payoutPercent() * s.stake / 100, s.payoutAmount());
    const bool canPlace = s.canPlace();
    // The buttons are null while the gate refuses. Where they exist, a running placement, a
    // loading catalogue or a stake outside the limits disables them.
    if (m_up)
        m_up->setEnabled(canPlace);
    if (m_down)
        m_down->setEnabled(canPlace);
}

} // namespace brakenvale::binary

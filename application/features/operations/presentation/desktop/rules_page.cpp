/*
 * Shows the rules of one chosen language as a list of cards and, in the managing variant, lets
 * them be added, edited and removed. User actions become events added to the bloc; its
 * stateChanged signal leads back to render(), which redraws the form's header and the cards from
 * the state. The language index, the edited id and its sequence live in the page, so save() reads
 * them together with the form's text. An edit starts from a card's button and ends through
 * clearForm(); while it lasts, save() sends an update instead of a create.
 */
#include "features/operations/presentation/desktop/rules_page.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "features/operations/domain/message_text_rules.h"
#include "features/operations/presentation/admin_messages_form.h"
#include "features/operations/presentation/desktop/message_form.h"
#include "features/operations/presentation/desktop/message_text_editor.h"
#include "features/operations/presentation/desktop/operations_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace brakenvale::operations {

namespace {

// Returns the first problem found, or nothing when the form can be saved, so one message appears
// at a time. Both texts are expected trimmed, as save() passes them; otherwise a title of blanks
// would pass the empty test. A title of exactly 100 passes and 101 is refused.
std::optional<QString> rpFormProblem(const QString& title, const QString& content) {
    if (title.isEmpty())
        return QStringLiteral("Enter a title");
    if (content.isEmpty())
        return QStringLiteral("Enter rule content");
    if (messageTextLength(title) > 100)
        return QStringLiteral("Title must be at most 100 characters");
    if (messageTextLength(content) > 5000)
        return QStringLiteral("Content must be at most 5000 characters");
    return std::nullopt;
}

} // namespace

RulesPage::RulesPage(std::shared_ptr<RulesBloc> bloc, Variant variant, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)), m_variant(variant) {
    setObjectName(variant.manageMode ? QStringLiteral("rulesManagePage") : QStringLiteral("rulesPage"));
    auto* column = new QVBoxLayout(this);
    const int side = variant.padded ? 24 : 0;
    column->setContentsMargins(side, 0, side, 0);
    column->setSpacing(8);
    m_tabs = new AppTabBar(adminMessageLanguages(), 0, {.style = AppTabBarStyle::underline}, this);
    m_tabs->setObjectName(QStringLiteral("rulesLanguages"));
    column->addWidget(m_tabs);
    if (variant.showForm) {
        m_form = addMessageForm(
            this, column,
            {.names = QStringLiteral("rules"), .titleHint = QStringLiteral("e.g. Trading rules"), .editorHeight = 200});
        // Emptying the form while a request runs would drop the text being saved, and a failed
        // save could then not be repeated from it.
        connect(m_form.addNew, &QPushButton::clicked, this, [this] {
            if (!messageListBusy(m_bloc->state()))
                clearForm();
        });
        connect(m_form.update, &QAbstractButton::clicked, this, &RulesPage::save);
    }
    m_cards = addMessageList(this, column, QStringLiteral("rulesList"));

    connect(m_tabs, &AppTabBar::tabChanged, this, &RulesPage::chooseLanguage);
    // A successful save empties the form and ends the edit, while a failure leaves the text,
    // edited id and sequence in place for another try. Either way the page is drawn again.
    connect(m_bloc.get(), &RulesBloc::stateChanged, this, [this] {
        const RulesState& state = m_bloc->state();
        if (state.savedMessage) {
            clearForm();
            AppToast::show(this, {.message = *state.savedMessage, .tone = SnackBarTone::success});
        } else if (state.saveFailureMessage) {
            AppToast::show(this, {.message = *state.saveFailureMessage, .tone = SnackBarTone::error});
        }
        render();
    });
    render();
    m_bloc->add(LoadRules{adminMessageLanguages().at(0)});
}

// Also runs in the read-only variant, through chooseLanguage(), where the form's fields do not
// exist. Dropping the edited id turns the next save into a create.
void RulesPage::clearForm() {
    if (m_form.title)
        m_form.title->clear();
    if (m_form.content)
        m_form.content->setText(QString());
    m_editedId.reset();
    m_sequence = 1;
    render();
}

void RulesPage::chooseLanguage(int index) {
    if (index == m_language || index < 0 || index >= adminMessageLanguages().size())
        return;
    // Set before the tab bar is touched: if setSelectedIndex() reports the change again, that call
    // returns at the equal index instead of loading twice.
    m_language = index;
    m_tabs->setSelectedIndex(index);
    // The edited id and sequence belong to a rule of the language being left, so the edit ends
    // here.
    clearForm();
    m_bloc->add(LoadRules{adminMessageLanguages().at(index)});
}

void RulesPage::save() {
    const RulesState& state = m_bloc->state();
    if (messageListBusy(state))
        return;
    const QString title = m_form.title->text().trimmed();
    const QString content = m_form.content->text().trimmed();
    if (std::optional<QString> problem = rpFormProblem(title, content)) {
        AppToast::show(this, {.message = *problem, .tone = SnackBarTone::warning});
        return;
    }
    const QString language = adminMessageLanguages().at(m_language);
    // The new rule goes after the highest sequence of its own language: 1, 2 and 5 give 6, with
    // the gap left open, and a language without rules starts at 1.
    qint64 highest = 0;
    for (const RuleEntity& rule : state.rules)
        if (rule.language == language)
            highest = std::max(highest, rule.sequence);
    const qint64 next = highest + 1;
    // The answer may come when the page is already gone, so the callback checks a QPointer and
    // carries copies of the texts checked above.
    QPointer<RulesPage> self(this);
    ConfirmActionDialog::confirmUpdate(this, [self, title, content, next, language] {
        if (!self)
            return;
        // An edit sends the rule's own sequence back and so keeps its place; the computed next
        // number serves new rules alone.
        if (self->m_editedId)
            self->m_bloc->add(UpdateRule{*self->m_editedId, language, title, content, self->m_sequence});
        else
            self->m_bloc->add(CreateRule{language, title, content, next});
    });
}

void RulesPage::remove(const RuleEntity& rule) {
    confirmMessageCardRemoval<DeactivateRule>(this, rule.id,
                                              QStringLiteral("This rule will be deactivated and hidden from the list."),
                                              QStringLiteral("Remove rule?"));
}

void RulesPage::render() {
    if (m_variant.showForm) {
        const RulesState& state = m_bloc->state();
        const bool busy = messageListBusy(state);
        const QString language = adminMessageLanguages().at(m_language);
        m_form.header->setText((m_editedId ? QStringLiteral("Edit rule (") : QStringLiteral("Add rule (")) + language +
                               u')');
        m_form.addNew->setVisible(bool(m_editedId));
        m_form.addNew->setEnabled(!busy);
        m_form.update->setLoading(busy);
    }
    renderList();
}

void RulesPage::renderList() {
    const RulesState& state = m_bloc->state();
    const auto muted = [this](const QString& text, const QString& name) {
        return operationsLabel(text, VisualRole::mutedText, m_cards.body, name);
    };
    if (showMessageListStatus(m_cards.list, state, QStringLiteral("rules"), muted))
        return;
    const QString language = adminMessageLanguages().at(m_language);
    QList<RuleEntity> shown;
    for (const RuleEntity& rule : state.rules)
        if (rule.language == language)
            shown.append(rule);
    // Sequences 2, 3, 1 are listed as 3, 2, 1 when managing and as 1, 2, 3 when reading. Rules
    // with equal sequences keep the order of the state in both.
    std::stable_sort(shown.begin(), shown.end(), [this](const RuleEntity& a, const RuleEntity& b) {
        return m_variant.manageMode ? a.sequence > b.sequence : a.sequence < b.sequence;
    });
    if (shown.isEmpty()) {
        addMessageListNote(
            m_cards.list, muted(QStringLiteral("No rules found for ") + language + u'.', QStringLiteral("rulesEmpty")));
        return;
    }
    QPointer<RulesPage> self(this);
    for (const RuleEntity& rule : shown) {
        auto* card = new QFrame(m_cards.body);
        card->setObjectName(QStringLiteral("ruleCard_") + rule.id);
        card->setFrameShape(QFrame::StyledPanel);
        card->setProperty("highlighted", m_editedId == rule.id);
        auto* row = new QHBoxLayout(card);
        auto* texts = new QVBoxLayout;
        if (!rule.title.trimmed().isEmpty())
            texts->addWidget(operationsLabel(rule.title, VisualRole::title, card, QStringLiteral("ruleTitle")));
        QLabel* body = operationsLabel(rule.rule(), VisualRole::text, card, QStringLiteral("ruleText"));
        if (m_variant.manageMode)
            body->setMaximumHeight(body->fontMetrics().lineSpacing() * 3);
        texts->addWidget(body);
        row->addLayout(texts, 1);
        if (m_variant.manageMode) {
            const MessageCardButtons buttons =
                addMessageCardButtons(card, row, QStringLiteral("ruleEdit"), QStringLiteral("ruleRemove"), false);
            // The handlers run after this loop and its list are gone, so they hold a copy of the
            // rule.
            const RuleEntity copy = rule;
            connect(buttons.edit, &QToolButton::clicked, this, [self, copy] {
                // Waits for the event loop, because render() builds the card list anew and the
                // clicked button would still be inside its own signal.
                QTimer::singleShot(0, self, [self, copy] {
                    if (!self || !self->m_form.title)
                        return;
                    self->m_editedId = copy.id;
                    self->m_sequence = copy.sequence;
                    self->m_form.title->setText(copy.title);
                    self->m_form.content->setText(copy.content);
                    self->render();
                });
            });
            connect(buttons.remove, &QToolButton::clicked, this, [self, copy] {
                if (self)
                    self->remove(copy);
            });
        }
        m_cards.list->addWidget(card);
    }
    m_cards.list->addStretch(1);
}

} // namespace brakenvale::operations

/*
 * Draws the review of the wizard from the sections that ProfileSummaryRows::sections() derives
 * from one state. A loader and a content column share a stacked layout, and render() picks the
 * page for each state it receives. The column is redrawn only when the sections changed; draw()
 * reads m_sections, so that must be stored first. Titles and texts are recorded while the widgets
 * are made, which keeps both lists in step with the screen. As the preview step, the view also
 * requests the validation itself.
 */
#include "features/user_wizard/presentation/desktop/profile_summary_view.h"

#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/common/app_loading_text.h"
#include "features/user_wizard/presentation/user_form_bloc.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

// A blank text is drawn as "-", while the tooltip keeps the text as it came. The Ignored width
// lets a long value be cut instead of widening the page, so the tooltip is where it can be read in
// full.
QLabel* summaryBox(const QString& text, QWidget* parent) {
    auto* box = new QLabel(text.trimmed().isEmpty() ? QStringLiteral("-") : text, parent);
    box->setObjectName(QStringLiteral("summaryValueBox"));
    box->setMargin(8);
    // One line that keeps its height when the review is taller than its page (the page scrolls).
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    box->setToolTip(text);
    const ThemePalette palette = ThemePalette::of(parent);
    box->setStyleSheet(
        QStringLiteral("QLabel#summaryValueBox { border: 1px solid %1; border-radius: 6px; background: %2; }")
            .arg(palette.role(VisualRole::border).name(QColor::HexArgb),
                 palette.color(ColorRole::hoverFill).name(QColor::HexArgb)));
    return box;
}

QLabel* summaryMuted(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    setTextRole(label, VisualRole::mutedText);
    return label;
}

} // namespace

ProfileSummaryView::ProfileSummaryView(UserFormBloc& bloc, bool previewStep, QWidget* parent)
    : UserFormStepView(bloc, parent), m_previewStep(previewStep) {
    setObjectName(QStringLiteral("profileSummary"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* panel = makeUserFormPanel(this);
    outer->addWidget(panel);
    auto* holder = new QVBoxLayout(panel);
    holder->setContentsMargins(16, 16, 16, 16);
    m_stack = new QStackedLayout;
    holder->addLayout(m_stack);
    m_loader = new AppLoadingText(QStringLiteral("Loading..."), panel);
    m_loader->setMinimumHeight(200);
    m_content = new QWidget(panel);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    m_content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Added first, the loader is the current page until render() switches.
    m_stack->addWidget(m_loader);
    m_stack->addWidget(m_content);
    // The zero timer runs this from the event loop, after the constructor has returned. With
    // `this` as context it is dropped if the view is destroyed first; blocAlive() covers a bloc
    // that went before the view.
    if (m_previewStep)
        QTimer::singleShot(0, this, [this] {
            if (!blocAlive())
                return;
            send(RestoreAllowedExchangesEvent{});
            // Read after the restore was sent, so the checks see the state as it stands then. A
            // preview already there, a running validation or a submit in progress means no further
            // request.
            const UserFormState& state = this->bloc().state();
            if (!state.draftPreview && state.usesDraftApiFlow() && !state.isValidatingDraft && !state.isSubmitting)
                send(ValidateDraftForPreviewEvent{});
        });
    // Last, because render() needs the stack and both of its pages.
    start();
}

void ProfileSummaryView::render(const std::optional<UserFormState>&, const UserFormState& next) {
    // Without a server draft (an edit) there is nothing to wait for: the wizard's own fields show.
    if (m_previewStep && next.usesDraftApiFlow() && (next.isValidatingDraft || !next.draftPreview)) {
        // A running validation brings the loader back even when an older preview exists, so the
        // earlier draft is not shown as the current one.
        m_stack->setCurrentWidget(m_loader);
        return;
    }
    const QList<SummarySection> sections = ProfileSummaryRows::sections(next);
    // Sections compare by value, so a state that differs elsewhere leaves the widgets alone. The
    // empty title list forces the first drawing even if the new sections equal the default
    // m_sections.
    if (sections != m_sections || m_titles.isEmpty()) {
        m_sections = sections;
        draw(next);
    }
    m_stack->setCurrentWidget(m_content);
}

void ProfileSummaryView::draw(const UserFormState&) {
    // takeAt() hands the item to the caller and leaves its widget alive, so both need deleting.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* widget = item->widget())
            delete widget;
        else if (QLayout* layout = item->layout())
            delete layout;
        delete item;
    }
    m_titles.clear();
    m_texts.clear();
    for (const SummarySection& section : std::as_const(m_sections)) {
        auto* title = new QLabel(section.title, m_content);
        QFont bold = title->font();
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() + 1);
        title->setFont(bold);
        m_column->addWidget(title);
        m_titles.append(section.title);
        m_texts.append(section.title);
        // One widget per section holds all its blocks, so deleting it in the loop above also
        // removes the labels and layouts inside.
        auto* box = new QWidget(m_content);
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        boxColumn->setSpacing(6);
        for (const SummaryBlock& block : section.blocks) {
            switch (block.kind) {
            case SummaryBlock::Kind::fieldRows:
                for (const QStringList& row : block.rows) {
                    auto* line = new QHBoxLayout;
                    line->addWidget(summaryBox(row.value(0), box), 1);
                    // Box and stretch have equal weight, so a lone value fills the left half and
                    // lines up with the first box of a two-value row.
                    if (row.size() > 1 && !row[1].isEmpty())
                        line->addWidget(summaryBox(row[1], box), 1);
                    else
                        line->addStretch(1);
                    boxColumn->addLayout(line);
                    m_texts.append(row.join(QStringLiteral(" | ")));
                }
                break;
            case SummaryBlock::Kind::labelledBoxes: {
                auto* line = new QHBoxLayout;
                for (const QStringList& pair : block.rows) {
                    auto* cell = new QVBoxLayout;
                    cell->addWidget(summaryMuted(pair.value(0), box));
                    cell->addWidget(summaryBox(pair.value(1), box));
                    line->addLayout(cell, 1);
                    m_texts.append(pair.join(QStringLiteral(": ")));
                }
                boxColumn->addLayout(line);
                break;
            }
            case SummaryBlock::Kind::chips: {
                QStringList chips;
                // The marks are plain text in one wrapping label: A checked and B unchecked give
                // "☑ A    ☐ B".
                for (const auto& [label, checked] : block.chips)
                    chips.append((checked ? QStringLiteral("\u2611 ") : QStringLiteral("\u2610 ")) + label);
                auto* label = new QLabel(chips.join(QStringLiteral("    ")), box);
                label->setWordWrap(true);
                boxColumn->addWidget(label);
                m_texts.append(chips.join(QStringLiteral(" ")));
                break;
            }
            case SummaryBlock::Kind::table: {
                // A table without rows shows its `text` instead of bare headers, and the break
                // leaves the switch before a grid is made.
                if (block.rows.isEmpty()) {
                    boxColumn->addWidget(summaryMuted(block.text, box));
                    m_texts.append(block.text);
                    break;
                }
                auto* grid = new QGridLayout;
                grid->setHorizontalSpacing(12);
                for (qsizetype c = 0; c < block.headers.size(); ++c) {
                    auto* header = new QLabel(block.headers[c], box);
                    QFont font = header->font();
                    font.setBold(true);
                    header->setFont(font);
                    header->setAlignment(block.numeric.value(c) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
                    grid->addWidget(header, 0, int(c));
                }
                // Line breaks inside headers and cells become spaces, since m_texts holds one line
                // per entry: "Max\nLot" and "Min" give "Max Lot | Min".
                m_texts.append(block.headers.join(QStringLiteral(" | ")).replace(QLatin1Char('\n'), QLatin1Char(' ')));
                for (qsizetype r = 0; r < block.rows.size(); ++r) {
                    for (qsizetype c = 0; c < block.rows[r].size(); ++c) {
                        auto* cell = new QLabel(block.rows[r][c], box);
                        cell->setAlignment(block.numeric.value(c) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
                        // Grid row 0 holds the headers, so data row 0 lands in grid row 1.
                        grid->addWidget(cell, int(r) + 1, int(c));
                    }
                    m_texts.append(
                        block.rows[r].join(QStringLiteral(" | ")).replace(QLatin1Char('\n'), QLatin1Char(' ')));
                }
                boxColumn->addLayout(grid);
                break;
            }
            case SummaryBlock::Kind::note:
                boxColumn->addWidget(summaryMuted(block.text, box));
                m_texts.append(block.text);
                break;
            case SummaryBlock::Kind::text:
                boxColumn->addWidget(new QLabel(block.text, box));
                m_texts.append(block.text);
                break;
            }
        }
        m_column->addWidget(box);
    }
}

// Compares the current page and not visibility, so the answer also holds while the view itself is
// not on screen.
bool ProfileSummaryView::loaderShown() const {
    return m_stack->currentWidget() == m_loader;
}

} // namespace brakenvale

/*
 * Shows the win and loss percentages of one time window in a card that can be hidden to a small
 * chip, and connects that card to the trading state. The host listens to the bloc, decides whether
 * the overlay is visible and passes on new inputs only when they differ from the last ones. The
 * overlay stores those inputs and redraws itself from them, so its hide, show and fold buttons
 * just flip a flag and render again without asking the bloc.
 */
#include "features/binary_trading/presentation/widgets/binary_trade_window_overlay.h"

#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "features/binary_trading/presentation/widgets/binary_colors.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace brakenvale::binary {

namespace {

// Whole values lose the decimal and others keep one: 62 gives "62%" and 62.54 gives "62.5%". The
// test looks at the unrounded value, so 62.97 gives "63.0%".
QString pctText(double value) {
    if (value == std::trunc(value))
        return QString::number(qint64(value)) + u'%';
    return QString::number(value, 'f', 1) + u'%';
}

QLabel* figure(const QColor& colour, int size, QWidget* parent) {
    PlainLabelOptions options;
    options.pixelSize = size;
    options.weight = QFont::Bold;
    options.alignment = Qt::AlignCenter;
    QLabel* label = makePlainLabel(QString(), options, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

// The card and the chip are both built once and stay alive; render switches their visibility. The
// closing render needs all the member widgets to exist, so it has to stay last.
BinaryTradeWindowOverlay::BinaryTradeWindowOverlay(bool dark, QWidget* parent) : QWidget(parent), m_dark(dark) {
    const BinaryColors c = BinaryColors::forTheme(dark);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("binary-trade-window-overlay"));
    auto* card = new QVBoxLayout(m_card);
    card->setContentsMargins(10, 8, 10, 8);
    auto* stats = new QGridLayout;
    stats->setObjectName(QStringLiteral("binary-trade-window-stats"));
    stats->addWidget(figure(c.neutral, 10, m_card), 0, 0);
    stats->addWidget(figure(c.neutral, 10, m_card), 0, 1);
    // The two headings were added without keeping pointers, so they are fetched back by grid
    // position. The casts rely on cells (0, 0) and (0, 1) holding the labels placed just above.
    static_cast<QLabel*>(stats->itemAtPosition(0, 0)->widget())->setText(QStringLiteral("WIN"));
    static_cast<QLabel*>(stats->itemAtPosition(0, 1)->widget())->setText(QStringLiteral("LOSS"));
    m_winPct = figure(c.win, 16, m_card);
    m_lossPct = figure(c.loss, 16, m_card);
    stats->addWidget(m_winPct, 1, 0);
    stats->addWidget(m_lossPct, 1, 1);
    QLabel* winLabel = figure(c.neutral, 9, m_card);
    winLabel->setText(QStringLiteral("WINNING AMOUNT"));
    QLabel* lossLabel = figure(c.neutral, 9, m_card);
    lossLabel->setText(QStringLiteral("LOSING AMOUNT"));
    stats->addWidget(winLabel, 2, 0);
    stats->addWidget(lossLabel, 2, 1);
    m_winAmount = figure(c.win, 12, m_card);
    m_lossAmount = figure(c.loss, 12, m_card);
    stats->addWidget(m_winAmount, 3, 0);
    stats->addWidget(m_lossAmount, 3, 1);
    auto* hide = new QToolButton(m_card);
    hide->setObjectName(QStringLiteral("binary-trade-window-hide"));
    AppFonts::showIcon(hide, IconGlyph::close, 14);
    hide->setToolTip(QStringLiteral("Hide window"));
    hide->setAccessibleName(QStringLiteral("Hide window"));
    stats->addWidget(hide, 0, 2);
    card->addLayout(stats);
    m_targets = figure(c.text, 10, m_card);
    m_targets->setWordWrap(true);
    card->addWidget(m_targets);
    m_bySymbolHeader = new QToolButton(m_card);
    m_bySymbolHeader->setObjectName(QStringLiteral("binary-trade-window-by-symbol"));
    m_bySymbolHeader->setAutoRaise(true);
    m_bySymbolHeader->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_bySymbolHeader->setLayoutDirection(Qt::RightToLeft); // the fold mark after the words
    m_bySymbolHeader->setText(QStringLiteral("BY SYMBOL"));
    // In the card's text tone, as its fold mark: the window around it keeps the program's palette.
    QPalette header = m_bySymbolHeader->palette();
    header.setColor(QPalette::ButtonText, c.text);
    m_bySymbolHeader->setPalette(header);
    card->addWidget(m_bySymbolHeader);
    m_bySymbol = figure(c.text, 10, m_card);
    // Replaces the centring that figure sets, so that the rows of the list start at the same edge.
    m_bySymbol->setAlignment(Qt::AlignLeft);
    card->addWidget(m_bySymbol);
    stack->addWidget(m_card);
    m_chip = new QWidget(this);
    m_chip->setObjectName(QStringLiteral("binary-trade-window-overlay-collapsed"));
    auto* chipRow = new QVBoxLayout(m_chip);
    chipRow->setContentsMargins(0, 0, 0, 0);
    // This button belongs to the chip, not the card: hiding the card hides its children too, and
    // there would be no way back.
    auto* show = new QToolButton(m_chip);
    show->setObjectName(QStringLiteral("binary-trade-window-show"));
    show->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    show->setIcon(AppFonts::glyphIcon(IconGlyph::radioButtonChecked, 14, c.text));
    show->setText(QStringLiteral("WINDOW"));
    show->setToolTip(QStringLiteral("Show window"));
    chipRow->addWidget(show);
    stack->addWidget(m_chip);
    connect(hide, &QToolButton::clicked, this, [this] {
        m_hidden = true;
        render();
    });
    connect(show, &QToolButton::clicked, this, [this] {
        m_hidden = false;
        render();
    });
    connect(m_bySymbolHeader, &QToolButton::clicked, this, [this] {
        m_bySymbolExpanded = !m_bySymbolExpanded;
        render();
    });
    render();
}

// Trims and lowers the key before looking it up, so " 1M " is searched for as "1m". A key that
// binaryWindowKeys() does not contain falls back to "1m".
QString BinaryTradeWindowOverlay::resolvedKey(const QString& key) {
    const QString k = key.trimmed().toLower();
    return binaryWindowKeys().contains(k) ? k : QStringLiteral("1m");
}

void BinaryTradeWindowOverlay::setInputs(const std::optional<BinaryTradeWindowPct>& windowPct,
                                         const QString& selectedWindowKey, double payoutPercent) {
    // The comparison is with the raw key of the previous call, not the resolved one, so it must
    // come before m_inputKey is overwritten. The key is resolved again when the input changed or
    // when the current selection is not a known window.
    if (selectedWindowKey != m_inputKey || !binaryWindowKeys().contains(m_selectedKey))
        m_selectedKey = resolvedKey(selectedWindowKey);
    m_inputKey = selectedWindowKey;
    m_pct = windowPct;
    m_payout = payoutPercent;
    render();
}

void BinaryTradeWindowOverlay::render() {
    m_card->setVisible(!m_hidden);
    m_chip->setVisible(m_hidden);
    // While hidden, the card's texts are left as they were. The inputs are still stored by
    // setInputs, and the show button calls render again, which brings the texts up to date.
    if (m_hidden)
        return;
    // With no percentages at all, an empty bucket stands in, so the labels are overwritten and do
    // not keep figures from an earlier window.
    const BinaryTradeWindowBucket bucket =
        m_pct ? m_pct->bucketOrEmpty(m_selectedKey) : BinaryTradeWindowBucket::empty(m_selectedKey);
    // The losing amount is passed first to match the crossed percentages below: a bucket with
    // losingPct 60 and winningPct 40 shows WIN 60% and LOSS 40%. bySymbolRows crosses the two in
    // the same way, so these places have to change together or the card would contradict its own
    // list.
    const auto [winning, losing] = binaryWindowPctDisplayAmounts(bucket.losingAmount, m_payout, bucket.winningAmount);
    m_winPct->setText(pctText(bucket.losingPct));
    m_lossPct->setText(pctText(bucket.winningPct));
    m_winAmount->setText(formatBinaryMoney(winning, true));
    m_lossAmount->setText(formatBinaryMoney(losing, true));
    m_targets->setText(bucket.symbolNames().join(QStringLiteral(" \u2022 ")));
    m_targets->setVisible(!bucket.targets.isEmpty());
    const bool hasSymbols = m_pct && !m_pct->bySymbol.isEmpty();
    m_bySymbolHeader->setVisible(hasSymbols);
    m_bySymbolHeader->setIcon(AppFonts::glyphIcon(m_bySymbolExpanded ? IconGlyph::expandLess : IconGlyph::expandMore,
                                                  14, BinaryColors::forTheme(m_dark).text));
    // The list needs both symbols to show and the fold to be open. The fold flag is left alone
    // when there are no symbols, so the user's choice still holds when they return.
    m_bySymbol->setVisible(hasSymbols && m_bySymbolExpanded);
    m_bySymbol->setText(bySymbolRows().join(u'\n'));
}

QStringList BinaryTradeWindowOverlay::statTexts() const {
    return {m_winPct->text(), m_lossPct->text(), m_winAmount->text(), m_lossAmount->text()};
}

QStringList BinaryTradeWindowOverlay::bySymbolRows() const {
    QStringList rows;
    if (!m_pct)
        return rows;
    // Sorting works on a copy, which keeps the stored percentages in the order they came and lets
    // this method be const. The stable sort leaves entries with equal symbols in their given
    // order.
    auto entries = m_pct->bySymbol;
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [symbol, pct] : entries) {
        const std::optional<BinaryTradeWindowBucket> bucket = pct.bucketFor(m_selectedKey);
        // Both values go into a single arg call, which replaces the markers in one pass, so the
        // percent signs inside the values cannot be mistaken for markers. A symbol with no bucket
        // for the selected window stays in the list with zeros.
        const QString figures =
            bucket ? QStringLiteral("W %1 \u00B7 L %2").arg(pctText(bucket->losingPct), pctText(bucket->winningPct))
                   : QStringLiteral("W 0% \u00B7 L 0%");
        rows.append(formatBinarySymbolTitle(pct.symbol) + QStringLiteral("  ") + figures);
    }
    return rows;
}

BinaryTradeWindowOverlayHost::BinaryTradeWindowOverlayHost(BinaryTradingBloc& bloc,
                                                           std::function<bool()> isAdminSession, bool dark,
                                                           QWidget* parent)
    : QWidget(parent), m_bloc(&bloc), m_isAdmin(std::move(isAdminSession)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_overlay = new BinaryTradeWindowOverlay(dark, this);
    layout->addWidget(m_overlay);
    setMaximumWidth(440);
    connect(&bloc, &StateHolder::stateChanged, this, &BinaryTradeWindowOverlayHost::render);
    render();
}

// Visibility is set before the check for unchanged inputs, because the answer of m_isAdmin can
// change while the percentages stay the same. An empty m_isAdmin counts as not being an
// administrator.
void BinaryTradeWindowOverlayHost::render() {
    if (!m_bloc)
        return;
    const BinaryTradingState& s = m_bloc->state();
    const bool shown = s.windowPct.has_value() || (m_isAdmin && m_isAdmin());
    m_overlay->setVisible(shown);
    // The remembered values start as defaults that a first state could equal, so m_rendered makes
    // sure the overlay receives its inputs at least once.
    if (m_rendered && s.windowPct == m_pct && s.selectedWindowKey == m_key && s.payoutPercent() == m_payout)
        return;
    m_rendered = true;
    m_pct = s.windowPct;
    m_key = s.selectedWindowKey;
    m_payout = s.payoutPercent();
    m_overlay->setInputs(m_pct, m_key, m_payout);
}

} // namespace brakenvale::binary

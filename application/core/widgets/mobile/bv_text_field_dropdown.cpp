/*
 * Ties a line edit to an asynchronous option loader and shows the answers in a panel that is a
 * child of the window, not of the control. Text edits and focus gains lead to requestOptions,
 * which stores the answer in m_shown and calls refreshPanel; that call rebuilds rows and geometry
 * from the current state, or hides the panel. A choice is reported, written into the field and
 * followed by a reset on the next event loop turn. Until the reset has run, m_resetPending holds
 * back new requests, and two counters, m_requestSerial and m_generation, let late answers be
 * dropped.
 */
#include "core/widgets/mobile/bv_text_field_dropdown.h"

#include "core/themes/box_shadow.h"
#include "core/themes/text_styles.h"
#include "core/themes/theme_colors.h"
#include "core/utils/soft_assert.h"
#include "core/widgets/mobile/mobile_palette.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

constexpr double kMobileSideRoom = 44;
constexpr double kMobileRadius = 8;
constexpr double kDesktopRadius = 8;
constexpr double kMobileBorder = 1;
constexpr double kDesktopBorder = 1.4;

QFont rowFont(BvTextFieldDropdownVariant variant) {
    OpenSansArgs args;
    const bool desktop = variant == BvTextFieldDropdownVariant::desktop;
    args.fontSize = desktop ? 12 : 13;
    args.fontWeight = desktop ? 600 : 500;
    return kNormalTextStyleOpenSans(args).font;
}

// A one-line label cut with an ellipsis.
class ElidedLabel : public QWidget {
public:
    ElidedLabel(QString text, QFont font, QWidget* parent) : QWidget(parent), m_text(std::move(text)) {
        setFont(font);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The mouse release has to reach the OptionRow beneath, which decides whether it was a
        // tap.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QString text() const { return m_text; }
    // The zero width lets the layout squeeze the label below its text width; paintEvent then cuts
    // the text to whatever width it got.
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(kNormalTextStyleOpenSans().color);
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(m_text, Qt::ElideRight, width()));
    }

private:
    QString m_text;
};

// One option of the panel; it never takes the focus, so pressing it leaves the field focused
// until the choice itself removes the focus.
class OptionRow : public QWidget {
public:
    OptionRow(const QString& label, QWidget* leading, int height, bool desktop, const QFont& font, QColor hoverTint,
              bool highlighted, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), m_desktop(desktop), m_highlighted(highlighted), m_hoverTint(hoverTint),
          m_onTap(std::move(onTap)) {
        setFocusPolicy(Qt::NoFocus);
        // Makes Qt repaint the row when the pointer enters or leaves; paintEvent reads underMouse
        // and would otherwise show a stale tint.
        setAttribute(Qt::WA_Hover);
        setFixedHeight(height);
        setAccessibleName(label);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 0, 12, 0);
        layout->setSpacing(8);
        if (leading) {
            // The row becomes the parent, so the leading widget is deleted together with the row
            // at the next rebuild.
            leading->setParent(this);
            leading->setFocusPolicy(Qt::NoFocus);
            leading->setAttribute(Qt::WA_TransparentForMouseEvents);
            layout->addWidget(leading, 0, Qt::AlignVCenter);
        }
        layout->addWidget(new ElidedLabel(label, font, this), 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The keyboard's row is drawn as the pointer's is, and stronger, so it is seen.
        if (m_highlighted) {
            QColor strong = m_hoverTint;
            // refreshPanel passes a tint of opacity 0.08, so the highlighted row gets 0.08 * 2.5 =
            // 0.2; the cap matters only for tints above 0.4.
            strong.setAlphaF(std::min(1.0, m_hoverTint.alphaF() * 2.5));
            QPainter(this).fillRect(rect(), strong);
        } else if (m_desktop && underMouse()) {
            QPainter(this).fillRect(rect(), m_hoverTint);
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A press that is dragged off the row and released elsewhere chooses nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    bool m_desktop;
    bool m_highlighted;
    QColor m_hoverTint;
    std::function<void()> m_onTap;
};

} // namespace

// The suggestion panel: an overlay child of the window, placed under the field.
class BvTextFieldDropdown::Panel : public QWidget {
public:
    Panel(QWidget* overlay, BvTextFieldDropdownVariant variant, QColor border, std::optional<double> radius,
          std::optional<double> width)
        : QWidget(overlay), m_variant(variant), m_border(border), m_radius(radius), m_width(width) {
        setObjectName(QStringLiteral("bvDropdownPanel"));
        setFocusPolicy(Qt::NoFocus);
        auto* layout = new QVBoxLayout(this);
        // Rounded up so that the rows stay clear of a fractional border: 1.4 gives a margin of 2.
        // refreshPanel adds the same rounded value twice to the panel height, so the two must
        // change together.
        const int margin = int(std::ceil(borderWidth()));
        layout->setContentsMargins(margin, margin, margin, margin);
        m_scroll = new QScrollArea(this);
        m_scroll->setObjectName(QStringLiteral("bvDropdownList"));
        m_scroll->setFocusPolicy(Qt::NoFocus);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setAutoFillBackground(false);
        m_scroll->viewport()->setAutoFillBackground(false);
        layout->addWidget(m_scroll);
    }

    bool desktop() const { return m_variant == BvTextFieldDropdownVariant::desktop; }
    double borderWidth() const { return m_width.value_or(desktop() ? kDesktopBorder : kMobileBorder); }
    QScrollArea* list() const { return m_scroll; }

    // Replaces the rows; the panel's own white fill shows through them.
    void setRows(QWidget* rows) {
        // The scroll area takes ownership of the new widget and deletes the previous one, so
        // pointers to old rows are dead after this call.
        m_scroll->setWidget(rows);
        rows->setAutoFillBackground(false); // setWidget turns it on
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is centred on the path, so half of its width would fall outside the widget
        // without this inset.
        const qreal inset = borderWidth() / 2;
        const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        const qreal radius = m_radius.value_or(desktop() ? kDesktopRadius : kMobileRadius);
        QPainterPath path;
        path.addRoundedRect(box, radius, radius);
        painter.fillPath(path, MobilePalette::white());
        painter.setPen(QPen(m_border, borderWidth()));
        painter.drawPath(path);
    }

private:
    BvTextFieldDropdownVariant m_variant;
    QColor m_border;
    std::optional<double> m_radius;
    std::optional<double> m_width;
    QScrollArea* m_scroll;
};

// Ten rows of 40 make 400; with a maximum of 200 and a room of 150 the limit is 150 - 4 - 1 = 145,
// which is the result. A room of 30 would give 25 and is lifted to one row, 40. The inner qMax
// keeps the bounds in order when maxHeight is smaller than a row.
double BvTextFieldDropdown::mobilePanelHeight(int optionCount, double rowHeight, double maxHeight,
                                              std::optional<double> room) {
    const double content = optionCount * rowHeight;
    double limit = maxHeight;
    if (room)
        limit = qBound(rowHeight, *room - kMobilePanelGap - 1, qMax(rowHeight, maxHeight));
    return content < limit ? content : limit;
}

BvTextFieldDropdown::BvTextFieldDropdown(QLineEdit* field, BvTextFieldDropdownOptions options, QWidget* parent)
    : QWidget(parent), m_field(field), m_options(std::move(options)) {
    setObjectName(QStringLiteral("bvTextFieldDropdown"));
    BV_SOFT_ASSERT(m_field && m_options.optionLoader && m_options.optionLabel,
                   "a suggestion field needs its field, loader and labels");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_field->setParent(this);
    layout->addWidget(m_field);
    if (!m_options.fieldId.isEmpty())
        m_field->setObjectName(m_options.fieldId);
    m_field->setAccessibleName(m_options.fieldLabel);
    m_field->installEventFilter(this);
    // Text set by the caller while the field has no focus starts no request, and neither does text
    // changed while a reset is pending.
    connect(m_field, &QLineEdit::textChanged, this, [this] {
        if (m_field->hasFocus() && !m_resetPending)
            requestOptions();
    });
    // Enter takes the highlighted option and leaves the focus in the field. It is ignored while
    // loading, because the loading row then stands in place of the options.
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (isPanelOpen() && !m_loading && m_highlighted >= 0 && m_highlighted < m_shown.size())
            choose(m_shown.at(m_highlighted), false);
    });
    armShowAll();
}

// The panel's parent is the window, so it would outlive this control if it were not deleted here.
// The QPointer is already null when the window went first.
BvTextFieldDropdown::~BvTextFieldDropdown() {
    if (m_panel)
        delete m_panel.data();
}

// Remembers the text as untouched: as long as the field still holds it, requestOptions asks for
// the full list instead of the matches.
void BvTextFieldDropdown::armShowAll() {
    m_showAllArmed = true;
    m_armedText = m_field->text();
}

// Watches the field from construction on and the window from the first panel on. It returns true
// only for the arrow keys that move the highlight, so the line edit sees every other event.
bool BvTextFieldDropdown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field) {
        if (event->type() == QEvent::FocusIn && !m_resetPending) {
            focusGained();
        } else if (event->type() == QEvent::FocusOut) {
            closePanel();
        } else if (event->type() == QEvent::KeyPress && isPanelOpen() && !m_shown.isEmpty()) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Down || key == Qt::Key_Up) {
                const int step = key == Qt::Key_Down ? 1 : -1;
                // Adding the size keeps the left operand from going negative. With five rows, Up
                // from 0 gives (0 - 1 + 5) % 5 = 4, and Down from 4 gives 10 % 5 = 0.
                m_highlighted = int((m_highlighted + step + m_shown.size()) % m_shown.size());
                refreshPanel();
                return true;
            }
        }
    } else if (watched == window() && event->type() == QEvent::Resize) {
        // The panel is placed in window coordinates worked out once per refresh, so a resized
        // window needs them again.
        refreshPanel();
    }
    return false;
}

void BvTextFieldDropdown::focusGained() {
    armShowAll();
    // The event filter runs before the field has handled its FocusIn, so selecting and asking wait
    // for the next event loop turn. The focus may have moved on by then, hence the checks inside.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible() || !m_field->hasFocus() || m_resetPending)
            return;
        const int length = int(m_field->text().size());
        if (length > 0)
            m_field->setSelection(0, length); // typing then replaces the whole text
        requestOptions();
    });
}

// Runs up to the first co_await within the caller's turn; the text, the cursor and both counters
// are taken before that, so the answer can be matched to the state it was asked for.
QCoro::Task<> BvTextFieldDropdown::requestOptions() {
    const int serial = ++m_requestSerial;
    const int generation = m_generation;
    const EditValue value{m_field->text(), m_field->cursorPosition()};
    // A copy: the loader must outlive this request even if the control goes first.
    const auto loader = m_options.optionLoader;
    QPointer<BvTextFieldDropdown> self(this);

    std::optional<QVariantList> result;
    // While the text is the armed one, an empty value is sent to get the full list. The first
    // request with a different text disarms this, so typing the old text again filters by it until
    // armShowAll runs anew.
    if (m_showAllArmed && (!m_armedText || value.text == *m_armedText)) {
        QVariantList all = co_await loader(EditValue{});
        // The control may have been destroyed during the wait, so no member may be touched before
        // this check; the same holds after the second co_await.
        if (!self)
            co_return;
        if (!all.isEmpty())
            result = std::move(all); // else: the actual value's options, show-all kept armed
    } else if (m_showAllArmed) {
        m_showAllArmed = false;
    }
    if (!result) {
        QVariantList matching = co_await loader(value);
        if (!self)
            co_return;
        result = std::move(matching);
    }
    // A newer request, a reset or a fresh control supersedes this answer.
    if (serial != m_requestSerial || generation != m_generation || m_resetPending)
        co_return;
    m_shown = std::move(*result);
    // The first row starts highlighted, so Enter can choose it without an arrow key.
    m_highlighted = m_shown.isEmpty() ? -1 : 0;
    refreshPanel();
}

// Acts only as a signal that the loader would now answer differently. The request is put off by
// one turn and is skipped for an empty or unfocused field.
void BvTextFieldDropdown::setOptions(const QVariantList&) {
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && m_field->hasFocus() && !m_resetPending && !m_field->text().isEmpty())
            requestOptions();
    });
}

void BvTextFieldDropdown::setLoading(bool loading) {
    if (loading == m_loading)
        return;
    m_loading = loading;
    refreshPanel();
    // A change of the loading flag counts as a change of the options, so the loader is asked
    // again.
    setOptions({});
}

void BvTextFieldDropdown::setPanelMaxHeight(double height) {
    if (height == m_options.panelMaxHeight)
        return;
    m_options.panelMaxHeight = height;
    refreshPanel();
}

void BvTextFieldDropdown::report(const QVariant& option) {
    if (m_choiceReported)
        return;
    // Set before the callback, so a nested call cannot report again; the deferred reset clears it
    // for the next choice.
    m_choiceReported = true;
    if (m_options.onSelected)
        m_options.onSelected(option);
}

void BvTextFieldDropdown::choose(const QVariant& option, bool byTap) {
    report(option);
    // In a focused field this starts a request through textChanged. An answer that arrives after
    // scheduleReset is dropped, first by m_resetPending and later by the changed generation.
    m_field->setText(m_options.optionLabel(option));
    report(option); // the control's own selection path; reported once all the same
    closePanel();
    scheduleReset();
    // A tap ends the editing, whereas Enter keeps the focus so that the user can type on.
    if (byTap)
        m_field->clearFocus();
}

void BvTextFieldDropdown::scheduleReset() {
    if (m_resetPending)
        return;
    m_resetPending = true;
    // Deferred so that the events set off by the choice itself still find m_resetPending set.
    // armShowAll comes last and takes the chosen label as the untouched text, so the next focus
    // offers the full list again.
    QTimer::singleShot(0, this, [this] {
        ++m_generation;
        m_resetPending = false;
        m_choiceReported = false;
        m_shown.clear();
        m_highlighted = -1;
        closePanel();
        armShowAll();
    });
}

bool BvTextFieldDropdown::isPanelOpen() const {
    return m_panel && m_panel->isVisible();
}

QWidget* BvTextFieldDropdown::panel() const {
    return m_panel;
}

void BvTextFieldDropdown::closePanel() {
    if (m_panel)
        m_panel->hide();
}

void BvTextFieldDropdown::refreshPanel() {
    // The empty text is asked for only when nothing is loading. With no options during loading it
    // stays blank, so the check below closes the panel; the loading row therefore appears only in
    // place of options already held.
    const QString empty =
        !m_loading && m_shown.isEmpty() && m_options.emptyText ? m_options.emptyText() : QString();
    if (!m_field->hasFocus() || (m_shown.isEmpty() && empty.isEmpty()) || m_resetPending) {
        closePanel();
        return;
    }
    QWidget* overlay = window();
    const bool desktop = m_options.variant == BvTextFieldDropdownVariant::desktop;
    const QColor border = m_options.panelBorderColor.value_or(MobilePalette::dropdownBorder());
    // Built on the first need and kept until destruction, so border, radius and border width are
    // fixed at that moment, while the rows are made anew on every refresh.
    if (!m_panel) {
        m_panel = new Panel(overlay, m_options.variant, border, m_options.panelRadius, m_options.panelBorderWidth);
        overlay->installEventFilter(this);
    }

    const QFont shownRowFont = m_options.rowFont.value_or(rowFont(m_options.variant));
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("bvDropdownRows"));
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    double content = 0;
    if (m_loading) {
        const double height = desktop ? kDesktopLoadingRowHeight : kMobileRowHeight;
        auto* loading = new ElidedLabel(QStringLiteral("Loading..."), shownRowFont, rows);
        loading->setObjectName(QStringLiteral("bvDropdownLoading"));
        loading->setFixedHeight(qRound(height));
        loading->setContentsMargins(12, 0, 12, 0);
        column->addWidget(loading);
        content = height;
    } else if (m_shown.isEmpty()) {
        const double height = desktop ? kDesktopLoadingRowHeight : kMobileRowHeight;
        auto* note = new ElidedLabel(empty, shownRowFont, rows);
        note->setObjectName(QStringLiteral("bvDropdownEmpty"));
        note->setToolTip(empty);
        note->setFixedHeight(qRound(height));
        note->setContentsMargins(12, 0, 12, 0);
        column->addWidget(note);
        content = height;
    } else {
        const QColor hover = withOpacity(border, 0.08);
        OptionRow* current = nullptr;
        for (int i = 0; i < m_shown.size(); ++i) {
            const QVariant option = m_shown.at(i);
            QWidget* leading = m_options.optionLeading ? m_options.optionLeading(option) : nullptr;
            const double height = desktop ? desktopRowHeight(leading != nullptr) : kMobileRowHeight;
            auto* row = new OptionRow(
                m_options.optionLabel(option), leading, qRound(height), desktop, shownRowFont, hover,
                i == m_highlighted, [this, option] { choose(option, true); }, rows);
            row->setObjectName(m_options.optionId ? m_options.optionId(option) : QStringLiteral("bvDropdownOption"));
            row->setProperty("highlighted", i == m_highlighted);
            if (i == m_highlighted)
                current = row;
            column->addWidget(row);
            content += height;
        }
        if (current) {
            QPointer<QScrollArea> list = m_panel->list();
            QPointer<QWidget> target = current;
            // The new rows have no geometry until the layout has run, so scrolling waits a turn.
            // Another refresh may replace the rows meanwhile, which the QPointers detect.
            QTimer::singleShot(0, this, [list, target] {
                if (list && target)
                    list->ensureWidgetVisible(target, 0, 0);
            });
        }
    }
    // Takes up any spare height, so the rows stay together at the top.
    column->addStretch(1);
    m_panel->setRows(rows);

    const double frame = 2 * std::ceil(m_panel->borderWidth());
    const QPoint fieldBottomLeft = m_field->mapTo(overlay, QPoint(0, m_field->height()));
    double width = 0;
    double height = 0;
    int top = 0;
    if (desktop) {
        top = fieldBottomLeft.y() + int(kDesktopPanelGap);
        width = qMin<double>(m_field->width(), overlay->width());
        height = qMin(content, m_options.panelMaxHeight);
    } else {
        top = fieldBottomLeft.y() + int(kMobilePanelGap);
        // A window 400 wide gives a panel of 356; one narrower than 44 gives 0, not a negative
        // width.
        width = qMax(0.0, overlay->width() - kMobileSideRoom);
        const double room = overlay->height() - fieldBottomLeft.y();
        height =
            mobilePanelHeight(m_loading || m_shown.isEmpty() ? 1 : int(m_shown.size()), kMobileRowHeight, m_options.panelMaxHeight, room);
    }
    // Scrolls only when the rows exceed the panel by more than half a pixel.
    const bool scrolls = content - height > 0.5;
    m_panel->list()->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // The height limit covers the rows alone and the frame is added on top: three desktop rows
    // without a leading element need 3 * 26 = 78, plus 4 for a 1.4 border, so 82.
    m_panel->setGeometry(fieldBottomLeft.x(), top, qRound(width), qRound(height + frame));
    m_panel->show();
    // The panel shares the window with other child widgets and must lie above those created after
    // it.
    m_panel->raise();
}

} // namespace brakenvale

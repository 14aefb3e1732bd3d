// Where Tab takes the keyboard: on every page, dialog, window, panel and form step each role
// reaches (the contrast sweep's own walk of the route table, the rail's menus and the presses
// inside what they open), the first focused widget is recorded with the ring of stops that Tab
// goes round from it, pressed as a person presses it. A surface fails when it opens with the
// keyboard on a control of its window, when an editable field of it (a text, number or date
// field, a list, a box or a switch, shown and enabled) is never reached, is reached only after a
// control of the window (a dialog's ✕ or minimise, the shell's rail and strip, or anything
// outside the surface), is reached out of reading order, or when a standard control of it that the
// application's style draws (a button, a box, a list box, plain or as a style sheet says) shows no
// focus ring at 3:1 along its edge while Tab has the keyboard on it.
//
// Reading order, box by box: the parts of a surface that hold its fields (its rows, its cards,
// its columns, each a widget of its own) stand on one row when they overlap from top to bottom by
// half the shorter one's height or more (a field with its label above it beside one without, both
// on the bar's bottom line), and read left to right, rows top to bottom; a part holding several
// fields is read whole, by the same rule, before the next. So a grid laid out in one box reads
// across each row (the user wizard's two fields a row), and cards side by side (one an
// exchange, its box and its groups) read card by card: a person fills what a frame holds
// before moving to the frame beside it. The ring is read from the stop after the window's
// controls, where a person comes back into the surface, so a surface that opens on a field in
// its middle (the first empty one) is judged as a whole.
#include "tests/journeys/contrast_sweep.h"

#include "core/widgets/desktop/common/app_checkbox.h"
#include "core/widgets/desktop/common/app_date_picker.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_time_picker.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "tests/journeys/journey_harness_support.h"
#include "tests/support/text_contrast.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QStyle>
#include <QTextEdit>

#include <algorithm>
#include <iostream>

namespace brakenvale::test {
namespace {

// The most Tab presses one surface's ring is given: more than any surface holds stops.
constexpr int kMostStops = 240;

// A control of the window around what a person fills: a dialog's header buttons and the shell's
// rail and strip of open pages.
bool isWindowControl(const QWidget* widget) {
    for (const QWidget* at = widget; at != nullptr; at = at->parentWidget())
        if (at->inherits("brakenvale::CommonAppBar") || at->objectName() == QLatin1String("app_bar_strip_row") ||
            at->objectName() == QLatin1String("dialog_close") || at->objectName() == QLatin1String("dialog_minimize"))
            return true;
    return false;
}

// Whether `widget` lies inside a part of `surface` that keeps fields of its own out of the form's
// ring: a table (its cells' editors and boxes), a list's own card and search box.
bool insideAWhole(const QWidget* widget, const QWidget* surface) {
    for (const QWidget* w = widget->parentWidget(); w != nullptr && w != surface; w = w->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const AppDropdown*>(w) ||
            qobject_cast<const AppDatePicker*>(w) || qobject_cast<const AppTimePicker*>(w) ||
            qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w))
            return true;
    return false;
}

bool isEditable(const QWidget* widget) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return !edit->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return !spin->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QCheckBox*>(widget) ||
           qobject_cast<const AppCheckbox*>(widget) || qobject_cast<const AppSwitch*>(widget) ||
           qobject_cast<const AppDropdown*>(widget) || qobject_cast<const AppDatePicker*>(widget) ||
           qobject_cast<const AppTimePicker*>(widget);
}

// The editable fields of `surface` a person fills, shown and enabled, each the outermost of its
// kind (a list, not the line edit inside it).
QList<QWidget*> editableFieldsOf(QWidget* surface) {
    QList<QWidget*> fields;
    for (QWidget* widget : surface->findChildren<QWidget*>())
        if (widget->isVisible() && widget->isEnabled() && !widget->size().isEmpty() && isEditable(widget) &&
            !insideAWhole(widget, surface) && !isWindowControl(widget))
            fields << widget;
    return fields;
}

// How a field is named in a failure: its hint or label where it has one, then its class and name.
QString fieldName(const QWidget* field) {
    QString label;
    for (const QWidget* w = field; w != nullptr && label.isEmpty(); w = w->parentWidget())
        if (const auto* input = qobject_cast<const CustomInputField*>(w)) {
            label = input->options().hint.trimmed();
            break;
        }
    if (const auto* edit = qobject_cast<const QLineEdit*>(field); edit && label.isEmpty())
        label = edit->placeholderText().trimmed();
    if (const auto* box = qobject_cast<const QCheckBox*>(field); box && label.isEmpty())
        label = box->text().trimmed();
    if (label.isEmpty())
        label = field->accessibleName().trimmed();
    const QString kind = journeyDescribe(field).section(QStringLiteral(" in "), 0, 0);
    return label.isEmpty() ? kind : QStringLiteral("\"%1\" %2").arg(label, kind);
}

// Appends `fields` (all inside `box`) to `out` in reading order (the rule at the top of this
// file): the parts of `box` that hold them, in rows, each part read whole.
void readBox(const QWidget* box, const QList<QWidget*>& fields, QList<QWidget*>& out) {
    struct Part {
        QWidget* widget;
        QRect area;
        QList<QWidget*> fields;
    };
    QList<Part> parts;
    for (QWidget* field : fields) {
        QWidget* part = field;
        while (part->parentWidget() != box)
            part = part->parentWidget();
        const auto known = std::find_if(parts.begin(), parts.end(), [part](const Part& p) { return p.widget == part; });
        if (known != parts.end())
            known->fields << field;
        else
            parts << Part{part, QRect(part->mapTo(part->window(), QPoint()), part->size()), {field}};
    }
    std::stable_sort(parts.begin(), parts.end(),
                     [](const Part& a, const Part& b) { return a.area.top() < b.area.top(); });
    QList<QList<Part>> rows;
    for (const Part& part : parts) {
        if (!rows.isEmpty()) {
            const Part& first = rows.last().first();
            const int overlap =
                std::min(first.area.bottom(), part.area.bottom()) - std::max(first.area.top(), part.area.top());
            if (overlap >= std::min(first.area.height(), part.area.height()) / 2) {
                rows.last() << part;
                continue;
            }
        }
        rows << QList<Part>{part};
    }
    for (QList<Part>& row : rows) {
        std::stable_sort(row.begin(), row.end(),
                         [](const Part& a, const Part& b) { return a.area.left() < b.area.left(); });
        for (const Part& part : row) {
            if (part.fields.size() == 1)
                out << part.fields.first();
            else
                readBox(part.widget, part.fields, out);
        }
    }
}

QList<QWidget*> inReadingOrder(QWidget* surface, const QList<QWidget*>& fields) {
    QList<QWidget*> ordered;
    readBox(surface, fields, ordered);
    return ordered;
}

// The field of `fields` that the focused `stop` belongs to, or null.
QWidget* fieldAt(const QWidget* stop, const QList<QWidget*>& fields) {
    for (QWidget* field : fields)
        if (field == stop || field->isAncestorOf(stop) || field->focusProxy() == stop)
            return field;
    return nullptr;
}

// Whether `widget` is a stop of a Tab ring (a field, a table, a button), not a frame around them.
bool takesTabStops(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) != 0 && !widget->focusProxy();
}

// Whether `widget` is the page a window's navigator shows (a chart window's chart), whose first
// focus the first-focus sweep judges.
bool isPageOfAWindow(const QWidget* widget) {
    return widget && widget->parentWidget() && widget->parentWidget()->objectName() == QLatin1String("navigator_view");
}

// Whether `surface` holds a stop of its own (outside the window's controls) for its first focus.
bool hasOwnStop(QWidget* surface) {
    const QList<QWidget*> children = surface->findChildren<QWidget*>();
    return std::any_of(children.cbegin(), children.cend(), [](const QWidget* child) {
        return child->isVisible() && child->isEnabled() && takesTabStops(child) && !isWindowControl(child);
    });
}

// Whether `widget` is a standard control the application's style draws whole (a button, a tool
// button, a box, a radio button, a list box), with no painting of its own: plainly, or as a style
// sheet on it or on a parent of it says, whose look with the keyboard must then show as a ring.
bool drawnByTheStyle(const QWidget* widget) {
    static const QSet<QString> kinds{QStringLiteral("QPushButton"), QStringLiteral("QToolButton"),
                                     QStringLiteral("QCheckBox"), QStringLiteral("QRadioButton"),
                                     QStringLiteral("QComboBox")};
    const QStyle* style = widget->style();
    return (style == QApplication::style() || style->inherits("QStyleSheetStyle")) &&
           kinds.contains(QString::fromLatin1(widget->metaObject()->className()));
}

// Whether all of `widget` shows in its window (a scroll area cuts none of it off).
bool wholeShown(const QWidget* widget) {
    return widget->isVisible() && widget->visibleRegion().boundingRect() == widget->rect() &&
           widget->window()->rect().contains(QRect(widget->mapTo(widget->window(), QPoint()), widget->size()));
}

// What one surface's Tab ring shows: where it starts and the stops it goes round.
struct TabRow {
    QString where;
    QString first;
    QStringList stops;
};

// The contrast sweep's walk, reading each surface's Tab ring where it would measure its texts.
class TabOrderSweep : public ContrastSweep {
protected:
    // The walk's reads are this sweep's Tab rings; no text is measured.
    void measure(const QString&) override {}
    void sweepBothThemes(const QString& where, const std::function<QWidget*()>& scope) override {
        if (QWidget* surface = scope())
            readTabRing(where, surface);
    }

    void readTabRing(const QString& where, QWidget* surface);

    QList<TabRow> m_rows;
    QStringList m_tabFaults;
};

void TabOrderSweep::readTabRing(const QString& where, QWidget* surface) {
    const QPointer<QWidget> held = surface;
    TabRow row{where, {}, {}};
    const auto fault = [&](const QString& what) { m_tabFaults << QStringLiteral("%1: %2").arg(where, what); };
    const auto outside = [&](const QWidget* stop) {
        return !held || isWindowControl(stop) || (stop != held.data() && !held->isAncestorOf(stop));
    };
    QWidget* start = QApplication::focusWidget();
    row.first = journeyDescribe(start).section(QStringLiteral(" in "), 0, 1);
    const QList<QWidget*> fields = editableFieldsOf(surface);
    // A page's first focus is the first-focus sweep's; a surface over it starts inside itself.
    const bool isPage = navigator() && surface == navigator()->topPage();
    if (start && isWindowControl(start))
        fault(QStringLiteral("opens with the keyboard on the window's control ") + row.first);
    else if (!isPage && !fields.isEmpty() && (!start || outside(start)))
        fault(QStringLiteral("opens with the keyboard outside it, on ") + row.first);
    else if (!isPage && (!start || !takesTabStops(start)) && !isPageOfAWindow(start) && hasOwnStop(surface))
        // The frame holding the keyboard hands the first Tab to the header's ✕.
        fault(start ? QStringLiteral("opens with the keyboard on its frame, ") + row.first
                    : QStringLiteral("opens with the keyboard on nothing"));
    if (!start) {
        m_rows << row;
        return;
    }
    const QList<QWidget*> reading = inReadingOrder(surface, fields);
    // The ring from the first focus, as Tab goes round it.
    QList<QPointer<QWidget>> ring{start};
    QList<const QWidget*> seen{start};
    for (int press = 0; press < kMostStops && held; ++press) {
        // A standard control the style draws wears the theme's ring while Tab has the keyboard on
        // it: its edge drawn now against the same edge once Tab has moved on.
        const QPointer<QWidget> judged = QApplication::focusWidget();
        const bool judging = judged && !outside(judged) && drawnByTheStyle(judged) && wholeShown(judged) &&
                             judged->window()->testAttribute(Qt::WA_KeyboardFocusChange);
        const QPointer<QWidget> judgedWindow = judging ? judged->window() : nullptr;
        const QRect judgedBox = judging ? QRect(judged->mapTo(judgedWindow, QPoint()), judged->size()) : QRect();
        const QImage focused = judging ? judgedWindow->grab().toImage() : QImage();
        pressKey(Qt::Key_Tab);
        if (QWidget* popup = QApplication::activePopupWidget()) {
            fault(QStringLiteral("Tab onto %1 opens %2")
                      .arg(journeyDescribe(QApplication::focusWidget()), journeyDescribe(popup)));
            pressKey(Qt::Key_Escape);
        }
        if (judging && judged && judgedWindow && QApplication::focusWidget() != judged) {
            // A small control (a bare tick box) is read along a band as deep as it allows.
            const int depth = std::clamp(std::min(judgedBox.width(), judgedBox.height()) / 4, 1, 4);
            const QString shortfall = focusRingShortfall(focused, judgedWindow->grab().toImage(), judgedBox, depth);
            if (!shortfall.isEmpty())
                fault(QStringLiteral("%1 shows %2").arg(journeyDescribe(judged), shortfall));
        }
        QWidget* stop = QApplication::focusWidget();
        if (!stop || seen.contains(stop))
            break;
        seen << stop;
        ring << stop;
    }
    for (const QPointer<QWidget>& stop : ring)
        row.stops << (stop ? journeyDescribe(stop).section(QStringLiteral(" in "), 0, 0) : QStringLiteral("(gone)"));
    m_rows << row;
    if (!held)
        return;
    // Read from where a person comes back into the surface: the stop after the window's controls.
    qsizetype from = 0;
    for (qsizetype i = ring.size() - 1; i >= 0; --i)
        if (ring.at(i) && outside(ring.at(i))) {
            from = (i + 1) % ring.size();
            break;
        }
    QList<QWidget*> reached;
    QString controlSeen;
    for (qsizetype step = 0; step < ring.size(); ++step) {
        QWidget* stop = ring.at((from + step) % ring.size());
        if (!stop)
            continue;
        if (outside(stop)) {
            if (controlSeen.isEmpty())
                controlSeen = journeyDescribe(stop).section(QStringLiteral(" in "), 0, 1);
            continue;
        }
        QWidget* field = fieldAt(stop, fields);
        if (!field || reached.contains(field))
            continue;
        if (!controlSeen.isEmpty())
            fault(
                QStringLiteral("%1 is reached only after the window's control %2").arg(fieldName(field), controlSeen));
        reached << field;
    }
    for (QWidget* field : reading)
        if (!reached.contains(field))
            fault(QStringLiteral("%1 is never reached by Tab").arg(fieldName(field)));
    for (qsizetype i = 1; i < reached.size(); ++i)
        if (reading.indexOf(reached.at(i)) < reading.indexOf(reached.at(i - 1)))
            fault(QStringLiteral("Tab goes from %1 to %2, which reads before it")
                      .arg(fieldName(reached.at(i - 1)), fieldName(reached.at(i))));
}

class TabOrderSweepTest : public TabOrderSweep, public ::testing::WithParamInterface<SweepPart> {
protected:
    SweepPart sweepPart() const override { return GetParam(); }
};

TEST_P(TabOrderSweepTest, TabReachesEveryFieldInReadingOrderBeforeTheWindowsControls) {
    const SweepPart part = GetParam();
    m_part = part.part;
    m_menuShare = part.menuShare;
    m_menuShares = part.menuShares;
    m_parts = part.parts;
    if (m_part == kBinaryWindows || m_part == kChartWindows) {
        // The windows a market watch row opens, for each role that opens them.
        for (const char* account : {"admin", "master", "client"})
            sweepAs(QString::fromLatin1(account), part.startDark);
    } else {
        sweepAs(QString::fromLatin1(part.account), part.startDark);
    }
    for (const TabRow& row : m_rows)
        std::cout << "[ tabs ] " << row.where.toStdString() << ": from " << row.first.toStdString() << ": "
                  << row.stops.join(QStringLiteral(" > ")).toStdString() << std::endl;
    // Every surface the walk read has its row.
    QStringList unrecorded;
    for (const QString& title : m_dialogs)
        if (std::none_of(m_rows.cbegin(), m_rows.cend(),
                         [&](const TabRow& row) { return row.where.endsWith(QStringLiteral(" > ") + title); }))
            unrecorded << title;
    EXPECT_TRUE(unrecorded.isEmpty()) << "read without a Tab row: "
                                      << unrecorded.join(QStringLiteral(", ")).toStdString();
    if (m_part <= 0)
        EXPECT_FALSE(m_dialogs.isEmpty());
    else
        EXPECT_FALSE(m_pages.isEmpty());
    m_tabFaults.removeDuplicates();
    EXPECT_TRUE(m_tabFaults.isEmpty()) << m_tabFaults.size() << " Tab faults:\n  "
                                       << m_tabFaults.join(QStringLiteral("\n  ")).toStdString();
}

// The staff accounts reach the most: their routes in three shares, the others' in two, so that
// no one case runs long on a small machine.
constexpr int kStaffParts = 4;
constexpr int kTabParts = 3;
INSTANTIATE_TEST_SUITE_P(
    EveryRoleAndPart, TabOrderSweepTest,
    ::testing::Values(SweepPart{"everyRole", false, TabOrderSweepTest::kBinaryWindows, kTabParts},
                      SweepPart{"everyRole", false, TabOrderSweepTest::kChartWindows, kTabParts},
                      SweepPart{"superadmin", false, 0, kStaffParts}, SweepPart{"superadmin", false, 1, kStaffParts},
                      SweepPart{"superadmin", false, 2, kStaffParts}, SweepPart{"superadmin", false, 3, kStaffParts},
                      SweepPart{"admin", false, 0, kStaffParts}, SweepPart{"admin", false, 1, kStaffParts},
                      SweepPart{"admin", false, 2, kStaffParts}, SweepPart{"admin", false, 3, kStaffParts},
                      SweepPart{"master", false, 0, kTabParts}, SweepPart{"master", false, 1, kTabParts},
                      SweepPart{"master", false, 2, kTabParts}, SweepPart{"broker", false, 0, kTabParts},
                      SweepPart{"broker", false, 1, kTabParts}, SweepPart{"broker", false, 2, kTabParts},
                      SweepPart{"client", false, 0, kTabParts}, SweepPart{"client", false, 1, kTabParts},
                      SweepPart{"client", false, 2, kTabParts}),
    [](const ::testing::TestParamInfo<SweepPart>& info) {
        if (info.param.part == TabOrderSweepTest::kBinaryWindows)
            return std::string("binaryWindows");
        if (info.param.part == TabOrderSweepTest::kChartWindows)
            return std::string("chartWindows");
        return std::string(info.param.account) +
               (info.param.part == 0 ? std::string("Menus") : "Routes" + std::to_string(info.param.part));
    });

// A fault of the Tab order put back on one page while a case runs: a field of the client's
// password page taken out of the ring, or moved in it ahead of the field above it. The sweep's
// walk of that page names the field with what is wrong.
struct TabPutBack {
    const char* name;
    const char* field;
    // Moved in the ring right after this field, where given; else taken out of it.
    const char* after = "";
    const char* found = "";
};

void PrintTo(const TabPutBack& putBack, std::ostream* out) {
    *out << putBack.name;
}

class PutBackTabFault final : public QObject {
public:
    explicit PutBackTabFault(const TabPutBack& putBack) : m_putBack(putBack) { qApp->installEventFilter(this); }
    ~PutBackTabFault() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType() ||
            watched->objectName() != QLatin1String(m_putBack.field))
            return false;
        auto* field = static_cast<QWidget*>(watched);
        if (*m_putBack.after == 0) {
            field->setFocusPolicy(Qt::NoFocus);
        } else if (QWidget* form = field->window()) {
            if (auto* before = form->findChild<QWidget*>(QLatin1String(m_putBack.after)))
                QWidget::setTabOrder(before, field);
        }
        return false;
    }

private:
    TabPutBack m_putBack;
};

class TabPutBackTest : public TabOrderSweep, public ::testing::WithParamInterface<TabPutBack> {
protected:
    SweepPart sweepPart() const override { return SweepPart{"client", false, 1, 2}; }
};

TEST_P(TabPutBackTest, TheSweepNamesAFieldOutOfTheRingOrOutOfOrder) {
    m_account = QStringLiteral("client");
    ASSERT_TRUE(signIn(m_account));
    const PutBackTabFault putBack(GetParam());
    const QString route = QStringLiteral("/tools/change-password");
    ASSERT_TRUE(sweepRoute(route, false));
    const QString found = QString::fromLatin1(GetParam().found);
    EXPECT_TRUE(std::any_of(
        m_tabFaults.cbegin(), m_tabFaults.cend(),
        [&](const QString& fault) { return fault.startsWith(m_account + u' ' + route) && fault.contains(found); }))
        << found.toStdString() << " not among:\n  " << m_tabFaults.join(QStringLiteral("\n  ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    OnThePasswordPage, TabPutBackTest,
    ::testing::Values(TabPutBack{.name = "outOfTheRing",
                                 .field = "confirm_password_input",
                                 .found = "QLineEdit\"confirm_password_input\" is never reached by Tab"},
                      TabPutBack{.name = "aheadOfTheFieldAbove",
                                 .field = "confirm_password_input",
                                 .after = "current_password_input",
                                 .found = "QLineEdit\"confirm_password_input\" to "}),
    [](const ::testing::TestParamInfo<TabPutBack>& info) { return std::string(info.param.name); });

} // namespace
} // namespace brakenvale::test

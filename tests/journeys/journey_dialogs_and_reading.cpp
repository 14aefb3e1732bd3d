// The journey harness's reading of what is shown (named widgets, texts, toasts) and its dropdowns,
// tabs, date pickers, exports and dialogs.
#include "tests/journeys/journey_harness.h"

#include "tests/journeys/journey_harness_support.h"

#include <QLocale>

namespace brakenvale::test {

namespace {

// The dropdown lists of the window still on screen: an open one, or one playing its closing
// animation (disabled, and deleted when the animation ends).
QList<AppDropdownList*> journeyShownDropdownLists(QWidget* window) {
    QList<AppDropdownList*> lists;
    for (auto* list : window->findChildren<AppDropdownList*>(QStringLiteral("AppDropdown-items")))
        if (list->isVisible())
            lists << list;
    return lists;
}

// The card of an open (not closing) dropdown list of the window, when there is one.
AppDropdownCard* journeyOpenDropdownCard(QWidget* window) {
    for (AppDropdownList* list : journeyShownDropdownLists(window))
        for (QWidget* up = list->parentWidget(); up; up = up->parentWidget())
            if (auto* card = qobject_cast<AppDropdownCard*>(up)) {
                if (card->isEnabled())
                    return card;
                break;
            }
    return nullptr;
}

// A point of `row` (in the list's coordinates) that a person can click: inside the part of the
// list its scroll area shows and outside the toast when one lies over the row; none when the
// toast hides all of it.
std::optional<QPoint> journeyClickableRowPoint(AppDropdownList* list, const QRect& row, QWidget* toast) {
    QRect shown = row;
    if (QWidget* viewport = list->parentWidget())
        shown &= QRect(list->mapFrom(viewport, QPoint(0, 0)), viewport->size());
    if (shown.isEmpty())
        return std::nullopt;
    if (!toast || !toast->isVisible())
        return shown.center();
    const QRect covered(list->mapFromGlobal(toast->mapToGlobal(QPoint(0, 0))), toast->size());
    if (!covered.intersects(shown))
        return shown.center();
    // The strips of the row left, right, above and below the toast: the largest one's centre.
    const QRect strips[] = {
        QRect(QPoint(shown.left(), shown.top()), QPoint(std::min(shown.right(), covered.left() - 1), shown.bottom())),
        QRect(QPoint(std::max(shown.left(), covered.right() + 1), shown.top()), QPoint(shown.right(), shown.bottom())),
        QRect(QPoint(shown.left(), shown.top()), QPoint(shown.right(), std::min(shown.bottom(), covered.top() - 1))),
        QRect(QPoint(shown.left(), std::max(shown.top(), covered.bottom() + 1)), QPoint(shown.right(), shown.bottom())),
    };
    std::optional<QRect> best;
    for (const QRect& strip : strips)
        if (strip.isValid() && strip.width() >= 4 && strip.height() >= 4 &&
            (!best || strip.width() * strip.height() > best->width() * best->height()))
            best = strip;
    if (!best)
        return std::nullopt;
    return best->center();
}

} // namespace

QWidget* JourneyTest::visibleNamed(const QString& objectName, QWidget* scope) {
    for (QWidget* widget : journeyVisibleWidgets(scope))
        if (widget->objectName() == objectName)
            return widget;
    return nullptr;
}

QWidget* JourneyTest::waitForNamed(const QString& objectName, QWidget* scope, std::chrono::milliseconds limit) {
    QWidget* found = nullptr;
    waitUntil([&] { return (found = visibleNamed(objectName, scope)) != nullptr; }, limit);
    return found;
}

bool JourneyTest::showsText(const QString& text, QWidget* scope) const {
    for (QWidget* w : journeyVisibleWidgets(scope)) {
        for (const QString& shown : journeyWidgetTexts(w))
            if (shown.contains(text))
                return true;
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
            for (const QStringList& row : tableRows(view))
                for (const QString& cell : row)
                    if (cell.contains(text))
                        return true;
        }
    }
    return false;
}

::testing::AssertionResult JourneyTest::waitForText(const QString& text, QWidget* scope,
                                                    std::chrono::milliseconds limit) {
    if (waitUntil([&] { return showsText(text, scope); }, limit))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text.toStdString() << "\" did not show";
}

::testing::AssertionResult JourneyTest::chooseFromDropdown(QWidget* field, QString value, QString typed) {
    const QString search = typed.isEmpty() ? value : typed;
    if (!field)
        return ::testing::AssertionFailure() << "no dropdown";
    QWidget* box = field->objectName() == QLatin1String("AppDropdown-field")
                       ? field
                       : field->findChild<QWidget*>(QStringLiteral("AppDropdown-field"));
    if (!box)
        box = field;
    auto* dropdown = qobject_cast<AppDropdown*>(box);
    if (!dropdown)
        dropdown = box->findChild<AppDropdown*>();
    // A list chosen from a moment ago still plays its closing animation, and goes when it ends:
    // the new list is looked for once the old one has left the screen.
    waitUntil([&] { return journeyShownDropdownLists(&window()).isEmpty(); }, 3s);
    // The field's own card when the field is a dropdown, else the one open card of the window.
    // A field still busy (its choices loading, the last list closing) takes no click, so a
    // person clicks again: so does this, while no list has opened.
    QPointer<AppDropdownCard> card;
    for (int attempt = 0; attempt < 4 && !(card && card->list() && card->list()->isVisible()); ++attempt) {
        if (!card) {
            if (auto clicked = clickAt(box, box->rect().center()); !clicked)
                return clicked;
        }
        waitUntil(
            [&] {
                card = dropdown && dropdown->card() ? dropdown->card() : journeyOpenDropdownCard(&window());
                return card && card->isEnabled() && card->list() && card->list()->isVisible();
            },
            attempt == 3 ? 5s : 2s);
    }
    if (!card)
        return ::testing::AssertionFailure() << "the dropdown's list did not open";
    QPointer<AppDropdownList> rows = card->list();
    const bool searched = card->searchBox() != nullptr;
    if (searched) {
        if (auto typing = typeInto(card->searchBox(), search); !typing)
            return typing;
    }
    settle();
    if (!rows)
        return ::testing::AssertionFailure() << "the dropdown's list closed while typing " << value.toStdString();
    // A typed search narrows the rows (a list still loading may widen them again): the row is
    // looked for only once every row shown but "All" holds the typed text.
    const auto narrowed = [&] {
        if (!searched)
            return true;
        for (const DropdownRow& row : rows->rows())
            if (row.text != u"All" && !row.text.contains(search, Qt::CaseInsensitive))
                return false;
        return true;
    };
    int index = -1;
    QStringList offered;
    waitUntil(
        [&] {
            if (!rows)
                return true;
            offered.clear();
            index = -1;
            for (int i = 0; i < rows->rows().size(); ++i) {
                offered << rows->rows()[i].text;
                if (index < 0 && rows->rows()[i].text.compare(value, Qt::CaseInsensitive) == 0)
                    index = i;
            }
            return index >= 0 && narrowed();
        },
        10s);
    if (!rows)
        return ::testing::AssertionFailure() << "the dropdown's list closed before offering " << value.toStdString();
    if (index < 0)
        return ::testing::AssertionFailure()
               << "the list does not offer " << value.toStdString() << " (" << offered.join(u',').toStdString() << ")";
    // The wheel over the list brings the row into its view.
    wheelIntoView(rows, rows->rowRect(index));
    // A toast over the row takes a person's click: the row is clicked where the toast leaves it
    // free, or once the toast has gone.
    std::optional<QPoint> at;
    waitUntil(
        [&] {
            if (!rows)
                return true;
            at = journeyClickableRowPoint(rows, rows->rowRect(index), AppToast::current(&window()));
            return at.has_value();
        },
        10s);
    if (!rows)
        return ::testing::AssertionFailure()
               << "the dropdown's list closed before " << value.toStdString() << " was clicked";
    if (!at)
        return ::testing::AssertionFailure() << "the row " << value.toStdString() << " stays hidden";
    // A single choice reaches the field's owner one event turn after its list closes: wait for
    // the hand-over (or for the field to go, when the choice closes what holds it).
    QPointer<AppDropdown> chosen = dropdown;
    auto handedOver = std::make_shared<bool>(false);
    QList<QMetaObject::Connection> watching;
    if (dropdown) {
        watching << QObject::connect(dropdown, &AppDropdown::changed, [handedOver] { *handedOver = true; })
                 << QObject::connect(dropdown, &AppDropdown::selectionChanged, [handedOver] { *handedOver = true; });
    }
    if (auto clicked = journeyMouse(rows, *at, JourneyMouse::Click); !clicked)
        return clicked;
    const bool landed = !dropdown || waitUntil([&] { return *handedOver || !chosen || !chosen->isVisible(); }, 5s);
    for (const QMetaObject::Connection& c : watching)
        QObject::disconnect(c);
    if (!landed)
        return ::testing::AssertionFailure() << "the dropdown did not hand over " << value.toStdString();
    // The list fades out over what lies under it: the next click waits for it to go.
    waitUntil([&] { return journeyShownDropdownLists(&window()).isEmpty(); }, 3s);
    settle();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult JourneyTest::clickTabOf(QWidget* tabBar, int index) {
    auto* bar = qobject_cast<AppTabBar*>(tabBar);
    if (!bar)
        return ::testing::AssertionFailure() << "no tab row";
    // Where a tab shows is a matter of the row's place: inside the bar and every holder of it up
    // to the window. What passes over it for a moment (a toast) is the click's to wait for.
    const auto reachable = [bar](int i) {
        const QPoint at = bar->tabRect(i).center().toPoint();
        for (const QWidget* up = bar; up; up = up->isWindow() ? nullptr : up->parentWidget())
            if (!up->rect().contains(bar->mapTo(up, at)))
                return false;
        return true;
    };
    if (reachable(index))
        return clickAt(bar, bar->tabRect(index).center().toPoint());
    int last = -1;
    for (int i = 0; i < index; ++i)
        if (reachable(i))
            last = i;
    if (last < 0)
        return ::testing::AssertionFailure() << "no tab of the row shows";
    if (auto clicked = clickAt(bar, bar->tabRect(last).center().toPoint()); !clicked)
        return clicked;
    for (int step = last; step < index && bar->selectedIndex() != index; ++step) {
        if (QApplication::focusWidget() != bar)
            return ::testing::AssertionFailure() << "tab " << index << " lies outside "
                                                 << journeyDescribe(bar).toStdString() << " and the row takes no keys";
        pressKey(Qt::Key_Right);
    }
    return bar->selectedIndex() == index ? ::testing::AssertionSuccess()
                                         : ::testing::AssertionFailure() << "tab " << index << " was not reached";
}

::testing::AssertionResult JourneyTest::pickDate(QWidget* field, const QDate& date) {
    if (!field)
        return ::testing::AssertionFailure() << "no date field";
    auto* picker = qobject_cast<AppDatePicker*>(field);
    const QRect box = picker ? picker->fieldRect() : field->rect();
    // A calendar closing a moment ago still fades out: a click now would only close it.
    waitUntil([] { return !visibleNamed(QStringLiteral("app_date_picker_calendar")); }, 3s);
    if (auto clicked = clickAt(field, box.center()); !clicked)
        return clicked;
    const QString prefix = QStringLiteral("app_date_picker_day_");
    for (int step = 0; step < 60; ++step) {
        QWidget* calendar = waitForNamed(QStringLiteral("app_date_picker_calendar"), nullptr, 3s);
        if (!calendar)
            return ::testing::AssertionFailure() << "the calendar did not open";
        if (QPointer<QWidget> day = visibleNamed(prefix + date.toString(Qt::ISODate), calendar)) {
            auto clicked = clickAt(day, day->rect().center());
            if (!clicked && !day)
                continue; // the month was drawn again under the pointer: look again
            return clicked;
        }
        // A day the calendar shows now tells which way to turn.
        QDate shown;
        for (QWidget* w : journeyVisibleWidgets(calendar))
            if (w->objectName().startsWith(prefix)) {
                shown = QDate::fromString(w->objectName().mid(prefix.size()), Qt::ISODate);
                break;
            }
        if (!shown.isValid())
            return ::testing::AssertionFailure() << "the calendar shows no days";
        QWidget* chevron = visibleNamed(shown < date ? QStringLiteral("app_date_picker_next")
                                                     : QStringLiteral("app_date_picker_previous"),
                                        calendar);
        if (!chevron || !chevron->isEnabled())
            return ::testing::AssertionFailure()
                   << "the calendar does not reach " << date.toString(Qt::ISODate).toStdString();
        QPointer<QWidget> turn = chevron;
        if (auto clicked = clickAt(chevron, chevron->rect().center()); !clicked && turn)
            return clicked;
    }
    return ::testing::AssertionFailure() << "the calendar never showed " << date.toString(Qt::ISODate).toStdString();
}

::testing::AssertionResult JourneyTest::tapCalendarDay(const QString& prefix, const QDate& day) {
    const QLocale english(QLocale::English);
    const QString month = english.toString(QDate(day.year(), day.month(), 1), QStringLiteral("MMMM yy"));
    for (int turn = 0; turn < 36; ++turn) {
        auto* title = visibleNamedAs<QLabel>(prefix + QStringLiteral("_title"));
        if (!title)
            return ::testing::AssertionFailure() << "no " << prefix.toStdString() << " calendar";
        if (title->text() == month)
            break;
        const QDate shown = english.toDate(title->text(), QStringLiteral("MMMM yy")).addYears(100);
        click(visibleNamed(prefix + (day < shown ? QStringLiteral("_previous") : QStringLiteral("_next"))));
        settle();
    }
    QWidget* cell = waitForNamed(prefix + QStringLiteral("_day_") + day.toString(Qt::ISODate));
    if (!cell)
        return ::testing::AssertionFailure() << "no day " << day.toString(Qt::ISODate).toStdString();
    click(cell);
    settle();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult JourneyTest::exportFromTopBar(FakeSaveDialog& saveDialog, const QString& format,
                                                         const QString& file) {
    saveDialog.answer = file;
    const int before = saveDialog.calls;
    waitForStill(); // an earlier export's buttons fold away
    const QString name = format == u"PDF" ? QStringLiteral("nav_export_pdf") : QStringLiteral("nav_export_xls");
    if (QWidget* open = visibleNamed(QStringLiteral("nav_export_button")); open && !visibleNamed(name))
        click(open);
    QWidget* button = waitForNamed(name);
    if (!button) {
        QStringList names;
        if (QWidget* actions = visibleNamed(QStringLiteral("nav_actions")))
            for (QWidget* w : actions->findChildren<QWidget*>())
                if (w->isVisible() && !w->objectName().isEmpty())
                    names << w->objectName();
        return ::testing::AssertionFailure() << "no " << format.toStdString() << " button on the top bar ("
                                             << names.join(QStringLiteral(", ")).toStdString() << ")";
    }
    click(button);
    if (!waitUntil([&] { return saveDialog.calls > before && QFileInfo::exists(file); }))
        return ::testing::AssertionFailure() << "no file saved; " << toastText().toStdString();
    waitForStill(); // the bar's export ends after the file is saved
    return ::testing::AssertionSuccess();
}

QString JourneyTest::toastText() const {
    auto* card = qobject_cast<ModernToastCard*>(AppToast::current(&window()));
    if (!card && AppToast::current(&window()))
        card = AppToast::current(&window())->findChild<ModernToastCard*>();
    if (!card)
        return {};
    return card->options().title + u' ' + card->options().message;
}

::testing::AssertionResult JourneyTest::waitForToast(const QString& part, std::chrono::milliseconds limit) {
    if (waitUntil([&] { return toastText().contains(part, Qt::CaseInsensitive); }, limit))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no toast with \"" << part.toStdString() << "\" (now: \""
                                         << toastText().toStdString() << "\")";
}

QStringList JourneyTest::dialogTitles() const {
    QStringList titles;
    for (CommonDialog* dialog : CommonDialog::openDialogs(&window()))
        titles << dialog->title();
    return titles;
}

QWidget* JourneyTest::dialogTitled(const QString& title) const {
    const QList<CommonDialog*> dialogs = CommonDialog::openDialogs(&window());
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
        if ((*it)->title() == title)
            return *it;
    return nullptr;
}

QWidget* JourneyTest::topDialog() const {
    const QList<CommonDialog*> dialogs = CommonDialog::openDialogs(&window());
    return dialogs.isEmpty() ? nullptr : dialogs.last();
}

::testing::AssertionResult JourneyTest::closeTopDialog() {
    QWidget* dialog = topDialog();
    QWidget* header = dialog ? dialog->findChild<QWidget*>(QStringLiteral("dialog_header")) : nullptr;
    const QList<QAbstractButton*> buttons =
        header ? header->findChildren<QAbstractButton*>() : QList<QAbstractButton*>();
    if (buttons.isEmpty())
        return ::testing::AssertionFailure() << "no dialog with a close button";
    click(buttons.last());
    settle();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult JourneyTest::waitForDialog(const QString& title, std::chrono::milliseconds limit) {
    if (waitUntil([&] { return dialogTitles().contains(title); }, limit))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no dialog \"" << title.toStdString()
                                         << "\" (open: " << dialogTitles().join(u',').toStdString() << ")";
}

::testing::AssertionResult JourneyTest::openUserEdit(const QString& userName) {
    if (auto opened = openMenu({QStringLiteral("User"), QStringLiteral("In-Active User")}); !opened)
        return opened;
    QWidget* page = waitForNamed(QStringLiteral("inactive_user_list_page"));
    if (!page || !waitForNamed(QStringLiteral("inactive_user_table"), page))
        return ::testing::AssertionFailure() << "no user list";
    if (!chooseFromDropdown(visibleNamed(QStringLiteral("filter_userStatus"), page), QStringLiteral("Active")) ||
        !clickButton(QStringLiteral("View"), page))
        return ::testing::AssertionFailure() << "no Active filter";
    const auto rowOfName = [&] {
        const TableRows rows = pageTable() ? tableRows(pageTable()) : TableRows{};
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r].value(0).compare(userName, Qt::CaseInsensitive) == 0)
                return r;
        return -1;
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!waitUntil([&] { return rowOfName() >= 0; }))
            return ::testing::AssertionFailure() << "no row of " << userName.toStdString();
        settle();
        const int row = rowOfName();
        if (row < 0 || !clickLinkCell(pageTable(), row, QStringLiteral("USER NAME"),
                                      [&] { return showsText(QStringLiteral("Edit")); }))
            continue;
        if (!clickButton(QStringLiteral("Edit")))
            continue;
        if (waitForNamed(QStringLiteral("user_form_wizard")))
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no edit wizard: " << dialogTitles().join(u',').toStdString();
}

QList<QWidget*> JourneyTest::otherWindows() const {
    QList<QWidget*> out;
    for (QWidget* w : visibleWindows())
        if (w != &window() && w->objectName() != QLatin1String("app_toast") && !w->inherits("QMenu"))
            out << w;
    return out;
}

AppDropdown* JourneyTest::depthExchangeList() {
    AppDropdown* exchanges = nullptr;
    waitUntil([&] {
        QWidget* dialog = topDialog();
        for (AppDropdown* field : dialog ? dialog->findChildren<AppDropdown*>() : QList<AppDropdown*>{})
            if (field->isVisible() && field->options().items.contains(QStringLiteral("BINARY")))
                exchanges = field;
        return exchanges != nullptr;
    });
    return exchanges;
}

} // namespace brakenvale::test

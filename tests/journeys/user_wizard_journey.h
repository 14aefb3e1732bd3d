// The create-user wizard's journeys' fixture: the kind picker's tiles, the wizard opened on a kind
// (also while the menu entry is still on its way after the sign-in), its primary button and the
// stepper's state as a failure tells it.
#pragma once

#include "tests/journeys/journey_harness.h"

#include "core/widgets/desktop/screens/wizard_stepper.h"
#include "tests/support/run_task.h"

#include <QAbstractButton>
#include <QDir>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace brakenvale::test {

class UserWizardJourney : public JourneyTest {
protected:
    QAbstractButton* tile(const QString& kind) const {
        QWidget* picker = visibleNamed(QStringLiteral("user_type_selection"));
        if (!picker)
            return nullptr;
        for (auto* button : picker->findChildren<QPushButton*>(QStringLiteral("user_type_tile")))
            if (button->isVisible() && button->property("kind").toString() == kind)
                return button;
        return nullptr;
    }
    QStringList tiles() const {
        QStringList out;
        if (QWidget* picker = visibleNamed(QStringLiteral("user_type_selection")))
            for (auto* button : picker->findChildren<QPushButton*>(QStringLiteral("user_type_tile")))
                if (button->isVisible())
                    out << button->property("kind").toString();
        return out;
    }
    ::testing::AssertionResult openWizard(const QString& kind) {
        if (auto opened = openMenu({QStringLiteral("User"), QStringLiteral("Create User")}); !opened)
            return opened;
        if (!waitUntil([&] { return tile(kind) != nullptr; }))
            return ::testing::AssertionFailure() << "no " << kind.toStdString() << " tile";
        click(tile(kind));
        click(visibleNamed(QStringLiteral("user_type_create")));
        if (!waitForNamed(QStringLiteral("user_form_wizard")))
            return ::testing::AssertionFailure() << "no wizard";
        return ::testing::AssertionSuccess();
    }
    // The same, tried again while the session's trigger settings (which offer the menu entry to
    // an administrator) are still on their way after the sign-in.
    ::testing::AssertionResult openWizardOnceOffered(const QString& kind) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (openWizard(kind))
                return ::testing::AssertionSuccess();
            pressKey(Qt::Key_Escape);
            waitForStill();
        }
        return ::testing::AssertionFailure() << "no " << kind.toStdString() << " wizard";
    }
    QAbstractButton* primary() const {
        return qobject_cast<QAbstractButton*>(visibleNamed(QStringLiteral("wizard_next")));
    }
    // The stepper's nodes as "title*" for the current one, and the inline message.
    QString stepperState() const {
        QString out;
        if (auto* stepper = qobject_cast<WizardStepper*>(visibleNamed(QStringLiteral("wizard_stepper"))))
            for (int i = 0; i < stepper->count(); ++i)
                out += stepper->title(i) + (i == stepper->currentStep() ? QStringLiteral("* ") : QStringLiteral(" "));
        if (visibleNamed(QStringLiteral("wizard_message")))
            out += QStringLiteral("| message shown");
        if (QAbstractButton* button = primary())
            out += QStringLiteral("| primary ") + button->text() +
                   (button->property("pressable").toBool() ? "" : " (not pressable)");
        return out;
    }
    bool primaryReady() const {
        QAbstractButton* button = primary();
        return button && button->property("pressable").toBool();
    }
    // On the users' list of the page shown (In-Active User with its filter on "Active"): the row
    // of `name`, its link and, where the details open first, their Action, until the Update Access
    // dialog of `name` shows the switch of `switchKey`; that switch, else null. The list reloads
    // after a stored change (and once more after View): the row is looked up afresh, and a click
    // that landed on a list being replaced is tried again.
    QWidget* updateAccessFromList(const QString& name, const QString& switchKey) {
        const auto rowOfName = [&] {
            const TableRows rows = pageTable() ? tableRows(pageTable()) : TableRows{};
            for (int r = 0; r < rows.size(); ++r)
                if (rows[r].value(0) == name)
                    return r;
            return -1;
        };
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!waitUntil([&] { return rowOfName() >= 0; }))
                return nullptr;
            settle();
            const int row = rowOfName();
            if (row < 0 || !clickLinkCell(pageTable(), row, QStringLiteral("USER NAME"), [&] {
                    return visibleNamed(QStringLiteral("update_access_row_status")) != nullptr ||
                           showsText(QStringLiteral("Action"));
                }))
                continue;
            if (!visibleNamed(QStringLiteral("update_access_row_status")) && !clickButton(QStringLiteral("Action")))
                continue;
            if (!waitForDialog(QStringLiteral("Update Access (") + name + QLatin1Char(')')))
                continue;
            if (QWidget* found = waitForNamed(QStringLiteral("update_access_switch_") + switchKey))
                return found;
        }
        return nullptr;
    }
    // The window as a person sees it, when a folder for pictures is given.
    void shot(const QString& name) {
        const QString folder = qEnvironmentVariable("BRAKENVALE_SHOTS_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        settle();
        window().grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};
} // namespace brakenvale::test

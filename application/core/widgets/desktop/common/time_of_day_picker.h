#pragma once

#include <QCoroTask>
#include <QTime>

#include <functional>
#include <optional>

class QWidget;

namespace brakenvale {

// The one time-of-day picker of the desktop forms (hour, minute and second on the 12-hour
// clock, shown over every open dialog), in the registry for the forms of any feature: the
// manual trade's picker is registered under it. None when dismissed or its context is gone.
struct TimeOfDayPicker {
    std::function<QCoro::Task<std::optional<QTime>>(QWidget* context, QTime initial)> pick;
};

} // namespace brakenvale

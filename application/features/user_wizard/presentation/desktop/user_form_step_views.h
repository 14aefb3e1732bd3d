#pragma once

#include <QString>

class QWidget;

namespace brakenvale {

class UserFormBloc;

// The body of one wizard step, chosen by the step's title. The view draws itself from the
// holder's state as it changes and sends the holder its events; the wizard frame only places it.
// Steps without a view of their own get a plain placeholder.
QWidget* createUserFormStepView(const QString& stepTitle, UserFormBloc& bloc, QWidget* parent);

} // namespace brakenvale

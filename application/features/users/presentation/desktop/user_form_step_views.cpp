/*
 * Builds a step's view as one label showing the given title; the bloc is not used, so no form
 * state is touched.
 */
#include "features/users/presentation/desktop/user_form_step_views.h"

#include <QLabel>

namespace brakenvale {

QWidget* createUserFormStepView(const QString& stepTitle, UserFormBloc& bloc, QWidget* parent)
{
    Q_UNUSED(bloc);
    auto* placeholder = new QLabel(stepTitle, parent);
    placeholder->setObjectName(QStringLiteral("userFormStepPlaceholder"));
    return placeholder;
}

} // namespace brakenvale

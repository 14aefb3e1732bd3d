/*
 * Places the shared change-password form in a card centred on the page and translates the page's
 * options into the form's. The form takes over the state holder and calls signOut itself once a
 * success and its delay have passed, so the page follows no state changes. The card hands its form
 * back to the page, which exposes it.
 */
#include "features/auth/presentation/desktop/change_password_page.h"

#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "features/auth/presentation/change_password_bloc.h"
#include "features/auth/presentation/desktop/change_password_dialog.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace brakenvale {

namespace wt = widget_tokens;

namespace {

// The card of the page: heading, one line of explanation and the change-password form.
class ChangePasswordDesktopBody : public QWidget {
public:
    ChangePasswordDesktopBody(ChangePasswordContentOptions form, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("change_password_card"));
        // As wide as the page allows, up to 520.
        setMaximumWidth(520);
        // The width may grow up to the limit above, while the Maximum policy makes the hinted
        // height the upper bound, so spare height goes to the page's stretches and not into the
        // card.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(6);
        auto* heading = new QLabel(QStringLiteral("Update your password"), this);
        heading->setFont(wt::openSans({.fontSize = 18, .fontWeight = 700}).font);
        auto* line = new QLabel(QStringLiteral("Enter your current password and choose a new one."), this);
        line->setFont(wt::openSans({.fontSize = 12}).font);
        setTextRole(heading, VisualRole::text);
        setTextRole(line, VisualRole::muted);
        column->addWidget(heading);
        column->addWidget(line);
        column->addSpacing(12);
        m_form = new ChangePasswordContent(std::move(form), this);
        column->addWidget(m_form);
    }

    ChangePasswordContent* form() const { return m_form; }
    // Asks for the full width; the page's layout gives less when the window is narrower.
    QSize sizeHint() const override { return {maximumWidth(), QWidget::sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        // The palette is looked up at each paint, so a repaint is enough to pick up other theme
        // colours.
        const ThemePalette theme = ThemePalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(theme.role(VisualRole::border), 1));
        p.setBrush(theme.role(VisualRole::surface));
        // Half a unit of inset keeps the one-unit border inside the widget: at a width of 520 its
        // centre line runs from 0.5 to 519.5.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }

private:
    ChangePasswordContent* m_form = nullptr;
};

} // namespace

ChangePasswordPage::ChangePasswordPage(ChangePasswordPageOptions options, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("change_password_page"));
    ChangePasswordContentOptions form;
    form.requireCurrentPassword = true;
    form.showPasswordType = options.clientSession;
    // Without a factory the form has no state holder, and its submit then returns without doing
    // anything.
    form.bloc = options.makeBloc ? options.makeBloc() : nullptr;
    form.fieldHeight = 40;
    form.submitText = QStringLiteral("Update Password");
    form.submitHeight = 40;
    form.raisedSubmit = true;
    form.finishDelay = options.signOutDelay;
    form.onFinished = options.signOut;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);
    auto* body = new ChangePasswordDesktopBody(std::move(form), this);
    m_form = body->form();
    // An aligned item is sized by its hint and does not fill the row, which is why the card hints
    // its full width. A page 600 wide leaves 552 between the margins, so the card takes 520 with
    // 16 free on each side.
    outer->addWidget(body, 0, Qt::AlignHCenter);
    outer->addStretch(1);
}

} // namespace brakenvale

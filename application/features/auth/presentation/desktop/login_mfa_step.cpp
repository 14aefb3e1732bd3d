/*
 * Builds the code-entry step of a two-factor sign-in and reports a finished code through
 * codeSubmitted. It neither checks the code nor knows what a check is: the hosting page listens to
 * the signal, calls setSubmitting while the check runs, and supplies the two action controls along
 * with their click handling. The constructor creates every part once; afterwards just the
 * instruction text and the submitting flag change from outside.
 */
#include "features/auth/presentation/desktop/login_mfa_step.h"

#include "core/themes/theme_colors.h"
#include "core/utils/input_formatters.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/app_semantics.h"
#include "core/widgets/desktop/common/first_show.h"
#include "features/auth/presentation/desktop/auth_glyphs.h"
#include "features/auth/presentation/desktop/sign_in_colors.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace brakenvale {
namespace {

class ShieldMark : public QWidget {
public:
    ShieldMark(int size, QWidget* parent) : QWidget(parent) { setFixedSize(size, size); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintAuthGlyph(painter, QRectF(rect()), AuthGlyph::shield, signInColor(ColorRole::brandDeepBlue));
    }
};

} // namespace

// Either control may be null, in which case its row is left out. The field, title and shield sizes
// depend on `desktop`, which is read here and not kept, so a step cannot change its look later.
LoginMfaStep::LoginMfaStep(bool desktop, QWidget* primaryAction, QWidget* secondaryAction, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("login_mfa_step"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* shield = new ShieldMark(desktop ? 40 : 44, this);
    column->addWidget(shield, 0, Qt::AlignHCenter);

    auto* title = new QLabel(QStringLiteral("Two-factor authentication"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(desktop ? 20 : 18);
    titleFont.setBold(true);
    // The step stands behind the sign-in form until a sign-in asks for a code.
    setFontWhenFirstShown(title, titleFont);
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, signInColor(ColorRole::brandDeepBlue));
    title->setPalette(titlePalette);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);

    m_instruction = new QLabel(instruction(QString()), this);
    m_instruction->setObjectName(QStringLiteral("mfa_instruction"));
    // The user name becomes part of this text. Plain text keeps a name containing something like
    // <b> from being rendered as markup.
    m_instruction->setTextFormat(Qt::PlainText);
    m_instruction->setWordWrap(true);
    m_instruction->setAlignment(Qt::AlignCenter);
    QPalette mutedPalette = m_instruction->palette();
    mutedPalette.setColor(QPalette::WindowText, signInColor(ColorRole::secondaryText));
    m_instruction->setPalette(mutedPalette);
    column->addWidget(m_instruction);

    m_code = new QLineEdit(this);
    applySemantics(m_code, QStringLiteral("mfa_code_input"), QStringLiteral("Authentication code"));
    m_code->setPlaceholderText(QStringLiteral("000000"));
    m_code->setAlignment(Qt::AlignCenter);
    m_code->setInputMethodHints(Qt::ImhDigitsOnly);
    m_code->setFixedHeight(52);
    QFont codeFont = m_code->font();
    codeFont.setPixelSize(desktop ? 22 : 20);
    codeFont.setBold(true);
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 8);
    // HexArgb keeps the alpha channel, so a translucent theme colour stays translucent in the
    // sheet.
    const QString field = signInColor(desktop ? ColorRole::cardSurface : ColorRole::hoverFill).name(QColor::HexArgb);
    const QString codeSheet =
        QStringLiteral("QLineEdit { background: %1; color: %2; border: 1.5px solid %3; border-radius: 12px; }"
                       "QLineEdit:focus { border: 1.5px solid %4; }")
            .arg(field, signInColor(ColorRole::brandDeepBlue).name(QColor::HexArgb),
                 signInColor(ColorRole::divider).name(QColor::HexArgb),
                 signInColor(ColorRole::brandDeepBlue).name(QColor::HexArgb));
    // Its face and its sheet are made when the step first appears (the field's height is fixed).
    whenFirstShown(m_code, [code = m_code, codeFont, codeSheet] {
        code->setFont(codeFont);
        code->setStyleSheet(codeSheet);
    });
    // The limit of six matches the exact length submit() asks for; change the two together, along
    // with the placeholder and the instruction.
    bindInputFormatters(m_code, {digitsOnly(), lengthLimit(6)});
    connect(m_code, &QLineEdit::returnPressed, this, &LoginMfaStep::submit);
    column->addWidget(m_code);

    if (primaryAction) {
        primaryAction->setParent(this);
        column->addWidget(primaryAction);
    }
    if (secondaryAction) {
        secondaryAction->setParent(this);
        column->addWidget(secondaryAction, 0, Qt::AlignHCenter);
    }
}

// An empty name gives the general sentence; "ANNA" gives "... authenticator app for ANNA."
QString LoginMfaStep::instruction(const QString& userName) {
    if (userName.isEmpty())
        return QStringLiteral("Enter the 6-digit code from your authenticator app.");
    return QStringLiteral("Enter the 6-digit code from your authenticator app for ") + userName + u'.';
}

void LoginMfaStep::setUserName(const QString& userName) { m_instruction->setText(instruction(userName)); }

// Disabling the field stops typing and the Enter key during a check, while the flag also guards
// submit() itself. The entered digits are kept, so they are still there when the field is enabled
// again.
void LoginMfaStep::setSubmitting(bool submitting) {
    m_submitting = submitting;
    m_code->setEnabled(!submitting);
}

QString LoginMfaStep::code() const { return m_code->text().trimmed(); }

// Reached by Enter in the field. A code of any other length is ignored without a message: "12345"
// does nothing, "123456" is emitted.
void LoginMfaStep::submit() {
    if (m_submitting)
        return;
    const QString entered = code();
    if (entered.size() == 6)
        Q_EMIT codeSubmitted(entered);
}

} // namespace brakenvale

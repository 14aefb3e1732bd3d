#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPixmap;
class QVBoxLayout;

namespace brakenvale {

class CommonDialog;
class MfaTotpBloc;

// The body of the "Authenticator MFA" dialog: shows whether the protection is on, walks
// through enrolment (QR code or setup key, then a code) and turns the protection off with a
// current code. It renders the state holder's states and sends it events; a refusal is told
// under the code, and a switch that an earlier press made in a toast. The one code field survives
// the changes between views.
class MfaTotpContent : public QWidget {
    Q_OBJECT
public:
    // Takes over `bloc` and asks it for the status at once.
    explicit MfaTotpContent(MfaTotpBloc* bloc, QWidget* parent = nullptr);
    ~MfaTotpContent() override;

    QLineEdit* codeField() const { return m_code; }
    // The view shown now: "loading", "failure", "off", "enrolment", "on" or "none".
    QString viewName() const { return m_view; }

    // The enrolment's QR code text without anything up to its first comma, decoded from
    // base64 into an image; false when it is not base64 or no image.
    static bool decodeQrCode(const QString& text, QPixmap& image);
    // Exactly six characters that read as a number.
    static bool isValidCode(const QString& trimmed);

private:
    void onState();
    void rebuild();
    QWidget* inlineError(QWidget* parent) const;
    void submitCode(bool disable);

    QPointer<MfaTotpBloc> m_bloc;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_body = nullptr;
    QLineEdit* m_code = nullptr;
    QString m_view;
    QString m_inlineError;
};

class MfaTotpDialog {
public:
    // Opens the dialog in the window of `context` with a new state holder from `makeBloc`;
    // opening it again replaces the open one, so the status is loaded afresh.
    static CommonDialog* show(QWidget* context, const std::function<MfaTotpBloc*()>& makeBloc);
};

} // namespace brakenvale

/*
 * Builds a CommonDialog whose content is a question, a reason field and its own "No" and "Yes"
 * buttons. show() packs the texts, the error colour and the callback into a content builder and
 * passes it to CommonDialog::show(). From then on the connections drive the dialog: "No" only
 * closes it, "Yes" checks the field and either shows the error or closes and reports the reason,
 * and an edit of the field clears the error.
 */
#include "features/trades/presentation/trade_action_confirm_dialog.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/acting_form_watch.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace brakenvale {

CommonDialog* TradeActionConfirmDialog::show(QWidget* context, const QString& title, const QString& message,
                                             const QString& defaultReason, bool forceDark,
                                             std::function<void(QString reason)> onConfirm) {
    // Resolved here, not in the builder, so the builder needs no pointer to context. With
    // forceDark the dark palette is used whatever theme context has.
    const QColor errorColor = (forceDark ? ThemePalette(true) : ThemePalette::of(context)).role(VisualRole::negative);
    CommonDialogOptions options;
    options.title = title;
    options.forceDark = forceDark;
    options.width = 480;
    // The content brings its own buttons, since "Yes" has to be able to refuse and leave the
    // dialog open.
    options.showButtons = false;
    options.scrollable = false;
    options.contentPadding = QMargins(0, 0, 0, 0);
    // Everything is captured by value, because the builder and the button handlers made in it can
    // run after show()'s arguments are gone.
    options.contentBuilder = [message, defaultReason, onConfirm, errorColor](std::function<void()> close) -> QWidget* {
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("tradeActionConfirm"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(20, 16, 20, 20);
        column->setSpacing(0);
        QLabel* question = makePlainLabel(
            message, {.pixelSize = 15, .weight = QFont::DemiBold, .alignment = Qt::AlignCenter, .wordWrap = true},
            content);
        question->setObjectName(QStringLiteral("tradeActionMessage"));
        column->addWidget(question);
        column->addSpacing(16);
        column->addWidget(
            makePlainLabel(QStringLiteral("Reason"), {.pixelSize = 12, .weight = QFont::DemiBold}, content));
        column->addSpacing(6);
        auto* reason = new QPlainTextEdit(defaultReason, content);
        reason->setObjectName(QStringLiteral("tradeActionReason"));
        reason->setPlaceholderText(QStringLiteral("Enter reason"));
        // Tab moves on to the buttons instead of typing a tab into the reason.
        reason->setTabChangesFocus(true);
        // Three lines of the field's own font plus 16 pixels for frame and margins: a line spacing
        // of 17 gives 3 * 17 + 16 = 67.
        reason->setFixedHeight(reason->fontMetrics().lineSpacing() * 3 + 16);
        column->addWidget(reason);
        QLabel* error = makePlainLabel(QString(), {.color = errorColor, .pixelSize = 14}, content);
        error->setObjectName(QStringLiteral("tradeActionError"));
        // A hidden widget takes no room in the layout, so the error adds height only while it is
        // shown.
        error->hide();
        column->addWidget(error);
        column->addSpacing(20);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(16);
        buttons->addStretch(1);
        auto* no = new CustomOutlinedActionButton({.text = QStringLiteral("No"), .width = 140, .height = 40}, content);
        no->setObjectName(QStringLiteral("tradeActionNo"));
        auto* yes = new CustomActionButton({.text = QStringLiteral("Yes"), .width = 140, .height = 40}, content);
        yes->setObjectName(QStringLiteral("tradeActionYes"));
        // The reason comes filled in: the keyboard starts on "Yes", which Enter presses, rather
        // than in the reason, where Enter starts a line.
        yes->setProperty(CommonDialog::kAnswerButton, true);
        buttons->addWidget(no);
        buttons->addWidget(yes);
        buttons->addStretch(1);
        column->addLayout(buttons);
        // With error as the context object, the connection ends when the label is destroyed.
        QObject::connect(reason, &QPlainTextEdit::textChanged, error, [error] {
            if (error->isVisible()) {
                error->clear();
                error->hide();
            }
        });
        QObject::connect(no, &QAbstractButton::clicked, content, [close] { close(); });
        QObject::connect(yes, &QAbstractButton::clicked, content, [reason, error, close, onConfirm] {
            // Trimmed before the test, so a reason of spaces or line breaks alone counts as blank.
            // The local copy also outlives the text field once close() has run.
            const QString text = reason->toPlainText().trimmed();
            if (text.isEmpty()) {
                error->setText(QStringLiteral("Reason is required"));
                error->show();
                return;
            }
            // Closed before the caller runs, so a second press cannot confirm twice; what the
            // caller needs is copied first, as closing may take this button with it.
            const std::function<void(QString)> confirm = onConfirm;
            close();
            // An empty callback is allowed: "Yes" then just closes the dialog.
            if (confirm)
                confirm(text);
        });
        return content;
    };
    CommonDialog* dialog = CommonDialog::show(context, std::move(options));
    // Yes is the press of the form that asked: pressed again, it goes under the first key.
    actsForItsOpener(dialog);
    return dialog;
}

} // namespace brakenvale

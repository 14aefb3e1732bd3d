#pragma once

#include "features/hierarchy/domain/user_hierarchy.h"
#include "features/user_details/presentation/user_exchange_wise_position_limit_bloc.h"
#include "features/user_details/presentation/user_intraday_bloc.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QGridLayout;
class QVBoxLayout;

namespace brakenvale {

class AppSwitch;
class CommonDialog;
class CustomActionButton;

// The "Intraday Square off" dialog's body: one switch per allowed exchange. A flip is asked
// first and written only on "Yes"; every switch is off limits while a write runs.
class UserIntradaySquareOffContent final : public QWidget {
    Q_OBJECT
public:
    UserIntradaySquareOffContent(std::shared_ptr<UserIntradayBloc> bloc, const User& user, QWidget* parent = nullptr);
    ~UserIntradaySquareOffContent() override;

    UserIntradayBloc& bloc() { return *m_bloc; }
    // The switch of an exchange, by its name; null when none is shown.
    AppSwitch* switchFor(const QString& exchangeName) const;

    static QString confirmTitle(bool enable);
    static QString confirmMessage(bool enable, const QString& exchangeName);

private:
    void render();
    void askToggle(qint64 exchangeId, const QString& exchangeName, bool enable);

    std::shared_ptr<UserIntradayBloc> m_bloc;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_rows = nullptr;
    QHash<QString, AppSwitch*> m_switches;
    std::optional<UserIntradayState> m_lastShown;
};

struct UserIntradaySquareOffDialog {
    static constexpr double kWidth = 400;
    static CommonDialog* show(QWidget* context, std::shared_ptr<UserIntradayBloc> bloc, const User& user);
};

// The "Exchange Wise Position Limit" dialog's body: a grid of steppers, one per allowed
// exchange, saved together. Typed drafts survive every state that is not a new list of limits;
// a new list (the first load, a reload after a save) sets the fields to what the server holds.
class UserPositionLimitContent final : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kMaxLots = 999999999;

    UserPositionLimitContent(std::shared_ptr<UserExchangeWisePositionLimitBloc> bloc, const User& user,
                             std::function<void()> close, QWidget* parent = nullptr);
    ~UserPositionLimitContent() override;

    UserExchangeWisePositionLimitBloc& bloc() { return *m_bloc; }
    QLineEdit* fieldFor(qint64 exchangeId) const;
    QString draftOf(qint64 exchangeId) const { return m_drafts.value(exchangeId); }
    void step(qint64 exchangeId, int delta);
    void save();

    // The stepped value of a field's text: empty or unreadable counts as 0; kept in 0..kMaxLots.
    static qint64 steppedValue(const QString& text, int delta);

private:
    void onState();
    void render(const UserExchangeWisePositionLimitState* loaded);
    QLineEdit* ensureField(qint64 exchangeId);

    std::shared_ptr<UserExchangeWisePositionLimitBloc> m_bloc;
    std::function<void()> m_close;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_view = nullptr;
    CustomActionButton* m_save = nullptr;
    QHash<qint64, QPointer<QLineEdit>> m_fields;
    QHash<qint64, QString> m_drafts;
    std::optional<QList<UserExchangeWisePositionLimit>> m_syncedFrom;
    QString m_shownKind;
};

struct UserPositionLimitDialog {
    static constexpr double kWidth = 500;
    static CommonDialog* show(QWidget* context, std::shared_ptr<UserExchangeWisePositionLimitBloc> bloc,
                              const User& user);
};

} // namespace brakenvale

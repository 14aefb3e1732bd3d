#pragma once

#include "core/widgets/desktop/screens/wizard_frame.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;

namespace brakenvale {

class FilePickerDialog;
class SettlementProgressBloc;
class SettlementWizardBloc;
struct SettlementWizardState;

// The settlement wizard's steps on the kit's wizard frame, read from its state holder. Next acts
// on "Stop Feeder" only once the markets were closed and on "Run Settlement" only once the run
// completed with a result; on "Sync Symbol" the state holder moves on only once every chosen
// exchange is ready and otherwise names what is missing; elsewhere it always acts. A press that may not act keeps the
// button's look and does nothing. "Done" on the last step closes the dialog.
class SettlementWizardDriver final : public WizardFrameDriver {
    Q_OBJECT
public:
    SettlementWizardDriver(std::shared_ptr<SettlementWizardBloc> wizard, std::shared_ptr<SettlementProgressBloc> prices,
                           FilePickerDialog& picker, std::function<void()> close, QObject* parent = nullptr);
    ~SettlementWizardDriver() override;

    static bool nextActs(const SettlementWizardState& state);

    QList<WizardFramePage> pages() const override;
    int currentPage() const override;
    QString bodyKey() const override;
    QWidget* createBody(QWidget* parent) override;
    QString primaryLabel() const override;
    bool canPressPrimary() const override { return true; }
    bool backShown() const override;
    bool primaryEnds() const override;
    void primary() override;
    void back() override;

private:
    std::shared_ptr<SettlementWizardBloc> m_wizard;
    std::shared_ptr<SettlementProgressBloc> m_prices;
    FilePickerDialog& m_picker;
    std::function<void()> m_close;
    QPointer<QWidget> m_bhavCopyStep;
    std::optional<qint64> m_bhavCopyPeriod;
};

// The "Settlement Process" dialog: a fresh wizard state holder, loaded at once and closed with
// the dialog (following a run ends; the run goes on, and the next wizard resumes it). Showing it
// while one is open replaces the open one. The price-file step works on `prices`, the opening
// page's state holder, which the dialog only borrows.
class SettlementWizardDialog {
public:
    static void show(QWidget* context, std::shared_ptr<SettlementWizardBloc> wizard,
                     std::shared_ptr<SettlementProgressBloc> prices, FilePickerDialog& picker);
};

// "42s" below a minute, else "3m 05s"; from milliseconds, rounded down to the second.
QString settlementRunDurationLabel(qint64 milliseconds);

} // namespace brakenvale

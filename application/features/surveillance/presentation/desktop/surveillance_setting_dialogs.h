#pragma once

#include "core/errors/result.h"
#include "features/account_stream/domain/exchange_symbol_filter.h"
#include "features/surveillance/presentation/surveillance_setting_fields.h"

#include <QCoroTask>
#include <QTime>

#include <functional>
#include <optional>

class QLineEdit;
class QWidget;

namespace brakenvale::surveillance {

// What the add and edit dialogs need of their settings tab.
struct SurveillanceSettingDialogHost {
    QString type{};
    QList<SurveillanceSettingValueColumn> columns{};
    std::function<QCoro::Task<Result<QStringList>>()> exchanges{};
    std::function<QCoro::Task<Result<QList<SymbolFilterOption>>>(QString exchange)> symbolOptions{};
    std::function<QCoro::Task<Result<std::optional<qint64>>>(QString exchange)> exchangeId{};
    std::function<QCoro::Task<std::optional<QTime>>(QWidget* context, QTime initial)> pickTime{};
    // Saves one payload through the tab (its toast and reload); true once stored.
    std::function<QCoro::Task<bool>(QJsonObject payload)> save{};
};

// Where the add dialog starts. In an exchange's detail it starts on that exchange, and takes the
// filter bar's symbol and options only when the bar is on the same exchange: the bar's symbol of
// another exchange is never offered. Symbols are loaded when it starts without options.
struct SurveillanceAddDialogStart {
    QString exchange{};
    QString symbol{};
    QList<SymbolFilterOption> options{};
    bool loadSymbols = false;
    bool operator==(const SurveillanceAddDialogStart&) const = default;
};
SurveillanceAddDialogStart surveillanceAddDialogStart(const QString& detailExchange, const QString& barExchange,
                                                      const QString& barSymbol,
                                                      const QList<SymbolFilterOption>& barOptions);

// The one payload of a dialog: "id" (edit only), "type", "isActive", "exchangeId" (a resolved id
// of 1 or more) else "exchangeName", "symbolName" when one is chosen, then the values; an empty
// integer value is refused like a row's.
SurveillanceRowPayload surveillanceDialogPayload(std::optional<qint64> editId, const QString& type, bool isActive,
                                                 const QString& exchange, std::optional<qint64> exchangeId,
                                                 const QString& symbol,
                                                 const QHash<SurveillanceSettingValueField, QString>& values,
                                                 const QList<SurveillanceSettingValueColumn>& columns);

// A time field: read-only text with a clock mark; a tap on either opens `pick` at the field's
// time (or now) and writes the choice as "h:mm:ss AM". `edited` runs with the new text.
QWidget* makeSurveillanceTimeField(const QString& text, const QString& name, QWidget* parent,
                                   std::function<QCoro::Task<std::optional<QTime>>(QWidget*, QTime)> pick,
                                   std::function<void(QString)> edited);

void showAddSurveillanceSettingDialog(QWidget* context, SurveillanceSettingDialogHost host,
                                      SurveillanceAddDialogStart start);
void showEditSurveillanceSettingDialog(QWidget* context, SurveillanceSettingDialogHost host,
                                       SurveillanceSetting setting);

} // namespace brakenvale::surveillance

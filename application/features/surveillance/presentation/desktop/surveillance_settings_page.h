#pragma once

#include "features/account_stream/domain/exchange_symbol_filter.h"
#include "features/surveillance/presentation/desktop/surveillance_screen_services.h"

#include <QTime>
#include <QWidget>

#include <memory>

namespace brakenvale {
class ExportFileSaver;
class FilePickerDialog;
} // namespace brakenvale

namespace brakenvale::surveillance {

class SurveillanceSettingRepository;

struct SurveillanceSettingsServices {
    SurveillanceScreenServices screens{};
    std::shared_ptr<SurveillanceSettingRepository> settings{};
    ExportFileSaver* saver = nullptr;
    FilePickerDialog* picker = nullptr;
    // The add and edit dialogs' exchange list and an exchange's symbols (none: empty lists).
    std::function<QCoro::Task<Result<QStringList>>()> exchanges{};
    std::function<QCoro::Task<Result<QList<SymbolFilterOption>>>(QString exchange)> symbolOptions{};
    // The time picker of the time fields (none: they keep their text).
    std::function<QCoro::Task<std::optional<QTime>>(QWidget* context, QTime initial)> pickTime{};
};

// "Surveillance Setting": a tab per alert type; a tab lists its settings by exchange with the
// values editable in place, "Save Settings" (one payload per exchange), a delete per exchange,
// the CSV import and the sample download; an exchange opens its detail, setting by setting, and
// settings are added and edited in dialogs. A tab change starts the new type afresh.
QWidget* makeSurveillanceSettingsPage(SurveillanceSettingsServices services, QWidget* parent = nullptr);

} // namespace brakenvale::surveillance

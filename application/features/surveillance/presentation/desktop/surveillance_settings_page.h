#pragma once

#include "features/surveillance/presentation/desktop/surveillance_screen_services.h"

#include <QWidget>

#include <memory>

namespace brakenvale {
class ExportFileSaver;
class FilePickerDialog;
} // namespace brakenvale

namespace brakenvale::surveillance {

class SurveillanceSettingRepository;

struct SurveillanceSettingsServices {
    SurveillanceScreenServices screens;
    std::shared_ptr<SurveillanceSettingRepository> settings;
    ExportFileSaver* saver = nullptr;
    FilePickerDialog* picker = nullptr;
};

// "Surveillance Setting": a tab per alert type; a tab lists its settings by exchange with the
// values editable in place, "Save Settings" (one payload per exchange), a delete per exchange,
// the CSV import and the sample download. A tab change starts the new type afresh.
QWidget* makeSurveillanceSettingsPage(SurveillanceSettingsServices services, QWidget* parent = nullptr);

} // namespace brakenvale::surveillance

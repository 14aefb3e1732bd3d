// The oscillators' shared reading and writing of their settings: one rule for the level lines, the
// common fields and the painter options, used by the single-line and the multi-line oscillators.
#pragma once

#include "chart/indicators/oscillator_indicators.h"

#include <QJsonObject>

#include <cstdint>
#include <memory>
#include <optional>

namespace brakenvale::chart::oscillator_io {

// Reads the level lines under `key` into `into`; absent or null keeps `into`, anything but an
// object is an error.
std::optional<ChartError> readLines(const QJsonObject& json, const char* key, OscillatorLinesConfig& into);
OscillatorLinePainter::Options levelsOptions(const OscillatorLinesConfig& levels,
                                             std::optional<LineStyle> secondaryStyle);

template <typename Options>
std::shared_ptr<Options> periodOptions(std::int64_t period, bool showLastIndicator, int pipSize) {
    auto options = std::make_shared<Options>(period);
    options->showLastIndicator = showLastIndicator;
    options->pipSize = pipSize;
    return options;
}

} // namespace brakenvale::chart::oscillator_io

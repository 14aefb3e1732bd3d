#pragma once

#include "chart/indicators/indicator_config.h"

namespace brakenvale::chart {

// The base of drawing-tool configurations. No drawing tool is built into this chart yet, so the
// drawing-tool store stays empty and the drawings layer draws nothing.
class DrawingToolConfig : public AddOnConfig {
public:
    static constexpr const char* kTypeName = "DrawingToolConfig";
};

} // namespace brakenvale::chart

#pragma once

#include "chart/drawings/drawing_model.h"
#include "chart/indicators/indicator_config.h"
#include "chart/theme/chart_text_style.h"

#include <optional>
#include <vector>

namespace brakenvale::chart {

// The add-on record of one drawing placed on a chart: its kind (the subclass, by "name"), its
// anchors, its drawing record and its styles. The style fields a kind does not have stay at their
// defaults and are neither read nor written.
class DrawingToolConfig : public AddOnConfig {
public:
    static constexpr const char* kTypeName = "DrawingToolConfig";

    // The JSON keys a kind writes, in its order ("name" comes last, always).
    enum class Key {
        number,
        drawingData,
        edgePoints,
        configId,
        lineStyle,
        fillStyle,
        labelStyle,
        pattern,
        enableLabel,
        overlayStyle
    };

    std::shared_ptr<DrawingData> drawingData;
    std::vector<EdgePoint> edgePoints;
    LineStyle lineStyle;
    LineStyle fillStyle;
    ChartTextStyle labelStyle;
    DrawingPatterns pattern = DrawingPatterns::solid;
    bool enableLabel = true;
    std::optional<QColor> overlayColor; // the touch line's overlay style, by its colour

    virtual QString name() const = 0;
    virtual const std::vector<Key>& keys() const = 0;
    // A new configuration of the same kind with the values given and everything else copied;
    // the same drawing record unless a new one is given.
    std::shared_ptr<DrawingToolConfig> copyWith(std::optional<std::optional<QString>> configId = std::nullopt,
                                                std::optional<std::shared_ptr<DrawingData>> drawingData = std::nullopt,
                                                std::optional<std::vector<EdgePoint>> edgePoints = std::nullopt) const;

    QJsonObject toJson() const override;
    // By "name": "Missing drawing tool name." or "Unidentified drawing tool name." otherwise.
    static ChartResult<std::shared_ptr<const DrawingToolConfig>> fromJson(const QJsonObject& json);

protected:
    DrawingToolConfig();
    virtual std::shared_ptr<DrawingToolConfig> clone() const = 0;
};

// The ten kinds.
#define BRAKENVALE_DRAWING_TOOL_CONFIG(Class)                                                                          \
    class Class final : public DrawingToolConfig {                                                                     \
    public:                                                                                                            \
        Class();                                                                                                       \
        QString name() const override;                                                                                 \
        const std::vector<Key>& keys() const override;                                                                 \
                                                                                                                       \
    protected:                                                                                                         \
        std::shared_ptr<DrawingToolConfig> clone() const override { return std::make_shared<Class>(*this); }           \
    };
BRAKENVALE_DRAWING_TOOL_CONFIG(ChannelDrawingToolConfig)
BRAKENVALE_DRAWING_TOOL_CONFIG(ContinuousDrawingToolConfig)
BRAKENVALE_DRAWING_TOOL_CONFIG(FibfanDrawingToolConfig)
BRAKENVALE_DRAWING_TOOL_CONFIG(HorizontalDrawingToolConfig)
BRAKENVALE_DRAWING_TOOL_CONFIG(LineDrawingToolConfig)
BRAKENVALE_DRAWING_TOOL_CONFIG(LineDrawingToolConfigMobile)
BRAKENVALE_DRAWING_TOOL_CONFIG(RayDrawingToolConfig)
BRAKENVALE_DRAWING_TOOL_CONFIG(RectangleDrawingToolConfig)
BRAKENVALE_DRAWING_TOOL_CONFIG(TrendDrawingToolConfig)
BRAKENVALE_DRAWING_TOOL_CONFIG(VerticalDrawingToolConfig)
#undef BRAKENVALE_DRAWING_TOOL_CONFIG

} // namespace brakenvale::chart

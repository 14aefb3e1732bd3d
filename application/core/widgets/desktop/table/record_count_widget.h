#pragma once

#include "core/widgets/desktop/table/view_record_count.h"

namespace brakenvale {

// The record-count pill of a list given only its count.
class RecordCountWidget : public ViewRecordCount {
    Q_OBJECT
public:
    explicit RecordCountWidget(int count, QWidget* parent = nullptr);
};

} // namespace brakenvale

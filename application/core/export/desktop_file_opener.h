#pragma once

#include "core/export/export_file_saver.h"

namespace brakenvale {

// Opens local files through the desktop's file associations (never through a shell).
class DesktopFileOpener final : public FileOpener {
public:
    Result<Unit> open(const QString& path) override;
};

} // namespace brakenvale

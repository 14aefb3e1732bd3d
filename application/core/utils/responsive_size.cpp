/*
 * Derives the height factor: a height of 500 gives 700 / 500 = 1.4, and a height of zero gives 1.
 */
#include "core/utils/responsive_size.h"

#include <algorithm>

namespace brakenvale {

void ResponsiveSize::setWindowSize(QSizeF windowSize) {
    const double height = windowSize.height();
    m_heightFactor = height > 0 ? std::max(height, 700.0) / height : 1.0;
}

} // namespace brakenvale

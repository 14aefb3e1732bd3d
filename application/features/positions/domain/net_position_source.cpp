/*
 * Anchors the destructor of the abstract net position source out of line.
 */
#include "features/positions/domain/net_position_source.h"

namespace brakenvale {

NetPositionSource::~NetPositionSource() = default;

} // namespace brakenvale

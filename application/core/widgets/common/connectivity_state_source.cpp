#include "core/widgets/common/connectivity_state_source.h"

#include "core/widgets/common/connectivity_source.h"

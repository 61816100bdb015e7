#include "core/common/single_flight.h"

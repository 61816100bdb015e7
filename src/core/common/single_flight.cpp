#include "core/common/single_flight.h"

#include "moc_single_flight.cpp"

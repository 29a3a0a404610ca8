// Entry file of libParvel.so. The exports are compiled into ParvelCore, which the
// library takes whole; only the symbols of the export list are visible.
#include "Parvel.h"

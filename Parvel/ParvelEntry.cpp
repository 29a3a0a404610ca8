// Entry file of libParvel.so; the exports live in ParvelCore.
#include "Parvel.h"

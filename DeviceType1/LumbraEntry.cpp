// Entry file of libLUMBRA.so; the exports live in LUMBRACore.
#include "LumbraDevice.h"

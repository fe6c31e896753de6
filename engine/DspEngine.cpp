#include "engine/DspEngine.h"

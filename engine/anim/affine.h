// Skeleton poses are built from the engine's one 2D affine transform.
#pragma once

#include "engine/math/affine.h"

// A room that includes the room above it: the two-way pair the check finds.
#pragma once

#include "platform/qt/upper/top.h"

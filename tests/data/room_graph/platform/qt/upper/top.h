#pragma once

#include "platform/qt/lower/bottom.h"

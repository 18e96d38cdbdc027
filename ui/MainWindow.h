#pragma once

// The main window's class lives in MainFormUnit.h; this name is kept for its includers.
#include "ui/MainFormUnit.h"

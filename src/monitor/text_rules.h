// Moved to forms/: the number rules every window uses.
#pragma once
#include "forms/text_rules.h"

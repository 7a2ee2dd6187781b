#pragma once

// The format settings live in the base layer now, beside the property text that uses them.
#include "platform/base/formatsettings.h"

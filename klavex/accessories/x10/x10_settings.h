// The X-10 settings of the component, read from its attributes.
#pragma once

#include "klavex/accessories/x10/x10_power.h"

// The current values of EnableX10, EnableSSX10, PCMIDIOut, X10PortNum, X10HouseCode, X10UnitCode
// and X10SSUnitCode.
X10Settings currentX10Settings();

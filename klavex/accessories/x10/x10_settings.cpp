// The X-10 settings of the component, read from its attributes.
#include "klavex/accessories/x10/x10_settings.h"

#include "klavex/settings/settings.h"

// Takes a fresh snapshot of the component's attributes on each call; the three switches count any
// nonzero integer as on, while the unit codes are taken over as getValue gives them.
X10Settings currentX10Settings() {
    X10Settings settings;
    settings.enableX10 = EnableX10.getValueAsInt() != 0;
    settings.enableSuperscanX10 = EnableSSX10.getValueAsInt() != 0;
    settings.pianocorderMidiOut = PCMIDIOut.getValueAsInt() != 0;
    settings.portNumber = X10PortNum.getValueAsInt();
    settings.houseCode = X10HouseCode.getValueAsInt();
    settings.pianoUnitCode = X10UnitCode.getValue();
    settings.superscanUnitCode = X10SSUnitCode.getValue();
    return settings;
}

// The developer utilities: the two hidden menus of src/utilities/, reached
// by the codes 7946 and 7944 of the Workspaces menu set.
#include "app/SubsystemWiring.h"

#include "shell/MainLoop.h"
#include "utilities/UtilityMenus.h"

namespace quor {

void WireUtilities() {
    RegisterCommandHandler(kSensorDataCommand, kSensorDataCommand, SensorDataMenu);
    RegisterCommandHandler(kSpecialToolsCommand, kSpecialToolsCommand, SpecialToolsMenu);
}

}  // namespace quor

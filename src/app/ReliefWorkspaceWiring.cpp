// The relief workspace: its entry from the Relief tabs and the pattern
// library, its command loop and the relief display settings of src/relief_workspace/.
#include "app/SubsystemWiring.h"

namespace quor {

void WireReliefWorkspace() {}

}  // namespace quor

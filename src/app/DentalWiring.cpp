// Dental crown CAM: the commands, operation rows and services of src/dental/.
// The job record, the .PAT files, the blank and the work log are kernels and
// dialogs the dental workspace calls; they have no command codes of their own.
#include "app/SubsystemWiring.h"

namespace quor {

void WireDental() {}

}  // namespace quor

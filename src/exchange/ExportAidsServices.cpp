#include "exchange/ExportAidsServices.h"

namespace quor {

TExportAidsServices ExportAidsServices;

}  // namespace quor

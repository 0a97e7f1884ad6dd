/*
 * Holds the service table that the export commands call through.
 */
#include "exchange/ExchangeServices.h"

namespace quor {

TExchangeServices ExchangeServices;

}  // namespace quor

#include "Classes/AppHooks.h"

namespace appHooks {

void createAdServices() {}

}  // namespace appHooks

#include "Classes/ScreenHooks.h"

#include "engine/Log.h"
#include "engine/Scene.h"

namespace screenHooks {

void openPuzzleMaker(int size) { engine::log("make %d: the puzzle maker is not built yet", size); }

}  // namespace screenHooks

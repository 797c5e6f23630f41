#pragma once

#include <functional>
#include <string>

namespace engine {
class Node;
class Scene;
}  // namespace engine

// The screens' calls into popups, screens and services that are built later. The owner of the
// named class fills the body in; once it exists, its callers call it directly and the hook goes.
namespace screenHooks {

// The user-puzzles page's "make" message: -> DrawScene::createScene(size) replacing the running
// scene (a "cannot_show_puzzle" popup when null). Until the maker exists it is logged and ignored.
void openPuzzleMaker(int size);


}  // namespace screenHooks

/*
 * Keeps one picture per state and chooses which to draw, falling back to the Normal one; the
 * owner's content size follows the Normal picture alone, whichever state is being shown.
 */
#include "engine/state_pictures.h"

#include "engine/engine.h"
#include "engine/node.h"

namespace engine {

void StatePictures::set(State state, const std::string& path, Node& owner) {
    paths_[state] = path;
    pictures_[state] = path.empty() ? nullptr : Engine::get().textures().addImage(path);
    if (state == Normal) owner.setContentSize(pictures_[Normal] ? pictures_[Normal]->size() : Size{});
}

const Texture* StatePictures::shown(bool enabled, bool held) const {
    if (!enabled && pictures_[Disabled]) return pictures_[Disabled].get();
    if (enabled && held && pictures_[Pressed]) return pictures_[Pressed].get();
    return pictures_[Normal].get();
}

}  // namespace engine

// The pictures of a touchable widget's three states (buttons, menu items),
// by resource path, and which of them a frame shows.
#pragma once

#include <string>

#include "engine/renderer.h"

namespace engine {

class Node;

class StatePictures {
public:
    enum State { Normal, Pressed, Disabled };  // a menu item's pressed picture is its selected one
    // From the texture cache; an empty path is no picture. The normal
    // picture gives `owner` its content size.
    void set(State state, const std::string& path, Node& owner);
    // The disabled picture while disabled, the pressed one while held, else
    // the normal one; a state without a picture shows the normal one.
    const Texture* shown(bool enabled, bool held) const;
    bool has(State state) const { return pictures_[state] != nullptr; }
    const std::string& path(State state) const { return paths_[state]; }

private:
    TexturePtr pictures_[3];
    std::string paths_[3];
};

}  // namespace engine

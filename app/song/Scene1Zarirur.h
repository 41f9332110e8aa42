// The song's intro episode: a background with the boy and the girl dancing.
#pragma once

#include <memory>

#include "engine/layer.h"

class Scene1Zarirur : public engine::Layer {
public:
    static std::shared_ptr<Scene1Zarirur> create();
    bool init() override;
};

// The children of this device, for the parents behind the gate: up to six,
// each with their avatar (a tap gives the next one), their progress and a
// removal that asks once more ("Yakin?") and takes their answers with it.
// A tap on a name renames that child from the keyboard: letters, digits and
// spaces type, backspace takes one back, enter keeps it, back leaves it as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/layer.h"

class Profil : public engine::Layer {
public:
    static std::shared_ptr<engine::Scene> createScene();
    bool init() override;
    void onKeyReleased(engine::KeyCode code) override;

    void addCallback();
    void avatarCallback(int64_t id);
    void progressCallback(int64_t id);
    void removeCallback(int64_t id);
    void renameCallback(int64_t id);
    bool isRenaming() const { return renaming_ != 0; }
    void backCallback();

private:
    void showChildren();

    engine::Node* slots_ = nullptr;
    int64_t askedRemove_ = 0;  // the child whose removal waits for "Yakin?"
    int64_t renaming_ = 0;     // the child whose name is being typed
    std::string typed_;
    bool leaving_ = false;
};

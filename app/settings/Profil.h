// The children of this device, for the parents behind the gate: up to six,
// each with their avatar (a tap gives the next one), their progress and a
// removal that asks once more ("Yakin?") and takes their answers with it.
// A tap on a name (or its pencil) renames that child on the on-screen
// keyboard, which a hardware keyboard types into too; "Batal" or back
// leaves the name as it was.
#pragma once

#include <cstdint>
#include <memory>
#include "engine/layer.h"

class NameKeyboard;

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
    bool isRenaming() const { return keyboard_ != nullptr; }
    void backCallback();

private:
    void showChildren();

    engine::Node* slots_ = nullptr;
    engine::Node* add_ = nullptr;
    int64_t askedRemove_ = 0;  // the child whose removal waits for "Yakin?"
    NameKeyboard* keyboard_ = nullptr;  // open while a name is typed
    bool leaving_ = false;
};

// The learning menu: letters, harakat and tanwin modules, and the store page
// of the sibling app, and a smaller card that opens the writing screen.
// Every opening of a module is counted.
#pragma once

#include <memory>

#include "engine/layer.h"

namespace engine {
class MenuItemImage;
}

class Belajar : public engine::Layer {
public:
    static std::shared_ptr<engine::Scene> createScene();

    bool init() override;
    void onKeyReleased(engine::KeyCode code) override;

    void stageCallBack(engine::Node* sender);
    void stageButtonCallBack(engine::Node* button);
    void backCallBack();
    void menulisCallBack();

private:
    engine::MenuItemImage* backItem_ = nullptr;
    engine::Scene* moduleScene_ = nullptr;
};

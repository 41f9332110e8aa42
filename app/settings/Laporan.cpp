/*
 * Shows nine stored counters as numbers on top of the report picture. init reads the counters from
 * the engine's settings store once, so the labels keep the values of that moment until the scene
 * is built again. The close button and the back key both go through backClicked to the settings.
 */
#include "settings/Laporan.h"

#include "engine/button.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/label.h"
#include "engine/sprite.h"
#include "engine/transition.h"
#include "settings/Setting.h"
#include "settings/SettingsCommon.h"
#include "shell/SceneFactory.h"
#include "shell/_Helper.h"

using namespace engine;

namespace {

// Grid points of the nine cells, x and the row's distance below the panel's top.
constexpr float kLearnX[3] = {360.f, 539.f, 718.f};
// Six columns 147 apart, for the entries of db_Name from index 3 on. Together with the three of
// kLearnX they cover exactly nine keys; a longer db_Name would read past the end.
constexpr float kGameX[6] = {171.f, 318.f, 465.f, 612.f, 759.f, 906.f};
constexpr float kLearnRow = 312.f;
constexpr float kGameRow = 563.f;

}  // namespace

std::shared_ptr<Scene> Laporan::createScene() { return makeSceneWith<Laporan>(); }

bool Laporan::init() {
    if (!Layer::init()) return false;
    const Size vs = Director::getInstance()->getVisibleSize();
    setKeyboardEnabled(true);

    addChild(settings::visibleBackground(vs));

    auto panel = Sprite::create("menu/setting/laporan.png");
    panel->setPosition(vs.width * 0.5f, vs.height * 0.5f + 40.f);
    const Size p = panel->getContentSize();
    addChild(panel);

    auto close = Button::create("menu/b_exit.png", "menu/b_exit.png", "stage/b_exit.png");
    close->setName("b_exit");
    close->setPosition(p.width - 10.f, p.height - 40.f);
    close->addClickEventListener([this](Node*) { backClicked(); });
    close_ = close.get();
    panel->addChild(close);

    auto& store = Engine::get().settings();
    for (size_t i = 0; i < db_Name.size(); ++i) {
        // A counter that was never stored reads as 0, so its cell shows 0 instead of staying
        // blank.
        const int value = store.getIntegerForKey(db_Name[i], 0);
        auto label = Label::createWithTTF(_Helper::ToString(value), "fonts/Doctor Soos Bold 2.1.ttf", 40);
        label->setTextColor(Color4B{0, 0, 0, 255});
        label->setName(db_Name[i]);
        const bool learning = i < 3;
        // Index 2 takes kLearnX[2] = 718, index 3 starts the lower row at kGameX[0] = 171, and
        // index 8 ends it at kGameX[5] = 906.
        const float x = learning ? kLearnX[i] : kGameX[i - 3];
        // The cast to int drops the fraction so the text sits on a whole unit: a panel 700.5 high
        // gives 388 for the upper row and 137 for the lower.
        const float y = static_cast<float>(static_cast<int>(p.height - (learning ? kLearnRow : kGameRow)));
        label->setAnchorPoint({0.5f, 0.5f});
        label->setPosition(x, y);
        panel->addChild(label);
    }
    return true;
}

void Laporan::backClicked() {
    Director::getInstance()->replaceScene(TransitionFade::create(0.5f, Setting::createScene()));
}

void Laporan::onKeyReleased(KeyCode code) {
    if (code == KeyCode::Back) backClicked();
}

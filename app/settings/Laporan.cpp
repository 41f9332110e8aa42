#include "settings/Laporan.h"

#include <string>

#include "engine/button.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/label.h"
#include "engine/sprite.h"
#include "engine/transition.h"
#include "settings/Setting.h"
#include "settings/SettingsCommon.h"
#include "shell/SceneFactory.h"
#include "shell/UsageLog.h"
#include "shell/_Helper.h"

using namespace engine;

namespace {

// Grid points of the nine cells, x and the row's distance below the panel's top.
constexpr float kLearnX[3] = {360.f, 539.f, 718.f};
constexpr float kGameX[6] = {171.f, 318.f, 465.f, 612.f, 759.f, 906.f};
constexpr float kLearnRow = 312.f;
constexpr float kGameRow = 563.f;
// Under each game's slot: its best score, then the day it was last played.
constexpr float kBestRow = 607.f;
constexpr float kLastRow = 629.f;
// Inner widths of the white slots the numbers sit in.
constexpr float kLearnSlot = 112.f;
constexpr float kGameSlot = 104.f;
constexpr float kNoteRoom = 112.f;  // a game cell's face is 122 wide
constexpr Color4B kOutline{74, 58, 102, 255};

float rowY(float panelHeight, float fromTop) { return static_cast<float>(static_cast<int>(panelHeight - fromTop)); }

// A count in its slot: a long number is made smaller to stay inside.
Label* addNumber(Node& panel, const std::string& name, int value, float slotWidth) {
    auto label = Label::createWithTTF(_Helper::ToString(value), "fonts/Doctor Soos Bold 2.1.ttf", 40);
    label->setTextColor(Color4B{0, 0, 0, 255});
    label->setName(name);
    label->setAnchorPoint({0.5f, 0.5f});
    const float room = slotWidth - 16.f;
    const float width = label->getContentSize().width;
    if (width > room) label->setScale(room / width);
    Label* raw = label.get();
    panel.addChild(label);
    return raw;
}

void addNote(Node& panel, const std::string& name, const std::string& text, Vec2 at) {
    // White with the plum outline, as the cells' names are on their colours.
    auto label = Label::createWithTTF(text, "fonts/po.ttf", 16);
    label->setTextColor(Color4B{255, 255, 255, 255});
    label->enableOutline(kOutline, 3);
    label->setName(name);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(at);
    // Inside the cell's face, however long the score.
    const float width = label->getContentSize().width;
    if (width > kNoteRoom) label->setScale(kNoteRoom / width);
    panel.addChild(label);
}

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
    usage::takeOverOldCounters();
    // The learning modules: how often each was opened, as the menu counts them.
    for (size_t i = 0; i < 3; ++i) {
        auto* label = addNumber(*panel, db_Name[i], store.getIntegerForKey(db_Name[i], 0), kLearnSlot);
        label->setPosition(kLearnX[i], rowY(p.height, kLearnRow));
    }
    // The games by their own names: plays, best score, last day played.
    for (size_t i = 0; i < usage::kGames.size(); ++i) {
        const std::string game = usage::kGames[i];
        auto* count = addNumber(*panel, usage::playsKey(game), usage::plays(game), kGameSlot);
        count->setPosition(kGameX[i], rowY(p.height, kGameRow));
        const int last = usage::lastPlayed(game);
        // Plays taken over from the version before came without scores or days.
        const int played = usage::plays(game);
        const std::string bestText = last || usage::best(game) ? "Terbaik " + _Helper::ToString(usage::best(game))
                                     : played                  ? std::string()
                                                               : std::string("Belum main");
        addNote(*panel, usage::bestKey(game), bestText, {kGameX[i], rowY(p.height, kBestRow)});
        addNote(*panel, usage::lastKey(game), usage::dateText(last), {kGameX[i], rowY(p.height, kLastRow)});
    }
    return true;
}

void Laporan::backClicked() {
    Director::getInstance()->replaceScene(TransitionFade::create(0.5f, Setting::createScene()));
}

void Laporan::onKeyReleased(KeyCode code) {
    if (code == KeyCode::Back) backClicked();
}

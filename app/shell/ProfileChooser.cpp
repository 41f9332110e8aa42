/*
 * Builds the corner avatar with its name pill and, on demand, a panel with a button for every
 * profile. Learner holds the profiles and the current choice; this layer only shows them, so a
 * choice is written to Learner first and then read back for the corner. open_ and the layer's
 * touch handling switch together: the layer swallows touches while the panel is up and takes none
 * once it is closed. The raw pointers refer to nodes owned by the node tree.
 */
#include "shell/ProfileChooser.h"

#include <algorithm>
#include <string>

#include "engine/action.h"
#include "engine/button.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/sprite.h"
#include "shell/Learner.h"
#include "shell/MyAudioManager.h"

using namespace engine;

namespace {

constexpr const char* kTouch = "sound/touch.mp3";
constexpr const char* kNameFont = "fonts/po.ttf";
const Color4B kInk{59, 47, 85, 255};

// A name on its pill, the pill as wide as the longest name needs.
std::shared_ptr<Sprite> namePill(const std::string& name, float fontSize, Label*& label) {
    auto pill = Sprite::create("menu/avatar/name.png");
    auto text = Label::createWithTTF(name, kNameFont, fontSize);
    text->setTextColor(kInk);
    const Size ps = pill->getContentSize();
    // Long names shrink to fit inside the pill's rounded ends.
    const float room = ps.width - 2 * (ps.height * 0.5f);
    if (text->getContentSize().width > room) text->setScale(room / text->getContentSize().width);
    text->setPosition(ps.width / 2, ps.height / 2 + 2);
    // The caller gets a plain pointer; the pill owns the text, so it is good only as long as the
    // pill lives.
    label = text.get();
    pill->addChild(text);
    return pill;
}

}  // namespace

std::string ProfileChooser::avatarPicture(int avatar) {
    // Indices wrap round: index kAvatars shows 1.png again, as index 0 does.
    return "menu/avatar/" + std::to_string(avatar % Learner::kAvatars + 1) + ".png";
}

std::shared_ptr<ProfileChooser> ProfileChooser::create() {
    auto chooser = std::make_shared<ProfileChooser>();
    if (!chooser->init()) return nullptr;
    return chooser;
}

bool ProfileChooser::init() {
    if (!Layer::init()) return false;
    const Profile child = Learner::current();
    auto corner = Button::create(avatarPicture(child.avatar));
    corner->setName("avatar");
    const Size cs = corner->getContentSize();
    corner->setPosition(cs.width / 2 + 10, cs.height / 2 + 10);
    corner->addClickEventListener([this](Node*) { open(); });
    corner_ = corner.get();
    addChild(corner);

    auto pill = namePill(child.name, 30, cornerName_);
    // The pill's left edge lies 12 points inside the avatar's right edge, and the order of -1
    // below hides that overlap behind the avatar.
    pill->setPosition(corner_->getPositionX() + cs.width / 2 + pill->getContentSize().width / 2 - 12,
                      corner_->getPositionY() - 8);
    addChild(pill, -1);
    return true;
}

bool ProfileChooser::onTouchBegan(Touch&) {
    // Open, the chooser takes every tap; one beside the avatars closes it.
    if (open_) close();
    return true;
}

void ProfileChooser::open() {
    if (open_ || (mayOpen && !mayOpen())) return;
    MyAudioManager::getInstance()->playSfx(kTouch, 1.0f, false);
    open_ = true;
    const Size vs = Director::getInstance()->getVisibleSize();
    auto dim = LayerColor::create(Color4B{0, 0, 0, 110});
    panel_ = dim.get();
    addChild(dim, 2);
    setTouchEnabled(true);
    setSwallowsTouches(true);

    auto board = Sprite::create("menu/setting/white.png");
    board->setPosition(vs.width / 2, vs.height / 2);
    board->setScale(0.f);
    board->runAction(EaseBackOut::create(ScaleTo::create(0.4f, 1.f)));
    dim->addChild(board);
    const Size bs = board->getContentSize();
    auto title = Label::createWithTTF("Siapa yang bermain?", "fonts/Doctor Soos Bold 2.1.ttf", 52);
    title->setTextColor(kInk);
    title->setPosition(bs.width / 2, bs.height - 85);
    board->addChild(title);

    const auto all = Learner::profiles();
    const int64_t chosen = Learner::current().id;
    // Steps are 160 points until the row would outgrow the board less 120: on a board 700 wide,
    // five children get 580 / 5 = 116.
    const float step = std::min(160.f, (bs.width - 120) / static_cast<float>(all.size()));
    // Centres the row: three avatars 160 apart start 160 left of the middle.
    float x = bs.width / 2 - step * static_cast<float>(all.size() - 1) / 2;
    for (const auto& p : all) {
        auto avatar = Button::create(avatarPicture(p.avatar));
        avatar->setName("profil_" + std::to_string(p.id));
        avatar->setPosition(x, bs.height / 2 + 10);
        avatar->setScale(p.id == chosen ? 1.15f : 1.f);
        // Copied, since `p` refers into the local list, which is gone when the button is tapped.
        const int64_t id = p.id;
        avatar->addClickEventListener([this, id](Node*) { choose(id); });
        board->addChild(avatar);
        Label* label = nullptr;
        auto pill = namePill(p.name, 38, label);
        // Leaves at least 8 points between neighbouring pills, however long the names.
        pill->setScale(std::min(1.f, (step - 8) / pill->getContentSize().width));
        pill->setPosition(x, bs.height / 2 - 95);
        board->addChild(pill);
        x += step;
    }
}

void ProfileChooser::close() {
    if (!open_) return;
    open_ = false;
    setTouchEnabled(false);
    // Removed at the end of the frame: a button of the panel may be what called.
    Node* panel = panel_;
    // Cleared at once while the action keeps its own copy, so a panel opened before it runs is not
    // the one removed.
    panel_ = nullptr;
    runAction(CallFunc::create([panel] { panel->removeFromParent(); }));
}

void ProfileChooser::choose(int64_t id) {
    MyAudioManager::getInstance()->playSfx(kTouch, 1.0f, false);
    Learner::choose(id);
    // Has to follow Learner::choose, because it reads the current profile anew.
    showChosen();
    close();
}

void ProfileChooser::showChosen() {
    const Profile child = Learner::current();
    corner_->loadTextures(avatarPicture(child.avatar), "", "");
    cornerName_->setString(child.name);
    const float room = cornerName_->getParent()->getContentSize().width - cornerName_->getParent()->getContentSize().height;
    // Undoes the shrinking for the last name, so that a short name after a long one returns to
    // full size.
    cornerName_->setScale(1.f);
    if (cornerName_->getContentSize().width > room) cornerName_->setScale(room / cornerName_->getContentSize().width);
}

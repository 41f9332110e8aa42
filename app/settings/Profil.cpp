/*
 * Shows the children's profiles as a grid of slots and lets a parent change them. The frame is
 * laid out once, while the slots are thrown away and built again from Learner after a change, so
 * the screen keeps no profile data of its own. Buttons carry only a profile's id into their
 * handlers. Three fields steer those handlers: askedRemove_ holds the id that waits for a second
 * tap, keyboard_ sends hardware keys to an open name keyboard, and leaving_ lets only the first
 * scene change through.
 */
#include "settings/Profil.h"

#include <string>
#include <utility>

#include "engine/button.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/sprite.h"
#include "engine/transition.h"
#include "settings/Kemajuan.h"
#include "settings/NameKeyboard.h"
#include "settings/Setting.h"
#include "settings/SettingsCommon.h"
#include "shell/Learner.h"
#include "shell/ProfileChooser.h"
#include "shell/SceneFactory.h"

using namespace engine;

namespace {

const Color4B kInk{59, 47, 85, 255};

}  // namespace

std::shared_ptr<Scene> Profil::createScene() { return makeSceneWith<Profil>(); }

// slots_ and add_ are plain pointers to nodes that the layer owns through addChild. Both must be
// set before showChildren runs at the end, because it empties the one and shows or hides the
// other.
bool Profil::init() {
    if (!Layer::init()) return false;
    const Size vs = Director::getInstance()->getVisibleSize();
    setKeyboardEnabled(true);
    addChild(settings::visibleBackground(vs));

    auto panel = Sprite::create("menu/setting/white.png");
    panel->setPosition(vs.width * 0.5f, vs.height * 0.5f + 30.f);
    addChild(panel);
    auto title = Label::createWithTTF("Anak-anak", "fonts/Doctor Soos Bold 2.1.ttf", 50);
    title->setTextColor(kInk);
    title->setPosition(panel->getContentSize().width / 2, panel->getContentSize().height - 70);
    panel->addChild(title);

    auto slots = Node::create();
    // The slots' origin is the middle of the panel, so showChildren can place them with offsets
    // from there.
    slots->setPosition(panel->getPosition());
    slots_ = slots.get();
    addChild(slots);

    auto back = Button::create("stage/b_back.png");
    const Size b = back->getContentSize();
    back->setPosition(b.width * 0.5f + 5.f, vs.height - b.height * 0.5f - 5.f);
    back->setName("b_back");
    back->addClickEventListener([this](Node*) { backCallback(); });
    addChild(back);

    auto add = Button::create("menu/anak/b_tambah.png");
    add_ = add.get();
    add->setName("b_tambah");
    add->setPosition(vs.width * 0.5f, panel->getPositionY() - panel->getContentSize().height / 2 - 10.f);
    add->addClickEventListener([this](Node*) { addCallback(); });
    addChild(add);

    showChildren();
    return true;
}

void Profil::showChildren() {
    slots_->removeAllChildren();
    const auto all = Learner::profiles();
    // Six is all there may be: the button would only cover the last row.
    if (add_ != nullptr) add_->setVisible(all.size() < static_cast<size_t>(Learner::kMaxProfiles));
    for (size_t i = 0; i < all.size(); ++i) {
        // Three columns, 340 apart, and two rows. For i = 4 the column is 1 and the row the lower
        // one, which gives (-25, -150).
        const Profile& p = all[i];
        // A slot reaches further right than left (the name's pencil): set a little left of centre.
        const Vec2 at{-365.f + 340.f * static_cast<float>(i % 3), i < 3 ? 60.f : -150.f};
        auto avatar = Button::create(ProfileChooser::avatarPicture(p.avatar));
        avatar->setName("avatar_" + std::to_string(p.id));
        avatar->setPosition(at + Vec2{-85.f, 0.f});
        // The listeners outlive this call, but the list of profiles does not, so they capture a
        // copy of the id and not p.
        const int64_t id = p.id;
        avatar->addClickEventListener([this, id](Node*) { avatarCallback(id); });
        slots_->addChild(avatar);

        auto pill = Button::create("menu/avatar/name.png");
        pill->setName("nama_" + std::to_string(p.id));
        pill->setScale(0.85f);
        pill->setPosition(at + Vec2{65.f, 52.f});
        pill->addClickEventListener([this, id](Node*) { renameCallback(id); });
        auto name = Label::createWithTTF(p.name, "fonts/po.ttf", 32);
        name->setTextColor(kInk);
        const Size ps = pill->getContentSize();
        // A long name is shrunk to the pill's width less its height, which leaves half a height
        // free at each end. A short name keeps its size.
        if (name->getContentSize().width > ps.width - ps.height)
            name->setScale((ps.width - ps.height) / name->getContentSize().width);
        name->setPosition(ps.width / 2, ps.height / 2 + 2);
        pill->addChild(name);
        slots_->addChild(pill);
        auto pencil = Button::create("menu/anak/b_ubah.png");
        pencil->setName("ubah_" + std::to_string(p.id));
        // The pill is drawn at 0.85, so half its drawn width plus a gap of 6 puts the pencil at
        // its right end.
        pencil->setPosition(at + Vec2{65.f + ps.width * 0.85f * 0.5f + 6.f, 52.f});
        pencil->addClickEventListener([this, id](Node*) { renameCallback(id); });
        slots_->addChild(pencil);

        auto progress = Button::create("menu/anak/b_kemajuan.png");
        progress->setName("kemajuan_" + std::to_string(p.id));
        progress->setScale(0.85f);
        progress->setPosition(at + Vec2{65.f, -8.f});
        progress->addClickEventListener([this, id](Node*) { progressCallback(id); });
        slots_->addChild(progress);

        // The last child gets no remove button, so at least one profile stays.
        if (all.size() > 1) {
            const bool asked = askedRemove_ == p.id;
            auto remove = Button::create(asked ? "menu/anak/b_yakin.png" : "menu/anak/b_hapus.png");
            remove->setName((asked ? "yakin_" : "hapus_") + std::to_string(p.id));
            remove->setScale(0.85f);
            remove->setPosition(at + Vec2{65.f, -60.f});
            remove->addClickEventListener([this, id](Node*) { removeCallback(id); });
            slots_->addChild(remove);
        }
    }
}

void Profil::onKeyReleased(KeyCode code) {
    // An open keyboard takes the key, back included, so back closes the typing and not this
    // screen.
    if (keyboard_ != nullptr) {
        keyboard_->keyReleased(code);
        return;
    }
    if (code == KeyCode::Back) backCallback();
}

void Profil::renameCallback(int64_t id) {
    if (keyboard_ != nullptr || leaving_) return;
    settings::playTouch();
    // Starting to rename withdraws a pending removal, and the showChildren at the end turns
    // "Yakin?" back into the plain button.
    askedRemove_ = 0;
    std::string name;
    for (const auto& p : Learner::profiles())
        if (p.id == id) name = p.name;
    NameKeyboard::Definition def;
    def.title = "Nama anak";
    def.name = name;
    def.onDone = [this, id](const std::string& typed) {
        // The pointer is cleared in both callbacks, since it is what blocks a second keyboard and
        // diverts the keys.
        keyboard_ = nullptr;
        Learner::renameProfile(id, typed);
        showChildren();
    };
    def.onCancel = [this] { keyboard_ = nullptr; };
    auto keyboard = NameKeyboard::create(std::move(def));
    keyboard_ = keyboard.get();
    addChild(keyboard, 10);
    showChildren();
}

void Profil::addCallback() {
    settings::playTouch();
    askedRemove_ = 0;
    if (Learner::addProfile() != 0) showChildren();
}

void Profil::avatarCallback(int64_t id) {
    settings::playTouch();
    askedRemove_ = 0;
    // The next avatar wraps round: after kAvatars - 1 comes 0.
    for (const auto& p : Learner::profiles())
        if (p.id == id) Learner::setAvatar(id, (p.avatar + 1) % Learner::kAvatars);
    showChildren();
}

void Profil::progressCallback(int64_t id) {
    if (leaving_) return;
    leaving_ = true;
    settings::playTouch();
    // The child is set before createScene, so the new scene can find it from the start.
    Kemajuan::profile = id;
    Director::getInstance()->replaceScene(TransitionFade::create(0.5f, Kemajuan::createScene()));
}

void Profil::removeCallback(int64_t id) {
    settings::playTouch();
    // A tap on another child moves the question there: after 3 and then 5, only a second tap on 5
    // removes anyone.
    if (askedRemove_ != id) {
        askedRemove_ = id;  // once more to be sure
    } else {
        askedRemove_ = 0;
        Learner::removeProfile(id);
    }
    showChildren();
}

void Profil::backCallback() {
    if (leaving_) return;
    leaving_ = true;
    settings::playTouch();
    Director::getInstance()->replaceScene(TransitionFade::create(0.5f, Setting::createScene()));
}

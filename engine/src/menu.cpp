/*
 * Turns touches on a group of buttons into calls of their handlers. A Menu registers its touch
 * listener in onEnter and takes it out in onExit; its touch methods share selected_, the item now
 * held, which is empty between touches. A touch that begins on an item selects it, moves switch
 * its held look off and on, and a release over the same item calls activate(), which runs the
 * handler. MenuItemImage chooses its picture from the enabled and selected flags each time it is
 * drawn.
 */
#include "engine/menu.h"

#include "engine/engine.h"
#include "engine/sprite.h"
#include "widget_support.h"

namespace engine {

// --- MenuItem

MenuItem::MenuItem() { setAnchorPoint({0.5f, 0.5f}); }

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The handler may remove this item or replace its handler.
    auto keep = weak_from_this().lock();
    // Calling callback_ directly would destroy the function object in mid-call if the handler set
    // a new one, so a copy is run.
    auto cb = callback_;
    cb(this);
}

bool MenuItem::hitTest(Vec2 scenePoint) const { return detail::hitsContent(*this, scenePoint); }

// --- MenuItemImage

std::shared_ptr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& selected,
                                                     Callback cb) {
    return create(normal, selected, "", std::move(cb));
}

std::shared_ptr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& selected,
                                                     const std::string& disabled, Callback cb) {
    auto item = makeNode<MenuItemImage>();
    item->initWithPictures(normal, selected, disabled, std::move(cb));
    return item;
}

bool MenuItemImage::init() { return MenuItem::init(); }

bool MenuItemImage::initWithPictures(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, Callback cb) {
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    setCallback(std::move(cb));
    return true;
}

void MenuItemImage::setNormalImage(const std::string& path) { pictures_.set(StatePictures::Normal, path, *this); }

void MenuItemImage::setSelectedImage(const std::string& path) { pictures_.set(StatePictures::Pressed, path, *this); }

void MenuItemImage::setDisabledImage(const std::string& path) { pictures_.set(StatePictures::Disabled, path, *this); }

void MenuItemImage::draw(const DrawContext& ctx) {
    const Texture* tex = pictures_.shown(isEnabled(), isSelected());
    if (!tex) return;
    const Size s = getContentSize();
    // The source is the whole texture and the target the content size, so a picture of another
    // size than the item is stretched to fit.
    Sprite::drawPicture(ctx, *tex, {Vec2{}, tex->size()}, {0.f, 0.f, s.width, s.height}, false, false,
                        BlendMode::Alpha);
}

// --- Menu

std::shared_ptr<Menu> Menu::create() { return create(std::vector<MenuItemPtr>{}); }

std::shared_ptr<Menu> Menu::create(std::vector<MenuItemPtr> items) {
    auto m = makeNode<Menu>();
    m->initWithItems(std::move(items));
    return m;
}

Menu::Menu() {
    listener_ = std::make_shared<TouchListener>();
    listener_->swallowTouches = true;
    // The closures hold a bare this, so the listener must not be called once the menu is gone;
    // onExit takes it out of the dispatcher.
    listener_->onTouchBegan = [this](Touch& t) { return touchBegan(t); };
    listener_->onTouchMoved = [this](Touch& t) { touchMoved(t); };
    listener_->onTouchEnded = [this](Touch& t) { touchEnded(t); };
    listener_->onTouchCancelled = [this](Touch& t) { touchCancelled(t); };
}

Menu::~Menu() = default;

bool Menu::init() {
    if (!Node::init()) return false;
    if (Engine::exists()) setContentSize(Engine::get().director().getVisibleSize());
    return true;
}

bool Menu::initWithItems(std::vector<MenuItemPtr> items) {
    for (auto& item : items)
        if (item) addChild(std::move(item));
    return true;
}

void Menu::setEnabled(bool enabled) {
    enabled_ = enabled;
    // A held item is let go without being activated, and the rest of that touch then finds
    // selected_ empty and does nothing.
    if (!enabled && selected_) {
        selected_->unselected();
        selected_.reset();
    }
}

MenuItem* Menu::itemAt(Vec2 scenePoint) const {
    const auto& children = getChildren();
    // From the last child to the first, so where two items overlap the later one gets the touch.
    // Hidden and disabled items are passed over, which lets one beneath them answer.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (item && item->isVisible() && item->isEnabled() && item->hitTest(scenePoint)) return item;
    }
    return nullptr;
}

bool Menu::touchBegan(Touch& t) {
    if (!enabled_ || !isRunning() || !isVisibleOnScreen()) return false;
    MenuItem* item = itemAt(t.getLocation());
    if (!item) return false;
    // Shared ownership keeps the item alive until the touch ends, even if it is removed from the
    // menu meanwhile.
    selected_ = std::static_pointer_cast<MenuItem>(item->sharedFromThis());
    selected_->selected();
    return true;
}

void Menu::touchMoved(Touch& t) {
    if (!selected_) return;
    // Only the item the touch began on can be activated; it shows as held
    // while the touch is over it.
    const bool over = itemAt(t.getLocation()) == selected_.get();
    if (over && !selected_->isSelected())
        selected_->selected();
    else if (!over && selected_->isSelected())
        selected_->unselected();
}

void Menu::touchEnded(Touch& t) {
    if (!selected_) return;
    // selected_ is emptied before the handler runs, so a handler that disables this menu or
    // removes it finds no held item to release a second time. activate() comes last, so no member
    // is read after the handler.
    auto item = std::move(selected_);
    selected_.reset();
    item->unselected();
    if (enabled_ && itemAt(t.getLocation()) == item.get()) item->activate();
}

void Menu::touchCancelled(Touch&) {
    if (!selected_) return;
    selected_->unselected();
    selected_.reset();
}

void Menu::onEnter() {
    Node::onEnter();
    Engine::get().events().addTouchListener(listener_, this);
}

void Menu::onExit() {
    Engine::get().events().removeTouchListener(listener_.get());
    if (selected_) {
        selected_->unselected();
        selected_.reset();
    }
    Node::onExit();
}

}  // namespace engine

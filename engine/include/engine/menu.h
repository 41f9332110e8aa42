// Menu and image menu items. A menu is a node at (0, 0) covering the screen
// whose items are its children; it takes a touch that begins on an enabled,
// shown item, keeps that item selected while the touch is over it, and
// activates it when the touch ends on it. Depends on node.h and the current
// engine's events.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/event_dispatcher.h"
#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/state_pictures.h"

namespace engine {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Node* sender)>;

    MenuItem();
    void setCallback(Callback cb) { callback_ = std::move(cb); }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    // Held down by the menu's touch.
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    // Calls the handler (when enabled).
    virtual void activate();
    // Whether a scene point lies on the item as drawn; false while scaled to nothing.
    bool hitTest(Vec2 scenePoint) const;

    const char* kind() const override { return "MenuItem"; }
    bool isEnabledForDump() const override { return enabled_; }

private:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};
using MenuItemPtr = std::shared_ptr<MenuItem>;

// Shows the normal picture, the selected one while held and the disabled
// one when disabled (each falls back to the normal picture when absent).
class MenuItemImage : public MenuItem {
public:
    static std::shared_ptr<MenuItemImage> create(const std::string& normal, const std::string& selected,
                                                 Callback cb);
    static std::shared_ptr<MenuItemImage> create(const std::string& normal, const std::string& selected,
                                                 const std::string& disabled, Callback cb);

    bool init() override;
    bool initWithPictures(const std::string& normal, const std::string& selected, const std::string& disabled,
                          Callback cb);

    // The content size follows the normal picture.
    void setNormalImage(const std::string& path);
    void setSelectedImage(const std::string& path);
    void setDisabledImage(const std::string& path);

    void draw(const DrawContext& ctx) override;
    const char* kind() const override { return "MenuItemImage"; }
    std::string picturePath() const override { return pictures_.path(StatePictures::Normal); }

private:
    StatePictures pictures_;
};

class Menu : public Node {
public:
    static std::shared_ptr<Menu> create();
    static std::shared_ptr<Menu> create(std::vector<MenuItemPtr> items);
    template <class... I>
    static std::shared_ptr<Menu> create(std::shared_ptr<I>... items) {
        return create(std::vector<MenuItemPtr>{items...});
    }

    Menu();
    ~Menu() override;
    bool init() override;
    bool initWithItems(std::vector<MenuItemPtr> items);

    void addItem(MenuItemPtr item) { addChild(std::move(item)); }
    // A disabled menu takes no touches.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // The shown, enabled item under a scene point, the top-most first; null if none.
    MenuItem* itemAt(Vec2 scenePoint) const;

    void onEnter() override;
    void onExit() override;
    const char* kind() const override { return "Menu"; }

private:
    bool touchBegan(Touch& t);
    void touchMoved(Touch& t);
    void touchEnded(Touch& t);
    void touchCancelled(Touch& t);

    std::shared_ptr<TouchListener> listener_;
    std::shared_ptr<MenuItem> selected_;  // kept alive while held
    bool enabled_ = true;
};

}  // namespace engine

/*
 * Sets up WebPage with the store address from AppConfig and a way back to the main menu.
 */
#include "settings/Marketplace.h"

#include "engine/director.h"
#include "shell/AppConfig.h"
#include "shell/MainMenu.h"
#include "shell/SceneFactory.h"

std::shared_ptr<engine::Scene> Marketplace::createScene() { return makeSceneWith<Marketplace>(); }

// The address is looked up when the lambda is called, not at construction.
Marketplace::Marketplace()
    : WebPage({"menu/header_marketplace.png", "menu/b_exit.png", 0.8f, 0.8f, false,
               [] { return AppConfig::current().storePage; }, true,
               [] { engine::Director::getInstance()->replaceScene(MainMenu::createScene()); }}) {}

/*
 * Sets up WebPage with the address of the other apps from AppConfig, and returns to a new main
 * menu.
 */
#include "settings/MoreGames.h"

#include "engine/director.h"
#include "shell/AppConfig.h"
#include "shell/MainMenu.h"
#include "shell/SceneFactory.h"

std::shared_ptr<engine::Scene> MoreGames::createScene() { return makeSceneWith<MoreGames>(); }

// The values go by position: 0.6 and true here stand where Marketplace has 0.8 and false.
MoreGames::MoreGames()
    : WebPage({"menu/header_moregames.png", "stage/b_back.png", 0.8f, 0.6f, true,
               [] { return AppConfig::current().moreAppsPage; }, true,
               [] { engine::Director::getInstance()->replaceScene(MainMenu::createScene()); }}) {}

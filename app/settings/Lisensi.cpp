/*
 * Supplies WebPage with the licence page, and on leaving fades to a new Info scene over half a
 * second.
 */
#include "settings/Lisensi.h"

#include "engine/director.h"
#include "engine/transition.h"
#include "settings/Info.h"
#include "shell/SceneFactory.h"

std::shared_ptr<engine::Scene> Lisensi::createScene() { return makeSceneWith<Lisensi>(); }

Lisensi::Lisensi()
    : WebPage({"menu/header_lisensi.png", "stage/b_back.png", 0.8f, 0.8f, false,
               [] { return std::string("web/lisensi.html"); }, false, [] {
                   // Info is built when this runs, not while the page opens.
                   engine::Director::getInstance()->replaceScene(
                       engine::TransitionFade::create(0.5f, Info::createScene()));
               }}) {}

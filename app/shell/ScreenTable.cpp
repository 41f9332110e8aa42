/*
 * Maps a screen's class name to the static function that creates its scene, so a caller can open a
 * screen from a string. A lookup only returns the function pointer; no scene is made until the
 * caller calls it.
 */
#include "shell/ScreenTable.h"

#include <map>

#include "games/Play1.h"
#include "games/Play2.h"
#include "games/Play3.h"
#include "games/Play4.h"
#include "games/Play5.h"
#include "games/Play6.h"
#include "games/StagePlayScene.h"
#include "games/selectLevel.h"
#include "learn/Belajar.h"
#include "settings/Marketplace.h"
#include "settings/MoreGames.h"
#include "settings/Verifikasi.h"
#include "song/Zarirur.h"

namespace {

const std::map<std::string, ScreenFactory>& table() {
    // Built on the first call and kept for the rest of the run.
    static const std::map<std::string, ScreenFactory> screens{
        {"Belajar", &Belajar::createScene},
        {"Zarirur", &Zarirur::createScene},
        {"StagePlayScene", &StagePlayScene::createScene},
        {"Verifikasi", &Verifikasi::createScene},
        {"Marketplace", &Marketplace::createScene},
        {"MoreGames", &MoreGames::createScene},
        {"selectLevel", &selectLevel::createScene},
        {"Play1", &Play1::createScene},
        {"Play2", &Play2::createScene},
        {"Play3", &Play3::createScene},
        {"Play4", &Play4::createScene},
        {"Play5", &Play5::createScene},
        {"Play6", &Play6::createScene},
    };
    return screens;
}

}  // namespace

ScreenFactory screenFactory(const std::string& className) {
    const auto it = table().find(className);
    // Names match exactly, case included: "selectLevel" is found, "SelectLevel" gives null, which
    // the caller must test before calling.
    return it == table().end() ? nullptr : it->second;
}

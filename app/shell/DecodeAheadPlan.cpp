#include "shell/DecodeAheadPlan.h"

namespace {

// The pictures of a scene that cost a frame or a good part of one to decode
// (the full-screen backgrounds, the large panels); smaller ones are left to
// the building, so that what waits decoded stays small.
const std::map<std::string, std::vector<std::string>>& scenePictures() {
    static const std::map<std::string, std::vector<std::string>> pictures{
        {"MainMenu", {"menu/bg.png", "menu/box-exit.png"}},
        {"Belajar", {"menu/bg.png", "stage/white.png"}},
        {"Belajar1", {"menu/bg.png"}},
        {"Belajar3", {"menu/bg.png", "belajar/box2.png"}},
        {"Belajar5", {"menu/bg.png", "belajar/box2.png"}},
        {"Belajar2", {"menu/bg.png", "belajar/box3.png"}},
        {"Belajar4", {"menu/bg.png", "belajar/box3.png"}},
        {"Belajar6", {"menu/bg.png", "belajar/box3.png"}},
        {"StagePlayScene", {"stage/bgStage.png"}},
        {"selectLevel", {"menu/bg.png", "gameplay/level/levelselect.png"}},
        {"Play4", {"menu/bg.png", "gameplay/panel3.png"}},
        {"Play6", {"menu/bg.png", "gameplay/bianglala1.png", "gameplay/bianglala2.png"}},
        {"Result", {"menu/bg.png", "gameplay/result/sinar.png", "gameplay/result/box_win.png"}},
        {"Ulangi", {"menu/bg.png", "popup/popUp2.png"}},
        {"Setting", {"menu/bg.png", "menu/setting/white.png"}},
        {"Laporan", {"menu/setting/laporan.png"}},
    };
    return pictures;
}

// The scenes each scene opens by its buttons and timers, the likeliest first.
// The song and the settings are reached from the main menu less often than
// the learning and the games, and their own backgrounds would wait decoded
// for nothing most of the time: they are left to their building.
const std::map<std::string, std::vector<std::string>>& nextScenes() {
    static const std::map<std::string, std::vector<std::string>> next{
        {"HelloWorld", {"MainMenu"}},
        {"MainMenu", {"Belajar", "StagePlayScene"}},
        {"Belajar", {"Belajar1", "Belajar3", "Belajar5", "MainMenu"}},
        {"Belajar1", {"Belajar2", "Belajar"}},
        {"Belajar2", {"Belajar1", "Belajar"}},
        {"Belajar3", {"Belajar4", "Belajar"}},
        {"Belajar4", {"Belajar3", "Belajar"}},
        {"Belajar5", {"Belajar6", "Belajar"}},
        {"Belajar6", {"Belajar5", "Belajar"}},
        {"StagePlayScene", {"selectLevel", "Play4", "MainMenu"}},
        {"selectLevel", {"Play6", "StagePlayScene"}},
        {"Play1", {"Result", "StagePlayScene"}},
        {"Play2", {"Result", "StagePlayScene"}},
        {"Play3", {"Result", "StagePlayScene"}},
        {"Play4", {"Result", "StagePlayScene"}},
        {"Play5", {"Result", "StagePlayScene"}},
        {"Play6", {"Result", "StagePlayScene"}},
        {"Result", {"StagePlayScene"}},
        {"Zarirur", {"Ulangi", "MainMenu"}},
        {"Ulangi", {"MainMenu"}},
        {"Setting", {"Laporan", "MainMenu"}},
        {"Laporan", {"Setting"}},
    };
    return next;
}

}  // namespace

std::map<std::string, std::vector<std::string>> decodeAheadPlan() {
    std::map<std::string, std::vector<std::string>> plan;
    for (const auto& [scene, successors] : nextScenes()) {
        std::vector<std::string>& paths = plan[scene];
        for (const std::string& next : successors) {
            const auto it = scenePictures().find(next);
            if (it == scenePictures().end()) continue;
            for (const std::string& path : it->second) {
                bool seen = false;
                for (const std::string& p : paths) seen = seen || p == path;
                if (!seen) paths.push_back(path);
            }
        }
    }
    return plan;
}

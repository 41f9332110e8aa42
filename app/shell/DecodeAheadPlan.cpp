#include "shell/DecodeAheadPlan.h"

namespace {

// The pictures a scene shows first that cost most to decode (by pixels).
const std::map<std::string, std::vector<std::string>>& scenePictures() {
    static const std::map<std::string, std::vector<std::string>> pictures{
        {"MainMenu", {"menu/bg.png", "menu/box-exit.png", "menu/judul.png", "menu/text-exit.png", "menu/button1.png"}},
        {"Belajar", {"menu/bg.png", "stage/white.png", "stage/belajar.png"}},
        {"Belajar1", {"menu/bg.png", "belajar/box1.png"}},
        {"Belajar3", {"menu/bg.png", "belajar/box2.png"}},
        {"Belajar5", {"menu/bg.png", "belajar/box2.png"}},
        {"Belajar2", {"menu/bg.png", "belajar/box3.png", "belajar/box1.png"}},
        {"Belajar4", {"menu/bg.png", "belajar/box3.png", "belajar/box1.png"}},
        {"Belajar6", {"menu/bg.png", "belajar/box3.png", "belajar/box1.png"}},
        {"StagePlayScene", {"stage/bgStage.png"}},
        {"selectLevel", {"menu/bg.png", "gameplay/level/levelselect.png"}},
        {"Play1", {"menu/bg.png", "gameplay/salah.png", "gameplay/benar1.png", "gameplay/ketupat.png"}},
        {"Play2", {"menu/bg.png", "gameplay/salah.png", "gameplay/benar1.png", "gameplay/panelSoal.png"}},
        {"Play3", {"menu/bg.png", "gameplay/salah.png", "gameplay/benar1.png", "gameplay/panelSoal.png"}},
        {"Play4", {"menu/bg.png", "gameplay/panel3.png", "gameplay/panelSoal.png"}},
        {"Play5", {"menu/bg.png", "gameplay/aquarium.png"}},
        {"Play6", {"menu/bg.png", "gameplay/bianglala1.png", "gameplay/bianglala2.png"}},
        {"Result", {"menu/bg.png", "gameplay/result/sinar.png", "gameplay/result/box_win.png"}},
        {"Zarirur", {"lagu/zarirur/bg1.png"}},
        {"Ulangi", {"menu/bg.png", "popup/popUp2.png"}},
        {"Verifikasi", {"menu/bg.png", "menu/verifikasi/text.png"}},
        {"Setting", {"menu/bg.png", "menu/setting/white.png", "menu/judul.png"}},
        {"Laporan", {"menu/setting/laporan.png"}},
        {"Info", {"menu/bg.png", "menu/setting/credits.png"}},
    };
    return pictures;
}

// The scenes each scene opens, the likeliest first (the scene table of the
// main menu, the modules' twins, each game's result screen).
const std::map<std::string, std::vector<std::string>>& nextScenes() {
    static const std::map<std::string, std::vector<std::string>> next{
        {"HelloWorld", {"MainMenu"}},
        {"MainMenu", {"Belajar", "StagePlayScene", "Zarirur", "Verifikasi"}},
        {"Belajar", {"Belajar1", "Belajar3", "Belajar5", "MainMenu"}},
        {"Belajar1", {"Belajar2", "Belajar"}},
        {"Belajar2", {"Belajar1", "Belajar"}},
        {"Belajar3", {"Belajar4", "Belajar"}},
        {"Belajar4", {"Belajar3", "Belajar"}},
        {"Belajar5", {"Belajar6", "Belajar"}},
        {"Belajar6", {"Belajar5", "Belajar"}},
        {"StagePlayScene", {"selectLevel", "Play4", "MainMenu"}},
        {"selectLevel", {"Play1", "Play2", "Play3", "Play5", "Play6", "StagePlayScene"}},
        {"Play1", {"Result", "StagePlayScene"}},
        {"Play2", {"Result", "StagePlayScene"}},
        {"Play3", {"Result", "StagePlayScene"}},
        {"Play4", {"Result", "StagePlayScene"}},
        {"Play5", {"Result", "StagePlayScene"}},
        {"Play6", {"Result", "StagePlayScene"}},
        {"Result", {"StagePlayScene"}},
        {"Zarirur", {"Ulangi", "MainMenu"}},
        {"Ulangi", {"Zarirur", "MainMenu"}},
        {"Verifikasi", {"Setting", "MainMenu"}},
        {"Setting", {"Laporan", "Info", "MainMenu"}},
        {"Laporan", {"Setting"}},
        {"Info", {"Setting"}},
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

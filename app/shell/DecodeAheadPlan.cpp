#include "shell/DecodeAheadPlan.h"

namespace {

// The pictures of a scene that its first frame would decode (the
// full-screen backgrounds, the large panels, and the buttons and cards of
// the scenes reached most); pictures that come later, one a question, are
// left to their time, so that what waits decoded stays small.
const std::map<std::string, std::vector<std::string>>& scenePictures() {
    static const std::map<std::string, std::vector<std::string>> pictures{
        // The splash gives 8.5 s: the main menu's every picture.
        {"MainMenu",
         {"menu/bg.png", "menu/box-exit.png", "menu/judul.png", "menu/button1.png", "menu/button2.png",
          "menu/b_study.png", "menu/b_lagu.png", "menu/b_play.png", "menu/b_setting.png", "menu/b_youtube1.png",
          "menu/b_youtube2.png", "menu/gift/b_gift.png", "menu/gift/b_dropdown.png", "menu/gift/dropdown.png",
          "menu/avatar/1.png", "menu/avatar/name.png", "menu/text-exit.png", "menu/b_nanti.png",
          "menu/b_review.png", "menu/b_exit.png"}},
        {"Belajar",
         {"menu/bg.png", "stage/white.png", "stage/belajar.png", "stage/belajar1.png", "stage/belajar2.png",
          "stage/belajar3.png", "stage/belajar4.png", "stage/menulis.png", "stage/b_back.png"}},
        {"Belajar1",
         {"menu/bg.png", "belajar/box1.png", "belajar/button.png", "belajar/b_right.png", "belajar/b_left.png",
          "belajar/b_otomatis1.png", "gameplay/b_sound.png", "gameplay/hijaiyah/1.png"}},
        {"Belajar3", {"menu/bg.png", "belajar/box2.png"}},
        {"Belajar5", {"menu/bg.png", "belajar/box2.png"}},
        // The grid shows every letter at once.
        {"Belajar2",
         {"menu/bg.png", "belajar/box3.png", "belajar/bismillah.png", "gameplay/hijaiyah/2.png",
          "gameplay/hijaiyah/3.png", "gameplay/hijaiyah/4.png", "gameplay/hijaiyah/5.png", "gameplay/hijaiyah/6.png",
          "gameplay/hijaiyah/7.png", "gameplay/hijaiyah/8.png", "gameplay/hijaiyah/9.png",
          "gameplay/hijaiyah/10.png", "gameplay/hijaiyah/11.png", "gameplay/hijaiyah/12.png",
          "gameplay/hijaiyah/13.png", "gameplay/hijaiyah/14.png", "gameplay/hijaiyah/15.png",
          "gameplay/hijaiyah/16.png", "gameplay/hijaiyah/17.png", "gameplay/hijaiyah/18.png",
          "gameplay/hijaiyah/19.png", "gameplay/hijaiyah/20.png", "gameplay/hijaiyah/21.png",
          "gameplay/hijaiyah/22.png", "gameplay/hijaiyah/23.png", "gameplay/hijaiyah/24.png",
          "gameplay/hijaiyah/25.png", "gameplay/hijaiyah/26.png", "gameplay/hijaiyah/27.png",
          "gameplay/hijaiyah/28.png"}},
        {"Belajar4", {"menu/bg.png", "belajar/box3.png"}},
        {"Belajar6", {"menu/bg.png", "belajar/box3.png"}},
        {"StagePlayScene",
         {"stage/bgStage.png", "stage/panel_bermain.png", "stage/bermain1.png", "stage/bermain2.png",
          "stage/bermain3.png", "stage/bermain4.png", "stage/bermain5.png", "stage/bermain6.png"}},
        {"selectLevel",
         {"menu/bg.png", "gameplay/level/levelselect.png", "gameplay/level/b_level.png",
          "gameplay/level/Angka1.png", "gameplay/level/Angka2.png", "gameplay/level/Angka3.png",
          "gameplay/level/b_latihan.png"}},
        // The games the level choice opens: what their first frame decodes longest.
        // The level choice readies the one game it opens.
        {"Play1", {"gameplay/benar1.png", "gameplay/salah.png", "gameplay/ketupat.png"}},
        {"Play2", {"gameplay/panelSoal.png", "gameplay/panel1.png", "gameplay/panel2.png"}},
        {"Play3", {"gameplay/panelSoal.png", "gameplay/panel1.png", "gameplay/panel2.png"}},
        {"Play5", {"gameplay/aquarium.png", "gameplay/ikan1.png", "gameplay/ikan2.png", "gameplay/ikan3.png"}},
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
        // The game it opens is known when it is built (decodeAheadPictures).
        {"selectLevel", {"StagePlayScene"}},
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

std::vector<std::string> decodeAheadPictures(const std::string& sceneClass) {
    const auto it = scenePictures().find(sceneClass);
    return it == scenePictures().end() ? std::vector<std::string>{} : it->second;
}

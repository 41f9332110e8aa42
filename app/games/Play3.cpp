/*
 * Holds the tanwin variant's texts, sounds and answer names as one table for the shared mark quiz,
 * and creates its scene.
 */
#include "games/Play3.h"

#include "shell/SceneFactory.h"

const MarkQuizTable Play3::kTable = {
    "[PLAY] Tebak Tanwin",
    "Manakah harakat tanwin ",
    {&text_fathatain, &text_kasratain, &text_dummatain},
    &url_harakat,
    {"Fathatain", "Kasratain", "Dummatain"},
    "b",
    "bermain3",
    "sound/tutorial3.mp3",
    "sound/pertanyaan3.mp3",
    3.5f,
    true,
    "Play3",
};

std::shared_ptr<engine::Scene> Play3::createScene() {
    return makeSceneWith<Play3>();
}

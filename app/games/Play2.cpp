/*
 * Fills the table that turns the shared mark quiz into its three-harakat variant and builds the
 * scene that runs it.
 */
#include "games/Play2.h"

#include "shell/SceneFactory.h"

const MarkQuizTable Play2::kTable = {
    "[PLAY] Tebak Harakat",
    "Manakah harakat ",
    {&text_fathah, &text_kasrah, &text_dummah},
    &url_harakat,
    {"Fathah", "Kasrah", "Dummah"},
    "a",
    "bermain2",
    "sound/tutorial2.mp3",
    "sound/pertanyaan2.mp3",
    2.5f,
    false,
    "Play2",
};

std::shared_ptr<engine::Scene> Play2::createScene() {
    return makeSceneWith<Play2>();
}

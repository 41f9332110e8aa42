/*
 * Binds BelajarList to the readings and names of fathah, kasrah and dummah, with Belajar4 as the
 * scene for the other mode.
 */
#include "learn/Belajar3.h"

#include "learn/Belajar4.h"
#include "shell/SceneFactory.h"

namespace {

const BelajarListTable kHarakat = {
    true,
    {&tables::text_fathah, &tables::text_kasrah, &tables::text_dummah},
    {"Fathah", "Kasrah", "Dummah"},
    "a.png",
    &Belajar4::createScene,
};

}  // namespace

std::shared_ptr<engine::Scene> Belajar3::createScene() {
    return makeSceneWith<Belajar3>();
}

Belajar3::Belajar3() : BelajarList(kHarakat) {}

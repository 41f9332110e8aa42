#include "learn/Belajar5.h"

#include "learn/Belajar6.h"
#include "shell/SceneFactory.h"

namespace {

// The tanwin list leaves the theme as it is.
const BelajarListTable kTanwin = {
    false,
    {&tables::text_fathatain, &tables::text_kasratain, &tables::text_dummatain},
    {"Fathatain", "Kasratain", "Dummatain"},
    "b.png",
    &Belajar6::createScene,
};

}  // namespace

std::shared_ptr<engine::Scene> Belajar5::createScene() {
    return makeSceneWith<Belajar5>();
}

Belajar5::Belajar5() : BelajarList(kTanwin) {}

/*
 * Gives BelajarBox the harakat table, whose arrays run in step: one position is one vowel's
 * readings, sounds and mark, with the kasrah at 1.
 */
#include "learn/Belajar4.h"

#include "learn/Belajar3.h"
#include "shell/SceneFactory.h"

namespace {

// Made on first use: it reads the tables of another file.
const BelajarBoxTable& harakatTable() {
    // Static because the scene keeps only a reference to it.
    static const BelajarBoxTable table = {
        {&tables::text_fathah, &tables::text_kasrah, &tables::text_dummah},
        {"Fathah", "Kasrah", "Dummah"},
        {"belajar/harakat/1a.png", "belajar/harakat/2a.png", "belajar/harakat/3a.png"},
        {0.8f, 0.65f, 110, &Belajar3::createScene},
    };
    return table;
}

}  // namespace

std::shared_ptr<engine::Scene> Belajar4::createScene() {
    return makeSceneWith<Belajar4>();
}

Belajar4::Belajar4() : BelajarBox(harakatTable()) {}

/*
 * Gives BelajarBox the tanwin table, in the same vowel order as the harakat, and Belajar5 as its
 * list mode.
 */
#include "learn/Belajar6.h"

#include "learn/Belajar5.h"
#include "shell/SceneFactory.h"

namespace {

const BelajarBoxTable& tanwinTable() {
    // Must outlive the scenes, which hold it by reference.
    static const BelajarBoxTable table = {
        {&tables::text_fathatain, &tables::text_kasratain, &tables::text_dummatain},
        {"Fathatain", "Kasratain", "Dummatain"},
        {"belajar/harakat/1b.png", "belajar/harakat/2b.png", "belajar/harakat/3b.png"},
        {0.8f, 0.65f, 110, &Belajar5::createScene},
    };
    return table;
}

}  // namespace

std::shared_ptr<engine::Scene> Belajar6::createScene() {
    return makeSceneWith<Belajar6>();
}

Belajar6::Belajar6() : BelajarBox(tanwinTable()) {}

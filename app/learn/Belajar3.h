// The harakat (fathah, kasrah, dummah) in list mode: BelajarList with its own table.
#pragma once

#include <memory>

#include "learn/BelajarList.h"

class Belajar3 : public BelajarList {
public:
    static std::shared_ptr<engine::Scene> createScene();
    Belajar3();
};

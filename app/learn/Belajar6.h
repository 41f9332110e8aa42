// The tanwin in box mode: BelajarBox with its own table.
#pragma once

#include <memory>

#include "learn/BelajarBox.h"

class Belajar6 : public BelajarBox {
public:
    static std::shared_ptr<engine::Scene> createScene();
    Belajar6();
};

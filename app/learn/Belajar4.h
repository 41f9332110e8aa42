// The harakat in box mode: BelajarBox with its own table.
#pragma once

#include <memory>

#include "learn/BelajarBox.h"

class Belajar4 : public BelajarBox {
public:
    static std::shared_ptr<engine::Scene> createScene();
    Belajar4();
};

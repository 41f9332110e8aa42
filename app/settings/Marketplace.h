// The maker's store page in the app's web view, under its header with a
// back and a reload button. The banner advertisement is hidden meanwhile.
#pragma once

#include <memory>

#include "settings/WebPage.h"

class Marketplace : public WebPage {
public:
    static std::shared_ptr<engine::Scene> createScene();
    Marketplace();
};

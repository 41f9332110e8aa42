// The licences of the fonts, voices and tools, as a page of the app's web
// view; reached from the credits and back to them.
#pragma once

#include <memory>

#include "settings/WebPage.h"

class Lisensi : public WebPage {
public:
    static std::shared_ptr<engine::Scene> createScene();
    Lisensi();
};

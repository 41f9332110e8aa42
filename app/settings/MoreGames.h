// The maker's page of other apps in the app's web view; the twin of
// Marketplace with its own header and its buttons riding on the header.
#pragma once

#include <memory>

#include "settings/WebPage.h"

class MoreGames : public WebPage {
public:
    static std::shared_ptr<engine::Scene> createScene();
    MoreGames();
};

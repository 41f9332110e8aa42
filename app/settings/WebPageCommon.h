// What the two web-page scenes share: the web view under the 120-point
// header band, the page address (a configured https address, else the
// shipped page), and leaving for the main menu with the banner back.
#pragma once

#include <string>

namespace engine {
class Layer;
class WebViewWidget;
}  // namespace engine

namespace webpage {

// Fills the visible area below the header band, loads `address` (an https
// address, or a page of the resource tree) scaled to fit, adds it to `layer`.
engine::WebViewWidget* addWebView(engine::Layer& layer, const std::string& address);
// Asks for the banner again and replaces the scene at once with the main menu.
void leaveForMainMenu();

}  // namespace webpage

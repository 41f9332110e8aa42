// A window that only says something: one text centred on a plain ground,
// for a run that ends before its engine starts (another instance has the
// data folder). It closes on a key, a click, the window's close button or
// after a few seconds.
// Dependencies: SDL2 and SDL2_ttf.
#pragma once

#include <string>

namespace engine {

struct NoticeWindow {
    std::string title;
    std::string text;      // may hold '\n'
    std::string fontPath;  // a TrueType file; "" or unreadable = no text, the window only
    double seconds = 8.0;
    int width = 860, height = 300;
};

// Shows it until it is closed or its time is up; false when no window opens.
bool showNoticeWindow(const NoticeWindow& notice);

}  // namespace engine

// The app's side of the browser helper, against a stand-in helper (a shell
// script speaking the line protocol), and the protocol itself.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>

#include "desktop/helper_web_view.h"
#include "engine/scratch.h"
#include "engine/web_helper_protocol.h"

using namespace engine;
using lmtest::ScratchDir;

namespace {

// Gives the helper, a separate process, wall time to start, read and print before the next poll;
// polling at once could find nothing to report.
void settle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

}  // namespace

// Key repeat or a stuck key sends back keys in a burst; each frame takes one,
// so the extras never reach the menu the first one opened.
TEST(HelperWebView, AtMostOneBackKeyAFrame) {
    ScratchDir dir;
    // Sends three back keys in one burst, then holds the fourth until two command lines have come
    // down. The closing cat keeps the script alive, reading until its input ends.
    const std::string helper =
        dir.put("helper.sh",
                "#!/bin/sh\n"
                "printf 'lmweb ready\\nlmweb key back\\nlmweb key back\\nlmweb key back\\n'\n"
                "read first; read second\n"
                "printf 'lmweb key back\\n'\n"
                "cat >/dev/null\n");
    ASSERT_EQ(::chmod(helper.c_str(), 0755), 0);
    int backs = 0;
    HelperWebViewFactory::Config config;
    config.helperPath = helper;
    // Captures backs by reference, so the counter is declared before the factory and outlives it.
    config.onBackKey = [&] { ++backs; };
    HelperWebViewFactory factory(std::move(config));
    auto view = factory.create();
    view->loadURL("file:///pages/toko.html");
    settle();
    factory.poll();
    EXPECT_EQ(backs, 1) << "three in one frame";
    factory.poll();
    EXPECT_EQ(backs, 1) << "the extras are not kept for later frames";
    view->reload();  // a line down, so the helper sends its next back
    settle();
    factory.poll();
    EXPECT_EQ(backs, 2) << "a later press is heard";
}

TEST(HelperProtocol, CommandsAreTakenOnlyWhenWellFormed) {
    using K = HelperCommand::Kind;
    // Argument counts must match exactly, a zero width is refused, zoom must be a number above
    // zero with nothing trailing, and names are case-sensitive. Anything else parses as Unknown.
    const struct {
        const char* line;
        K kind;
    } cases[] = {
        {"load file:///a/b.html", K::Load},
        {"load", K::Unknown},
        {"reload", K::Reload},
        {"reload now", K::Unknown},
        {"geometry 1 2 3 4", K::Geometry},
        {"geometry 1 2 0 4", K::Unknown},
        {"geometry 1 2 3", K::Unknown},
        {"geometry 1 2 3 4 5", K::Unknown},
        {"zoom 1.5", K::Zoom},
        {"zoom 0", K::Unknown},
        {"zoom nan", K::Unknown},
        {"zoom 1.5x", K::Unknown},
        {"show", K::Show},
        {"hide", K::Hide},
        {"quit", K::Quit},
        {"", K::Unknown},
        {"QUIT", K::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(parseHelperCommand(c.line).kind, c.kind) << c.line;
    // Only the position may be negative here: -5 lands in x, and the fourth number, 480, in h.
    const HelperCommand g = parseHelperCommand("geometry -5 7 640 480");
    EXPECT_EQ(g.x, -5);
    EXPECT_EQ(g.h, 480);
    EXPECT_EQ(parseHelperReply("lmweb key back").kind, HelperReply::Kind::KeyBack);
    // The prefix must open the line, so other output that merely contains it is not taken for a
    // reply.
    EXPECT_EQ(parseHelperReply("Gtk-WARNING lmweb key back").kind, HelperReply::Kind::NotOurs);
    EXPECT_EQ(parseHelperReply("lmweb refused navigation https://x/").detail, "navigation https://x/");
    // A newline inside a command becomes a space; otherwise this text would reach the helper as
    // two commands, load and then quit.
    EXPECT_EQ(protocolLine("load a\nquit"), "load a quit\n");
}

TEST(HelperProtocol, LinesComeWholeHoweverTheBytesArriveAndOverlongOnesAreDropped) {
    LineReader r;
    std::string line;
    // The first nine bytes stop inside "ready", so no line is due yet. The next feed completes it,
    // loses the carriage return and brings a second whole line.
    r.feed("lmweb rea", 9);
    EXPECT_FALSE(r.next(line));
    r.feed("dy\r\nlmweb shown\n", 16);
    ASSERT_TRUE(r.next(line));
    EXPECT_EQ(line, "lmweb ready");
    ASSERT_TRUE(r.next(line));
    EXPECT_EQ(line, "lmweb shown");
    // Five halves make two and a half times the limit with no newline, so the line overruns while
    // still arriving.
    const std::string chunk(LineReader::kMaxLine / 2, 'x');
    for (int i = 0; i < 5; ++i) {
        r.feed(chunk.data(), chunk.size());
        EXPECT_FALSE(r.next(line));
    }
    r.feed("tail\nlmweb key back\n", 20);
    ASSERT_TRUE(r.next(line));
    EXPECT_EQ(line, "lmweb key back") << "the overlong line went whole, its tail too";
    // Counted once for the line, not once for each chunk fed past the limit.
    EXPECT_EQ(r.droppedLines(), 1u);
}

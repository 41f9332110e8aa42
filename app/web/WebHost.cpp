/*
 * Prints screen and event names to standard output and hands other calls to the desktop host.
 */
#include "WebHost.h"

#include <cstdio>

void WebHost::callStaticVoid(const std::string& method, const std::string& signature,
                             const std::vector<std::string>& args) {
    // A call without arguments prints an empty name instead of reading past the end.
    const std::string arg = args.empty() ? std::string{} : args.front();
    if (method == "trackLayar") {
        std::printf("analytics: screen %s\n", arg.c_str());
    } else if (method == "LogFirebaseEvent") {
        std::printf("analytics: event %s\n", arg.c_str());
    } else {
        links_.callStaticVoid(method, signature, args);
    }
}

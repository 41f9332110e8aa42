// Host bridge over JNI: calls static void methods of the host activity class
// by name and signature with string arguments. A missing class or method, or
// an exception thrown by the host, is cleared and ignored, so the app goes on.
// Limitations: only "(Ljava/lang/String;...)V" signatures (strings in,
// nothing back); tested against a desktop JVM, not yet on Android.
// Dependencies: a JDK's jni.h and the engine core.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

#include "engine/platform.h"

namespace engine {

class JniHostBridge : public HostBridge {
public:
    // `className` in the JNI form with slashes ("id/example/AppActivity").
    JniHostBridge(JavaVM* vm, std::string className);

    void callStaticVoid(const std::string& method, const std::string& signature,
                        const std::vector<std::string>& args) override;

    // JNIEnv of the calling thread; a thread that is not yet known to the VM
    // is attached as a daemon, so that it never holds the VM open at exit.
    static JNIEnv* envForThisThread(JavaVM* vm);

private:
    JavaVM* vm_;
    std::string className_;
};

// Number of java.lang.String parameters of a "(...)V" signature, or -1 when it
// has parameters of any other kind or does not return void.
int countStringParameters(const std::string& signature);

}  // namespace engine

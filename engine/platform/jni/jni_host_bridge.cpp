// Calls into the host activity over JNI: the thread is attached as a daemon
// when it has no environment, arguments become Java strings from UTF-16.
// Limitations: each call looks the class and method up again (there are
// few calls); bad UTF-8 bytes reach Java as U+FFFD.
// Dependencies: a JDK's jni.h and the engine core.
#include "jni_host_bridge.h"

#include "engine/log.h"
#include "engine/utf8.h"

namespace engine {

namespace {

constexpr const char* kStringType = "Ljava/lang/String;";

// Clears a pending exception; true if there was one.
bool clearException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

}  // namespace

int countStringParameters(const std::string& signature) {
    if (signature.size() < 3 || signature.front() != '(') return -1;
    const size_t close = signature.find(')');
    if (close == std::string::npos || signature.substr(close + 1) != "V") return -1;
    int count = 0;
    const std::string params = signature.substr(1, close - 1);
    const std::string type = kStringType;
    for (size_t at = 0; at < params.size(); at += type.size()) {
        if (params.compare(at, type.size(), type) != 0) return -1;
        ++count;
    }
    return count;
}

JniHostBridge::JniHostBridge(JavaVM* vm, std::string className) : vm_(vm), className_(std::move(className)) {}

JNIEnv* JniHostBridge::envForThisThread(JavaVM* vm) {
    if (!vm) return nullptr;
    void* env = nullptr;
    const jint got = vm->GetEnv(&env, JNI_VERSION_1_6);
    if (got == JNI_OK) return static_cast<JNIEnv*>(env);
    if (got != JNI_EDETACHED) return nullptr;
    if (vm->AttachCurrentThreadAsDaemon(&env, nullptr) != JNI_OK) return nullptr;
    return static_cast<JNIEnv*>(env);
}

void JniHostBridge::callStaticVoid(const std::string& method, const std::string& signature,
                                   const std::vector<std::string>& args) {
    const int wanted = countStringParameters(signature);
    if (wanted < 0 || static_cast<size_t>(wanted) != args.size()) {
        logWarning("host call %s%s refused: %zu arguments for that signature", method.c_str(), signature.c_str(),
                   args.size());
        return;
    }
    JNIEnv* env = envForThisThread(vm_);
    if (!env) return;

    // A failed lookup leaves a pending exception behind: clear it first, always.
    jclass cls = env->FindClass(className_.c_str());
    if (clearException(env) || !cls) {
        if (cls) env->DeleteLocalRef(cls);
        return;
    }
    jmethodID id = env->GetStaticMethodID(cls, method.c_str(), signature.c_str());
    if (clearException(env) || !id) {
        env->DeleteLocalRef(cls);
        return;
    }

    std::vector<jvalue> values(args.size());
    std::vector<jstring> strings;
    strings.reserve(args.size());
    bool built = true;
    for (size_t k = 0; k < args.size(); ++k) {
        // NewString takes UTF-16.
        const std::u16string wide = utf8ToUtf16(args[k]);
        jstring s = env->NewString(reinterpret_cast<const jchar*>(wide.data()), static_cast<jsize>(wide.size()));
        if (clearException(env) || !s) {
            built = false;
            break;
        }
        strings.push_back(s);
        values[k].l = s;
    }
    if (built) {
        env->CallStaticVoidMethodA(cls, id, values.data());
        if (clearException(env)) logWarning("host method %s threw; ignored", method.c_str());
    }
    for (jstring s : strings) env->DeleteLocalRef(s);
    env->DeleteLocalRef(cls);
}

}  // namespace engine

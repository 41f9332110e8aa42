// The host bridge against a real JVM: every bridge operation reaches the host
// class with its JNI signature and argument; a missing class or method and a
// throwing method leave no pending exception and the next call working.
#include <jni.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "engine/engine.h"
#include "headless/headless_engine.h"
#include "jni/jni_host_bridge.h"
#include "shell/AdmobHelper.h"

namespace {

// The one JVM of the process, made before the first test and shared by all of them.
JavaVM* g_vm = nullptr;

class JvmEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // The option keeps a bare pointer into this string, so the string has to outlive the call
        // that creates the JVM.
        static std::string classPath = std::string("-Djava.class.path=") + LM_TEST_CLASSES;
        JavaVMOption options[3];
        options[0].optionString = classPath.data();
        options[1].optionString = const_cast<char*>("-Xmx64m");
        options[2].optionString = const_cast<char*>("-Xss1m");
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 3;
        args.options = options;
        // An option the JVM does not know makes the start fail here and is not passed over.
        args.ignoreUnrecognized = JNI_FALSE;
        JNIEnv* env = nullptr;
        ASSERT_EQ(JNI_CreateJavaVM(&g_vm, reinterpret_cast<void**>(&env), &args), JNI_OK);
    }
    // A thread attached as non-daemon and never detached would make this hang.
    void TearDown() override {
        if (g_vm) g_vm->DestroyJavaVM();
    }
};

// A JNIEnv belongs to one thread, so it is asked for at each use and not kept.
JNIEnv* env() { return engine::JniHostBridge::envForThisThread(g_vm); }

// What RecordingHost saw since the last call, as UTF-16 (JNI's own "UTF"
// reads give modified UTF-8, which differs beyond the basic plane).
std::u16string drainWide() {
    JNIEnv* e = env();
    jclass cls = e->FindClass("lmtest/RecordingHost");
    if (!cls) return u"<no RecordingHost>";
    jmethodID drain = e->GetStaticMethodID(cls, "drain", "()Ljava/lang/String;");
    auto s = static_cast<jstring>(e->CallStaticObjectMethod(cls, drain));
    // The length counts UTF-16 units, the same units GetStringRegion copies, so the buffer fits
    // exactly.
    std::u16string out(static_cast<size_t>(e->GetStringLength(s)), u'\0');
    e->GetStringRegion(s, 0, static_cast<jsize>(out.size()), reinterpret_cast<jchar*>(out.data()));
    // This thread does not return into Java, which would free local references, so they are
    // released by hand.
    e->DeleteLocalRef(s);
    e->DeleteLocalRef(cls);
    return out;
}

// For comparing plain ASCII: any other UTF-16 unit becomes a question mark, and a character beyond
// the basic plane becomes two.
std::string drainCalls() {
    std::string out;
    for (char16_t c : drainWide()) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

std::unique_ptr<engine::Engine> engineWithHost(const std::string& className) {
    engine::EngineConfig config;
    // Set before fillHeadless, which leaves it in place: the calls below still reach the Java
    // class.
    config.host = std::make_unique<engine::JniHostBridge>(g_vm, className);
    engine::fillHeadless(config);
    return std::make_unique<engine::Engine>(std::move(config));
}

// The AdmobHelper functions take no engine and act through the one alive, so `eng` has to live to
// the end of the test though it is not named again. The first drain drops what was recorded
// earlier. The calls come back as one text, so their order is checked too, along with Java names
// that differ from the C++ ones, such as trackLayar for setScreenName.
TEST(JniHostBridge, EveryOperationReachesTheHostWithItsArgument) {
    auto eng = engineWithHost("lmtest/RecordingHost");
    drainCalls();
    AdmobHelper::setScreenName("Main Menu");
    AdmobHelper::LogFirebaseEvent("Play Zarirur");
    AdmobHelper::ShowAdInterstitial();
    AdmobHelper::showBannerAd();
    AdmobHelper::hideBannerAd();
    AdmobHelper::openIntentURL("market://details?id=id.example.app");
    AdmobHelper::showRateReview();
    AdmobHelper::openPublisherPage();
    AdmobHelper::ShowMail();
    AdmobHelper::openYoutube();
    EXPECT_EQ(drainCalls(),
              "trackLayar(Main Menu)\n"
              "LogFirebaseEvent(Play Zarirur)\n"
              "showAdInterstitial()\n"
              "showBannerAd()\n"
              "hideBannerAd()\n"
              "OpenIntentURL(market://details?id=id.example.app)\n"
              "ShowRateReview()\n"
              "openPublisherPage()\n"
              "showMail()\n"
              "OpenYoutubeChannel()");
    EXPECT_FALSE(env()->ExceptionCheck());
}

TEST(JniHostBridge, TextArrivesAsUnicodeBeyondTheBasicPlane) {
    auto eng = engineWithHost("lmtest/RecordingHost");
    drainCalls();
    // The moon is four bytes in UTF-8 but a surrogate pair in Java, so a bridge passing the bytes
    // on as JNI's modified UTF-8 would not bring it across.
    AdmobHelper::setScreenName("[STAGE] Belajar \xD8\xA8\xD9\x8E \xF0\x9F\x8C\x99");  // "بَ" and a crescent moon
    EXPECT_EQ(drainWide(), u"trackLayar([STAGE] Belajar \u0628\u064E \U0001F319)");
}

TEST(JniHostBridge, MissingClassOrMethodsDoNothingAndLeaveNoPendingException) {
    for (const char* className : {"lmtest/EmptyHost", "lmtest/NoSuchHost"}) {
        SCOPED_TRACE(className);
        auto eng = engineWithHost(className);
        AdmobHelper::setScreenName("Main Menu");
        AdmobHelper::showRateReview();
        EXPECT_FALSE(env()->ExceptionCheck());
    }
    // An exception left pending would spoil the JNI calls that follow, so a good host is tried on
    // the same thread afterwards.
    auto eng = engineWithHost("lmtest/RecordingHost");
    drainCalls();
    AdmobHelper::ShowMail();
    EXPECT_EQ(drainCalls(), "showMail()");
}

TEST(JniHostBridge, AThrowingHostMethodIsClearedAndTheNextCallWorks) {
    auto eng = engineWithHost("lmtest/ThrowingHost");
    drainCalls();
    AdmobHelper::setScreenName("Main Menu");
    EXPECT_FALSE(env()->ExceptionCheck());
    AdmobHelper::showRateReview();  // records "after-throw" through RecordingHost
    EXPECT_EQ(drainCalls(), "trackLayar(after-throw)");
}

TEST(JniHostBridge, AnotherThreadIsAttachedAsADaemon) {
    auto eng = engineWithHost("lmtest/RecordingHost");
    drainCalls();
    engine::JniHostBridge bridge(g_vm, "lmtest/RecordingHost");
    // The worker starts without a JNIEnv, and the bridge has to attach it. The join comes before
    // the drain, so the call is recorded by then, and before `bridge`, held by reference, goes out
    // of scope.
    std::thread worker([&bridge] { bridge.callStaticVoid("showMail", "()V", {}); });
    worker.join();
    EXPECT_EQ(drainCalls(), "showMail()");
    // The worker never detached; DestroyJavaVM in the environment's tear-down
    // only returns because it was attached as a daemon.
}

// Too few arguments, too many, and a parameter that is not a string: each must stop before Java is
// reached, since JNI itself does not check arguments against the signature.
TEST(JniHostBridge, ArgumentsThatDoNotFitTheSignatureAreRefused) {
    auto eng = engineWithHost("lmtest/RecordingHost");
    drainCalls();
    eng->host().callStaticVoid("OpenIntentURL", "(Ljava/lang/String;)V", {});
    eng->host().callStaticVoid("showMail", "()V", {"unexpected"});
    eng->host().callStaticVoid("showMail", "(I)V", {"1"});
    EXPECT_EQ(drainCalls(), "");
    EXPECT_EQ(engine::countStringParameters("(Ljava/lang/String;Ljava/lang/String;)V"), 2);
    // There are no parameters here, so the -1 comes from the return type: only signatures
    // returning void are counted.
    EXPECT_EQ(engine::countStringParameters("()Ljava/lang/String;"), -1);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new JvmEnvironment);
    return RUN_ALL_TESTS();
}

/*
 * Forwards each platform request to the engine's host bridge as a method name, a JNI signature and
 * a list of strings. The wrappers keep no state and return nothing, so a caller cannot learn
 * whether a request had an effect.
 */
#include "shell/AdmobHelper.h"

#include <vector>

#include "engine/engine.h"
#include "engine/log.h"

namespace {

// JNI form for one String argument and a void result. The signature has to agree with the argument
// list passed beside it.
constexpr const char* kStringArg = "(Ljava/lang/String;)V";
constexpr const char* kNoArg = "()V";

void call(const char* method, const char* signature, std::vector<std::string> args = {}) {
    engine::Engine::get().callHost(method, signature, args);
}

}  // namespace

void AdmobHelper::setScreenName(const std::string& screenName) {
    // The host matches these names literally, as DesktopHost does with "trackLayar", so spelling
    // and case must change on both sides together.
    call("trackLayar", kStringArg, {screenName});
    engine::log("Set Screen Name = %s", screenName.c_str());
}

void AdmobHelper::LogFirebaseEvent(const std::string& eventName) { call("LogFirebaseEvent", kStringArg, {eventName}); }
void AdmobHelper::ShowAdInterstitial() { call("showAdInterstitial", kNoArg); }
void AdmobHelper::showBannerAd() { call("showBannerAd", kNoArg); }
void AdmobHelper::hideBannerAd() { call("hideBannerAd", kNoArg); }
void AdmobHelper::openIntentURL(const std::string& url) { call("OpenIntentURL", kStringArg, {url}); }
void AdmobHelper::showRateReview() { call("ShowRateReview", kNoArg); }
void AdmobHelper::openPublisherPage() { call("openPublisherPage", kNoArg); }
void AdmobHelper::ShowMail() { call("showMail", kNoArg); }
void AdmobHelper::openYoutube() { call("OpenYoutubeChannel", kNoArg); }

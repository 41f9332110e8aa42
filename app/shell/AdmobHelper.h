// Platform services of the host activity: analytics, advertising, store and
// web links, rating, mail and the video channel. Every call goes through the
// engine's host bridge by method name and signature; without a host it does
// nothing.
#pragma once

#include <string>

class AdmobHelper {
public:
    AdmobHelper() = delete;

    static void setScreenName(const std::string& screenName);
    static void LogFirebaseEvent(const std::string& eventName);
    static void ShowAdInterstitial();
    static void showBannerAd();
    static void hideBannerAd();
    static void openIntentURL(const std::string& url);
    static void showRateReview();
    static void openPublisherPage();
    static void ShowMail();
    static void openYoutube();
};

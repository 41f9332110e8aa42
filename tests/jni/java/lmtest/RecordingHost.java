package lmtest;

import java.util.ArrayList;
import java.util.List;

// Stands in for the host activity: records every call as "method(arg)".
public class RecordingHost {
    private static final List<String> calls = new ArrayList<>();

    private static synchronized void record(String method, String arg) {
        calls.add(arg == null ? method + "()" : method + "(" + arg + ")");
    }

    // Read by the test: the calls so far, one a line, and forgets them.
    public static synchronized String drain() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    public static void trackLayar(String name) { record("trackLayar", name); }
    public static void LogFirebaseEvent(String name) { record("LogFirebaseEvent", name); }
    public static void showAdInterstitial() { record("showAdInterstitial", null); }
    public static void showBannerAd() { record("showBannerAd", null); }
    public static void hideBannerAd() { record("hideBannerAd", null); }
    public static void OpenIntentURL(String url) { record("OpenIntentURL", url); }
    public static void ShowRateReview() { record("ShowRateReview", null); }
    public static void openPublisherPage() { record("openPublisherPage", null); }
    public static void showMail() { record("showMail", null); }
    public static void OpenYoutubeChannel() { record("OpenYoutubeChannel", null); }
}

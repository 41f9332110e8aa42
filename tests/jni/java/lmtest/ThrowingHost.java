package lmtest;

// A host whose analytics method throws, and whose rating method works.
public class ThrowingHost {
    public static void trackLayar(String name) { throw new IllegalStateException("analytics down: " + name); }
    public static void ShowRateReview() { RecordingHost.trackLayar("after-throw"); }
}

// The browser's microphone: the page's half (EM_JS) keeps one recording at a
// time in Module.lmCapture; this half asks it for its state and its samples.
#include "web/web_capture.h"

#include <emscripten.h>

#include "engine/log.h"

// The worklet gathers the render quanta (128 samples) into blocks of 2048 and
// posts them to the page, which queues them until the app reads. A recording
// that is stopped, replaced or refused meanwhile lets every part go as it
// comes: a stream granted after the stop is stopped at once.
EM_JS(int, lm_capture_supported, (), {
    var ok = typeof navigator !== "undefined" && navigator.mediaDevices && navigator.mediaDevices.getUserMedia &&
             (window.AudioContext || window.webkitAudioContext) && window.AudioWorkletNode;
    return ok ? 1 : 0;
});

// Returns before the user has answered: a positive result is the context's sample rate and means
// only that the microphone was asked for, 0 that no audio context could be made. The permission
// and the worklet come later through promises, and the C++ side follows them by polling the state.
EM_JS(int, lm_capture_start, (), {
    var C = Module.lmCapture || (Module.lmCapture = { run: null });
    if (C.run) C.end(C.run, 0);
    C.end = C.end || function (run, failure, why) {
        // The first ending wins, so a late rejection or a second stop cannot overwrite the failure
        // and reason already stored.
        if (run.ended) return;
        run.ended = true;
        run.failure = failure;
        run.reason = why || "";
        if (run.stream) run.stream.getTracks().forEach(function (t) { t.stop(); });
        if (run.node) { run.node.port.onmessage = null; run.node.disconnect(); }
        if (run.context) run.context.close().catch(function () {});
        // Samples not yet read are dropped here, so the end of a take has to be read before it is
        // stopped.
        run.queue = [];
        run.queued = 0;
        // A failed run stays in C.run so that its state, failure and reason can still be asked
        // for; a plain stop leaves nothing behind.
        if (!failure && C.run === run) C.run = null;
    };
    var Ctx = window.AudioContext || window.webkitAudioContext;
    var run = { live: false, ended: false, failure: 0, reason: "", queue: [], queued: 0, rate: 0 };
    C.run = run;
    try {
        run.context = new Ctx();
    } catch (e) {
        C.end(run, 1, "no audio context: " + e.message);
        return 0;
    }
    run.rate = run.context.sampleRate;
    if (run.context.state === "suspended") run.context.resume().catch(function () {});
    if (!C.module) {
        // The buffer is transferred with each post, not copied, which detaches it here; hence the
        // new block after every post. Returning true keeps the processor alive while no input
        // arrives.
        var code = "class LmCapture extends AudioWorkletProcessor {" +
                   "constructor() { super(); this.block = new Float32Array(2048); this.at = 0; }" +
                   "process(inputs) { var ch = inputs[0] && inputs[0][0]; if (!ch) return true;" +
                   "for (var i = 0; i < ch.length; ++i) { this.block[this.at++] = ch[i];" +
                   "if (this.at === this.block.length) { this.port.postMessage(this.block, [this.block.buffer]);" +
                   "this.block = new Float32Array(2048); this.at = 0; } } return true; } }" +
                   "registerProcessor('lm-capture', LmCapture);";
        C.module = URL.createObjectURL(new Blob([code], { type: "application/javascript" }));
    }
    var kinds = { NotAllowedError: 2, SecurityError: 2, PermissionDeniedError: 2 };
    var maxQueued = run.rate * 60;
    navigator.mediaDevices.getUserMedia({
        audio: { channelCount: 1, echoCancellation: false, noiseSuppression: false, autoGainControl: false }
    }).then(function (stream) {
        run.stream = stream;
        // The user may answer after the run was ended, when there was no stream yet for C.end to
        // stop.
        if (run.ended) { stream.getTracks().forEach(function (t) { t.stop(); }); return; }
        stream.getAudioTracks().forEach(function (t) {
            t.addEventListener("ended", function () { C.end(run, 3, "the microphone went away"); });
        });
        return run.context.audioWorklet.addModule(C.module).then(function () {
            // Loading the module is another wait in which a stop can close the context, so the run
            // is checked again.
            if (run.ended) return;
            var source = run.context.createMediaStreamSource(stream);
            run.node = new AudioWorkletNode(run.context, "lm-capture", { numberOfInputs: 1, numberOfOutputs: 1,
                                                                          channelCount: 1, channelCountMode: "explicit" });
            // Pulled by the graph through a silent gain: nothing of the microphone is heard.
            var mute = run.context.createGain();
            mute.gain.value = 0;
            source.connect(run.node);
            run.node.connect(mute);
            mute.connect(run.context.destination);
            run.node.port.onmessage = function (e) {
                // A full queue keeps the old samples and drops the new. At 48000 Hz the limit is
                // 2880000 samples: 1406 blocks make 2879488, and one more would pass it.
                if (run.ended || run.queued + e.data.length > maxQueued) return;
                run.queue.push(e.data);
                run.queued += e.data.length;
            };
            run.live = true;
        });
    }).catch(function (e) {
        // Closing the context during a stop can make the pending steps reject; that is no failure
        // of the take.
        if (run.ended) return;
        C.end(run, kinds[e.name] || 1, e.name + ": " + e.message);
    });
    return run.rate;
});

// Clearing C.run also forgets a run that failed, for which C.end returns early: its failure and
// reason are gone after this.
EM_JS(void, lm_capture_stop, (), {
    var C = Module.lmCapture;
    if (C && C.run) C.end(C.run, 0);
    if (C) C.run = null;
});

// 0 nothing, 1 waiting for the user, 2 listening, 3 ended by itself.
EM_JS(int, lm_capture_state, (), {
    var run = Module.lmCapture && Module.lmCapture.run;
    if (!run) return 0;
    return run.ended ? 3 : run.live ? 2 : 1;
});

EM_JS(int, lm_capture_failure, (), {
    var run = Module.lmCapture && Module.lmCapture.run;
    return run && run.ended ? run.failure : 0;
});

EM_JS(int, lm_capture_rate, (), {
    var run = Module.lmCapture && Module.lmCapture.run;
    return run ? run.rate : 0;
});

EM_JS(int, lm_capture_queued, (), {
    var run = Module.lmCapture && Module.lmCapture.run;
    return run ? run.queued : 0;
});

// Copies at most max samples, oldest first, and returns how many. out is a byte address, so it is
// shifted by 2 to index the 4-byte floats of HEAPF32.
EM_JS(int, lm_capture_read, (float* out, int max), {
    var run = Module.lmCapture && Module.lmCapture.run;
    var n = 0;
    while (run && run.queue.length && n < max) {
        var block = run.queue[0];
        var take = Math.min(block.length, max - n);
        HEAPF32.set(take === block.length ? block : block.subarray(0, take), (out >> 2) + n);
        n += take;
        // A block taken in part leaves a view of its rest at the head. With two blocks of 2048 and
        // max 3000, the first goes whole, 952 come from the second and 1096 wait for the next
        // read.
        if (take === block.length) run.queue.shift(); else run.queue[0] = block.subarray(take);
        run.queued -= take;
    }
    return n;
});

EM_JS(void, lm_capture_give_up, (), {
    var C = Module.lmCapture, run = C && C.run;
    if (run) C.end(run, 3, "the microphone gives no samples (its audio context is " + run.context.state + ")");
});

EM_JS(void, lm_capture_reason, (char* out, int size), {
    var run = Module.lmCapture && Module.lmCapture.run;
    stringToUTF8(run ? run.reason : "", out, size);
});

namespace engine {

WebCaptureBackend::WebCaptureBackend() {
    available_ = lm_capture_supported() != 0;
    if (!available_) reason_ = "this browser gives no microphone to this page (no getUserMedia or AudioWorklet)";
}

WebCaptureBackend::~WebCaptureBackend() {
    stop();
}

// Once the browser is found able, this gives the current run's reason, empty when there is none or
// it has not failed.
std::string WebCaptureBackend::unavailableReason() const {
    if (!available_) return reason_;
    char why[256] = {};
    lm_capture_reason(why, sizeof why);
    return why;
}

// Without a run there is no context to ask, so 48000 stands in until a start.
int WebCaptureBackend::sampleRate() const {
    const int rate = lm_capture_rate();
    return rate > 0 ? rate : 48000;
}

bool WebCaptureBackend::start() {
    if (!available_) return false;
    if (capturing()) return true;
    silentFor_ = 0;
    if (lm_capture_start() <= 0) {
        logWarning("capture: %s", unavailableReason().c_str());
        return false;
    }
    log("capture: the browser is asked for the microphone (%d Hz)", sampleRate());
    return true;
}

void WebCaptureBackend::stop() {
    if (available_) lm_capture_stop();
}

// Waiting for permission counts as capturing, so a repeated start() does not replace the pending
// request.
bool WebCaptureBackend::capturing() const {
    const int s = lm_capture_state();
    return s == 1 || s == 2;
}

bool WebCaptureBackend::waiting() const {
    return lm_capture_state() == 1;
}

CaptureFailure WebCaptureBackend::failure() const {
    switch (lm_capture_failure()) {
        case 1: return CaptureFailure::NoDevice;
        case 2: return CaptureFailure::Denied;
        case 3: return CaptureFailure::Lost;
        default: return CaptureFailure::None;
    }
}

std::vector<float> WebCaptureBackend::read(double dt) {
    std::vector<float> out(static_cast<size_t>(lm_capture_queued()));
    if (!out.empty()) out.resize(static_cast<size_t>(lm_capture_read(out.data(), static_cast<int>(out.size()))));
    // A stream that is granted but never runs (an audio context the browser
    // keeps suspended) would leave the take waiting for ever.
    silentFor_ = out.empty() && lm_capture_state() == 2 ? silentFor_ + dt : 0;
    // Only empty reads in the listening state add up, and any sample resets the sum. With dt 0.5,
    // six reach 3.0 exactly and the seventh gives up.
    if (silentFor_ > kMaxSilentSeconds) {
        lm_capture_give_up();
        silentFor_ = 0;
    }
    return out;
}

}  // namespace engine

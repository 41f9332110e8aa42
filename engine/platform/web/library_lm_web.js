// The page's pixel ratio for the app: the device's, at most 2 (finer pixels
// show no more of a 1280 x 768 design and cost a third of the frame rate on
// a 3x phone). SDL sizes its canvas through this function, and the runner
// reads the canvas SDL made, so frame and drawable follow one rule.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio: function () {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1;
    return Math.min(2, Math.max(1, ratio));
  }
});

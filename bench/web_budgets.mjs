// Budgets of the web build, as CSV: the .wasm (at most 3.5 MB, 1.3 MB gzipped),
// the first visit's bytes as the server sent them, up to the splash's first
// frame and in all once the service worker has kept the whole site for
// offline use (each at most the resource tree plus 4 MB), the frame's pixels
// on a 3x phone (844 x 390 CSS pixels: at most twice those), and the launch: page load to the splash's first frame in
// Debian's Chromium (the tap given as soon as the page offers it) against the
// desktop build's process start to the end of its first drawn frame (a
// window under xvfb-run when there is no display). Medians of several starts.
//
// usage: node bench/web_budgets.mjs SITE NODE_MODULES DESKTOP_APP RESOURCES [--runs N]
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { serve, launch, listen, devices, deviceContext } from '../tests/web/site.mjs';

const [site, nodeModules, desktopApp, resources, ...rest] = process.argv.slice(2);
const runs = rest[0] === '--runs' ? Number(rest[1]) : 7;
const MB = 1024 * 1024;
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
function treeBytes(dir) {
  let n = 0;
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    n += e.isDirectory() ? treeBytes(p) : fs.statSync(p).size;
  }
  return n;
}

const wasm = fs.readFileSync(path.join(site, 'lenteramengaji.wasm'));
const wasmGz = zlib.gzipSync(wasm, { level: 9 }).length;
const tree = treeBytes(resources);

const server = await serve(path.resolve(site));
const browser = await launch(nodeModules);
const webMs = [];
let firstFrameBytes = 0, firstVisitBytes = 0, frame3x = [0, 0];
const sent = (from = 0) => server.served.slice(from).reduce((n, s) => n + s.bytes, 0);
try {
  for (let i = 0; i < runs; ++i) {
    // A fresh context each time: nothing cached, nothing stored.
    const context = await browser.newContext({ viewport: { width: 1280, height: 768 }, hasTouch: true });
    const page = await context.newPage();
    const log = listen(page);
    const from = server.served.length;
    await page.goto(server.url);
    await page.waitForSelector('#loader.ready #start', { state: 'visible', timeout: 60000 });
    await page.evaluate(() => {
      // The first animation frame after main: the splash's first frame is drawn in it.
      const start = document.getElementById('start');
      start.addEventListener('click', () => requestAnimationFrame(() => { window.lmFirstFrame = performance.now(); }));
    });
    await page.tap('#start');
    const ms = await page.waitForFunction(() => window.lmFirstFrame, null, { timeout: 30000 }).then((h) => h.jsonValue());
    webMs.push(ms);
    firstFrameBytes = Math.max(firstFrameBytes, sent(from));
    if (i === 0) {
      // The worker's copy of the whole site, complete.
      await page.evaluate(async () => {
        const reg = await navigator.serviceWorker.ready;
        for (let k = 0; k < 600 && !navigator.serviceWorker.controller; ++k) await new Promise((r) => setTimeout(r, 50));
        return reg.active.state;
      });
      firstVisitBytes = sent(from);
    }
    await context.close();
  }
  // The frame on a 3x phone held sideways.
  const context = await deviceContext(browser, 'phone');
  const page = await context.newPage();
  await page.goto(server.url);
  await page.waitForSelector('#loader.ready #start', { state: 'visible', timeout: 60000 });
  await page.tap('#start');
  await page.waitForFunction(() => Module.canvas.width > 300, null, { timeout: 30000 });
  frame3x = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  await context.close();
} finally {
  await browser.close();
  server.close();
}

// The desktop build: one drawn frame in a window, then quit.
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'lm-bench-'));
fs.writeFileSync(path.join(work, 'one-frame.txt'), 'wait 0.02\nquit\n');
const display = process.env.DISPLAY || process.env.WAYLAND_DISPLAY;
const deskMs = [];
for (let i = 0; i < runs; ++i) {
  const args = [path.resolve(desktopApp), '--resources', path.resolve(resources), '--data-dir', path.join(work, 'data'),
    '--script', path.join(work, 'one-frame.txt')];
  // xvfb-run's own start-up is timed apart and taken off.
  const cmd = display ? args : ['xvfb-run', '-a', '-s', '-screen 0 1280x800x24', 'sh', '-c',
    'a=$(date +%s%N); "$@"; b=$(date +%s%N); echo "took $(( (b - a) / 1000 ))"', 'sh', ...args];
  const t0 = process.hrtime.bigint();
  const r = spawnSync(cmd[0], cmd.slice(1), { encoding: 'utf8', env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } });
  const wall = Number(process.hrtime.bigint() - t0) / 1e6;
  if (r.status !== 0) throw new Error('desktop launch failed: ' + r.stderr);
  const took = /took (\d+)/.exec(r.stdout);
  deskMs.push(took ? Number(took[1]) / 1000 : wall);
}
fs.rmSync(work, { recursive: true, force: true });

const row = (...xs) => console.log(xs.join(','));
row('measure', 'value', 'budget', 'ratio');
// The learning database's SQLite is about 0.5 MB of it (0.24 MB gzipped).
const wasmBudget = Math.round(3.5 * MB), wasmGzBudget = Math.round(1.3 * MB);
row('wasm_bytes', wasm.length, wasmBudget, (wasm.length / wasmBudget).toFixed(3));
row('wasm_gzip_bytes', wasmGz, wasmGzBudget, (wasmGz / wasmGzBudget).toFixed(3));
row('first_frame_bytes', firstFrameBytes, tree + 4 * MB, (firstFrameBytes / (tree + 4 * MB)).toFixed(3));
row('first_visit_bytes', firstVisitBytes, tree + 4 * MB, (firstVisitBytes / (tree + 4 * MB)).toFixed(3));
const phone = devices.phone;
row('frame_px_at_3x', `${frame3x[0]}x${frame3x[1]}`, `${2 * phone.width}x${2 * phone.height}`,
  (frame3x[0] / phone.width).toFixed(3));
row('launch', 'runs', 'web_ms', 'desktop_ms', 'ratio');
row('first_frame', runs, median(webMs).toFixed(1), median(deskMs).toFixed(1), (median(webMs) / median(deskMs)).toFixed(3));

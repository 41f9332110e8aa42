// Shared by the browser tests: the built site served on 127.0.0.1 (a free
// port), Debian's Chromium through playwright-core, the page's console
// gathered as trace events, and the desktop build run headless for reference.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { createRequire } from 'node:module';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
  '.css': 'text/css', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml', '.woff': 'font/woff' };

// As a plain static server does: Last-Modified, and 304 for an unchanged file.
// `served` lists every answer (path, status, body bytes); `offline` answers nothing.
export function serve(root) {
  const served = [];
  const state = { offline: false };
  const server = http.createServer((req, res) => {
    const rel = decodeURIComponent(new URL(req.url, 'http://host').pathname);
    const file = path.join(root, rel.endsWith('/') ? rel + 'index.html' : rel);
    const answer = (status, headers, body) => {
      served.push({ path: rel, status, bytes: body ? body.length : 0 });
      res.writeHead(status, headers);
      res.end(body);
    };
    if (state.offline) { req.socket.destroy(); return; }
    if (!file.startsWith(root + path.sep)) { answer(403, {}); return; }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) { answer(404, {}); return; }
      const modified = new Date(Math.floor(st.mtimeMs / 1000) * 1000);
      const since = Date.parse(req.headers['if-modified-since'] || '');
      if (!Number.isNaN(since) && modified.getTime() <= since) { answer(304, { 'Last-Modified': modified.toUTCString() }); return; }
      fs.readFile(file, (err2, data) => {
        if (err2) { answer(404, {}); return; }
        answer(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
          'Last-Modified': modified.toUTCString() }, data);
      });
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () =>
    resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close(), served, state })));
}

// `args`: Chromium flags of the test's own (fake media devices and their answers).
export async function launch(nodeModules, args = []) {
  const require = createRequire(path.join(path.resolve(nodeModules), 'x.js'));
  const { chromium } = require('playwright-core');
  return chromium.launch({ executablePath: process.env.LM_CHROMIUM || '/usr/bin/chromium', headless: true, args });
}

// A phone and a tablet as the tests and the benchmark hold them (CSS pixels, device pixel ratio).
export const devices = {
  phone: { width: 844, height: 390, scale: 3 },
  tablet: { width: 1180, height: 820, scale: 2 },
};
export function deviceContext(browser, device, upright = false, extra = {}) {
  const d = devices[device];
  return browser.newContext({ viewport: upright ? { width: d.height, height: d.width } : { width: d.width, height: d.height },
    deviceScaleFactor: d.scale, hasTouch: true, isMobile: true, ...extra });
}

// The page's console as trace events (JSON lines), plain lines and lines with their console method.
export function listen(page) {
  const log = { events: [], lines: [], errors: [], typed: [] };
  page.on('console', (m) => {
    const text = m.text();
    log.lines.push(text);
    log.typed.push({ type: m.type(), text });
    if (text.startsWith('{"t":')) {
      try { log.events.push(JSON.parse(text)); } catch (e) { log.errors.push('bad trace line: ' + text); }
    }
  });
  page.on('pageerror', (e) => log.errors.push(e.message));
  return log;
}

export async function waitFor(what, test, timeoutMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const hit = test();
    if (hit) return hit;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// Runs the desktop build headless with a script; returns its trace events.
export function desktopRun(app, resources, script, work, extra = []) {
  work = path.resolve(work);
  // Fresh stored settings every run, as in the browser's fresh context.
  fs.rmSync(path.join(work, 'data'), { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });
  const scriptFile = path.join(work, 'script.txt');
  fs.writeFileSync(scriptFile, script);
  const trace = path.join(work, 'trace.jsonl');
  const r = spawnSync(path.resolve(app), ['--headless', '--data-dir', path.join(work, 'data'), '--resources',
    path.resolve(resources),
    '--script', scriptFile, '--trace', trace, ...extra], { cwd: work, encoding: 'utf8', timeout: 600000,
    env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' } });
  if (r.status !== 0) throw new Error(`desktop run failed (${r.status}): ${r.error || r.stderr}`);
  return { stdout: r.stdout, events: fs.readFileSync(trace, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l)) };
}

// The first node of a dump (depth first) for which `test` holds.
export function findNode(node, test) {
  if (test(node)) return node;
  for (const c of node.children || []) {
    const hit = findNode(c, test);
    if (hit) return hit;
  }
  return null;
}

let failures = 0;
export function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures += 1;
}
export function failed() { return failures; }

// The running app's node tree (the script's "dump"), read from the page.
export function sceneDump(page) { return page.evaluate(() => Module.lmDump()); }

// Touches the centre of the first node on screen for which `test` holds, as
// the script's tap-name and tap-image do; false when there is none.
export async function tapNode(page, test) {
  const dump = await sceneDump(page);
  const node = dump && findNode(dump, (n) => n.visible && n.opacity > 0 && n.box[2] > 0 && test(n));
  if (!node) return false;
  const css = await page.evaluate(() => { const r = Module.canvas.getBoundingClientRect(); return [r.width, r.height]; });
  const sx = css[0] / dump.size[0], sy = css[1] / dump.size[1];
  await page.touchscreen.tap((node.box[0] + node.box[2] / 2) * sx, css[1] - (node.box[1] + node.box[3] / 2) * sy);
  return true;
}


// Shared by the browser tests: the built site served on 127.0.0.1 (a free
// port), Debian's Chromium through playwright-core, the page's console
// gathered as trace events, and the desktop build run headless for reference.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { createRequire } from 'node:module';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
  '.css': 'text/css' };

export function serve(root) {
  const server = http.createServer((req, res) => {
    const rel = decodeURIComponent(new URL(req.url, 'http://host').pathname);
    const file = path.join(root, rel.endsWith('/') ? rel + 'index.html' : rel);
    if (!file.startsWith(root + path.sep)) { res.writeHead(403); res.end(); return; }
    fs.readFile(file, (err, data) => {
      if (err) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      res.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () =>
    resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() })));
}

export async function launch(nodeModules) {
  const require = createRequire(path.join(path.resolve(nodeModules), 'x.js'));
  const { chromium } = require('playwright-core');
  return chromium.launch({ executablePath: process.env.LM_CHROMIUM || '/usr/bin/chromium', headless: true });
}

// The page's console as trace events (JSON lines) and plain lines.
export function listen(page) {
  const log = { events: [], lines: [], errors: [] };
  page.on('console', (m) => {
    const text = m.text();
    log.lines.push(text);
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

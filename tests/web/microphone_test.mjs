// The recording screen in the web build with Chromium's fake microphone,
// which says a letter name spoken here by espeak-ng: through the parental
// gate to "Rekam suara", the microphone asked for only at the first tap on
// record (never at page load or on entering the screen), the screen's words
// while the browser asks (and a microphone granted after the screen was
// left let go at once), one take heard,
// played back and kept as a WAV in the data folder, at the voices' loudness,
// still there after a reload, and played by the letter cards in place of
// the synthetic voice; the microphone let go when the screen is left and
// when the page is hidden mid-take. The takes go out as a pack (a download)
// and come into a fresh browser profile through the page's file chooser,
// the same bytes; a chosen file that is no pack changes nothing. Then with
// the permission refused: the screen says so in words and keeps nothing.
// Screenshots go to WORK.
//
// usage: node microphone_test.mjs SITE NODE_MODULES WORK
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { serve, launch, listen, waitFor, check, failed, sceneDump, tapNode, findNode, deviceContext } from './site.mjs';

const [site, nodeModules, work] = process.argv.slice(2).map((p) => path.resolve(p));
fs.mkdirSync(work, { recursive: true });
const W = 1280, H = 768;

// --- the spoken fixture: a quiet room, "alif", and room again.
function readWav(file) {
  const b = fs.readFileSync(file);
  let at = 12, fmt = null, data = null;
  while (at + 8 <= b.length) {
    const id = b.toString('ascii', at, at + 4), size = b.readUInt32LE(at + 4);
    if (id === 'fmt ') fmt = { channels: b.readUInt16LE(at + 10), rate: b.readUInt32LE(at + 12), bits: b.readUInt16LE(at + 22) };
    if (id === 'data') data = b.subarray(at + 8, at + 8 + Math.min(size, b.length - at - 8));
    at += 8 + size + (size & 1);
  }
  if (!fmt || !data || fmt.bits !== 16 || fmt.channels !== 1) throw new Error(file + ': not 16-bit mono PCM');
  const x = new Float64Array(data.length >> 1);
  for (let i = 0; i < x.length; ++i) x[i] = data.readInt16LE(2 * i) / 32768;
  return { rate: fmt.rate, x };
}
function writeWav(file, x, rate) {
  const b = Buffer.alloc(44 + 2 * x.length);
  b.write('RIFF', 0, 'ascii'); b.writeUInt32LE(36 + 2 * x.length, 4); b.write('WAVEfmt ', 8, 'ascii');
  b.writeUInt32LE(16, 16); b.writeUInt16LE(1, 20); b.writeUInt16LE(1, 22); b.writeUInt32LE(rate, 24);
  b.writeUInt32LE(2 * rate, 28); b.writeUInt16LE(2, 32); b.writeUInt16LE(16, 34); b.write('data', 36, 'ascii');
  b.writeUInt32LE(2 * x.length, 40);
  for (let i = 0; i < x.length; ++i) b.writeInt16LE(Math.round(Math.max(-1, Math.min(1, x[i])) * 32767), 44 + 2 * i);
  fs.writeFileSync(file, b);
}
let seed = 7;
const noise = () => { seed = (seed * 1103515245 + 12345) % 2147483648; return (seed / 2147483648 - 0.5) * 0.001; };
const raw = path.join(work, 'alif-raw.wav');
const said = spawnSync('espeak-ng', ['-v', 'id', '-s', '120', '-w', raw, 'alif'], { encoding: 'utf8' });
if (said.status !== 0) throw new Error('espeak-ng: ' + (said.error || said.stderr));
const voice = readWav(raw);
const room = (s) => Array.from({ length: Math.round(s * voice.rate) }, noise);
const fixture = path.join(work, 'alif.wav');
writeWav(fixture, [...room(0.6), ...Array.from(voice.x, (v) => v * 0.4), ...room(2.5)], voice.rate);

// A pack of 16-bit WAV from the page's data folder: seconds and loudness by RMS over the voiced part.
function measure(bytes) {
  const file = path.join(work, 'kept.wav');
  fs.writeFileSync(file, bytes);
  const { rate, x } = readWav(file);
  let peak = 0, sum = 0;
  for (const v of x) { peak = Math.max(peak, Math.abs(v)); sum += v * v; }
  return { rate, seconds: x.length / rate, peak, rmsDb: 10 * Math.log10(sum / x.length + 1e-12) };
}

const server = await serve(site);
const scene = (log, name, from = 0) => log.events.slice(from).find((e) => e.ev === 'scene' && e.name === name);
const logged = (log, re, from = 0) => log.events.slice(from).find((e) => e.ev === 'log' && re.test(e.text));
const label = async (page, name) => (findNode(await sceneDump(page), (n) => n.name === name) || {}).text || '';
const tapName = async (page, name) => {
  if (!await tapNode(page, (n) => n.name === name)) throw new Error('nothing named ' + name + ' on screen');
};
const numbers = { satu: 1, dua: 2, tiga: 3, empat: 4, lima: 5 };

// Every getUserMedia call and the streams it gave, seen from the page.
const watchMicrophone = () => {
  window.lmAsked = 0;
  window.lmStreams = [];
  const md = navigator.mediaDevices;
  if (!md) return;
  const ask = md.getUserMedia.bind(md);
  // With lmHold set, the answer waits for lmRelease(), as a parent who has not answered yet.
  md.getUserMedia = (c) => {
    window.lmAsked += 1;
    const answer = ask(c).then((s) => { window.lmStreams.push(s); return s; });
    return window.lmHold ? new Promise((res, rej) => { window.lmRelease = () => answer.then(res, rej); }) : answer;
  };
};
const liveTracks = (page) => page.evaluate(() => window.lmStreams.flatMap((s) => s.getTracks())
  .filter((t) => t.readyState === 'live').length);

async function openApp(context) {
  const page = await context.newPage();
  await page.addInitScript(watchMicrophone);
  const log = listen(page);
  await page.goto(server.url + '?trace=1');
  await page.waitForSelector('#loader.ready #start', { state: 'visible', timeout: 60000 });
  await page.tap('#start');
  await waitFor('the main menu', () => scene(log, 'MainMenu'), 30000);
  await page.waitForTimeout(2500);
  return { page, log };
}
// The settings' gate, read from the screen as a parent reads it, then the recording screen.
async function toRecording(page, log) {
  let mark = log.events.length;
  await tapName(page, 'b_setting');
  await waitFor('the parental gate', () => scene(log, 'Verifikasi', mark), 5000);
  await page.waitForTimeout(2300);
  const words = (await label(page, 'instruction')).split(/\s+/);
  for (let i = 0; i < numbers[words[4]]; ++i) {
    await tapName(page, 'angka' + numbers[words[2]]);
    await page.waitForTimeout(300);
  }
  await waitFor('the settings', () => scene(log, 'Setting', mark), 8000);
  await openRecording(page, log);
}
async function openRecording(page, log) {
  await page.waitForTimeout(2300);
  const mark = log.events.length;
  await tapName(page, 'b_rekam');
  await waitFor('the recording screen', () => scene(log, 'RekamSuara', mark), 5000);
  await page.waitForTimeout(800);
}

try {
  // --- Allowed: Chromium's fake microphone says the fixture (over and over).
  let browser = await launch(nodeModules, ['--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream',
    '--use-file-for-fake-audio-capture=' + fixture]);
  let context = await browser.newContext({ viewport: { width: W, height: H }, hasTouch: true });
  let { page, log } = await openApp(context);
  check(await page.evaluate(() => window.lmAsked) === 0, 'the page asks for no microphone at load');
  await toRecording(page, log);
  check(logged(log, /^rekam: microphone web$/), 'the screen finds the browser\'s microphone');
  check(await page.evaluate(() => window.lmAsked) === 0, 'entering the screen asks for no microphone');
  check((await label(page, 'say')) === 'Ucapkan: alif', 'the first item asks for Alif');
  await page.screenshot({ path: path.join(work, 'web-rekam-ready.png') });

  // The browser's question unanswered: the screen says to allow it; left meanwhile, a
  // microphone granted later is let go at once.
  let mark = log.events.length;
  await page.evaluate(() => { window.lmHold = true; });
  await tapName(page, 'b_rekam');
  await page.waitForTimeout(1500);
  const asking = await label(page, 'status');
  check(/Izinkan mikrofon/.test(asking), 'while the browser asks, the screen says to allow it: ' + asking);
  await page.screenshot({ path: path.join(work, 'web-rekam-asking.png') });
  await page.keyboard.press('Escape');
  await waitFor('back to the settings', () => scene(log, 'Setting', mark), 5000);
  await page.evaluate(() => { window.lmHold = false; window.lmRelease(); });
  await page.waitForFunction(() => window.lmStreams.length === 1, null, { timeout: 5000 });
  await page.waitForTimeout(300);
  check(await liveTracks(page) === 0, 'a microphone granted after the screen was left is let go at once');
  await openRecording(page, log);

  // A take cut off by a hidden page lets the microphone go, and is recorded again.
  mark = log.events.length;
  await tapName(page, 'b_rekam');
  await waitFor('the microphone', () => logged(log, /^capture: the browser is asked/, mark), 5000);
  await page.waitForFunction(() => window.lmStreams.length === 2, null, { timeout: 5000 });
  await page.waitForTimeout(300);
  check(await liveTracks(page) === 1, 'recording holds the microphone');
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { value: true, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await page.waitForTimeout(300);
  check(await liveTracks(page) === 0, 'a page hidden mid-take lets the microphone go');
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { value: false, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await page.waitForTimeout(500);
  const cut = await label(page, 'status');
  check(/Rekaman terhenti/.test(cut), 'shown again, the screen says the take stopped: ' + cut);
  check(!logged(log, /^rekam: hijaiyah\/1 /, mark), 'the cut take is not measured as one');

  // A stream granted whose audio never runs (a context the browser keeps suspended) is given up.
  mark = log.events.length;
  await tapName(page, 'b_rekam');
  await page.waitForFunction(() => window.lmStreams.length === 3 && Module.lmCapture.run.node, null, { timeout: 5000 });
  await page.evaluate(() => Module.lmCapture.run.context.suspend());
  const gaveUp = await waitFor('the silent stream given up', () => logged(log, /^warning: rekam: the take stopped/, mark), 8000);
  await page.waitForTimeout(300);
  check(/gives no samples/.test(gaveUp.text) && /Mikrofon terputus/.test(await label(page, 'status')),
    'a microphone that gives nothing is said to be gone: ' + gaveUp.text);
  check(await liveTracks(page) === 0, 'and let go');

  // The take: heard, made good, played back, kept.
  mark = log.events.length;
  await tapName(page, 'b_rekam');
  const take = await waitFor('the take', () => logged(log, /^rekam: hijaiyah\/1 /, mark), 15000);
  check(/^rekam: hijaiyah\/1 kept:/.test(take.text), 'the spoken letter name is kept: ' + take.text);
  check(await page.evaluate(() => window.lmAsked) === 4, 'each take asks the browser once');
  await page.waitForTimeout(300);
  check(await liveTracks(page) === 0, 'the take over, the microphone is let go');
  check(/Bagus/.test(await label(page, 'status')), 'the screen offers the take to keep');
  const review = await waitFor('the take played back', () =>
    log.events.slice(mark).find((e) => e.ev === 'audio-play' && /^review-\d+\.wav$/.test(e.path)), 3000);
  await page.screenshot({ path: path.join(work, 'web-rekam-review.png') });
  await waitFor('the play-back to end', () => log.events.find((e) => e.ev === 'audio-end' && e.id === review.id), 5000);
  await tapName(page, 'b_simpan');
  await page.waitForTimeout(500);
  check((await label(page, 'say')) === 'Ucapkan: ba', 'kept, the next item comes');
  check((await label(page, 'progress')).startsWith('1 dari 196'), 'the strip counts the take');
  const index = await page.evaluate(() => FS.readFile('/data/voices/index.tsv', { encoding: 'utf8' }));
  const row = index.split('\n').find((l) => l.startsWith('hijaiyah/1\t')) || '';
  const [, format, file, loudness] = row.split('\t');
  check(format === 'wav-pcm16' && file === 'sound/hijaiyah/1.wav', 'kept as a WAV: ' + JSON.stringify(row));
  check(Math.abs(Number(loudness) + 18) < 0.5, `at the voices' loudness (${loudness} LUFS)`);
  const readTake = async (p) => Buffer.from(await p.evaluate(() => Array.from(FS.readFile('/data/voices/sound/hijaiyah/1.wav'))));
  const keptBytes = await readTake(page);
  const kept = measure(keptBytes);
  const spoken = voice.x.length / voice.rate;
  check(kept.seconds > 0.3 && kept.seconds < spoken + 0.2,
    `trimmed to the voice: ${kept.seconds.toFixed(2)} s of a ${spoken.toFixed(2)} s reading at ${kept.rate} Hz`);
  check(kept.peak > 0.1 && kept.peak < 0.9 && kept.rmsDb > -30 && kept.rmsDb < -12,
    `a voice at speaking level: peak ${kept.peak.toFixed(2)}, ${kept.rmsDb.toFixed(1)} dB RMS`);
  check(await page.evaluate(() => FS.readdir('/data/voices').filter((f) => /^review-/.test(f)).length) === 0,
    'the play-back file is gone');

  // The pack goes out as a download; no copy stays in the browser's storage.
  const download = page.waitForEvent('download', { timeout: 5000 });
  await tapName(page, 'b_ekspor');
  const packFile = path.join(work, 'paket-suara.zip');
  const got = await download;
  await got.saveAs(packFile);
  const packBytes = fs.readFileSync(packFile);
  check(got.suggestedFilename() === 'paket-suara.zip' && packBytes.toString('ascii', 0, 2) === 'PK',
    `the pack is downloaded as ${got.suggestedFilename()} (${packBytes.length} bytes)`);
  check(/diunduh/.test(await label(page, 'status')), 'the screen says the pack was downloaded');
  check(await page.evaluate(() => !FS.readdir('/data').includes('paket-suara.zip')), 'the download leaves no copy behind');

  // Leaving mid-take lets the microphone go.
  mark = log.events.length;
  await tapName(page, 'b_rekam');
  await page.waitForFunction(() => window.lmStreams.length === 5, null, { timeout: 5000 });
  await page.waitForTimeout(300);
  await page.keyboard.press('Escape');
  await waitFor('back to the settings', () => scene(log, 'Setting', mark), 5000);
  await page.waitForTimeout(500);
  check(await liveTracks(page) === 0, 'leaving the screen mid-take lets the microphone go');
  check(log.errors.length === 0, 'no page errors: ' + log.errors.join('; '));

  // A reload: the take came back from IndexedDB, and the letter card plays it.
  await page.waitForTimeout(1000);  // the last sync has gone
  await page.close();
  ({ page, log } = await openApp(context));
  const back = await page.evaluate(() => {
    try { return FS.readFile('/data/voices/sound/hijaiyah/1.wav').length; } catch (e) { return 0; }
  });
  check(back > 1000, `after a reload the take is still in the data folder (${back} bytes)`);
  mark = log.events.length;
  await tapName(page, 'b_study');
  await waitFor('the learning menu', () => scene(log, 'Belajar', mark), 5000);
  await page.waitForTimeout(1500);
  if (!await tapNode(page, (n) => n.picture === 'stage/belajar1.png')) throw new Error('no letter cards button');
  await waitFor('the letter cards', () => scene(log, 'Belajar1', mark), 8000);
  const played = await waitFor('a letter voice', () => log.events.slice(mark).find((e) => e.ev === 'audio-play' &&
    /^sound\/hijaiyah\//.test(e.path)), 8000);
  check(played.path === 'sound/hijaiyah/1.wav', 'the first letter card plays the kept take: ' + played.path);
  check(log.errors.length === 0, 'no page errors after the reload: ' + log.errors.join('; '));

  // Another browser profile takes the pack in through the page's file chooser.
  context = await browser.newContext({ viewport: { width: W, height: H }, hasTouch: true });
  ({ page, log } = await openApp(context));
  await toRecording(page, log);
  check((await label(page, 'progress')).startsWith('0 dari 196'), 'a fresh profile has no takes');
  for (const [file, what] of [[fixture, 'a WAV that is no pack'], [packFile, 'the pack']]) {
    mark = log.events.length;
    const chooser = page.waitForEvent('filechooser', { timeout: 5000 });
    await tapName(page, 'b_impor');
    await (await chooser).setFiles(file);
    await waitFor(what + ' answered', () => logged(log, /^(warning: )?voices: /, mark), 5000);
    await page.waitForTimeout(300);
    const lines = log.events.slice(mark).filter((e) => e.ev === 'log' && /^(warning: )?voices: /.test(e.text));
    const status = await label(page, 'status');
    if (file === fixture) {
      check(lines.length === 1 && /refused/.test(lines[0].text) && /tidak bisa diambil/.test(status) &&
        (await label(page, 'progress')).startsWith('0 dari 196'),
      `${what} is refused with one line and changes nothing: ${lines.map((l) => l.text)} / ${status}`);
    } else {
      check(/sudah diambil/.test(status) && (await label(page, 'progress')).startsWith('1 dari 196'),
        `${what} is taken in: ${status}`);
      check(Buffer.compare(await readTake(page), keptBytes) === 0, 'the take came in with the same bytes');
    }
  }
  check(await page.evaluate(() => !FS.readdir('/data').includes('paket-suara.zip')), 'the chosen pack\'s copy is not kept');
  check(log.errors.length === 0, 'no page errors in the fresh profile: ' + log.errors.join('; '));
  await browser.close();

  // --- Refused: the browser's question is answered no, on a phone.
  browser = await launch(nodeModules, ['--use-fake-device-for-media-stream', '--deny-permission-prompts']);
  context = await deviceContext(browser, 'phone');
  ({ page, log } = await openApp(context));
  await toRecording(page, log);
  mark = log.events.length;
  await tapName(page, 'b_rekam');
  const refused = await waitFor('the refusal', () => logged(log, /^warning: rekam: the take stopped/, mark), 10000);
  await page.waitForTimeout(300);
  const status = await label(page, 'status');
  check(/Izin mikrofon ditolak/.test(status), 'refused, the screen says so: ' + status);
  check(/NotAllowedError/.test(refused.text), 'the log line names the refusal: ' + refused.text);
  check(!!findNode(await sceneDump(page), (n) => n.name === 'b_rekam' && n.visible), 'record stays offered');
  check(await page.evaluate(() => { try { FS.stat('/data/voices/index.tsv'); return false; } catch (e) { return true; } }),
    'nothing is kept');
  await page.screenshot({ path: path.join(work, 'web-rekam-refused.png') });
  check(log.errors.length === 0, 'no page errors: ' + log.errors.join('; '));
  await browser.close();
} finally {
  server.close();
}
process.exit(failed() ? 1 : 0);

// The learning database in the browser: a child answers guess the reading
// and a parent adds and names a second child; after a reload both children
// and every answer are there, and the progress view's "Simpan CSV" is a real
// download holding them. Then one more answer, and the tab is killed as soon
// as that answer is in IndexedDB, which must be within moments (its renderer
// crashed: no clean exit, no page handler runs): a new tab finds it too. On the way, the page starts without a
// warning, so its mixer has the Ogg Vorbis decoder the recorded voices need,
// and the game plays a teacher's recorded letters (Ogg Vorbis takes in the
// data folder, as a desktop's voice pack leaves them) to their ends.
//
// usage: node store_test.mjs SITE NODE_MODULES WORK
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { serve, launch, listen, waitFor, check, failed, sceneDump } from './site.mjs';

const [site, nodeModules, work] = process.argv.slice(2);
fs.mkdirSync(work, { recursive: true });
const numbers = { satu: 1, dua: 2, tiga: 3, empat: 4, lima: 5 };

// Visible nodes of a dump in drawing order for which `test` holds.
function visible(node, test, out = []) {
  if (node.visible && node.opacity > 0 && node.box[2] > 0 && test(node)) out.push(node);
  for (const c of node.children || []) visible(c, test, out);
  return out;
}

// One page of the app with its console, and a child's and a parent's fingers.
class App {
  constructor(page) {
    this.page = page;
    this.log = listen(page);
  }
  scene(name, from = 0) { return this.log.events.slice(from).find((e) => e.ev === 'scene' && e.name === name); }
  // Waits for the scene and its transition.
  async reach(name, from, timeoutMs = 8000) {
    const e = await waitFor(`the scene ${name}`, () => this.scene(name, from), timeoutMs);
    await this.page.waitForTimeout(1000 * (e.duration || 0) + 400);
  }
  async tap(test, what, n = 0) {
    const dump = await sceneDump(this.page);
    const node = dump && visible(dump, test)[n];
    if (!node) throw new Error('nothing to tap: ' + what);
    const css = await this.page.evaluate(() => { const r = Module.canvas.getBoundingClientRect(); return [r.width, r.height]; });
    const sx = css[0] / dump.size[0], sy = css[1] / dump.size[1];
    await this.page.touchscreen.tap((node.box[0] + node.box[2] / 2) * sx, css[1] - (node.box[1] + node.box[3] / 2) * sy);
  }
  tapName(name, n = 0) { return this.tap((x) => x.name === name, name, n); }
  async start(url, before) {
    await this.page.goto(url + '?trace=1');
    await this.page.waitForSelector('#loader.ready #start', { state: 'visible', timeout: 60000 });
    if (before) await before(this.page);
    await this.page.tap('#start');
    await this.reach('MainMenu', 0, 30000);
  }
  // The settings through the gate, read from its instruction as a parent would.
  async settings() {
    const mark = this.log.events.length;
    await this.tapName('b_setting');
    await this.reach('Verifikasi', mark);
    await this.page.waitForTimeout(2000);  // everything has grown
    const label = visible(await sceneDump(this.page), (x) => x.name === 'instruction')[0];
    const words = label.text.split(/\s+/);
    for (let i = 0; i < numbers[words[4]]; ++i) {
      await this.tapName('angka' + numbers[words[2]]);
      await this.page.waitForTimeout(300);
    }
    await this.reach('Setting', mark);
    await this.page.waitForTimeout(2000);  // its buttons have come in
  }
  async progressOf(id) {
    await this.settings();
    let mark = this.log.events.length;
    await this.tapName('b_anak');
    await this.reach('Profil', mark);
    const names = visible(await sceneDump(this.page), (x) => x.kind === 'Label').map((x) => x.text);
    mark = this.log.events.length;
    await this.tapName('kemajuan_' + id);
    await this.reach('Kemajuan', mark);
    return names;
  }
  // "Simpan CSV": the download's name and text.
  async downloadCsv() {
    const download = this.page.waitForEvent('download', { timeout: 10000 });
    await this.tapName('b_csv');
    const d = await download;
    return { name: d.suggestedFilename(), text: fs.readFileSync(await d.path(), 'utf8') };
  }
  heardLetter(from) {
    const heard = this.log.events.slice(from).filter((e) => e.ev === 'audio-play' && e.path.startsWith('sound/hijaiyah/'));
    return heard.length ? parseInt(heard[heard.length - 1].path.slice('sound/hijaiyah/'.length), 10) : 0;
  }
  // Level 1 of guess the reading, answered right or wrong as `plan` says,
  // `lastWait` ms after the last answer; returns [item, choice] of each answer.
  async guessTheReading(plan, lastWait = 2200) {
    let mark = this.log.events.length;
    await this.tapName('b_play', 2);
    await this.reach('StagePlayScene', mark);
    mark = this.log.events.length;
    await this.tap((x) => x.picture === 'stage/bermain1.png', 'the first game');
    await this.reach('selectLevel', mark);
    await this.page.waitForTimeout(800);
    mark = this.log.events.length;
    await this.tap((x) => x.picture === 'gameplay/level/b_level.png', 'the first level');
    await this.reach('Play1', mark);
    const played = [];
    for (const right of plan) {
      let ready = [];
      for (let i = 0; i < 100 && ready.length !== 3; ++i) {
        ready = visible(await sceneDump(this.page), (x) => /^jawab_\d+$/.test(x.name) && x.enabled);
        if (ready.length !== 3) await this.page.waitForTimeout(100);
      }
      if (ready.length !== 3) throw new Error('the tiles never took taps');
      const letter = this.heardLetter(mark);
      const tile = ready.find((t) => (t.name === 'jawab_' + letter) === right);
      await this.tapName(tile.name);
      played.push([String(letter), tile.name.slice(6)]);
      await this.page.waitForTimeout(played.length === plan.length ? lastWait : 2200);
    }
    return played;
  }
}

const playedRows = (csv) => csv.split('\n').filter((l) => l.includes(',Play1,')).map((l) => l.split(','))
  .map((f) => [f[2], f[3]]);
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

const server = await serve(path.resolve(site));
const browser = await launch(nodeModules);
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 768 }, hasTouch: true, isMobile: false,
    acceptDownloads: true });
  // A take for each letter's name: 0.8 s of Ogg Vorbis made with sox.
  const ogg = path.join(work, 'take.ogg');
  const made = spawnSync('sox', ['-n', '-r', '22050', '-c', '1', ogg, 'synth', '0.8', 'sine', '440', 'vol', '0.3']);
  if (made.status !== 0) throw new Error('sox made no take: ' + made.stderr);
  const take = [...fs.readFileSync(ogg)];
  let app = new App(await context.newPage());
  await app.start(server.url, (page) => page.evaluate((bytes) => {
    FS.mkdirTree('/data/voices/sound/hijaiyah');
    let index = '# key\tformat\tfile\tloudness\tseconds\trecorded\n';
    for (let n = 1; n <= 28; ++n) {
      FS.writeFile(`/data/voices/sound/hijaiyah/${n}.ogg`, new Uint8Array(bytes));
      index += `hijaiyah/${n}\togg-vorbis\tsound/hijaiyah/${n}.ogg\t-18.00\t0.800\t1767225600\n`;
    }
    FS.writeFile('/data/voices/index.tsv', index);
  }, take));
  // The app's own warnings (the browser's notes on WebGL and audio nodes are not).
  const warnings = app.log.typed.filter((l) => l.text.startsWith('warning:') ||
    (l.type === 'warning' && l.text.startsWith('lenteramengaji')));
  check(warnings.length === 0, 'the page starts without a warning (the mixer has its Ogg Vorbis decoder): ' +
    warnings.map((w) => w.text).join('; '));

  const played = await app.guessTheReading([true, false]);
  const takes = app.log.events.filter((e) => e.ev === 'audio-play' && /^sound\/hijaiyah\/\d+\.ogg$/.test(e.path));
  const ends = takes.map((p) => app.log.events.find((e) => e.ev === 'audio-end' && e.id === p.id));
  check(takes.length >= 2 && ends.every((e, i) => e && e.t - takes[i].t >= 0.6),
    `the recorded takes play to their ends in the browser's mixer (${takes.map((p, i) => p.path + ' ' +
      (ends[i] ? (ends[i].t - p.t).toFixed(2) + ' s' : 'no end')).join(', ')})`);
  let mark = app.log.events.length;
  await app.page.keyboard.press('Escape');
  await app.page.waitForTimeout(2500);
  await app.page.keyboard.press('Escape');
  await app.reach('MainMenu', mark);
  await app.settings();
  mark = app.log.events.length;
  await app.tapName('b_anak');
  await app.reach('Profil', mark);
  await app.tapName('b_tambah');
  await app.page.waitForTimeout(400);
  await app.tapName('nama_2');
  await app.page.waitForTimeout(200);
  for (const k of ['Backspace', 'Backspace', 'Backspace', 'Backspace', 'Backspace', 'Backspace']) await app.page.keyboard.press(k);
  await app.page.keyboard.type('siti');
  await app.page.keyboard.press('Enter');
  await app.page.waitForTimeout(400);
  const before = visible(await sceneDump(app.page), (x) => x.kind === 'Label').map((x) => x.text);
  check(before.includes('Siti'), 'the second child is added and named: ' + before.filter((t) => /Anak|Siti/.test(t)));
  check(app.log.errors.length === 0, 'no page errors: ' + app.log.errors.join('; '));

  // A reload: the database comes back from IndexedDB.
  await app.page.waitForTimeout(500);
  app = new App(app.page);
  await app.start(server.url);
  let names = await app.progressOf(1);
  check(names.includes('Anak 1') && names.includes('Siti'), 'after a reload both children are there: ' +
    names.filter((t) => /Anak|Siti/.test(t)));
  let grid = visible(await sceneDump(app.page), (x) => /^sel_\d+$/.test(x.name));
  const tried = grid.filter((c) => c.tag > 0).map((c) => c.name.slice(4)).sort();
  check(same(tried, [...new Set(played.map((p) => p[0]))].sort()), `the grid shows the letters answered (${tried})`);
  const csv = await app.downloadCsv();
  fs.writeFileSync(path.join(work, 'after-reload.csv'), csv.text);
  check(csv.name === 'jawaban-anak-1.csv' && csv.text.startsWith('waktu,kegiatan,soal,jawaban,benar,detik,pilihan\n'),
    `"Simpan CSV" downloads ${csv.name} with its header`);
  check(same(playedRows(csv.text), played), `the download holds the answers as played: ${JSON.stringify(playedRows(csv.text))}`);
  await app.page.locator('#canvas').screenshot({ path: path.join(work, 'progress_downloaded.png') });
  const saved = visible(await sceneDump(app.page), (x) => x.name === 'tersimpan')[0];
  check(saved && saved.text === 'Diunduh:\njawaban-anak-1.csv', 'the view says the file was downloaded: ' + (saved && saved.text));
  check(!(await app.page.evaluate(() => FS.analyzePath('/data/jawaban-anak-1.csv').exists)),
    'the download leaves nothing in the data folder');

  // One more answer, then the tab dies soon after it.
  mark = app.log.events.length;
  await app.page.keyboard.press('Escape');
  await app.reach('Profil', mark);
  mark = app.log.events.length;
  await app.page.keyboard.press('Escape');
  await app.reach('Setting', mark);
  mark = app.log.events.length;
  await app.tapName('b_back');
  await app.reach('MainMenu', mark);
  // The tab dies as soon as the database file of that answer is in
  // IndexedDB (as the page's file system keeps it there), which must be
  // soon: no exit, nothing else waited for.
  const written = () => app.page.evaluate(() => FS.stat('/data/belajar.sqlite').mtime.getTime());
  const unanswered = await written();
  const more = await app.guessTheReading([false], 0);
  const answered = Date.now();
  const inIndexedDb = () => app.page.evaluate((old) => new Promise((resolve) => {
    const mtime = FS.stat('/data/belajar.sqlite').mtime.getTime();
    if (mtime === old) { resolve(false); return; }  // the tap's frame has not run yet
    const open = indexedDB.open('/data');
    open.onerror = () => resolve(false);
    open.onsuccess = () => {
      const db = open.result;
      const get = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').get('/data/belajar.sqlite');
      get.onsuccess = () => { db.close(); resolve(!!get.result && new Date(get.result.timestamp).getTime() === mtime); };
      get.onerror = () => { db.close(); resolve(false); };
    };
  }), unanswered);
  let kept = false;
  while (!kept && Date.now() - answered < 5000) kept = await inIndexedDb();
  const after = Date.now() - answered;
  check(kept, `the answer's database is in IndexedDB ${after} ms after the tap (at most 5 s)`);
  const crashed = app.page.waitForEvent('crash', { timeout: 10000 });
  const cdp = await context.newCDPSession(app.page);
  cdp.send('Page.crash').catch(() => {});  // answers no more: its page is gone
  await crashed;
  console.log('the tab crashed at once after that');
  await app.page.close().catch(() => {});

  app = new App(await context.newPage());
  await app.start(server.url);
  names = await app.progressOf(1);
  const again = await app.downloadCsv();
  fs.writeFileSync(path.join(work, 'after-crash.csv'), again.text);
  check(same(playedRows(again.text), [...played, ...more]),
    `a new tab after the killed one holds the last answer too: ${JSON.stringify(playedRows(again.text))}`);
  check(names.includes('Siti'), 'and both children');
  check(app.log.errors.length === 0, 'no page errors in the new tab: ' + app.log.errors.join('; '));
} finally {
  await browser.close();
  server.close();
}
process.exit(failed() ? 1 : 0);

// The web build in a real browser with touch: the loading page, a tap that
// starts the app with sound, the splash and the main menu (its trace on the
// console, its picture against the desktop's), a touch into the learning
// menu, Escape as the back key, the page's visibility as background and
// foreground, the store's page from the gift dropdown behind the parental gate
// in its sandboxed frame (held to the shipped pages' folder), the exit box (a
// link in a new tab behind the gate, the end of the app back to the loading
// page), and stored settings that survive the reload and a closed tab.
//
// usage: node browser_test.mjs SITE NODE_MODULES DESKTOP_APP RESOURCES WORK
import path from 'node:path';
import fs from 'node:fs';
import { serve, launch, listen, waitFor, desktopRun, findNode, check, failed } from './site.mjs';

const [site, nodeModules, desktopApp, resources, work] = process.argv.slice(2);
const W = 1280, H = 768;

// Where the desktop build puts the menu's buttons, and how its menu looks.
const ref = desktopRun(desktopApp, resources, 'wait 10\ndump -\nshot menu.png\nkey back\nwait 2\ndump -\nquit\n',
  path.join(work, 'desktop'), ['--window-size', `${W}x${H}`]);
const [dump, exitDump] = ref.stdout.split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
const centre = (n) => ({ x: n.box[0] + n.box[2] / 2, y: H - (n.box[1] + n.box[3] / 2) });
const study = findNode(dump, (n) => n.name === 'b_study');
const gift = findNode(dump, (n) => n.picture === 'menu/gift/b_gift.png');
const review = findNode(exitDump, (n) => n.picture === 'menu/b_review.png');
if (!study || !gift || !review) throw new Error('the desktop menu lacks a button this test taps');
const [giftDump, storeDump] = desktopRun(desktopApp, resources,
  'wait 10\ntap-name b_gift\nwait 2\ndump -\ntap-name b_wrenharbor_store\nwait 2\ndump -\nquit\n',
  path.join(work, 'desktop-gift'), ['--window-size', `${W}x${H}`]).stdout.split('\n').filter((l) => l.startsWith('{'))
  .map((l) => JSON.parse(l));
const storeEntry = findNode(giftDump, (n) => n.name === 'b_wrenharbor_store');
const storeBack = findNode(storeDump, (n) => n.name === 'b_back');
if (!storeEntry || !storeBack) throw new Error('the desktop gift dropdown or store lacks a button this test taps');
// The gate's three buttons, by place (they keep their places; their digits move).
const [gateDump] = desktopRun(desktopApp, resources, 'wait 10\ntap-name b_setting\nwait 2.2\ndump -\nquit\n',
  path.join(work, 'desktop-gate'), ['--window-size', `${W}x${H}`]).stdout.split('\n').filter((l) => l.startsWith('{'))
  .map((l) => JSON.parse(l));
const gatePlaces = [];
findNode(gateDump, (n) => { if (/^angka[123]$/.test(n.name || '')) gatePlaces.push(n); return false; });
if (gatePlaces.length !== 3) throw new Error('the desktop gate lacks its three buttons');
const desktopMenu = fs.readFileSync(path.join(work, 'desktop', 'menu.png')).toString('base64');

const server = await serve(path.resolve(site));
const browser = await launch(nodeModules);
try {
  const context = await browser.newContext({ viewport: { width: W, height: H }, hasTouch: true, isMobile: false });
  // Nothing leaves the machine: requests elsewhere are answered here and noted.
  const outside = [];
  await context.route((url) => !url.href.startsWith(server.url), (route) => {
    outside.push(route.request().url());
    route.fulfill({ status: 200, contentType: 'text/html', body: '<p>outside</p>' });
  });
  let page = await context.newPage();
  let log = listen(page);
  const scene = (name, from = 0) => log.events.slice(from).find((e) => e.ev === 'scene' && e.name === name);
  // A parent at the gate: reads the instruction from its log line, taps the digit where it stands now.
  const numbers = { satu: 1, dua: 2, tiga: 3, empat: 4, lima: 5 };
  const lastLog = (prefix) => [...log.events].reverse().find((e) => e.ev === 'log' && e.text.startsWith(prefix));
  const passGate = async (from) => {
    await waitFor('the parental gate', () => scene('Verifikasi', from), 5000);
    await page.waitForTimeout(2300);  // everything has grown
    const words = lastLog('gate: Tekan').text.split(' ');
    const digit = numbers[words[3]], count = numbers[words[5]];
    for (let i = 0; i < count; ++i) {
      const places = lastLog('gate places:').text.split(' ').slice(2).map(Number);
      const button = gatePlaces[places.indexOf(digit)];
      await page.touchscreen.tap(centre(button).x, centre(button).y);
      await page.waitForTimeout(300);
    }
  };
  const started = Date.now();
  await page.goto(server.url + '?trace=1');
  await page.waitForSelector('#loader.ready #start', { state: 'visible', timeout: 60000 });
  check(log.events.length === 0, 'nothing runs before the first tap');
  await page.tap('#start');
  await waitFor('the splash', () => scene('HelloWorld'), 20000);
  console.log(`page load to splash: ${Date.now() - started} ms`);
  const jingle = log.events.find((e) => e.ev === 'audio-play' && e.path === 'sound/wrenharbor.mp3');
  check(!!jingle, 'the splash plays its jingle');
  check(await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state) === 'running',
    'the page\'s audio context runs after the tap');
  await waitFor('the jingle to end', () => log.events.find((e) => e.ev === 'audio-end' && e.id === jingle.id), 10000);
  check(true, 'the jingle plays through to its end in the browser\'s mixer');

  await waitFor('the main menu', () => scene('MainMenu'), 20000);
  await page.waitForTimeout(3500);  // the 2 s fade, and the menu settled as in the desktop's shot at 10 s
  const shot = (await page.locator('#canvas').screenshot()).toString('base64');
  // Colour histograms (4 bits a channel) of the browser's menu and the desktop's.
  const [distinct, overlap] = await page.evaluate(async ([a, b]) => {
    async function histogram(b64) {
      const img = await createImageBitmap(await (await fetch('data:image/png;base64,' + b64)).blob());
      const c = new OffscreenCanvas(img.width, img.height);
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const px = g.getImageData(0, 0, img.width, img.height).data;
      const h = new Map();
      for (let i = 0; i < px.length; i += 4) {
        const k = ((px[i] >> 4) << 8) | ((px[i + 1] >> 4) << 4) | (px[i + 2] >> 4);
        h.set(k, (h.get(k) || 0) + 1);
      }
      return [h, px.length / 4];
    }
    const [ha, na] = await histogram(a), [hb, nb] = await histogram(b);
    let common = 0;
    for (const [k, v] of ha) common += Math.min(v / na, (hb.get(k) || 0) / nb);
    return [ha.size, common];
  }, [shot, desktopMenu]);
  fs.writeFileSync(path.join(work, 'web_menu.png'), Buffer.from(shot, 'base64'));
  check(distinct > 50, `the canvas is not blank (${distinct} colours)`);
  check(overlap > 0.8, `the canvas shows the desktop menu's colours (overlap ${overlap.toFixed(3)})`);

  // The gift dropdown's state goes to IndexedDB.
  let mark = log.events.length;
  await page.touchscreen.tap(centre(gift).x, centre(gift).y);
  await waitFor('the gift dropdown to open', () =>
    log.events.slice(mark).find((e) => e.ev === 'store' && e.key === 'is_show_gift' && e.value === true), 5000);
  await page.waitForTimeout(1000);  // the tap gate reopens after 0.7 s

  // The store's shipped page, in a frame over the area below the header.
  mark = log.events.length;
  await page.touchscreen.tap(centre(storeEntry).x, centre(storeEntry).y);
  await passGate(mark);
  await waitFor('the store scene', () => scene('Marketplace', mark), 8000);
  const frame = page.frameLocator('iframe.lm-webview');
  await frame.locator('h1').filter({ hasText: 'Toko Wrenharbor' }).waitFor({ timeout: 5000 });
  await page.waitForTimeout(300);
  await page.screenshot({ path: path.join(work, 'web_store.png') });
  const box = await page.locator('iframe.lm-webview').boundingBox();
  check(Math.abs(box.x) < 2 && Math.abs(box.y - 120) < 2 && Math.abs(box.width - W) < 2 && Math.abs(box.height - (H - 120)) < 2,
    `the store page fills the area below the header (${JSON.stringify(box)})`);
  check(await frame.locator('img').evaluateAll((imgs) => imgs.length > 0 && imgs.every((i) => i.naturalWidth > 0)),
    'the store page shows its pictures');
  const framePage = () => page.evaluate(() => document.querySelector('iframe.lm-webview').contentWindow.location.href);
  const entries = await page.evaluate(() => history.length);
  // Within the shipped pages' folder a link is followed.
  await frame.locator('a.next').click();
  await frame.locator('a.next[href="toko.html"]').waitFor({ timeout: 5000 });
  // The engine's log line (with ?trace=1 it comes as a trace event too).
  const refusals = () => log.lines.filter((l) => l.startsWith('warning: web view: refused navigation'));
  check(refusals().length === 0 && /\/res\/web\/aplikasi\.html$/.test(await framePage()),
    'a link to the other shipped page is followed');
  // Another site, and the app's own page beside the pages' folder: refused,
  // the frame goes back to the page it was on, one line for each.
  for (const target of ['https://example.org/', server.url + 'index.html']) {
    const before = refusals().length;
    await frame.locator('body').evaluate((b, href) => {
      const a = b.ownerDocument.createElement('a');
      a.id = 'away';
      a.href = href;
      a.textContent = 'away';
      b.prepend(a);
    }, target);
    await frame.locator('#away').click();
    await waitFor(`the refusal of ${target}`, () => refusals().length > before, 5000);
    await frame.locator('a.next[href="toko.html"]').waitFor({ timeout: 5000 });
    await page.waitForTimeout(300);
    check(refusals().length === before + 1 && /\/res\/web\/aplikasi\.html$/.test(await framePage()),
      `a link to ${target} is refused and the frame is back on the shipped page: ${refusals().slice(before)}`);
  }
  const warned = log.typed.filter((l) => l.text.startsWith('warning: web view: refused navigation'));
  check(warned.length >= 2 && warned.every((l) => l.type === 'warning') &&
    log.typed.some((l) => l.type === 'log' && l.text.startsWith('DESIGN RESOLUTION')),
  'warnings go to console.warn and log lines to console.log');
  check(await page.locator('iframe.lm-webview').getAttribute('sandbox') === 'allow-same-origin',
    'the shipped page\'s frame runs no scripts, opens no pop-ups and cannot move the app\'s page');
  check(await page.evaluate(() => history.length) === entries,
    'the frame\'s pages replace each other, so the tab\'s history stays the app\'s back key');
  mark = log.events.length;
  await page.touchscreen.tap(centre(storeBack).x, centre(storeBack).y);
  await waitFor('back to the main menu from the store', () => scene('MainMenu', mark), 5000);
  check(await page.locator('iframe.lm-webview').count() === 0, 'back leaves the store and its frame is gone');
  await page.waitForTimeout(1000);

  mark = log.events.length;
  await page.touchscreen.tap(centre(study).x, centre(study).y);
  await waitFor('the learning menu', () => scene('Belajar', mark), 5000);
  check(true, 'a touch on the learning button opens the learning menu');
  await page.waitForTimeout(1500);
  mark = log.events.length;
  await page.keyboard.press('Escape');
  await waitFor('Escape back to the main menu', () => scene('MainMenu', mark), 5000);
  check(true, 'Escape is the back key');

  mark = log.events.length;
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { value: true, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await waitFor('the background', () => log.events.slice(mark).find((e) => e.ev === 'audio-pause-all'), 3000);
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { value: false, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await waitFor('the foreground', () => log.events.slice(mark).find((e) => e.ev === 'audio-resume-all'), 3000);
  check(true, 'a hidden page pauses all audio and a shown one resumes it');
  check(log.errors.length === 0, 'no page errors: ' + log.errors.join('; '));

  // The exit box's review button opens the store's page in a new tab and
  // leaves the app: back to the loading page.
  await page.waitForTimeout(2000);
  await page.keyboard.press('Escape');
  await page.waitForTimeout(2000);
  const tab = context.waitForEvent('page', { timeout: 20000 });
  const reloaded = page.waitForEvent('load', { timeout: 30000 });
  const wentOutside = outside.length;
  mark = log.events.length;
  await page.touchscreen.tap(centre(review).x, centre(review).y);
  await passGate(mark);
  const opened = await tab;
  await waitFor('the store page request', () => outside.length > wentOutside, 5000);
  check(opened !== page && /^https:\/\//.test(outside[wentOutside]), `the review button opens ${outside[wentOutside]} in a new tab`);
  await opened.close();
  check(log.events.some((e) => e.ev === 'exit'), 'the review button ends the app');
  await reloaded;
  log = listen(page);
  await page.waitForSelector('#loader.ready #start', { state: 'visible', timeout: 60000 });
  check(true, 'the end of the app returns to the loading page');
  const stored = await page.evaluate(() => FS.readFile('/data/settings.plist', { encoding: 'utf8' }));
  check(/is_show_gift<\/key>\s*<true\/>/.test(stored), 'the stored settings came back from IndexedDB');

  // A closed tab, opened again: the menu opens with the dropdown as left.
  await page.close();
  page = await context.newPage();
  log = listen(page);
  await page.goto(server.url + '?trace=1');
  await page.waitForSelector('#loader.ready #start', { state: 'visible', timeout: 60000 });
  await page.tap('#start');
  await waitFor('the main menu again', () => scene('MainMenu'), 20000);
  await page.waitForTimeout(2500);
  mark = log.events.length;
  await page.touchscreen.tap(centre(gift).x, centre(gift).y);
  await waitFor('the gift dropdown to answer', () =>
    log.events.slice(mark).find((e) => e.ev === 'store' && e.key === 'is_show_gift'), 5000);
  const toggled = log.events.slice(mark).find((e) => e.ev === 'store' && e.key === 'is_show_gift');
  check(toggled.value === false, 'in a new tab the dropdown was still open: the gift button closes it');
  check(log.errors.length === 0, 'no page errors in the new tab: ' + log.errors.join('; '));
  const others = outside.filter((u) => u !== 'https://example.org/');
  check(others.length === 1, 'nothing else went outside: ' + others.join(' '));
} finally {
  await browser.close();
  server.close();
}
process.exit(failed() ? 1 : 0);

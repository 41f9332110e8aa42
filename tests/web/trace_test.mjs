// The writing screen in the browser with touch: a finger (the browser's own
// touch events) draws each stroke of jim from the shipped stroke data, and
// the page's trace hears the letter's voice, the praise and the star.
import fs from 'node:fs';
import path from 'node:path';
import { serve, launch, listen, waitFor, desktopRun, findNode, check, failed } from './site.mjs';

const [site, nodeModules, desktopApp, resources, work] = process.argv.slice(2);
const W = 1280, H = 768, LETTER = 5;

// Where things are, from the desktop build on the same frame.
const into = 'wait 10\ntap-name b_study\nwait 2.8\ndump -\ntap-name menulis\nwait 1.6\n' +
  `tap-name pilih_${LETTER}\nwait 0.5\ndump -\nquit\n`;
const [menuDump, traceDump] = desktopRun(desktopApp, resources, into, path.join(work, 'desktop')).stdout
  .split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
const card = findNode(menuDump, (n) => n.name === 'menulis');
const pick = findNode(traceDump, (n) => n.name === `pilih_${LETTER}`);
const box = findNode(traceDump, (n) => n.picture === `trace/${LETTER}.png`).box;
const centre = (n) => ({ x: n.box[0] + n.box[2] / 2, y: H - (n.box[1] + n.box[3] / 2) });

// The strokes as the app reads them: points of the letter box, y up.
const plist = fs.readFileSync(path.join(resources, 'trace', 'strokes.plist'), 'utf8');
const size = Number(/<key>size<\/key><real>([\d.]+)<\/real>/.exec(plist)[1]);
const letters = plist.slice(plist.indexOf('<key>letters</key>')).split('</array></array>');
const strokes = letters[LETTER - 1].split('</array>').map((s) => [...s.matchAll(/<string>([\d.]+),([\d.]+)<\/string>/g)]
  .map((m) => ({ x: box[0] + Number(m[1]) * box[2] / size, y: H - (box[1] + Number(m[2]) * box[3] / size) })))
  .filter((s) => s.length > 0);

const server = await serve(path.resolve(site));
const browser = await launch(nodeModules);
try {
  const context = await browser.newContext({ viewport: { width: W, height: H }, hasTouch: true, isMobile: false });
  const page = await context.newPage();
  const log = listen(page);
  const scene = (name, from = 0) => log.events.slice(from).find((e) => e.ev === 'scene' && e.name === name);
  await page.goto(server.url + '?trace=1');
  await page.waitForSelector('#loader.ready #start', { state: 'visible', timeout: 60000 });
  await page.tap('#start');
  await waitFor('the main menu', () => scene('MainMenu'), 30000);
  await page.waitForTimeout(2500);
  const menu = desktopRun(desktopApp, resources, 'wait 10\ndump -\nquit\n', path.join(work, 'menu')).stdout
    .split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l))[0];
  const studyAt = centre(findNode(menu, (n) => n.name === 'b_study'));
  await page.touchscreen.tap(studyAt.x, studyAt.y);
  await waitFor('the learning menu', () => scene('Belajar'), 5000);
  await page.waitForTimeout(2800);
  await page.touchscreen.tap(centre(card).x, centre(card).y);
  await waitFor('the writing screen', () => scene('Menulis'), 5000);
  await page.waitForTimeout(1700);
  await page.touchscreen.tap(centre(pick).x, centre(pick).y);
  await page.waitForTimeout(500);

  const cdp = await context.newCDPSession(page);
  const touch = (type, p) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: type === 'touchEnd' ? [] : [{ x: p.x, y: p.y, id: 1 }] });
  const mark = log.events.length;
  for (const stroke of strokes) {
    await touch('touchStart', stroke[0]);
    for (const p of stroke.slice(1)) {
      await touch('touchMove', p);
      await page.waitForTimeout(20);
    }
    await touch('touchEnd', stroke[stroke.length - 1]);
    await page.waitForTimeout(250);
  }
  const played = () => log.events.slice(mark).filter((e) => e.ev === 'audio-play').map((e) => e.path);
  await waitFor('the star', () => played().includes('sound/star.mp3'), 8000);
  const after = played();
  check(after.includes(`sound/hijaiyah/${LETTER}.mp3`), `jim written by touch says itself (${after.join(' ')})`);
  check(after.some((p) => p.startsWith('sound/benar')), 'and is praised');
  fs.mkdirSync(work, { recursive: true });
  fs.writeFileSync(path.join(work, 'written.png'), await page.locator('#canvas').screenshot());
  check(log.errors.length === 0, 'no page errors: ' + log.errors.join('; '));
} finally {
  await browser.close();
  server.close();
}
process.exit(failed() ? 1 : 0);

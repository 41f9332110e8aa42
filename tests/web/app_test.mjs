// The web build as an app on a phone or tablet (touch, Debian's Chromium):
// the manifest and its icons, the service worker that keeps the whole site
// for offline use (a reload with the network gone reaches the menu, a game
// and the song), a newer build replacing the old cache at the next start,
// the song's package fetched only when the song is opened (a wait shown
// meanwhile), a phone opened upright that starts once turned and fills the
// landscape screen as a landscape start does, the browser's back as the app's
// back key, the canvas at twice the page's pixels on a 3x phone, and log lines
// on the console by weight. Screenshots of every state go to WORK.
//
// usage: node app_test.mjs SITE NODE_MODULES SOURCE_DIR RESOURCES WORK
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { serve, launch, listen, waitFor, check, failed, devices, deviceContext, sceneDump, tapNode, findNode }
  from './site.mjs';

const [site, nodeModules, sourceDir, resources, work] = process.argv.slice(2).map((p) => path.resolve(p));
fs.mkdirSync(work, { recursive: true });
const shot = (page, name) => page.screenshot({ path: path.join(work, name + '.png') });
const scene = (log, name, from = 0) => log.events.slice(from).find((e) => e.ev === 'scene' && e.name === name);
const design = (log) => (log.lines.find((l) => l.startsWith('DESIGN RESOLUTION')) || '');

async function open(page, url) {
  const log = listen(page);
  // Not "load": a page that takes a waiting new build reloads itself on the way.
  await page.goto(url + '?trace=1', { waitUntil: 'commit' });
  await page.waitForSelector('#loader.ready #start', { state: 'visible', timeout: 60000 });
  return log;
}
// The first tap, the splash, the main menu settled.
async function toMenu(page, log) {
  await page.tap('#start');
  await waitFor('the main menu', () => scene(log, 'MainMenu'), 30000);
  await page.waitForTimeout(2500);
}
async function tapTo(page, log, test, sceneName, what) {
  const mark = log.events.length;
  if (!await tapNode(page, test)) throw new Error('nothing on screen to tap for ' + what);
  await waitFor(what, () => scene(log, sceneName, mark), 10000);
  await page.waitForTimeout(1500);
}
const named = (name) => (n) => n.name === name;
const showing = (picture) => (n) => n.picture === picture;
// A game from the game menu: guess the reading, level 1, its first question asked.
async function playGame(page, log) {
  await tapTo(page, log, named('b_play'), 'StagePlayScene', 'the game menu');
  await tapTo(page, log, showing('stage/bermain1.png'), 'selectLevel', 'the level choice');
  const mark = log.events.length;
  await tapTo(page, log, showing('gameplay/level/b_level.png'), 'Play1', 'the first game');
  await waitFor('a question', () => log.events.slice(mark).find((e) => e.ev === 'audio-play' &&
    /^sound\/hijaiyah\//.test(e.path)), 10000);
}
// Whether the page's screenshot has the app to its edges: no black bars of a
// letter-boxed frame at the sides, top or bottom.
async function fillsScreen(page) {
  const png = await page.screenshot();
  return page.evaluate(async (b64) => {
    const img = await createImageBitmap(await (await fetch('data:image/png;base64,' + b64)).blob());
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const black = (x, y) => { const p = g.getImageData(x, y, 1, 1).data; return p[0] + p[1] + p[2] < 30; };
    const edges = [];
    for (let i = 1; i < 10; ++i) {
      edges.push(black(1, Math.floor(img.height * i / 10)), black(img.width - 2, Math.floor(img.height * i / 10)),
        black(Math.floor(img.width * i / 10), 1), black(Math.floor(img.width * i / 10), img.height - 2));
    }
    return edges.filter(Boolean).length;
  }, png.toString('base64')).then((blackEdges) => blackEdges === 0);
}

const browser = await launch(nodeModules);
try {
  // --- First visit on a phone held sideways: the manifest, icons, font, the
  // canvas's pixels, the worker; then offline.
  {
    const server = await serve(site);
    const context = await deviceContext(browser, 'phone');
    const page = await context.newPage();
    const log = await open(page, server.url);
    const beforeTap = server.served.length;
    check(!server.served.slice(0, beforeTap).some((s) => s.path.includes('song')),
      'the song\'s package is not part of the download before the first tap');

    const manifestHref = await page.getAttribute('link[rel=manifest]', 'href');
    const manifest = await page.evaluate(async (href) => (await fetch(href)).json(), manifestHref);
    const sizes = (purpose) => manifest.icons.filter((i) => i.purpose === purpose).map((i) => i.sizes).sort();
    check(manifest.name === 'Lentera Mengaji' && manifest.short_name && /huruf hijaiyah/.test(manifest.description) &&
      manifest.lang === 'id' && manifest.display === 'fullscreen' && manifest.orientation === 'landscape' &&
      manifest.start_url === './' && manifest.scope === './' && /^#[0-9A-F]{6}$/i.test(manifest.theme_color) &&
      /^#[0-9A-F]{6}$/i.test(manifest.background_color),
    `the manifest is linked and names the app, its display, orientation, colours, start and scope`);
    check(JSON.stringify(sizes('any')) === '["192x192","512x512"]' &&
      JSON.stringify(sizes('maskable')) === '["192x192","512x512"]', 'the manifest has icons of 192 and 512, also maskable');
    // Every icon the page and the manifest name loads at its stated size.
    const icons = manifest.icons.map((i) => [i.src, i.sizes]).concat(await page.evaluate(() =>
      Array.from(document.querySelectorAll('link[rel=icon], link[rel=apple-touch-icon]'), (l) => [l.getAttribute('href'),
        l.getAttribute('sizes')])));
    const loaded = await page.evaluate(async (list) => Promise.all(list.map(async ([src, size]) => {
      const r = await fetch(src);
      if (!r.ok) return `${src}: ${r.status}`;
      const img = await createImageBitmap(await r.blob());
      return `${img.width}x${img.height}` === size ? '' : `${src}: ${img.width}x${img.height}, not ${size}`;
    })), icons);
    check(icons.length >= 7 && loaded.every((e) => e === ''), `the ${icons.length} icons load at their sizes ${loaded.join(' ')}`);
    // The maskable icon is opaque to its corners (home screens cut their own shape).
    const corner = await page.evaluate(async () => {
      const img = await createImageBitmap(await (await fetch('site/icon-maskable-512.png')).blob());
      const c = new OffscreenCanvas(img.width, img.height);
      c.getContext('2d').drawImage(img, 0, 0);
      return c.getContext('2d').getImageData(0, 0, 1, 1).data[3];
    });
    check(corner === 255, 'the maskable icon fills its square');
    check(await page.evaluate(async () => { await document.fonts.ready; return document.fonts.check('700 20px "Lentera Comfortaa"'); }) &&
      server.served.some((s) => s.path === '/site/comfortaa-bold.woff' && s.status === 200),
    'the loading page\'s font comes from the site');
    await shot(page, 'phone_loading');

    await toMenu(page, log);
    await shot(page, 'phone_menu');
    check(await page.evaluate(() => document.fullscreenElement === document.documentElement),
      'the first tap takes the page to full screen');
    check(log.lines.some((l) => /^lenteramengaji: stored settings (are kept|may be cleared)/.test(l)),
      'the page asks the browser to keep its storage');
    let mark = log.events.length;
    await page.evaluate(() => document.exitFullscreen());
    await page.waitForTimeout(1000);
    check(!await page.evaluate(() => !!document.fullscreenElement) &&
      !log.events.slice(mark).some((e) => e.ev === 'audio-pause-all'), 'leaving full screen pauses nothing');
    const px = await page.evaluate(() => [Module.canvas.width, Module.canvas.height, innerWidth, innerHeight]);
    check(px[0] === 2 * px[2] && px[1] === 2 * px[3], `on a 3x phone the canvas holds twice the page's pixels (${px.join(' ')})`);
    check(/^DESIGN RESOLUTION\. X: 191\.01\d*, Y: 0\.0+$/.test(design(log)),
      `the frame is fitted as on a ${px[0]}x${px[1]} screen (${design(log)})`);
    check(await fillsScreen(page), 'the main menu fills the landscape screen');
    const landscapeMenu = await sceneDump(page);

    // Log lines on the console's log, warnings on its warn, nothing on error.
    const design_ = log.typed.find((l) => l.text.startsWith('DESIGN RESOLUTION'));
    check(design_ && design_.type === 'log' && !log.typed.some((l) => l.type === 'error'),
      `log lines go to console.log and no line is an error (${log.typed.filter((l) => l.type === 'error').map((l) => l.text).join('; ')})`);

    const workerActive = await page.evaluate(async () => {
      const reg = await navigator.serviceWorker.ready;
      for (let i = 0; i < 200 && !navigator.serviceWorker.controller; ++i) await new Promise((r) => setTimeout(r, 50));
      const cached = [];
      for (const name of await caches.keys()) cached.push([name, (await (await caches.open(name)).keys()).length]);
      return { state: reg.active && reg.active.state, controlled: !!navigator.serviceWorker.controller, cached };
    });
    const keptSong = await page.evaluate(async () => !!(await caches.match('lenteramengaji-song.data')));
    check(workerActive.state === 'activated' && workerActive.controlled && workerActive.cached.length === 1 &&
      workerActive.cached[0][1] > 20 && keptSong, `the service worker is active after the first visit: ${JSON.stringify(workerActive)}`);
    const firstVisit = server.served.reduce((n, s) => n + s.bytes, 0);
    console.log(`first visit: ${server.served.length} answers, ${firstVisit} bytes`);

    // The song: its package was kept by the worker too.
    mark = log.events.length;
    await tapTo(page, log, named('b_lagu'), 'Zarirur', 'the song scene');
    await waitFor('the song', () => log.events.slice(mark).find((e) => e.ev === 'audio-play' && e.path === 'sound/zarirur.mp3'), 15000);
    await page.waitForTimeout(3000);
    await shot(page, 'phone_song');
    check(!log.lines.some((l) => l.startsWith('warning:')), 'no file is missing: ' + log.lines.filter((l) => l.startsWith('warning:')));

    // Offline: the network gone for the page and the server answering nothing.
    await context.setOffline(true);
    server.state.offline = true;
    const log2 = await open(page, server.url);
    await toMenu(page, log2);
    check(true, 'offline, a reload reaches the main menu');
    await shot(page, 'phone_offline_menu');
    await playGame(page, log2);
    await shot(page, 'phone_offline_game');
    check(true, 'offline, a game plays');
    const log3 = await open(page, server.url);
    await toMenu(page, log3);
    mark = log3.events.length;
    await tapTo(page, log3, named('b_lagu'), 'Zarirur', 'the song offline');
    await waitFor('the song offline', () => log3.events.slice(mark).find((e) => e.ev === 'audio-play' && e.path === 'sound/zarirur.mp3'), 15000);
    check(true, 'offline, the song plays from the kept package');
    check(log2.errors.length === 0 && log3.errors.length === 0, 'no page errors offline: ' + log2.errors.concat(log3.errors).join('; '));
    await context.close();
    server.close();

    // --- The same phone opened upright: the hint, and once turned, the menu as
    // in a landscape start. No worker here, so that the song's package comes late.
    const server2 = await serve(site);
    const upright = await deviceContext(browser, 'phone', true, { serviceWorkers: 'block' });
    const page2 = await upright.newPage();
    const log4 = await open(page2, server2.url);
    await page2.tap('#start');
    await page2.waitForTimeout(1500);
    check(await page2.isVisible('#turn') && !log4.events.some((e) => e.ev === 'scene'),
      'opened upright, the page asks to turn the phone and the app waits');
    await shot(page2, 'phone_upright_hint');
    const d = devices.phone;
    await page2.setViewportSize({ width: d.width, height: d.height });
    await waitFor('the main menu after the turn', () => scene(log4, 'MainMenu'), 30000);
    await page2.waitForTimeout(2500);
    check(!await page2.isVisible('#turn'), 'turned, the hint is gone');
    const turnedMenu = await sceneDump(page2);
    const bg = (dump) => JSON.stringify(findNode(dump, (n) => n.picture === 'menu/bg.png').box);
    check(JSON.stringify(turnedMenu.size) === JSON.stringify(landscapeMenu.size) && bg(turnedMenu) === bg(landscapeMenu) &&
      design(log4) === design(log), `turned, the menu is laid out as in a landscape start (${turnedMenu.size}, ${design(log4)})`);
    check(await fillsScreen(page2), 'turned, the main menu fills the landscape screen');
    await shot(page2, 'phone_turned_menu');
    // Upright again: the hint over the paused app, then back.
    mark = log4.events.length;
    await page2.setViewportSize({ width: d.height, height: d.width });
    await waitFor('the pause', () => log4.events.slice(mark).find((e) => e.ev === 'audio-pause-all'), 5000);
    check(await page2.isVisible('#turn'), 'turned upright later, the hint shows over the paused app');
    await shot(page2, 'phone_upright_paused');
    await page2.setViewportSize({ width: d.width, height: d.height });
    await waitFor('the resume', () => log4.events.slice(mark).find((e) => e.ev === 'audio-resume-all'), 5000);
    check(!await page2.isVisible('#turn'), 'turned back, the app goes on');

    // The song, first opened: a short wait while its package comes in; back
    // during the wait leaves, and the song does not start after it.
    let release;
    const held = new Promise((r) => { release = r; });
    await upright.route('**/lenteramengaji-song.data', async (route) => { await held; await route.continue(); });
    await page2.waitForTimeout(1000);
    mark = log4.events.length;
    await tapTo(page2, log4, named('b_lagu'), 'Zarirur', 'the song scene');
    const zarirur = (from) => log4.events.slice(from).find((e) => e.ev === 'audio-play' && e.path === 'sound/zarirur.mp3');
    check(!!findNode(await sceneDump(page2), (n) => n.name === 'song_wait') && !zarirur(mark),
      'the song waits for its package, with a wait card');
    await shot(page2, 'phone_song_wait');
    const left = log4.events.length;
    await page2.goBack();
    await waitFor('back from the wait', () => scene(log4, 'MainMenu', left), 5000);
    release();
    await page2.waitForTimeout(3000);
    check(!zarirur(mark), 'back during the wait leaves for the main menu and no song starts later');
    mark = log4.events.length;
    await tapTo(page2, log4, named('b_lagu'), 'Zarirur', 'the song scene again');
    await waitFor('the song', () => zarirur(mark), 15000);
    check(!findNode(await sceneDump(page2), (n) => n.name === 'song_wait'), 'once its package is in, the song begins at once');
    await upright.unroute('**/lenteramengaji-song.data');
    mark = log4.events.length;
    await page2.goBack();
    await waitFor('back from the song', () => scene(log4, 'MainMenu', mark), 5000);
    await page2.waitForTimeout(1500);

    // --- Back: the browser's back in a learning scene lands in the learning menu.
    await tapTo(page2, log4, named('b_study'), 'Belajar', 'the learning menu');
    await tapTo(page2, log4, showing('stage/belajar1.png'), 'Belajar1', 'the letter cards');
    const at = page2.url();
    mark = log4.events.length;
    await page2.goBack();
    await waitFor('back to the learning menu', () => scene(log4, 'Belajar', mark), 5000);
    check(page2.url() === at, 'the browser\'s back in a learning scene lands in the learning menu, on the page');
    await page2.waitForTimeout(1500);
    mark = log4.events.length;
    await page2.goBack();
    await waitFor('back to the main menu', () => scene(log4, 'MainMenu', mark), 5000);
    await page2.waitForTimeout(2500);
    await page2.goBack();
    await page2.waitForTimeout(1500);
    check(page2.url() === at && await page2.evaluate(() => Module.lmStatus === null),
      'back on the main menu opens the exit box and leaves nothing');
    await shot(page2, 'phone_back_exit_box');
    // The exit box's "later" ends the app: the loading page, with no history
    // entry more, and the next start's back is the app's again.
    const entries = await page2.evaluate(() => history.length);
    if (!await tapNode(page2, showing('menu/b_nanti.png'))) throw new Error('no exit button on the exit box');
    await page2.waitForSelector('#loader.ready #start', { state: 'visible', timeout: 60000 });
    check(await page2.evaluate(() => history.length) === entries, 'the exit box returns to the loading page with no entry more');
    mark = log4.events.length;
    await page2.tap('#start');
    await waitFor('the main menu again', () => scene(log4, 'MainMenu', mark), 30000);
    await page2.waitForTimeout(2500);
    mark = log4.events.length;
    await page2.goBack();
    await page2.waitForTimeout(1500);
    check(page2.url() === at && await page2.evaluate(() => Module.lmStatus === null && !!Module.lmDump()) &&
      !log4.events.slice(mark).some((e) => e.ev === 'scene'), 'after the next start the browser\'s back is the app\'s again');
    check(log4.errors.length === 0, 'no page errors upright: ' + log4.errors.join('; '));
    await upright.close();
    server2.close();
  }

  // --- A new build: its worker fills a cache of its own beside the old one,
  // the page hears of it, and it takes over at the next start.
  {
    const copy = path.join(work, 'site-copy');
    fs.rmSync(copy, { recursive: true, force: true });
    fs.cpSync(site, copy, { recursive: true });
    const server = await serve(copy);
    const context = await deviceContext(browser, 'tablet');
    let page = await context.newPage();
    const log = await open(page, server.url);
    await toMenu(page, log);
    const build = () => page.evaluate(() => new Promise((resolve) => {
      navigator.serviceWorker.addEventListener('message', (e) => resolve(e.data.build), { once: true });
      navigator.serviceWorker.controller.postMessage('lm-build');
    }));
    await page.evaluate(async () => {
      for (let i = 0; i < 200 && !navigator.serviceWorker.controller; ++i) await new Promise((r) => setTimeout(r, 50));
    });
    const oldBuild = await build();
    fs.appendFileSync(path.join(copy, 'lenteramengaji.js'), '\n// the next build\n');
    const remade = spawnSync('cmake', [`-DSRC=${path.join(sourceDir, 'app/web')}`, `-DRES=${resources}`, `-DSITE=${copy}`,
      '-P', path.join(sourceDir, 'app/web/make_site.cmake')], { encoding: 'utf8' });
    if (remade.status !== 0) throw new Error('make_site.cmake failed: ' + remade.stderr);
    await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    await waitFor('the new version', () => log.lines.find((l) => l.startsWith('lenteramengaji: a new version is ready')), 30000);
    const during = await page.evaluate(async () => {
      const out = {};
      for (const name of await caches.keys()) {
        out[name] = (await (await (await caches.open(name)).match('lenteramengaji.js')).text()).includes('the next build');
      }
      return out;
    });
    const names = Object.keys(during);
    check(names.length === 2 && names.filter((n) => during[n]).length === 1 && await build() === oldBuild &&
      scene(log, 'MainMenu') && !log.lines.some((l) => l.includes('finished with status')),
    `the page reports the new version; the running app stays on its own build meanwhile (${JSON.stringify(during)})`);
    await shot(page, 'tablet_update_waiting');
    // The next start: the tab closed and the app opened again.
    await page.close();
    page = await context.newPage();
    const log2 = await open(page, server.url);
    await page.evaluate(async () => {
      for (let i = 0; i < 200 && !navigator.serviceWorker.controller; ++i) await new Promise((r) => setTimeout(r, 50));
    });
    const after = await page.evaluate(async () => ({
      caches: await caches.keys(),
      js: (await (await fetch('lenteramengaji.js')).text()).includes('the next build'),
    }));
    const newBuild = await build();
    check(newBuild !== oldBuild && after.caches.length === 1 && after.caches[0] === 'lenteramengaji-' + newBuild && after.js,
      `at the next start the new build runs and the old cache is gone (${oldBuild} -> ${newBuild}, ${after.caches})`);
    await toMenu(page, log2);
    await shot(page, 'tablet_menu_new_build');
    check(log.errors.length === 0 && log2.errors.length === 0, 'no page errors in the update: ' + log.errors.concat(log2.errors).join('; '));
    await context.close();
    server.close();
  }

  // --- A look at each size and way up, online and offline (for people).
  {
    for (const device of ['phone', 'tablet']) {
      const server = await serve(site);
      const context = await deviceContext(browser, device, true);
      const page = await context.newPage();
      const log = await open(page, server.url);
      await page.tap('#start');
      await page.waitForTimeout(1000);
      await shot(page, `${device}_upright_start`);
      const d = devices[device];
      await page.setViewportSize({ width: d.width, height: d.height });
      await waitFor('the main menu', () => scene(log, 'MainMenu'), 30000);
      await page.waitForTimeout(2500);
      await shot(page, `${device}_landscape_menu`);
      await page.setViewportSize({ width: d.height, height: d.width });
      await page.waitForTimeout(800);
      await shot(page, `${device}_upright_later`);
      await context.setOffline(true);
      server.state.offline = true;
      const log2 = await open(page, server.url);
      await page.tap('#start');
      await page.waitForTimeout(1000);
      check(await page.isVisible('#turn'), `${device}: offline and upright, the turn picture shows`);
      await shot(page, `${device}_offline_upright`);
      await page.setViewportSize({ width: d.width, height: d.height });
      await waitFor('the main menu offline', () => scene(log2, 'MainMenu'), 30000);
      await page.waitForTimeout(2500);
      await shot(page, `${device}_offline_menu`);
      check(log.errors.length === 0 && log2.errors.length === 0, `${device}: no page errors`);
      await context.close();
      server.close();
    }
  }
} finally {
  await browser.close();
}
process.exit(failed() ? 1 : 0);

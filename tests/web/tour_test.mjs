// The desktop's tour scripts played in the browser (page parameter ?script=)
// must give the desktop's scene and audio events, in order, at the same
// times give or take a frame, and end with the same status.
//
// usage: node tour_test.mjs SITE NODE_MODULES DESKTOP_APP RESOURCES SCRIPTS_DIR WORK NAME[:SEED]...
import path from 'node:path';
import fs from 'node:fs';
import { serve, launch, listen, waitFor, desktopRun, check, failed } from './site.mjs';

const [site, nodeModules, desktopApp, resources, scriptsDir, work, ...tours] = process.argv.slice(2);
const compared = (e) => e.ev === 'scene' || e.ev.startsWith('audio-');
const key = (e) => JSON.stringify(Object.fromEntries(Object.entries(e).filter(([k]) => k !== 't')));

const server = await serve(path.resolve(site));
const browser = await launch(nodeModules);
try {
  for (const tour of tours) {
    const [name, seed = '1'] = tour.split(':');
    const desk = desktopRun(desktopApp, resources, fs.readFileSync(path.join(scriptsDir, name), 'utf8'),
      path.join(work, name), ['--seed', seed]).events.filter(compared);

    const page = await browser.newPage({ viewport: { width: 1280, height: 768 } });
    const log = listen(page);
    const started = Date.now();
    await page.goto(`${server.url}?script=${encodeURIComponent(name)}&seed=${seed}`);
    const end = await waitFor(`the end of ${name}`, () => log.lines.find((l) => l.startsWith('lenteramengaji: finished')),
      600000);
    const web = log.events.filter(compared);
    check(end === 'lenteramengaji: finished with status 0', `${name}: the script runs through in the browser (${end}, ${
      ((Date.now() - started) / 1000).toFixed(1)} s)`);
    let first = -1;
    for (let i = 0; i < Math.max(web.length, desk.length); ++i) {
      const a = web[i], b = desk[i];
      if (!a || !b || key(a) !== key(b) || Math.abs(a.t - b.t) > 1 / 60 + 1e-3) { first = i; break; }
    }
    check(first < 0 && desk.length > 0, `${name}: ${desk.length} scene and audio events as on the desktop` +
      (first < 0 ? '' : `; first difference at ${first}:\n  web     ${JSON.stringify(web[first])}\n  desktop ${
        JSON.stringify(desk[first])}`));
    check(log.errors.length === 0, `${name}: no page errors ${log.errors.join('; ')}`);

    // Each screenshot of the script, drawn by WebGL, against the desktop's software renderer:
    // the share of pixels that differ by more than 64 in a channel.
    const shots = fs.readdirSync(path.join(work, name)).filter((f) => f.endsWith('.png') && !f.startsWith('web_')).sort();
    let worst = [0, ''];
    for (const shot of shots) {
      const desktop = fs.readFileSync(path.join(work, name, shot)).toString('base64');
      const share = await page.evaluate(async ([file, other]) => {
        const decode = async (bytes) => {
          const img = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
          const c = new OffscreenCanvas(img.width, img.height);
          const g = c.getContext('2d');
          g.drawImage(img, 0, 0);
          return g.getImageData(0, 0, img.width, img.height);
        };
        const a = await decode(FS.readFile('/' + file));
        const b = await decode(Uint8Array.from(atob(other), (ch) => ch.charCodeAt(0)));
        if (a.width !== b.width || a.height !== b.height) return 1;
        let off = 0;
        for (let i = 0; i < a.data.length; i += 4) {
          if (Math.abs(a.data[i] - b.data[i]) > 64 || Math.abs(a.data[i + 1] - b.data[i + 1]) > 64 ||
              Math.abs(a.data[i + 2] - b.data[i + 2]) > 64) off += 1;
        }
        return off / (a.width * a.height);
      }, [shot, desktop]);
      if (share >= worst[0]) worst = [share, shot];
      // Kept beside the desktop's, to be looked at.
      const web = await page.evaluate((file) => Array.from(FS.readFile('/' + file)), shot);
      fs.writeFileSync(path.join(work, name, 'web_' + shot), Buffer.from(web));
    }
    check(shots.length === 0 || worst[0] < 0.01, `${name}: ${shots.length} screenshots as on the desktop (worst ${
      worst[1]}: ${(100 * worst[0]).toFixed(2)} % of pixels off)`);
    await page.close();
  }
  // The page parameter names a script of the package, never a path.
  for (const bad of ['../config.plist', 'scripts/menu_tour.txt', 'no_such_tour.txt']) {
    const page = await browser.newPage();
    const log = listen(page);
    await page.goto(`${server.url}?script=${encodeURIComponent(bad)}`);
    const end = await waitFor(`the refusal of ${bad}`, () => log.lines.find((l) => l.startsWith('lenteramengaji: finished')),
      60000);
    check(end === 'lenteramengaji: finished with status 2' && !log.events.some((e) => e.ev === 'scene'),
      `?script=${bad} is refused before anything runs (${end})`);
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
}
process.exit(failed() ? 1 : 0);

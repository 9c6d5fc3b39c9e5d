// The browser version in headless Chromium (Debian's), driven by
// puppeteer-core: the page loads with no console error, the first visit shows
// how to play and H closes it, the title is drawn (against the native game's
// title picture) and plays its tune, a game is played by clicks, the save it
// leaves survives a reload, and a replay dropped onto the page plays. It also
// reports figures (they never fail it): the time from navigation to the first
// title frame with a cold cache, the bytes loaded before it and in all, the
// game's frame cost in the page.
//
//   node page_test.js SITE_DIR TITLE_PNG WORK_DIR REPLAY
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { serveSite } = require('../../tools/web/site_server');

const [site, titlePng, work, replayFile] = process.argv.slice(2, 6);
function fail(message) { throw new Error(message); }
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function poll(url, seconds) {
  for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(100)) {
    const ok = await new Promise((r) => http.get(url, (res) => { res.resume(); r(res.statusCode === 200); })
      .on('error', () => r(false)));
    if (ok) return;
  }
  fail(`the server at ${url} did not answer`);
}

// ImageMagick's normalised root-mean-square difference of two pictures of one size.
function difference(a, b) {
  try {
    execFileSync('compare', ['-metric', 'RMSE', a, b, 'null:'], { stdio: 'pipe' });
    return 0;
  } catch (e) {
    const m = /\(([0-9.e-]+)\)/.exec(String(e.stderr));
    if (!m) fail('compare: ' + e.stderr);
    return Number(m[1]);
  }
}

// The 640 x 480 picture as the canvas shows it.
async function picture(page, file) {
  const box = await (await page.$('#canvas')).boundingBox();
  await page.screenshot({ path: file, clip: box });
  execFileSync('convert', [file, '-resize', '640x480!', file]);
  return file;
}

// Clicks at a point of the 640 x 480 picture.
async function clickAt(page, x, y, button = 'left') {
  const box = await (await page.$('#canvas')).boundingBox();
  const px = box.x + (x + 0.5) * box.width / 640, py = box.y + (y + 0.5) * box.height / 480;
  await page.mouse.move(px, py);
  await sleep(60);
  await page.mouse.down({ button });
  await sleep(80);
  await page.mouse.up({ button });
}

async function startGame(page, errors) {
  await page.waitForSelector('#start.ready', { timeout: 60000 });
  await page.click('#start');
  // The very first visit opens how to play over the title; H closes it.
  await page.waitForFunction(() => Module.zelmFrames && Module.zelmFrames.count >= 10, { timeout: 60000 });
  const howTo = difference(await picture(page, path.join(work, 'how-to-play.png')), titlePng);
  console.log(`how to play: difference from the native title ${howTo.toFixed(3)}`);
  if (howTo < 0.12) fail('the first visit does not show how to play');
  await page.keyboard.press('KeyH');
  // The title is drawn once the picture stops being the empty canvas and
  // comes close to the native title.
  for (let i = 0; i < 100; i++) {
    await sleep(200);
    const d = difference(await picture(page, path.join(work, 'title.png')), titlePng);
    if (d < 0.12) return d;
  }
  fail('the title never came up; errors: ' + errors.join('\n'));
}

// Loading figures, from the page's own timing (cold cache: a fresh profile,
// and the server forbids caching).
async function loadFigures(page) {
  await page.waitForFunction(() => performance.getEntriesByType('resource')
    .some((r) => r.name.endsWith('zelm-music.data') && r.responseEnd > 0), { timeout: 120000 });
  const t = await page.evaluate(() => {
    const nav = performance.getEntriesByType('navigation')[0];
    const all = [nav, ...performance.getEntriesByType('resource')];
    const at = (mark) => performance.getEntriesByName(mark)[0].startTime;
    const bytes = (list) => list.reduce((n, r) => n + r.encodedBodySize, 0);
    return { first: at('zelm first frame drawn'), shown: at('zelm first frame shown'), clicked: Module.zelmClickedAt,
             // What the title waits for: everything but the music package, which follows.
             before: bytes(all.filter((r) => !/zelm-music\.data/.test(r.name))), all: bytes(all) };
  });
  console.log(`figure: navigation to the first title frame drawn ${t.first.toFixed(0)} ms, on the screen ` +
              `${t.shown.toFixed(0)} ms (the click at ${t.clicked.toFixed(0)} ms)`);
  console.log(`figure: ${(t.before / 1e6).toFixed(2)} MB the title waits for, ${(t.all / 1e6).toFixed(2)} MB in all`);
}

(async () => {
  fs.mkdirSync(work, { recursive: true });
  const server = await serveSite(path.resolve(site));
  const url = `http://127.0.0.1:${server.address().port}/`;
  await poll(url, 10);
  const profile = fs.mkdtempSync(path.join(work, 'profile-'));
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium', headless: true, userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--no-first-run', '--autoplay-policy=user-gesture-required'],
  });
  let status = 0;
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 900, height: 760 });
    // A Japanese browser: the game takes the browser's language, and the
    // native title picture is the Japanese one.
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(navigator, 'languages', { get: () => ['ja-JP', 'ja'] });
      Object.defineProperty(navigator, 'language', { get: () => 'ja-JP' });
    });
    const errors = [];
    // Errors, and the page's own warnings (a file not stored, a replay not fetched).
    page.on('console', (m) => { if (m.type() === 'error' || m.text().startsWith('zelm:')) errors.push(m.text()); });
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('requestfailed', (r) => errors.push('failed: ' + r.url()));
    page.on('response', (r) => { if (r.status() >= 400) errors.push(`${r.status()}: ${r.url()}`); });

    // Loading: no console error, then the title.
    await page.goto(url, { waitUntil: 'load' });
    const d = await startGame(page, errors);
    console.log(`title: difference from the native title ${d.toFixed(3)}`);
    if (errors.length) fail('console errors:\n' + errors.join('\n'));
    await loadFigures(page);
    // The title's tune, once its package is in: what the mixer hands the
    // page's sound, read beside the speakers.
    const peak = await page.evaluate(async () => {
      const probe = Module.SDL2.audioContext.createAnalyser();
      Module.SDL2.audio.scriptProcessorNode.connect(probe);
      const wave = new Float32Array(probe.fftSize);
      let loudest = 0;
      for (let i = 0; i < 50 && loudest < 0.01; i++) {
        await new Promise((r) => setTimeout(r, 200));
        probe.getFloatTimeDomainData(wave);
        loudest = wave.reduce((m, v) => Math.max(m, Math.abs(v)), 0);
      }
      return loudest;
    });
    console.log(`music: the title's tune peaks at ${peak.toFixed(3)} of full scale`);
    if (peak < 0.01) fail('the title plays no tune');
    // A tab out of sight: its sound waits with the game's frames.
    const sound = await page.evaluate(async () => {
      const look = async (hidden) => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
        document.dispatchEvent(new Event('visibilitychange'));
        await new Promise((r) => setTimeout(r, 300));
        return Module.SDL2.audioContext.state;
      };
      return [await look(true), await look(false)];
    });
    if (sound.join() !== 'suspended,running') fail(`the sound of a hidden tab, then of a shown one: ${sound.join()}`);

    // A game by clicks: Start, then turns all over the field.
    await clickAt(page, 150, 193);
    await sleep(4000);  // the game's opening
    const before = await picture(page, path.join(work, 'play-start.png'));
    await page.evaluate(() => { Module.zelmFrames = null; });
    for (let i = 0; i < 40; i++) {
      await clickAt(page, 180 + (i % 5) * 40, 120 + Math.floor(i / 5) % 5 * 40, i % 2 ? 'right' : 'left');
      await sleep(150);
    }
    const after = await picture(page, path.join(work, 'play-after.png'));
    const moved = difference(before, after);
    console.log(`play: the field changed by ${moved.toFixed(3)} after 40 clicks`);
    if (moved < 0.02) fail('the clicks did not change the field');
    const f = await page.evaluate(() => Module.zelmFrames);
    console.log(`figure: frame while playing: ${(f.total / f.count).toFixed(2)} ms on average, ` +
                `${f.max.toFixed(1)} ms at most, over ${f.count} frames (of the 25 ms period)`);
    if (errors.length) fail('console errors while playing:\n' + errors.join('\n'));

    // The save: written at the game over (the gauges run out within about a
    // minute once the turns stop; a click beside the field turns nothing
    // meanwhile), stored, and there after a reload.
    const saved = () => page.evaluate(() => { try { return FS.stat('/save/savedata.dat').size; } catch (e) { return 0; } });
    let size = 0;
    for (const end = Date.now() + 180000; !(size = await saved()) && Date.now() < end; await sleep(1000))
      await clickAt(page, 560, 440);
    if (!size) fail('no save after the game over');
    await picture(page, path.join(work, 'after-game.png'));
    const bytes = await page.evaluate(() => Array.from(FS.readFile('/save/savedata.dat')));
    // The write-back to IndexedDB, started by the save's rename, ends.
    for (const end = Date.now() + 30000; await page.evaluate(() => Module.zelmStoring()); await sleep(100))
      if (Date.now() > end) fail('the write-back to IndexedDB did not end');
    await page.reload({ waitUntil: 'load' });
    await page.waitForSelector('#start.ready', { timeout: 60000 });
    const again = await page.evaluate(() => Array.from(FS.readFile('/save/savedata.dat')));
    console.log(`save: ${size} bytes written, ${again.length} read back after a reload`);
    if (JSON.stringify(again) !== JSON.stringify(bytes)) fail('the save after the reload differs');

    // A replay dropped onto the page plays in the viewer: the field instead of the title.
    await page.click('#start');
    await sleep(1500);
    const replay = Array.from(fs.readFileSync(replayFile));
    await page.evaluate((b) => {
      const dt = new DataTransfer();
      dt.items.add(new File([new Uint8Array(b)], 'dropped.rpy'));
      document.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
    }, replay);
    await sleep(5000);
    const shown = await picture(page, path.join(work, 'dropped.png'));
    const fromTitle = difference(shown, titlePng), fromPlay = difference(shown, before);
    console.log(`drop: the picture differs from the title by ${fromTitle.toFixed(3)}, from a game by ${fromPlay.toFixed(3)}`);
    if (fromPlay >= fromTitle) fail('the dropped replay does not play');
    if (errors.length) fail('console errors:\n' + errors.join('\n'));
  } catch (e) {
    console.error('FAIL: ' + e.message);
    status = 1;
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  process.exit(status);
})();

// Where the time to the browser version's first title frame goes, in
// headless Chromium (Debian's) with a cold cache, from a loopback server:
// the downloads, the WebAssembly compile, the game's start-up, its first
// frame (drawn under the start frame, no click needed) and when that frame
// is on the screen (the page's next frame begins), then the rest of the
// loading (the play scene's pictures, the sound).
// RUNS loads, each in a fresh profile; the median of each figure. Reports;
// never fails.
//
//   NODE_PATH=<puppeteer-core's node_modules> node bench/web_first_frame.js SITE_DIR [RUNS]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { serveSite } = require('../tools/web/site_server');

const site = path.resolve(process.argv[2]);
const runs = Number(process.argv[3] || 5);

// Before any script of the page: the compile and instantiation of the code.
function watchWasm() {
  for (const name of ['instantiateStreaming', 'instantiate', 'compileStreaming', 'compile']) {
    const original = WebAssembly[name];
    WebAssembly[name] = function (...args) {
      performance.mark(`wasm ${name} called`);
      return original.apply(this, args).then((r) => { performance.mark(`wasm ${name} done`); return r; });
    };
  }
}

async function once(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 900, height: 760 });
  await page.evaluateOnNewDocument(watchWasm);
  const warnings = [];
  page.on('console', (m) => { if (m.type() === 'warning' || m.type() === 'error') warnings.push(m.text()); });
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => performance.getEntriesByName('zelm loading finished').length > 0, { timeout: 60000 });
  const t = await page.evaluate(() => {
    const at = {};
    for (const r of performance.getEntriesByType('resource')) {
      const name = r.name.split('/').pop();
      at[`${name} requested`] = r.startTime;
      at[`${name} in`] = r.responseEnd;
    }
    for (const m of performance.getEntriesByType('mark')) at[m.name] = m.startTime;
    at['first frame begins'] = Module.zelmFrames.first;
    return at;
  });
  await page.close();
  return { t, warnings };
}

(async () => {
  const server = await serveSite(site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const all = [];
  let warnings = [];
  for (let i = 0; i < runs; i++) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zelm-first-frame-'));
    const browser = await puppeteer.launch({
      executablePath: '/usr/bin/chromium', headless: true, userDataDir: profile,
      args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
             '--disable-sync', '--no-first-run', '--autoplay-policy=user-gesture-required'],
    });
    try {
      const r = await once(browser, url);
      all.push(r.t);
      warnings = warnings.concat(r.warnings);
    } finally {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    }
  }
  server.close();
  const names = Object.keys(all[0]).filter((k) => all.every((t) => k in t));
  const median = (k) => { const v = all.map((t) => t[k]).sort((a, b) => a - b); return v[Math.floor(v.length / 2)]; };
  names.sort((a, b) => median(a) - median(b));
  console.log(`ms from navigation, median of ${runs} cold loads (load average ${os.loadavg()[0].toFixed(2)}):`);
  for (const k of names) console.log(`  ${median(k).toFixed(0).padStart(6)}  ${k}`);
  for (const w of [...new Set(warnings)]) console.log(`warning: ${w}`);
})();

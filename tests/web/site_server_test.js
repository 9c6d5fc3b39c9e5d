// The page's server (make web-serve, the page's tests) serves the files of
// its folder and nothing beside it, and a malformed request does not end it.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { serveSite } = require('../../tools/web/site_server');

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zelm-site-'));
const site = path.join(work, 'site');
fs.mkdirSync(site);
fs.mkdirSync(path.join(work, 'site-beside'));
fs.writeFileSync(path.join(site, 'index.html'), 'page');
fs.writeFileSync(path.join(site, 'zelm.wasm'), 'code');
fs.writeFileSync(path.join(work, 'site-beside', 'secret.txt'), 'secret');
fs.writeFileSync(path.join(work, 'secret.txt'), 'secret');

// A raw request line: no client-side normalising of the path.
function get(port, target) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: target }, (res) => {
      let body = '';
      res.on('data', (c) => { body += c; });
      res.on('end', () => resolve({ status: res.statusCode, type: res.headers['content-type'], body }));
    });
    req.on('error', reject);
    req.end();
  });
}

(async () => {
  const server = await serveSite(site);
  const port = server.address().port;
  const cases = [
    ['/', 200, 'page'],
    ['/zelm.wasm', 200, 'code'],
    ['/missing', 404],
    ['/..%2fsecret.txt', 404],
    ['/..%2fsite-beside%2fsecret.txt', 404],
    ['/%2e%2e/site-beside/secret.txt', 404],
    ['/%E0%A4%A', 400],
    ['/zelm.wasm', 200, 'code'],  // still serving after the bad ones
  ];
  let failed = 0;
  for (const [target, status, body] of cases) {
    const r = await get(port, target);
    const ok = r.status === status && (body === undefined || r.body === body);
    if (!ok) failed++;
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${target}: ${r.status}${ok ? '' : ` (wanted ${status}${body ? ' ' + body : ''})`}`);
  }
  const wasm = await get(port, '/zelm.wasm');
  if (wasm.type !== 'application/wasm') { failed++; console.log(`FAIL .wasm sent as ${wasm.type}`); }
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
  process.exit(failed ? 1 : 0);
})();

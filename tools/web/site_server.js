// The browser version's folder served on a free loopback port, as a plain
// static server serves it (the right type for .wasm, so the browser compiles
// the code while it downloads; a file's gzipped copy beside it, when there is
// one and the browser takes gzip), with caching forbidden: every load is cold.
// The page's tests and benchmark start it on a free port; `make web-serve`
// runs it for a person:
//
//   node tools/web/site_server.js SITE_DIR PORT
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.ttf': 'font/ttf', '.png': 'image/png' };

function serveSite(site, port = 0) {
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch (e) {
      res.writeHead(400).end();  // a malformed %-escape
      return;
    }
    // Only files inside the folder (not a sibling whose name begins the same).
    const file = path.join(site, name === '/' ? 'index.html' : name);
    if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                      'Cache-Control': 'no-store', 'Vary': 'Accept-Encoding' };
    const gzipped = /\bgzip\b/.test(req.headers['accept-encoding'] || '') && fs.existsSync(`${file}.gz`);
    if (gzipped) headers['Content-Encoding'] = 'gzip';
    res.writeHead(200, headers);
    fs.createReadStream(gzipped ? `${file}.gz` : file).pipe(res);
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve(server)));
}

module.exports = { serveSite };

if (require.main === module) {
  serveSite(path.resolve(process.argv[2]), Number(process.argv[3])).then((server) => {
    console.log(`open http://127.0.0.1:${server.address().port}/ (Ctrl+C ends)`);
  });
}

'use strict';
// A static file server on a free loopback port, as a web host would serve the game: the right
// types (a browser compiles a .wasm only when it comes as application/wasm), and files a test can
// add, replace or hide without touching the build.
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
  '.md': 'text/plain; charset=utf-8',
};

function typeOf(file) {
  return TYPES[path.extname(file).toLowerCase()] || 'application/octet-stream';
}

// `overrides` maps a path ("/settings.json") to the text or bytes to serve there, or to null to
// answer 404 as if the file were not there.
async function startStaticServer(root, overrides = {}) {
  const files = new Map(Object.entries(overrides));
  const requests = [];
  const server = http.createServer((req, res) => {
    const pathname = decodeURIComponent(new URL(req.url, 'http://host').pathname);
    const name = pathname.endsWith('/') ? pathname + 'index.html' : pathname;
    requests.push(name);
    const send = (status, body, type) => {
      res.writeHead(status, {'Content-Type': type, 'Cache-Control': 'no-cache', 'Content-Length': body.length});
      res.end(req.method === 'HEAD' ? undefined : body);
    };
    if (files.has(name)) {
      const body = files.get(name);
      if (body === null) return send(404, Buffer.from('not found'), 'text/plain');
      return send(200, Buffer.from(body), typeOf(name));
    }
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(path.resolve(root) + path.sep)) return send(403, Buffer.from('forbidden'), 'text/plain');
    fs.readFile(file, (err, body) => {
      if (err) return send(404, Buffer.from('not found'), 'text/plain');
      send(200, body, typeOf(file));
    });
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    origin,
    requests,
    url: (query = '') => origin + '/' + (query ? '?' + query : ''),
    setFile: (name, body) => files.set(name, body),
    close: () => new Promise((resolve) => {
      server.closeAllConnections();
      server.close(() => resolve());
    }),
  };
}

module.exports = {startStaticServer};

// A tiny static server for the web build (`make serve`, and the browser tests). It serves the
// page's files from one folder, read-only: the right types for .wasm (so browsers compile it
// while it downloads), the gzip copies web/make-page.cmake writes to browsers that accept them,
// and nothing else of the build folder (its CMake files name paths of the build machine).
//
//   node web/serve.mjs [--root build/web] [--host 127.0.0.1] [--port 8080]
//   (--port 0 takes any free port; --host 0.0.0.0 serves the local network, so a phone can open it)
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json; charset=utf-8',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.md': 'text/plain; charset=utf-8',
};

// What a browser may fetch: the page, what it loads, and the privacy page the settings open.
const SERVED = new Set(['index.html', 'tumbler.js', 'tumbler.wasm', 'tumbler.data', 'sizes.json', 'PRIVACY.md']);

// The file a request path names inside `root`, or null when it names anything else.
export function resolveInside(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath.split('?')[0].split('#')[0]);
  } catch {
    return null;
  }
  if (decoded.includes('\0')) return null;
  if (decoded.endsWith('/')) decoded += 'index.html';
  const name = path.posix.normalize('/' + decoded).slice(1);
  return SERVED.has(name) ? path.join(path.resolve(root), name) : null;
}

// Whether the file, once its links are followed, is still inside `root`: a link in the build
// folder must not serve what lies elsewhere on the machine.
function staysInside(root, file) {
  try {
    const realRoot = fs.realpathSync(root);
    const real = fs.realpathSync(file);
    return real.startsWith(realRoot + path.sep);
  } catch {
    return true; // a missing file: the 404 below says so
  }
}

function send(res, status, text) {
  res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', 'Content-Length': Buffer.byteLength(text) });
  res.end(text);
}

function handler(root) {
  return (req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.setHeader('Allow', 'GET, HEAD');
      return send(res, 405, 'method not allowed\n');
    }
    const file = resolveInside(root, req.url || '/');
    if (!file || !staysInside(root, file)) return send(res, 404, 'not found\n');
    fs.stat(file, (error, stat) => {
      if (error || !stat.isFile()) return send(res, 404, 'not found\n');
      const headers = {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        // The page names each build's files with a version, so a check with the server is cheap.
        'Cache-Control': 'no-cache',
        'Last-Modified': stat.mtime.toUTCString(),
        'X-Content-Type-Options': 'nosniff',
      };
      const since = Date.parse(req.headers['if-modified-since'] || '');
      if (!Number.isNaN(since) && Math.floor(stat.mtimeMs / 1000) <= Math.floor(since / 1000)) {
        res.writeHead(304, headers);
        return res.end();
      }
      let body = file;
      let size = stat.size;
      const gz = file + '.gz';
      if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
        try {
          const gzStat = fs.statSync(gz);
          if (gzStat.isFile() && gzStat.mtimeMs >= stat.mtimeMs && staysInside(root, gz)) {
            body = gz;
            size = gzStat.size;
            headers['Content-Encoding'] = 'gzip';
          }
        } catch {
          // no gzip copy: send the file as it is
        }
        headers['Vary'] = 'Accept-Encoding';
      }
      headers['Content-Length'] = size;
      res.writeHead(200, headers);
      if (req.method === 'HEAD') return res.end();
      fs.createReadStream(body).on('error', () => res.destroy()).pipe(res);
    });
  };
}

// Starts serving; resolves to { server, url } once it listens.
export function serve({ root, host = '127.0.0.1', port = 8080 }) {
  return new Promise((resolve, reject) => {
    const server = http.createServer(handler(root));
    server.on('error', reject);
    server.listen(port, host, () => {
      const address = server.address();
      const shown = host === '0.0.0.0' || host === '::' ? '127.0.0.1' : host;
      resolve({ server, url: `http://${shown}:${address.port}/`, port: address.port });
    });
  });
}

function localAddresses() {
  const out = [];
  for (const list of Object.values(os.networkInterfaces()))
    for (const a of list || []) if (a.family === 'IPv4' && !a.internal) out.push(a.address);
  return out;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const option = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
  };
  const root = option('--root', 'build/web');
  const host = option('--host', '127.0.0.1');
  const port = Number(option('--port', '8080'));
  if (!fs.existsSync(path.join(root, 'index.html'))) {
    console.error(`serve: ${root}/index.html is missing; build the web version first (make web)`);
    process.exit(1);
  }
  serve({ root, host, port }).then(({ url, port: actual }) => {
    console.log(`Serving ${root} at ${url} (Ctrl+C stops)`);
    if (host === '0.0.0.0')
      for (const a of localAddresses()) console.log(`  on the local network: http://${a}:${actual}/`);
  }, (error) => {
    console.error(`serve: cannot listen on ${host}:${port}: ${error.message}`);
    process.exit(1);
  });
}

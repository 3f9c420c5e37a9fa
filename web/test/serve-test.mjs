// The static server on a folder of its own: links that lead out of the served folder are
// refused, a link inside it is served, and only the page's own files are reachable.
//   node web/test/serve-test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serve } from '../serve.mjs';

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tumbler-serve-'));
const root = path.join(work, 'web');
fs.mkdirSync(root);
fs.writeFileSync(path.join(work, 'secret.txt'), 'outside the served folder\n');
fs.writeFileSync(path.join(root, 'index.html'), '<p>page</p>');
fs.writeFileSync(path.join(root, 'real.wasm'), 'wasm');
fs.symlinkSync(path.join(work, 'secret.txt'), path.join(root, 'tumbler.js'));
fs.symlinkSync(path.join(root, 'real.wasm'), path.join(root, 'tumbler.wasm'));
fs.writeFileSync(path.join(root, 'tumbler.data'), 'data');
fs.symlinkSync(path.join(work, 'secret.txt'), path.join(root, 'tumbler.data.gz'));

const { server, url } = await serve({ root, host: '127.0.0.1', port: 0 });
try {
  const get = async (p, headers = {}) => {
    const res = await fetch(new URL(p, url), { headers });
    return { status: res.status, text: await res.text(), encoding: res.headers.get('content-encoding') };
  };
  assert.equal((await get('/')).text, '<p>page</p>');
  assert.equal((await get('/tumbler.js')).status, 404, 'a link out of the folder is refused');
  assert.equal((await get('/tumbler.wasm')).text, 'wasm', 'a link inside the folder is served');
  const data = await get('/tumbler.data', { 'Accept-Encoding': 'gzip' });
  assert.equal(data.text, 'data', 'a gzip copy that leads out of the folder is not sent');
  assert.equal(data.encoding, null);
  for (const p of ['/real.wasm', '/%2e%2e/secret.txt', '/..%2fsecret.txt', '/index.html%00'])
    assert.equal((await get(p)).status, 404, p);
  console.log('serve: links out of the folder refused, the page\'s files served');
} finally {
  await new Promise((r) => server.close(r));
  fs.rmSync(work, { recursive: true, force: true });
}
